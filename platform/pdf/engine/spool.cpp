/*
 * Keeps stream data in an unnamed scratch file and hands each stream's data back to qpdf when qpdf
 * writes that stream. Keep appends the data at the file's end, notes its offset and size by the
 * stream's object and generation, and makes this spool the stream's provider. provideStreamData
 * later copies that range into qpdf's pipeline.
 */
#include "platform/pdf/engine/spool.h"

#include <unistd.h>

#include <stdexcept>
#include <vector>

#include <qpdf/Pipeline.hh>

#include "platform/pdf/engine/outputfile.h"

namespace {

std::FILE* NewSpoolFile()
{
    const int descriptor = ScratchFile();
    std::FILE* file = descriptor < 0 ? nullptr : ::fdopen(descriptor, "w+b");
    if (!file) {
        // fdopen takes the descriptor over once it succeeds, so the descriptor is closed here only
        // when fdopen fails.
        if (descriptor >= 0)
            ::close(descriptor);
        throw std::runtime_error("No room for the document's pages");
    }
    return file;
}

}  // namespace

TSpool::TSpool() : FFile(NewSpoolFile()) { }

TSpool::~TSpool() { std::fclose(FFile); }

void TSpool::Keep(QPDFObjectHandle Stream, const std::string& Data, QPDFObjectHandle Filter)
{
    if (std::fseek(FFile, FEnd, SEEK_SET) != 0 ||
        std::fwrite(Data.data(), 1, Data.size(), FFile) != Data.size())
        throw std::runtime_error("No room for the document's pages");
    FParts[Stream.getObjGen()] = {FEnd, Data.size()};
    FEnd += static_cast<long>(Data.size());
    // shared_from_this needs the spool to be held by a std::shared_ptr already.
    Stream.replaceStreamData(shared_from_this(), Filter, QPDFObjectHandle::newNull());
}

void TSpool::provideStreamData(QPDFObjGen const& Object, Pipeline* Output)
{
    const auto [offset, size] = FParts.at(Object);
    // Data Keep wrote may still sit in the FILE's buffer, which pread would not see.
    if (std::fflush(FFile) != 0)
        throw std::runtime_error("The document's pages cannot be read back");
    std::vector<unsigned char> buffer(64 * 1024);
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::pread(fileno(FFile), buffer.data(), std::min(buffer.size(), size - done),
                                  offset + static_cast<off_t>(done));
        if (n <= 0)
            throw std::runtime_error("The document's pages cannot be read back");
        Output->write(buffer.data(), static_cast<size_t>(n));
        done += static_cast<size_t>(n);
    }
    Output->finish();
}
