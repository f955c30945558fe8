/*
 * Sets up a client with a default description and three recipients, then drives the transaction
 * grid and its editor forms from Qt timers. WhenOpen retries every 10 ms until a modal form of the
 * wanted type is open and not yet closing, then runs a script on it. WithGrid filters the
 * transactions to one recipient and shows the grid modally under a watchdog. ScriptEditors queues
 * scripts so that each one runs on the next editor opened. GridRows and StoredTotals read back
 * through the tables, while TotalsOnDisk and TransactionsOnDisk run Python over the DBF files.
 */
#include "tests/maintenance/transactionformsfixture.h"

#include <QDialog>
#include <cstdio>

#include "platform/rtl/strutils.h"

namespace {

// Looks for an open (not closing) modal form of type T until one is up, then runs Action on it.
template<class T> void WhenOpen(std::function<void(T*)> Action, int Tries = 500)
{
    // Each attempt is a new single-shot timer, so the modal form's event loop keeps running
    // between checks. With 500 tries at 10 ms, the failure comes after about five seconds.
    QTimer::singleShot(10, [Action, Tries] {
        for (int i = Screen()->FormCount() - 1; i >= 0; --i) {
            auto* form = dynamic_cast<T*>(Screen()->Forms(i));
            // Checking for mrNone skips a form that is already closing, so a script never lands on
            // the editor it has just closed.
            if (form && form->Modal() && form->ModalResult() == mrNone) {
                Action(form);
                return;
            }
        }
        if (Tries > 0)
            WhenOpen<T>(Action, Tries - 1);
        else
            ADD_FAILURE() << "the form was never shown";
    });
}

// Returns the shell command's output one line per entry, with the trailing newline removed; if the
// pipe cannot be opened, the result is empty. A line longer than 4095 bytes comes back split over
// several entries.
std::vector<String> Lines(const String& Command)
{
    std::vector<String> lines;
    FILE* pipe = popen(Command.c_str(), "r");
    if (!pipe)
        return lines;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) {
        String line = buffer;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        lines.push_back(line);
    }
    pclose(pipe);
    return lines;
}

// Prints "ID|stored|summed" for each recipient, each side six comma-separated amounts in cents;
// for example, a stored TOTAMT of 100.07 prints as 10007. A transaction's AMOUNT adds into the
// TOTAMT column, and a recipient with no transactions sums to six zeros.
const char* const TotalsScript = R"(
import sys, dbfread
from decimal import Decimal
def cents(raw):
    text = raw.decode("latin-1").strip()
    return int(Decimal(text or "0") * 100)
totals = ("TOTAMT", "FWT", "STATE_INC1", "SWT1", "STATE_INC2", "SWT2")
amounts = ("AMOUNT",) + totals[1:]
sums = {}
for t in dbfread.DBF(sys.argv[1] + "/TOTTRANS.DBF", raw=True):
    key = t["EMP_ID"].decode("latin-1").rstrip()
    row = sums.setdefault(key, [0] * 6)
    for i, name in enumerate(amounts):
        row[i] += cents(t[name])
for r in dbfread.DBF(sys.argv[1] + "/EMPLOYEE.DBF", raw=True):
    key = r["ID"].decode("latin-1").rstrip()
    stored = ",".join(str(cents(r[name])) for name in totals)
    summed = ",".join(str(c) for c in sums.get(key, [0] * 6))
    print(key + "|" + stored + "|" + summed)
)";

// Prints NUMBER, DATE and AMOUNT for each record, then the count of deleted records, which callers
// may filter out.
const char* const TransactionsScript = R"(
import sys, dbfread
table = dbfread.DBF(sys.argv[1] + "/TOTTRANS.DBF", raw=True)
for t in table:
    print(" ".join(t[name].decode("latin-1").strip() for name in ("NUMBER", "DATE", "AMOUNT")))
print("deleted", len(table.deleted))
)";

}  // namespace

