/*
 * Records' bytes kept at fixed offsets of a scratch file through pwrite and pread, which leave the
 * file's position alone. After one write fails, every later write or read throws.
 */
#include "platform/pdf/engine/scratcharray.h"

#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "platform/pdf/engine/outputfile.h"

TScratchBytes::TScratchBytes() : FDescriptor(ScratchFile())
{
    if (FDescriptor < 0)
        throw std::runtime_error("No room for the document's pages");
}

TScratchBytes::~TScratchBytes() { ::close(FDescriptor); }

void TScratchBytes::Write(uint64_t Offset, const void* Data, size_t Size)
{
    for (size_t done = 0; done < Size;) {
        // A short write goes on from where it stopped. Zero bytes written counts as failing, so
        // the loop cannot spin.
        const ssize_t n = FFailed ? -1
                                  : ::pwrite(FDescriptor, static_cast<const char*>(Data) + done, Size - done,
                                             static_cast<off_t>(Offset + done));
        // After a failure the records lack what failed: none is read or written after it.
        if (n <= 0) {
            FFailed = true;
            throw std::runtime_error("No room for the document's pages");
        }
        done += static_cast<size_t>(n);
    }
}

void TScratchBytes::Read(uint64_t Offset, void* Data, size_t Size) const
{
    if (FFailed)
        throw std::runtime_error("No room for the document's pages");
    size_t done = 0;
    while (done < Size) {
        const ssize_t n = ::pread(FDescriptor, static_cast<char*>(Data) + done, Size - done,
                                  static_cast<off_t>(Offset + done));
        if (n < 0)
            throw std::runtime_error("The document's pages cannot be read back");
        // End of file. Suppose only record 0 of an int64_t array was set: reading record 2 starts
        // at offset 16, past the 8 bytes written, so pread gives 0 and the memset below zeros all
        // 8 bytes.
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    std::memset(static_cast<char*>(Data) + done, 0, Size - done);
}
