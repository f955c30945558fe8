/*
 * Implements the stream classes: TStream builds sizing, all-or-nothing reads and writes, and
 * copying on the Read, Write and Seek each subclass defines. TFileStream wraps a POSIX descriptor;
 * it resolves the name's case first and holds a lock on the open-mode byte while open, so the
 * share locks decide who may open a file. TMemoryStream keeps its bytes in a vector with a
 * separate position, and TStringStream reads and writes text over the same bytes.
 */
#include "platform/rtl/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/rtl/filenames.h"
#include "platform/rtl/fileops.h"

Int64 TStream::Size()
{
    // The position is put back: at 10 of a 100-byte stream, it seeks to the end to learn 100, then
    // returns to 10.
    Int64 position = Seek(0, soFromCurrent);
    Int64 size = Seek(0, soFromEnd);
    Seek(position, soFromBeginning);
    return size;
}

void TStream::ReadBuffer(void* Buffer, Int64 Count)
{
    // A short read throws instead of returning a count; a count of zero never calls Read.
    if (Count != 0 && Read(Buffer, Count) != Count)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, Int64 Count)
{
    if (Count != 0 && Write(Buffer, Count) != Count)
        throw EWriteError("Stream write error");
}

Int64 TStream::CopyFrom(TStream& Source, Int64 Count)
{
    // Zero means the whole source from its start: 70000 bytes are copied as 65536, then 4464.
    if (Count == 0) {
        Source.SetPosition(0);
        Count = Source.Size();
    }
    std::vector<Byte> buffer(static_cast<size_t>(std::min<Int64>(Count, 65536)));
    for (Int64 left = Count; left > 0;) {
        Int64 n = std::min<Int64>(left, static_cast<Int64>(buffer.size()));
        Source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        left -= n;
    }
    return Count;
}

// ---------------------------------------------------------------------------

