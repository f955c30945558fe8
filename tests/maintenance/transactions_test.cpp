// The transaction grid driven by keys: the new-transaction loop with its numbers,
// dates and endings, edit, Cancel, delete, search, the listing buttons, the colours
// and the recipient's totals after every change.

#include <gmock/gmock.h>

#include <QInputDevice>
#include <atomic>
#include <thread>

#include "platform/rtl/strutils.h"
#include "platform/vcl/graphics/colors.h"
#include "tests/maintenance/questiononscreen.h"
#include "tests/maintenance/transactionformsfixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using TransactionGridTest = TransactionFormsFixture;

// Types a date, number, description and amount as a user does, each ended with
// Enter; the amount's exit leaves the focus in the selection entry.
void TypeTransaction(TFEditTrans* Editor, const char* Date, const char* Description, const char* Amount)
{
    if (*Date)
        Retype(Editor, Date);
    PressKey(Editor, Qt::Key_Return);  // the date check, then the number
    PressKey(Editor, Qt::Key_Return);  // the number stays
    if (*Description)
        Retype(Editor, Description);
    PressKey(Editor, Qt::Key_Return);
    Retype(Editor, Amount);
    PressKey(Editor, Qt::Key_Return);
}

TEST_F(TransactionGridTest, NewLoopNumbersFromOneAndCarriesTheDate)
{
    std::vector<String> seen;
    const auto note = [&seen](TFEditTrans* Editor) {
        seen.push_back(ActiveControlName(Editor) + "|" + Editor->KVDBIntEdit1->Text() + "|" +
                       Editor->KVDBDateEditAmerican1->Text() + "|" + Editor->KVDBEdit1->Text());
    };
    ScriptEditors({
            [&](TFEditTrans* Editor) {
                note(Editor);
                TypeTransaction(Editor, "123108", "LAWN CARE", "150.25");
                seen.push_back(ActiveControlName(Editor));
                TypeText(Editor, "/");
            },
            [&](TFEditTrans* Editor) {
                note(Editor);
                TypeTransaction(Editor, "", "", "-200");
                Editor->BitBtn2->Click();  // Finished: posted, the loop ends
            },
            // A second use of New numbers from 1 again, with no date.
            [&](TFEditTrans* Editor) {
                note(Editor);
                Editor->BitBtn4->Click();  // Cancel: dropped
            },
    });
    std::vector<String> rows;
    WithGrid("A1", [&](TFTransactions* Grid) {
        EXPECT_THAT(GridRows(), IsEmpty());
        EXPECT_EQ(Grid->KVDBDoubleEdit1->Font()->Color(), clWhite);
        Grid->BitBtn1->Click();
        rows = GridRows();
        EXPECT_EQ(Grid->KVDBDoubleEdit1->Font()->Color(), TColor(255));
        Grid->BitBtn1->Click();
    });
    EXPECT_TRUE(EditorsDone());
    EXPECT_THAT(seen, ElementsAre("KVDBDateEditAmerican1|1||CONTRACT LABOR", "entry",
                                  "KVDBDateEditAmerican1|2|12/31/2008|CONTRACT LABOR",
                                  "KVDBDateEditAmerican1|1||CONTRACT LABOR"));
    EXPECT_THAT(rows, ElementsAre("1|12/31/2008|LAWN CARE|150.25", "2|12/31/2008|CONTRACT LABOR|-200.00"));
    EXPECT_THAT(StoredTotals("A1"), ElementsAre(-49.75, 0, 0, 0, 0, 0));
    EXPECT_THAT(Shown(), IsEmpty());
}

// After the amount the focus is in the selection entry, where digits choose a line: a
// withholding is typed on its line, which gives the entry back after Enter.
TEST_F(TransactionGridTest, AWithholdingIsTypedOnItsLineAfterTheAmount)
{
    String afterWithholding;
    ScriptEditors({
            [&](TFEditTrans* Editor) {
                TypeTransaction(Editor, "123108", "LAWN CARE", "100");
                TypeInLine(Editor, "05", "25");
                afterWithholding = ActiveControlName(Editor);
                TypeText(Editor, "/");
            },
            [](TFEditTrans* Editor) { Editor->BitBtn4->Click(); },
    });
    WithGrid("A1", [](TFTransactions* Grid) { Grid->BitBtn1->Click(); });
    EXPECT_TRUE(EditorsDone());
    EXPECT_EQ(afterWithholding, "entry");
    EXPECT_THAT(StoredTotals("A1"), ElementsAre(100, 25, 0, 0, 0, 0));
}

