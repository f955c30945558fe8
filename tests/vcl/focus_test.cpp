// The keyboard and focus rules every form relies on.

#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/vcl/controls/buttons.h"
#include "platform/vcl/controls/checkboxes.h"
#include "platform/vcl/controls/edits.h"
#include "platform/vcl/controls/panels.h"
#include "platform/vcl/dialogs/scripteddialogs.h"
#include "platform/vcl/forms/application.h"
#include "tests/support/formtesting.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A dialog with two edits, a check box and OK/Cancel, in a tab order that differs
// from the order of creation.
class EntryForm : public TForm {
public:
    // Name2 is created before Name1, so the tab orders set at the end are what put Name1 first;
    // the tests expect Flag, Ok and Cancel to follow the two edits in the order they were created.
    explicit EntryForm(TComponent* AOwner) : TForm(AOwner)
    {
        SetCaption("Entry");
        SetBounds(0, 0, 320, 200);
        Name2 = Make<TEdit>("Name2", 10, 40);
        Name1 = Make<TEdit>("Name1", 10, 10);
        Flag = Make<TCheckBox>("Flag", 10, 70);
        Ok = Make<TButton>("Ok", 10, 100);
        Ok->SetCaption("OK");
        // Ok is the default button for Enter and Cancel the cancel button for Esc; each sets the
        // form's modal result when clicked, as the Enter and Esc tests check.
        Ok->SetDefault(true);
        Ok->SetModalResult(mrOk);
        Cancel = Make<TButton>("Cancel", 100, 100);
        Cancel->SetCaption("Cancel");
        Cancel->SetCancel(true);
        Cancel->SetModalResult(mrCancel);
        Name1->SetTabOrder(0);
        Name2->SetTabOrder(1);
    }

    // Creates a control owned by the form, places it on the form by making the form its parent,
    // and positions it; the name set here is what the logs and Active() report.
    template<class T> T* Make(const String& name, int left, int top)
    {
        T* control = new T(this);
        control->SetName(name);
        control->SetParent(this);
        control->SetLeft(left);
        control->SetTop(top);
        return control;
    }

    TEdit* Name1;
    TEdit* Name2;
    TCheckBox* Flag;
    TButton* Ok;
    TButton* Cancel;
};

class FocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every control gets Enter and Exit handlers that log under its name, and both buttons log
        // their clicks, all before the form is shown.
        Form = Construct<EntryForm>(nullptr);
        for (TWinControl* control :
             std::vector<TWinControl*> {Form->Name1, Form->Name2, Form->Flag, Form->Ok, Form->Cancel}) {
            const std::string name = control->Name();
            control->OnEnter = Log.Note("enter " + name);
            control->OnExit = Log.Note("exit " + name);
        }
        Form->Ok->OnClick = Log.Note("click Ok");
        Form->Cancel->OnClick = Log.Note("click Cancel");
        ShowForm(Form);
        // Showing the form enters Name1; clearing the log afterwards means each test sees only the
        // events it causes itself.
        Log.Entries.clear();
    }
    void TearDown() override { Form->Free(); }

    // Gives "(none)" when nothing is active, so a test can compare against a name without
    // dereferencing a null control.
    String Active() const { return Form->ActiveControl() ? Form->ActiveControl()->Name() : String("(none)"); }

    // Messages shown during a test are collected here, as the exception test reads them back from
    // Dialogs.Messages.
    TScriptedDialogs Dialogs;
    EntryForm* Form = nullptr;
    TEventLog Log;
};

TEST_F(FocusTest, ShownFormFocusesTheFirstTabStop)
{
    EXPECT_EQ(Active(), "Name1");
    EXPECT_TRUE(Form->Name1->Widget()->hasFocus());
}

