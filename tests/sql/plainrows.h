#pragma once
// The rows a prepared statement gives on plain SQLite, one line each, the values
// joined by "|" as the caller's Cell shows them; and SQLite's text as whole
// characters.

#include <iconv.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/rtl/types.h"

using TCellText = String (*)(int Type, sqlite3_int64 Integer, double Real, const String& Text);

inline std::vector<String> PlainRows(sqlite3_stmt* Statement, TCellText Cell)
{
    std::vector<String> rows;
    while (sqlite3_step(Statement) == SQLITE_ROW) {
        String line;
        for (int c = 0; c < sqlite3_column_count(Statement); ++c) {
            // The text whole, a NUL in it included.
            const unsigned char* text = sqlite3_column_text(Statement, c);
            const String whole = text ? String(reinterpret_cast<const char*>(text),
                                               size_t(sqlite3_column_bytes(Statement, c)))
                                      : String();
            line += (c ? "|" : "") + Cell(sqlite3_column_type(Statement, c),
                                          sqlite3_column_int64(Statement, c),
                                          sqlite3_column_double(Statement, c), whole);
        }
        rows.push_back(line);
    }
    return rows;
}

// SQLite's UTF-8 text without the bytes that form no character (printf's precision counts bytes
// and may cut one in two), as iconv leaves them out.
inline std::string WholeCharacters(const std::string& Utf8)
{
    const iconv_t convert = iconv_open("UTF-8//IGNORE", "UTF-8");
    std::string out(Utf8.size(), '\0');
    char* in = const_cast<char*>(Utf8.data());
    char* at = out.data();
    size_t inLeft = Utf8.size(), outLeft = out.size();
    // A character cut short at the end is left unread.
    iconv(convert, &in, &inLeft, &at, &outLeft);
    iconv_close(convert);
    out.resize(out.size() - outLeft);
    return out;
}
