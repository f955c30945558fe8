#pragma once
// A value as a NUMERIC column's affinity reads it (a text that reads as a number becomes that
// number), asked of SQLite itself on the connection, so that the reading is SQLite's own on every
// release and the value asked about stays as it was.

#include <sqlite3.h>

#include <memory>

namespace localsql {

using TValueCopy = std::unique_ptr<sqlite3_value, decltype(&sqlite3_value_free)>;

class TNumericReader {
public:
    TNumericReader() = default;
    TNumericReader(const TNumericReader&) = delete;
    TNumericReader& operator=(const TNumericReader&) = delete;
    ~TNumericReader() { Close(); }

    // Readies the reading on Db; an SQLite result code.
    int Open(sqlite3* Db);
    // Lets go of Db, which cannot close while the reading holds a statement on it.
    void Close();

    // A copy of Value as the affinity reads it, whose sqlite3_value_type is the one
    // sqlite3_value_numeric_type gives; nullptr when SQLite fails (out of memory).
    TValueCopy Read(sqlite3_value* Value);

private:
    sqlite3_stmt* FRead = nullptr;
};

}  // namespace localsql