// How an editor of the New loop is closed decides what becomes of its transaction.
// Its close box keeps the transaction, with the amount still being typed, and ends
// the loop: a next editor would be left open, and its blank transaction posted.
TEST_F(TransactionGridTest, NewLoopEndings)
{
    struct TCase {
        const char* How;
        const char* Description;
        const char* Amount;
        std::vector<String> Rows;
    };
    const TCase cases[] = {
            {"finished", "", "0", {}},
            {"finished", "", "12.5", {"1|12/31/2008||12.50"}},
            {"finished", "RENT", "0", {"1|12/31/2008|RENT|0.00"}},
            {"cancel", "RENT", "12.5", {}},
            {"escape", "RENT", "12.5", {}},
            {"close box", "RENT", "12.5", {"1|12/31/2008|RENT|12.50"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.How) + " " + c.Description + " " + c.Amount);
        ScriptEditors({[&c](TFEditTrans* Editor) {
            TypeText(Editor, "123108");
            PressKey(Editor, Qt::Key_Return);
            PressKey(Editor, Qt::Key_Return);
            Retype(Editor, c.Description);
            PressKey(Editor, Qt::Key_Return);
            Retype(Editor, c.Amount);
            if (String(c.How) == "close box")
                return RequestClose(Editor);
            PressKey(Editor, Qt::Key_Return);
            if (String(c.How) == "escape")
                PressKey(Editor, Qt::Key_Escape);
            else
                (String(c.How) == "cancel" ? Editor->BitBtn4 : Editor->BitBtn2)->Click();
        }});
        std::vector<String> rows;
        WithGrid("A", [&](TFTransactions* Grid) {
            Grid->BitBtn1->Click();
            rows = GridRows();
        });
        EXPECT_TRUE(EditorsDone());
        EXPECT_EQ(rows, c.Rows);
        // The next case starts from an empty grid again.
        TDaroruTable* t = DClientDataBase->tblTransactions;
        for (t->First(); !t->Eof(); t->First())
            t->DaroruDelete();
    }
}

// "&" in a name is shown as typed: in the payments grid and on the main menu, where it
// marks no accelerator. The pictures are kept to be looked at.
TEST_F(TransactionGridTest, AnAmpersandInANameIsShownAsTyped)
{
    const String name = "Fern\xE1ndez & Hijos";  // Windows-1252
    TDaroruTable* client = DClientDataBase->tblClient;
    client->Edit();
    client->FieldByName("NAME1")->SetAsString(name);
    client->Post();
    FTotStart->ShowCurrentClient();
    EXPECT_FALSE(FTotStart->Label1->ShowAccelChar());
    EXPECT_EQ(FTotStart->Label1->Caption().substr(FTotStart->Label1->Caption().size() - name.size()), name);
    SaveScreenshot(FTotStart, "main-menu-ampersand.png");

    AddRecipient("FH", name, "N");
    AddTransaction("FH", 1, "03/16/2008", 66.66, "Fee & costs");
    WithGrid("FH", [](TFTransactions* Grid) { SaveScreenshot(Grid, "payments-ampersand.png"); });
}

// Five payments typed as one burst, with no pause after "/". The window system hands
// the keys to the window that has its focus as each comes: the list, while one
// payment's form closes and the next opens. They go to the payments' forms, in order,
// and none to the list. Alt+F at the end ends the entry, which a click starts as a
// user's does (the list then waits on its button's handler, not for keys).
TEST_F(TransactionGridTest, PaymentsTypedAheadAllReachTheirForms)
{
    // The first date is typed; the next payments carry it.
    String burst = "031608";
    for (int i = 1; i <= 5; ++i)
        burst += "\r\r\r" + IntToStr(i * 10) + "\r/";
    burst += "\x06";  // Alt+F: Finished
    std::thread typist;
    std::atomic<bool> typed = false;
    std::vector<String> rows;
    WithGrid("A1", [&](TFTransactions* Grid) {
        QWindow* list = Grid->Widget()->window()->windowHandle();
        // Qt makes the keyboard the first key event names on first use: made here, it
        // belongs to the program's thread and not to the typist's.
        QInputDevice::primaryKeyboard();
        // Each key waits in the program's queue until the program reads it.
        typist = std::thread([&burst, &typed, list] {
            for (const char c : burst) {
                const bool alt = c == '\x06';
                const Qt::Key key = c == '\r' ? Qt::Key_Return : alt ? Qt::Key_F : static_cast<Qt::Key>(c);
                const QString text = alt ? QString("f") : QString(QChar(c));
                for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                    qt_handleKeyEvent(list, type, key, alt ? Qt::AltModifier : Qt::NoModifier, text);
            }
            typed = true;
        });
        ClickControl(Grid->BitBtn1);
        rows = GridRows();
    });
    // A key still waiting is handed on before the typing can end.
    while (!typed)
        QCoreApplication::processEvents();
    typist.join();
    EXPECT_THAT(rows, ElementsAre("1|03/16/2008|CONTRACT LABOR|10.00", "2|03/16/2008|CONTRACT LABOR|20.00",
                                  "3|03/16/2008|CONTRACT LABOR|30.00", "4|03/16/2008|CONTRACT LABOR|40.00",
                                  "5|03/16/2008|CONTRACT LABOR|50.00"));
    EXPECT_EQ(Dialogs.Beeps, 0);
}

