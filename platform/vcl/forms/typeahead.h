#pragma once
// Keys typed ahead of the program: while a modal form opens or closes, while the code
// between two forms runs, while a question is on its way. Each modal run keeps the keys
// typed under it, in order; the form the run opens next takes them, or, when it opens
// none, the run's own form once it takes input again. Keys typed after the key that
// ended a form go on to what comes after that form; keys left when a form ends
// otherwise (a click, the close box, the program) were typed for nothing that is
// still there: they are dropped with a beep, as a click drops all keys waiting.

#include <QKeyEvent>
#include <deque>
#include <functional>
#include <list>
#include <memory>

class QWidget;
class TCustomForm;

class TTypeAhead {
public:
    static TTypeAhead& Instance();

    // A modal run starts: it takes the keys waiting for the form it is about to show.
    void BeginRun(TCustomForm* Form);
    // The run's loop is about to take events: its form takes keys only from this loop,
    // never from one the program runs inside it nor while its own code runs.
    void LoopStarting(TCustomForm* Form);
    // The run ends: the keys it did not use go to the run around it, or are dropped.
    void EndRun(TCustomForm* Form);

    // The user's last act was a key (the ending of a form by it hands the keys after it
    // on) or a click or the window system (the keys waiting are dropped).
    void KeyTyped() { FLastActWasKey = true; }
    void ClickedOrClosed();

    // A key arrives for a form window while keys are waiting or the form cannot take it.
    bool MustWait(const QWidget* Window) const;
    void Hold(const QKeyEvent& Key);
    bool Holding() const;

    // The focused control of the form the keys go to, when it takes them now.
    QWidget* ReadyTarget() const;
    // Hands the waiting keys to the ready form, each through Handle, until none waits
    // or the form is no longer ready (a key may close it).
    void Deliver(const std::function<void(QWidget*, QKeyEvent*)>& Handle);

    // A question (a message box, a dialog) is about to appear: every key the window
    // system has given the program by now waits for the form it was typed for, and the
    // question takes only keys typed once it is there.
    class TQuestion {
    public:
        TQuestion();
        ~TQuestion();
        TQuestion(const TQuestion&) = delete;
        TQuestion& operator=(const TQuestion&) = delete;
    };

    // Where keys go while no form of the program has the keyboard between two forms.
    void SetKeyCatcher(QWidget* Catcher) { FCatcher = Catcher; }
    bool IsKeyCatcher(const QWidget* Window) const { return Window && Window == FCatcher; }

private:
    TTypeAhead() { FRuns.emplace_back(); }
    struct TRun {
        TCustomForm* Form = nullptr;  // none for the application's own loop
        // Where its loop takes events: its loop level and the handlers around it.
        int LoopLevel = -1;
        int Handlers = -1;
        std::deque<std::unique_ptr<QKeyEvent>> Keys;
    };
    // The run a key typed now belongs to: the innermost one whose form is not ending.
    TRun& Owner();
    void DropAll();

    // The application's own loop first, the innermost run last.
    std::list<TRun> FRuns;
    int FQuestions = 0;
    bool FLastActWasKey = false;
    const QWidget* FCatcher = nullptr;
};
