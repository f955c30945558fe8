#include "platform/vcl/forms/keycatcher.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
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
