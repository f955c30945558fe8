#include "maintenance/datamaintenance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "app/clientdatabase.h"
#include "app/clientmaking.h"
#include "app/clientschemas.h"
#include "app/mainform.h"
#include "app/pendingrestore.h"
#include "app/smalldialogs.h"
#include "app/totstart.h"
#include "platform/rtl/filenames.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sharelocks.h"
#include "platform/rtl/strutils.h"
#include "platform/vcl/dialogs/dialogs.h"
#include "platform/vcl/forms/application.h"

namespace {

TUser* User() { return FMain->User; }
String DataDir() { return FMain->DataDir; }

// The first file of Files in Dir that another open holds; "" when none.
String FirstInUse(const String& Dir, const std::vector<String>& Files)
{
    for (const String& file : Files)
        if (sharelocks::FileInUse(ResolvePath(Dir + file)))
            return Dir + file;
    return "";
}

// Why the tables in Dir cannot be reindexed, as far as it can be told from outside:
// a table missing or a file held by another open; "" otherwise.
String ReindexObstacle(const String& Dir)
{
    for (const String& table : ClientTableFiles())
        if (!FileExists(Dir + table))
            return "The file " + Dir + table + " does not exist.";
    const String inUse = FirstInUse(Dir, ClientDataFiles());
    return inUse.empty() ? String() : "The file " + inUse + " is in use by another user.";
}

// Reindexes the current client with the user told the outcome; true when done.
bool ReindexWithMessage(const String& ID)
{
    bool done = false;
    try {
        done = DClientDataBase->ReindexClient(ID);
    } catch (const Exception&) {
        done = false;
    }
    if (done) {
        ShowMessage("Re-index complete for - " + ID);
        return true;
    }
    const String why = ReindexObstacle(DClientDataBase->ClientDir(ID));
    ShowMessage(why.empty() ? String("Unable to perform re-index") : "Unable to perform re-index\n" + why);
    return false;
}

// The client whose tables lie in Dir as the user knows it: its ID and, when its
// payer file can be read, the payer's name, as in "09OAKS (OAKRIDGE DENTAL)".
String ClientNamed(const String& Dir, const String& ID, TDaroruTable* Reader)
{
    String name;
    try {
        Reader->Close();
        Reader->SetDatabaseName(Dir);
        Reader->SetTableName(Dir + "CLIENT.DBF");
        Reader->SetExclusive(WordFalse);
        Reader->Open();
        const ScopeExit closeReader([Reader] { Reader->Close(); });
        Reader->First();
        if (!Reader->Eof())
            name = Trim(Reader->FieldByName("NAME1")->AsString());
    } catch (const Exception&) {
        name.clear();
    }
    return name.empty() ? ID : ID + " (" + name + ")";
}

// Enters the restored client, open now, in the pick list: its row is updated or
// added.
void EnterInPickList(const String& ID)
{
    try {
        DClientDataBase->EnterInPickList(ID, DClientDataBase->tblClient->FieldByName("NAME1")->AsString());
        EndPickListNote(ID);
    } catch (const Exception&) {
        ShowMessage("The client " + ID +
                    " was restored, but the client pick list could not be updated.  Use Reconstruct to "
                    "rebuild it.");
    }
}

// What a restore's copy came to.
struct TRestoreCopy {
    // The sources that could not be copied in; none: the restore stands, now or
    // at the client's next opening.
    std::vector<String> NotCopied;
    // The files of Dir not yet replaced or removed: the client's next opening
    // finishes them.
    std::vector<String> Unfinished;
};

// Copies the Files of Root over those of Dir, all or none, and removes Stale from
// Dir with them: each file is copied beside its target first; only when every
// copy is complete and on the disk does a marker name the renames and removals,
// and only then are they done, so that a power cut leaves the old files or, at
// the next opening, the new ones. The marker stays until the new tables' indexes
// are built.
TRestoreCopy CopyAllOrNone(const String& Root, const String& Dir, const std::vector<String>& Files,
                           const std::vector<String>& Stale)
{
    TRestoreCopy result;
    std::vector<String>& failed = result.NotCopied;
    std::vector<String> aside;
    // Until the marker is written, an opening of the client on another
    // workstation takes the copies for leftovers of a cut restore; held, they
    // cannot be removed.
    std::vector<std::unique_ptr<sharelocks::FileClaim>> held;
    for (const String& file : Files) {
        const String temp = Dir + file + PendingCopySuffix;
        held.push_back(std::make_unique<sharelocks::FileClaim>());
        const bool copied = FileExists(Root + file) && CopyFile(Root + file, temp, false);
        if (copied && held.back()->Claim(ResolvePath(temp)) && FileExists(temp))
            aside.push_back(temp);
        else
            failed.push_back(Root + file);
    }
    const TPendingRestore steps {Files, Stale};
    if (failed.empty() && !BeginPendingRestore(Dir, steps))
        for (const String& file : Files)
            failed.push_back(Root + file);
    held.clear();
    if (!failed.empty()) {
        for (const String& temp : aside)
            if (FileExists(temp))
                DeleteFile(temp);
        return result;
    }
    // What cannot be done now stays named in the marker; the client's next
    // opening finishes it.
    result.Unfinished = CompletePendingRestore(Dir, steps);
    return result;
}

// Copies the Files of Root into a new client ID made aside, put in place whole
// once every copy is on the disk: a stop leaves no client, and an ID another
// program made meanwhile refuses it (Refused), its client untouched.
TRestoreCopy CopyIntoNewClient(const String& Root, const String& ID, const std::vector<String>& Files,
                               bool& Refused)
{
    TRestoreCopy result;
    TClientMaking making(ID);
    if (!making.Begin()) {
        result.NotCopied.push_back(making.Dir());
        return result;
    }
    for (const String& file : Files)
        if (!FileExists(Root + file) || !CopyFile(Root + file, making.Dir() + file, false))
            result.NotCopied.push_back(Root + file);
    if (result.NotCopied.empty() && !making.Place()) {
        Refused = making.Refused();
        if (!Refused)
            result.NotCopied.push_back(making.Dir());
    }
    return result;
}

// A back-up set is made in a hidden folder beside its place, "." + ID + ".NEW."
// + six characters, and takes its place in one step; the set it replaces goes
// to ".<ID>.OLD.<six>" on its way out. A back-up folder is so always one set,
// the earlier one or the new one, wherever a stop falls.
String AsideFolderPattern(const String& ID, const char* Kind) { return "." + ID + "." + Kind + ".*"; }

// Empties a set swapped out of Target: its tables and the temporaries of stopped
// copies go; anything else a user kept in the back-up folder moves back into Target.
void EmptyAside(const String& Aside, const String& Target)
{
    const String aside = IncludeTrailingPathDelimiter(Aside);
    for (const String& name : ListFiles(aside, "*", lkAll)) {
        if (!DirectoryExists(Target))
            break;
        const std::vector<String> tables = ClientTableFiles();
        const bool table =
                std::any_of(tables.begin(), tables.end(), [&](const String& t) { return SameText(t, name); });
        if (table || IsLeftTemporary(name) || FileExists(Target + name) || DirectoryExists(Target + name))
            continue;
        if (DirectoryExists(aside + name))
            RenameDir(aside + name, Target + name);
        else
            RenameFile(aside + name, Target + name);
    }
    RemoveDirAndFiles(aside);
}

// What a back-up stopped on the way left beside Root + ID: a set swapped out
// where no new one took its place goes back; every other half-made or
// swapped-out set goes.
void SettleBackUps(const String& Root, const String& ID)
{
    const String target = Root + ID + "/";
    for (const String& name : ListFiles(Root, AsideFolderPattern(ID, "OLD"), lkDirectories))
        if (!DirectoryExists(target))
            RenameDir(Root + name, target);
    // A new set never put in place, or the earlier one a swap left in its place.
    for (const char* kind : {"OLD", "NEW"})
        for (const String& name : ListFiles(Root, AsideFolderPattern(ID, kind), lkDirectories))
            EmptyAside(Root + name, target);
    SyncDirectory(Root);
}

// A folder made anew under Root, hidden, for a set of ID of the given kind; "" on failure.
String NewAsideFolder(const String& Root, const String& ID, const char* Kind)
{
    std::string folder = ToSystemName(ResolvePath(Root) + "." + ID + "." + Kind + ".XXXXXX");
    String made;
    return ::mkdtemp(folder.data()) && FromSystemName(folder, made) ? IncludeTrailingPathDelimiter(made)
                                                                    : String();
}

// Gives the new set's folder the mode and owner of the set it replaces at Target,
// or those of a folder made there plainly: a hidden folder is made its maker's
// alone, and a back-up folder others read stays readable to them.
bool TakeTargetsModeAndOwner(const String& Folder, const String& Target)
{
    const std::string folder = ToSystemName(ResolvePath(Folder));
    struct stat target { };
    if (::stat(ToSystemName(ResolvePath(Target)).c_str(), &target) != 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return ::chmod(folder.c_str(), 0777 & ~mask) == 0;
    }
    // The owner only the super-user can give; failing that the group, where the
    // maker belongs to it. The mode below holds either way.
    [[maybe_unused]] const bool owned = ::chown(folder.c_str(), target.st_uid, target.st_gid) == 0 ||
                                        ::chown(folder.c_str(), static_cast<uid_t>(-1), target.st_gid) == 0;
    return ::chmod(folder.c_str(), target.st_mode & 07777) == 0;
}

// Copies the client's tables from Source into a new hidden folder under Root,
// each synced, and the folder synced; the folder, or "" with what failed and why
// in Failed (and the half-made folder removed).
String MakeBackUpSet(const String& Source, const String& Root, const String& ID, std::vector<String>& Failed)
{
    const auto failed = [&](const String& What) {
        Failed.push_back(What + " failed: " + std::strerror(errno != 0 ? errno : EIO));
    };
    const String folder = NewAsideFolder(Root, ID, "NEW");
    if (folder.empty() || !TakeTargetsModeAndOwner(folder, Root + ID)) {
        if (!folder.empty())
            RemoveDirAndFiles(folder);
        for (const String& file : ClientTableFiles())
            failed(Source + file);
        return "";
    }
    // The tables alone: a restore rebuilds their indexes.
    for (const String& file : ClientTableFiles()) {
        errno = 0;
        if (!FileExists(Source + file) || !CopyFile(Source + file, folder + file, false))
            failed(Source + file);
    }
    if (Failed.empty() && !SyncDirectory(folder))
        failed(folder);
    if (Failed.empty())
        return folder;
    RemoveDirAndFiles(folder);
    return "";
}

// Puts the set in Made in the place of Root + ID in one step, and removes the
// earlier set; false, with the earlier set in its place, when it cannot.
bool SwapInBackUp(const String& Made, const String& Root, const String& ID)
{
    const String target = Root + ID;
    if (!DirectoryExists(target)) {
        if (!RenameDir(Made, target))
            return false;
        SyncDirectory(Root);
        return true;
    }
    if (!ExchangePaths(Made, target)) {
        // A file system that cannot swap two names at once: the earlier set is
        // moved aside first; a stop before the new one is in place finds it there
        // and puts it back.
        const String aside = NewAsideFolder(Root, ID, "OLD");
        if (aside.empty() || !RenameDir(target, aside)) {
            if (!aside.empty())
                RemoveDir(aside);
            return false;
        }
        if (!RenameDir(Made, target)) {
            RenameDir(aside, target);
            return false;
        }
        EmptyAside(aside, target + "/");
        SyncDirectory(Root);
        return true;
    }
    EmptyAside(Made, target + "/");
    SyncDirectory(Root);
    return true;
}

// Opens File of Dir shared on Reader, closed again by the caller.
void OpenBackedUp(TDaroruTable* Reader, const String& Dir, const String& File)
{
    Reader->Close();
    Reader->SetDatabaseName(Dir);
    Reader->SetTableName(Dir + File);
    Reader->SetTableType(ttSXFOX);
    Reader->SetExclusive(WordFalse);
    Reader->Open();
}

// Why the tables of a back-up in Dir are not of one moment, as far as they tell:
// payments that name no recipient of the back-up; "" when they agree.
String MixedBackUpProblem(const String& Dir, TDaroruTable* Reader)
{
    std::set<String> recipients;
    int orphans = 0;
    String example;
    try {
        OpenBackedUp(Reader, Dir, "EMPLOYEE.DBF");
        const ScopeExit closeReader([Reader] { Reader->Close(); });
        for (Reader->First(); !Reader->Eof(); Reader->Next())
            recipients.insert(Trim(Reader->FieldByName("ID")->AsString()));
        Reader->Close();
        OpenBackedUp(Reader, Dir, "TOTTRANS.DBF");
        for (Reader->First(); !Reader->Eof(); Reader->Next()) {
            const String id = Trim(Reader->FieldByName("EMP_ID")->AsString());
            if (recipients.count(id) == 0 && ++orphans == 1)
                example = id;
        }
    } catch (const Exception& E) {
        return "its tables cannot be read (" + E.Message() + ")";
    }
    if (orphans == 0)
        return "";
    return std::to_string(orphans) + (orphans == 1 ? " payment names" : " payments name") +
           " a recipient the back-up does not hold (" + (example.empty() ? String("none") : example) + ")";
}

}  // namespace

