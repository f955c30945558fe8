#pragma once
// Clients that are being made (a year-end update's new client, a new client)
// and those a stopped making left half made: the marker their directory holds
// meanwhile, and their removal.

#include <memory>
#include <vector>

#include "platform/rtl/types.h"

namespace sharelocks {
class FileClaim;
}

// The markers in a client's directory while the client is made: written before
// anything else goes there, removed once the client stands, held open for the
// making's run. A directory with a marker nobody holds is a client whose making
// stopped in the middle (killed, a power cut) and left it half made. Such a
// client is neither listed nor opened; the next start, or the next making of
// the same ID, removes it.
extern const char* const YearEndMarker;    // "YEAREND.PND"
extern const char* const NewClientMarker;  // "NEWCLIENT.PND"

// The marker the client directory Dir holds, or nullptr when it holds none.
const char* MakingMarkerIn(const String& Dir);
// Whether the client ID's directory (under the data directory) holds a marker.
bool HalfMadeByYearEnd(const String& ID);
bool BeingMade(const String& ID);

// One making of the client ID in this program: Begin writes the marker (making
// the directory when it is missing) and holds it; Finish removes it, on the disk,
// once the client stands. A making that does not finish takes away what it made
// when it ends. This program opens the client it makes; no other program does.
class TClientMaking {
public:
    TClientMaking(const String& ID, const char* Marker);
    ~TClientMaking();
    TClientMaking(const TClientMaking&) = delete;
    TClientMaking& operator=(const TClientMaking&) = delete;

    // False when the directory or the marker cannot be made.
    bool Begin();
    // False when the marker cannot be removed: the client is then taken away.
    bool Finish();
    // Takes away what the making made, its marker last; false when something of
    // it stays (the next start removes it then). What the making opened must be
    // closed first.
    bool Abandon();
    // Whether this program is making the client ID now.
    static bool MadeHere(const String& ID);

private:
    String FID;
    const char* FMarker;
    std::unique_ptr<sharelocks::FileClaim> FClaim;
    bool FBegun = false;
};

// Removes the files of the half-made client ID, its marker last, its directory
// when nothing else is left there, and its pick-list row. False, with the marker
// kept, when a running making holds it or a file cannot be removed.
bool RemoveHalfMadeClient(const String& ID);

// What an earlier making left half made of the client ID goes, the user told;
// false, told that Aborted, when a making elsewhere holds it or it cannot go.
bool RemoveEarlierMaking(const String& ID, const String& Aborted);

struct THalfMadeClient {
    String ID;
    const char* Marker;
};
// Removes every half-made client of the data directory; those removed.
std::vector<THalfMadeClient> RemoveHalfMadeClients();
// The message that names a half-made client removed.
String HalfMadeClientRemovedMessage(const String& ID, const char* Marker = YearEndMarker);
// The message of a client that is being made, or was left half made, when it is
// chosen or opened; Outcome says what was done instead.
String BeingMadeMessage(const String& ID, const String& Outcome);
