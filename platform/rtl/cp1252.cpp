/*
 * Converts between Windows-1252 bytes and UTF-8. Bytes below 0x80 and from 0xA0 to 0xFF keep their
 * value as code point, while 0x80-0x9F go through HighControls. The reverse way decodes one UTF-8
 * sequence at a time with DecodeUtf8 and maps it back with ToCp1252. IsCp1252Text runs the same
 * two steps, so it is true exactly when Utf8ToCp1252 would put no '?' of its own.
 */
#include "platform/rtl/cp1252.h"

#include <cstdint>

namespace {

// Code points of 0x80-0x9F; the five bytes the code page leaves undefined keep their own value.
constexpr char32_t HighControls[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes at most three bytes, which is enough for every code point Cp1252ToUtf8 passes in, since
// all are below 0x10000; for example, 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// False for a character the code page does not hold.
bool ToCp1252(char32_t cp, char& byte)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        byte = static_cast<char>(cp);
        return true;
    }
    // A linear search of the 32 entries. An undefined byte such as 0x81 maps back to itself
    // because the table holds its own value.
    for (int i = 0; i < 32; ++i) {
        if (HighControls[i] == cp) {
            byte = static_cast<char>(0x80 + i);
            return true;
        }
    }
    return false;
}

// Decodes one UTF-8 sequence at pos; false (pos past the bad byte) for a malformed one.
bool DecodeUtf8(const std::string& s, size_t& pos, char32_t& cp)
{
    const unsigned char lead = static_cast<unsigned char>(s[pos++]);
    int extra;
    char32_t min;
    if (lead < 0x80) {
        cp = lead;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // Leads 0xC0 and 0xC1 fall to the final else, since they could only start an overlong
        // two-byte form.
        extra = 1, min = 0x80, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, min = 0x800, cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, min = 0x10000, cp = lead & 0x07;
    } else {
        return false;
    }
    for (int i = 0; i < extra; ++i) {
        // On a missing or non-continuation byte, pos is left on that byte, so the caller's next
        // call decodes it afresh.
        if (pos >= s.size() || (static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80)
            return false;
        cp = (cp << 6) | (static_cast<unsigned char>(s[pos++]) & 0x3F);
    }
    // The min check rejects overlong three- and four-byte forms, for example E0 80 80 for U+0000.
    // Surrogates and values past U+10FFFF are rejected as well.
    return cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

}  // namespace

std::string Cp1252ToUtf8(const String& S)
{
    std::string out;
    out.reserve(S.size());
    for (char c : S) {
        const unsigned char b = static_cast<unsigned char>(c);
        AppendUtf8(out, b >= 0x80 && b <= 0x9F ? HighControls[b - 0x80] : b);
    }
    return out;
}

String Utf8ToCp1252(const std::string& S)
{
    String out;
    out.reserve(S.size());
    size_t pos = 0;
    while (pos < S.size()) {
        char32_t cp;
        char byte;
        // One '?' for each failed sequence or unmappable character.
        out += DecodeUtf8(S, pos, cp) && ToCp1252(cp, byte) ? byte : '?';
    }
    return out;
}

bool IsCp1252Text(const std::string& S)
{
    size_t pos = 0;
    while (pos < S.size()) {
        char32_t cp;
        char byte;
        if (!DecodeUtf8(S, pos, cp) || !ToCp1252(cp, byte))
            return false;
    }
    return true;
}