// A new payment left as it came, with nothing typed, is never posted, however its
// editor is left (Alt+F, "*/", the close box), also after a posted one whose date it
// carries; and the entry ends there.
TEST_F(TransactionGridTest, ANewPaymentWithNothingTypedIsNotPosted)
{
    const std::vector<std::pair<const char*, std::function<void(TFEditTrans*)>>> endings = {
            {"Alt+F", [](TFEditTrans* E) { PressKey(E, Qt::Key_F, Qt::AltModifier); }},
            {"*/", [](TFEditTrans* E) { TypeText(E, "*/"); }},
            {"close box", [](TFEditTrans* E) { RequestClose(E); }},
    };
    // The payments on disk, without the reader's count of deleted ones.
    const auto payments = [this] {
        std::vector<String> lines = TransactionsOnDisk();
        std::erase_if(lines, [](const String& Line) { return Line.rfind("deleted", 0) == 0; });
        return lines;
    };
    for (const auto& [how, leave] : endings) {
        SCOPED_TRACE(how);
        const auto untouched = leave;
        ScriptEditors({untouched});
        WithGrid("A1", [](TFTransactions* Grid) { Grid->BitBtn1->Click(); });
        EXPECT_TRUE(EditorsDone());
        EXPECT_THAT(payments(), IsEmpty());

        ScriptEditors({
                [](TFEditTrans* Editor) {
                    TypeTransaction(Editor, "123108", "LAWN CARE", "150.25");
                    TypeText(Editor, "/");
                },
                untouched,
        });
        std::vector<String> rows;
        WithGrid("A1", [&rows](TFTransactions* Grid) {
            Grid->BitBtn1->Click();
            rows = GridRows();
        });
        EXPECT_TRUE(EditorsDone());
        EXPECT_THAT(rows, ElementsAre("1|12/31/2008|LAWN CARE|150.25"));
        EXPECT_THAT(payments(), ElementsAre("1 20081231 150.25"));
        TDaroruTable* t = DClientDataBase->tblTransactions;
        for (t->First(); !t->Eof(); t->First())
            t->DaroruDelete();
    }
    EXPECT_THAT(Shown(), IsEmpty());
}

// The session ends in the New loop while the second payment's amount is being typed:
// the editor closes as its close box does, keeping that payment, and no blank one is
// appended after it. The file is read as the ended program leaves it.
class TransactionSessionEndTest : public TransactionFormsFixture {
protected:
    [[noreturn]] void EndTheSessionInTheNewLoop()
    {
        ScriptEditors({
                [](TFEditTrans* Editor) {
                    TypeTransaction(Editor, "123108", "LAWN CARE", "150.25");
                    TypeText(Editor, "/");
                },
                [](TFEditTrans* Editor) {
                    for (int i = 0; i < 3; ++i)
                        PressKey(Editor, Qt::Key_Return);  // date, number, description
                    Retype(Editor, "99.50");
                    RequestQuit();
                },
        });
        WithGrid("A1", [](TFTransactions* Grid) { Grid->BitBtn1->Click(); });
        QCoreApplication::processEvents();  // the session's end goes on to the main window
        String disk;
        for (const String& line : TransactionsOnDisk())
            disk += line + "; ";
        std::fprintf(stderr, "on disk: %s%s\n", disk.c_str(),
                     Application->Terminated() ? "ended" : "running");
        std::exit(0);
    }
};