TEST_F(FocusTest, TabAndShiftTabFollowTabOrderAndWrap)
{
    // Each step presses Tab with its modifiers and names the control expected next: the fifth Tab
    // wraps from Cancel to Name1, and Shift+Tab from Name1 wraps back to Cancel.
    const struct {
        Qt::KeyboardModifiers Modifiers;
        const char* Expected;
    } steps[] = {
            {Qt::NoModifier, "Name2"},  {Qt::NoModifier, "Flag"},  {Qt::NoModifier, "Ok"},
            {Qt::NoModifier, "Cancel"}, {Qt::NoModifier, "Name1"}, {Qt::ShiftModifier, "Cancel"},
            {Qt::ShiftModifier, "Ok"},
    };
    for (const auto& step : steps) {
        PressKey(Form, Qt::Key_Tab, step.Modifiers);
        EXPECT_EQ(Active(), step.Expected);
        EXPECT_TRUE(Form->ActiveControl()->Widget()->hasFocus()) << step.Expected;
    }
    // Leaving comes before entering: the first Tab logs the exit of Name1, then the enter of
    // Name2.
    EXPECT_EQ(Log.Entries.front(), "exit Name1");
    EXPECT_EQ(Log.Entries[1], "enter Name2");
}

TEST_F(FocusTest, AFreedActiveControlIsForgottenAndFocusMovesOn)
{
    PressKey(Form, Qt::Key_Tab);
    ASSERT_EQ(Active(), "Name2");
    // Freeing the active control must clear the form's active control; the field is reset too, so
    // the freed edit is not reached again.
    Form->Name2->Free();
    Form->Name2 = nullptr;
    EXPECT_EQ(Form->ActiveControl(), nullptr);
    Form->Name1->SetFocus();
    EXPECT_EQ(Active(), "Name1");
    // Focusing Name1 afterwards logs only its enter, with no exit for the freed edit.
    EXPECT_EQ(Log.Entries.back(), "enter Name1");
}

TEST_F(FocusTest, TabSkipsDisabledInvisibleAndNonTabStopControls)
{
    Form->Name2->SetEnabled(false);
    Form->Flag->SetVisible(false);
    Form->Ok->SetTabStop(false);
    // From Name1 the Tab passes the disabled Name2, the hidden Flag and Ok, which is no tab stop,
    // and lands on Cancel.
    PressKey(Form, Qt::Key_Tab);
    EXPECT_EQ(Active(), "Cancel");
}

TEST_F(FocusTest, EnterClicksTheDefaultButtonUnlessAnotherButtonHasTheFocus)
{
    // With an edit focused, Return clicks the default Ok, sets the form's modal result and types
    // nothing into the edit.
    PressKey(Form, Qt::Key_Return);
    EXPECT_THAT(Log.Entries, ElementsAre("click Ok"));
    EXPECT_EQ(Form->ModalResult(), mrOk);
    EXPECT_EQ(Form->Name1->Text(), "");

    Log.Entries.clear();
    Form->Flag->SetFocus();
    // Keypad Enter counts as Return: with the check box focused it still goes to the default
    // button.
    PressKey(Form, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(Log.Entries.back(), "click Ok");

    Log.Entries.clear();
    Form->Cancel->SetFocus();
    // A focused button takes Return itself, so Cancel is clicked rather than the default Ok.
    PressKey(Form, Qt::Key_Return);
    EXPECT_EQ(Log.Entries.back(), "click Cancel");
}

TEST_F(FocusTest, EnterWithoutDefaultButtonReachesKeyPress)
{
    Form->Ok->SetDefault(false);
    std::vector<int> pressed;
    Form->Name1->OnKeyPress = [&](TObject*, char& Key) { pressed.push_back(Key); };
    // With no default button, Return reaches the edit's OnKeyPress as character 13 and no button
    // is clicked.
    PressKey(Form, Qt::Key_Return);
    EXPECT_THAT(Log.Entries, IsEmpty());
    EXPECT_THAT(pressed, ElementsAre(13));
}

TEST_F(FocusTest, EscClicksTheCancelButton)
{
    PressKey(Form, Qt::Key_Escape);
    EXPECT_THAT(Log.Entries, ElementsAre("click Cancel"));
    EXPECT_EQ(Form->ModalResult(), mrCancel);
}

TEST_F(FocusTest, KeyPreviewSeesKeysFirstAndKeyDownZeroStillRunsKeyPress)
{
    Form->SetKeyPreview(true);
    Form->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { Log.Add("form down " + std::to_string(Key)); };
    Form->OnKeyPress = [&](TObject*, char& Key) { Log.Add(std::string("form press ") + Key); };
    Form->Name1->OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
        Log.Add("edit down " + std::to_string(Key));
        // Zeroing the key here ends only the key-down handling; the log expects both key-press
        // handlers to run afterwards, the form's first because of KeyPreview.
        Key = 0;
    };
    Form->Name1->OnKeyPress = [&](TObject*, char& Key) { Log.Add(std::string("edit press ") + Key); };
    TypeText(Form, "a");
    // 65 is the Qt key code of the A key, which OnKeyDown receives, while OnKeyPress receives the
    // typed character 'a'.
    EXPECT_THAT(Log.Entries, ElementsAre("form down 65", "edit down 65", "form press a", "edit press a"));
    // The character still reaches the edit: only the key-down handling was swallowed.
    EXPECT_EQ(Form->Name1->Text(), "a");
}

