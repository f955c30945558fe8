/*
 * Presses and releases keys on the X server through the XTest extension, over a display connection
 * of its own. The constructor opens the display named by the environment. It keeps that connection
 * only if the server reports the test extension, so a null display marks a typist that does
 * nothing. Type turns each character into a key symbol and hands it to Key. Key presses any
 * modifiers, then the key, releases them in reverse order and flushes. Mark syncs after sending
 * its client message, so the message is queued behind the keys typed before it.
 */
#include "tests/support/xtypist.h"

#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

XTypist::XTypist()
{
    FDisplay = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    // Without the test extension no fake key event can be sent, so the connection is closed and
    // dropped, and Ready then reports false.
    if (FDisplay && !XTestQueryExtension(FDisplay, &event, &error, &major, &minor)) {
        XCloseDisplay(FDisplay);
        FDisplay = nullptr;
    }
}

XTypist::~XTypist()
{
    if (FDisplay)
        XCloseDisplay(FDisplay);
}

void XTypist::Key(unsigned long Symbol, bool Shift, bool Alt) const
{
    const KeyCode code = XKeysymToKeycode(FDisplay, Symbol);
    // A character on the key's second level needs Shift, as a typist's finger gives it.
    const bool shifted = Shift || XkbKeycodeToKeysym(FDisplay, code, 0, 0) != Symbol;
    const KeyCode shift = XKeysymToKeycode(FDisplay, XK_Shift_L);
    const KeyCode alt = XKeysymToKeycode(FDisplay, XK_Alt_L);
    // Modifiers go down before the key and come up after it in reverse order, so the window sees
    // one chord such as Alt+Shift+key.
    if (Alt)
        XTestFakeKeyEvent(FDisplay, alt, True, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent(FDisplay, shift, True, CurrentTime);
    XTestFakeKeyEvent(FDisplay, code, True, CurrentTime);
    XTestFakeKeyEvent(FDisplay, code, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent(FDisplay, shift, False, CurrentTime);
    if (Alt)
        XTestFakeKeyEvent(FDisplay, alt, False, CurrentTime);
    // XFlush only sends the queued requests; waiting for the server is left to the XSync in Type
    // and Mark.
    XFlush(FDisplay);
}

void XTypist::Type(const std::string& Text, unsigned GapMicroseconds) const
{
    if (!FDisplay)
        return;
    for (const char c : Text) {
        // The order of the tests matters: '\r' (13) and '\t' (9) also lie in '\x01'..'\x1a', and
        // without these checks '\r' would become Alt with XK_a + 12, the letter 'm'.
        if (c == '\r')
            Key(XK_Return, false, false);
        else if (c == '\t')
            Key(XK_Tab, false, false);
        else if (c == '\x1b')
            Key(XK_Escape, false, false);
        else if (c >= '\x01' && c <= '\x1a')
            Key(XK_a + static_cast<unsigned long>(c - '\x01'), false, true);
        else
            // A printable Latin-1 character is its own key symbol.
            Key(static_cast<unsigned char>(c), false, false);
        // The gap follows every key, the last one included.
        usleep(GapMicroseconds);
    }
    // XSync waits until the server has handled every fake event, so the keys are sent before Type
    // returns.
    XSync(FDisplay, False);
}

void XTypist::Mark(unsigned long Window, const char* MarkerName) const
{
    if (!FDisplay)
        return;
    // The event is zero-initialised, so its format-32 data words are all zero and only the atom of
    // MarkerName tells one marker from another; XInternAtom creates the atom if it does not exist
    // yet.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window;
    event.xclient.message_type = XInternAtom(FDisplay, MarkerName, False);
    event.xclient.format = 32;
    XSendEvent(FDisplay, Window, False, NoEventMask, &event);
    XSync(FDisplay, False);
}