TEST_F(TransactionSessionEndTest, TheSessionsEndInTheNewLoopAppendsNothingMore)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EndTheSessionInTheNewLoop(), ::testing::ExitedWithCode(0),
                "on disk: 1 20081231 150.25; 2 20081231 99.50; deleted 0; ended");
}

// An amount too large for the file is refused when the transaction is posted; the
// editor comes back with what was typed, to be corrected, and nothing is lost.
TEST_F(TransactionGridTest, RefusedTransactionComesBackToTheEditor)
{
    std::vector<String> amounts;
    ScriptEditors({
            [](TFEditTrans* Editor) {
                TypeTransaction(Editor, "010508", "BIG JOB", "123456789");
                TypeText(Editor, "/");
            },
            [&](TFEditTrans* Editor) {
                // Still a new transaction: it starts at the date again.
                amounts.push_back(ActiveControlName(Editor) + " " + Editor->KVDBEdit1->Text() + " " +
                                  Editor->KVDBDoubleEdit1->Text());
                TypeTransaction(Editor, "", "", "1234567.89");
                Editor->BitBtn2->Click();
            },
    });
    std::vector<String> rows;
    WithGrid("A1", [&](TFTransactions* Grid) {
        Grid->SetActiveControl(Grid->BitBtn1);
        PressKey(Grid, Qt::Key_Space);
        rows = GridRows();
    });
    EXPECT_TRUE(EditorsDone());
    EXPECT_THAT(Shown(), ElementsAre("Translate error. Value out of bounds."));
    EXPECT_THAT(amounts, ElementsAre("KVDBDateEditAmerican1 BIG JOB $123,456,789.00"));
    EXPECT_THAT(rows, ElementsAre("1|01/05/2008|BIG JOB|1234567.89"));
    EXPECT_THAT(TotalsOnDisk(), ElementsAre("A1|123456789,0,0,0,0,0|123456789,0,0,0,0,0",
                                            "A|0,0,0,0,0,0|0,0,0,0,0,0", "I1|0,0,0,0,0,0|0,0,0,0,0,0"));
}

class TransactionChangesTest : public TransactionFormsFixture {
protected:
    void SetUp() override
    {
        TransactionFormsFixture::SetUp();
        AddTransaction("A1", 7, "03/15/2008", 100, "FENCE");
        AddTransaction("A", 1, "01/02/2008", 999, "OTHER RECIPIENT");
        AddTransaction("A1", 9, "01/10/2008", 50.5, "PAINT");
    }
    // An order other than by date, as another form may have left the table in.
    static void OrderByDescription()
    {
        TDaroruTable* t = DClientDataBase->tblTransactions;
        t->SetOrder(t->TagArea("DESCR"));
    }
};

TEST_F(TransactionChangesTest, EnterEditsTheCurrentTransactionAndCancelRevertsIt)
{
    std::vector<String> focus;
    ScriptEditors({
            [&](TFEditTrans* Editor) {
                focus.push_back(ActiveControlName(Editor));
                TypeText(Editor, "04");  // the amount, by its label number
                Retype(Editor, "-300");
                PressKey(Editor, Qt::Key_Return);
                TypeText(Editor, "/");
            },
            [&](TFEditTrans* Editor) {
                TypeInLine(Editor, "03", "CHANGED");
                Editor->BitBtn4->Click();
            },
    });
    std::vector<std::vector<String>> rows;
    std::vector<TColor> colours;
    WithGrid("A1", [&](TFTransactions* Grid) {
        rows.push_back(GridRows());
        Grid->SetActiveControl(Grid->dwDBGrid1);
        PressKey(Grid, Qt::Key_Return);
        rows.push_back(GridRows());
        colours.push_back(Grid->KVDBDoubleEdit1->Font()->Color());
        // Back from the editor the form stands in its selection entry.
        EXPECT_EQ(ActiveControlName(Grid), "entry");
        Grid->SetActiveControl(Grid->dwDBGrid1);
        PressKey(Grid, Qt::Key_Return);
        rows.push_back(GridRows());
    });
    EXPECT_TRUE(EditorsDone());
    // An edited transaction opens at the selection entry, not at its date.
    EXPECT_THAT(focus, ElementsAre("entry"));
    EXPECT_THAT(rows, ElementsAre(ElementsAre("9|01/10/2008|PAINT|50.50", "7|03/15/2008|FENCE|100.00"),
                                  ElementsAre("9|01/10/2008|PAINT|-300.00", "7|03/15/2008|FENCE|100.00"),
                                  ElementsAre("9|01/10/2008|PAINT|-300.00", "7|03/15/2008|FENCE|100.00")));
    EXPECT_THAT(colours, ElementsAre(TColor(255)));
    EXPECT_THAT(StoredTotals("A1"), ElementsAre(-200, 0, 0, 0, 0, 0));
}

