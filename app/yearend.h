#pragma once
// The year-end update (the main menu's "YEU" command, TFTotStart::KVButton7Click)
// makes its new client under the year-end marker; a new client it left half made
// is removed as halfmadeclients.h says.

#include "app/halfmadeclients.h"