TEST_F(FocusTest, PreviewSwallowingKeyDownSkipsTheControlsKeyDown)
{
    Form->SetKeyPreview(true);
    // The form zeroes every key in preview, so the edit's OnKeyDown is never called, yet the key
    // press still reaches the edit.
    Form->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { Key = 0; };
    Form->Name1->OnKeyDown = [&](TObject*, Word&, TShiftState) { Log.Add("edit down"); };
    Form->Name1->OnKeyPress = [&](TObject*, char& Key) { Log.Add(std::string("edit press ") + Key); };
    TypeText(Form, "b");
    EXPECT_THAT(Log.Entries, ElementsAre("edit press b"));
}

TEST_F(FocusTest, KeyPressDecidesWhatIsTyped)
{
    // Setting Key to 0 drops the character and any other value replaces it: "axb" becomes A,
    // nothing, B, so the edit holds "AB".
    Form->Name1->OnKeyPress = [](TObject*, char& Key) {
        if (Key == 'x')
            Key = 0;
        else if (Key >= 'a' && Key <= 'z')
            Key = static_cast<char>(Key - 'a' + 'A');
    };
    TypeText(Form, "axb");
    EXPECT_EQ(Form->Name1->Text(), "AB");
}

TEST_F(FocusTest, FocusMovedInOnExitSkipsTheTargetEntirely)
{
    // Leaving Name1 sends the focus to the check box, as the command panel's return does.
    Form->Name1->OnExit = [&](TObject*) {
        // This handler replaces the logging one from SetUp, so it writes the exit line itself.
        Log.Add("exit Name1");
        // Tab from Name1 would enter Name2; moving the focus here during the exit means Name2 is
        // never entered, and Flag's enter follows the exit directly.
        Form->Flag->SetFocus();
    };
    PressKey(Form, Qt::Key_Tab);
    EXPECT_THAT(Log.Entries, ElementsAre("exit Name1", "enter Flag"));
    EXPECT_EQ(Active(), "Flag");
    EXPECT_TRUE(Form->Flag->Widget()->hasFocus());
    Log.Entries.clear();
    // The next Tab starts from where the focus actually went, Flag, and so goes to Ok.
    PressKey(Form, Qt::Key_Tab);
    EXPECT_THAT(Log.Entries, ElementsAre("exit Flag", "enter Ok"));
}

TEST_F(FocusTest, ClickingAControlEntersIt)
{
    // A mouse click moves the focus the same way Tab does, with the exit logged before the enter.
    QTest::mouseClick(Form->Name2->Widget(), Qt::LeftButton);
    EXPECT_THAT(Log.Entries, ElementsAre("exit Name1", "enter Name2"));
}

// Shows a modal dialog with a default OK button, presses Enter in it and frees it.
TModalResult ShowAndConfirmDialog()
{
    // The dialog's only control is the default OK button, so Return pressed in it closes the
    // dialog with mrOk.
    TForm* dialog = Construct<TForm>(nullptr);
    auto* ok = new TButton(dialog);
    ok->SetParent(dialog);
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    // ShowModal blocks until the dialog closes, so the Return is queued on a zero-delay timer that
    // fires from inside the modal loop, once the dialog is shown.
    QTimer::singleShot(0, [dialog] { PressKey(dialog, Qt::Key_Return); });
    const TModalResult result = dialog->ShowModal();
    dialog->Free();
    return result;
}

