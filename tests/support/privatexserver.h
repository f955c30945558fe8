#pragma once
// An X server of the test's own (Xvfb) on the first free display, stopped at the end:
// for what only a real window system shows. The X headers stay out of this header (their
// macros and type names clash with the program's); a test that needs Xlib itself
// includes it after every other header and works on X().

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

class PrivateXServer {
public:
    // A window of the server (an X window ID).
    using TWindow = unsigned long;
    // What a window shows: rows of 0xAARRGGBB pixels, opaque.
    struct TPicture {
        int Width = 0;
        int Height = 0;
        std::vector<uint32_t> Pixels;
    };

    // Screen is Xvfb's "-screen 0" geometry, as "1024x768x24".
    explicit PrivateXServer(const std::string& Screen = "1280x1024x24");
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // The test's own connection; null when the server did not start.
    _XDisplay* X() const { return FDisplay; }
    // The DISPLAY value a client of this server is started with, as ":1".
    const std::string& Name() const { return FName; }

    // The windows on the screen: without a window manager, the root's mapped children.
    std::vector<TWindow> ShownWindows() const;
    std::string Title(TWindow Window) const;
    // What the window shows, read back from the server (empty when it cannot be read).
    TPicture Picture(TWindow Window) const;
    // The Enter key pressed and let go in the window.
    void PressEnter(TWindow Window) const;

private:
    pid_t FPid = -1;
    _XDisplay* FDisplay = nullptr;
    std::string FName;
};