TEST_F(TransactionChangesTest, DeleteAsksFirstAndEmptyGridsTakeNeitherEditNorDelete)
{
    Dialogs.AnswerMessage(mrNo);
    Dialogs.AnswerMessage(mrYes);
    Dialogs.AnswerMessage(mrYes);
    std::vector<std::vector<String>> rows;
    WithGrid("A1", [&](TFTransactions* Grid) {
        Grid->SetActiveControl(Grid->dwDBGrid1);
        for (int i = 0; i < 3; ++i) {
            Grid->SetActiveControl(Grid->dwDBGrid1);
            PressKey(Grid, Qt::Key_Delete);
            rows.push_back(GridRows());
        }
        EXPECT_EQ(Grid->KVDBDoubleEdit1->Text(), "$.00");
        // Nothing left: no question, no editor, no blank transaction.
        PressKey(Grid, Qt::Key_Delete);
        PressKey(Grid, Qt::Key_Return);
        rows.push_back(GridRows());
    });
    EXPECT_THAT(Shown(), ElementsAre(DeleteTransactionQuestion("01/10/2008", 50.5, "PAINT"),
                                     DeleteTransactionQuestion("01/10/2008", 50.5, "PAINT"),
                                     DeleteTransactionQuestion("03/15/2008", 100, "FENCE")));
    EXPECT_THAT(rows, ElementsAre(ElementsAre("9|01/10/2008|PAINT|50.50", "7|03/15/2008|FENCE|100.00"),
                                  ElementsAre("7|03/15/2008|FENCE|100.00"), IsEmpty(), IsEmpty()));
    EXPECT_THAT(StoredTotals("A1"), ElementsAre(0, 0, 0, 0, 0, 0));
    // The other recipient's transaction stays.
    EXPECT_EQ(DClientDataBase->tblTransactions->RecCount(), 1);
}

// Delete after Delete walks on through the year, never back to its first payment, and
// each question names the payment by its date and amount; the file keeps the others.
TEST_F(TransactionChangesTest, DeleteStaysOnTheNeighbouringRowAndNamesThePayment)
{
    AddTransaction("A1", 10, "04/30/2008", 1234.5, "FENCE");
    AddTransaction("A1", 11, "", -20, "FENCE");
    for (int i = 0; i < 3; ++i)
        Dialogs.AnswerMessage(mrYes);
    std::vector<std::vector<String>> rows;
    std::vector<String> current;
    TQuestionOnScreen onScreen("transaction-delete-question.png", "&Yes");
    WithGrid("A1", [&](TFTransactions* Grid) {
        Grid->SetActiveControl(Grid->dwDBGrid1);
        PressKey(Grid, Qt::Key_Down);
        PressKey(Grid, Qt::Key_Down);
        for (int i = 0; i < 4; ++i) {
            current.push_back(DClientDataBase->tblTransactions->FieldByName("NUMBER")->AsString());
            PressKey(Grid, Qt::Key_Delete);
            EXPECT_EQ(ActiveControlName(Grid), "dwDBGrid1");
        }
        rows.push_back(GridRows());
    });
    // By date: the undated one, 01/10, 03/15, 04/30.
    EXPECT_THAT(current, ElementsAre("7", "10", "9", "11"));
    EXPECT_EQ(onScreen.Title, "Korvane Systems");
    EXPECT_EQ(onScreen.Text,
              "Are you sure you want to delete this transaction dated 03/15/2008 of $100.00 for - FENCE ?");
    EXPECT_THAT(
            Shown(),
            ElementsAre("Are you sure you want to delete this transaction dated 04/30/2008 of $1,234.50 for "
                        "- FENCE ?",
                        "Are you sure you want to delete this transaction dated 01/10/2008 of $50.50 for - "
                        "PAINT ?",
                        "Are you sure you want to delete this undated transaction of -$20.00 for - FENCE ?"));
    EXPECT_THAT(rows, ElementsAre(IsEmpty()));
    EXPECT_THAT(TransactionsOnDisk(), ElementsAre("1 20080102 999.00", "deleted 0"));
}

