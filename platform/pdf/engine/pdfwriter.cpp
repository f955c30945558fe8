#include "platform/pdf/engine/pdfwriter.h"

#include <stdexcept>

#include <qpdf/QUtil.hh>

#include "platform/pdf/engine/streamfilters.h"

namespace {

std::string Reference(int Number) { return std::to_string(Number) + " 0 R"; }

std::string XrefEntry(int64_t Offset)
{
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(Offset));
    return entry;
}

// A free entry: an object number given out but not (yet) written.
constexpr const char* FreeEntry = "0000000000 00000 f \n";

}  // namespace

TPdfWriter::TPdfWriter(std::FILE* File, TCoding Coding, std::unique_ptr<TPdfEncryption> Encryption)
    : FFile(File), FCoding(Coding), FEncryption(std::move(Encryption)), FId(RandomBytes(16))
{
    Put("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    if (FEncryption) {
        FEncryptionObject = Reserve();
        Object(FEncryptionObject, FEncryption->Dictionary());
    }
}

int TPdfWriter::Reserve() { return FNext++; }

void TPdfWriter::Put(const std::string& Text)
{
    // After a failure the file lacks what failed: nothing is written after it.
    if (FFailed || std::fwrite(Text.data(), 1, Text.size(), FFile) != Text.size()) {
        FFailed = true;
        throw std::runtime_error("No room for the finished PDF");
    }
    FOffset += static_cast<int64_t>(Text.size());
}

void TPdfWriter::Begin(int Number)
{
    if (FUpdate)
        FUpdate->Append({Number, FOffset});
    else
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

void TPdfWriter::Stream(int Number, const std::string& Entries, std::string Data,
                        const std::vector<TFilter>& Filters)
{
    std::vector<TFilter> filters = Filters;
    if (filters.empty() && FCoding.Compress == 1) {
        Data = FlateEncoded(Data);
        filters.push_back({"/FlateDecode", ""});
    } else if (filters.empty() && FCoding.Compress == 2) {
        Data = RunLengthEncoded(Data);
        filters.push_back({"/RunLengthDecode", ""});
    }
    if (FCoding.Encode == 1 || FCoding.Encode == 2) {
        Data = FCoding.Encode == 1 ? Ascii85Encoded(Data) : AsciiHexEncoded(Data);
        filters.insert(filters.begin(), {FCoding.Encode == 1 ? "/ASCII85Decode" : "/ASCIIHexDecode", ""});
    }
    if (FEncryption)
        Data = FEncryption->Encrypted(Data);
    std::string dictionary =
            "<<" + (Entries.empty() ? "" : " " + Entries) + " /Length " + std::to_string(Data.size());
    if (filters.size() == 1) {
        dictionary += " /Filter " + filters[0].Name;
        if (!filters[0].Parameters.empty())
            dictionary += " /DecodeParms " + filters[0].Parameters;
    } else if (!filters.empty()) {
        std::string names, parameters;
        bool anyParameters = false;
        for (const TFilter& filter : filters) {
            names += " " + filter.Name;
            parameters += " " + (filter.Parameters.empty() ? std::string("null") : filter.Parameters);
            anyParameters = anyParameters || !filter.Parameters.empty();
        }
        dictionary += " /Filter [" + names + " ]";
        if (anyParameters)
            dictionary += " /DecodeParms [" + parameters + " ]";
    }
    Begin(Number);
    Put(dictionary + " >>\nstream\n");
    Put(Data);
    Put("\nendstream");
    End();
}

std::string TPdfWriter::Text(const std::string& Bytes) const
{
    if (FEncryption)
        return HexString(FEncryption->Encrypted(Bytes));
    std::string out = "(";
    for (unsigned char c : Bytes) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 32 || c > 126) {
            char octal[8];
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

std::string TPdfWriter::Identity() const
{
    const std::string id = HexString(FEncryption ? FEncryption->Id() : FId);
    return " /ID [" + id + id + "]" + (FEncryption ? " /Encrypt " + Reference(FEncryptionObject) : "");
}

void TPdfWriter::Flush()
{
    if (FFailed || std::fflush(FFile) != 0) {
        FFailed = true;
        throw std::runtime_error("No room for the finished PDF");
    }
}

void TPdfWriter::Trailer(int Size, int64_t Previous)
{
    std::string trailer = "trailer\n<< /Size " + std::to_string(Size) + " /Root " + Reference(FRoot) +
                          " /Info " + Reference(FInfo) + Identity();
    if (Previous >= 0)
        trailer += " /Prev " + std::to_string(Previous);
    Put(trailer + " >>\n");
}

void TPdfWriter::Finish(int Root, int Info)
{
    FRoot = Root;
    FInfo = Info;
    FLastXref = FOffset;
    std::string table = "xref\n0 " + std::to_string(FNext) + "\n0000000000 65535 f \n";
    for (int number = 1; number < FNext; ++number) {
        const int64_t offset = FOffsets.Get(static_cast<uint64_t>(number));
        table += offset ? XrefEntry(offset) : FreeEntry;
        if (table.size() >= 64 * 1024) {
            Put(table);
            table.clear();
        }
    }
    Put(table);
    Trailer(FNext, -1);
    Put("startxref\n" + std::to_string(FLastXref) + "\n%%EOF\n");
    Flush();
    FUpdate = std::make_unique<TScratchArray<TUpdated>>();
}

void TPdfWriter::FinishUpdate()
{
    if (!FUpdate || FUpdate->Size() == 0)
        return;
    const int64_t xref = FOffset;
    std::string table = "xref\n";
    for (uint64_t i = 0; i < FUpdate->Size(); ++i) {
        const TUpdated updated = FUpdate->Get(i);
        table += std::to_string(updated.Number) + " 1\n" + XrefEntry(updated.Offset);
        if (table.size() >= 64 * 1024) {
            Put(table);
            table.clear();
        }
    }
    Put(table);
    Trailer(FNext, FLastXref);
    Put("startxref\n" + std::to_string(xref) + "\n%%EOF\n");
    Flush();
    FUpdate.reset();
}
