/*
 * Puts a Qt widget behind each form: a client widget under an optional menu bar, kept sized from
 * the form's outer bounds less a frame allowance, and, for an MDI child, an MDI sub-window in the
 * main form's MDI area. Showing goes through ShowWindow and HideWindow, and ShowModal nests a
 * local event loop that SetModalResult or the destructor ends. The form keeps its own record of
 * the focused control, which SetFocusedControl moves with exit and enter notifications.
 * WindowActivated ties that record to the screen's active-form list. Dialog keys and accelerator
 * characters are resolved over the form's control tree.
 */
#include "platform/vcl/forms/forms.h"

#include <QApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "platform/rtl/scopeexit.h"
#include "platform/rtl/strutils.h"
#include "platform/vcl/controls/buttons.h"
#include "platform/vcl/controls/label.h"
#include "platform/vcl/controls/scrollbox.h"
#include "platform/vcl/forms/application.h"
#include "platform/vcl/forms/disabledwindows.h"
#include "platform/vcl/forms/dispatch.h"
#include "platform/vcl/forms/guiscreen.h"
#include "platform/vcl/forms/keycatcher.h"
#include "platform/vcl/forms/menus.h"
#include "platform/vcl/forms/typeahead.h"
#include "platform/vcl/qt/qapp.h"
#include "platform/vcl/qt/qgraphics.h"
#include "platform/vcl/qt/qtext.h"