bool ChooseDirectory(const String& Title, const String& Typed, String& Dir)
{
    auto* dialog = Construct<TFPathDialog>(Application.operator->());
    const ScopeExit freeDialog([dialog] { dialog->Free(); });
    dialog->Label4->SetCaption(Title);
    dialog->Edit2->SetText(dialog->DirectoryListBox1->Directory());
    dialog->Edit1->SetText(Typed);
    if (dialog->ShowModal() != mrOk)
        return false;
    Dir = IncludeTrailingPathDelimiter(NormalizePath(FMain->DialogResult));
    return true;
}

void ReindexCurrentClient()
{
    const String id = User()->ClientID;
    if (id.empty()) {
        ShowMessage("A current client has not been selected.");
        return;
    }
    DClientDataBase->CloseClient();
    const ScopeExit reopen([] { DClientDataBase->OpenClient(); });
    ReindexWithMessage(id);
}

void ReconstructClientList(TCustomForm* Form, TDaroruTable* Reader)
{
    const String caption = Form->Caption();
    const bool listWasOpen = DClientDataBase->tblClientList->Active();
    const ScopeExit restore([&] {
        if (listWasOpen && !DClientDataBase->tblClientList->Active())
            DClientDataBase->OpenClientList();
        else if (!listWasOpen)
            DClientDataBase->CloseClientList();
        DClientDataBase->OpenClient();
        Form->SetCaption(caption);
    });
    Form->SetCaption("Scrolling through data path for valid client directories");
    const std::vector<String> names = ListFiles(DataDir(), "*.", lkDirectories);
    DClientDataBase->CloseClient();
    Form->SetCaption("Adding found clients to client picklist");
    std::vector<String> skipped;
    String failure;
    const TListReplacement rebuilt = DClientDataBase->RebuildClientList(
            Reader, names, [Form](const String& Name) { Form->SetCaption("Adding - " + Name); }, skipped,
            failure);
    if (rebuilt != TListReplacement::Done) {
        ShowMessage(ClientListReplacementMessage(rebuilt, failure));
        return;
    }
    String finished = "Client List Reconstruct Finished.";
    if (!skipped.empty()) {
        finished += "\n\nThese directories were left out: their names are no client IDs or their client file "
                    "cannot be read:";
        for (const String& name : skipped)
            finished += "\n" + name;
    }
    ShowMessage(finished);
}

