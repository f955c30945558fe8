#include "app/clientmaking.h"

#include <unistd.h>

#include "app/clientdatabase.h"
#include "app/mainform.h"
#include "platform/rtl/fileops.h"

const char* const PickListNote = ".totamund-unlisted";

namespace {

const String MakingMark = ".totamund-making-";

String DataDir() { return FMain->DataDir; }

// This computer's part of a making folder's name.
String MakerOfThisComputer(long Pid) { return FMain->ComputerName + "-" + std::to_string(Pid); }

// The process of this computer that made the folder Name; 0 for a folder of
// another computer's making, or one that is no making folder at all.
long MakerHere(const String& Name)
{
    const size_t mark = Name.find(MakingMark);
    if (Name.empty() || Name[0] != '.' || mark == String::npos || mark < 2)
        return 0;
    const String maker = Name.substr(mark + MakingMark.size());
    const size_t dash = maker.rfind('-');
    if (dash == String::npos || maker.substr(0, dash) != FMain->ComputerName || dash + 1 == maker.size())
        return 0;
    long pid = 0;
    for (size_t i = dash + 1; i < maker.size(); ++i) {
        if (maker[i] < '0' || maker[i] > '9' || pid > 100000000)
            return 0;
        pid = pid * 10 + (maker[i] - '0');
    }
    return pid;
}

}  // namespace

TClientMaking::TClientMaking(const String& ID)
    : FID(ID), FDir(DataDir() + "." + ID + MakingMark + MakerOfThisComputer(::getpid()) + "/")
{
}

TClientMaking::~TClientMaking() { Abandon(); }

bool TClientMaking::Begin()
{
    // What an earlier making of this process could not take away is its own.
    if (DirectoryExists(FDir) && !RemoveDirAndFiles(FDir))
        return false;
    FBegun = CreateDir(FDir);
    return FBegun;
}

bool TClientMaking::Place()
{
    FRefused = false;
    const String target = DataDir() + FID;
    if (!CreateEmptyFile(FDir + PickListNote) || !SyncDirectory(FDir)) {
        Abandon();
        return false;
    }
    if (!PlaceDirectory(FDir, target)) {
        FRefused = DirectoryExists(target);
        Abandon();
        return false;
    }
    FBegun = false;
    // Once placed the client stands; a name not yet on the disk at a power cut
    // leaves the folder, which a later start takes for an abandoned making.
    SyncDirectory(DataDir());
    return true;
}

bool TClientMaking::Abandon()
{
    if (!FBegun)
        return true;
    FBegun = false;
    return RemoveDirAndFiles(FDir);
}

void RemoveAbandonedMakings()
{
    bool removed = false;
    for (const String& name : ListFiles(DataDir(), ".*", lkDirectories))
        if (const long maker = MakerHere(name); maker > 0 && !ProcessRuns(maker))
            removed = RemoveDirAndFiles(DataDir() + name) || removed;
    if (removed)
        SyncDirectory(DataDir());
}

std::vector<String> ClientsAwaitingTheirRow()
{
    std::vector<String> waiting;
    for (const String& name : ListFiles(DataDir(), "*.", lkDirectories))
        if (IsValidID(name) && FileExists(DataDir() + name + "/" + PickListNote) &&
            FileExists(DataDir() + name + "/CLIENT.DBF"))
            waiting.push_back(name);
    return waiting;
}

bool EndPickListNote(const String& ID)
{
    const String dir = DataDir() + ID + "/";
    return !FileExists(dir + PickListNote) || (DeleteFile(dir + PickListNote) && SyncDirectory(dir));
}
