/*
 * Holds the client data module's message texts, the ID and recipient-filter helpers, the
 * construction of its five tables with their data sources, and the opening and closing of the
 * current client and of the pick list. OpenClient checks the ID through ClientDir and closes
 * whatever was open. It then settles a cut restore, opens TOTTRANS, CLIENT and EMPLOYEE, and
 * records FOpenDir, which IsClientOpen compares so that an open client is not opened again. The
 * after-open handlers lay out the grids from the column tables through LayOut. Failures reach the
 * user through DoShowMessage, and GiveUpClient decides what the settings keep.
 */
#include "app/clientdatabase.h"

#include "app/pendingrestore.h"
#include "app/user.h"
#include "platform/db/fieldkinds.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/strutils.h"
#include "tables/droerror.h"

TDClientDataBase* DClientDataBase = nullptr;

const char* const ClientInUseMessage = "Unable to open client - the client may be in use by another user";
const char* const CutRestoreMessage = "Unable to open client - a restore of it was cut short and cannot be "
                                      "finished now.  Close the client on "
                                      "every workstation and choose it again.";

// Anything other than an EDaroruOpenError, and an open error of kind InUse, gets the plain in-use
// text. Every other kind names the file and, except Missing, adds the engine's reason.
String ClientOpenFailureMessage(const Exception& E)
{
    const auto* open = dynamic_cast<const EDaroruOpenError*>(&E);
    if (!open || open->Why() == TDaroruOpenFailure::InUse)
        return ClientInUseMessage;
    const String file = open->FileName();
    // The reason starts with its own line break, so an empty reason adds nothing to the message.
    const String reason = open->Reason().empty() ? String() : "\n" + open->Reason();
    switch (open->Why()) {
    case TDaroruOpenFailure::Damaged:
        return "Unable to open client - the file " + file + " is damaged." + reason +
               "\nNothing was written to it. Restore the client from its last back-up with Restore in "
               "Configuration (command 05).";
    case TDaroruOpenFailure::Missing: return ClientInUseMessage + ("\nThe file " + file + " does not exist.");
    case TDaroruOpenFailure::IndexDamaged:
        return "Unable to open client - the index file of " + file + " is damaged." + reason +
               "\nReindexing rebuilds it: choose this client again with Change Client.";
    default: return ClientInUseMessage + ("\nThe file " + file + " cannot be opened." + reason);
    }
}

// "Disk full" becomes "Disk full.", while "Disk full." is returned unchanged, so a reason never
// ends with two stops.
String AsSentence(const String& Why) { return Why.ends_with('.') ? Why : Why + "."; }

// Done gives an empty text. Failed, and any value outside the enum, leave the switch and get the
// closing message.
String ClientListReplacementMessage(TListReplacement Outcome, const String& Failure)
{
    switch (Outcome) {
    case TListReplacement::Done: return "";
    case TListReplacement::InUse: return "File in use unable to reconstruct at this time.";
    case TListReplacement::IndexPending:
        return "The client pick list was made anew, but its index could not be built: " + Failure +
               ".  The next opening of the list builds it.";
    case TListReplacement::Failed: break;
    }
    return "The client pick list could not be rebuilt: " + Failure +
           ".  The list was kept as it was; use Reconstruct in Configuration (command 05) to rebuild it.";
}

