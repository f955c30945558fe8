/*
 * Starts a private Xvfb server, learns its display number through a pipe and connects to it, then
 * reads and drives its windows through Xlib. When the pipe, the spawn or the read fails, the
 * constructor leaves FPid at -1 or FDisplay null, and each query then returns an empty result. The
 * destructor closes the connection before stopping the server.
 */
#include "tests/support/privatexserver.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

PrivateXServer::PrivateXServer(const std::string& Screen)
{
    int ends[2];
    if (pipe(ends) != 0)
        return;
    // Xvfb writes its chosen display number and a newline to this descriptor, which the child
    // inherits.
    const std::string fd = std::to_string(ends[1]);
    const char* argv[] = {"/usr/bin/Xvfb", "-displayfd", fd.c_str(),     "-nolisten", "tcp",
                          "-screen",       "0",          Screen.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    // The child keeps no copy of the read end, and its standard error goes to /dev/null.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&FPid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0)
        FPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed so the read below ends at end of file if Xvfb exits without
    // writing.
    close(ends[1]);
    std::string number;
    char c;
    while (FPid > 0 && read(ends[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ends[0]);
    if (!number.empty()) {
        // Example: the pipe giving 99 and a newline makes FName :99.
        FName = ":" + number;
        FDisplay = XOpenDisplay(FName.c_str());
    }
}

PrivateXServer::~PrivateXServer()
{
    if (FDisplay)
        XCloseDisplay(FDisplay);
    if (FPid > 0) {
        kill(FPid, SIGTERM);
        // Waiting reaps the server so it is gone before the destructor returns.
        waitpid(FPid, nullptr, 0);
    }
}

std::vector<PrivateXServer::TWindow> PrivateXServer::ShownWindows() const
{
    std::vector<TWindow> shown;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // XQueryTree returns the root's children bottommost first, so the list keeps their stacking
    // order.
    if (!FDisplay || !XQueryTree(FDisplay, DefaultRootWindow(FDisplay), &root, &parent, &children, &count))
        return shown;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(FDisplay, children[i], &attributes) && attributes.map_state == IsViewable)
            shown.push_back(children[i]);
    }
    XFree(children);
    return shown;
}

std::string PrivateXServer::Title(TWindow Window) const
{
    char* name = nullptr;
    // XFetchName reads the window's name property; a window without one gives an empty title.
    if (!FDisplay || !XFetchName(FDisplay, Window, &name) || !name)
        return "";
    const std::string title = name;
    XFree(name);
    return title;
}

PrivateXServer::TPicture PrivateXServer::Picture(TWindow Window) const
{
    TPicture picture;
    XWindowAttributes attributes;
    if (!FDisplay || !XGetWindowAttributes(FDisplay, Window, &attributes))
        return picture;
    XImage* image = XGetImage(FDisplay, Window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return picture;
    picture.Width = attributes.width;
    picture.Height = attributes.height;
    // Pixels go row by row from the top, so the pixel at x, y sits at index y * Width + x; the
    // high byte set below makes each one opaque.
    picture.Pixels.reserve(static_cast<size_t>(picture.Width) * static_cast<size_t>(picture.Height));
    // A 24-bit true-colour screen keeps a pixel as 0xRRGGBB.
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            picture.Pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) | 0xFF000000u);
    XDestroyImage(image);
    return picture;
}

void PrivateXServer::PressEnter(TWindow Window) const
{
    if (!FDisplay)
        return;
    XKeyEvent key {};
    key.display = FDisplay;
    key.window = Window;
    key.root = DefaultRootWindow(FDisplay);
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(FDisplay, XK_Return);
    for (const int type : {KeyPress, KeyRelease}) {
        key.type = type;
        // Propagation is on and the mask matches the event type, so the event reaches the window
        // or an ancestor that selects that mask.
        XSendEvent(FDisplay, Window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent*>(&key));
    }
    // Flushing sends both events now, since nothing else here writes to or reads from the
    // connection.
    XFlush(FDisplay);
}
