#include "platform/sql/collationguard.h"

#include "platform/rtl/strutils.h"
#include "platform/sql/sqlstatement.h"

namespace localsql {

namespace {

// The switches are SQLite's test controls (SQLITE_TESTCTRL_OPTIMIZATIONS), whose bits are no
// interface: their numbers stand in each release's sqliteInt.h. These two kept theirs from the
// release that brought the key filter (3.38.0) through 3.53; outside that span they are not known.
struct TKnownSwitches {
    int FirstRelease;
    int LastRelease;
    // From `A.F = B.G` and `B.G COLLATE NOCASE = 'x'` SQLite derives `A.F = 'x'`, which it tests in
    // BINARY in place of the condition wherever it reads A first (a table's own conditions, never a
    // derived one, are offered to a virtual table).
    int DerivedEqualities;
    // Where SQLite keys a subquery's rows for such a condition, it screens the keys sought by a filter
    // of hashes that counts a text's length, which turns away rows equal only under the collation.
    int KeyHashFilter;
};
constexpr TKnownSwitches KnownSwitches[] = {
        {3038000, 3053999, 0x80, 0x80000},
};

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

bool TurnStepsOff(sqlite3* Db, int Release)
{
    for (const TKnownSwitches& known : KnownSwitches)
        if (Release >= known.FirstRelease && Release <= known.LastRelease)
            return sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, Db,
                                        known.DerivedEqualities | known.KeyHashFilter) == SQLITE_OK;
    return false;
}

}  // namespace

bool AnswersCollationCasesRight(sqlite3* Db, String& Reason)
{
    // The cases' table lives inside a savepoint that is rolled back: the connection is left as it was.
    if (!Run(Db, "SAVEPOINT collation_case; CREATE TEMP TABLE collation_case(f TEXT); "
                 "INSERT INTO collation_case VALUES ('x'), ('X'), ('x  ')")) {
        Reason = "cannot be asked its collation cases (" + String(sqlite3_errmsg(Db)) + ")";
        Run(Db, "ROLLBACK TO collation_case; RELEASE collation_case");
        return false;
    }
    bool right = true;
    for (const TCase& c : Cases) {
        const SqlStatement statement = PrepareSql(Db, c.Sql);
        const bool answered = statement && sqlite3_step(statement.get()) == SQLITE_ROW;
        if (answered && sqlite3_column_int64(statement.get(), 0) == c.Right)
            continue;
        Reason = String(c.Step) + " (" + c.Sql + " gives " +
                 (answered ? IntToStr(sqlite3_column_int64(statement.get(), 0)) : String("no answer")) +
                 " where the answer is " + IntToStr(c.Right) + ")";
        right = false;
        break;
    }
    Run(Db, "ROLLBACK TO collation_case; RELEASE collation_case");
    return right;
}

TCollationsKept KeepCollationsThroughJoins(sqlite3* Db, String& Message, const TCollationProbe& Probe,
                                           int Release)
{
    String reason;
    if (Probe(Db, reason))
        return TCollationsKept::AsOpened;
    if (TurnStepsOff(Db, Release)) {
        reason.clear();
        if (Probe(Db, reason))
            return TCollationsKept::WithStepsOff;
    }
    Message = String("The SQL engine refuses to run on SQLite ") + sqlite3_libversion() + ", which " +
              reason + ".";
    return TCollationsKept::No;
}

}  // namespace localsql
