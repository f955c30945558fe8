#pragma once
// Numbers as PDF content writes them, whatever the C locale.

#include <charconv>
#include <string>

inline std::string PdfNumber(double Value)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, Value, std::chars_format::fixed, 4).ptr;
    return std::string(text, end);
}
