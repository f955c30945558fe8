#include "platform/vcl/forms/keycatcher.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>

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

// Whether the keyboard is with a window of the program (its catcher among them), or with
// no window at all: the program may then move it as it sees fit.
bool KeyboardIsFree(xcb_window_t Focus)
{
    return Focus == XCB_NONE || Focus == XCB_INPUT_FOCUS_POINTER_ROOT || QWidget::find(Focus) != nullptr;
}

// Gives Window the keyboard now if the server shows it and the keyboard is free; the
// server is held so no window manager request comes between the look and the move.
// False when the keyboard is with someone else: only the window manager may move it.
bool HandKeyboardTo(xcb_connection_t* Connection, xcb_window_t Window)
{
    xcb_grab_server(Connection);
    const xcb_window_t focus = KeyboardWindow(Connection);
    const bool free = KeyboardIsFree(focus);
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
    if (focus == window || focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT)
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, heir, XCB_CURRENT_TIME);
    Withdraw();
    xcb_ungrab_server(connection);
    xcb_flush(connection);
    if (focus != window)
        return;
    // The keys the server gave the window until now are taken while it stands: a key for
    // a window gone (a form freed once it is hidden) would be dropped unread.
    QGuiApplication::sync();
    QCoreApplication::processEvents();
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
