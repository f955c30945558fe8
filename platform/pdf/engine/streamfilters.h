#pragma once
// Stream data encoded for the PDF filters the engine writes: Flate through
// zlib at the level asked (1 fastest, 9 smallest, -1 zlib's default),
// RunLength through qpdf's pipeline, ASCII85 and ASCIIHex here (qpdf only
// decodes those two).

#include <string>

std::string FlateEncoded(const std::string& Data, int Level);
std::string RunLengthEncoded(const std::string& Data);
// Each ends with the filter's end-of-data mark.
std::string Ascii85Encoded(const std::string& Data);
std::string AsciiHexEncoded(const std::string& Data);
