/*
 * Turns the engine's write log into file contents. ReadRecording parses the log into events and
 * the points where calls returned. Apply plays one event on one file's state, and Replayed plays a
 * prefix of events over a base set of files with every write kept. Cut plays the same prefix but
 * keeps each file's versions since its last sync, then draws the surviving contents from them at
 * random. ReadFiles and WriteFiles move a set of files between disk and memory, and RunStopped
 * forks the program under the environment variables that make it stop or log.
 */
#include "tests/support/powercut.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace powercut {

namespace {
constexpr std::size_t DiskPage = 4096;
}

Recording ReadRecording(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Recording recording;
    std::size_t at = 0;
    // Each line is a kind letter followed by its fields; a W line's raw data follows its newline
    // for the given length, so at skips past that data before the next line is parsed.
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        std::istringstream line(text.substr(at, end - at));
        at = end + 1;
        Event event;
        line >> event.Kind;
        if (event.Kind == 'M') {
            std::string commit;
            line >> commit;
            // Returned holds how many events came before this M, so the events before index
            // Returned[k] are those written before call k returned.
            recording.Returned.push_back(recording.Events.size());
            recording.Committed.push_back(commit == "C");
            continue;
        }
        std::string path;
        line >> path >> event.Offset;
        // Only the file name is kept, so events match the keys ReadFiles gives a directory's
        // files.
        event.File = std::filesystem::path(path).filename();
        if (event.Kind == 'W') {
            std::size_t length = 0;
            line >> length;
            event.Data.assign(text.begin() + long(at), text.begin() + long(at + length));
            at += length;
        }
        recording.Events.push_back(std::move(event));
    }
    return recording;
}

void Apply(const Event& event, FileState& file)
{
    switch (event.Kind) {
    case 'C': file = Bytes(); break;
    case 'U': file.reset(); break;
    case 'T':
        if (file)
            file->resize(std::size_t(event.Offset));
        break;
    case 'W':
        if (!file)
            file = Bytes();
        // Example: writing 3 bytes at offset 5 into a 2-byte file grows it to 8 bytes, with bytes
        // 2 to 4 staying zero.
        if (file->size() < event.Data.size() + std::size_t(event.Offset))
            file->resize(event.Data.size() + std::size_t(event.Offset));
        std::copy(event.Data.begin(), event.Data.end(), file->begin() + event.Offset);
        break;
    default: break;
    }
}

Files ReadFiles(const std::string& directory)
{
    Files files;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename()] = Bytes(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

void WriteFiles(const Files& files, const std::string& directory)
{
    // The old directory goes first, so no file absent from files survives there.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    for (const auto& [name, bytes] : files)
        if (bytes)
            std::ofstream(std::filesystem::path(directory) / name, std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
}

Files Replayed(const Files& base, const Recording& run, std::size_t count)
{
    Files files = base;
    for (std::size_t i = 0; i < count; ++i)
        Apply(run.Events[i], files[run.Events[i].File]);
    return files;
}

Files Cut(const Files& base, const Recording& run, std::size_t count, Model model, std::mt19937& random)
{
    // Each file's versions since its last sync: [0] the synced one.
    std::map<std::string, std::vector<FileState>> versions;
    for (const auto& [name, state] : base)
        versions[name] = {state};
    for (std::size_t i = 0; i < count; ++i) {
        const Event& event = run.Events[i];
        std::vector<FileState>& chain = versions[event.File];
        // A file not in base starts as absent, as it was at the last sync before the run.
        if (chain.empty())
            chain.push_back(std::nullopt);
        FileState next = chain.back();
        Apply(event, next);
        // Apply leaves a sync's state unchanged, so the chain restarts from the current contents
        // as its new synced version.
        if (event.Kind == 'S')
            chain = {next};
        else
            chain.push_back(next);
    }
    Files cut;
    for (auto& [name, chain] : versions) {
        auto pick = [&] {
            return chain[std::uniform_int_distribution<std::size_t>(0, chain.size() - 1)(random)];
        };
        if (model == Model::PerFile) {
            cut[name] = pick();
            continue;
        }
        // One draw fixes the length, and an absent draw leaves the file absent. Example: a
        // 10000-byte draw gives pages at 0, 4096 and 8192, the last covering bytes 8192 to 9999.
        // Each page comes from its own draw and is zero where that version is absent or shorter.
        FileState sized = pick();
        if (!sized) {
            cut[name] = std::nullopt;
            continue;
        }
        Bytes bytes(sized->size());
        for (std::size_t page = 0; page < bytes.size(); page += DiskPage) {
            FileState version = pick();
            for (std::size_t i = page; i < std::min(bytes.size(), page + DiskPage); ++i)
                bytes[i] = version && i < version->size() ? (*version)[i] : 0;
        }
        cut[name] = bytes;
    }
    return cut;
}

bool RunStopped(const std::vector<std::string>& command, long stopAt, const std::string& writeLog)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (stopAt > 0)
            setenv("XBE_STOP_AT_WRITE", std::to_string(stopAt).c_str(), 1);
        if (!writeLog.empty())
            setenv("XBE_WRITE_LOG", writeLog.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& argument : command)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        // execv takes the program as a path, with no search; a failed exec exits 127, which the
        // parent reports through its exit-status expectation.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Any normal exit counts as running to the end; a non-zero code is recorded as a failure but
    // still returns true.
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0) << "stopped at " << stopAt;
        return true;
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "stopped at " << stopAt;
    return false;
}

}  // namespace powercut