TEST_F(FocusTest, ModalDialogOpeningAndClosingRaisesNoExitOrEnter)
{
    EXPECT_EQ(ShowAndConfirmDialog(), mrOk);
    // Opening and closing a modal dialog over the form must log no exit or enter on its controls,
    // and Name1 must stay active and still take typed keys.
    EXPECT_THAT(Log.Entries, IsEmpty());
    EXPECT_EQ(Active(), "Name1");
    EXPECT_TRUE(Form->Active());
    TypeText(Form, "z");
    EXPECT_EQ(Form->Name1->Text(), "z");
}

// A modal form opened once the form that was active has gone (a list that closes before
// it opens the form it chose) gives the keyboard back, as it ends, to the form last
// active that is still up: keys typed next reach it rather than no form.
TEST_F(FocusTest, AModalFormWhoseOpenerIsGoneReturnsToTheFormLastActive)
{
    // The chooser is shown and becomes the active form, then hidden, so it is no longer up when
    // the dialog opens.
    TForm* chooser = Construct<TForm>(nullptr);
    ShowForm(chooser);
    ASSERT_TRUE(chooser->Active());
    chooser->Hide();
    EXPECT_EQ(ShowAndConfirmDialog(), mrOk);
    // The chooser is freed only after the dialog has ended; the activation must come back to Form,
    // with Name1 still its active control.
    chooser->Free();
    EXPECT_TRUE(Form->Active());
    EXPECT_EQ(Active(), "Name1");
}

TEST_F(FocusTest, UnfocusableTargetsRaise)
{
    Form->Name2->SetEnabled(false);
    try {
        // Focusing a disabled control raises EInvalidOperation with this message; FAIL() marks the
        // test failed if no exception comes.
        Form->Name2->SetFocus();
        FAIL() << "no exception";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Cannot focus a disabled or invisible window");
    }
    // Making it the active control is refused the same way, and the active control stays Name1.
    EXPECT_THROW(Form->SetActiveControl(Form->Name2), EInvalidOperation);
    EXPECT_EQ(Active(), "Name1");
}

TEST_F(FocusTest, ExceptionInAHandlerIsShownAndTheFormGoesOn)
{
    // The handler raises only on '!', so the later "ok" passes untouched.
    Form->Name1->OnKeyPress = [](TObject*, char& Key) {
        if (Key == '!')
            throw Exception("Value is not valid");
    };
    TypeText(Form, "!");
    // The exception does not escape the key handling: it is shown once as an error message
    // captioned with the application title, with a full stop added to its text.
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Text, "Value is not valid.");
    EXPECT_EQ(Dialogs.Messages[0].Type, mtError);
    EXPECT_EQ(Dialogs.Messages[0].Caption, Application->Title());
    TypeText(Form, "ok");
    // The edit holds exactly "ok", so the '!' whose handler raised was never typed.
    EXPECT_EQ(Form->Name1->Text(), "ok");
}

TEST_F(FocusTest, ProgrammaticChangesFireTheirEvents)
{
    int changes = 0;
    Form->Name1->OnChange = [&](TObject*) { ++changes; };
    Form->Flag->OnClick = Log.Note("click Flag");
    // Setting text from code fires OnChange once but leaves Modified false; only typing sets
    // Modified.
    Form->Name1->SetText("abc");
    Form->Flag->SetChecked(true);
    // Checking an already checked box changes nothing, so Flag's OnClick is logged once for the
    // two calls.
    Form->Flag->SetChecked(true);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(Form->Name1->Modified());
    EXPECT_THAT(Log.Entries, ElementsAre("click Flag"));
    TypeText(Form, "d");
    EXPECT_TRUE(Form->Name1->Modified());
}

