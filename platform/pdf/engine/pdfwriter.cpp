/*
 * Writes a PDF in one pass. Reserve hands out object numbers, each object is written whenever it
 * is ready, and its offset is recorded under its number. Finish ends the file with a
 * cross-reference stream built from those offsets. Strings and stream data are encrypted when an
 * encryption handler is given. Picture streams are coded on a worker thread and queued, keeping up
 * to four pending. Finish and Written write all of them. Once a write fails, every later write
 * throws as well.
 */
#include "platform/pdf/engine/pdfwriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <qpdf/QUtil.hh>
#include <zlib.h>

#include "platform/pdf/engine/streamfilters.h"

namespace {

std::string Reference(int Number) { return std::to_string(Number) + " 0 R"; }

// The bytes an offset up to Largest takes in a cross-reference stream.
int OffsetWidth(int64_t Largest)
{
    // Counts the bytes needed to hold Largest. 70000 still has bits after shifting by 8 and 16 but
    // not 24, so it needs 3.
    int width = 1;
    while (width < 8 && (static_cast<uint64_t>(Largest) >> (8 * width)) != 0)
        ++width;
    return width;
}

}  // namespace

TPdfWriter::TPdfWriter(std::FILE* File, TCoding Coding, std::unique_ptr<TPdfEncryption> Encryption)
    : FFile(File), FCoding(Coding), FEncryption(std::move(Encryption)), FId(RandomBytes(16))
{
    // The version line, then a comment line of non-ASCII bytes.
    Put("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    if (FEncryption) {
        // The encryption dictionary goes through Object, which does not encrypt, so it is written
        // in clear.
        FEncryptionObject = Reserve();
        Object(FEncryptionObject, FEncryption->Dictionary());
    }
}

// Consecutive numbers; BuildOutlines relies on this.
int TPdfWriter::Reserve() { return FNext++; }

void TPdfWriter::Put(const std::string& Text)
{
    // After a failure the file lacks what failed: nothing is written after it.
    // A stream's error mark counts, as a failed write of its buffer sets it.
    if (FFailed || std::fwrite(Text.data(), 1, Text.size(), FFile) != Text.size() || std::ferror(FFile)) {
        FFailed = true;
        throw std::runtime_error("No room for the finished PDF");
    }
    // Advanced only after a successful write, so FOffset is always the number of bytes in the
    // file.
    FOffset += static_cast<int64_t>(Text.size());
}

void TPdfWriter::Begin(int Number)
{
    // Queued streams are written before the header, so none lands inside this object. Nothing else
    // may be written until End.
    WritePending(false);
    StartObject(Number);
}

void TPdfWriter::StartObject(int Number)
{
    // The offset is recorded before the object header. A nonzero offset is what marks a number as
    // written in Finish.
    FOffsets.Set(static_cast<uint64_t>(Number), FOffset);
    Put(std::to_string(Number) + " 0 obj\n");
}

void TPdfWriter::Append(const std::string& Text) { Put(Text); }

void TPdfWriter::End() { Put("\nendobj\n"); }

void TPdfWriter::Object(int Number, const std::string& Body)
{
    Begin(Number);
    Put(Body);
    End();
}

std::string TPdfWriter::Coded(std::string Data, const TCoding& Coding, bool Compress, TFlateEncoder* Flate)
{
    // Compress 1 means Flate and needs a Flate encoder; anything else means run-length. The caller
    // only asks when Compress is 1 or 2.
    if (Compress)
        Data = Coding.Compress == 1 ? Flate->Encoded(Data) : RunLengthEncoded(Data);
    // Encoding comes after compression, so the ASCII filter is the first to decode.
    if (Coding.Encode == 1 || Coding.Encode == 2)
        Data = Coding.Encode == 1 ? Ascii85Encoded(Data) : AsciiHexEncoded(Data);
    return Data;
}

