// Edits bound to program variables: what is written back on exit, and how typed
// numbers and dates are normalised.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>

#include "controls/kvdateedit.h"
#include "controls/kvdoubleedit.h"
#include "controls/kvfloatedit.h"
#include "platform/vcl/dialogs/scripteddialogs.h"
#include "tests/controls/editpixels.h"
#include "tests/controls/entryform.h"

using ::testing::IsEmpty;

namespace {

// The entry form with a float, a double and a date edit on extra lines.
class TBoundForm : public TEntryForm {
public:
    explicit TBoundForm(TComponent* AOwner) : TEntryForm(AOwner)
    {
        Offset = Line<TKVFloatEdit>("Offset", "Offset");
        Total = Line<TKVDoubleEdit>("Total", "Total");
        Hired = Line<TKVDateEdit>("Hired", "Hired");
    }
    TKVFloatEdit* Offset;
    TKVDoubleEdit* Total;
    TKVDateEdit* Hired;
};

class BoundEditTest : public ::testing::Test {
protected:
    // Every test builds and shows a fresh form, so focus, bindings and dialog counts never carry
    // over from one test to the next.
    void SetUp() override
    {
        Form = Construct<TBoundForm>(nullptr);
        ShowForm(Form);
    }
    void TearDown() override { Form->Free(); }

    // Types Text into the empty Edit and leaves it the way a user does.
    void TypeAndLeave(TWinControl* Edit, const char* Text)
    {
        // Edit must be a TCustomEdit because of the cast below, and it must not be Form->Name:
        // leaving works by moving the focus to Name, and that move is what fires the exit
        // write-back.
        Edit->SetFocus();
        // Clearing after the focus arrives makes each case start from an empty text, whatever the
        // previous case left in the edit.
        static_cast<TCustomEdit*>(Edit)->Clear();
        TypeText(Form, Text);
        Form->Name->SetFocus();
    }

