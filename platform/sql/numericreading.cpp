#include "platform/sql/numericreading.h"

namespace localsql {

namespace {

// An argument is a value with its connection, which sqlite3_value_numeric_type needs (a copy made
// by sqlite3_value_dup has none); the statement's register changes, what was bound does not.
void NumericFunction(sqlite3_context* Result, int, sqlite3_value** Argv)
{
    sqlite3_value_numeric_type(Argv[0]);
    sqlite3_result_value(Result, Argv[0]);
}

const char* const ReadingFunction = "totamund_numeric_reading";

}  // namespace

int TNumericReader::Open(sqlite3* Db)
{
    Close();
    const int rc = sqlite3_create_function_v2(Db, ReadingFunction, 1,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                                              NumericFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    return sqlite3_prepare_v3(Db, "SELECT totamund_numeric_reading(?1)", -1, SQLITE_PREPARE_PERSISTENT,
                              &FRead, nullptr);
}

void TNumericReader::Close()
{
    sqlite3_finalize(FRead);
    FRead = nullptr;
}

TValueCopy TNumericReader::Read(sqlite3_value* Value)
{
    TValueCopy copy(nullptr, sqlite3_value_free);
    if (!FRead || sqlite3_bind_value(FRead, 1, Value) != SQLITE_OK)
        return copy;
    if (sqlite3_step(FRead) == SQLITE_ROW)
        copy.reset(sqlite3_value_dup(sqlite3_column_value(FRead, 0)));
    sqlite3_reset(FRead);
    sqlite3_clear_bindings(FRead);
    return copy;
}

}  // namespace localsql