TEST_F(TransactionChangesTest, SearchFindsByNumberEditsAndListsByDate)
{
    ScriptEditors({[](TFEditTrans* Editor) {
        EXPECT_EQ(Editor->KVDBEdit1->Text(), "FENCE");
        TypeInLine(Editor, "03", "FENCE POSTS");
        TypeText(Editor, "/");
    }});
    std::vector<String> rows;
    OrderByDescription();
    WithGrid("A1", [&](TFTransactions* Grid) {
        EXPECT_THAT(GridRows(), ElementsAre("7|03/15/2008|FENCE|100.00", "9|01/10/2008|PAINT|50.50"));
        WhenShown<TdwLookupDlg>([](TdwLookupDlg* Lookup) {
            TypeText(Lookup, "7");
            PressKey(Lookup, Qt::Key_Return);
        });
        Grid->BitBtn3->Click();
        rows = GridRows();
    });
    EXPECT_TRUE(EditorsDone());
    EXPECT_THAT(rows, ElementsAre("9|01/10/2008|PAINT|50.50", "7|03/15/2008|FENCE POSTS|100.00"));
}

// A session of adds, edits and deletes leaves the recipient's six totals equal to the
// sums of its transactions, as another reader finds them in the files.
TEST_F(TransactionChangesTest, TotalsMatchTheTransactionsOnDisk)
{
    FMain->User->StateAmount = true;
    ScriptEditors({
            [](TFEditTrans* Editor) {
                TypeTransaction(Editor, "020108", "", "1234.56");
                TypeInLine(Editor, "05", "10.10");
                TypeText(Editor, "/");
            },
            [](TFEditTrans* Editor) {
                TypeTransaction(Editor, "", "", "0.07");
                TypeInLine(Editor, "07", "0.03");
                TypeInLine(Editor, "08", "99.99");
                TypeInLine(Editor, "09", "0.01");
                Editor->BitBtn2->Click();
            },
            [](TFEditTrans* Editor) {
                TypeInLine(Editor, "04", "0.1");
                TypeText(Editor, "/");
            },
    });
    Dialogs.AnswerMessage(mrYes);
    WithGrid("A1", [&](TFTransactions* Grid) {
        Grid->BitBtn1->Click();
        Grid->SetActiveControl(Grid->dwDBGrid1);
        PressKey(Grid, Qt::Key_Return);  // PAINT, the first by date, to 0.10
        Grid->SetActiveControl(Grid->dwDBGrid1);
        PressKey(Grid, Qt::Key_Down);
        PressKey(Grid, Qt::Key_Delete);  // the second row: 1,234.56
    });
    EXPECT_TRUE(EditorsDone());
    // 100.00 + 0.10 + 0.07; the other recipient's totals were never recalculated here.
    EXPECT_THAT(TotalsOnDisk(), ElementsAre("A1|10017,0,7,3,9999,1|10017,0,7,3,9999,1",
                                            "A|0,0,0,0,0,0|99900,0,0,0,0,0", "I1|0,0,0,0,0,0|0,0,0,0,0,0"));
}

TEST_F(TransactionChangesTest, MainMenuAsksForTheRecipientAndShowsOnlyItsTransactions)
{
    std::vector<String> rows;
    String name;
    WhenShown<TdwLookupDlg>([](TdwLookupDlg* Lookup) {
        TypeText(Lookup, "A1");
        PressKey(Lookup, Qt::Key_Return);
    });
    WhenShown<TFTransactions>([&](TFTransactions* Grid) {
        name = Grid->KVDBEdit1->Text();
        rows = GridRows();
        Grid->Close();
    });
    TypeText(FTotStart, "03");
    EXPECT_EQ(name, "JOHN SMITH");
    EXPECT_THAT(rows, ElementsAre("9|01/10/2008|PAINT|50.50", "7|03/15/2008|FENCE|100.00"));
    EXPECT_THAT(Shown(), IsEmpty());
}

