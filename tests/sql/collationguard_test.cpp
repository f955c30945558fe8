// The check each connection of the local SQL engine makes of its SQLite: a SQLite that answers the
// collation cases right is used as it is, one whose release has known switches for the steps that
// answer them wrong has them turned off, and any other is refused with a message that says why.
// The refusal is reached through the probe the check takes, whatever SQLite the tests run on.

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <memory>

#include "platform/sql/collationguard.h"
#include "platform/sql/sqlstatement.h"

namespace {

using localsql::AnswersCollationCasesRight;
using localsql::KeepCollationsThroughJoins;
using localsql::TCollationsKept;
using ::testing::HasSubstr;

struct SqliteCloser {
    void operator()(sqlite3* Db) const { sqlite3_close(Db); }
};
using TConnection = std::unique_ptr<sqlite3, SqliteCloser>;

TConnection Open()
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    return TConnection(db);
}

sqlite3_int64 Count(sqlite3* Db, const char* Sql)
{
    const SqlStatement statement = PrepareSql(Db, Sql);
    return statement && sqlite3_step(statement.get()) == SQLITE_ROW ? sqlite3_column_int64(statement.get(), 0)
                                                                    : -1;
}

TEST(LocalSqlCollationGuard, TheEnginesConnectionAnswersTheCasesRightAndIsLeftAsItWas)
{
    // Used as it opens where it answers right, mended where it does not: either way the connection
    // then answers right, holds no table of the cases and has no transaction open.
    const TConnection plain = Open();
    String reason;
    const bool rightAsOpened = AnswersCollationCasesRight(plain.get(), reason);
    const TConnection engines = Open();
    String message;
    EXPECT_EQ(KeepCollationsThroughJoins(engines.get(), message),
              rightAsOpened ? TCollationsKept::AsOpened : TCollationsKept::WithStepsOff)
            << message;
    reason.clear();
    EXPECT_TRUE(AnswersCollationCasesRight(engines.get(), reason)) << reason;
    EXPECT_EQ(Count(engines.get(), "SELECT COUNT(*) FROM sqlite_temp_schema"), 0);
    EXPECT_EQ(sqlite3_get_autocommit(engines.get()), 1);
}

TEST(LocalSqlCollationGuard, ReleasesAnswerTheCasesAsTheyAreKnownToAsTheyOpen)
{
    // 3.40.1 derives an equality across a join in BINARY where the condition asked NOCASE, and
    // screens a subquery's keys by a filter that tells 'x' from 'x ' under RTRIM; releases from 3.53
    // answer both right with nothing turned off.
    const TConnection plain = Open();
    String reason;
    const bool right = AnswersCollationCasesRight(plain.get(), reason);
    if (sqlite3_libversion_number() == 3040001) {
        EXPECT_FALSE(right);
        EXPECT_THAT(reason, HasSubstr("derives equalities across a join in the wrong collation"));
        EXPECT_THAT(reason, HasSubstr("gives 1 where the answer is 2"));
    }
    if (sqlite3_libversion_number() >= 3053000) {
        EXPECT_TRUE(right) << reason;
    }
}

TEST(LocalSqlCollationGuard, WhatTheProbeAnswersDecidesWhetherTheConnectionIsUsedMendedOrRefused)
{
    // A probe that answers right from its Right-th asking on (0: never), on releases whose switches
    // are known (3.40.1) and are not (before the key filter came, and one yet to come).
    const struct {
        int Right;
        int Release;
        TCollationsKept Kept;
        int Asked;
    } cases[] = {
            {1, 3040001, TCollationsKept::AsOpened, 1},     {1, 3099000, TCollationsKept::AsOpened, 1},
            {2, 3040001, TCollationsKept::WithStepsOff, 2}, {2, 3037000, TCollationsKept::No, 1},
            {2, 3099000, TCollationsKept::No, 1},           {0, 3040001, TCollationsKept::No, 2},
            {0, 3099000, TCollationsKept::No, 1},
    };
    for (const auto& c : cases) {
        const TConnection db = Open();
        int asked = 0;
        const auto probe = [&](sqlite3*, String& Reason) {
            ++asked;
            Reason = "answers wrong at asking " + std::to_string(asked);
            return c.Right != 0 && asked >= c.Right;
        };
        String message;
        EXPECT_EQ(KeepCollationsThroughJoins(db.get(), message, probe, c.Release), c.Kept)
                << c.Right << " " << c.Release;
        EXPECT_EQ(asked, c.Asked) << c.Right << " " << c.Release;
        // The refusal names the SQLite that runs and what its last asking gave.
        EXPECT_EQ(message, c.Kept == TCollationsKept::No
                                   ? String("The SQL engine refuses to run on SQLite ") +
                                             sqlite3_libversion() + ", which answers wrong at asking " +
                                             std::to_string(asked) + "."
                                   : String())
                << c.Right << " " << c.Release;
    }
}

int DenyTempTables(void*, int Action, const char*, const char*, const char*, const char*)
{
    return Action == SQLITE_CREATE_TEMP_TABLE ? SQLITE_DENY : SQLITE_OK;
}

TEST(LocalSqlCollationGuard, AConnectionThatCannotBeAskedTheCasesIsRefused)
{
    const TConnection db = Open();
    sqlite3_set_authorizer(db.get(), DenyTempTables, nullptr);
    String message;
    EXPECT_EQ(KeepCollationsThroughJoins(db.get(), message), TCollationsKept::No);
    EXPECT_EQ(message, String("The SQL engine refuses to run on SQLite ") + sqlite3_libversion() +
                               ", which cannot be asked its collation cases (not authorized).");
    EXPECT_EQ(sqlite3_get_autocommit(db.get()), 1);
}

}  // namespace
