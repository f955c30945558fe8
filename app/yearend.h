#pragma once
// The year-end update (the main menu's "YEU" command, TFTotStart::KVButton7Click)
// makes its new client aside and puts it in place whole, as clientmaking.h says.

#include "app/clientmaking.h"
