#include "platform/vcl/forms/typeahead.h"

#include <QApplication>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <iterator>

#include "platform/vcl/dialogs/dialogs.h"
#include "platform/vcl/forms/dispatch.h"
#include "platform/vcl/forms/forms.h"
#include "platform/vcl/forms/guiscreen.h"

namespace {

bool Ending(const TCustomForm* Form) { return Form->ModalResult() != mrNone; }

int LoopLevel() { return QThread::currentThread()->loopLevel(); }

}  // namespace

TTypeAhead& TTypeAhead::Instance()
{
    static TTypeAhead* typeAhead = new TTypeAhead;
    return *typeAhead;
}

TTypeAhead::TRun& TTypeAhead::Owner()
{
    const auto owner = std::find_if(FRuns.rbegin(), FRuns.rend(),
                                    [](const TRun& Run) { return !Run.Form || !Ending(Run.Form); });
    return owner == FRuns.rend() ? FRuns.front() : *owner;
}

void TTypeAhead::BeginRun(TCustomForm* Form)
{
    TRun run;
    run.Form = Form;
    run.Keys = std::move(Owner().Keys);
    Owner().Keys.clear();
    FRuns.push_back(std::move(run));
}

void TTypeAhead::LoopStarting(TCustomForm* Form)
{
    for (TRun& run : FRuns) {
        if (run.Form == Form) {
            run.LoopLevel = LoopLevel() + 1;
            run.Handlers = HandlersRunning();
        }
    }
}

void TTypeAhead::EndRun(TCustomForm* Form)
{
    const auto ended = std::find_if(std::next(FRuns.begin()), FRuns.end(),
                                    [Form](const TRun& Run) { return Run.Form == Form; });
    if (ended == FRuns.end())
        return;
    std::deque<std::unique_ptr<QKeyEvent>> left = std::move(ended->Keys);
    FRuns.erase(ended);
    if (left.empty())
        return;
    if (!FLastActWasKey) {
        MessageBeep();
        return;
    }
    // Typed after the key that ended the form, ahead of the keys typed since.
    std::deque<std::unique_ptr<QKeyEvent>>& owner = Owner().Keys;
    for (auto key = left.rbegin(); key != left.rend(); ++key)
        owner.push_front(std::move(*key));
}

void TTypeAhead::ClickedOrClosed()
{
    FLastActWasKey = false;
    if (Holding())
        DropAll();
}

void TTypeAhead::DropAll()
{
    for (TRun& run : FRuns)
        run.Keys.clear();
    MessageBeep();
}

bool TTypeAhead::Holding() const
{
    return std::any_of(FRuns.begin(), FRuns.end(), [](const TRun& Run) { return !Run.Keys.empty(); });
}

void TTypeAhead::Hold(const QKeyEvent& Key) { Owner().Keys.emplace_back(Key.clone()); }

bool TTypeAhead::MustWait(const QWidget* Window) const
{
    // A window gone from the screen (the server gave it keys before the keyboard moved
    // on) takes no more keys.
    if (IsKeyCatcher(Window) || !Window->isEnabled() || !Window->isVisible())
        return true;
    // Nor does a form whose modal run is ending or over while its window is still up.
    if (const auto* form = dynamic_cast<const TCustomForm*>(TEventDispatch::ControlOf(Window));
        form && Ending(form))
        return true;
    // Nor a form gone while its window is still up.
    for (const TRun& run : FRuns) {
        if (run.Form && run.Form->Widget()->window() == Window && (Ending(run.Form) || !run.Form->Visible()))
            return true;
    }
    const TRun& innermost = FRuns.back();
    if (innermost.Form && innermost.Form->Widget()->window() == Window)
        return Holding() || !ReadyTarget();
    return Holding() && !innermost.Form;
}

QWidget* TTypeAhead::ReadyTarget() const
{
    if (FQuestions > 0 || QApplication::activeModalWidget())
        return nullptr;
    const TRun& innermost = FRuns.back();
    if (!innermost.Form) {
        // No modal run: the active form takes them.
        const TCustomForm* active = GuiScreen()->ActiveForm();
        QWidget* window = active && active->Visible() ? active->Widget()->window() : nullptr;
        QWidget* focus = window ? window->focusWidget() : nullptr;
        return focus && window->isEnabled() ? focus : nullptr;
    }
    const TCustomForm* form = innermost.Form;
    // Keys go to the form from its own loop only: the program may run a loop of its
    // own inside it (a question, the next form), or its code run on between two forms,
    // before the form takes keys again.
    if (!form->Visible() || Ending(form) || innermost.LoopLevel != LoopLevel() ||
        innermost.Handlers != HandlersRunning())
        return nullptr;
    QWidget* window = form->Widget()->window();
    QWidget* focus = window->focusWidget();
    return window->isEnabled() && focus ? focus : nullptr;
}

void TTypeAhead::Deliver(const std::function<void(QWidget*, QKeyEvent*)>& Handle)
{
    while (QWidget* target = ReadyTarget()) {
        // The innermost run's keys first; keys after a refused ending wait in the run
        // around it.
        const auto waiting =
                std::find_if(FRuns.rbegin(), FRuns.rend(), [](const TRun& Run) { return !Run.Keys.empty(); });
        if (waiting == FRuns.rend())
            return;
        const std::unique_ptr<QKeyEvent> key = std::move(waiting->Keys.front());
        waiting->Keys.pop_front();
        FLastActWasKey = true;
        Handle(target, key.get());
    }
}

TTypeAhead::TQuestion::TQuestion()
{
    ++Instance().FQuestions;
    // What the window system has by now was typed before the question: it waits.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QGuiApplication::sync();
}

TTypeAhead::TQuestion::~TQuestion() { --Instance().FQuestions; }
