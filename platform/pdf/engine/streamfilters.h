#pragma once
// Stream data encoded for the PDF filters the engine writes: Flate through
// zlib at the level asked (1 fastest, 9 smallest, -1 zlib's default),
// RunLength through qpdf's pipeline, ASCII85 and ASCIIHex here (qpdf only
// decodes those two).

#include <memory>
#include <string>

struct z_stream_s;

// Flate at one level for any number of streams: zlib's tables (a few hundred
// kilobytes) made once rather than for each stream, which costs as much as
// compressing a small picture.
class TFlateEncoder {
public:
    explicit TFlateEncoder(int Level);
    ~TFlateEncoder();
    TFlateEncoder(const TFlateEncoder&) = delete;
    TFlateEncoder& operator=(const TFlateEncoder&) = delete;

    std::string Encoded(const std::string& Data);

private:
    std::unique_ptr<z_stream_s> FStream;
    std::string FBuffer;  // room for the worst case of the largest stream yet
};

std::string RunLengthEncoded(const std::string& Data);
// Each ends with the filter's end-of-data mark.
std::string Ascii85Encoded(const std::string& Data);
std::string AsciiHexEncoded(const std::string& Data);
