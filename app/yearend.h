#pragma once
// The year-end update (the main menu's "YEU" command, TFTotStart::KVButton7Click)
// and the rebuild of the client pick list from the data directory, which other
// commands that add or remove whole clients use as well.

#include <functional>
#include <vector>

#include "tables/drodset.h"

// Makes the pick list anew with one row per sub-directory of the data directory
// that holds a CLIENT.DBF, in name order: ID the directory's name, NAME the payer's
// NAME1, PATH the data directory followed by the name. Reader reads each payer
// table. Status is told each name as it is added. The current client is closed
// first and opened again at the end. False, with the list untouched, when the
// list's files are in use.
bool RebuildClientList(TDaroruTable* Reader, const std::function<void(const String& Step)>& Status);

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