    // The tests read the messages and beeps raised by the controls through its Messages and Beeps
    // members.
    TScriptedDialogs Dialogs;
    TBoundForm* Form = nullptr;
};

// Each typed text keeps only its digits, the point and the minus, then rounds half up: "1,234.5"
// becomes 1234.5 and then 1235, shown with a thousands separator as "1,235"; "-2.5" rounds up to
// -2, not down to -3. A text with no digits and a typed zero both write 0 and leave the edit
// empty.
TEST_F(BoundEditTest, IntEditKeepsDigitsPointAndMinusAndRoundsHalfUp)
{
    const struct {
        const char* Typed;
        int Value;
        const char* Shown;
    } cases[] = {
            {"1,234.5", 1235, "1,235"},
            {"abc", 0, ""},
            {"2.5", 3, "3"},
            {"-2.5", -2, "-2"},
            {"$ 1 000 000", 1000000, "1,000,000"},
            {"", 0, ""},
            {"0", 0, ""},
    };
    // Bind shows the variable's current value at once, so 7 appears before anything is typed.
    int amount = 7;
    Form->Amount->Bind(&amount);
    EXPECT_EQ(Form->Amount->Text(), "7");
    // The cases run in order on one bound variable; TypeAndLeave clears the edit first, so no case
    // depends on the text the previous case left.
    for (const auto& c : cases) {
        TypeAndLeave(Form->Amount, c.Typed);
        EXPECT_EQ(amount, c.Value) << c.Typed;
        EXPECT_EQ(Form->Amount->Text(), c.Shown) << c.Typed;
    }
}

TEST_F(BoundEditTest, IntEditWithOverrideFlagTellsWhetherAnythingWasTyped)
{
    // With override on, Bind takes a second pointer that tells whether a value was given, which
    // separates an empty field from a typed zero.
    int amount = 5;
    bool given = true;
    Form->Amount->SetOverride(true);
    Form->Amount->Bind(&amount, &given);
    // An empty entry clears the flag, writes 0 and leaves the edit empty.
    TypeAndLeave(Form->Amount, "");
    EXPECT_FALSE(given);
    EXPECT_EQ(amount, 0);
    EXPECT_EQ(Form->Amount->Text(), "");
    // A typed "0" sets the flag and, unlike the plain edit in the previous test, stays visible as
    // "0".
    TypeAndLeave(Form->Amount, "0");
    EXPECT_TRUE(given);
    EXPECT_EQ(Form->Amount->Text(), "0");
}

TEST_F(BoundEditTest, FloatEditDropsCurrencySignsAndShowsTheMask)
{
    float offset = 1.5f;
    // The mask shapes the shown text, yet 1.5 is shown as "1.5", so this mask adds no trailing
    // zero.
    Form->Offset->Bind(&offset, "##.##");
    EXPECT_EQ(Form->Offset->Text(), "1.5");
    // The spaces and the dollar sign around the number are dropped before the number is read.
    TypeAndLeave(Form->Offset, " $12.25 ");
    EXPECT_FLOAT_EQ(offset, 12.25f);
    EXPECT_EQ(Form->Offset->Text(), "12.25");
    // An empty entry writes 0 and shows nothing.
    TypeAndLeave(Form->Offset, "");
    EXPECT_EQ(offset, 0.0f);
    EXPECT_EQ(Form->Offset->Text(), "");
}

TEST_F(BoundEditTest, TextThatIsNoNumberKeepsTheValueAndTheFocus)
{
    double total = 4.0;
    int exits = 0;
    Form->Total->Bind(&total, "#.00");
    // The handler counts only exits that actually happen, so it stays at zero while each refused
    // text holds the focus.
    Form->Total->OnExit = [&](TObject*) { ++exits; };
    // Two points, a lone minus and a trailing minus are each refused: the variable keeps 4.0, the
    // focus stays on Total with its whole text selected, and each case shows one message, three in
    // all.
    for (const char* typed : {"1.2.3", "-", "5-"}) {
        TypeAndLeave(Form->Total, typed);
        EXPECT_EQ(total, 4.0) << typed;
        EXPECT_EQ(ActiveName(Form), "Total") << typed;
        EXPECT_EQ(Form->Total->SelLength(), static_cast<int>(Form->Total->Text().size())) << typed;
    }
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(Dialogs.Messages.size(), 3u);

    // A valid entry is written, shown through the mask "#.00" as "-3.00", and is the first exit
    // the handler sees.
    TypeAndLeave(Form->Total, "-3");
    EXPECT_EQ(total, -3.0);
    EXPECT_EQ(Form->Total->Text(), "-3.00");
    EXPECT_EQ(exits, 1);

    // A whole number too large for the variable is refused the same way.
    int amount = 12;
    Form->Amount->Bind(&amount);
    // Eleven nines exceed the range of int, so the edit refuses them with a fourth message and
    // keeps 12.
    TypeAndLeave(Form->Amount, "99999999999");
    EXPECT_EQ(amount, 12);
    EXPECT_EQ(ActiveName(Form), "Amount");
    EXPECT_EQ(Dialogs.Messages.size(), 4u);
}

TEST_F(BoundEditTest, TextEditWritesItsTextUntrimmedOnExitOnly)
{
    // Bind shows the variable at once; the variable itself changes only when the edit is left.
    String name = "OLD";
    Form->Name->Bind(&name);
    EXPECT_EQ(Form->Name->Text(), "OLD");
    Form->Name->SetFocus();
    TypeText(Form, " new ");
    EXPECT_EQ(name, "OLD");
    // Moving the focus away is the exit that writes the text back, with its surrounding spaces.
    Form->Amount->SetFocus();
    // Entering selects the old text, so typing replaces it.
    EXPECT_EQ(name, " new ");
}

// A letter the program's text cannot hold (outside Windows-1252) is not taken, whether
// typed, pasted or composed by an input method, and the user hears so; the accented
// letters of Western names are taken as they are.
TEST_F(BoundEditTest, ALetterOutsideTheCodePageIsRefusedWithABeep)
{
    String name;
    Form->Name->Bind(&name);
    Form->Name->SetFocus();
    // The first letter is refused with one beep and the rest is typed, including the accented o,
    // which the code page holds.
    TypeText(Form, "\u0141ukasz Wr\u00F3bel");
    // The expected string is split so that the hex escape does not take the hex-digit letters that
    // follow it as part of its value.
    EXPECT_EQ(Form->Name->Text(), "ukasz Wr\xF3"
                                  "bel");
    EXPECT_EQ(Dialogs.Beeps, 1);

    // This clipboard text holds letters outside the code page, so the whole paste is refused, not
    // just those letters.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(" \u0141\u00F3d\u017A"));
    PressKey(Form, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Dialogs.Beeps, 2) << "a text that does not fit is not pasted at all";
    // Every character of this paste fits the code page, so it is inserted whole.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(" Krak\u00F3w \u2013 \u20AC5"));
    PressKey(Form, Qt::Key_V, Qt::ControlModifier);

    // Each string is sent as an input method commit, the way a composed letter arrives; the first
    // one is refused with the third beep and the second is taken.
    for (const char* composed : {"\u0144", "\u00E9"}) {
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromUtf8(composed));
        QCoreApplication::sendEvent(Form->Name->Widget(), &commit);
    }
    EXPECT_EQ(Dialogs.Beeps, 3);
    // Leaving writes the name; the expected bytes are the accepted text in the code page, without
    // the refused paste or the refused letters.
    Form->Street->SetFocus();
    EXPECT_EQ(name, "ukasz Wr\xF3"
                    "bel Krak\xF3w \x96 \x80"
                    "5\xE9");
}

