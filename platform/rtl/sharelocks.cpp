/*
 * Implements the share locks with Linux open-file-description locks through fcntl. OfdLock records
 * the descriptor and range it locked so that Release unlocks exactly that range, and Set is its
 * one locking path. FileInUse and LocksWorkIn open private descriptors, probe, and close them.
 * FileClaim keeps a read-write descriptor and the exclusive open-mode lock taken through it
 * together until it is destroyed or claims again.
 */
#include "platform/rtl/sharelocks.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/filenames.h"

namespace sharelocks {

namespace {

struct flock MakeRange(short Type, std::int64_t Offset, std::int64_t Length)
{
    struct flock fl;
    // Zeroing leaves l_pid at 0, which open-file-description lock requests require.
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = Type;
    fl.l_whence = SEEK_SET;
    fl.l_start = Offset;
    fl.l_len = Length;
    return fl;
}

// Non-blocking, so that probing a pipe's name never waits for a writer.
int OpenPath(const String& Path, int Flags)
{
    int fd;
    do {
        fd = ::open(ToSystemName(Path).c_str(), Flags | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

OfdLock::~OfdLock() { Release(); }

// The moved-from object gets -1, so its destructor unlocks nothing; the lock belongs to the
// descriptor and stays in place.
OfdLock::OfdLock(OfdLock&& Other) noexcept
    : FFd(std::exchange(Other.FFd, -1)), FOffset(Other.FOffset), FLength(Other.FLength)
{
}

OfdLock& OfdLock::operator=(OfdLock&& Other) noexcept
{
    if (this != &Other) {
        Release();
        FFd = std::exchange(Other.FFd, -1);
        FOffset = Other.FOffset;
        FLength = Other.FLength;
    }
    return *this;
}

bool OfdLock::Set(int Fd, std::int64_t Offset, LockKind Kind, std::int64_t Length, bool Wait)
{
    // Any range held before is dropped first, so one object never tracks two locks; a failed
    // request leaves it holding none.
    Release();
    struct flock fl = MakeRange(Kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK, Offset, Length);
    int rc;
    do {
        rc = ::fcntl(Fd, Wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        int err = errno;
        // Only a conflict on a non-waiting request is a plain false; the kernel reports it as
        // EAGAIN or EACCES.
        if (!Wait && (err == EAGAIN || err == EACCES))
            return false;
        throw EInOutError(String("Cannot lock the file: ") + std::strerror(err), err);
    }
    // Recorded only after success, so Release never unlocks a range this object did not get.
    FFd = Fd;
    FOffset = Offset;
    FLength = Length;
    return true;
}

bool OfdLock::TryAcquire(int Fd, std::int64_t Offset, LockKind Kind, std::int64_t Length)
{
    return Set(Fd, Offset, Kind, Length, false);
}

void OfdLock::Acquire(int Fd, std::int64_t Offset, LockKind Kind, std::int64_t Length)
{
    Set(Fd, Offset, Kind, Length, true);
}

void OfdLock::Release()
{
    if (FFd < 0)
        return;
    struct flock fl = MakeRange(F_UNLCK, FOffset, FLength);
    ::fcntl(FFd, F_OFD_SETLK, &fl);
    FFd = -1;
}

bool FileInUse(const String& Path)
{
    int fd = OpenPath(Path, O_RDONLY);
    if (fd < 0)
        return false;
    // Asks whether a write lock could be placed, which needs no write access.
    struct flock fl = MakeRange(F_WRLCK, OpenModeOffset, 1);
    // GETLK leaves l_type F_UNLCK when nothing conflicts; a shared open's read lock also blocks a
    // write lock, so it counts as in use.
    bool inUse = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return inUse;
}

bool LocksWorkIn(const String& Dir)
{
    // "data" and "data/" both give "data/LOCKTEST.TMP".
    const String probe = Dir + (Dir.empty() || Dir.back() == '/' ? "" : "/") + "LOCKTEST.TMP";
    const int first = ::open(ToSystemName(probe).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (first < 0)
        return false;
    const int second = OpenPath(probe, O_RDWR);
    bool works = false;
    try {
        OfdLock held, rival;
        // Two separate opens are two open file descriptions, so the rival must be refused while
        // the first holds the byte; if both succeed, locks do not work there.
        works = second >= 0 && held.TryAcquire(first, OpenModeOffset, LockKind::Exclusive) &&
                !rival.TryAcquire(second, OpenModeOffset, LockKind::Exclusive);
    } catch (const Exception&) {
        works = false;
    }
    if (second >= 0)
        ::close(second);
    ::close(first);
    ::unlink(ToSystemName(probe).c_str());
    return works;
}

FileClaim::~FileClaim()
{
    FLock.Release();
    if (FFd >= 0)
        ::close(FFd);
}

bool FileClaim::Claim(const String& Path)
{
    FLock.Release();
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
    // The lock is taken through FFd, so FFd stays open as long as the claim lasts.
    FFd = OpenPath(Path, O_RDWR);
    if (FFd < 0) {
        // A read-only file (or a missing one) cannot carry our write lock: probe only.
        return !FileInUse(Path);
    }
    try {
        return FLock.TryAcquire(FFd, OpenModeOffset, LockKind::Exclusive);
    } catch (const EInOutError&) {
        return !FileInUse(Path);
    }
}

}  // namespace sharelocks