void TransactionFormsFixture::SetUp()
{
    ShellFixture::SetUp();
    StartOnClient("08ACME", "ACME SUPPLY");
    MenuForms.RecipientLookup = LookupRecipient;
    MenuForms.Transactions = ShowTransactions;
    TDaroruTable* client = DClientDataBase->tblClient;
    client->Edit();
    client->FieldByName("DEF_DESCR")->SetAsString("CONTRACT LABOR");
    client->Post();
    AddRecipient("A1", "JOHN SMITH", "N");
    AddRecipient("A", "ANN LEE", "N");
    AddRecipient("I1", "FIRST BANK", "I");
}

void TransactionFormsFixture::AddRecipient(const String& ID, const String& Name, const String& Type)
{
    TDaroruTable* recipients = DClientDataBase->tblEmployee;
    recipients->Append();
    recipients->FieldByName("ID")->SetAsString(ID);
    recipients->FieldByName("NAME1")->SetAsString(Name);
    recipients->FieldByName("TRANS_TYPE")->SetAsString(Type);
    recipients->Post();
}

void TransactionFormsFixture::AddTransaction(const String& RecipientID, int Number, const String& Date,
                                             double Amount, const String& Description)
{
    TDaroruTable* recipients = DClientDataBase->tblEmployee;
    // On a failed locate, ASSERT_TRUE returns from this void method before anything is appended.
    // The locate also positions the recipients table, so PAYEE copies this recipient's NAME1.
    ASSERT_TRUE(recipients->Locate("ID", Variant(RecipientID), TLocateOptions())) << RecipientID;
    TDaroruTable* transactions = DClientDataBase->tblTransactions;
    transactions->Append();
    transactions->FieldByName("EMP_ID")->SetAsString(RecipientID);
    transactions->FieldByName("PAYEE")->SetAsString(recipients->FieldByName("NAME1")->AsString());
    transactions->FieldByName("NUMBER")->SetAsInteger(Number);
    transactions->FieldByName("DATE")->SetAsString(Date);
    transactions->FieldByName("AMOUNT")->SetAsFloat(Amount);
    transactions->FieldByName("DESCR")->SetAsString(Description);
    transactions->Post();
}

void TransactionFormsFixture::WithGrid(const String& RecipientID, std::function<void(TFTransactions*)> Script)
{
    TDaroruTable* recipients = DClientDataBase->tblEmployee;
    ASSERT_TRUE(recipients->Locate("ID", Variant(RecipientID), TLocateOptions())) << RecipientID;
    TDaroruTable* transactions = DClientDataBase->tblTransactions;
    // The filter is set and the table rewound before the grid is shown, so the grid opens on the
    // first of this recipient's rows.
    transactions->SetFilter(RecipientTransactionsFilter(RecipientID));
    transactions->SetFiltered(true);
    transactions->First();
    // Scheduled before ShowTransactions blocks in its modal loop, where the timer fires. Closing
    // the grid ends that loop, so WithGrid returns.
    WhenOpen<TFTransactions>([Script](TFTransactions* Grid) {
        Script(Grid);
        Grid->Close();
    });
    // A form left open by a script that ended too early would wait for ever.
    QTimer watchdog;
    // The watchdog is local, so it only covers the time the grid is shown. After 20 seconds it
    // rejects any question and cancels every modal form, so a stuck script fails instead of
    // hanging.
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "a form was left open";
        if (auto* question = qobject_cast<QDialog*>(DialogUp()))
            question->reject();
        for (int i = Screen()->FormCount() - 1; i >= 0; --i)
            if (auto* form = dynamic_cast<TCustomForm*>(Screen()->Forms(i)); form && form->Modal())
                form->SetModalResult(mrCancel);
    });
    watchdog.start(20000);
    ShowTransactions();
}

