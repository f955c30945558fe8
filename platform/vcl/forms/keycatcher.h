#pragma once
// Under an X server, the keyboard never leaves the program while one of its forms goes
// and the next comes. The window manager would otherwise give it to a window of its own,
// or to none, for a few moments (and a form it puts up late, after the program took it
// down again, takes the keyboard and drops it as it goes): the keys typed then would be
// lost. Keys typed to the program's own windows wait for the form they were typed for.

#include <functional>

class QWidget;

// A window of the program, out of sight, that takes the keyboard while no form of the
// program is there to; made and shown on the first call where a window system has
// one, null elsewhere.
QWidget* KeyCatcher();

// Takes Window (a top-level window of the program) from the screen by Withdraw. Once
// the window manager has put it up, the keyboard goes to Heir (the program's key
// catcher when null) in the same moment as the window goes, and the keys the server
// gave Window until then are read while it still stands.
void WithdrawKeepingKeyboard(QWidget* Window, QWidget* Heir, const std::function<void()>& Withdraw);

// Puts Window (a top-level window of the program, shown) before the others with the
// keyboard. Once the server shows it (at once, or when it first does, if no other window
// was given the keyboard since), the program moves the keyboard itself while it is still
// with the program or with no one, and asks the window manager otherwise: the program's
// own moves carry the server's time, so a request with the time of the last event the
// program read could come too late to count, and a request made before the window shows
// would reach the window manager after a window put up since. True when the window has
// the keyboard now or is given it with this call (everywhere without an X server).
bool GiveKeyboard(QWidget* Window);