void TPdfWriter::Stream(int Number, const std::string& Entries, std::string Data,
                        const std::vector<TFilter>& Filters, bool Samples)
{
    // Filters from the caller mean the data is already coded, so no compression is added.
    const bool compress = Filters.empty() && (FCoding.Compress == 1 || FCoding.Compress == 2);
    const bool encode = FCoding.Encode == 1 || FCoding.Encode == 2;
    std::vector<TFilter> filters = Filters;
    if (compress)
        filters.push_back({FCoding.Compress == 1 ? "/FlateDecode" : "/RunLengthDecode", ""});
    if (encode)
        filters.insert(filters.begin(), {FCoding.Encode == 1 ? "/ASCII85Decode" : "/ASCIIHexDecode", ""});
    if (Samples && (compress || encode)) {
        // At zlib's fastest level, on the worker, a few pictures ahead of the writing.
        if (!FWorker) {
            // An encoder used only on the worker, never shared with FFlate or FFastFlate on this
            // thread.
            FSampleFlate = std::make_unique<TFlateEncoder>(1);
            FWorker = std::make_unique<TWorkerThread>();
        }
        FPending.push_back({Number, Entries, std::move(filters),
                            FWorker->Run([Data = std::move(Data), coding = FCoding, compress,
                                          flate = FSampleFlate.get()]() mutable {
                                // The coding is copied, so the task does not depend on the
                                // writer's state.
                                return Coded(std::move(Data), coding, compress, flate);
                            })});
        WritePending(false);
        return;
    }
    // A reference to the member, so an encoder created here is kept for later streams.
    std::unique_ptr<TFlateEncoder>& flate = FCoding.FastFlate ? FFastFlate : FFlate;
    if (compress && FCoding.Compress == 1 && !flate)
        flate = std::make_unique<TFlateEncoder>(FCoding.FastFlate ? 1 : Z_DEFAULT_COMPRESSION);
    WritePending(false);
    // Oldest pending streams beyond four go first, then this stream is coded on this thread and
    // written.
    WriteStream(Number, Entries, Coded(std::move(Data), FCoding, compress, flate.get()), filters);
}

void TPdfWriter::WritePending(bool All)
{
    // The oldest waited for once more are pending than kept: the file's order
    // does not hang on the worker's speed.
    constexpr size_t Kept = 4;
    // After a fifth picture is queued, the oldest one is written, leaving four.
    while (!FPending.empty() && (All || FPending.size() > Kept)) {
        TPendingStream stream = std::move(FPending.front());
        FPending.pop_front();
        // get waits for the worker to finish coding this stream.
        WriteStream(stream.Number, stream.Entries, stream.Data.get(), stream.Filters);
    }
}

void TPdfWriter::WriteStream(int Number, const std::string& Entries, std::string Data,
                             const std::vector<TFilter>& Filters)
{
    // Encryption comes after coding, so /Length is the size of the encrypted data.
    if (FEncryption)
        Data = FEncryption->Encrypted(Data);
    std::string dictionary =
            "<<" + (Entries.empty() ? "" : " " + Entries) + " /Length " + std::to_string(Data.size());
    // A single filter is named directly. Several make arrays, with null for a filter without
    // parameters, and /DecodeParms appears only if any filter has parameters.
    if (Filters.size() == 1) {
        dictionary += " /Filter " + Filters[0].Name;
        if (!Filters[0].Parameters.empty())
            dictionary += " /DecodeParms " + Filters[0].Parameters;
    } else if (!Filters.empty()) {
        std::string names, parameters;
        bool anyParameters = false;
        for (const TFilter& filter : Filters) {
            names += " " + filter.Name;
            parameters += " " + (filter.Parameters.empty() ? std::string("null") : filter.Parameters);
            anyParameters = anyParameters || !filter.Parameters.empty();
        }
        dictionary += " /Filter [" + names + " ]";
        if (anyParameters)
            dictionary += " /DecodeParms [" + parameters + " ]";
    }
    StartObject(Number);
    Put(dictionary + " >>\nstream\n");
    Put(Data);
    Put("\nendstream");
    End();
}

std::string TPdfWriter::Text(const std::string& Bytes) const
{
    // Encrypted bytes are arbitrary, so they are written as a hex string.
    if (FEncryption)
        return HexString(FEncryption->Encrypted(Bytes));
    std::string out = "(";
    for (unsigned char c : Bytes) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 32 || c > 126) {
            char octal[8];
            // Control and non-ASCII bytes are written as three octal digits: byte 10 becomes \012.
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + ")";
}