// The text dragged onto a field, and the window system's selection pasted with the
// middle button (where the window system has one), pass the same check: a text that
// does not fit is not taken at all.
TEST_F(BoundEditTest, ADropOrTheSelectionOutsideTheCodePageIsRefusedWithABeep)
{
    String name;
    Form->Name->Bind(&name);
    Form->Name->SetFocus();
    QWidget* widget = Form->Name->Widget();
    // The widget sees the drag enter before the drop, as in a real drag, with the text carried as
    // mime data.
    const auto drop = [widget](const char* Text) {
        QMimeData data;
        data.setText(QString::fromUtf8(Text));
        const QPointF at = widget->rect().center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &dropped);
    };
    // This text cannot be taken whole, so the drop is refused with one beep and the edit stays
    // empty for the next drop.
    drop("Wr\u00F3bel\u0141x");
    EXPECT_EQ(Dialogs.Beeps, 1);
    drop("Wr\u00F3bel");
    EXPECT_EQ(Form->Name->Text(), "Wr\xF3"
                                  "bel");

    QClipboard* clipboard = QGuiApplication::clipboard();
    // Only window systems with a selection clipboard run the middle-click part; elsewhere the test
    // checks drops alone.
    if (clipboard->supportsSelection()) {
        const auto middleClick = [widget, clipboard](const char* Text) {
            clipboard->setText(QString::fromUtf8(Text), QClipboard::Selection);
            QTest::mouseClick(widget, Qt::MiddleButton, Qt::NoModifier, widget->rect().center());
        };
        // As with a drop, a text that does not fit is refused whole with the second beep, and "
        // Jr" is then appended.
        middleClick(" \u0141x");
        EXPECT_EQ(Dialogs.Beeps, 2);
        middleClick(" Jr");
        EXPECT_EQ(Form->Name->Text(), "Wr\xF3"
                                      "bel Jr");
    }
    // Leaving writes back exactly what the edit shows, whichever way the text arrived.
    Form->Street->SetFocus();
    EXPECT_EQ(name, Form->Name->Text());
}

TEST_F(BoundEditTest, CheckBoxWritesAtEveryClick)
{
    bool print = false;
    Form->Print->Bind(&print);
    Form->Print->SetFocus();
    // Space toggles the box, and the bound variable changes at that press, while the focus stays
    // on the box.
    PressKey(Form, Qt::Key_Space);
    EXPECT_TRUE(print);
    EXPECT_EQ(ActiveName(Form), "Print");
    // Rebinding reads the new variable into the box, so true shows as checked.
    bool other = true;
    Form->Print->Bind(&other);
    EXPECT_TRUE(Form->Print->Checked());
}

TEST_F(BoundEditTest, DateEditTurnsTypedDigitsIntoTheProgramsDate)
{
    // Non-digits are dropped, and six or eight digits become mm-dd-yyyy; in these cases the years
    // 08 and 20 become 2008 and 2020 while 21 becomes 1921. "133208" shows that month and day are
    // not range-checked, and four digits fit no shape and stay as typed.
    const struct {
        const char* Typed;
        const char* Date;
    } cases[] = {
            {"123108", "12-31-2008"},
            {"12/31/08", "12-31-2008"},
            {"12.31.20", "12-31-2020"},
            {"010121", "01-01-1921"},
            {"12/31/2008", "12-31-2008"},
            {"12a31b08", "12-31-2008"},
            {"133208", "13-32-2008"},
            {"1231", "1231"},
            {"", ""},
    };
    // Starting from "x" makes the empty case visible: leaving must overwrite it with an empty
    // string.
    String hired = "x";
    Form->Hired->Bind(&hired);
    for (const auto& c : cases) {
        // Set rather than typed: a '/' typed here would close the form.
        Form->Hired->SetFocus();
        Form->Hired->SetText(c.Typed);
        // Focusing Name is the exit that normalises the text and writes it back.
        Form->Name->SetFocus();
        EXPECT_EQ(hired, c.Date) << c.Typed;
        EXPECT_EQ(Form->Hired->Text(), c.Date) << c.Typed;
    }
}

TEST(DateDigits, AmericanStyleKeepsTheYearAsTyped)
{
    // This style keeps a two-digit year as two digits rather than widening it.
    EXPECT_EQ(NormalizeDateDigits("123108", ddSlashAsTyped), "12/31/08");
    // The dashes between the parts become slashes.
    EXPECT_EQ(NormalizeDateDigits("12-31-2008", ddSlashAsTyped), "12/31/2008");
    // Three digits fit no shape, so only the separators are removed.
    EXPECT_EQ(NormalizeDateDigits("1-2-3", ddSlashAsTyped), "123");
}