void BackupClient()
{
    if (User()->ClientID.empty()) {
        ShowMessage("A current client is not active to backup.");
        return;
    }
    String root;
    if (ChooseDirectory("Select Data Path To Backup Files To", "", root))
        BackupClientTo(root);
}

void BackupClientTo(const String& Root)
{
    const String id = User()->ClientID;
    if (id.empty()) {
        ShowMessage("A current client is not active to backup.");
        return;
    }
    const String root = IncludeTrailingPathDelimiter(NormalizePath(Root));
    DClientDataBase->CloseClient();
    const ScopeExit reopen([] { DClientDataBase->OpenClient(); });
    const String source = DClientDataBase->ClientDir(id);
    const String target = root + id + "/";
    // The tables are held for this workstation alone while they are copied, so the
    // copy is of one moment.
    std::vector<std::unique_ptr<sharelocks::FileClaim>> claims;
    for (const String& file : ClientDataFiles()) {
        claims.push_back(std::make_unique<sharelocks::FileClaim>());
        if (!claims.back()->Claim(ResolvePath(source + file))) {
            ShowMessage("The client " + id + " is in use on another workstation.  Nothing was backed up.");
            return;
        }
    }
    if (!ForceDirectories(root)) {
        ShowMessage("Unable to create the directory " + root + ".  Nothing was backed up.");
        return;
    }
    SettleBackUps(root, id);
    const bool hadBackUp = DirectoryExists(target);
    std::vector<String> failed;
    const String made = MakeBackUpSet(source, root, id, failed);
    if (made.empty()) {
        for (const String& file : failed)
            ShowMessage("Back up of " + file + ".");
        ShowMessage(hadBackUp ? "Nothing was changed in " + target + ": it holds the earlier back-up still."
                              : "No back-up of " + id + " was made in " + root + ".");
        return;
    }
    if (!SwapInBackUp(made, root, id)) {
        RemoveDirAndFiles(made);
        ShowMessage("Back up of " + source + " failed: the new back-up could not take the place of " +
                    target + ".  " +
                    (hadBackUp ? "It holds the earlier back-up still." : "No back-up was made."));
        return;
    }
    ShowMessage("Back up complete");
}

