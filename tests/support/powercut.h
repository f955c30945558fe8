#pragma once
// Stops and power cuts simulated from the engine's own writes. A process run
// with XBE_STOP_AT_WRITE=n is killed before its n-th write; one run with
// XBE_WRITE_LOG=path records every write, cut, sync, creation and removal of
// its table files there (platform/xbengine/tablefile.h). From the record the
// files of one directory are rebuilt as a disk may have kept them at a power
// cut after any of its events:
//   per file: each file keeps a prefix of its writes since its last sync;
//   per page: each 4 KiB page of a file holds one of its versions since the
//             file's last sync, and the file one of its lengths since then.

#include <cstddef>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace powercut {

using Bytes = std::vector<unsigned char>;

struct Event {
    char Kind = 0;  // W write, T cut, S sync, C creation, U removal
    std::string File;
    long long Offset = 0;  // of a write; the length of a cut
    Bytes Data;
};

// A run's events, and after which of them each call of the work returned
// (the work writes "M" to the log after a call, "M C" after a commit).
struct Recording {
    std::vector<Event> Events;
    std::vector<std::size_t> Returned;  // events before the return
    std::vector<bool> Committed;        // the call was a commit
};

Recording ReadRecording(const std::string& path);

// The files of a directory by name; nullopt for one that does not exist.
using FileState = std::optional<Bytes>;
using Files = std::map<std::string, FileState>;

void Apply(const Event& event, FileState& file);
Files ReadFiles(const std::string& directory);
// Writes the files that exist into an empty directory made anew.
void WriteFiles(const Files& files, const std::string& directory);

// The files after the first count events, every write kept.
Files Replayed(const Files& base, const Recording& run, std::size_t count);

enum class Model { PerFile, PerPage };
// The files a power cut after the first count events may leave.
Files Cut(const Files& base, const Recording& run, std::size_t count, Model model, std::mt19937& random);

// Runs the program with its arguments, killed before its write stopAt (0:
// never) and recording its writes to writeLog (empty: none); true when it
// ran to its end and exited 0, false when it was stopped. Anything else is
// a test failure.
bool RunStopped(const std::vector<std::string>& command, long stopAt, const std::string& writeLog = {});

}  // namespace powercut
