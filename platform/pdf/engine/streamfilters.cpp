/*
 * Codes stream data for the filters the engine writes. One zlib stream per encoder is reset after
 * each call, so its tables are set up once. RunLength goes through qpdf's pipeline into a string.
 * ASCII85 and ASCIIHex are done by hand, each ending with its end-of-data mark.
 */
#include "platform/pdf/engine/streamfilters.h"

#include <stdexcept>

#include <zlib.h>

#include <qpdf/Pl_RunLength.hh>
#include <qpdf/Pl_String.hh>

namespace {

// Runs Data through a qpdf pipeline of type Filter, made with How, into a string. finish makes the
// filter give out whatever it still holds.
template<class Filter, class Action> std::string Piped(const std::string& Data, Action How)
{
    std::string out;
    Pl_String sink("encoded", nullptr, out);
    Filter filter("filter", &sink, How);
    filter.write(reinterpret_cast<const unsigned char*>(Data.data()), Data.size());
    filter.finish();
    return out;
}

}  // namespace

TFlateEncoder::TFlateEncoder(int Level) : FStream(std::make_unique<z_stream_s>())
{
    if (deflateInit(FStream.get(), Level) != Z_OK)
        throw std::runtime_error("The stream could not be compressed");
}

TFlateEncoder::~TFlateEncoder() { deflateEnd(FStream.get()); }

std::string TFlateEncoder::Encoded(const std::string& Data)
{
    // In one step, into room enough for the worst case.
    const uLong bound = deflateBound(FStream.get(), static_cast<uLong>(Data.size()));
    // The buffer only grows, so later streams reuse the room of the largest one so far.
    if (FBuffer.size() < bound)
        FBuffer.resize(bound);
    FStream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
    FStream->avail_in = static_cast<uInt>(Data.size());
    FStream->next_out = reinterpret_cast<Bytef*>(FBuffer.data());
    FStream->avail_out = static_cast<uInt>(FBuffer.size());
    const int result = deflate(FStream.get(), Z_FINISH);
    // total_out counts this stream alone, because the reset after each call sets it back to zero.
    const size_t size = FStream->total_out;
    // The reset comes before the check, so an encoder whose call threw can still be used.
    deflateReset(FStream.get());
    if (result != Z_STREAM_END)
        throw std::runtime_error("The stream could not be compressed");
    return FBuffer.substr(0, size);
}

std::string RunLengthEncoded(const std::string& Data)
{
    return Piped<Pl_RunLength>(Data, Pl_RunLength::a_encode);
}

std::string Ascii85Encoded(const std::string& Data)
{
    std::string out;
    out.reserve(Data.size() * 5 / 4 + 8);
    for (size_t at = 0; at < Data.size(); at += 4) {
        const size_t n = std::min<size_t>(4, Data.size() - at);
        uint32_t group = 0;
        for (size_t i = 0; i < 4; ++i)
            group = group << 8 | (i < n ? static_cast<unsigned char>(Data[at + i]) : 0);
        // Only a full group of four zero bytes becomes 'z'. A short last group keeps its digits.
        if (n == 4 && group == 0) {
            out += 'z';
            continue;
        }
        char digits[5];
        // Base 85, most significant digit first. For example, the group 0x00000001 gives the
        // digits !!!!".
        for (int i = 4; i >= 0; --i) {
            digits[i] = static_cast<char>('!' + group % 85);
            group /= 85;
        }
        out.append(digits, n + 1);  // a short last group keeps n + 1 digits
    }
    return out + "~>";
}

std::string AsciiHexEncoded(const std::string& Data)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(Data.size() * 2 + 1);
    for (unsigned char c : Data) {
        out += Hex[c >> 4];
        out += Hex[c & 15];
    }
    return out + '>';
}
