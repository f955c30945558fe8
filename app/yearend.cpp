/*
 * Runs the year-end update of the current client. After a confirmation and a new ID that is valid
 * and has no client tables, it builds the new client in a separate directory through
 * TClientMaking. It copies CLIENT.DBF there and creates empty EMPLOYEE and TOTTRANS tables with
 * the old structure. Recipients without a termination date are carried over with their totals at
 * zero. The data module's client is closed around each step that touches its files and reopened
 * after, so the old client stays current and open. Only after Place puts the new client under its
 * ID is the pick list rebuilt. A failure before that point abandons what was made.
 */
#include "app/yearend.h"

#include "app/clientdatabase.h"
#include "app/clientmaking.h"
#include "app/mainform.h"
#include "app/smalldialogs.h"
#include "app/totstart.h"
#include "app/user.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/strutils.h"
#include "platform/vcl/dialogs/dialogs.h"
#include "platform/vcl/forms/application.h"

namespace {

// On every carried recipient, each of these fields is set to 0 by name after its old value was
// copied.
const char* const Totals[] = {"TOTAMT", "FWT", "STATE_INC1", "SWT1", "STATE_INC2", "SWT2"};

void Aim(TDaroruTable* Table, const String& FileName, bool Exclusive)
{
    // The table is closed first, so the new directory, name, type and exclusive mode take effect
    // at the next Open.
    Table->Close();
    Table->SetDatabaseName(ExtractFilePath(FileName));
    Table->SetTableName(FileName);
    Table->SetTableType(ttSXFOX);
    Table->SetExclusive(Exclusive ? WordTrue : WordFalse);
}

// An empty copy of Source's structure at Target, with the schema's tags built anew.
void CopyEmpty(TDaroruTable* Source, TDaroruTable* Target, const String& TargetName,
               const TTableSchema& Schema)
{
    Source->CopyStructure(TargetName);
    Aim(Target, TargetName, true);
    Target->Open();
    // The target is open exclusively here. Any .CDX beside it is deleted and replaced by the
    // schema's tags.
    DeleteFile(ChangeFileExt(TargetName, ".CDX"));
    for (const char* tag : Schema.Tags)
        Target->IndexTag("", tag, tag, 0, false, "");
}

// Carries the recipients without a termination date, with their totals at 0.
void CarryRecipients(TDaroruTable* Old, TDaroruTable* New)
{
    const int newCount = New->DaroruFieldCount();
    const int oldCount = Old->DaroruFieldCount();
    // Synced once, at the end, not at each recipient.
    TDaroruWriteGroup group(New);
    for (Old->First(); !Old->Eof(); Old->Next()) {
        // A termination date of only blanks counts as none, and that recipient is carried.
        if (!Trim(Old->FieldByName("TERM_DATE")->AsString()).empty())
            continue;
        New->Append();
        // Fields are matched by name, and only types C and N are copied. A field that exists only
        // in the new table, or has another type, keeps what Append gave it.
        for (int i = 1; i <= newCount; ++i) {
            const String name = New->FieldName(i);
            for (int j = 1; j <= oldCount; ++j) {
                if (Old->FieldName(j) != name)
                    continue;
                const String type = New->FieldType(name);
                if (type == "C")
                    New->FieldByName(name)->SetAsString(Old->FieldByName(name)->AsString());
                else if (type == "N")
                    New->FieldByName(name)->SetAsFloat(Old->FieldByName(name)->AsFloat());
            }
        }
        for (const char* total : Totals)
            New->FieldByName(total)->SetAsFloat(0);
        New->Post();
    }
    // The single sync for the whole group happens here.
    group.Done();
}

// Copies a table of the old client beside itself as .BAK; on failure asks whether
// to go on. False to stop.
bool BackUp(const String& Dir, const char* Table, const String& Question)
{
    // If the copy fails the user is asked; answering yes goes on without that backup.
    if (CopyFile(Dir + Table + ".DBF", Dir + Table + ".BAK", false))
        return true;
    return AskYesNo(Question);
}

String YearEndGivenUpMessage(const String& OldID, const String& NewID, const String& Why, bool Removed)
{
    // Removed decides whether the message says the partial client is gone now or will be removed
    // at the next start.
    return "The year-end update into " + NewID + " was given up: " + AsSentence(Why) + "  " +
           (Removed ? "Nothing of " + NewID + " was kept"
                    : "What was made of " + NewID + " is removed at the next start") +
           "; the new year was not made.  " + OldID + " is as it was and stays the current client.";
}

}  // namespace

