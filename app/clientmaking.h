#pragma once
// A client made aside and put in place whole. New, the year-end update and a
// Restore into a new ID build the client's tables in a hidden folder of their
// own beside the clients, "." + ID + ".totamund-making-" + computer + "-" +
// process number, sync it, and give it the client's name in one step; an ID
// that is there already (another program made it meanwhile) refuses the folder.
// So no client is ever half made under its name, and nothing under a client's
// name is taken away for looking half made: a start removes only such folders
// whose maker, a process of this computer, is gone.
//
// The placed client holds a note, PickListNote, until its pick-list row is in:
// a stop between the two leaves a whole client the next start lists. A note
// found in any client's folder does no more than that.

#include <vector>

#include "platform/rtl/types.h"

extern const char* const PickListNote;  // ".totamund-unlisted"

// One making of the client ID by this program.
class TClientMaking {
public:
    explicit TClientMaking(const String& ID);
    // Takes away what was made, unless it was placed.
    ~TClientMaking();
    TClientMaking(const TClientMaking&) = delete;
    TClientMaking& operator=(const TClientMaking&) = delete;

    // Makes the folder, empty; false when it cannot.
    bool Begin();
    // The folder the client is made in, ending with "/".
    const String& Dir() const { return FDir; }
    // Writes the pick-list note, syncs the folder and gives it the client's
    // name. False when any step fails or the ID is there already (Refused):
    // what was made is then taken away, and nothing of the ID is touched.
    bool Place();
    // Whether the last Place found the ID there already.
    bool Refused() const { return FRefused; }
    // Takes away what was made, when it was not placed; false when something of
    // it stays (a later start removes it).
    bool Abandon();

private:
    String FID;
    String FDir;
    bool FBegun = false;
    bool FRefused = false;
};

// Removes the making folders of the data directory whose maker, a process of
// this computer, is gone; a making of another computer is left to it.
void RemoveAbandonedMakings();
// The clients of the data directory whose pick-list note says their row may be
// missing.
std::vector<String> ClientsAwaitingTheirRow();
// The client's row is in: its note goes. False when it cannot be removed.
bool EndPickListNote(const String& ID);
