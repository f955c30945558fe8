#include "platform/sql/collationguard.h"

#include "platform/rtl/strutils.h"
#include "platform/sql/sqlstatement.h"

// The switches' numbers are read from this release's source (sqliteInt.h), where they are no
// interface and have moved between releases: another release needs them read again.
#if SQLITE_VERSION_NUMBER != 3040001
#error "The optimizer switches of collationguard.cpp are SQLite 3.40.1's: read them again for this SQLite"
#endif

namespace localsql {

namespace {

// From `A.F = B.G` and `B.G COLLATE NOCASE = 'x'` SQLite derives `A.F = 'x'`, which it tests in
// BINARY in place of the condition wherever it reads A first (a table's own conditions, never a
// derived one, are offered to a virtual table).
constexpr int DerivedEqualities = 0x80;
// Where SQLite keys a subquery's rows for such a condition, it screens the keys sought by a filter
// of hashes that counts a text's length, which turns away rows equal only under the collation.
constexpr int KeyHashFilter = 0x80000;

// A case of each step, and its right answer: the table's rows are 'x', 'X' and 'x  '.
struct TCase {
    const char* Step;
    const char* Sql;
    sqlite3_int64 Right;
};
const TCase Cases[] = {
        {"derives equalities across a join in the wrong collation",
         "SELECT COUNT(*) FROM temp.collation_case AS a CROSS JOIN temp.collation_case AS b ON a.f = b.f "
         "WHERE b.f COLLATE NOCASE = 'x'",
         2},
        {"screens a subquery's keys by a filter that counts trailing blanks",
         "SELECT COUNT(*) FROM temp.collation_case AS a CROSS JOIN (SELECT f AS g FROM temp.collation_case "
         "LIMIT 9) AS b ON a.f = b.g COLLATE RTRIM WHERE b.g COLLATE RTRIM = 'x '",
         4},
};

bool Run(sqlite3* Db, const char* Sql)
{
    return sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

bool AnswersCollationCasesRight(sqlite3* Db, String& Message)
{
    // The cases' table lives inside a savepoint that is rolled back: the connection is left as it was.
    if (!Run(Db, "SAVEPOINT collation_case; CREATE TEMP TABLE collation_case(f TEXT); "
                 "INSERT INTO collation_case VALUES ('x'), ('X'), ('x  ')")) {
        Run(Db, "ROLLBACK TO collation_case; RELEASE collation_case");
        Message = "The SQL engine could not check its SQLite: " + String(sqlite3_errmsg(Db));
        return false;
    }
    bool right = true;
    for (const TCase& c : Cases) {
        const SqlStatement statement = PrepareSql(Db, c.Sql);
        const bool answered = statement && sqlite3_step(statement.get()) == SQLITE_ROW;
        if (answered && sqlite3_column_int64(statement.get(), 0) == c.Right)
            continue;
        Message = String("The SQL engine refuses to run on SQLite ") + sqlite3_libversion() + ", which " +
                  c.Step + " (" + c.Sql + " gives " +
                  (answered ? IntToStr(sqlite3_column_int64(statement.get(), 0)) : String("no answer")) +
                  " where the answer is " + IntToStr(c.Right) + "); it is built for SQLite " +
                  SQLITE_VERSION + ".";
        right = false;
        break;
    }
    Run(Db, "ROLLBACK TO collation_case; RELEASE collation_case");
    return right;
}

bool KeepCollationsThroughJoins(sqlite3* Db, String& Message)
{
    if (sqlite3_libversion_number() != SQLITE_VERSION_NUMBER) {
        Message = String("The SQL engine is built for SQLite ") + SQLITE_VERSION + " but runs on " +
                  sqlite3_libversion() + ".";
        return false;
    }
    if (sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, Db, DerivedEqualities | KeyHashFilter) !=
        SQLITE_OK) {
        Message = String("The SQL engine could not turn off two optimizer steps of SQLite ") +
                  sqlite3_libversion() + ".";
        return false;
    }
    return AnswersCollationCasesRight(Db, Message);
}

}  // namespace localsql
