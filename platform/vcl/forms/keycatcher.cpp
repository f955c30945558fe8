#include "platform/vcl/forms/keycatcher.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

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

void KeepKeyboardFrom(QWidget* Window, bool Returns)
{
    QWidget* catcher = KeyCatcher();
    xcb_connection_t* connection = XConnection();
    if (!catcher || !connection)
        return;
    // Straight to the server, in order with the requests that take the window away: no
    // window manager stands between, and no key typed meanwhile can miss the program.
    if (Returns && KeyboardWindow(connection) == Window->winId())
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, catcher->winId(), XCB_CURRENT_TIME);
    // The keys the server gave the window until now (it may have had the keyboard a
    // moment ago) are read while it is still there: a key for a window gone is dropped
    // unread.
    QGuiApplication::sync();
}
