#pragma once
// Numbers as PDF writes them, whatever the C locale: four decimals at most,
// without trailing zeros.

#include <charconv>
#include <string>

inline std::string PdfNumber(double Value)
{
    char text[64];
    const char* end = std::to_chars(text, text + sizeof text, Value, std::chars_format::fixed, 4).ptr;
    while (end[-1] == '0')
        --end;
    if (end[-1] == '.')
        --end;
    std::string number(static_cast<const char*>(text), end);
    return number == "-0" ? "0" : number;
}
