// What SQL answers NULL reaches both query data sets as a null field, shown and
// exported empty, and SQL's computed dates and 64-bit integers (computed or
// a field's) keep their type, on the program's table layouts against plain SQLite on the same rows.

#include <gtest/gtest.h>

#include "datacontrols/datasets/wwquery.h"
#include "platform/db/fieldkinds.h"
#include "platform/rtl/cp1252.h"
#include "platform/rtl/datetime.h"
#include "tables/enginelibrary.h"
#include "tests/sql/sqldifferential.h"
#include "tests/support/tablefixture.h"

namespace {

struct TCase {
    const char* Sql;
    std::vector<TFieldType> Types;  // of the result's columns
};

// NULL from a LEFT JOIN's miss, blank numbers and dates, aggregates of no row,
// LAG, NULLIF and an empty scalar subquery; dates computed by SQL; integers beyond 32 bits.
const TCase Cases[] = {
        {"SELECT T.rowid, E.LAST, T.AMOUNT, T.DATE FROM T LEFT JOIN E ON E.ID = T.EMP_ID ORDER BY T.rowid "
         "LIMIT 60",
         {ftInteger, ftString, ftFloat, ftDate}},
        {"SELECT SUM(AMOUNT), AVG(AMOUNT), COUNT(*), MAX(DATE) FROM T WHERE NUMBER > 1e9", {}},
        {"SELECT E.rowid, LAG(T.DATE) OVER (ORDER BY E.rowid), NULLIF(E.STATE, ''), (SELECT X.ID FROM E AS "
         "X WHERE X.ID = 'none'), date(T.DATE, '+1 month') FROM E LEFT JOIN T ON T.rowid = E.rowid * 3 "
         "ORDER BY E.rowid",
         {ftInteger, ftDate, ftString, ftString, ftDate}},
        {"SELECT EMP_ID, MAX(DATE), MIN(DATE), COUNT(*) FROM T GROUP BY EMP_ID ORDER BY EMP_ID",
         {ftString, ftDate, ftDate, ftInteger}},
        {"SELECT 12345678901234567, -9007199254740993, 2147483648 * 2", {ftLargeint, ftLargeint, ftLargeint}},
        // A field of whole numbers beyond a double's exact ones, and amounts, which are real numbers.
        {"SELECT BIG, AMT, AMT / 4 FROM L ORDER BY rowid", {ftLargeint, ftFloat, ftFloat}},
};

// A value as plain SQLite's cells show it, from the field: text quoted, numbers as %.12g, NULL.
std::string Shown(TField* Field)
{
    if (Field->IsNull())
        return "NULL";
    switch (Field->DataType()) {
    case ftInteger:
    case ftLargeint: return Field->AsString();
    case ftFloat: {
        char text[64];
        std::snprintf(text, sizeof text, "%.12g", Field->AsFloat());
        return text;
    }
    case ftDate: return "'" + FormatDateTime("yyyy-mm-dd", Field->AsDateTime()) + "'";
    default: return "'" + Cp1252ToUtf8(Field->AsString()) + "'";
    }
}

class QueryNullsTest : public TableTest {
protected:
    void Open(TDaroruQuery& Query, const char* Sql)
    {
        Query.SetAccessMethod(amLocal);
        Query.SetDaroruConnection(&Connection);
        Query.SetDatabaseName(Dir);
        for (const sqldifferential::TShape* shape : sqldifferential::Shapes) {
            TDaroruTableItem& item = Query.TableNames().Add();
            item.SetTableName(String(shape->Name) + ".DBF");
            item.SetAlias(shape->Alias);
        }
        Query.SetSQLText(Sql);
        Query.Open();
    }

    // Each row of the query as plain SQLite shows it, and the column types it took.
    static std::vector<std::vector<std::string>> Rows(TDaroruQuery& Query, std::vector<TFieldType>& Types)
    {
        std::vector<std::vector<std::string>> rows;
        for (Query.First(); !Query.Eof(); Query.Next()) {
            std::vector<std::string> row;
            for (int i = 0; i < Query.FieldCount(); ++i) {
                TField* field = Query.Fields()[i];
                // A null field is shown empty, whatever its type.
                if (field->IsNull()) {
                    EXPECT_EQ(field->AsString(), "") << field->FieldName();
                }
                row.push_back(Shown(field));
            }
            rows.push_back(row);
        }
        Types.clear();
        for (int i = 0; i < Query.FieldCount(); ++i)
            Types.push_back(Query.Fields()[i]->DataType());
        return rows;
    }

    TDaroruServerConnection Connection {nullptr};
};

TEST_F(QueryNullsTest, NullsDatesAndLargeIntegersReachBothQueryDataSetsAsSqliteGivesThem)
{
    sqldifferential::TDifferentialRun run({&Xbe(), XbeLastErrorText, XbeCollect}, Dir, 20261212, 60, 400);
    int nulls = 0;
    for (const TCase& c : Cases) {
        std::vector<std::vector<std::string>> expected;
        ASSERT_TRUE(run.OracleRows(c.Sql, expected)) << c.Sql;
        for (const auto& row : expected)
            nulls += int(std::count(row.begin(), row.end(), "NULL"));
        TDaroruQuery plain(nullptr);
        TdwQuery library(nullptr);
        for (TDaroruQuery* query : {&plain, static_cast<TDaroruQuery*>(&library)}) {
            Open(*query, c.Sql);
            std::vector<TFieldType> types;
            EXPECT_EQ(Rows(*query, types), expected) << query->ClassName() << ": " << c.Sql;
            if (!c.Types.empty()) {
                EXPECT_EQ(types, c.Types) << query->ClassName() << ": " << c.Sql;
            }
        }
    }
    EXPECT_GT(nulls, 40);
    // Beyond 2^53 every digit is kept.
    TdwQuery query(nullptr);
    Open(query, Cases[std::size(Cases) - 2].Sql);
    EXPECT_EQ(query.Fields()[0]->AsString(), "12345678901234567");
    EXPECT_EQ(query.Fields()[1]->AsString(), "-9007199254740993");
    EXPECT_EQ(query.Fields()[1]->AsVariant().AsInt64(), -9007199254740993);
}

TEST_F(QueryNullsTest, TheCommaSeparatedExportWritesANullFieldEmpty)
{
    sqldifferential::TDifferentialRun run({&Xbe(), XbeLastErrorText, XbeCollect}, Dir, 20261212, 60, 400);
    TdwQuery query(nullptr);
    Open(query, "SELECT NULLIF(1, 1) AS N, MAX(DATE) AS D, SUM(AMOUNT) AS S FROM T WHERE rowid > 100000");
    TMemoryStream stream;
    query.SaveToStream(stream, {mtfSaveData});
    const String text(reinterpret_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    EXPECT_EQ(text, "\"N\",\"D\",\"S\"\r\n\"\",\"\",\"\"\r\n");
}

}  // namespace
