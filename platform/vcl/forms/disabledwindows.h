#pragma once
// A modal run (a form's, a question's) disables the windows that are up and take input
// when it starts, and enables them again when it ends. A window shown while the run goes
// on (a viewer, a progress form) takes input as usual. The windows are disabled, not
// blocked as Qt's own modality blocks them: a key typed to one of them while the run's
// window comes up still reaches the program, and waits for the form it was typed for.
// Disabling a window loses its focus widget, which it gets back with its input.

#include <QPointer>
#include <QWidget>
#include <vector>

class TDisabledWindows {
public:
    TDisabledWindows();
    ~TDisabledWindows() { Enable(); }
    TDisabledWindows(const TDisabledWindows&) = delete;
    TDisabledWindows& operator=(const TDisabledWindows&) = delete;

    void Enable();

private:
    struct TDisabledWindow {
        QPointer<QWidget> Window;
        QPointer<QWidget> Focus;
    };
    std::vector<TDisabledWindow> FWindows;
};
