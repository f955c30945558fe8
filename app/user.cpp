/*
 * Reads and writes the settings record through one set of Transfer methods that serve both
 * directions, with IsWriting deciding whether each field goes to Stream or is filled from it. Load
 * and Save bind a stream through TransferWith, which resets the end-of-read state and unbinds the
 * stream afterwards. After each load or successful save, FStored keeps a snapshot of the saved
 * fields. Save rereads the file it came from and lets every field still equal to that snapshot
 * take the file's present value before writing. A read stops at the first short or damaged field,
 * and every later field is left empty, zero or false.
 */
#include "app/user.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <type_traits>

#include "platform/rtl/fileops.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/sharelocks.h"

// TransferString writes the terminator at ReadBuffer[n] with n up to MaxStringLength, so that
// index must exist.
static_assert(TUser::MaxStringLength < sizeof(TUser::ReadBuffer),
              "a string read and its terminating zero fit the buffer");

namespace {

// Values compared by their bits, so that a float holding NaN equals itself.
template<class T> bool Same(const T& A, const T& B)
{
    // Comparing bits also tells 0.0 from -0.0, so a change of sign alone counts as a change.
    if constexpr (std::is_floating_point_v<T>)
        return std::memcmp(&A, &B, sizeof A) == 0;
    else
        return A == B;
}

// With Stored 5 and OnDisk 7, a Current of 5 becomes 7, while a Current of 6 stays 6.
template<class T> void TakeIfUnchanged(T& Current, const T& Stored, const T& OnDisk)
{
    if (Same(Current, Stored))
        Current = OnDisk;
}

// Slots are compared one by one, so changing one string does not stop the other nineteen from
// taking the disk values.
template<class T, size_t N>
void TakeIfUnchanged(std::array<T, N>& Current, const std::array<T, N>& Stored,
                     const std::array<T, N>& OnDisk)
{
    for (size_t i = 0; i < N; ++i)
        TakeIfUnchanged(Current[i], Stored[i], OnDisk[i]);
}

}  // namespace

// A file that cannot be opened still becomes FFileName, with the unchanged members as the
// snapshot. A later Save to that name then counts no field as changed.
void TUser::Load(const String& FileName)
{
    std::unique_ptr<TFileStream> file;
    try {
        file = std::make_unique<TFileStream>(FileName, fmOpenRead);
    } catch (const EFOpenError&) {
        FFileName = FileName;
        FStored = SavedFields();
        return;
    }
    TransferWith(*file, false);
    // The snapshot is taken after reading, so later edits are measured against what the file held.
    FFileName = FileName;
    FStored = SavedFields();
}

void TUser::DropClient()
{
    ClientID.clear();
    // Clearing the snapshot as well makes the empty ClientID look unchanged, so a Save to the
    // loaded file takes the client the file names now.
    FStored.ClientID.clear();
}

void TUser::LeaveClientToOthers()
{
    ClientID.clear();
    FClientLeftToOthers = true;
}

TUser::TSavedFields TUser::SavedFields() const
{
    return {Strings, Values, Floats, Doubles, Flags, ExtraValue, ClientID};
}

void TUser::TakeUnchanged(const TSavedFields& Stored, const TSavedFields& OnDisk)
{
    TakeIfUnchanged(Strings, Stored.Strings, OnDisk.Strings);
    TakeIfUnchanged(Values, Stored.Values, OnDisk.Values);
    TakeIfUnchanged(Floats, Stored.Floats, OnDisk.Floats);
    TakeIfUnchanged(Doubles, Stored.Doubles, OnDisk.Doubles);
    TakeIfUnchanged(Flags, Stored.Flags, OnDisk.Flags);
    TakeIfUnchanged(ExtraValue, Stored.ExtraValue, OnDisk.ExtraValue);
    TakeIfUnchanged(ClientID, Stored.ClientID, OnDisk.ClientID);
}

void TUser::Save(const String& FileName)
{
    // The client left to another program is written as unchanged, and stays none here.
    const bool leftToOthers = FClientLeftToOthers && ClientID.empty();
    FClientLeftToOthers = leftToOthers;
    if (leftToOthers)
        ClientID = FStored.ClientID;
    // This also runs when the write throws, so this program never keeps the other program's client
    // as its own.
    const ScopeExit noneHere([this, leftToOthers] {
        if (leftToOthers)
            ClientID.clear();
    });
    // Another program on this computer may have saved the file since it was read:
    // what it changed stays, unless this one changed the same field.
    if (FileName == FFileName && FileExists(FileName)) {
        auto onDisk = std::make_unique<TUser>();
        onDisk->Load(FileName);
        TakeUnchanged(FStored, onDisk->SavedFields());
    }
    TMemoryStream bytes;
    TransferWith(bytes, true);
    // With errno cleared first, a failed write that sets no errno is reported as EIO, not as an
    // earlier error.
    errno = 0;
    if (!WriteFileAtomically(FileName, String(reinterpret_cast<const char*>(bytes.Memory()),
                                              static_cast<size_t>(bytes.Size())))) {
        int error = errno;
        String reason = sharelocks::FileInUse(ResolvePath(FileName))
                                ? String("The file is in use by another user or program.")
                                : String(std::strerror(error != 0 ? error : EIO)) + ".";
        throw EFCreateError("The settings could not be saved in \"" + FileName + "\": " + reason +
                            "  The settings saved before stay as they were.");
    }
    // Both are set only after a successful write. On a throw, the previous snapshot still decides
    // the next merge.
    FFileName = FileName;
    FStored = SavedFields();
}

