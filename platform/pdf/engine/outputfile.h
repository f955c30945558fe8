#pragma once
// Where a finished PDF goes: the file a name stands for, symbolic links
// followed, written whole beside it and moved into its place, so that the file
// is either what it was or the new PDF, and never anything but a regular file;
// and the engine's scratch files, which have no name, so that nothing is left
// of them when a run is killed.

#include <memory>
#include <string>

struct TOutputTarget {
    std::string Path;     // the name with its symbolic links followed
    std::string Problem;  // why it cannot be written; empty when it can
};

TOutputTarget OutputTarget(const std::string& Name);

// A descriptor of a new file without a name, in the directory TMPDIR gives (else
// /tmp); -1 when none can be made.
int ScratchFile();
// A name by which another open of the file open as Descriptor reaches it.
std::string DescriptorPath(int Descriptor);

// A new file in a target's directory that becomes the target whole once
// written. It has no name until then where the file system allows; elsewhere,
// and for the moment between being given a name and taking the target's, it has
// a short name of its own kept under a lock, by which the next run on the same
// target finds and removes what a killed run left.
class TPendingFile {
public:
    // Made beside Path (a target's Path), after what killed runs left is removed;
    // null with Problem set when it cannot be made.
    static std::unique_ptr<TPendingFile> Beside(const std::string& Path, std::string& Problem);
    ~TPendingFile();
    TPendingFile(const TPendingFile&) = delete;
    TPendingFile& operator=(const TPendingFile&) = delete;

    int Descriptor() const { return FDescriptor; }
    // What Commit did: Failure, why the file has not become the target ("" when
    // it has); Unsynced, why the directory, and so the new name, was not
    // flushed to disk after it had ("" when it was).
    struct TCommitted {
        std::string Failure;
        std::string Unsynced;
    };
    // The file, flushed to disk, becomes Path (given to Beside), keeping the
    // permissions of the file it replaces, and the directory is flushed.
    TCommitted Commit();

private:
    TPendingFile(std::string Path, int Descriptor, std::string Name);

    std::string FPath;
    int FDescriptor;
    std::string FName;  // its name while it has one
};
