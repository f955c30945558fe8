#pragma once
// A keyboard on the X server the program runs on (DISPLAY): keys pressed and let go
// through the server's test extension, as a real keyboard's reach the window that has
// the keyboard, from a connection of the test's own. Safe to use from a thread of its
// own while the program runs. The X headers stay out of this header.

#include <string>

struct _XDisplay;

class XTypist {
public:
    XTypist();
    ~XTypist();
    XTypist(const XTypist&) = delete;
    XTypist& operator=(const XTypist&) = delete;

    // Whether the server is there and has the test extension.
    bool Ready() const { return FDisplay != nullptr; }

    // Types Text with GapMicroseconds between two keys: characters as on a US keyboard
    // (Shift where one needs it), '\r' Enter, '\t' Tab, '\x1b' Esc, and '\x01' .. '\x1a'
    // Alt with the letter 'a' .. 'z'.
    void Type(const std::string& Text, unsigned GapMicroseconds) const;
    // A client message of type MarkerName to Window, sent once the server has handed on
    // every key typed before: it reaches the program behind them.
    void Mark(unsigned long Window, const char* MarkerName) const;

private:
    void Key(unsigned long Symbol, bool Shift, bool Alt) const;

    _XDisplay* FDisplay = nullptr;
};
