#pragma once
// Under an X server, a window of the program that holds the keyboard while one form's
// window goes and the window behind it comes back. The window manager would otherwise
// give the keyboard to a window of its own, or to none, for a few moments, and the keys
// typed then would be lost; typed to this window they wait for the form they were
// typed for.

class QWidget;

// The key catcher, made and shown on the first call, where a window system has one;
// null elsewhere.
QWidget* KeyCatcher();
// Window is about to go: the keys typed to it until now are read (and kept for their
// form) while it is still there. When Returns (a window of the program is about to take
// the keyboard back) and Window has it, the key catcher takes it first.
void KeepKeyboardFrom(QWidget* Window, bool Returns);