namespace {

// The longest ID: the width of the ID fields.
constexpr size_t MaxIDLength = 8;

// Accepts only ASCII letters, digits, "-" and "_", so no path separator, dot, space or quote can
// pass.
bool IsIDChar(char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '-' || C == '_';
}

// How a grid shows one field.
struct TColumnLayout {
    const char* Field;
    const char* Label;
    int Width;
    int Index;  // -1: the position stays
    bool Visible;
    const char* DisplayFormat;  // "": none set
    const char* EditFormat;
};

constexpr const char* Money = "$#,.00";
constexpr const char* MoneyEdit = "#.00";

// Index -1 leaves these columns where the table puts them.
const TColumnLayout ClientListColumns[] = {
        {"ID", "Client ID", 10, -1, true, "", ""},
        {"NAME", "Client Name", 40, -1, true, "", ""},
};

const TColumnLayout EmployeeColumns[] = {
        {"ID", "Employee ID", 10, 0, true, "", ""},          {"NAME1", "Employee Name", 39, 1, true, "", ""},
        {"LAST", "Employee Last Name", 25, 2, true, "", ""}, {"SSN", "Employee SSN", 20, 3, true, "", ""},
        {"TOTAMT", "", 12, -1, false, Money, MoneyEdit},
};

const TColumnLayout TransactionColumns[] = {
        {"NUMBER", "Reference~Number", 12, 0, true, "########", "########"},
        {"DATE", "Transaction~Date", 12, 1, true, "", ""},
        {"PAYEE", "Payee", 28, 2, true, "", ""},
        {"DESCR", "Transaction~Description", 32, 3, true, "", ""},
        {"AMOUNT", "Amount", 11, 4, true, Money, MoneyEdit},
};

// Hides every field of the data set, then shows and labels the listed ones.
template<size_t N> void LayOut(TDataSet* DataSet, const TColumnLayout (&Columns)[N])
{
    // Every field is hidden first, so a field not listed below stays out of the grid.
    for (TField* field : DataSet->Fields())
        field->SetVisible(false);
    for (const TColumnLayout& c : Columns) {
        TField* field = DataSet->FieldByName(c.Field);
        field->SetDisplayLabel(c.Label);
        field->SetDisplayWidth(c.Width);
        if (c.Index >= 0)
            field->SetIndex(c.Index);
        field->SetVisible(c.Visible);
        // Formats are set only on float fields whose layout gives a display format. AMOUNT gets
        // Money, and NUMBER's "########" applies only if that field is a TFloatField.
        if (auto* number = dynamic_cast<TFloatField*>(field); number && *c.DisplayFormat) {
            number->SetDisplayFormat(c.DisplayFormat);
            number->SetEditFormat(c.EditFormat);
        }
    }
}

}  // namespace

bool IsValidID(const String& ID)
{
    // "ABCDEFGHI" (nine characters) and "" are refused here before any character is looked at.
    if (ID.empty() || ID.size() > MaxIDLength)
        return false;
    for (char c : ID)
        if (!IsIDChar(c))
            return false;
    return true;
}

void CheckID(const String& ID)
{
    if (!IsValidID(ID))
        throw EInvalidID("\"" + ID + "\" is not a valid ID: use 1 to 8 letters, digits, \"-\" or \"_\".");
}

String RecipientTransactionsKey(const String& RecipientID)
{
    // Padding to the eight-character width keeps "A" from matching a stored "AB".
    return FixedWidthText(RecipientID, static_cast<int>(MaxIDLength));
}

String RecipientTransactionsFilter(const String& RecipientID)
{
    // The loop tries the delimiter pairs in order. For example, O'NEIL holds a single quote, so
    // the pair '' is skipped and the filter becomes EMP_ID="O'NEIL  ". An ID holding a character
    // of each pair reaches the throw.
    const String id = RecipientTransactionsKey(RecipientID);
    // A recipient stored before IDs were checked may hold a quote: the literal takes
    // delimiters the ID does not hold.
    for (const char* delimiters : {"''", "\"\"", "[]"})
        if (id.find(delimiters[0]) == String::npos && id.find(delimiters[1]) == String::npos)
            return "EMP_ID=" + String(1, delimiters[0]) + id + delimiters[1];
    throw EInvalidID("The transactions of recipient " + RecipientID + " cannot be looked for.");
}