namespace {

[[noreturn]] void FileError(bool Create, const String& FileName, const String& Reason)
{
    String message =
            String(Create ? "Cannot create file \"" : "Cannot open file \"") + FileName + "\". " + Reason;
    if (Create)
        throw EFCreateError(message);
    throw EFOpenError(message);
}

// Repeats a read or write (Step, given the bytes done so far) until Count bytes
// are done, the end of the file or an error; returns the bytes done.
template<class Step> Int64 Transfer(Int64 Count, Step StepOnce)
{
    // A read or write of 0 bytes ends the loop as the end of the file; an error other than EINTR
    // ends it with errno left for the caller.
    Int64 done = 0;
    while (done < Count) {
        ssize_t n = StepOnce(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

const char* const InUseReason = "The file is in use by another user or program.";

}  // namespace

TFileStream::TFileStream(const String& FileName, Word Mode)
{
    // The high byte holds the create mode, bits 0x00F0 the sharing mode, and the low two bits the
    // access mode.
    bool create = (Mode & 0xFF00) == fmCreate;
    Word share = Mode & 0x00F0;
    // The name as it exists on disk; a new file gets the name as given.
    FFileName = ResolvePath(FileName);
    int flags = O_CLOEXEC;
    if (create)
        flags |= O_RDWR | O_CREAT;
    else if ((Mode & 0x0003) == fmOpenWrite)
        flags |= O_WRONLY;
    else if ((Mode & 0x0003) == fmOpenReadWrite)
        flags |= O_RDWR;
    else
        flags |= O_RDONLY;
    // Retried on EINTR; 0666 is narrowed by the process umask for a new file.
    do {
        FHandle = ::open(ToSystemName(FFileName).c_str(), flags, 0666);
    } while (FHandle < 0 && errno == EINTR);
    if (FHandle < 0)
        FileError(create, FFileName, std::strerror(errno));
    try {
        struct stat st;
        // A directory can be opened read-only, so it is refused here with EISDIR's message.
        if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode))
            FileError(create, FFileName, std::strerror(EISDIR));
        // An exclusive lock needs a descriptor open for writing; a read-only
        // exclusive open settles for the shared lock.
        bool exclusive = (share == fmShareExclusive || (create && share == fmShareCompat)) &&
                         (flags & (O_WRONLY | O_RDWR));
        // Never waits: a conflicting lock held by another open makes the open fail with
        // InUseReason.
        if (!FOpenLock.TryAcquire(FHandle, sharelocks::OpenModeOffset,
                                  exclusive ? sharelocks::LockKind::Exclusive : sharelocks::LockKind::Shared))
            FileError(create, FFileName, InUseReason);
        // Emptied only once the file is ours.
        if (create && ::ftruncate(FHandle, 0) != 0)
            FileError(create, FFileName, std::strerror(errno));
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the lock and descriptor
        // are given up here.
        FOpenLock.Release();
        ::close(FHandle);
        throw;
    }
}

TFileStream::~TFileStream()
{
    // Unlocked before the close, which would drop the lock anyway.
    FOpenLock.Release();
    if (FHandle >= 0)
        ::close(FHandle);
}

Int64 TFileStream::Read(void* Buffer, Int64 Count)
{
    return Transfer(Count, [&](Int64 Done) {
        return ::read(FHandle, static_cast<char*>(Buffer) + Done, static_cast<size_t>(Count - Done));
    });
}

Int64 TFileStream::Write(const void* Buffer, Int64 Count)
{
    return Transfer(Count, [&](Int64 Done) {
        return ::write(FHandle, static_cast<const char*>(Buffer) + Done, static_cast<size_t>(Count - Done));
    });
}

Int64 TFileStream::Seek(Int64 Offset, TSeekOrigin Origin)
{
    int whence = Origin == soFromBeginning ? SEEK_SET : Origin == soFromCurrent ? SEEK_CUR : SEEK_END;
    off_t result = ::lseek(FHandle, Offset, whence);
    if (result < 0)
        throw EStreamError("Cannot seek in \"" + FFileName + "\". " + std::strerror(errno));
    return result;
}

void TFileStream::SetSize(Int64 NewSize)
{
    if (::ftruncate(FHandle, NewSize) != 0)
        throw EStreamError("Cannot set the size of \"" + FFileName + "\". " + std::strerror(errno));
    // A position past the new end is pulled back to it.
    if (Position() > NewSize)
        SetPosition(NewSize);
}

// ---------------------------------------------------------------------------

Int64 TMemoryStream::Read(void* Buffer, Int64 Count)
{
    // Bytes left, within 0..Count: size 10, position 8, Count 5 gives 2; a position past the end
    // or a negative Count gives 0.
    Int64 n = std::clamp<Int64>(Size() - FPosition, 0, std::max<Int64>(Count, 0));
    if (n > 0)
        std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

Int64 TMemoryStream::Write(const void* Buffer, Int64 Count)
{
    if (Count <= 0)
        return 0;
    // Writing past the end zero-fills the gap: size 4, position 6, two bytes give size 8 with
    // bytes 4 and 5 zero.
    Int64 end = FPosition + Count;
    if (end > Size()) {
        // Grows by half again so that many small writes stay cheap.
        if (static_cast<size_t>(end) > FData.capacity())
            FData.reserve(std::max<size_t>(static_cast<size_t>(end), FData.capacity() * 3 / 2));
        FData.resize(static_cast<size_t>(end));
    }
    std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
    FPosition = end;
    return Count;
}

Int64 TMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin)
{
    Int64 base = Origin == soFromBeginning ? 0 : Origin == soFromCurrent ? FPosition : Size();
    Int64 position = base + Offset;
    // Seeking past the end is allowed; only a negative position is refused.
    if (position < 0)
        throw EStreamError("Cannot seek before the start of the stream");
    FPosition = position;
    return FPosition;
}

void TMemoryStream::SetSize(Int64 NewSize)
{
    if (NewSize < 0)
        throw EStreamError("Invalid stream size");
    FData.resize(static_cast<size_t>(NewSize));
    FPosition = std::min(FPosition, NewSize);
}

void TMemoryStream::Clear()
{
    FData.clear();
    // Asks the vector to give its memory back as well as its bytes.
    FData.shrink_to_fit();
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& Stream)
{
    // The bytes replace this stream's only after a complete read, so a failed read leaves it as it
    // was; the source ends at its end.
    Stream.SetPosition(0);
    Int64 size = Stream.Size();
    std::vector<Byte> data(static_cast<size_t>(size));
    Stream.ReadBuffer(data.data(), size);
    FData = std::move(data);
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const String& FileName)
{
    // Read-only open, so a shared open-mode lock: it fails when another open holds the file
    // exclusively.
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& Stream) const
{
    Stream.WriteBuffer(FData.data(), static_cast<Int64>(FData.size()));
}

void TMemoryStream::SaveToFile(const String& FileName) const
{
    // Creates or empties the file; EFCreateError when another open's lock conflicts.
    TFileStream file(FileName, fmCreate);
    SaveToStream(file);
}

// ---------------------------------------------------------------------------

TStringStream::TStringStream(const String& Text)
{
    WriteString(Text);
    // Writing the text moves the position to its end; reads must start at its beginning.
    SetPosition(0);
}

String TStringStream::DataString() const { return String(FData.begin(), FData.end()); }

String TStringStream::ReadString(Int64 Count)
{
    // At most the bytes from the position to the end; the string is cut to what Read returned.
    String text(static_cast<size_t>(std::clamp<Int64>(Size() - Position(), 0, std::max<Int64>(Count, 0))),
                '\0');
    text.resize(static_cast<size_t>(Read(text.data(), static_cast<Int64>(text.size()))));
    return text;
}

void TStringStream::WriteString(const String& Text)
{
    WriteBuffer(Text.data(), static_cast<Int64>(Text.size()));
}
