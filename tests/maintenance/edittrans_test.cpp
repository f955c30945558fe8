// The transaction editor driven by keys inside the grid's New loop: the date check
// on Enter with its messages, the fields of interest recipients, the state amount
// and the System Date button.

#include <gmock/gmock.h>

#include "platform/rtl/strutils.h"
#include "tests/maintenance/questiononscreen.h"
#include "tests/maintenance/recordsfixture.h"
#include "tests/maintenance/transactionformsfixture.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using TransactionEditorTest = TransactionFormsFixture;

// The conversion error as the application shows it.
String InvalidDate(const String& Text) { return "'" + Text + "' is not a valid date."; }

TEST_F(TransactionEditorTest, EnterChecksTheDate)
{
    struct TCase {
        const char* Typed;
        const char* Shows;  // after the Enter; a date taken shows as the field holds it
        const char* Focus;
        std::vector<String> Messages;
    };
    const TCase cases[] = {
            {"123108", "12/31/2008", "KVDBIntEdit1", {}},
            {"12312008", "12/31/2008", "KVDBIntEdit1", {}},
            {"1231208", "1231208", "KVDBDateEditAmerican1", {InvalidDate("1231208")}},
            {"0231", "0231", "KVDBDateEditAmerican1", {InvalidDate("0231")}},
            {"023108", "02/31/08", "KVDBDateEditAmerican1", {InvalidDate("02/31/08")}},
            {"", "", "KVDBIntEdit1", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Typed);
        Dialogs.Messages.clear();
        String shows, focus;
        ScriptEditors({[&](TFEditTrans* Editor) {
            TypeText(Editor, c.Typed);
            PressKey(Editor, Qt::Key_Return);
            shows = Editor->KVDBDateEditAmerican1->Text();
            focus = ActiveControlName(Editor);
            Editor->BitBtn4->Click();
        }});
        WithGrid("A1", [](TFTransactions* Grid) { Grid->BitBtn1->Click(); });
        EXPECT_TRUE(EditorsDone());
        EXPECT_EQ(shows, c.Shows);
        EXPECT_EQ(focus, c.Focus);
        EXPECT_EQ(Shown(), c.Messages);
    }
}

// The third failure in a row explains the format; the fourth puts today's date in.
TEST_F(TransactionEditorTest, RepeatedDateFailuresExplainThenUseToday)
{
    std::vector<String> shows;
    std::vector<int> counts;
    ScriptEditors({[&](TFEditTrans* Editor) {
        for (const char* typed : {"1399", "0231", "99", "0000"}) {
            Retype(Editor, typed);
            PressKey(Editor, Qt::Key_Return);
            shows.push_back(Editor->KVDBDateEditAmerican1->Text());
            counts.push_back(Editor->DateErrorCount);
        }
        PressKey(Editor, Qt::Key_Return);  // today's date passes
        counts.push_back(Editor->DateErrorCount);
        shows.push_back(ActiveControlName(Editor));
        Editor->BitBtn4->Click();
    }});
    WithGrid("A1", [](TFTransactions* Grid) { Grid->BitBtn1->Click(); });
    EXPECT_TRUE(EditorsDone());
    EXPECT_THAT(Shown(), ElementsAre(InvalidDate("1399"), InvalidDate("0231"), InvalidDate("99"),
                                     DateFormatExplanation, InvalidDate("0000"), DateFormatExplanation,
                                     SystemDateSubstituted));
    EXPECT_THAT(shows, ElementsAre("1399", "0231", "99", "12/31/2008", "KVDBIntEdit1"));
    EXPECT_THAT(counts, ElementsAre(1, 2, 3, 4, 0));
}

TEST_F(TransactionEditorTest, InterestRecipientsHaveNoStateFields)
{
    std::vector<bool> visible;
    const auto note = [&visible](TFEditTrans* Editor) {
        visible.push_back(Editor->KVDBDoubleEdit2->Visible());
        for (TControl* c :
             {static_cast<TControl*>(Editor->Label1), static_cast<TControl*>(Editor->KVLabel6),
              static_cast<TControl*>(Editor->KVBevel9), static_cast<TControl*>(Editor->KVDBDoubleEdit3),
              static_cast<TControl*>(Editor->KVDBDoubleEdit6)})
            visible.push_back(c->Visible());
        Editor->BitBtn4->Click();
    };
    ScriptEditors({note});
    WithGrid("I1", [](TFTransactions* Grid) { Grid->BitBtn1->Click(); });
    ScriptEditors({note});
    WithGrid("A1", [](TFTransactions* Grid) { Grid->BitBtn1->Click(); });
    EXPECT_TRUE(EditorsDone());
    EXPECT_THAT(visible,
                ElementsAre(true, false, false, false, false, false, true, true, true, true, true, true));
}

