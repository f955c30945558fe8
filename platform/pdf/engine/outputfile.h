#pragma once
// Where a finished PDF goes: the file a name stands for, symbolic links
// followed, written whole beside it and moved into its place, so that the file
// is either what it was or the new PDF, and never anything but a regular file.

#include <functional>
#include <string>

struct TOutputTarget {
    std::string Path;     // the name with its symbolic links followed
    std::string Problem;  // why it cannot be written; empty when it can
};

TOutputTarget OutputTarget(const std::string& Name);

// Writes Path anew through Write, which is given a descriptor of a new file of
// its own in Path's directory and returns false on a failure; the old file
// stays as it was unless the whole new one was written. Returns the reason of
// a failure, or "" on success.
std::string ReplaceWhole(const std::string& Path, const std::function<bool(int Descriptor)>& Write);