// Each table is created with a data source bound to it, both owned by the module. tblEmployeePrint
// shares tblEmployee's after-open handler, which lays out only when tblEmployee is active.
TDClientDataBase::TDClientDataBase(TComponent* AOwner) : TDataModule(AOwner)
{
    SetName("DClientDataBase");
    const auto table = [this](const char* Name) {
        auto* t = new TDaroruTable(this);
        t->SetName(Name);
        return t;
    };
    const auto source = [this](const char* Name, TDaroruTable* Table) {
        auto* s = new TDataSource(this);
        s->SetName(Name);
        s->SetDataSet(Table);
        return s;
    };
    tblClientList = table("tblClientList");
    tblClientList->AfterOpen = [this](TDataSet* d) { tblClientListAfterOpen(d); };
    dsClientList = source("dsClientList", tblClientList);
    tblClient = table("tblClient");
    dsClient = source("dsClient", tblClient);
    tblTransactions = table("tblTransactions");
    tblTransactions->AfterOpen = [this](TDataSet* d) { tblTransactionsAfterOpen(d); };
    dsTransactions = source("dsTransactions", tblTransactions);
    tblEmployee = table("tblEmployee");
    tblEmployee->AfterOpen = [this](TDataSet* d) { tblEmployeeAfterOpen(d); };
    dsEmployee = source("dsEmployee", tblEmployee);
    tblEmployeePrint = table("tblEmployeePrint");
    tblEmployeePrint->AfterOpen = [this](TDataSet* d) { tblEmployeeAfterOpen(d); };
    dsEmployeePrint = source("dsEmployeePrint", tblEmployeePrint);
}

bool TDClientDataBase::InheritsFrom(const String& name) const
{
    return SameText(name, "TDClientDataBase") || TDataModule::InheritsFrom(name);
}

// An unset OnAskYesNo counts as No, so nothing is created without an answer.
bool TDClientDataBase::DoAskYesNo(const String& Question) { return OnAskYesNo && OnAskYesNo(Question); }

void TDClientDataBase::DoShowMessage(const String& Message)
{
    if (OnShowMessage)
        OnShowMessage(Message);
}

void TDClientDataBase::DoProgress(int Position, int Maximum)
{
    if (OnProgress)
        OnProgress(Position, Maximum);
}

String TDClientDataBase::ClientDir(const String& ID) const
{
    CheckID(ID);
    return DataDir + ID + "/";
}

// The table name carries the directory too. Exclusive becomes the engine's WordTrue or WordFalse.
void TDClientDataBase::Aim(TDaroruTable* Table, const String& Dir, const String& Name, bool Exclusive)
{
    Table->SetDatabaseName(Dir);
    Table->SetTableName(Dir + Name);
    Table->SetExclusive(Exclusive ? WordTrue : WordFalse);
}

bool TDClientDataBase::IsClientOpen(const String& Dir) const
{
    // An empty FOpenDir never matches, and all three tables must be active, so a half-open client
    // is treated as closed.
    return !FOpenDir.empty() && FOpenDir == Dir && tblTransactions->Active() && tblClient->Active() &&
           tblEmployee->Active();
}

void TDClientDataBase::OpenClient()
{
    // Without settings or a current client there is nothing to open.
    if (!User || User->ClientID.empty())
        return;
    try {
        const String dir = ClientDir(User->ClientID);
        if (IsClientOpen(dir))
            return;
        // Closing first clears FOpenDir, so it names a directory again only once all three tables
        // below have opened.
        CloseClient();
        bool restored = false;
        // FinishCutRestore reports through restored whether a restore was completed here; on false
        // the client is dropped without opening anything.
        if (!FinishCutRestore(dir, restored)) {
            DoShowMessage(CutRestoreMessage);
            GiveUpClient();
            return;
        }
        // The restore was cut before its indexes were built whole. Should they fail
        // again, the marker stays and the next opening tries once more.
        if (restored && ReindexClient(User->ClientID))
            EndPendingRestore(dir);
        // What copies stopped half-way left here (a restore's, a year-end's back-ups).
        RemoveLeftTemporaries(dir);
        // A query or filter left from the previous client would otherwise restrict the new
        // client's transactions.
        tblTransactions->SetSxQuery("");
        tblTransactions->SetFiltered(false);
        Aim(tblTransactions, dir, "TOTTRANS", true);
        tblTransactions->Open();
        Aim(tblClient, dir, "CLIENT", false);
        tblClient->Open();
        tblClient->First();
        Aim(tblEmployee, dir, "EMPLOYEE", true);
        tblEmployee->Open();
        tblEmployee->First();
        // FOpenDir is set only here, after every open succeeded.
        FOpenDir = dir;
    } catch (const Exception& E) {
        // A client is open whole or not at all.
        CloseClient();
        DoShowMessage(ClientOpenFailureMessage(E));
        // Held by another program, the client is that program's current one: the
        // settings the two share keep it.
        const auto* open = dynamic_cast<const EDaroruOpenError*>(&E);
        // Only an in-use failure leaves the client to the other program; every other failure drops
        // it through GiveUpClient.
        if (open && open->Why() == TDaroruOpenFailure::InUse)
            User->LeaveClientToOthers();
        else
            GiveUpClient();
        return;
    }
    // A recipient's delete cut off before its payments went.
    try {
        // These repairs run outside the opening's try block, so their failures are reported but
        // leave the client open.
        FinishRecipientDelete();
    } catch (const Exception& E) {
        DoShowMessage(E.Message());
    }
    // Totals left behind by a program that stopped before it recalculated them.
    try {
        MendRecipientTotals();
    } catch (const Exception& E) {
        // A failed mend may leave an edit or append pending, which is cancelled before the
        // message.
        if (tblEmployee->State() != dsBrowse)
            tblEmployee->Cancel();
        DoShowMessage("The recipients' totals of " + User->ClientID +
                      " could not be brought up to date with their payments: " + E.Message());
    }
}