// With "State Amount?" on, the first exit from a new transaction's amount copies it
// into the first state's income; later exits and edited transactions copy nothing.
TEST_F(TransactionEditorTest, StateAmountIsCopiedOnceForNewTransactions)
{
    FMain->User->StateAmount = true;
    std::vector<String> stateIncome;
    ScriptEditors({
            [&](TFEditTrans* Editor) {
                TypeText(Editor, "010508");
                for (int i = 0; i < 3; ++i)
                    PressKey(Editor, Qt::Key_Return);
                TypeText(Editor, "150.00");
                PressKey(Editor, Qt::Key_Return);
                stateIncome.push_back(Editor->KVDBDoubleEdit3->Text());
                TypeInLine(Editor, "04", "175");
                stateIncome.push_back(Editor->KVDBDoubleEdit3->Text());
                Editor->BitBtn2->Click();
            },
            [&](TFEditTrans* Editor) {
                TypeInLine(Editor, "04", "200");
                stateIncome.push_back(Editor->KVDBDoubleEdit3->Text());
                TypeText(Editor, "/");
            },
    });
    WithGrid("A1", [](TFTransactions* Grid) {
        Grid->BitBtn1->Click();
        Grid->SetActiveControl(Grid->dwDBGrid1);
        PressKey(Grid, Qt::Key_Return);
    });
    EXPECT_TRUE(EditorsDone());
    EXPECT_THAT(stateIncome, ElementsAre("150.00", "150.00", "150.00"));
    EXPECT_THAT(StoredTotals("A1"), ElementsAre(200, 0, 150, 0, 0, 0));
}

// A date outside the tax year, 2008, is kept only when the user says so: asked at the
// date's Enter, or, when the date was left another way, before the payment is posted.
// No goes back to the date; a date kept is not asked about again in the same entry.
TEST_F(TransactionEditorTest, ADateOutsideTheTaxYearIsKeptOnlyWhenTheUserSaysSo)
{
    std::vector<String> focus;
    const auto amountAndPost = [](TFEditTrans* Editor, const char* Amount) {
        TypeText(Editor, "*");
        TypeInLine(Editor, "04", Amount);
        TypeText(Editor, "/");
    };
    Dialogs.AnswerMessage(mrYes);
    Dialogs.AnswerMessage(mrNo);
    TQuestionOnScreen onScreen("transaction-date-outside-year-question.png", "&No");
    ScriptEditors({
            [&](TFEditTrans* Editor) {
                TypeText(Editor, "121518");
                PressKey(Editor, Qt::Key_Return);
                focus.push_back(ActiveControlName(Editor));
                Retype(Editor, "121508");
                PressKey(Editor, Qt::Key_Return);
                focus.push_back(ActiveControlName(Editor));
                amountAndPost(Editor, "100");
            },
            [&](TFEditTrans* Editor) {
                Retype(Editor, "010309");
                PressKey(Editor, Qt::Key_Return);  // Yes
                amountAndPost(Editor, "50");
            },
            [&](TFEditTrans* Editor) {
                PressKey(Editor, Qt::Key_Return);  // the date carried over, kept before
                focus.push_back(ActiveControlName(Editor));
                amountAndPost(Editor, "25");
            },
            [&](TFEditTrans* Editor) {
                Retype(Editor, "070107");
                amountAndPost(Editor, "30");  // left without Enter: asked before the post, No
            },
            [&](TFEditTrans* Editor) {
                focus.push_back(ActiveControlName(Editor));
                EXPECT_EQ(Editor->KVDBDateEditAmerican1->Text(), "07/01/2007");
                Retype(Editor, "070108");
                PressKey(Editor, Qt::Key_Return);
                Editor->BitBtn2->Click();
            },
    });
    WithGrid("A1", [](TFTransactions* Grid) { Grid->BitBtn1->Click(); });
    EXPECT_TRUE(EditorsDone());
    EXPECT_EQ(onScreen.Title, "Korvane Systems");
    EXPECT_EQ(onScreen.Text, OutOfYearDateQuestion("12/15/2018", "2008"));
    EXPECT_THAT(Shown(), ElementsAre(OutOfYearDateQuestion("01/03/2009", "2008"),
                                     OutOfYearDateQuestion("07/01/2007", "2008")));
    EXPECT_THAT(focus, ElementsAre("KVDBDateEditAmerican1", "KVDBIntEdit1", "KVDBIntEdit1",
                                   "KVDBDateEditAmerican1"));
    EXPECT_THAT(TransactionsOnDisk(), ElementsAre("1 20081215 100.00", "2 20090103 50.00", "3 20090103 25.00",
                                                  "4 20080701 30.00", "deleted 0"));
}

