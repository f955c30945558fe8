#pragma once
// Names on disk are UTF-8, as every Linux desktop makes them; the program's text
// is Windows-1252. Every path the program hands the system passes ToSystemName,
// and every name the system hands back passes FromSystemName: nowhere else is a
// file name converted.

#include <string>

#include "platform/rtl/types.h"

// The file system's (UTF-8) name of a path in the program's text. Every byte has
// its character, so this never fails.
std::string ToSystemName(const String& Path);
// The program's text of a name the system gave. False (Text untouched) when the
// name is not valid UTF-8 or holds a character Windows-1252 cannot spell: the
// program can neither show such a name nor hand it back.
bool FromSystemName(const std::string& Name, String& Text);