// Totals too large for the recipient's fields are refused with a message; the grid
// still opens on the recipient's own transactions, where they can be put right.
TEST_F(TransactionChangesTest, TotalsTooLargeAreSaidAndCanBePutRight)
{
    AddTransaction("A1", 20, "05/01/2008", 6000000, "SALE ONE");
    AddTransaction("A1", 21, "05/02/2008", 6000000, "SALE TWO");
    Dialogs.AnswerMessage(mrYes);
    std::vector<std::vector<String>> rows;
    WithGrid("A1", [&](TFTransactions* Grid) {
        rows.push_back(GridRows());
        Grid->SetActiveControl(Grid->dwDBGrid1);
        for (int i = 0; i < 2; ++i)
            PressKey(Grid, Qt::Key_Down);
        PressKey(Grid, Qt::Key_Delete);
        rows.push_back(GridRows());
    });
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_THAT(Shown()[0], ::testing::HasSubstr("too large"));
    EXPECT_EQ(Shown()[1], DeleteTransactionQuestion("05/01/2008", 6000000, "SALE ONE"));
    EXPECT_THAT(rows, ElementsAre(ElementsAre("9|01/10/2008|PAINT|50.50", "7|03/15/2008|FENCE|100.00",
                                              "20|05/01/2008|SALE ONE|6000000.00",
                                              "21|05/02/2008|SALE TWO|6000000.00"),
                                  ElementsAre("9|01/10/2008|PAINT|50.50", "7|03/15/2008|FENCE|100.00",
                                              "21|05/02/2008|SALE TWO|6000000.00")));
    EXPECT_THAT(StoredTotals("A1"), ElementsAre(6000150.5, 0, 0, 0, 0, 0));
}

// A payment posted whose totals the recipient's fields cannot hold is written and
// said to be written: the user is told only the totals lag, never that the record
// was not written, and it is not asked for again.
TEST_F(TransactionChangesTest, APaymentWhoseTotalsCannotBeStoredIsToldWritten)
{
    AddTransaction("A1", 20, "05/01/2008", 6000000, "SALE ONE");
    ScriptEditors({
            [](TFEditTrans* Editor) {
                TypeTransaction(Editor, "050208", "SALE TWO", "6000000");
                Editor->BitBtn2->Click();  // Finished: posted, the loop ends
            },
    });
    std::vector<String> rows;
    WithGrid("A1", [&](TFTransactions* Grid) {
        Dialogs.Messages.clear();
        Grid->BitBtn1->Click();
        rows = GridRows();
    });
    EXPECT_TRUE(EditorsDone());
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_THAT(Shown()[0],
                ::testing::StartsWith("The change of the payments was written, but the recipient's "
                                      "totals could not be brought up to date: "));
    EXPECT_THAT(Shown()[0], ::testing::HasSubstr("too large"));
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.back(), "1|05/02/2008|SALE TWO|6000000.00");
}

// A recipient kept from before IDs were checked keeps its own transactions and totals.
TEST_F(TransactionChangesTest, RecipientWithAQuoteInItsID)
{
    AddRecipient("O'NEIL", "PAT O'NEIL", "N");
    AddTransaction("O'NEIL", 1, "02/02/2008", 12.5, "HAULING");
    std::vector<String> rows;
    WithGrid("O'NEIL", [&](TFTransactions*) { rows = GridRows(); });
    EXPECT_THAT(rows, ElementsAre("1|02/02/2008|HAULING|12.50"));
    EXPECT_THAT(StoredTotals("O'NEIL"), ElementsAre(12.5, 0, 0, 0, 0, 0));
}

TEST_F(TransactionChangesTest, ListingButtons)
{
    std::vector<String> listed;
    OrderByDescription();
    WithGrid("A1", [&](TFTransactions* Grid) {
        Grid->BitBtn4->Click();
        Grid->BitBtn2->Click();
        EXPECT_THAT(Shown(), ElementsAre(NotAvailableMessage, NotAvailableMessage));
        TransactionListing = [&](const String& ID) {
            listed.push_back(ID + (FMain->Preview ? " preview" : " print"));
        };
        Grid->BitBtn4->Click();  // the print dialog is cancelled: nothing changes
        EXPECT_EQ(Grid->dwDBGrid1->DataSource(), DClientDataBase->dsTransactions);
        EXPECT_THAT(GridRows(), ElementsAre("7|03/15/2008|FENCE|100.00", "9|01/10/2008|PAINT|50.50"));
        Dialogs.AnswerPrinter(-1, 1);
        Grid->BitBtn4->Click();
        Grid->BitBtn2->Click();
        EXPECT_THAT(GridRows(), ElementsAre("9|01/10/2008|PAINT|50.50", "7|03/15/2008|FENCE|100.00"));
    });
    TransactionListing = nullptr;
    EXPECT_THAT(listed, ElementsAre("A1 print", "A1 preview"));
}

