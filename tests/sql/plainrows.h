#pragma once
// The rows a prepared statement gives on plain SQLite, one line each, the values
// joined by "|" as the caller's Cell shows them.

#include <sqlite3.h>

#include <vector>

#include "platform/rtl/types.h"

using TCellText = String (*)(int Type, sqlite3_int64 Integer, double Real, const String& Text);

inline std::vector<String> PlainRows(sqlite3_stmt* Statement, TCellText Cell)
{
    std::vector<String> rows;
    while (sqlite3_step(Statement) == SQLITE_ROW) {
        String line;
        for (int c = 0; c < sqlite3_column_count(Statement); ++c) {
            const unsigned char* text = sqlite3_column_text(Statement, c);
            line += (c ? "|" : "") + Cell(sqlite3_column_type(Statement, c),
                                          sqlite3_column_int64(Statement, c),
                                          sqlite3_column_double(Statement, c),
                                          text ? reinterpret_cast<const char*>(text) : "");
        }
        rows.push_back(line);
    }
    return rows;
}