TEST_F(BoundEditTest, IndicatorSetsItsHintAndKeepsIt)
{
    // Kind 1 sets the color and the first hint and turns hints on.
    Form->Amount->SetScheduleIndicator(1);
    EXPECT_EQ(Form->Amount->IndicatorColor(), TColor(0xFFFF00));
    EXPECT_EQ(Form->Amount->Hint(),
              "An overflow statement is available for this field.  Hit the F3 key to access");
    EXPECT_TRUE(Form->Amount->ShowHint());
    Form->Amount->SetScheduleIndicator(2);
    EXPECT_EQ(Form->Amount->IndicatorColor(), clRed);
    EXPECT_EQ(Form->Amount->Hint(),
              "An overflow statement has been used for this field.  Hit the F3 key to access");
    // Kind 0 removes the color but leaves the last hint in place.
    Form->Amount->SetScheduleIndicator(0);
    EXPECT_EQ(Form->Amount->IndicatorColor(), clNone);
    EXPECT_EQ(Form->Amount->Hint(),
              "An overflow statement has been used for this field.  Hit the F3 key to access");
}

TEST_F(BoundEditTest, NumberEditsShowTheirTextRightAlignedOnlyWithoutTheFocus)
{
    int amount = 1234;
    float offset = 12.5f;
    double total = 7.25;
    Form->Amount->Bind(&amount);
    Form->Offset->Bind(&offset, "##.##");
    Form->Total->Bind(&total, "#.00");
    // The three edits share the TKVNumberEdit base, so one loop checks the int, float and double
    // kinds alike.
    for (TKVNumberEdit* edit : std::vector<TKVNumberEdit*> {Form->Amount, Form->Offset, Form->Total}) {
        SCOPED_TRACE(edit->Name());
        // A color of its own lets the pixel check tell the edit's painted background apart.
        edit->SetColor(clYellow);
        const int width = edit->Width();
        // Without the focus the ink must start past the middle and end within 4 pixels of the
        // client area's right edge, and the point (2, 10) must show the set color.
        auto expectRight = [&] {
            const TEditPixels pixels(edit);
            const auto ink = pixels.Ink();
            EXPECT_GT(ink.First, width / 2);
            EXPECT_GE(ink.Last, width - pixels.Frame - 4);
            EXPECT_EQ(pixels.InClient(2, 10), clYellow);
        };
        expectRight();
        // With the focus the same text is drawn from the left and ends before the middle.
        edit->SetFocus();
        {
            const TEditPixels pixels(edit);
            const auto ink = pixels.Ink();
            EXPECT_GE(ink.First, 0);
            EXPECT_LE(ink.First, pixels.Frame + 4);
            EXPECT_LT(ink.Last, width / 2);
        }
        // Losing the focus again must bring back the right alignment.
        Form->Name->SetFocus();
        expectRight();
    }
}

TEST_F(BoundEditTest, IndicatorTriangleFillsTheTopLeftCornerWithoutTheFocus)
{
    const struct {
        int Kind;
        TColor Color;
    } cases[] = {{1, TColor(0xFFFF00)}, {2, clRed}, {0, clWindow}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        Form->Amount->SetScheduleIndicator(c.Kind);
        const TEditPixels pixels(Form->Amount);
        // Both sides go through ColorToRGB so that system color constants compare as plain RGB
        // values.
        const TColor background = ColorToRGB(clWindow);
        // Corners (0, 0), (0, 8) and (8, 0) of the client area.
        EXPECT_EQ(pixels.InClient(0, 0), ColorToRGB(c.Color));
        EXPECT_EQ(pixels.InClient(1, 5), ColorToRGB(c.Color));
        EXPECT_EQ(pixels.InClient(5, 1), ColorToRGB(c.Color));
        // The mark covers the points whose x + y is at most 8: (1, 5) and (5, 1) sum to 6 and lie
        // inside, (6, 6) sums to 12 and lies outside, as do (0, 10) and (10, 0).
        EXPECT_EQ(pixels.InClient(6, 6), background);
        EXPECT_EQ(pixels.InClient(0, 10), background);
        EXPECT_EQ(pixels.InClient(10, 0), background);
    }
    // While the edit has the focus it shows no mark.
    Form->Amount->SetScheduleIndicator(2);
    Form->Amount->SetFocus();
    EXPECT_NE(TEditPixels(Form->Amount).InClient(1, 1), clRed);
}

TEST_F(BoundEditTest, NumberEditsKnowWhetherTheyHaveTheFocus)
{
    // IsFocused follows the focus as it moves onto Total and then away to Name.
    Form->Total->SetFocus();
    EXPECT_TRUE(Form->Total->IsFocused());
    Form->Name->SetFocus();
    EXPECT_FALSE(Form->Total->IsFocused());
}

}  // namespace