// "/" in a payment's description is text; in its other fields it posts the payment
// only once it has an amount (a beep says it did not), so that what is typed after it
// never lands in the next payment. An untouched payment is still dropped by "/".
TEST_F(TransactionEditorTest, SlashIsTextInTheDescriptionAndPostsNothingWithoutAnAmount)
{
    std::vector<String> focus;
    ScriptEditors({
            [&](TFEditTrans* Editor) {
                TypeText(Editor, "031508\r\r");
                Retype(Editor, "RENT 1/2 MONTH\r");
                TypeText(Editor, "/300\r");
                focus.push_back(ActiveControlName(Editor));
                TypeText(Editor, "/");
            },
            [&](TFEditTrans* Editor) {
                TypeText(Editor, "\r");
                Retype(Editor, "5/");  // in the reference number: no amount yet
                focus.push_back(ActiveControlName(Editor));
                TypeText(Editor, "\r");
                Retype(Editor, "FENCE\r");
                TypeText(Editor, "75/");  // with an amount "/" posts from the field
            },
            [&](TFEditTrans* Editor) {
                TypeText(Editor, "\r/");  // untouched: dropped, the entry ends
            },
    });
    WithGrid("A1", [](TFTransactions* Grid) { Grid->BitBtn1->Click(); });
    EXPECT_TRUE(EditorsDone());
    EXPECT_THAT(focus, ElementsAre("entry", "KVDBIntEdit1"));
    EXPECT_EQ(Dialogs.Beeps, 2);
    EXPECT_THAT(RecordsOnDisk(Dir / "08ACME/TOTTRANS.DBF", {"NUMBER", "DATE", "DESCR", "AMOUNT"}),
                ElementsAre("1|2008-03-15|RENT 1/2 MONTH|300.0", "5|2008-03-15|FENCE|75.0"));
}