// In the grid the form's keyboard commands stay out of the way, except those the grid
// passes on: a double click edits the row clicked, '/' closes the form.
TEST_F(TransactionChangesTest, GridKeysAndDoubleClick)
{
    String edited;
    ScriptEditors({[&](TFEditTrans* Editor) {
        edited = Editor->KVDBEdit1->Text();
        Editor->BitBtn4->Click();
    }});
    std::vector<bool> preview;
    TModalResult closed = mrNone;
    WithGrid("A1", [&](TFTransactions* Grid) {
        TdwDBGrid* grid = Grid->dwDBGrid1;
        Grid->SetActiveControl(grid);
        preview.push_back(Grid->KeyPreview());
        Grid->SetActiveControl(Grid->BitBtn1);
        preview.push_back(Grid->KeyPreview());
        const TRect cell = grid->CellRect(2, 2);  // the second transaction's date
        const QPoint centre((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
        QTest::mouseClick(grid->Widget(), Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseDClick(grid->Widget(), Qt::LeftButton, Qt::NoModifier, centre);
        Grid->SetActiveControl(grid);
        TypeText(Grid, "/");
        closed = Grid->ModalResult();
    });
    EXPECT_THAT(preview, ElementsAre(false, true));
    EXPECT_EQ(edited, "FENCE");
    EXPECT_NE(closed, mrNone);
}

// Rows are banded by their place on the screen, whichever transaction stands there;
// the current cell is navy.
TEST_F(TransactionChangesTest, RowColoursFollowTheScreenRows)
{
    for (int n = 10; n < 40; ++n)
        AddTransaction("A1", n, "04/01/2008", n, "WEEKLY");
    struct TCell {
        int Row;
        bool Highlight;
        TColor Brush;
        bool Bold;
    };
    std::vector<std::vector<TCell>> paints;
    int topRowChanges = 0;
    bool recording = false;
    WithGrid("A1", [&](TFTransactions* Grid) {
        TdwDBGrid* grid = Grid->dwDBGrid1;
        const auto colours = grid->OnCalcCellColors;
        grid->OnCalcCellColors = [&, colours](TObject* S, TField* F, TGridDrawState St, bool H, TFont* AF,
                                              TBrush* AB) {
            colours(S, F, St, H, AF, AB);
            if (recording)
                paints.back().push_back({grid->PaintingRow(), H, AB->Color(), AF->Style().Contains(fsBold)});
        };
        const auto scrolled = grid->OnTopRowChanged;
        grid->OnTopRowChanged = [&, scrolled](TObject* S) {
            ++topRowChanges;
            scrolled(S);
        };
        const auto paint = [&] {
            paints.emplace_back();
            recording = true;
            grid->Widget()->grab();
            recording = false;
        };
        Grid->SetActiveControl(grid);
        paint();
        for (int i = 0; i < grid->VisibleRowCount() + 3; ++i)
            PressKey(Grid, Qt::Key_Down);
        paint();
    });
    EXPECT_GT(topRowChanges, 0);
    ASSERT_EQ(paints.size(), 2u);
    for (const std::vector<TCell>& cells : paints) {
        ASSERT_FALSE(cells.empty());
        int highlighted = 0;
        for (const TCell& c : cells) {
            if (c.Highlight) {
                ++highlighted;
                EXPECT_EQ(c.Brush, clNavy);
            } else {
                EXPECT_EQ(c.Brush, c.Row % 2 == 0 ? TColor(0x80FFFF) : clWhite) << c.Row;
            }
            EXPECT_TRUE(c.Bold);
        }
        EXPECT_EQ(highlighted, 1);
    }
}

// The grid and the editor, for a person to look at.
TEST_F(TransactionChangesTest, Screenshots)
{
    AddTransaction("A1", 8, "04/30/2008", -400, "REFUND OF OVERPAYMENT");
    ScriptEditors({[&](TFEditTrans* Editor) {
        TypeText(Editor, "050508");
        PressKey(Editor, Qt::Key_Return);
        SaveScreenshot(Editor, "transaction-editor.png");
        Editor->BitBtn4->Click();
    }});
    WithGrid("A1", [&](TFTransactions* Grid) {
        Grid->SetActiveControl(Grid->dwDBGrid1);
        PressKey(Grid, Qt::Key_Down);
        SaveScreenshot(Grid, "transaction-grid.png");
        Grid->BitBtn1->Click();
    });
    EXPECT_TRUE(EditorsDone());
}

}  // namespace