TEST_F(FocusTest, EnterInTheFormsKeyPressMovesToTheNextControl)
{
    // The keyboard-driven forms' own Enter: swallowed by the form, focus to the next field.
    Form->Ok->SetDefault(false);
    // Turning off the default button keeps Return from clicking Ok, so the form's OnKeyPress
    // decides what Return does.
    Form->SetKeyPreview(true);
    // With KeyPreview on, the form sees Return first; zeroing it keeps it from the edit, and
    // WM_NEXTDLGCTL with zero arguments moves the focus to the next control in tab order.
    Form->OnKeyPress = [this](TObject*, char& Key) {
        if (Key != 13)
            return;
        Key = 0;
        Form->Perform(WM_NEXTDLGCTL, 0, 0);
    };
    PressKey(Form, Qt::Key_Return);
    // Two presses walk from Name1 to Name2 to Flag, each exit logged before the matching enter.
    PressKey(Form, Qt::Key_Return);
    EXPECT_EQ(Active(), "Flag");
    EXPECT_THAT(Log.Entries, ElementsAre("exit Name1", "enter Name2", "exit Name2", "enter Flag"));
}

TEST(Containers, TabWalksIntoContainersAndEntersAndExitsThem)
{
    // The form owns every control, but B and C have the panel as their parent; the panel gets
    // Enter and Exit handlers like the edits.
    TForm* form = Construct<TForm>(nullptr);
    TEventLog log;
    auto add = [&](TWinControl* control, TWinControl* parent, const std::string& name) {
        control->SetParent(parent);
        control->OnEnter = log.Note("enter " + name);
        control->OnExit = log.Note("exit " + name);
        return control;
    };
    add(new TEdit(form), form, "A");
    auto* panel = add(new TPanel(form), form, "Panel");
    add(new TEdit(form), panel, "B");
    add(new TEdit(form), panel, "C");
    add(new TEdit(form), form, "D");
    ShowForm(form);
    log.Entries.clear();
    // Four Tabs: A to B enters the panel before B, B to C stays inside, C to D exits C and then
    // the panel, and D wraps to A; no step stops on the panel itself.
    for (int i = 0; i < 4; ++i)
        PressKey(form, Qt::Key_Tab);
    EXPECT_THAT(log.Entries, ElementsAre("exit A", "enter Panel", "enter B", "exit B", "enter C", "exit C",
                                         "exit Panel", "enter D", "exit D", "enter A"));
    form->Free();
}

TEST(Activation, ActiveControlSetOnActivationIsEntered)
{
    // A form that puts the focus in its command entry each time it is activated.
    struct EntryFirstForm : TForm {
        explicit EntryFirstForm(TComponent* AOwner) : TForm(AOwner)
        {
            Field = new TEdit(this);
            Field->SetParent(this);
            Entry = new TEdit(this);
            Entry->SetParent(this);
            Entry->SetTop(40);
        }
        // SetActiveControl runs after the base Activate, each time the form is activated, so the
        // shown form must end with Entry focused.
        void Activate() override
        {
            TForm::Activate();
            SetActiveControl(Entry);
        }
        TEdit* Field;
        TEdit* Entry;
    };
    auto* form = Construct<EntryFirstForm>(nullptr);
    TEventLog log;
    form->Field->OnEnter = log.Note("enter Field");
    form->Entry->OnEnter = log.Note("enter Entry");
    ShowForm(form);
    EXPECT_EQ(form->ActiveControl(), form->Entry);
    EXPECT_TRUE(form->Entry->Widget()->hasFocus());
    // Field, created first, is never entered: the control chosen during activation takes the place
    // of the first tab stop rather than following it.
    EXPECT_THAT(log.Entries, ElementsAre("enter Entry"));
    form->Free();
}

TEST_F(FocusTest, SpaceTogglesAFocusedCheckBox)
{
    Form->Flag->SetFocus();
    // Each Space on the focused check box flips Checked, so two presses leave it unchecked again.
    PressKey(Form, Qt::Key_Space);
    EXPECT_TRUE(Form->Flag->Checked());
    PressKey(Form, Qt::Key_Space);
    EXPECT_FALSE(Form->Flag->Checked());
}

}  // namespace