void TransactionFormsFixture::ScriptEditors(std::vector<std::function<void(TFEditTrans*)>> Scripts)
{
    for (auto& script : Scripts)
        FPendingEditors->push_back(std::move(script));
    // The lambdas hold the queue through this shared pointer, so it outlives the call.
    auto pending = FPendingEditors;
    // Each script closes its editor; only then is the next one looked for.
    auto chain = std::make_shared<std::function<void()>>();
    *chain = [pending, chain] {
        if (pending->empty())
            return;
        WhenOpen<TFEditTrans>([pending, chain](TFEditTrans* Editor) {
            // The script is popped before it runs, so the following (*chain)() sees only later
            // scripts, and an empty queue stops the chain.
            auto script = std::move(pending->front());
            pending->pop_front();
            script(Editor);
            (*chain)();
        });
    };
    (*chain)();
}

std::vector<String> TransactionFormsFixture::GridRows()
{
    std::vector<String> rows;
    TDaroruTable* t = DClientDataBase->tblTransactions;
    // Walks the rows the current filter leaves; for example, an AMOUNT of 12.5 with an empty
    // description gives "1|12/31/2008||12.50".
    for (t->First(); !t->Eof(); t->Next())
        rows.push_back(t->FieldByName("NUMBER")->AsString() + "|" + t->FieldByName("DATE")->AsString() + "|" +
                       t->FieldByName("DESCR")->AsString() + "|" +
                       FormatFloat("0.00", t->FieldByName("AMOUNT")->AsFloat()));
    // Rewinding afterwards leaves the first row current, as the grid had it.
    t->First();
    return rows;
}

std::vector<double> TransactionFormsFixture::StoredTotals(const String& RecipientID)
{
    TDaroruTable* recipients = DClientDataBase->tblEmployee;
    // The result is not checked: on an unknown ID, the totals come from whichever record is
    // current.
    recipients->Locate("ID", Variant(RecipientID), TLocateOptions());
    std::vector<double> totals;
    for (const char* name : {"TOTAMT", "FWT", "STATE_INC1", "SWT1", "STATE_INC2", "SWT2"})
        totals.push_back(recipients->FieldByName(name)->AsFloat());
    return totals;
}

std::vector<String> TransactionFormsFixture::TotalsOnDisk()
{
    // Unlike TransactionsOnDisk, this closes the client first, so a test calls it last.
    DClientDataBase->CloseClient();
    const String script = Dir / "totals.py";
    Dir.Write("totals.py", TotalsScript);
    // Merging stderr into the output puts any Python error into the lines that the test compares.
    return Lines("/usr/bin/python3 " + script + " " + Dir / "08ACME" + " 2>&1");
}

std::vector<String> TransactionFormsFixture::TransactionsOnDisk()
{
    const String script = Dir / "transactions.py";
    Dir.Write("transactions.py", TransactionsScript);
    return Lines("/usr/bin/python3 " + script + " " + Dir / "08ACME" + " 2>&1");
}

void Retype(TCustomForm* Form, const char* Text)
{
    // End, then Shift+Home, then Delete clears the focused field, so afterwards it holds exactly
    // Text.
    PressKey(Form, Qt::Key_End);
    PressKey(Form, Qt::Key_Home, Qt::ShiftModifier);
    PressKey(Form, Qt::Key_Delete);
    TypeText(Form, Text);
}

void TypeInLine(TCustomForm* Form, const char* Number, const char* Text)
{
    TypeText(Form, Number);
    Retype(Form, Text);
    PressKey(Form, Qt::Key_Return);
}

String ActiveControlName(TCustomForm* Form)
{
    TWinControl* active = Form->ActiveControl();
    if (!active)
        return "(none)";
    // The commander's free edit is reported as "entry", so the tests can tell the selection entry
    // from named controls.
    if (auto* commander = dynamic_cast<TKVCommander*>(active->Owner());
        commander && active == commander->MouseFreeEdit())
        return "entry";
    return active->Name();
}
