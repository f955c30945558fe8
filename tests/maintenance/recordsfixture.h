#pragma once
// A client's table file as an independent reader, python3-dbfread, finds it on disk.

#include <vector>

#include "platform/rtl/types.h"

// The named fields of every record of the DBF file at Path that is not deleted, in the
// file's order: each trimmed, joined by "|", the text in UTF-8.
std::vector<String> RecordsOnDisk(const String& Path, const std::vector<String>& Fields);