void RestoreClient(TDaroruTable* Reader)
{
    String root;
    if (ChooseDirectory("Select Data Path To Restore Files From", "", root))
        RestoreClientFrom(root, Reader);
}

void RestoreClientFrom(const String& Root, TDaroruTable* Reader)
{
    const String root = IncludeTrailingPathDelimiter(NormalizePath(Root));
    if (!FileExists(root + "CLIENT.DBF")) {
        ShowMessage("A valid client was not found at the selected path.  No restoration took place.");
        return;
    }
    String id;
    {
        Reader->Close();
        Reader->SetDatabaseName(root);
        Reader->SetTableName(root + "CLIENT.DBF");
        Reader->SetExclusive(WordFalse);
        Reader->Open();
        const ScopeExit closeReader([Reader] { Reader->Close(); });
        // Compared with the program's own client layout, so that a restore works with
        // no client open too.
        if (Reader->FieldCount() != static_cast<int>(ClientSchema.Fields.size())) {
            ShowMessage("The client file at the selected path is not a client file of this program.  "
                        "No restoration took place.");
            return;
        }
        Reader->First();
        id = UpperCase(Trim(Reader->FieldByName("ID")->AsString()));
    }
    // The back-up's directory and its payer record name the client it holds. Where
    // they differ, the user says which client to restore into: the directory's name
    // is proposed when it has the shape Back Up gives it (the year-end update copies
    // the payer record, ID included, into the new year's client, so the ID may name
    // the old year), the payer's ID otherwise (a copy renamed by hand).
    const String backupDir = ExtractFileName(ExcludeTrailingPathDelimiter(root));
    const bool namedAsBackUpNames = IsValidID(backupDir) && UpperCase(backupDir) == backupDir;
    if (id.empty() && namedAsBackUpNames) {
        id = backupDir;
    } else if (UpperCase(backupDir) != id) {
        String chosen = namedAsBackUpNames ? backupDir : id;
        const String holds = id.empty() ? " names no client." : " holds the client " + id + ".";
        GetFileID("The back-up in " + backupDir + holds + "  Restore it into client ID", &chosen);
        id = UpperCase(Trim(chosen));
        if (id.empty()) {
            ShowMessage("A client ID was not entered.  No restoration took place.");
            return;
        }
    }
    // The ID names the directory the files go to.
    if (!IsValidID(id)) {
        ShowMessage(UnusableIDMessage(id, "No restoration took place."));
        return;
    }
    const String dir = DClientDataBase->ClientDir(id);
    const bool existed = FileExists(dir + "CLIENT.DBF");
    if (existed &&
        !AskYesNo("Client files already exist.  By continuing you will overwrite all existing data for " +
                  ClientNamed(dir, id, Reader) + " at the selected path location.  Do you want to continue?"))
        return;
    // Nothing is overwritten unless every table of the back-up is there.
    std::vector<String> files, missing;
    for (const String& file : ClientTableFiles()) {
        files.push_back(file);
        if (!FileExists(root + file))
            missing.push_back(root + file);
    }
    for (const String& file : missing)
        ShowMessage("Unable to restore " + file);
    if (!missing.empty())
        return;
    // Tables of different moments (copied by hand, or from a back-up an older
    // build left half made) would put payments in without their recipients.
    if (const String mixed = MixedBackUpProblem(root, Reader); !mixed.empty()) {
        ShowMessage("The back-up in " + root + " is not of one moment: " + mixed +
                    ".  No restoration took place.");
        return;
    }

    DClientDataBase->CloseClient();
    const String previous = User()->ClientID;
    bool restored = false;
    const ScopeExit reopen([&] {
        if (!restored)
            User()->ClientID = previous;
        DClientDataBase->OpenClient();
    });
    const String inUse = FirstInUse(dir, ClientDataFiles());
    if (!inUse.empty()) {
        ShowMessage("The client " + id + " is in use on another workstation.  No restoration took place.");
        return;
    }
    // An ID with nothing there yet gets the client made aside and put in place
    // whole; the old index files of one that is there describe the old tables,
    // and a journal left by a write the old tables never finished would be
    // rolled back onto the restored ones.
    const bool newClient = !DirectoryExists(dir) || ListFiles(dir, "*", lkAll).empty();
    std::vector<String> stale = ClientIndexFiles();
    for (const String& file : ClientJournalFiles())
        stale.push_back(file);
    bool refused = false;
    const TRestoreCopy copy =
            newClient ? CopyIntoNewClient(root, id, files, refused) : CopyAllOrNone(root, dir, files, stale);
    if (refused) {
        ShowMessage("The client " + id +
                    " was made by another program meanwhile.  No restoration took place.");
        return;
    }
    for (const String& file : copy.NotCopied)
        ShowMessage("Unable to restore " + file);
    if (!copy.NotCopied.empty()) {
        ShowMessage(newClient ? "No restoration took place: nothing of " + id + " was made."
                              : "No restoration took place: " + id + " keeps its tables as they were.");
        return;
    }
    // From here the back-up's tables are the client's: what is left undone the
    // client's opening finishes.
    User()->ClientID = id;
    restored = true;
    if (!copy.Unfinished.empty()) {
        DClientDataBase->OpenClient();
        if (!DClientDataBase->tblClient->Active()) {
            // The opening has said why; the client chosen before comes back.
            User()->ClientID = previous;
            ShowMessage("The tables of " + id + " were copied in, but " + copy.Unfinished.front() +
                        " could not be replaced yet.  The restore is finished when " + id +
                        " is chosen again with Change Client.");
            return;
        }
    } else if (!ReindexWithMessage(id)) {
        // The restore stands; what is left of it, the indexes, the client's next
        // opening builds.
        ShowMessage("The tables of " + id +
                    " were restored, but their indexes could not be built yet.  They are "
                    "built when " +
                    id + " is next opened.");
        return;
    } else {
        EndPendingRestore(dir);
    }
    DClientDataBase->OpenClient();
    if (!DClientDataBase->tblClient->Active())
        return;
    ShowMessage("Restoration for " + id + " complete");
    EnterInPickList(id);
}