TDaroruTable* TDClientDataBase::OpenPayerIn(const String& Dir)
{
    // After CloseClient, FOpenDir stays empty, so IsClientOpen is false while only the payer's
    // table is open here.
    CloseClient();
    Aim(tblClient, Dir, "CLIENT", false);
    tblClient->Open();
    tblClient->First();
    return tblClient;
}

void TDClientDataBase::GiveUpClient()
{
    // A data directory out of reach (a share not mounted, a read-only disk) says
    // nothing against the client, which may open at the next start: the settings
    // keep it. Any other failure leaves the settings without a client too.
    if (DirectoryExists(DataDir) && DirectoryWritable(DataDir))
        User->ClientID.clear();
    else
        User->DropClient();
}

void TDClientDataBase::CloseClient()
{
    // Every table is closed even if it was never opened, and the recorded directory goes with
    // them.
    tblClient->Close();
    tblTransactions->Close();
    tblEmployee->Close();
    FOpenDir.clear();
}

void TDClientDataBase::OpenClientList()
{
    tblClientList->Close();
    // Clearing the query and filter gives the grid the whole list.
    tblClientList->SetSxQuery("");
    tblClientList->SetFiltered(false);
    Aim(tblClientList, ProgramDir, "CLIENTLIST", false);
    try {
        tblClientList->Open();
        // An ID tag present means the list has its index, so it stays open as it is. Otherwise it
        // is closed and settled below.
        if (tblClientList->TagArea("ID") > 0)
            return;
        tblClientList->Close();
    } catch (const EDaroruOpenError& E) {
        // Only a damaged index is worth settling; any other open failure reaches the caller.
        if (E.Why() != TDaroruOpenFailure::IndexDamaged)
            throw;
    }
    // A list a stop left without its tags gets them back, unless another open
    // holds it; it opens without them then.
    SettleClientList();
    // SettleClientList may have aimed the table exclusively, through RebuildTags, so it is aimed
    // again for shared use before the final open, whose failure reaches the caller.
    Aim(tblClientList, ProgramDir, "CLIENTLIST", false);
    tblClientList->Open();
}

void TDClientDataBase::CloseClientList() { tblClientList->Close(); }

void TDClientDataBase::tblClientListAfterOpen(TDataSet*) { LayOut(tblClientList, ClientListColumns); }

void TDClientDataBase::tblEmployeeAfterOpen(TDataSet*)
{
    // Also runs when PRINT opens; it lays out the recipients, when they are open.
    if (tblEmployee->Active())
        LayOut(tblEmployee, EmployeeColumns);
}

void TDClientDataBase::tblTransactionsAfterOpen(TDataSet*) { LayOut(tblTransactions, TransactionColumns); }