namespace {

constexpr const char* CannotFocus = "Cannot focus a disabled or invisible window";

}  // namespace

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner, MakeWidget<QWidget>())
{
    // Paired with FinishLoading in AfterConstruction; while csLoading is set, visibility changes
    // and active-control checks are deferred.
    BeginLoading();
    GuiScreen()->RegisterForm(this);
    // The menu bar, when there is one, sits above this widget at y 0, and the form's controls live
    // inside it.
    FClient = new QWidget(Widget());
    FClient->show();
    FClient->setAutoFillBackground(true);
    Widget()->setAutoFillBackground(true);
    // With this off, closing the window never deletes the widget; the form's lifetime runs only
    // through Close, Release and Free.
    Widget()->setAttribute(Qt::WA_DeleteOnClose, false);
    // A press the form leaves alone goes on to the MDI frame around it, which activates it.
    Widget()->setAttribute(Qt::WA_NoMousePropagation, false);
    // While loading, this only records the flag: UpdateWidgetVisibility returns early under
    // csLoading.
    SetVisible(false);
    SetColor(clBtnFace);
    SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm()
{
    // The controls go while the form is still whole, so they can leave its records.
    while (ControlCount() > 0)
        Controls(ControlCount() - 1)->Free();
    DestroyComponents();
    TGuiScreen* screen = GuiScreen();
    // Clears the screen's records of this form, so none of them keeps a pointer to it once it is
    // freed.
    if (screen->FActiveForm == this)
        screen->FActiveForm = nullptr;
    std::erase(screen->FActivated, this);
    screen->UnregisterForm(this);
    // Makes a running ShowModal's loop.exec return.
    if (FModalLoop)
        FModalLoop->exit(0);
    if (FMdiWindow) {
        // The form's widget is taken out of the sub-window first, because deleting a Qt parent
        // deletes its children and would take the form's widget with it.
        Widget()->setParent(nullptr);
        delete FMdiWindow;
    }
}

bool TCustomForm::InheritsFrom(const String& name) const
{
    // Names are matched without regard to case, then passed up the base chain.
    return SameText(name, "TCustomForm") || SameText(name, "TScrollingWinControl") ||
           TWinControl::InheritsFrom(name);
}

bool TForm::InheritsFrom(const String& name) const
{
    return SameText(name, "TForm") || TCustomForm::InheritsFrom(name);
}

void TCustomForm::AfterConstruction()
{
    TWinControl::AfterConstruction();
    // Loading ends before OnCreate, so the handler sees the components fully loaded.
    FinishLoading();
    Guarded(this, [this] { DoCreate(); });
    // A Visible set during loading had no effect then, so the window is shown here.
    if (Visible())
        ShowWindow();
}

void TCustomForm::BeforeDestruction()
{
    Guarded(this, [this] { DoDestroy(); });
    TWinControl::BeforeDestruction();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation)
{
    if (Operation == opRemove && AComponent == FMenu)
        FMenu = nullptr;
    TWinControl::Notification(AComponent, Operation);
}

// ---------------------------------------------------------------- geometry

TSize TCustomForm::FrameSize() const
{
    // An MDI child inside a sub-window uses the sizeable allowance whatever its BorderStyle.
    if (FFormStyle == fsMDIChild && FMdiWindow)
        return TSize {8, 27};
    switch (FBorderStyle) {
    case bsNone: return TSize {0, 0};
    case bsSingle:
    case bsDialog: return TSize {6, 25};
    case bsToolWindow: return TSize {6, 21};
    case bsSizeToolWin: return TSize {8, 23};
    default: return TSize {8, 27};
    }
}

int TCustomForm::MenuHeight() const
{
    if (!FMenu || !FMenu->MenuBar())
        return 0;
    // The bar's preferred height; 0 above when there is no menu or no bar.
    return FMenu->MenuBar()->sizeHint().height();
}

// For example, Width 320 with a frame allowance of 8 gives a ClientWidth of 312; the result never
// goes below 0.
int TCustomForm::ClientWidth() const { return std::max(0, Width() - FrameSize().cx); }

int TCustomForm::ClientHeight() const { return std::max(0, Height() - FrameSize().cy - MenuHeight()); }

QWidget* TCustomForm::ClientWidget() const { return FClient; }

QWidget* TCustomForm::WindowWidget() const { return FMdiWindow ? FMdiWindow : Widget(); }

void TCustomForm::UpdateWidgetGeometry()
{
    const int menu = MenuHeight();
    // The menu bar spans the client width in the top row and the client widget fills the rest, so
    // their heights add up to the widget's height.
    if (FMenu && FMenu->MenuBar())
        FMenu->MenuBar()->setGeometry(0, 0, ClientWidth(), menu);
    FClient->setGeometry(0, menu, ClientWidth(), ClientHeight());
    // A form embedded in another control is placed like a child widget, at Left and Top, with no
    // frame.
    if (Parent()) {
        Widget()->setGeometry(Left(), Top(), ClientWidth(), ClientHeight() + menu);
        return;
    }
    Widget()->resize(ClientWidth(), ClientHeight() + menu);
    if (FMdiWindow) {
        // An MDI sub-window takes the full outer bounds, since it draws the frame itself.
        FMdiWindow->setGeometry(Left(), Top(), Width(), Height());
    } else if (FPlaced) {
        // A top-level window is moved only once PlaceWindow has run.
        Widget()->move(Left(), Top());
    }
}

void TCustomForm::WidgetResized(int NewClientWidth, int NewClientHeight)
{
    // The window's height holds the menu bar, which the client height leaves out.
    const TSize frame = FrameSize();
    // For example, an inside size of 312 by 233 with an allowance of 8 and 27 gives 320 by 260,
    // and ClientHeight then removes a 20-pixel menu again: 260 - 27 - 20 = 213.
    const int width = NewClientWidth + frame.cx;
    const int height = NewClientHeight + frame.cy;
    // An unchanged size is ignored, so a resize caused by SetBounds itself does not call SetBounds
    // again.
    if (width == Width() && height == Height())
        return;
    SetBounds(Left(), Top(), width, height);
}

void TCustomForm::AlignControls(TRect& Rect)
{
    TWinControl::AlignControls(Rect);
    // The MDI area takes the rectangle as the base alignment leaves it.
    if (FMdiArea)
        FMdiArea->setGeometry(ToQRect(Rect));
}

void TCustomForm::PlaceWindow()
{
    // Set first so that UpdateWidgetGeometry at the end moves the window.
    FPlaced = true;
    // Used when there is no primary screen.
    QRect area(0, 0, 800, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    TCustomForm* main = Application->MainForm();
    switch (FPosition) {
    case poScreenCenter:
    case poDesktopCenter:
        // For example, an area at x 0 that is 1920 wide and a form 320 wide give Left = 0 + (1920
        // - 320) / 2 = 800.
        SetBounds(area.x() + (area.width() - Width()) / 2, area.y() + (area.height() - Height()) / 2, Width(),
                  Height());
        break;
    case poMainFormCenter:
    case poOwnerFormCenter:
        // Both positions centre on the application's main form. When this is the main form, or the
        // main form is not visible, the form is centred on the screen area instead.
        if (main && main != this && main->Visible()) {
            SetBounds(main->Left() + (main->Width() - Width()) / 2,
                      main->Top() + (main->Height() - Height()) / 2, Width(), Height());
        } else {
            SetBounds(area.x() + (area.width() - Width()) / 2, area.y() + (area.height() - Height()) / 2,
                      Width(), Height());
        }
        break;
    // Other positions keep the designed bounds.
    default: break;
    }
    UpdateWidgetGeometry();
}

// ---------------------------------------------------------------- style

void TCustomForm::SetFormStyle(TFormStyle Value)
{
    if (Value == FFormStyle)
        return;
    FFormStyle = Value;
    // The MDI area is made once and stays when the style changes later.
    if (Value == fsMDIForm && !FMdiArea) {
        FMdiArea = new QMdiArea(FClient);
        FMdiArea->setBackground(ToQColor(clAppWorkSpace));
        // Lowered below the client's other children, so aligned controls stay on top of it.
        FMdiArea->lower();
        FMdiArea->show();
        // Realign reaches AlignControls, which gives the new area its geometry.
        Realign();
    }
}

// Only stored: the window flags are built from it the next time ShowWindow finds the window
// hidden.
void TCustomForm::SetBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; }

void TCustomForm::SetWindowState(TWindowState Value)
{
    FWindowState = Value;
    // A hidden window keeps the state until ShowWindow applies it.
    if (!WindowWidget()->isVisible())
        return;
    switch (Value) {
    case wsMaximized: WindowWidget()->showMaximized(); break;
    case wsMinimized: WindowWidget()->showMinimized(); break;
    default: WindowWidget()->showNormal(); break;
    }
}

void TCustomForm::SetMenu(TMainMenu* Value)
{
    if (Value == FMenu)
        return;
    // The old bar is only hidden. It stays where it was parented.
    if (FMenu && FMenu->MenuBar())
        FMenu->MenuBar()->hide();
    FMenu = Value;
    if (FMenu) {
        // The form is then told when the menu is freed, and Notification clears FMenu.
        FMenu->FreeNotification(this);
        QMenuBar* bar = FMenu->MenuBar();
        // Parented to the outer widget rather than the client, so it takes the top row above the
        // client widget.
        bar->setParent(Widget());
        bar->show();
    }
    UpdateWidgetGeometry();
    Realign();
}

int TCustomForm::MDIChildCount() const
{
    return FMdiArea ? static_cast<int>(FMdiArea->subWindowList().size()) : 0;
}

TCustomForm* TCustomForm::MDIChildren(int Index) const
{
    // Raises on any index outside 0 to count - 1, including on a form with no MDI area.
    if (!FMdiArea || Index < 0 || Index >= MDIChildCount())
        throw ERangeError("List index out of bounds (" + IntToStr(Index) + ")");
    // Null when the sub-window's widget belongs to no registered form.
    return dynamic_cast<TCustomForm*>(
            TEventDispatch::ControlOf(FMdiArea->subWindowList().at(Index)->widget()));
}

TCustomForm* TCustomForm::ActiveMDIChild() const
{
    if (!FMdiArea || !FMdiArea->activeSubWindow())
        return nullptr;
    return dynamic_cast<TCustomForm*>(TEventDispatch::ControlOf(FMdiArea->activeSubWindow()->widget()));
}

// ---------------------------------------------------------------- showing

void TCustomForm::SetVisible(bool Value)
{
    // Showing an already visible form outside loading brings it to the front through ShowWindow
    // rather than going to the base setter.
    if (Value && Visible() && !ComponentState().Contains(csLoading)) {
        ShowWindow();  // brings a shown form to the front
        return;
    }
    TWinControl::SetVisible(Value);
}

void TCustomForm::UpdateWidgetVisibility()
{
    if (ComponentState().Contains(csLoading))
        return;
    // An embedded form is shown and hidden like any child control.
    if (Parent()) {
        TWinControl::UpdateWidgetVisibility();
        return;
    }
    if (Visible())
        ShowWindow();
    else
        HideWindow();
}

void TCustomForm::ShowWindow()
{
    // A form shown with no modal run has no modal result (an earlier run's would keep
    // keys from it as from a form ending).
    if (!Modal())
        FModalResult = mrNone;
    QWidget* window = Widget();
    // An MDI child needs the main form to be an MDI frame. The sub-window is made on its first
    // show and reused afterwards.
    if (FFormStyle == fsMDIChild) {
        TCustomForm* frame = Application->MainForm();
        if (!frame || !frame->FMdiArea)
            throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
        if (!FMdiWindow) {
            FMdiWindow = frame->FMdiArea->addSubWindow(window);
            FMdiWindow->setWindowTitle(ToQString(Caption()));
            UpdateWidgetGeometry();
        }
        // OnShow fires only when the widget goes from hidden to shown, not on a repeated Show.
        if (!window->isVisible())
            Guarded(this, [this] { DoShow(); });
        window->show();
        if (FWindowState == wsMaximized)
            FMdiWindow->showMaximized();
        else
            FMdiWindow->show();
        frame->FMdiArea->setActiveSubWindow(static_cast<QMdiSubWindow*>(FMdiWindow));
        // Records this form as active and puts the focus on its active control.
        WindowActivated(nullptr);
        return;
    }
    // Flags are set only while the window is hidden, since in Qt setting window flags hides a
    // widget.
    if (!window->isVisible()) {
        Qt::WindowFlags flags = Qt::Window;
        switch (FBorderStyle) {
        case bsNone: flags |= Qt::FramelessWindowHint; break;
        // bsDialog replaces the flags rather than adding to them, so a dialog gets only a title
        // and a close button.
        case bsDialog: flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
        case bsToolWindow:
        case bsSizeToolWin: flags = Qt::Tool; break;
        default: break;
        }
        if (FFormStyle == fsStayOnTop)
            flags |= Qt::WindowStaysOnTopHint;
        window->setWindowFlags(flags);
        window->setWindowTitle(ToQString(Caption()));
        // The form may size and lay itself out in DoShow: the size it shows with is
        // fixed, and the window placed, only after that.
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        UpdateWidgetGeometry();
        Guarded(this, [this] { DoShow(); });
        if (!Visible())
            return;  // OnShow hid it again
        if (!FPlaced)
            PlaceWindow();
        // Non-sizeable styles are fixed at the size they showed with.
        if (FBorderStyle != bsSizeable && FBorderStyle != bsSizeToolWin)
            window->setFixedSize(window->size());
        switch (FWindowState) {
        case wsMaximized:
            // The window fills the screen also where no window manager maximises it.
            if (const QScreen* screen = window->screen())
                window->setGeometry(screen->availableGeometry());
            window->showMaximized();
            break;
        case wsMinimized: window->showMinimized(); break;
        default: window->show(); break;
        }
    }
    // The window comes up with the focus on the control the form will activate.
    TWinControl* target = FActiveControl && FActiveControl->CanFocus()
                                  ? FActiveControl
                                  : FindNextControl(nullptr, true, true, false);
    // An already active form keeps the focus where it is.
    if (target && !FActive)
        target->Widget()->setFocus(Qt::OtherFocusReason);
    // A window active in Qt's eyes asks for the keyboard whenever the focus moves in it:
    // one the window manager has still to put up is made active once it has it, or it
    // would ask, however late, after a question put up over it since.
    if (QGuiApplication::platformName() == QLatin1String("offscreen") || GiveKeyboard(window))
        QApplication::setActiveWindow(window);
    // Runs the activation bookkeeping and focusing for a top-level window, just as for an MDI
    // child.
    WindowActivated(nullptr);
}

void TCustomForm::HideWindow()
{
    if (!WindowWidget()->isVisible())
        return;
    // In this file FKeyboardHeir is set only around ShowModal's Hide, so an ordinary hide passes
    // nullptr.
    WithdrawKeepingKeyboard(WindowWidget(), FKeyboardHeir ? FKeyboardHeir->WindowWidget() : nullptr, [this] {
        WindowWidget()->hide();
        if (FMdiWindow)
            Widget()->hide();
    });
    // OnHide fires after the window is gone, and the form is deactivated after that.
    Guarded(this, [this] { DoHide(); });
    if (FActive)
        WindowDeactivated();
}

namespace {

// The forms whose modal runs are going on, the innermost last.
std::vector<TCustomForm*>& ModalRuns()
{
    // A function-local static, made on first use.
    static std::vector<TCustomForm*> runs;
    return runs;
}

}  // namespace

TCustomForm* TCustomForm::InnermostModalForm() { return ModalRuns().empty() ? nullptr : ModalRuns().back(); }

int TCustomForm::ShowModal()
{
    // A form may not already be shown or already running modally.
    if (Visible() || Modal())
        throw EInvalidOperation("Cannot make a visible window modal");
    FModalResult = mrNone;
    FClosedByWindowSystem = false;
    // A form asked for while the application ends never shows, so no loop of the
    // program can go on showing it.
    if (Application->Terminated() || Application->Ending())
        return mrNone;
    // Taken before Show, because showing this form makes it the active one.
    TCustomForm* previous = GuiScreen()->ActiveForm();
    FShowingModal = true;
    ModalRuns().push_back(this);
    TTypeAhead::Instance().BeginRun(this);
    KeyCatcher();
    // Made before Show, so this form itself is not among the windows disabled.
    TDisabledWindows disabled;
    {
        // The run ends here however the loop is left.
        const ScopeExit endRun([this] {
            FModalLoop = nullptr;
            FShowingModal = false;
            std::erase(ModalRuns(), this);
        });
        Show();
        for (;;) {
            // The nested loop runs only while no result is set, so an OnShow that sets ModalResult
            // goes straight to the closing checks.
            if (FModalResult == mrNone && !Application->Terminated()) {
                QEventLoop loop;
                FModalLoop = &loop;
                TTypeAhead::Instance().LoopStarting(this);
                // Keys typed while the form came up are its first.
                QTimer::singleShot(0, &loop, [] { TEventDispatch::Instance().DeliverTypedAhead(); });
                loop.exec();
                FModalLoop = nullptr;
            }
            if (Application->Terminated()) {
                // When the application terminates, the run ends as cancelled without asking the
                // form.
                FModalResult = mrCancel;
                break;
            }
            // The form agrees to close, or the loop goes on.
            TCloseAction action = caHide;
            bool canClose = true;
            Guarded(this, [&] { canClose = CloseQuery(); });
            if (canClose)
                Guarded(this, [&] { DoClose(action); });
            // A refusal clears the result and goes back into the loop with the form still shown.
            if (!canClose || action == caNone) {
                FModalResult = mrNone;
                FClosedByWindowSystem = false;
                Application->KeepRunning();
                continue;
            }
            // Release only queues the free, so the form is still whole when this function returns
            // its result.
            if (action == caFree)
                Release();
            break;
        }
    }
    // The type-ahead run ends before the windows behind are enabled again.
    TTypeAhead::Instance().EndRun(this);
    // The windows behind take input again before the focus goes back to them; the
    // keyboard goes straight to the form the run returns to as this one goes: the one
    // it came from or, when that is gone, the one last active before.
    disabled.Enable();
    TCustomForm* returnsTo = previous && previous != this && previous->Visible()
                                     ? previous
                                     : GuiScreen()->LastActiveFormBut(this);
    // Set only for the length of the Hide, so HideWindow hands the keyboard to that form.
    FKeyboardHeir = returnsTo;
    Hide();
    FKeyboardHeir = nullptr;
    // Brings the returning form to the front and activates it again.
    if (returnsTo)
        returnsTo->ShowWindow();
    if (Application->Ending())
        QTimer::singleShot(0, qApp, [] { Application->CloseNextForm(); });
    return FModalResult;
}

void TCustomForm::SetModalResult(TModalResult Value)
{
    FModalResult = Value;
    // Setting mrNone never ends the loop. For example, mrOk ends it, and ShowModal then asks
    // CloseQuery and OnClose.
    if (Value != mrNone && FModalLoop)
        FModalLoop->exit(0);
}

bool TCustomForm::CloseQuery()
{
    // The MDI children are asked first. The first refusal stops the check before the form's own
    // OnCloseQuery runs.
    for (int i = 0; i < MDIChildCount(); ++i) {
        if (TCustomForm* child = MDIChildren(i); child && !child->CloseQuery())
            return false;
    }
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close()
{
    if (Modal()) {
        // The close is left to ShowModal's loop, which asks the form whether it agrees.
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    // The default action is to minimise an MDI child and to hide any other form; OnClose may
    // change it.
    TCloseAction action = FFormStyle == fsMDIChild ? caMinimize : caHide;
    DoClose(action);
    if (action == caNone)
        return;
    // The main form hides and ends the application whatever action OnClose chose, unless it chose
    // caNone.
    if (Application->MainForm() == this) {
        Hide();
        Application->Terminate();
        return;
    }
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
    }
}

void TCustomForm::CloseFromWindow()
{
    // Set before Close, so a modal run sees it. ShowModal clears it again if the form refuses to
    // close.
    FClosedByWindowSystem = true;
    Guarded(this, [this] { Close(); });
}

void TCustomForm::Release()
{
    std::weak_ptr<void> alive = AliveToken();
    // The queued lambda frees the form only while the token is still alive, so a form freed in the
    // meantime is not touched.
    QTimer::singleShot(0, qApp, [this, alive] {
        if (!alive.expired())
            Free();
    });
}

// ---------------------------------------------------------------- focus

void TCustomForm::SetActiveControl(TWinControl* Control)
{
    if (Control == FActiveControl)
        return;
    // During loading any control is accepted unchecked. Otherwise it must be focusable, in this
    // form, and not the form itself.
    if (Control && !ComponentState().Contains(csLoading) &&
        (Control == this || GetParentForm(Control) != this || !Control->CanFocus())) {
        throw EInvalidOperation(CannotFocus);
    }
    FActiveControl = Control;
    if (FActive && Control && !ComponentState().Contains(csLoading)) {
        // A false return means an exit or enter handler moved the focus elsewhere, so the widget
        // is left alone.
        if (SetFocusedControl(Control))
            Control->Widget()->setFocus(Qt::OtherFocusReason);
    }
}

void TCustomForm::FocusControl(TWinControl* Control)
{
    const bool wasActive = FActive;
    SetActiveControl(Control);
    // An active form has already taken the focus through SetActiveControl.
    if (wasActive)
        return;
    if (!Visible() || !Enabled())
        throw EInvalidOperation(CannotFocus);
    // Shows and activates the window, which focuses the new active control.
    ShowWindow();
}

bool TCustomForm::SetFocusedControl(TWinControl* Control)
{
    // A generation number: a nested call made from an exit or enter handler raises FFocusCount, so
    // this call sees the change and stops.
    const int count = ++FFocusCount;
    FActiveControl = Control != this ? Control : nullptr;
    if (!FFocusedControl)
        FFocusedControl = this;
    if (FFocusedControl == Control)
        return true;
    // Out of the old control and its containers that do not hold the new one...
    while (FFocusedControl && !FFocusedControl->ContainsControl(Control)) {
        TWinControl* leaving = FFocusedControl;
        // The record moves up before the handler runs, so a nested call starts from the right
        // place.
        FFocusedControl = leaving->Parent();
        Guarded(leaving, [leaving] { leaving->CMExit(); });
        if (count != FFocusCount)
            return false;
    }
    // Having walked past the top, the walk starts down again from the form.
    if (!FFocusedControl)
        FFocusedControl = this;
    // ...and into the containers down to the new one, unless a handler moved the focus.
    while (FFocusedControl != Control) {
        TWinControl* entering = Control;
        // Finds the child of the current level that leads down to Control.
        while (entering->Parent() != FFocusedControl)
            entering = entering->Parent();
        FFocusedControl = entering;
        Guarded(entering, [entering] { entering->CMEnter(); });
        if (count != FFocusCount)
            return false;
    }
    // Every enclosing scroll box at any depth scrolls Control into view.
    for (TWinControl* container = Control->Parent(); container; container = container->Parent()) {
        if (auto* box = dynamic_cast<TScrollBox*>(container))
            box->ScrollInView(Control);
    }
    return true;
}

void TCustomForm::ControlDestroying(TControl* Control)
{
    auto* win = dynamic_cast<TWinControl*>(Control);
    if (!win)
        return;
    // Any record inside the destroyed subtree is dropped, so no later walk reaches a freed
    // control.
    if (FActiveControl && win->ContainsControl(FActiveControl))
        FActiveControl = nullptr;
    if (FFocusedControl && win->ContainsControl(FFocusedControl))
        FFocusedControl = win->Parent() ? win->Parent() : this;
}

void TCustomForm::WindowActivated(TWinControl* Requested)
{
    TGuiScreen* screen = GuiScreen();
    // The bookkeeping runs only when the form is not already the active one.
    if (screen->FActiveForm != this || !FActive) {
        TCustomForm* old = screen->FActiveForm;
        screen->FActiveForm = this;
        std::erase(screen->FActivated, this);
        // The form is moved to the end of FActivated, so the list runs from least to most recently
        // activated.
        screen->FActivated.push_back(this);
        if (old && old != this)
            old->WindowDeactivated();
        FActive = true;
        std::weak_ptr<void> alive = AliveToken();
        const int count = FFocusCount;
        TWinControl* before = FActiveControl;
        Guarded(this, [this] { Activate(); });
        // Stops when OnActivate freed or deactivated the form.
        if (alive.expired() || !FActive)
            return;
        // The activation chose the control itself (as a form that always starts in its
        // command entry does).
        if (count != FFocusCount || before != FActiveControl)
            Requested = nullptr;
    }
    TWinControl* target =
            Requested && Requested != this && Requested->CanFocus() ? Requested : FActiveControl;
    // When neither the request nor the active control can take the focus, the focus goes to the
    // first tab stop.
    if (!target || !target->CanFocus())
        target = FindNextControl(nullptr, true, true, false);
    if (!target) {
        // With nothing focusable, the form itself is recorded as focused.
        SetFocusedControl(this);
        return;
    }
    if (SetFocusedControl(target))
        target->Widget()->setFocus(Qt::ActiveWindowFocusReason);
}

void TCustomForm::WindowDeactivated()
{
    // Repeated calls fire OnDeactivate only once.
    if (!FActive)
        return;
    FActive = false;
    if (GuiScreen()->FActiveForm == this)
        GuiScreen()->FActiveForm = nullptr;
    Guarded(this, [this] { Deactivate(); });
}

bool TCustomForm::CMDialogKey(Word Key, TShiftState Shift)
{
    // Alt combinations are left to the accelerators and menus.
    if (Shift.Contains(ssAlt))
        return false;
    switch (Key) {
    case VK_TAB:
        // Ctrl+Tab is left to other handlers.
        if (Shift.Contains(ssCtrl))
            return false;
        // Tab moves forward from the active control among tab stops, and Shift+Tab moves back.
        SelectNext(FActiveControl, !Shift.Contains(ssShift), true);
        return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        // Arrows move among the active control's siblings, tab stops or not.
        if (FActiveControl && FActiveControl->Parent()) {
            // Right and Down move forward; Left and Up move back.
            FActiveControl->Parent()->SelectNext(FActiveControl, Key == VK_RIGHT || Key == VK_DOWN, false);
            return true;
        }
        return false;
    default: return TWinControl::CMDialogKey(Key, Shift);
    }
}

namespace {

// The character after a single "&" in the caption; 0 when there is none.
char Accelerator(const String& Caption)
{
    // For example, "Save && &Exit" gives 'E': the "&&" pair is skipped whole. A '&' at the very
    // end gives 0, since the loop stops before the last character.
    for (size_t i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != '&')
            continue;
        if (Caption[i + 1] != '&')
            return AnsiUpperChar(Caption[i + 1]);
        ++i;
    }
    return 0;
}

TLabel* LabelWithAccelerator(const TWinControl* Container, char Key)
{
    for (int i = 0; i < Container->ControlCount(); ++i) {
        TControl* control = Container->Controls(i);
        // A hidden control is skipped together with everything inside it.
        if (!control->Visible())
            continue;
        // The search is depth first in control order and returns the first match. Labels with
        // ShowAccelChar off are ignored.
        if (auto* label = dynamic_cast<TLabel*>(control);
            label && label->ShowAccelChar() && Accelerator(label->Caption()) == Key)
            return label;
        if (auto* inner = dynamic_cast<TWinControl*>(control)) {
            if (TLabel* found = LabelWithAccelerator(inner, Key))
                return found;
        }
    }
    return nullptr;
}

TButton* ButtonWithAccelerator(const TWinControl* Container, char Key)
{
    for (int i = 0; i < Container->ControlCount(); ++i) {
        auto* control = dynamic_cast<TWinControl*>(Container->Controls(i));
        // Hidden or disabled controls and their contents are skipped.
        if (!control || !control->Visible() || !control->Enabled())
            continue;
        if (auto* button = dynamic_cast<TButton*>(control); button && Accelerator(button->Caption()) == Key)
            return button;
        if (TButton* found = ButtonWithAccelerator(control, Key))
            return found;
    }
    return nullptr;
}

}  // namespace

bool TCustomForm::HasAccelerator(char Key) const
{
    const char key = AnsiUpperChar(Key);
    const TLabel* label = LabelWithAccelerator(this, key);
    // The same test as DialogChar, without acting on it.
    return (label && label->FocusControl() && label->FocusControl()->CanFocus()) ||
           ButtonWithAccelerator(this, key);
}

bool TCustomForm::DialogChar(char Key)
{
    const char key = AnsiUpperChar(Key);
    TLabel* label = LabelWithAccelerator(this, key);
    // Only the first matching label is tried. If it has no focusable FocusControl, the search
    // falls through to the buttons.
    if (label && label->FocusControl() && label->FocusControl()->CanFocus()) {
        label->FocusControl()->SetFocus();
        return true;
    }
    // A button's accelerator presses it here, at once, in the order of the keys, never
    // by the window system's shortcuts (which press it a moment later).
    if (TButton* button = ButtonWithAccelerator(this, key)) {
        button->Click();
        return true;
    }
    return false;
}

std::intptr_t TCustomForm::Perform(unsigned Msg, std::intptr_t WParam, std::intptr_t LParam)
{
    if (Msg == WM_NEXTDLGCTL) {
        // A nonzero LParam means WParam holds the control to focus. Otherwise WParam 0 moves
        // forward and any other value moves back.
        if (LParam != 0) {
            if (auto* control = reinterpret_cast<TWinControl*>(WParam))
                control->SetFocus();
        } else {
            SelectNext(FActiveControl, WParam == 0, true);
        }
    }
    // Returns 0 for every message; messages other than WM_NEXTDLGCTL are ignored.
    return 0;
}

// ---------------------------------------------------------------- events

void TCustomForm::Activate()
{
    if (OnActivate)
        OnActivate(this);
}

void TCustomForm::Deactivate()
{
    if (OnDeactivate)
        OnDeactivate(this);
}

void TCustomForm::DoCreate()
{
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::DoDestroy()
{
    if (OnDestroy)
        OnDestroy(this);
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& Action)
{
    // The handler may change Action, and the callers act on its value after the call.
    if (OnClose)
        OnClose(this, Action);
}

void TCustomForm::TextChanged()
{
    Widget()->setWindowTitle(ToQString(Caption()));
    // An MDI child's title shows on its sub-window frame, so both titles are kept in step.
    if (FMdiWindow)
        FMdiWindow->setWindowTitle(ToQString(Caption()));
}