void TUser::TransferWith(TStream& Source, bool Writing)
{
    Stream = &Source;
    IsWriting = Writing;
    // Without this reset, a short earlier read would make every field of the next transfer read as
    // ended.
    FReadEnded = false;
    const ScopeExit forgetStream([this] { Stream = nullptr; });
    Transfer();
}

void TUser::Transfer()
{
    // This order is the file layout, and files already on disk depend on it.
    for (String& s : Strings)
        TransferString(s);
    for (Integer& v : Values)
        TransferInt32(v);
    for (float& f : Floats)
        TransferFloat(f);
    for (double& d : Doubles)
        TransferDouble(d);
    for (bool& b : Flags)
        TransferByte(b);
    TransferInt32(ExtraValue);
    TransferString(ClientID);
}

void TUser::TransferString(String& Value)
{
    if (IsWriting) {
        // A longer string would not fit the signed length; it is cut rather than
        // written with a length that misreads the rest of the file.
        std::uint64_t n = std::min<size_t>(Value.size(), MaxStringLength);
        // The length goes into 2 bytes. A value of 32,767 or less keeps the top bit clear, so it
        // reads back as non-negative. A 40,000-byte string is written as its first 32,767 bytes.
        TransferBits(n, 2);
        Stream->WriteBuffer(Value.data(), static_cast<Int64>(n));
        return;
    }
    Value.clear();
    std::uint64_t bits = 0;
    TransferBits(bits, 2);
    // The two bytes are taken as signed: 0xFFFF gives -1, and any length from 0x8000 up is
    // negative.
    auto n = static_cast<SmallInt>(static_cast<std::uint16_t>(bits));
    if (n < 0) {
        // A damaged file: nothing after this length can be placed.
        FReadEnded = true;
        return;
    }
    // A zero length still passes here while the file has not ended, since reading 0 bytes returns
    // 0.
    if (!ReadField(ReadBuffer.data(), n))
        return;
    ReadBuffer[n] = '\0';
    // The text ends at the first zero byte.
    Value.assign(ReadBuffer.data(), ::strnlen(ReadBuffer.data(), static_cast<size_t>(n)));
}

void TUser::TransferInt32(Integer& Value)
{
    // Going through uint32 keeps negative values: -1 is written as FF FF FF FF and read back as
    // -1.
    std::uint64_t bits = static_cast<std::uint32_t>(Value);
    TransferBits(bits, 4);
    Value = static_cast<Integer>(static_cast<std::uint32_t>(bits));
}

void TUser::TransferByte(bool& Value)
{
    std::uint64_t bits = Value ? 1 : 0;
    TransferBits(bits, 1);
    Value = bits != 0;
}

void TUser::TransferFloat(float& Value)
{
    // bit_cast keeps every bit, NaN payloads included.
    std::uint64_t bits = std::bit_cast<std::uint32_t>(Value);
    TransferBits(bits, 4);
    Value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
}

void TUser::TransferDouble(double& Value)
{
    std::uint64_t bits = std::bit_cast<std::uint64_t>(Value);
    TransferBits(bits, 8);
    Value = std::bit_cast<double>(bits);
}

void TUser::TransferBits(std::uint64_t& Bits, int Size)
{
    char bytes[8];
    if (IsWriting) {
        for (int i = 0; i < Size; ++i)
            bytes[i] = static_cast<char>(Bits >> (8 * i));
        Stream->WriteBuffer(bytes, Size);
        return;
    }
    // Cleared first, so a read that finds the file ended leaves 0.
    Bits = 0;
    if (!ReadField(bytes, Size))
        return;
    for (int i = 0; i < Size; ++i)
        Bits |= static_cast<std::uint64_t>(static_cast<Byte>(bytes[i])) << (8 * i);
}

bool TUser::ReadField(char* Buffer, int Count)
{
    // Once the file has ended, no more is read, even where bytes remain. This keeps fields after a
    // negative length from being misread.
    if (!FReadEnded && Stream->Read(Buffer, Count) == Count)
        return true;
    FReadEnded = true;
    return false;
}
