#include "app/halfmadeclients.h"

#include <cstdio>
#include <set>

#include "app/clientdatabase.h"
#include "app/mainform.h"
#include "platform/rtl/filenames.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sharelocks.h"
#include "platform/rtl/strutils.h"
#include "platform/vcl/dialogs/dialogs.h"

const char* const YearEndMarker = "YEAREND.PND";
const char* const NewClientMarker = "NEWCLIENT.PND";

namespace {

// The clients this program is making now.
std::set<String>& MadeHere()
{
    static std::set<String> ids;
    return ids;
}

String DirOf(const String& ID) { return FMain->DataDir + ID + "/"; }

// The files a making puts in the client's directory.
std::vector<String> MadeFiles()
{
    std::vector<String> files = ClientDataFiles();
    for (const String& journal : ClientJournalFiles())
        files.push_back(journal);
    return files;
}

// Drops the client's row from the pick list, when the list has one.
void DropPickListRow(const String& ID)
{
    if (!FileExists(FMain->ProgramDir + "CLIENTLIST.DBF"))
        return;
    TDaroruTable* list = DClientDataBase->tblClientList;
    const bool wasOpen = list->Active();
    try {
        if (!wasOpen)
            DClientDataBase->OpenClientList();
        // The row of a client being made is hidden from the list's readers.
        const bool filtered = list->Filtered();
        list->SetFiltered(false);
        const ScopeExit close([&] {
            if (!wasOpen)
                DClientDataBase->CloseClientList();
            else
                list->SetFiltered(filtered);
        });
        for (list->First(); !list->Eof();) {
            if (Trim(list->FieldByName("ID")->AsString()) == ID)
                list->Delete();
            else
                list->Next();
        }
    } catch (const Exception&) {
        // Reconstruct (configuration) makes the list again.
    }
}

// Removes the files a making puts in the client ID's directory, the temporaries
// of its stopped copies, its marker last, then the directory when nothing else
// is left there and the client's pick-list row. False when a file cannot be
// removed.
bool RemoveMadeClient(const String& ID)
{
    const String dir = DirOf(ID);
    for (const String& file : MadeFiles())
        if (FileExists(dir + file) && !DeleteFile(dir + file))
            return false;
    if (!RemoveLeftTemporaries(dir) || !SyncDirectory(dir))
        return false;
    for (const char* marker : {YearEndMarker, NewClientMarker})
        if (FileExists(dir + marker) && (!DeleteFile(dir + marker) || !SyncDirectory(dir)))
            return false;
    if (ListFiles(dir, "*", lkAll).empty())
        RemoveDir(dir);
    SyncDirectory(FMain->DataDir);
    DropPickListRow(ID);
    return true;
}

}  // namespace

const char* MakingMarkerIn(const String& Dir)
{
    for (const char* marker : {YearEndMarker, NewClientMarker})
        if (FileExists(Dir + marker))
            return marker;
    return nullptr;
}

bool HalfMadeByYearEnd(const String& ID) { return FileExists(DirOf(ID) + YearEndMarker); }

bool BeingMade(const String& ID) { return MakingMarkerIn(DirOf(ID)) != nullptr; }

TClientMaking::TClientMaking(const String& ID, const char* Marker) : FID(ID), FMarker(Marker) { }

TClientMaking::~TClientMaking() { Abandon(); }

bool TClientMaking::Abandon()
{
    if (!FBegun)
        return true;
    FBegun = false;
    FClaim.reset();
    ::MadeHere().erase(FID);
    return RemoveMadeClient(FID);
}

bool TClientMaking::Begin()
{
    const String dir = DirOf(FID);
    if (!DirectoryExists(dir) && !CreateDir(dir))
        return false;
    // Another making's marker, or one left half made, is not this one's to take.
    if (MakingMarkerIn(dir))
        return false;
    // The marker is on the disk, and held, before anything of the client is. It
    // is held before it has its name, so that no other program ever finds it
    // unheld while this one runs: made aside, claimed, then named.
    const String aside = CreateTemporaryBeside(dir + FMarker);
    if (aside.empty())
        return false;
    FClaim = std::make_unique<sharelocks::FileClaim>();
    if (!FClaim->Claim(aside) ||
        std::rename(ToSystemName(aside).c_str(), ToSystemName(ResolvePath(dir) + FMarker).c_str()) != 0) {
        FClaim.reset();
        DeleteFile(aside);
        return false;
    }
    FBegun = true;
    ::MadeHere().insert(FID);
    return SyncDirectory(dir) && SyncDirectory(FMain->DataDir);
}

bool TClientMaking::Finish()
{
    const String dir = DirOf(FID);
    FClaim.reset();
    if (!DeleteFile(dir + FMarker) || !SyncDirectory(dir) || !SyncDirectory(FMain->DataDir))
        return false;
    FBegun = false;
    ::MadeHere().erase(FID);
    return true;
}

bool TClientMaking::MadeHere(const String& ID) { return ::MadeHere().count(ID) > 0; }

bool RemoveHalfMadeClient(const String& ID)
{
    const String dir = DirOf(ID);
    // Held, the marker keeps a running making's client from being taken apart.
    for (const char* marker : {YearEndMarker, NewClientMarker}) {
        auto claim = std::make_unique<sharelocks::FileClaim>();
        if (FileExists(dir + marker) && !claim->Claim(ResolvePath(dir + marker)))
            return false;
    }
    return RemoveMadeClient(ID);
}

bool RemoveEarlierMaking(const String& ID, const String& Aborted)
{
    const char* marker = MakingMarkerIn(DirOf(ID));
    if (!marker)
        return true;
    if (!RemoveHalfMadeClient(ID)) {
        ShowMessage(BeingMadeMessage(ID, Aborted));
        return false;
    }
    ShowMessage(HalfMadeClientRemovedMessage(ID, marker));
    return true;
}

std::vector<THalfMadeClient> RemoveHalfMadeClients()
{
    std::vector<THalfMadeClient> removed;
    for (const String& name : ListFiles(FMain->DataDir, "*.", lkDirectories)) {
        if (!IsValidID(name))
            continue;
        const String dir = DirOf(name);
        if (const char* marker = MakingMarkerIn(dir)) {
            if (RemoveHalfMadeClient(name))
                removed.push_back({name, marker});
        } else if (!ListFiles(dir, ".*.PND.*").empty()) {
            // A making stopped before its marker had its name began nothing else.
            RemoveLeftTemporaries(dir);
            if (ListFiles(dir, "*", lkAll).empty())
                RemoveDir(dir);
        }
    }
    return removed;
}

String HalfMadeClientRemovedMessage(const String& ID, const char* Marker)
{
    if (Marker == NewClientMarker)
        return "The making of the new client " + ID +
               " stopped before it was finished.  What it had made of " + ID +
               " was removed; create it again to make it.";
    return "A year-end update into " + ID + " stopped before it was finished.  What it had made of " + ID +
           " was removed; run the year-end update again to make it.";
}

String BeingMadeMessage(const String& ID, const String& Outcome)
{
    return "The client " + ID +
           " is being made on another workstation, or its making stopped before it was finished; it is not "
           "a client yet.  " +
           Outcome;
}
