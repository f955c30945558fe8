#include "platform/vcl/forms/keycatcher.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/vcl/forms/typeahead.h"

#include <xcb/xcb.h>

namespace {

xcb_connection_t* XConnection()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The window that has the keyboard now, as the X server says.
xcb_window_t KeyboardWindow(xcb_connection_t* Connection)
{
    xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), nullptr);
    const xcb_window_t window = reply ? reply->focus : xcb_window_t {XCB_NONE};
    free(reply);
    return window;
}

// Whether the X server shows Window now (the window manager has mapped it).
bool Viewable(xcb_connection_t* Connection, xcb_window_t Window)
{
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
            Connection, xcb_get_window_attributes(Connection, Window), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    return viewable;
}

// Whether the keyboard is with no window: none, the pointer's, or a screen's root, where
// the server leaves it when the window that had it goes (a window of Qt's own that the
// program did not take down itself).
bool KeyboardWithNoWindow(xcb_connection_t* Connection, xcb_window_t Focus)
{
    if (Focus == XCB_NONE || Focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        return true;
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(Connection)); screen.rem;
         xcb_screen_next(&screen)) {
        if (screen.data->root == Focus)
            return true;
    }
    return false;
}

// Whether the keyboard is with a window of the program (its catcher among them), or with
// no window at all: the program may then move it as it sees fit.
bool KeyboardIsFree(xcb_connection_t* Connection, xcb_window_t Focus)
{
    return KeyboardWithNoWindow(Connection, Focus) || QWidget::find(Focus) != nullptr;
}

// Gives Window the keyboard now if the server shows it and the keyboard is free; the
// server is held so no window manager request comes between the look and the move.
// False when the keyboard is with someone else: only the window manager may move it.
bool HandKeyboardTo(xcb_connection_t* Connection, xcb_window_t Window)
{
    xcb_grab_server(Connection);
    const xcb_window_t focus = KeyboardWindow(Connection);
    const bool free = KeyboardIsFree(Connection, focus);
    if (focus != Window && free && Viewable(Connection, Window))
        xcb_set_input_focus(Connection, XCB_INPUT_FOCUS_PARENT, Window, XCB_CURRENT_TIME);
    xcb_ungrab_server(Connection);
    xcb_flush(Connection);
    return free;
}

// The window the program last gave the keyboard to.
QPointer<QWidget>& KeyboardWanted()
{
    static QPointer<QWidget> wanted;
    return wanted;
}

// Gives a window the keyboard when the server first shows it, if it is still the window
// that should have it.
class THandoverOnExpose : public QObject {
public:
    explicit THandoverOnExpose(QWidget* Window) : QObject(Window->windowHandle()), FWindow(Window)
    {
        Window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        auto* handle = static_cast<QWindow*>(Watched);
        if (Event->type() != QEvent::Expose || !handle->isExposed())
            return false;
        handle->removeEventFilter(this);
        deleteLater();
        xcb_connection_t* connection = XConnection();
        if (connection && FWindow && KeyboardWanted() == FWindow &&
            !HandKeyboardTo(connection, handle->winId()))
            FWindow->activateWindow();
        return false;
    }

private:
    QPointer<QWidget> FWindow;
};

// The messages the program sends itself to mark how far it has read the server's events:
// they come back in the order they were sent, so the last one seen tells them all.
class TReadMarks : public QObject, public QAbstractNativeEventFilter {
public:
    explicit TReadMarks(xcb_atom_t Marker) : QObject(qApp), FMarker(Marker)
    {
        qApp->installNativeEventFilter(this);
    }
    uint32_t Next() { return ++FSent; }
    bool Arrived(uint32_t Mark) const { return FSeen >= Mark; }
    xcb_atom_t Marker() const { return FMarker; }

    bool nativeEventFilter(const QByteArray&, void* Message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(Message);
        if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (message->type != FMarker)
            return false;
        FSeen = std::max(FSeen, message->data.data32[0]);
        return true;
    }

private:
    const xcb_atom_t FMarker;
    uint32_t FSent = 0;
    uint32_t FSeen = 0;
};