// Six digits are the same date however the field is left: by Finished's Alt+F with the
// focus still in it, by "*" and then "/", by the close box.
TEST_F(TransactionEditorTest, ADateIsReadAlikeHoweverTheFieldIsLeft)
{
    struct TCase {
        const char* How;
        std::function<void(TFEditTrans*)> Leave;
        bool GoesOn;  // the entry goes on to a next payment
    };
    const TCase cases[] = {
            {"Alt+F", [](TFEditTrans* E) { PressKey(E, Qt::Key_F, Qt::AltModifier); }, false},
            {"*/", [](TFEditTrans* E) { TypeText(E, "*/"); }, true},
            {"close box", [](TFEditTrans* E) { RequestClose(E); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.How);
        std::vector<std::function<void(TFEditTrans*)>> scripts {[&c](TFEditTrans* Editor) {
            TypeText(Editor, "031608");
            c.Leave(Editor);
        }};
        if (c.GoesOn)
            scripts.push_back([](TFEditTrans* Editor) { Editor->BitBtn4->Click(); });
        ScriptEditors(scripts);
        WithGrid("A1", [](TFTransactions* Grid) { Grid->BitBtn1->Click(); });
        EXPECT_TRUE(EditorsDone());
        EXPECT_THAT(RecordsOnDisk(Dir / "08ACME/TOTTRANS.DBF", {"DATE", "DESCR"}),
                    ElementsAre("2008-03-16|CONTRACT LABOR"));
        EXPECT_THAT(Shown(), IsEmpty());
        TDaroruTable* t = DClientDataBase->tblTransactions;
        for (t->First(); !t->Eof(); t->First())
            t->DaroruDelete();
    }
    EXPECT_THAT(Shown(), IsEmpty());
}

// A payment is posted only with a date it can keep: a date refused as Finished is
// pressed keeps what was typed and the editor open, and a payment without a date
// stays in the editor until it has one, however often Finished is pressed.
TEST_F(TransactionEditorTest, NoPaymentIsPostedWithoutAValidDate)
{
    std::vector<String> seen;
    const auto note = [&seen](TFEditTrans* Editor) {
        seen.push_back(ActiveControlName(Editor) + " " + Editor->KVDBDateEditAmerican1->Text());
    };
    // Alt+F presses Finished as a click lands, a moment later.
    const auto finished = [](TFEditTrans* Editor) {
        PressKey(Editor, Qt::Key_F, Qt::AltModifier);
        for (int i = 0; i < 100 && Editor->ModalResult() == mrNone; ++i)
            QTest::qWait(10);
    };
    for (const int answer : {mrOk, mrOk, mrOk, mrNo})
        Dialogs.AnswerMessage(answer);
    // Each refusal keeps the editor open: the next script goes on in it.
    ScriptEditors({
            [&](TFEditTrans* Editor) {
                TypeText(Editor, "1399");
                finished(Editor);
            },
            [&](TFEditTrans* Editor) {
                note(Editor);
                finished(Editor);
            },
            [&](TFEditTrans* Editor) {
                note(Editor);
                Retype(Editor, "");
                TypeText(Editor, "*04");
                Retype(Editor, "66.66\r");
                finished(Editor);
            },
            [&](TFEditTrans* Editor) {
                note(Editor);
                TypeText(Editor, "121518");
                finished(Editor);  // out of the year: No
            },
            [&](TFEditTrans* Editor) {
                note(Editor);
                Retype(Editor, "031608");
                finished(Editor);
            },
    });
    WithGrid("A1", [](TFTransactions* Grid) { Grid->BitBtn1->Click(); });
    EXPECT_TRUE(EditorsDone());
    EXPECT_THAT(Shown(), ElementsAre(InvalidDate("1399"), InvalidDate("1399"), DateMissingMessage,
                                     OutOfYearDateQuestion("12/15/2018", "2008")));
    EXPECT_THAT(seen, ElementsAre("KVDBDateEditAmerican1 1399", "KVDBDateEditAmerican1 1399",
                                  "KVDBDateEditAmerican1 ", "KVDBDateEditAmerican1 12/15/18"));
    EXPECT_THAT(RecordsOnDisk(Dir / "08ACME/TOTTRANS.DBF", {"DATE", "AMOUNT"}),
                ElementsAre("2008-03-16|66.66"));
    EXPECT_THAT(TotalsOnDisk(), Contains("A1|6666,0,0,0,0,0|6666,0,0,0,0,0"));
}

// A date outside the year kept as "/" posts the payment is the next payment's date
// too, and is not asked about again there.
TEST_F(TransactionEditorTest, ADateKeptAtSlashIsNotAskedAgain)
{
    Dialogs.AnswerMessage(mrYes);
    const auto amountAndPost = [](TFEditTrans* Editor, const char* Amount) {
        TypeText(Editor, "*");
        TypeInLine(Editor, "04", Amount);
        TypeText(Editor, "/");
    };
    ScriptEditors({
            [&](TFEditTrans* Editor) {
                TypeText(Editor, "010309");
                amountAndPost(Editor, "50");
            },
            [&](TFEditTrans* Editor) { amountAndPost(Editor, "25"); },
            [](TFEditTrans* Editor) { Editor->BitBtn4->Click(); },
    });
    WithGrid("A1", [](TFTransactions* Grid) { Grid->BitBtn1->Click(); });
    EXPECT_TRUE(EditorsDone());
    EXPECT_THAT(Shown(), ElementsAre(OutOfYearDateQuestion("01/03/2009", "2008")));
    EXPECT_THAT(RecordsOnDisk(Dir / "08ACME/TOTTRANS.DBF", {"DATE", "AMOUNT"}),
                ElementsAre("2009-01-03|50.0", "2009-01-03|25.0"));
}

TEST_F(TransactionEditorTest, SystemDateButtonPutsTodayInAndMovesOn)
{
    String shows, focus;
    ScriptEditors({[&](TFEditTrans* Editor) {
        Editor->BitBtn1->Click();
        shows = Editor->KVDBDateEditAmerican1->Text();
        focus = ActiveControlName(Editor);
        Editor->BitBtn4->Click();
    }});
    WithGrid("A1", [](TFTransactions* Grid) { Grid->BitBtn1->Click(); });
    EXPECT_EQ(shows, "12/31/2008");
    EXPECT_EQ(focus, "KVDBIntEdit1");
}

}  // namespace