void TFTotStart::KVButton7Click(TObject*)
{
    // This is a copy, so the message and the reindexing use the ID as it was when the update
    // began.
    const String oldID = FMain->User->ClientID;
    if (oldID.empty()) {
        ShowMessage("A valid client has not been selected.");
        return;
    }
    if (!AskYesNo("Are you sure you want to year-end-update? This function will copy the current client to a "
                  "new "
                  "client directory for the new year, zero / delete all transactions for the new client to "
                  "make "
                  "ready for the new year.  We highly recommend backing-up client data files prior to "
                  "year-end-updating!"))
        return;
    String newID;
    GetFileID("Enter a new client ID for the new year (i.e. 08CLIENT) -- Current Client ID is -- " + oldID,
              &newID);
    if (newID.empty()) {
        ShowMessage("Year end update aborted.");
        return;
    }
    const String& dataDir = FMain->DataDir;
    // The ID is checked before any directory is looked at, so an unusable ID never reaches
    // HasClientTables or TClientMaking.
    if (!IsValidID(newID)) {
        ShowMessage(UnusableIDMessage(newID, "Year end update aborted."));
        return;
    }
    // Any table of a client there, whole or not, is someone's: the update writes
    // over none. It makes the new client aside, and takes away, when given up,
    // only what it made there.
    const String inUse = "That client ID is already in use.  Year end update is aborted.";
    if (DClientDataBase->HasClientTables(newID)) {
        ShowMessage(inUse);
        return;
    }
    const String oldDir = dataDir + oldID + "/";
    const String newDir = dataDir + newID + "/";
    // Why the update was given up, when a failure stopped it, and what is to be
    // said of the pick list.
    String givenUp;
    String listNote;
    {
        // Eight steps: two backups, the two new tables, two reindexes, EnsureClientTables, and the
        // pick list.
        TStatusProgress progress("Processing...", 8);
        // Given up on the way, the update takes away what it made.
        TClientMaking making(newID);
        const String madeDir = making.Dir();
        // This return comes before the client is closed, so the old client is still open as it
        // was.
        if (!making.Begin()) {
            ShowMessage("Unable to create new directory " + newDir + ".  Year end update aborted.");
            return;
        }
        bool done = false;
        bool refused = false;
        // The old client's files are closed while they are copied and opened for their structure.
        DClientDataBase->CloseClient();
        try {
            const std::pair<const char*, const char*> backUps[] = {
                    {"EMPLOYEE", "Unable to make an internal back up of the employee/recipient database. "
                                 "Would you like to continue "
                                 "with year-end-update anyway?"},
                    {"TOTTRANS", "Unable to make an internal back up of the transactions database. Would you "
                                 "like to continue with "
                                 "year-end-update anyway?"},
            };
            for (const auto& [table, question] : backUps) {
                if (!BackUp(oldDir, table, question)) {
                    // These early returns reopen the old client themselves and skip the given-up
                    // handling below, since their own message or question has already been shown.
                    DClientDataBase->OpenClient();
                    return;
                }
                progress.Step();
            }

            if (!CopyFile(oldDir + "CLIENT.DBF", madeDir + "CLIENT.DBF", false)) {
                ShowMessage("Unable to copy the client's basic information to " + newDir +
                            ".  Year end update aborted.");
                DClientDataBase->OpenClient();
                return;
            }
            // The old tables are opened exclusively, one after the other, through this single
            // unowned table.
            TDaroruTable old(nullptr);
            Aim(&old, oldDir + "EMPLOYEE.DBF", true);
            old.Open();
            CopyEmpty(&old, tblNewClient, madeDir + "EMPLOYEE.DBF", EmployeeSchema);
            CarryRecipients(&old, tblNewClient);
            old.Close();
            tblNewClient->Close();
            progress.Step();

            Aim(&old, oldDir + "TOTTRANS.DBF", true);
            old.Open();
            CopyEmpty(&old, tblNewClient, madeDir + "TOTTRANS.DBF", TransactionSchema);
            old.Close();
            tblNewClient->Close();
            progress.Step();

            // The made directory is reindexed while the client is closed. The client is then
            // reopened, closed again, and the old client is reindexed in turn.
            DClientDataBase->CloseClient();
            DClientDataBase->ReindexTablesIn(madeDir);
            DClientDataBase->OpenClient();
            progress.Step();
            DClientDataBase->CloseClient();
            DClientDataBase->ReindexClient(oldID);
            DClientDataBase->OpenClient();
            progress.Step();
            DClientDataBase->EnsureClientTables(oldID);
            progress.Step();

            // The new client is whole: it takes its name in one step, unless
            // another program made the ID meanwhile.
            if (!making.Place()) {
                // Refused is checked so that an ID taken meanwhile is reported as in use, not as a
                // failure.
                refused = making.Refused();
                throw EInOutError("the new client could not take the name " + newDir);
            }
            // From here the new client is under its ID, and the block below that abandons it no
            // longer runs.
            done = true;
            // Its row follows; a list that cannot take it now lists it at the
            // next start.
            DClientDataBase->CloseClient();
            SetCaption("Adding found clients to client picklist");
            std::vector<String> skipped;
            String failure;
            const TListReplacement rebuilt = DClientDataBase->RebuildClientList(
                    tblNewClient, ListFiles(dataDir, "*.", lkDirectories),
                    [this](const String& Name) { SetCaption("Adding - " + Name); }, skipped, failure);
            DClientDataBase->OpenClient();
            if (rebuilt == TListReplacement::Failed)
                listNote = UnlistedClientMessage(newID, failure);
            else
                listNote = ClientListReplacementMessage(rebuilt, failure);
            // EndPickListNote runs only when the list took the new client, either fully or with
            // its index still pending.
            if (rebuilt == TListReplacement::Done || rebuilt == TListReplacement::IndexPending)
                EndPickListNote(newID);
            progress.Step();
        } catch (const Exception& E) {
            givenUp = E.Message();
        }
        if (!done) {
            // The old client stays the current one, open, whatever went wrong.
            tblNewClient->Close();
            DClientDataBase->CloseClientList();
            const bool removed = making.Abandon();
            SetCaption("1099 Totamund Main");
            DClientDataBase->OpenClient();
            ShowMessage(refused ? inUse : YearEndGivenUpMessage(oldID, newID, givenUp, removed));
            return;
        }
    }
    // Any pick-list note is shown before the closing message.
    if (!listNote.empty())
        ShowMessage(listNote);
    ShowMessage(
            "Year-end-update procedure is finished for " + dataDir + newID +
            " Dont forget to change to the new client when journalizing transactions for the new year.  If "
            "importing information from the KVMoney or KVGL programs be sure to change the 1099 integration "
            "client ID in those programs client's basic information.");
    SetCaption("1099 Totamund Main");
}
