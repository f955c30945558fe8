#pragma once
// The year-end update (the main menu's "YEU" command, TFTotStart::KVButton7Click)
// and the removal of a new client an update stopped in the middle left half made.

#include <functional>
#include <vector>

#include "tables/drodset.h"

// The marker in the new client's directory while a year-end update makes it: written
// before anything else goes there, removed once the update is done, held open for
// the update's run. A directory with a marker nobody holds is a client an update
// stopped in the middle of (killed, a power cut) left half made.
extern const char* const YearEndMarker;  // "YEAREND.PND"

// Whether the client ID's directory holds a year-end update's marker.
bool HalfMadeByYearEnd(const String& ID);
// Removes the files of the half-made client ID, its marker last, its directory when
// nothing else is left there, and its pick-list row. False, with the marker kept,
// when a running update holds it or a file cannot be removed.
bool RemoveHalfMadeClient(const String& ID);
// Removes every half-made client of the data directory; the IDs of those removed.
std::vector<String> RemoveHalfMadeClients();
// The message that names a half-made client removed.
String HalfMadeClientRemovedMessage(const String& ID);