std::string TPdfWriter::Unicode(const std::string& Utf8) const
{
    std::string bytes;
    if (!QUtil::utf8_to_pdf_doc(Utf8, bytes))
        bytes = QUtil::utf8_to_utf16(Utf8);
    return Text(bytes);
}

std::string TPdfWriter::Name(const std::string& Bytes)
{
    std::string out = "/";
    for (unsigned char c : Bytes) {
        // Whitespace, non-ASCII bytes, '#' and delimiters become #XX: "a b" becomes /a#20b.
        if (c > ' ' && c < 0x7F && c != '#' && !std::strchr("()<>[]{}/%", c)) {
            out += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "#%02X", c);
            out += escaped;
        }
    }
    return out;
}

std::string TPdfWriter::Identity() const
{
    // An encrypted file must use the handler's identifier, because its key was derived from it.
    // Both /ID entries are the same.
    const std::string id = HexString(FEncryption ? FEncryption->Id() : FId);
    return " /ID [" + id + id + "]" + (FEncryption ? " /Encrypt " + Reference(FEncryptionObject) : "");
}

void TPdfWriter::Flush()
{
    // fflush reveals write errors that buffering hid earlier.
    if (FFailed || std::fflush(FFile) != 0) {
        FFailed = true;
        throw std::runtime_error("No room for the finished PDF");
    }
}

void TPdfWriter::Finish(int Root, int Info)
{
    // Every queued stream must have its offset before the table is built.
    WritePending(true);
    // The table gets its own number, so /Size (FNext) includes it.
    const int number = Reserve();
    const int64_t at = FOffset;
    FOffsets.Set(static_cast<uint64_t>(number), at);
    const int width = OffsetWidth(at);
    // Each entry takes 1 + width + 2 bytes. With 10 objects and width 3, that is 60.
    const int64_t length = static_cast<int64_t>(FNext) * (3 + width);
    Put(std::to_string(number) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(FNext) + " /W [1 " +
        std::to_string(width) + " 2] /Root " + Reference(Root) + " /Info " + Reference(Info) + Identity() +
        " /Length " + std::to_string(length) + " >>\nstream\n");
    // Each entry big-endian: the type (0 free, 1 in use), the offset or the next
    // free number, the generation. Numbers given out and not written are free,
    // each leading to the next from object 0 on, to be used at generation 0.
    int nextFree = 0;
    // Returns the next unwritten number after Number, or 0 to end the free list. With numbers 0 to
    // 5 where only 3 is unwritten, entry 0 points to 3 and entry 3 points to 0.
    const auto freeAfter = [this, &nextFree](int Number) {
        nextFree = std::max(nextFree, Number + 1);
        while (nextFree < FNext && FOffsets.Get(static_cast<uint64_t>(nextFree)) != 0)
            ++nextFree;
        return nextFree < FNext ? nextFree : 0;
    };
    std::string data;
    for (int n = 0; n < FNext; ++n) {
        // Object 0 is always the head of the free list, with generation 65535.
        const int64_t offset = n == 0 ? 0 : FOffsets.Get(static_cast<uint64_t>(n));
        const uint64_t field = offset ? static_cast<uint64_t>(offset) : static_cast<uint64_t>(freeAfter(n));
        const unsigned generation = n == 0 ? 65535 : 0;
        data += static_cast<char>(offset ? 1 : 0);
        for (int byte = width - 1; byte >= 0; --byte)
            data += static_cast<char>(field >> (8 * byte) & 0xFF);
        data += static_cast<char>(generation >> 8);
        data += static_cast<char>(generation & 0xFF);
        // Flushed in pieces of at least 64 KiB, so a large table is never held whole.
        if (data.size() >= 64 * 1024) {
            Put(data);
            data.clear();
        }
    }
    // startxref gives the offset of the table's own object.
    Put(data + "\nendstream\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n");
    Flush();
}

const TScratchArray<int64_t>& TPdfWriter::Written()
{
    // Pending streams are written and the file flushed, so a reader of the file sees every object
    // listed in the returned offsets.
    WritePending(true);
    Flush();
    return FOffsets;
}
