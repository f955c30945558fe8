/*
 * Reads and writes memo values in FPT files (big-endian, block size in the header, each run led by
 * an 8-byte type and length) and DBT files (little-endian, 512-byte blocks unless a
 * length-prefixed file declares another, text ended by two 0x1A bytes or led by an FF FF 08 00
 * length head). A memo's reference is its first block number, and 0 means no memo. Open or Create
 * sets the kind and block size that Read, Write and BlocksFor rely on. Write builds the stored
 * image and reuses an FPT run it fits; otherwise Allocate appends whole blocks at the file's end
 * and moves the header's next-free pointer past them.
 */
#include "platform/xbengine/memofile.h"

#include <vector>

#include "platform/rtl/sharelocks.h"
#include "platform/xbengine/engineerror.h"
#include "platform/xbengine/errorstate.h"
#include "platform/xbengine/lockmanager.h"
#include "platform/xbengine/xbe50.h"

namespace {

constexpr int HeaderSize = 512;
constexpr int DbtBlockSize = 512;
constexpr int FptBlockHeader = 8;

std::uint32_t ReadBE32(const Byte* p)
{
    // The top byte is widened first so the shift by 24 is done in unsigned 32 bits, not in int,
    // where a byte of 0x80 or more would reach the sign bit; ReadLE32 does the same for its last
    // byte.
    return (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

std::uint32_t ReadLE32(const Byte* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

void PutBE32(Byte* p, std::uint32_t v)
{
    p[0] = Byte(v >> 24);
    p[1] = Byte(v >> 16);
    p[2] = Byte(v >> 8);
    p[3] = Byte(v);
}

void PutLE32(Byte* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = Byte(v >> (8 * i));
}

[[noreturn]] void Corrupt(const String& path, std::uint32_t block, const String& what)
{
    throw EEngineError(XBE_E_CORRUPT_DATA,
                       "Bad memo reference " + std::to_string(block) + " in " + path + ": " + what);
}

String BlockSizeDamage(const String& path, int blockSize)
{
    return "The memo file's block size " + std::to_string(blockSize) +
           " is damaged: no memo is written in blocks of fewer than 33 bytes: " + path;
}

}  // namespace

void MemoFile::Open(const String& path, MemoKind kind, bool writable, bool lengthPrefixed)
{
    FFile.Open(path, writable);
    FKind = kind;
    FLengthPrefixed = lengthPrefixed;
    Byte header[HeaderSize] = {};
    // The header starts zeroed, so a file shorter than 512 bytes reads its missing bytes as 0.
    FFile.ReadSome(0, header, sizeof header);
    if (kind == MemoKind::Fpt) {
        // A bad FPT block size only warns, so the file still opens; Read and Write then refuse to
        // use it.
        FBlockSize = (header[6] << 8) | header[7];
        if (!WrittenFptBlockSize(FBlockSize))
            Errors().Warn(XBE_E_CORRUPT_DATA, BlockSizeDamage(path, FBlockSize));
    } else {
        int declared = header[20] | (header[21] << 8);
        // DBT bytes 20 and 21 give the block size only in a length-prefixed file and when nonzero;
        // any other DBT uses 512.
        FBlockSize = (lengthPrefixed && declared > 0) ? declared : DbtBlockSize;
    }
}

void MemoFile::Create(const String& path, MemoKind kind, int blockSize)
{
    FFile.Create(path);
    FKind = kind;
    FLengthPrefixed = false;
    FBlockSize = kind == MemoKind::Fpt ? blockSize : DbtBlockSize;
    std::vector<Byte> header(HeaderSize, 0);
    if (kind == MemoKind::Fpt) {
        // The first free block follows the 512-byte header: BlocksFor(504) is 512 divided by the
        // block size, rounded up, e.g. 8 for 64-byte blocks, or 6 (offset 600) for 100-byte
        // blocks.
        PutBE32(header.data(), BlocksFor(HeaderSize - FptBlockHeader));
        header[6] = Byte(FBlockSize >> 8);
        header[7] = Byte(FBlockSize);
    } else {
        // A DBT starts with its next free block at 1, offset 512; the blockSize argument is not
        // used for DBT.
        PutLE32(header.data(), 1);
    }
    FFile.WriteAt(0, header.data(), header.size());
}

std::uint32_t MemoFile::BlocksFor(std::size_t bytes) const
{
    // An FPT run also holds its 8-byte head: 100 bytes in 64-byte blocks make 108 bytes, so 2
    // blocks.
    std::size_t total = FKind == MemoKind::Fpt ? bytes + FptBlockHeader : bytes;
    return std::uint32_t((total + FBlockSize - 1) / FBlockSize);
}

String MemoFile::Read(std::uint32_t block) const
{
    if (block == 0)
        return String();
    if (FKind == MemoKind::Fpt ? !WrittenFptBlockSize(FBlockSize) : FBlockSize <= 0)
        Corrupt(FFile.Path(), block, BlockSizeDamage(FFile.Path(), FBlockSize));
    Int64 size = FFile.Size();
    Int64 offset = Int64(block) * FBlockSize;
    // A reference must lie past the header and inside the file: with 64-byte FPT blocks, block 7
    // (offset 448) is refused and block 8 accepted.
    if (offset < (FKind == MemoKind::Fpt ? HeaderSize : FBlockSize) || offset >= size)
        Corrupt(FFile.Path(), block, "beyond the memo file");

    if (FKind == MemoKind::Fpt) {
        Byte head[FptBlockHeader];
        if (FFile.ReadSome(offset, head, sizeof head) != sizeof head)
            Corrupt(FFile.Path(), block, "truncated block header");
        // A block begins with its type: picture (0), text (1) or object (2).
        if (ReadBE32(head) > 2)
            Corrupt(FFile.Path(), block, "no memo begins there");
        Int64 length = ReadBE32(head + 4);
        if (offset + FptBlockHeader + length > size)
            Corrupt(FFile.Path(), block, "the length runs past the end of the file");
        String data(std::size_t(length), '\0');
        FFile.ReadAt(offset + FptBlockHeader, data.data(), data.size());
        return data;
    }

    Byte head[8];
    std::size_t got = FFile.ReadSome(offset, head, sizeof head);
    if (got == sizeof head && head[0] == 0xFF && head[1] == 0xFF && head[2] == 0x08 && head[3] == 0x00) {
        // The length field counts the 8-byte head itself, so 8 is taken off.
        Int64 length = Int64(ReadLE32(head + 4)) - 8;
        if (length < 0 || offset + 8 + length > size)
            Corrupt(FFile.Path(), block, "the length runs past the end of the file");
        String data(std::size_t(length), '\0');
        FFile.ReadAt(offset + 8, data.data(), data.size());
        return data;
    }
    // Text up to the end marker, or to the end of the file.
    String data;
    std::vector<char> chunk(DbtBlockSize);
    for (Int64 at = offset; at < size; at += DbtBlockSize) {
        std::size_t n = FFile.ReadSome(at, chunk.data(), chunk.size());
        data.append(chunk.data(), n);
        // Searching all the data gathered so far also finds a marker pair split across two chunks.
        std::size_t end = data.find("\x1A\x1A");
        if (end != String::npos) {
            data.resize(end);
            return data;
        }
    }
    // With no end marker before the end of the file, a single trailing 0x1A is dropped.
    if (!data.empty() && data.back() == '\x1A')
        data.pop_back();
    return data;
}

std::uint32_t MemoFile::Write(std::uint32_t oldBlock, const String& data, bool text, bool shared,
                              int lockTimeout)
{
    if (data.empty())
        return 0;
    if (FKind == MemoKind::Fpt ? !WrittenFptBlockSize(FBlockSize) : FBlockSize <= 0)
        throw EEngineError(XBE_E_CORRUPT_DATA, BlockSizeDamage(FFile.Path(), FBlockSize));
    String image;
    if (FKind == MemoKind::Fpt) {
        image.assign(FptBlockHeader, '\0');
        PutBE32(reinterpret_cast<Byte*>(image.data()), text ? 1 : 0);
        PutBE32(reinterpret_cast<Byte*>(image.data()) + 4, std::uint32_t(data.size()));
        image += data;
    } else if (FLengthPrefixed) {
        image.assign(8, '\0');
        Byte* p = reinterpret_cast<Byte*>(image.data());
        p[0] = 0xFF;
        p[1] = 0xFF;
        p[2] = 0x08;
        // The length counts the head too; byte 3 stays 0 from the assign, completing FF FF 08 00.
        PutLE32(p + 4, std::uint32_t(data.size() + 8));
        image += data;
    } else {
        image = data + "\x1A\x1A";
    }
    // needed counts whole blocks for the full image, its head or terminator included.
    std::uint32_t needed = std::uint32_t((image.size() + FBlockSize - 1) / FBlockSize);

    // Only FPT runs are rewritten in place, since their heads record the old length: with 64-byte
    // blocks an old 100-byte memo holds 2 blocks, so a new value of up to 120 bytes (128 with its
    // head) goes over it, while 121 bytes gets a new run. DBT writes always take new blocks.
    if (FKind == MemoKind::Fpt && oldBlock > 0) {
        try {
            std::uint32_t oldBlocks = BlocksFor(Read(oldBlock).size());
            if (needed <= oldBlocks) {
                FFile.WriteAt(Int64(oldBlock) * FBlockSize, image.data(), image.size());
                return oldBlock;
            }
        } catch (const EEngineError&) {
            // A bad old reference: the data goes to a fresh run.
        }
    }
    return Allocate(needed, shared, lockTimeout, image);
}

std::uint32_t MemoFile::Allocate(std::uint32_t blocks, bool shared, int lockTimeout, const String& image)
{
    sharelocks::OfdLock header;
    // In a shared file the header byte is locked so that two opens do not read the same pointer
    // and hand out the same blocks.
    if (shared && !AcquireWithin(header, FFile.Handle(), sharelocks::HeaderOffset, 1, lockTimeout))
        throw EEngineError(XBE_E_LOCK, "The memo file is locked by another user: " + FFile.Path());
    Byte head[4];
    FFile.ReadAt(0, head, sizeof head);
    std::uint32_t next = FKind == MemoKind::Fpt ? ReadBE32(head) : ReadLE32(head);
    // New blocks go at the end of the file. A pointer inside the header (a
    // wrong block size) or past the end (a file cut short) is damage; one
    // below the end would hand out blocks in use, so it is taken as the end.
    Int64 minimum = FKind == MemoKind::Fpt ? HeaderSize : FBlockSize;
    // end rounds the size up to whole blocks: a 1000-byte DBT with 512-byte blocks gives 2, so the
    // new run starts at 1024, past the partial block.
    Int64 end = (FFile.Size() + FBlockSize - 1) / FBlockSize;
    if (Int64(next) * FBlockSize < minimum || Int64(next) > end)
        throw EEngineError(XBE_E_CORRUPT_DATA,
                           "The memo file's next free block " + std::to_string(next) +
                                   " lies past its end or inside its header (block size " +
                                   std::to_string(FBlockSize) + "): " + FFile.Path());
    next = std::uint32_t(end);
    String padded = image;
    // Padding to whole blocks leaves the file's size at exactly next + blocks blocks, which the
    // next end computes.
    padded.resize(std::size_t(blocks) * FBlockSize, '\0');
    FFile.WriteAt(Int64(next) * FBlockSize, padded.data(), padded.size());
    Byte update[4];
    if (FKind == MemoKind::Fpt)
        PutBE32(update, next + blocks);
    else
        PutLE32(update, next + blocks);
    // The pointer moves only after the data is written; a stop between the two leaves a pointer
    // below the end, which the next Allocate takes as the end.
    FFile.WriteAt(0, update, sizeof update);
    return next;
}