// The application's marks, made with it.
TReadMarks& ReadMarks(xcb_connection_t* Connection)
{
    static QPointer<TReadMarks> marks;
    if (!marks) {
        const char name[] = "TOTAMUND_READ_MARK";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
                Connection, xcb_intern_atom(Connection, false, sizeof name - 1, name), nullptr);
        marks = new TReadMarks(reply ? reply->atom : xcb_atom_t {XCB_NONE});
        free(reply);
    }
    return *marks;
}

// Reads every event the server sent the program before now, keys among them, and hands
// each on. The server keeps the order of what it sends, so a message the program sends
// itself now comes back after them all. (A round trip alone does not do: Qt reads the
// events in a thread of its own and may not have passed the last ones on yet.) A wait
// inside another (a form withdrawn while the program waits so) waits for a later mark,
// whose coming ends both.
void TakeEventsSentSoFar(xcb_connection_t* Connection, xcb_window_t Own)
{
    TReadMarks& marks = ReadMarks(Connection);
    const uint32_t mark = marks.Next();
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = Own;
    message.type = marks.Marker();
    message.data.data32[0] = mark;
    // With no event mask the server sends it to the window's maker: the program.
    xcb_send_event(Connection, false, Own, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(Connection);
    while (!marks.Arrived(mark))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace

QWidget* KeyCatcher()
{
    static QPointer<QWidget> catcher;
    if (catcher || !XConnection())
        return catcher;
    // Left alone by the window manager, so the program gives it the keyboard itself, at
    // once; out of sight.
    catcher = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    catcher->setGeometry(-100, -100, 1, 1);
    catcher->show();
    TTypeAhead::Instance().SetKeyCatcher(catcher);
    return catcher;
}

void WithdrawKeepingKeyboard(QWidget* Window, QWidget* Heir, const std::function<void()>& Withdraw)
{
    xcb_connection_t* connection = XConnection();
    QWidget* catcher = KeyCatcher();
    if (!connection || !catcher || !Window->isWindow()) {
        Withdraw();
        return;
    }
    const xcb_window_t window = Window->winId();
    // A window the window manager has still to put up would be put up after it went,
    // take the keyboard, and leave it to no one as it went again: it goes once it is up.
    // Keys typed meanwhile wait for their form.
    if (!(Window->windowState() & Qt::WindowMinimized)) {
        while (!Viewable(connection, window))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const xcb_window_t heir = Heir && Heir->isVisible() ? Heir->winId() : catcher->winId();
    // No request of the window manager comes between: it never sees the window go while
    // it has the keyboard, so it never takes the keyboard to give it on. The server's time
    // of now: a time of the program's own (its last key's) may come before the window
    // manager last gave the keyboard, and the server would ignore the request.
    xcb_grab_server(connection);
    const xcb_window_t focus = KeyboardWindow(connection);
    if (focus == window || KeyboardWithNoWindow(connection, focus))
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, heir, XCB_CURRENT_TIME);
    Withdraw();
    xcb_ungrab_server(connection);
    xcb_flush(connection);
    if (focus != window)
        return;
    // The keys the server gave the window until now are taken while it stands: a key for
    // a window gone (a form freed once it is hidden) would be dropped unread.
    TakeEventsSentSoFar(connection, catcher->winId());
}

bool GiveKeyboard(QWidget* Window)
{
    Window->raise();
    xcb_connection_t* connection = XConnection();
    if (!connection || !Window->windowHandle()) {
        Window->activateWindow();
        return true;
    }
    KeyboardWanted() = Window;
    if (Viewable(connection, Window->winId())) {
        Window->activateWindow();
        return HandKeyboardTo(connection, Window->winId());
    }
    // Not before the window manager has put it up: a request for the keyboard made now
    // would reach the window manager after it, however late, when a window shown since
    // (a question over this form) may have the keyboard, and take it away for a moment.
    if (!Window->windowHandle()->findChild<THandoverOnExpose*>(QString(), Qt::FindDirectChildrenOnly))
        new THandoverOnExpose(Window);
    return false;
}
