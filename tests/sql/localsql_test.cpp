// The local SQL engine over real tables: the same SELECTs over the tables and over
// a plain SQLite database holding the same rows give the same answer; indexed
// conditions read few records; writes reach the files with their index keys,
// under record locks; errors are named.

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "platform/rtl/cp1252.h"
#include "platform/rtl/datetime.h"
#include "platform/sql/localsql.h"
#include "platform/sql/sqlstatement.h"
#include "tables/enginelibrary.h"
#include "tests/sql/plainrows.h"
#include "tests/support/peerprocess.h"
#include "tests/support/tablefixture.h"

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

namespace {

const std::vector<FieldLayout> PayeeFields = {{"ID", 'C', 6, 0}, {"NAME", 'C', 20, 0}, {"STATE", 'C', 2, 0}};
const std::vector<FieldLayout> PaymentFields = {{"ID", 'C', 6, 0},
                                                {"PDATE", 'D', 8, 0},
                                                {"AMOUNT", 'N', 10, 2},
                                                {"CHECKNO", 'N', 6, 0},
                                                {"PAID", 'L', 1, 0}};

const char* const Surnames[] = {"SMITH", "Smith", "JONES", "O'BRIEN", "MILLER", "DAVIS", "GARCIA", "WILSON"};
const char* const States[] = {"NY", "NJ", "CT", "PA"};

struct TPayee {
    String ID, Name, State;
};
struct TPayment {
    String ID, Date, Amount, CheckNo;
    bool Paid;
};

// The rows both databases hold, made the same way every run.
std::vector<TPayee> Payees()
{
    std::vector<TPayee> rows;
    for (int i = 1; i <= 300; ++i) {
        char id[8];
        std::snprintf(id, sizeof id, "P%05d", i);
        rows.push_back({id, String(Surnames[i % 8]) + " " + IntToStr(i), States[i % 4]});
    }
    return rows;
}

std::vector<TPayment> Payments()
{
    std::vector<TPayment> rows;
    unsigned seed = 7;
    for (int i = 1; i <= 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        char id[8], date[12], amount[16];
        std::snprintf(id, sizeof id, "P%05u", 1 + (seed >> 8) % 300);
        std::snprintf(date, sizeof date, "2008%02u%02u", 1 + (seed >> 4) % 12, 1 + (seed >> 12) % 28);
        std::snprintf(amount, sizeof amount, "%u.%02u", (seed >> 16) % 1000, seed % 100);
        rows.push_back({id, date, amount, IntToStr(i), (seed & 1) != 0});
    }
    return rows;
}

localsql::TTableRef Ref(const String& FileName, const String& Alias)
{
    localsql::TTableRef ref;
    ref.FileName = FileName;
    ref.Alias = Alias;
    return ref;
}

String Iso(const String& Dtos)
{
    return Dtos.substr(0, 4) + "-" + Dtos.substr(4, 2) + "-" + Dtos.substr(6, 2);
}

// A value as both sides print it: floats to the cent, nothing for NULL.
String Printed(int Type, sqlite3_int64 Integer, double Real, const String& Text)
{
    char text[64];
    switch (Type) {
    case SQLITE_INTEGER: return IntToStr(Integer);
    case SQLITE_FLOAT: std::snprintf(text, sizeof text, "%.2f", Real); return text;
    case SQLITE_NULL: return "";
    default: return Text;
    }
}

// The rows of a result, one line each, the values joined by "|".
using TRows = std::vector<String>;

TRows RowsOf(const localsql::TStatement& Statement)
{
    TMemoryStream stream;
    Statement.WriteRows(1, Statement.RecordCount(), stream);
    const String bytes(reinterpret_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    EXPECT_EQ(std::stoul(bytes.substr(0, 8), nullptr, 16), size_t(Statement.RecordCount()));
    TRows rows;
    size_t at = 8;
    for (int row = 1; row <= Statement.RecordCount(); ++row) {
        at += 8;  // the row's number
        const char* image = bytes.data() + at;
        String line;
        for (size_t c = 0; c < Statement.Columns().size(); ++c) {
            const localsql::TColumn& column = Statement.Columns()[c];
            const char* at = image + column.Offset;
            if (c)
                line += "|";
            int32_t i32 = 0;
            int16_t i16 = 0;
            double real = 0;
            switch (column.Type) {
            case ftString: line += String(at); break;
            case ftInteger:
                std::memcpy(&i32, at, 4);
                line += Printed(SQLITE_INTEGER, i32, 0, "");
                break;
            case ftBoolean:
                std::memcpy(&i16, at, 2);
                line += i16 ? "1" : "0";
                break;
            case ftFloat:
                std::memcpy(&real, at, 8);
                line += Printed(SQLITE_FLOAT, 0, real, "");
                break;
            case ftDate: {
                std::memcpy(&i32, at, 4);
                if (i32)
                    line += FormatDateTime("yyyy-mm-dd", TDateTime(i32 - DateDelta));
                break;
            }
            default: {
                TMemoryStream blob;
                Statement.WriteBlob(int(c), row, blob);
                line += String(reinterpret_cast<const char*>(blob.Memory()), size_t(blob.Size()));
            }
            }
        }
        rows.push_back(line);
        at += size_t(Statement.RecordSize());
    }
    return rows;
}

class LocalSqlTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        MakeTable("PAYEES", PayeeFields, {{"ID", "ID"}, {"NAME", "UPPER(NAME)"}}, PayeeImages());
        MakeTable("PAYMENTS", PaymentFields, {{"ID", "ID"}, {"PDATE", "PDATE"}, {"CHECKNO", "CHECKNO"}},
                  PaymentImages());
    }

    static std::vector<String> PayeeImages()
    {
        std::vector<String> images;
        for (const TPayee& p : Payees())
            images.push_back(Image(PayeeFields, {p.ID, p.Name, p.State}));
        return images;
    }
    static std::vector<String> PaymentImages()
    {
        std::vector<String> images;
        for (const TPayment& p : Payments())
            images.push_back(Image(PaymentFields, {p.ID, p.Date, p.Amount, p.CheckNo, p.Paid ? "T" : "F"}));
        return images;
    }

    void MakeTable(const String& Name, const std::vector<FieldLayout>& Fields,
                   const std::vector<std::pair<const char*, const char*>>& Tags,
                   const std::vector<String>& Images)
    {
        CreateTable(Name, Fields);
        AppendImages(Name, Images);
        const XBSHORT area = XBE_CALL(xb_Use, (Dir + Name).c_str(), "TAGGING", 2, 2);
        ASSERT_GT(area, 0) << XbeLastErrorText();
        for (const auto& [tag, key] : Tags)
            ASSERT_GT(XBE_CALL(xb_IndexTag, "", tag, key, 0, 0, ""), 0) << XbeLastErrorText();
        XBE_CALL(xb_Close);
    }

    std::unique_ptr<localsql::TStatement> Prepare(localsql::TSettings Settings = {},
                                                  localsql::TParams Params = {})
    {
        String message;
        auto statement = localsql::TStatement::Prepare(Engine(), Dir,
                                                       {Ref("PAYEES.DBF", "PY"), Ref("PAYMENTS.DBF", "PM")},
                                                       Settings, std::move(Params), message);
        EXPECT_TRUE(statement) << message;
        return statement;
    }
    static localsql::TEngine Engine() { return {&Xbe(), XbeLastErrorText, XbeCollect}; }

    TRows Select(const String& Sql, localsql::TParams Params = {})
    {
        auto statement = Prepare({}, std::move(Params));
        String message;
        EXPECT_EQ(statement->Open(Sql, message), 0) << message;
        return RowsOf(*statement);
    }

    // Opens Sql, which must give plain SQLite's rows, having read at most MostRead records.
    static void ExpectPlainRows(localsql::TStatement& Statement, const char* Sql, Int64 MostRead)
    {
        String message;
        const Int64 read = Statement.Counters().RecordsRead;
        ASSERT_EQ(Statement.Open(Sql, message), 0) << message;
        EXPECT_LE(Statement.Counters().RecordsRead - read, MostRead);
        EXPECT_EQ(RowsOf(Statement), OracleSelect(Sql, {}));
    }

    // The same rows in a plain SQLite database, under the same aliases.
    static TRows OracleSelect(const String& Sql, const localsql::TParams& Params)
    {
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db,
                     "CREATE TABLE PY(ID TEXT, NAME TEXT, STATE TEXT);"
                     "CREATE TABLE PM(ID TEXT, PDATE TEXT, AMOUNT REAL, CHECKNO INTEGER, PAID INTEGER);",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const TPayee& p : Payees())
            sqlite3_exec(db,
                         ("INSERT INTO PY VALUES('" + p.ID + "','" + Escaped(p.Name) + "','" + p.State + "')")
                                 .c_str(),
                         nullptr, nullptr, nullptr);
        for (const TPayment& p : Payments())
            sqlite3_exec(db,
                         ("INSERT INTO PM VALUES('" + p.ID + "','" + Iso(p.Date) + "'," + p.Amount + "," +
                          p.CheckNo + "," + (p.Paid ? "1" : "0") + ")")
                                 .c_str(),
                         nullptr, nullptr, nullptr);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        TRows rows;
        {
            const SqlStatement owned = PrepareSql(db, Sql.c_str());
            sqlite3_stmt* statement = owned.get();
            EXPECT_TRUE(statement) << sqlite3_errmsg(db);
            for (const auto& [name, value] : Params)
                sqlite3_bind_text(statement, sqlite3_bind_parameter_index(statement, (":" + name).c_str()),
                                  value.AsString().c_str(), -1, SQLITE_TRANSIENT);
            rows = PlainRows(statement, Printed);
        }
        sqlite3_close(db);
        return rows;
    }
    // The name plain SQLite gives the first column of Sql, run over a temporary PM as the
    // statements see theirs.
    static String OracleColumnName(const String& Sql)
    {
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db, "CREATE TABLE PM(ID TEXT, PDATE TEXT, AMOUNT REAL, CHECKNO INTEGER, PAID INTEGER)",
                     nullptr, nullptr, nullptr);
        String name;
        {
            const SqlStatement owned = PrepareSql(db, Sql.c_str());
            EXPECT_TRUE(owned) << Sql << ": " << sqlite3_errmsg(db);
            if (owned)
                name = sqlite3_column_name(owned.get(), 0);
        }
        sqlite3_close(db);
        return name;
    }
    static String Escaped(const String& Text)
    {
        String out;
        for (char c : Text)
            out += c == '\'' ? String("''") : String(1, c);
        return out;
    }
};

TEST_F(LocalSqlTest, SelectsGiveWhatPlainSqliteGivesOnTheSameRows)
{
    struct TCase {
        const char* Sql;
        localsql::TParams Params;
    } cases[] = {
            {"SELECT ID, NAME, STATE FROM PY WHERE ID = 'P00042'", {}},
            {"SELECT NAME FROM PY WHERE NAME = 'Smith 9'", {}},
            {"SELECT ID, NAME FROM PY WHERE NAME LIKE 'o''brien%' ORDER BY ID", {}},
            {"SELECT * FROM PM WHERE ID = :PAYEE ORDER BY PDATE, CHECKNO", {{"PAYEE", Variant("P00017")}}},
            {"SELECT CHECKNO, PDATE FROM PM WHERE PDATE BETWEEN '2008-03-01' AND '2008-03-10' ORDER BY "
             "CHECKNO",
             {}},
            {"SELECT CHECKNO, AMOUNT FROM PM WHERE AMOUNT > 990 ORDER BY CHECKNO", {}},
            {"SELECT CHECKNO FROM PM WHERE CHECKNO >= 2990", {}},
            {"SELECT PY.NAME, SUM(PM.AMOUNT), COUNT(*) FROM PY JOIN PM ON PM.ID = PY.ID WHERE PY.STATE = "
             "'NJ' "
             "GROUP BY PY.ID ORDER BY PY.ID",
             {}},
            {"SELECT STATE, ROUND(SUM(AMOUNT), 2) FROM PM, PY WHERE PM.ID = PY.ID AND PAID = 1 GROUP BY "
             "STATE "
             "ORDER BY STATE",
             {}},
            {"SELECT COUNT(*) FROM PM WHERE PDATE < '2008-02-01'", {}},
            // Record numbers compared with numbers that are no whole record number, or beyond them.
            {"SELECT CHECKNO FROM PM WHERE rowid BETWEEN 99.5 AND 105.5 ORDER BY rowid", {}},
            {"SELECT COUNT(*), MIN(rowid) FROM PM WHERE rowid >= 2997.0 AND rowid <= 1e300", {}},
            {"SELECT COUNT(*) FROM PM WHERE rowid = 7.5", {}},
            {"SELECT COUNT(*) FROM PM WHERE rowid >= -1e300 AND rowid <= '12'", {}},
    };
    for (const TCase& c : cases) {
        const TRows expected = OracleSelect(c.Sql, c.Params);
        EXPECT_FALSE(expected.empty()) << c.Sql;
        EXPECT_EQ(Select(c.Sql, c.Params), expected) << c.Sql;
    }
}

// Text compared with a number, a date or a record number is read as the field's affinity reads it,
// in bounds, IN lists and subqueries alike, and the statement's own value stays the text it was.
TEST_F(LocalSqlTest, TextComparedWithNumbersIsReadAsSqlReadsItAndStaysText)
{
    struct TCase {
        const char* Sql;
        localsql::TParams Params;
    } cases[] = {
            {"SELECT CHECKNO, :N, typeof(:N) FROM PM WHERE CHECKNO = :N", {{"N", Variant("2990")}}},
            {"SELECT CHECKNO, typeof(:N) FROM PM WHERE CHECKNO IN (:N, '2991', ' 2992 ', '2993x', '29.94e2') "
             "ORDER BY CHECKNO",
             {{"N", Variant("2990.0")}}},
            {"SELECT CHECKNO, :L || :H FROM PM WHERE CHECKNO > :L AND CHECKNO <= :H ORDER BY CHECKNO",
             {{"L", Variant("2995")}, {"H", Variant("3.0e3")}}},
            {"SELECT COUNT(*), ROUND(SUM(AMOUNT), 2) FROM PM WHERE AMOUNT IN (SELECT AMOUNT || '' FROM PM "
             "WHERE "
             "rowid < 40)",
             {}},
            {"SELECT COUNT(*) FROM PM WHERE AMOUNT IN ('abc', :A, '') OR AMOUNT > '999'",
             {{"A", Variant("0")}}},
            {"SELECT CHECKNO, :R, typeof(:R) FROM PM WHERE rowid BETWEEN :R AND '105' ORDER BY rowid",
             {{"R", Variant("99.5")}}},
            {"SELECT COUNT(*), typeof(:Y) FROM PM WHERE PDATE > :Y AND PDATE < '2008-02'",
             {{"Y", Variant("2008")}}},
            {"SELECT COUNT(*) FROM PM WHERE PDATE IN ('2008-03-04', '2008', :D)",
             {{"D", Variant("2008-05-06")}}},
            // Bounds written in the statement, which its plan reads.
            {"SELECT COUNT(*) FROM PM WHERE PDATE > '2008' AND PDATE < '2008-02-03'", {}},
            {"SELECT CHECKNO FROM PM WHERE CHECKNO > '2995' AND CHECKNO <= ' 3e3' ORDER BY CHECKNO", {}},
    };
    for (const TCase& c : cases) {
        const TRows expected = OracleSelect(c.Sql, c.Params);
        EXPECT_FALSE(expected.empty()) << c.Sql;
        EXPECT_EQ(Select(c.Sql, c.Params), expected) << c.Sql;
    }
}

TEST_F(LocalSqlTest, AnIndexedConditionReadsFarFewerRecordsThanAScan)
{
    auto indexed = Prepare();
    String message;
    ASSERT_EQ(indexed->Open("SELECT CHECKNO FROM PM WHERE ID = 'P00123'", message), 0) << message;
    auto scanned = Prepare();
    ASSERT_EQ(scanned->Open("SELECT CHECKNO FROM PM WHERE ID || '' = 'P00123'", message), 0) << message;
    EXPECT_EQ(RowsOf(*indexed), RowsOf(*scanned));
    EXPECT_EQ(indexed->Counters().RecordsRead, indexed->RecordCount());
    EXPECT_EQ(scanned->Counters().RecordsRead, 3000);
    EXPECT_EQ(scanned->Counters().IndexedReads, 0);
}

TEST_F(LocalSqlTest, TheResultDescribesItsColumnsAndHandsOutRowsInBlocks)
{
    auto statement = Prepare();
    String message;
    ASSERT_EQ(statement->Open(
                      "SELECT ID, PDATE, AMOUNT, CHECKNO, PAID, AMOUNT * 2 AS DOUBLED, 'x' || ID AS TAGGED "
                      "FROM PM WHERE CHECKNO <= 30",
                      message),
              0)
            << message;
    TMemoryStream structure;
    statement->WriteStructure(structure);
    const String text(reinterpret_cast<const char*>(structure.Memory()), size_t(structure.Size()));
    // The values come first, then a byte per column that marks a NULL, named as such.
    EXPECT_EQ(text.substr(0, 66),
              "ID\r\n00000001\r\n00000006\r\n00000000\r\nNULL 00000029\r\nPDATE\r\n00000009\r\n");
    std::vector<std::pair<TFieldType, int>> types;
    for (const localsql::TColumn& c : statement->Columns())
        types.emplace_back(c.Type, c.Size);
    EXPECT_THAT(types, ElementsAre(std::pair {ftString, 6}, std::pair {ftDate, 0}, std::pair {ftFloat, 0},
                                   std::pair {ftInteger, 0}, std::pair {ftBoolean, 0}, std::pair {ftFloat, 0},
                                   std::pair {ftString, 7}));
    EXPECT_EQ(statement->RecordSize(), 7 + 4 + 8 + 4 + 2 + 8 + 8 + 7);
    ASSERT_EQ(statement->RecordCount(), 30);

    TMemoryStream block;
    statement->WriteRows(28, 25, block);  // cut at the last row
    const String bytes(reinterpret_cast<const char*>(block.Memory()), size_t(block.Size()));
    EXPECT_EQ(bytes.substr(0, 16), "000000030000001C");
    EXPECT_EQ(bytes.size(), 8 + 3 * (8 + size_t(statement->RecordSize())));
}

TEST_F(LocalSqlTest, WritesReachTheFilesAndTheirIndexKeys)
{
    auto statement = Prepare({}, {{"NAME", Variant("KEPT")}});
    String message;
    ASSERT_EQ(statement->Exec("INSERT INTO PY (ID, NAME, STATE) VALUES ('Q00001', 'NEW PAYEE', 'VT');"
                              "UPDATE PY SET NAME = :NAME WHERE ID = 'P00002';"
                              "DELETE FROM PY WHERE ID = 'P00003'",
                              message),
              0)
            << message;
    const std::vector<String> records = ReadBack("PAYEES.DBF");
    ASSERT_EQ(records.size(), 301u);
    EXPECT_EQ(records[0], "P00001|Smith 1|NJ");
    EXPECT_EQ(records[1], "P00002|KEPT|CT") << "the parameter was not bound";
    EXPECT_EQ(records[299], "Q00001|NEW PAYEE|VT");
    EXPECT_EQ(records[300], "*P00003|O'BRIEN 3|PA");  // the reader lists deleted records last
}

TEST_F(LocalSqlTest, WrittenKeysAreFoundThroughTheirTags)
{
    auto statement = Prepare({}, {{"NAME", Variant("CHANGED")}});
    String message;
    ASSERT_EQ(statement->Exec("UPDATE PY SET ID = 'Z' || SUBSTR(ID, 2), NAME = :NAME WHERE STATE = 'NY'",
                              message),
              0)
            << message;
    ASSERT_EQ(statement->Open("SELECT COUNT(*) FROM PY WHERE ID = 'Z00004'", message), 0) << message;
    EXPECT_THAT(RowsOf(*statement), ElementsAre("1"));
    ASSERT_EQ(statement->Open("SELECT COUNT(*) FROM PY WHERE NAME = 'CHANGED'", message), 0) << message;
    EXPECT_THAT(RowsOf(*statement), ElementsAre("75"));
    EXPECT_EQ(statement->Counters().IndexedReads, 1 + 75);
    // Every record once in the ID tag's order, the changed ones at its end.
    ASSERT_EQ(statement->Open("SELECT COUNT(*), MIN(ID), MAX(ID) FROM PY WHERE ID >= 'A'", message), 0)
            << message;
    EXPECT_THAT(RowsOf(*statement), ElementsAre("300|P00001|Z00300"));
}

TEST_F(LocalSqlTest, ARecordLockedElsewhereStopsTheUpdateAndIsLeftAlone)
{
    Peer peer({"rlock", Dir + "PAYEES.DBF", "5"});
    ASSERT_EQ(peer.Line(), "ready");
    auto statement = Prepare();
    String message;
    EXPECT_EQ(statement->Exec("UPDATE PY SET STATE = 'XX' WHERE ID = 'P00005'", message), 1);
    EXPECT_THAT(message, HasSubstr("Record 5 of PY is locked by another user"));
    EXPECT_EQ(ReadBack("PAYEES.DBF")[4], "P00005|DAVIS 5|NJ");
}

TEST_F(LocalSqlTest, RefusedValuesLeaveTheRecordAsItWas)
{
    const std::vector<String> payees = ReadBack("PAYEES.DBF"), payments = ReadBack("PAYMENTS.DBF");
    auto statement = Prepare();
    String message;
    struct TCase {
        const char* Sql;
        const char* Message;
    } cases[] = {
            {"UPDATE PY SET STATE = 'NEW', NAME = 'X' WHERE ID = 'P00001'", "longer than its 2 characters"},
            {"UPDATE PM SET AMOUNT = 123456789 WHERE CHECKNO = 1", "does not fit its width of 10"},
            {"UPDATE PM SET PDATE = '31/12/2008' WHERE CHECKNO = 1", "is not a date written YYYY-MM-DD"},
            {"UPDATE PM SET AMOUNT = 'ten' WHERE CHECKNO = 1", "is not a number"},
            {"UPDATE PY SET NAME = 'A' || char(0) || 'B' WHERE ID = 'P00001'", "NAME holds a NUL"},
            {"UPDATE PY SET NAME = 'A' || char(20013) WHERE ID = 'P00001'",
             "NAME holds a character the table's code page cannot hold"},
            {"SELECT NOSUCH FROM PY", "no such column: NOSUCH"},
            {"SELECT * FROM PY WHERE ID = :MISSING", "No value is given for the parameter :MISSING"},
            // Whole statements: the records changed before the refused one are put back, and
            // nothing is appended.
            {"UPDATE PY SET NAME = NAME || '-abcdefghijk' WHERE rowid <= 10",
             "Record 3 of PY: the text for NAME"},
            {"DELETE FROM PM WHERE CHECKNO <= 5; UPDATE PM SET CHECKNO = CHECKNO * 10000 WHERE CHECKNO < 150",
             "does not fit its width of 6"},
            {"INSERT INTO PY (ID, NAME, STATE) VALUES ('Q00001', 'NEW', 'TOO LONG')", "A new record of PY"},
            {"INSERT INTO PY (ID, NAME) SELECT 'Q' || substr(ID, 2), NAME || '-abcdefghijk' FROM PY",
             "longer than its 20"},
    };
    for (const TCase& c : cases) {
        message.clear();
        EXPECT_EQ(statement->Exec(c.Sql, message), 1) << c.Sql;
        EXPECT_THAT(message, HasSubstr(c.Message)) << c.Sql;
        if (String(c.Sql).starts_with("DELETE")) {
            // The first statement stands; only the refused one is undone.
            ASSERT_EQ(statement->Open("SELECT COUNT(*) FROM PM WHERE _deleted", message), 0) << message;
            EXPECT_THAT(RowsOf(*statement), ElementsAre("5"));
        }
    }
    // A NUL in a parameter is refused too, not cut off, also in a tagged field.
    auto withNul = Prepare({}, {{"ID", Variant(String("P0\0"
                                                      "0001",
                                                      7))}});
    EXPECT_EQ(withNul->Exec("UPDATE PY SET ID = :ID WHERE ID = 'P00001'", message), 1);
    EXPECT_THAT(message, HasSubstr("the text for ID holds a NUL"));
    EXPECT_EQ(ReadBack("PAYEES.DBF"), payees);
    // The tags hold the keys they held: every record once, and the names changed for a moment are
    // found no more.
    ASSERT_EQ(statement->Open("SELECT COUNT(*), MIN(ID), MAX(ID) FROM PY WHERE ID >= 'A'", message), 0)
            << message;
    EXPECT_THAT(RowsOf(*statement), ElementsAre("300|P00001|P00300"));
    ASSERT_EQ(statement->Open("SELECT COUNT(*) FROM PY WHERE NAME = 'Smith 1-abcdefghijk'", message), 0)
            << message;
    EXPECT_THAT(RowsOf(*statement), ElementsAre("0"));
    ASSERT_EQ(statement->Open("SELECT COUNT(*), MAX(CHECKNO) FROM PM WHERE CHECKNO >= 0", message), 0)
            << message;
    EXPECT_THAT(RowsOf(*statement), ElementsAre("3000|3000"));
    // The reader lists the five deleted records last.
    const std::vector<String> now = ReadBack("PAYMENTS.DBF");
    ASSERT_EQ(now.size(), 3000u);
    EXPECT_EQ(std::vector<String>(now.begin(), now.begin() + 2995),
              std::vector<String>(payments.begin() + 5, payments.end()));
}

TEST_F(LocalSqlTest, InATransactionAFailingStatementIsUndoneAloneAndARollbackUndoesAll)
{
    const std::vector<String> payees = ReadBack("PAYEES.DBF");
    auto statement = Prepare();
    String message;
    ASSERT_EQ(statement->Exec("BEGIN; UPDATE PY SET STATE = 'VT' WHERE ID = 'P00001'", message), 0)
            << message;
    EXPECT_EQ(statement->Exec("UPDATE PY SET NAME = NAME || '-abcdefghijk' WHERE rowid <= 10", message), 1);
    ASSERT_EQ(statement->Open("SELECT STATE, NAME FROM PY WHERE rowid IN (1, 2)", message), 0) << message;
    EXPECT_THAT(RowsOf(*statement), ElementsAre("VT|Smith 1", "CT|JONES 2"));
    ASSERT_EQ(statement->Exec("INSERT INTO PY (ID) VALUES ('Q00001'); ROLLBACK", message), 0) << message;
    EXPECT_EQ(ReadBack("PAYEES.DBF"), payees);
}

TEST_F(LocalSqlTest, BlankNumbersAndDatesAreNullAndWritesTouchOnlyTheFieldsTheySet)
{
    auto statement = Prepare();
    String message;
    ASSERT_EQ(statement->Exec("UPDATE PM SET AMOUNT = NULL, PDATE = NULL WHERE CHECKNO = 1;"
                              "INSERT INTO PM (ID, CHECKNO) VALUES ('P00001', 3001);"
                              "UPDATE PM SET PAID = 1 WHERE CHECKNO IN (1, 3001)",
                              message),
              0)
            << message;
    const std::vector<String> records = ReadBack("PAYMENTS.DBF");
    ASSERT_EQ(records.size(), 3001u);
    EXPECT_THAT(records[0], EndsWith("|||1|True"));
    EXPECT_EQ(records[3000], "P00001|||3001|True");
    ASSERT_EQ(statement->Open("SELECT CHECKNO, typeof(AMOUNT), typeof(PDATE), AMOUNT IS NULL FROM PM "
                              "WHERE AMOUNT IS NULL ORDER BY CHECKNO",
                              message),
              0)
            << message;
    EXPECT_THAT(RowsOf(*statement), ElementsAre("1|null|null|1", "3001|null|null|1"));
}

TEST_F(LocalSqlTest, TextIsUtf8InsideSqlAndTheCodePageInTheTables)
{
    auto statement = Prepare();
    String message;
    // \xD8 is "O" with a stroke, \xC5 "A" with a ring, \x8A "S" with a caron in Windows-1252.
    ASSERT_EQ(statement->Exec("INSERT INTO PY (ID, NAME) VALUES ('Q00001', '\xD8rsted'), ('Q00002', '\xC5"
                              "berg'), ('Q00003', '\x8Aimek')",
                              message),
              0)
            << message;
    std::ifstream file(Dir + "PAYEES.DBF", std::ios::binary);
    const String bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_THAT(bytes, HasSubstr("Q00002\xC5"
                                 "berg "));
    ASSERT_EQ(statement->Open("SELECT NAME, length(NAME), substr(NAME, 1, 1), hex(NAME) FROM PY "
                              "WHERE NAME LIKE '\xD8%' OR NAME >= '\x8A' ORDER BY ID",
                              message),
              0)
            << message;
    EXPECT_THAT(RowsOf(*statement),
                ElementsAre("\xD8rsted|6|\xD8|C3987273746564", "\x8Aimek|5|\x8A|C5A0696D656B"));
}

TEST_F(LocalSqlTest, ACompoundColumnIsAsWideAsItsLongestValue)
{
    EXPECT_THAT(
            Select("SELECT STATE FROM PY WHERE ID = 'P00001' UNION ALL SELECT 'TOTAL: ' || COUNT(*) FROM PY"),
            ElementsAre("NJ", "TOTAL: 300"));
}

TEST_F(LocalSqlTest, PlansReadOnlyTheRecordsTheyNeed)
{
    struct TCase {
        const char* Sql;
        Int64 MostRead, MostIndexed;
    } cases[] = {
            {"SELECT COUNT(*) FROM PM", 0, 0},
            {"SELECT CHECKNO, AMOUNT FROM PM WHERE rowid BETWEEN 100 AND 109", 10, 0},
            {"SELECT CHECKNO FROM PM WHERE rowid = 2999", 1, 0},
            // A key that only begins another key's text is no match.
            {"SELECT NAME FROM PY WHERE ID = 'P0001'", 0, 0},
            {"SELECT NAME FROM PY WHERE ID = ''", 0, 0},
            {"SELECT COUNT(*) FROM PM WHERE CHECKNO < 1e15", 3000, 3000},
            {"SELECT CHECKNO FROM PM WHERE CHECKNO > 0.00001 AND CHECKNO < 11", 12, 24},
            // Numbers the keys hold exactly bound them exactly where the bounds leave out 0 (blanks):
            // the tag counts them.
            {"SELECT COUNT(*) FROM PM WHERE CHECKNO > 100 AND CHECKNO <= 2000.5", 0, 1900},
            {"SELECT COUNT(*) FROM PM WHERE CHECKNO = 7", 0, 1},
            {"SELECT COUNT(*) FROM PM WHERE CHECKNO >= 0 AND CHECKNO < 3", 3, 3},
            // The tag gives the order, in either direction, and the walk stops with the LIMIT.
            {"SELECT CHECKNO, PDATE FROM PM ORDER BY PDATE DESC, rowid DESC LIMIT 5 OFFSET 10", 5, 16},
            {"SELECT CHECKNO FROM PM ORDER BY rowid DESC LIMIT 3 OFFSET 2990", 3, 0},
            {"SELECT CHECKNO, PDATE FROM PM ORDER BY PDATE, rowid LIMIT 5", 5, 16},
            // A numeric tag walks its blank (NULL) records apart, first when ascending; a character
            // tag gives the order too, up it with the records whose bytes order otherwise set aside
            // as it meets them, down it with those found below each record before it is given.
            {"SELECT CHECKNO, AMOUNT FROM PM ORDER BY CHECKNO DESC LIMIT 5", 5, 16},
            {"SELECT CHECKNO, AMOUNT FROM PM ORDER BY CHECKNO, rowid LIMIT 5 OFFSET 3", 40, 40},
            {"SELECT ID, CHECKNO FROM PM ORDER BY ID, rowid LIMIT 5", 5, 16},
            {"SELECT ID, CHECKNO FROM PM ORDER BY ID DESC, rowid DESC LIMIT 5", 5, 16},
            // Bounds of another kind, or dates that are not whole, narrow the walk as SQLite compares them.
            {"SELECT CHECKNO FROM PM WHERE CHECKNO > '2990'", 12, 12},
            {"SELECT CHECKNO FROM PM WHERE PDATE >= '2008-12-32' AND PDATE < '2009'", 0, 0},
            {"SELECT COUNT(*) FROM PM WHERE PDATE < '2008-01-02 08:00'", 100, 100},
            {"SELECT COUNT(*) FROM PM WHERE CHECKNO < 'abc' AND CHECKNO > x'01'", 0, 0},
            // A text upper bound stops before the keys that begin with it; a date equal to a text
            // that is no date is none, and a whole date followed by more is past that day; a record
            // number is below every text.
            {"SELECT ID, NAME FROM PY WHERE ID < 'P00002'", 1, 1},
            {"SELECT CHECKNO FROM PM WHERE ID < 'P'", 0, 0},
            {"SELECT COUNT(*) FROM PM WHERE PDATE = ''", 0, 0},
            {"SELECT COUNT(*) FROM PM WHERE PDATE > '2008-12-27 10:00' AND PDATE <= '2008-12-28 00:00'", 0,
             20},
            {"SELECT COUNT(*) FROM PM WHERE rowid > 'abc' OR rowid = '7'", 1, 0},
            // A date's tag holds its NULLs (blank keys) apart, and a bound past a whole date leaves the
            // day out: the tag counts them.
            {"SELECT COUNT(*) FROM PM WHERE PDATE IS NULL", 0, 0},
            {"SELECT COUNT(*) FROM PM WHERE PDATE > '2008-12-27'", 0, 20},
            {"SELECT CHECKNO, PDATE FROM PM WHERE PDATE IS NOT NULL ORDER BY PDATE, rowid LIMIT 3", 3, 16},
            {"SELECT COUNT(*) FROM PM WHERE PDATE < '2008-01-02' AND PDATE > '2007-12-31'", 0, 20},
            // A join on an untagged field looks its values up in an index built once.
            {"SELECT COUNT(*), MIN(B.rowid) FROM PY AS A JOIN PY AS B ON B.STATE = A.STATE WHERE A.ID < "
             "'P00011'",
             1100, 20},
            // An IN list or subquery on an untagged field is checked in one pass over the table, and
            // one on a tagged field seeks each value.
            {"SELECT COUNT(*) FROM PM WHERE AMOUNT IN (SELECT AMOUNT FROM PM WHERE rowid < 50)", 3049, 49},
            {"SELECT COUNT(*), SUM(CHECKNO) FROM PM WHERE AMOUNT IN (10.5, 11, '12.25', 'x', NULL, 13, 14, "
             "15)",
             3000, 0},
            {"SELECT CHECKNO FROM PM WHERE CHECKNO > 100 AND AMOUNT IN (SELECT AMOUNT FROM PM WHERE rowid < "
             "9)",
             2908, 2900},
            {"SELECT COUNT(*) FROM PM WHERE CHECKNO IN (SELECT CHECKNO FROM PM WHERE rowid < 40)", 39 * 2,
             39 * 3},
            {"SELECT COUNT(*) FROM PY WHERE STATE IN ('NJ', 'NY', 'PA', 'N\xE9')", 300, 0},
            {"SELECT ID FROM PY WHERE STATE IN (SELECT STATE FROM PY WHERE rowid < 3) AND NAME IN ('x', 7)",
             300 + 2, 0},
            {"SELECT ID FROM PY WHERE STATE COLLATE NOCASE IN ('nj', NULL) AND ID > 'P00200'", 101, 101},
            // A few record numbers lead a join.
            {"SELECT PY.NAME, PM.CHECKNO FROM PY JOIN PM ON PM.ID = PY.ID WHERE PM.rowid BETWEEN 100 AND 110",
             22, 22},
            // The greatest value of a tagged field is its last key, the least value of a character
            // field (never NULL) its first.
            {"SELECT MIN(ID) FROM PM", 5, 16},
            {"SELECT MAX(CHECKNO) FROM PM", 5, 16},
            {"SELECT MAX(ID) FROM PM", 5, 16},
            // So is a least or greatest value under a condition, with a tail that changes nothing of
            // the answer, where its LIMIT of one reaches the order's end sooner than the condition's
            // scope ends.
            {"SELECT MAX(PDATE) FROM PM -- the last date", 5, 16},
            {"SELECT MAX(ID) FROM PM WHERE ID >= 'P00010' ORDER BY 1;", 5, 16},
            // SQLite tells no LIMIT to MAX() under a condition on another field: the order is walked
            // where the condition's range holds much of the table, as SQLite stops at the first row.
            // It hands no order to MIN() of a field that may be NULL: the condition's range is read once.
            {"SELECT MAX(ID) FROM PM WHERE CHECKNO >= 10", 5, 16},
            // Over a smaller range the order is walked for a quarter of the range's rows (in batches
            // that double up to 256 keys), then the range read and put in order: MAX() stops first, a
            // statement that takes every row reads the range.
            {"SELECT MAX(ID) FROM PM WHERE CHECKNO BETWEEN 1000 AND 1400", 101, 256},
            {"SELECT ID, CHECKNO FROM PM WHERE CHECKNO BETWEEN 1000 AND 1400 ORDER BY ID DESC, rowid",
             101 + 401, 256 + 401},
            {"SELECT rowid, PDATE FROM PM WHERE ID > 'P00260' ORDER BY PDATE, rowid", 101 + 401, 256 + 401},
            {"SELECT MIN(CHECKNO) FROM PM WHERE PDATE > '2008-03-01' ORDER BY 1;", 2600, 2600},
            // IS with a value seeks as = does; IS NULL of a number seeks the blanks, which key as 0.
            {"SELECT COUNT(*) FROM PM WHERE CHECKNO IS 7", 1, 1},
            {"SELECT ID, CHECKNO FROM PM WHERE ID IS 'P00017'", 13, 13},
            {"SELECT COUNT(*) FROM PM WHERE CHECKNO IS NULL", 1, 1},
            // Ties of a descending order come in record number order, and a text bound holding a
            // control character bounds the keys by the text before it.
            {"SELECT CHECKNO, PDATE FROM PM ORDER BY PDATE DESC, rowid LIMIT 5", 30, 32},
            {"SELECT COUNT(*) FROM PM WHERE ID < 'P00002' || char(1)", 30, 30},
            {"SELECT ID FROM PM WHERE ID <= 'P0000'", 0, 0},
    };
    for (const TCase& c : cases) {
        auto statement = Prepare();
        String message;
        ASSERT_EQ(statement->Open(c.Sql, message), 0) << message;
        EXPECT_EQ(RowsOf(*statement), OracleSelect(c.Sql, {})) << c.Sql;
        EXPECT_LE(statement->Counters().RecordsRead, c.MostRead) << c.Sql;
        EXPECT_LE(statement->Counters().IndexedReads, c.MostIndexed) << c.Sql;
    }
}

TEST_F(LocalSqlTest, SettingsHideDeletedRecordsAndRefuseWrites)
{
    auto writer = Prepare();
    String message;
    ASSERT_EQ(writer->Exec("DELETE FROM PY WHERE STATE = 'CT'", message), 0) << message;
    localsql::TSettings hide;
    hide.HideDeleted = true;
    hide.ReadOnly = true;
    auto reader = Prepare(hide);
    ASSERT_EQ(reader->Open("SELECT COUNT(*) FROM PY", message), 0) << message;
    EXPECT_THAT(RowsOf(*reader), ElementsAre("225"));
    ASSERT_EQ(writer->Open("SELECT COUNT(*), SUM(_deleted) FROM PY", message), 0) << message;
    EXPECT_THAT(RowsOf(*writer), ElementsAre("300|75"));
    // An OFFSET passes over visible records only, whichever walk gives the order; the writer's
    // condition on _deleted leaves the OFFSET to SQLite.
    ASSERT_EQ(writer->Exec("DELETE FROM PM WHERE CHECKNO % 3 = 0 OR PDATE < '2008-02-01'", message), 0)
            << message;
    for (const char* order : {"rowid", "rowid DESC", "PDATE, rowid", "PDATE DESC, rowid DESC"}) {
        const String tail = String(" ORDER BY ") + order + " LIMIT 4 OFFSET 7";
        ASSERT_EQ(reader->Open("SELECT CHECKNO FROM PM" + tail, message), 0) << message;
        ASSERT_EQ(writer->Open("SELECT CHECKNO FROM PM WHERE NOT _deleted" + tail, message), 0) << message;
        EXPECT_EQ(RowsOf(*reader), RowsOf(*writer)) << order;
        EXPECT_EQ(RowsOf(*reader).size(), 4u) << order;
    }
    EXPECT_EQ(reader->Exec("DELETE FROM PY", message), 1);
    EXPECT_THAT(message, HasSubstr("read-only"));
}

TEST_F(LocalSqlTest, ACountOfAWholeTableIsNamedAndCountedAsPlainSqliteDoes)
{
    // The column is named as plain SQLite names it (by the count's text as written); the shapes
    // with more to them than the bare count give the same answer.
    const char* const cases[] = {
            "SELECT COUNT(*) FROM PM",
            "select count ( * )from \"pm\" ;",
            "SELECT\tCount(\n*\n)  FROM Pm -- all of them",
            "SELECT COUNT(*) FROM PM AS P",
            "SELECT COUNT(*) FROM PM WHERE 1",
            "SELECT COUNT(*) FROM main.PM",
    };
    auto statement = Prepare();
    String message;
    for (const char* sql : cases) {
        ASSERT_EQ(statement->Open(sql, message), 0) << sql << ": " << message;
        EXPECT_THAT(RowsOf(*statement), ElementsAre("3000")) << sql;
        ASSERT_EQ(statement->Columns().size(), 1u);
        EXPECT_EQ(statement->Columns()[0].Name, OracleColumnName(sql)) << sql;
        EXPECT_EQ(statement->Columns()[0].Type, ftInteger);
    }
    EXPECT_EQ(statement->Open("SELECT COUNT(*) FROM NOSUCH", message), 1);
    EXPECT_THAT(message, HasSubstr("no such table"));
    // A record inserted in an open transaction is counted; rolled back after it was read, it is
    // gone from the file, whether the statement hides deleted records or not.
    ASSERT_EQ(statement->Exec("BEGIN; INSERT INTO PM (ID) VALUES ('P00001')", message), 0) << message;
    ASSERT_EQ(statement->Open("SELECT COUNT(*) FROM PM", message), 0) << message;
    EXPECT_THAT(RowsOf(*statement), ElementsAre("3001"));
    ASSERT_EQ(statement->Exec("ROLLBACK", message), 0) << message;
    localsql::TSettings hide;
    hide.HideDeleted = true;
    auto hiding = Prepare(hide);
    for (const auto& [reader, count] : {std::pair {statement.get(), "3000"}, {hiding.get(), "3000"}})
        for (const char* sql : {"SELECT COUNT(*) FROM PM", "SELECT COUNT(*) FROM PM WHERE 1"}) {
            ASSERT_EQ(reader->Open(sql, message), 0) << message;
            EXPECT_THAT(RowsOf(*reader), ElementsAre(count)) << sql;
        }
}

TEST_F(LocalSqlTest, ACountOfAFieldIsPlainSqlitesAndReadsItsScopeOnce)
{
    // A character field is never NULL: its COUNT() is the count of the rows, which SQLite still reads
    // the field of: the records of the condition's scope, once, and its keys once (a count of them
    // before the walk would be a second pass).
    struct TCase {
        const char* Sql;
        Int64 MostRead;
    } cases[] = {
            {"SELECT COUNT(ID) FROM PM WHERE ID >= 'P00150'", 1531},
            {"select count ( \"id\" ) from PM where ID >= 'P00290' ORDER BY 1 -- the count", 114},
            {"SELECT COUNT(ID) FROM PM", 3000},
            {"SELECT COUNT(ID) FROM PM WHERE ID >= 'P00290' OR CHECKNO < 5", 3000},
            {"SELECT COUNT(PAID) FROM PM WHERE ID = 'P00150'", 100},
            {"SELECT COUNT(CHECKNO) FROM PM WHERE CHECKNO > 2990", 10},
    };
    auto statement = Prepare();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sql);
        const Int64 indexed = statement->Counters().IndexedReads;
        ExpectPlainRows(*statement, c.Sql, c.MostRead);
        EXPECT_LE(statement->Counters().IndexedReads - indexed, c.MostRead);
        ASSERT_EQ(statement->Columns().size(), 1u);
        EXPECT_EQ(statement->Columns()[0].Name, OracleColumnName(c.Sql));
        EXPECT_EQ(statement->Columns()[0].Type, ftInteger);
    }
}

TEST_F(LocalSqlTest, ACharacterOrderPlacesNullsAsSqliteDoes)
{
    // A character field is never NULL: where an order term names it, NULLS FIRST or LAST changes
    // nothing of the rows; SQLite, which hands a table no such order, sorts them after one pass. A
    // result column named as the field is no field.
    struct TCase {
        const char* Sql;
        Int64 MostRead;
    } cases[] = {
            {"SELECT ID, NAME FROM PY ORDER BY ID DESC NULLS FIRST LIMIT 5", 300},
            {"select name, py.id from \"PY\" where STATE = 'NJ' order by PY.ID asc nulls last limit 3 offset "
             "2;",
             300},
            {"SELECT CASE WHEN NAME = 'Smith 9' THEN NULL ELSE ID END AS ID FROM PY ORDER BY ID DESC NULLS "
             "FIRST LIMIT 3",
             300},
            {"SELECT NAME FROM PY ORDER BY ID DESC NULLS FIRST, NAME LIMIT 2", 300},
            {"SELECT NAME FROM PY WHERE ID > 'P00290' ORDER BY STATE DESC NULLS FIRST LIMIT 3 -- no tag",
             300},
    };
    auto statement = Prepare();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sql);
        ExpectPlainRows(*statement, c.Sql, c.MostRead);
    }
}

// The record numbers, joined by blanks, that plain SQLite gives for each statement of
// StatementsFile (one a line, UTF-8) over PM's IDs as python3-dbfread reads them, with an index on ID.
std::vector<String> OutsideRowsOf(const String& DbfPath, const String& StatementsFile)
{
    // One record number a line, and "-" after each statement's.
    const char* script = "import sys, sqlite3, dbfread\n"
                         "db = sqlite3.connect(':memory:')\n"
                         "db.execute('CREATE TABLE PM(ID TEXT)')\n"
                         "db.execute('CREATE INDEX PM_ID ON PM(ID)')\n"
                         "for n, r in enumerate(dbfread.DBF(sys.argv[1], encoding='cp1252'), 1):\n"
                         "    db.execute('INSERT INTO PM(rowid, ID) VALUES (?, ?)', (n, r['ID']))\n"
                         "for s in open(sys.argv[2], encoding='utf-8').read().split('\\n')[:-1]:\n"
                         "    for r in db.execute(s): print(r[0])\n"
                         "    print('-')\n";
    std::vector<String> rows(1);
    for (const String& line : PythonLines(script, {DbfPath, StatementsFile})) {
        if (line == "-")
            rows.emplace_back();
        else
            rows.back() += (rows.back().empty() ? "" : " ") + line;
    }
    rows.pop_back();
    return rows;
}

TEST_F(LocalSqlTest, AnEqualTextTakesTheRowsSqlTakesWhateverTheFieldIsPaddedWith)
{
    // A field's value in SQL is its bytes trimmed of blanks and NULs (python3-dbfread reads it so
    // too), where its key is the bytes as they stand: an equality must take exactly the rows plain
    // SQLite takes over the values an outside reader finds in the file.
    const XBSHORT area = XBE_CALL(xb_Use, (Dir + "PAYMENTS.DBF").c_str(), "RAW", 0, 2);
    ASSERT_GT(area, 0) << XbeLastErrorText();
    const String ids[] = {String("P001\0\0", 6),
                          String("P001 \0", 6),
                          "P001\x01 ",
                          "P001  ",
                          "P0011 ",
                          String(6, '\0'),
                          "\xC9"
                          "01   ",
                          String("1\0    ", 6)};
    String image(size_t(XBE_CALL(xb_RecSize)) + 1, '\0');
    for (size_t i = 0; i < std::size(ids); ++i) {
        XBE_CALL(xb_Go, XBLONG(i + 1));
        XBE_CALL(xb_GetRecord, image.data());
        image.replace(1, 6, ids[i]);
        ASSERT_GT(XBE_CALL(xb_PutRecord, image.data()), 0) << XbeLastErrorText();
    }
    XBE_CALL(xb_Close);
    const std::vector<String> values = {"'P001'",
                                        "'P001 '",
                                        "''",
                                        "'P0011'",
                                        "'\xC9"
                                        "01'",
                                        "x'50303031'",
                                        "1",
                                        "'P001' || char(1)"};
    const auto statementOf = [](const String& Value) {
        return "SELECT rowid FROM PM WHERE ID = " + Value + " ORDER BY rowid";
    };
    {
        std::ofstream file(Dir + "statements.txt", std::ios::binary);
        for (const String& value : values)
            file << Cp1252ToUtf8(statementOf(value)) << "\n";
    }
    const std::vector<String> outside = OutsideRowsOf(Dir + "PAYMENTS.DBF", Dir + "statements.txt");
    ASSERT_EQ(outside.size(), values.size()) << (outside.empty() ? String() : outside[0]);
    EXPECT_EQ(outside[0], "1 2 4");
    auto statement = Prepare();
    String message;
    for (size_t v = 0; v < values.size(); ++v) {
        ASSERT_EQ(statement->Open(statementOf(values[v]), message), 0) << message;
        String rows;
        for (const String& row : RowsOf(*statement))
            rows += (rows.empty() ? "" : " ") + row;
        EXPECT_EQ(rows, outside[v]) << values[v];
    }
}

TEST_F(LocalSqlTest, ACharacterOrderGivesSqlitesOrderWhateverBytesItsRecordsHold)
{
    // IDs drawn from bytes whose order in the key is not SQL's order of their UTF-8 (control bytes,
    // a NUL within or after the text, 0x80-0x9F above every character of 0xA0-0xFF), among plain ones.
    // Every order of the tag, up or down, under bounds and LIMITs, of rows, groups and distinct values,
    // must be plain SQLite's order.
    const XBSHORT area = XBE_CALL(xb_Use, (Dir + "PAYMENTS.DBF").c_str(), "RAW", 0, 2);
    ASSERT_GT(area, 0) << XbeLastErrorText();
    const char alphabet[] = {'\x01', '\x1F', '\0',   ' ',    'A',    'P',    '0',   '1',
                             '\x80', '\x85', '\x8A', '\x9F', '\xA0', '\xC9', '\xFF'};
    std::mt19937 random(20261214);
    String image(size_t(XBE_CALL(xb_RecSize)) + 1, '\0');
    for (XBLONG recno = 1; recno <= 400; ++recno) {
        String id(6, ' ');
        const size_t length = random() % 7;
        for (size_t i = 0; i < length; ++i)
            id[i] = alphabet[random() % std::size(alphabet)];
        XBE_CALL(xb_Go, recno);
        XBE_CALL(xb_GetRecord, image.data());
        image.replace(1, 6, id);
        ASSERT_GT(XBE_CALL(xb_PutRecord, image.data()), 0) << XbeLastErrorText();
    }
    XBE_CALL(xb_Close);
    std::vector<String> statements;
    const char* const conditions[] = {"",
                                      " WHERE ID >= 'A'",
                                      " WHERE ID > 'P'",
                                      " WHERE ID < 'P'",
                                      " WHERE ID >= '\xC9'",
                                      " WHERE ID BETWEEN '0' AND 'P1'"};
    const char* const orders[] = {" ORDER BY ID, rowid", " ORDER BY ID, rowid DESC",
                                  " ORDER BY ID DESC, rowid", " ORDER BY ID DESC, rowid DESC"};
    const char* const limits[] = {"", " LIMIT 7", " LIMIT 5 OFFSET 30"};
    for (const char* condition : conditions)
        for (const char* order : orders)
            for (const char* limit : limits)
                statements.push_back(String("SELECT rowid FROM PM") + condition + order + limit);
    // A GROUP BY that SQLite tells the table needs its groups only (sqlite3_vtab_distinct() 1) still
    // takes the walk's order as the ORDER BY's when the two agree.
    statements.push_back("SELECT min(rowid) FROM PM GROUP BY ID ORDER BY ID DESC");
    statements.push_back("SELECT min(rowid) FROM PM WHERE ID < 'P' GROUP BY ID ORDER BY ID DESC LIMIT 20");
    statements.push_back("SELECT min(rowid) FROM PM WHERE ID > 'A' GROUP BY ID ORDER BY ID LIMIT 30");
    for (const char* extreme : {"MIN", "MAX"})
        statements.push_back(String("SELECT rowid FROM PM WHERE ID = (SELECT ") + extreme +
                             "(ID) FROM PM) ORDER BY rowid");
    {
        std::ofstream file(Dir + "statements.txt", std::ios::binary);
        for (const String& statement : statements)
            file << Cp1252ToUtf8(statement) << "\n";
    }
    const std::vector<String> outside = OutsideRowsOf(Dir + "PAYMENTS.DBF", Dir + "statements.txt");
    ASSERT_EQ(outside.size(), statements.size()) << (outside.empty() ? String() : outside[0]);
    for (size_t s = 0; s < statements.size(); ++s) {
        auto statement = Prepare();
        String message;
        ASSERT_EQ(statement->Open(statements[s], message), 0) << message;
        String rows;
        for (const String& row : RowsOf(*statement))
            rows += (rows.empty() ? "" : " ") + row;
        // Where they part, to keep a failure short.
        const auto parted = std::mismatch(rows.begin(), rows.end(), outside[s].begin(), outside[s].end());
        const size_t from = size_t(std::max<std::ptrdiff_t>(parted.first - rows.begin() - 20, 0));
        EXPECT_EQ(rows.substr(from, 60), outside[s].substr(from, 60)) << statements[s];
        // Either way the walk reads the records it passes on the way to its LIMIT (and those found
        // below them), not the table's 3,000 (which a bound beyond ASCII reads once, for the records
        // it gives apart).
        if (statements[s].find("LIMIT 7") != String::npos && statements[s].find("\xC9") == String::npos) {
            EXPECT_LE(statement->Counters().RecordsRead, 1000) << statements[s];
        }
    }
}

// Whether the value of Column in Row (from 1) of an opened result is NULL, as its NULL byte says.
bool NullAt(const localsql::TStatement& Statement, int Row, size_t Column)
{
    TMemoryStream stream;
    Statement.WriteRows(Row, 1, stream);
    const char* image = reinterpret_cast<const char*>(stream.Memory()) + 16;
    return image[Statement.Columns()[Column].NullOffset] != 0;
}

TEST_F(LocalSqlTest, TheLeastDateOrNumberOfAWholeTableIsPlainSqlites)
{
    // The bare MIN() and the same with a condition every record passes must give one answer, named and typed
    // alike, through blanks (NULL; a blank number keys as 0), negative numbers, zeros, deleted records and an
    // open transaction's insert.
    const char* const writes[] = {
            "",
            "UPDATE PM SET PDATE = NULL, CHECKNO = NULL WHERE rowid % 3 = 0 OR PDATE < '2008-03-01'",
            "UPDATE PM SET CHECKNO = 0 WHERE rowid % 5 = 0",
            "UPDATE PM SET CHECKNO = -CHECKNO WHERE rowid % 7 = 0",
            "DELETE FROM PM WHERE CHECKNO < 0 OR PDATE < '2008-05-01'",
            "UPDATE PM SET PDATE = NULL, CHECKNO = NULL",
            "BEGIN; INSERT INTO PM (ID, PDATE, CHECKNO) VALUES ('P00001', '1999-12-31', -5)",
    };
    localsql::TSettings hide;
    hide.HideDeleted = true;
    auto writer = Prepare();
    auto reader = Prepare(hide);
    String message;
    for (const char* write : writes) {
        ASSERT_EQ(writer->Exec(write, message), 0) << write << ": " << message;
        for (const char* field : {"PDATE", "CHECKNO"}) {
            const String scan = String("SELECT MIN(") + field + ") FROM PM WHERE 1";
            for (auto* statement : {writer.get(), reader.get()}) {
                ASSERT_EQ(statement->Open(scan, message), 0) << message;
                const TRows expected = RowsOf(*statement);
                const localsql::TColumn column = statement->Columns()[0];
                const bool null = NullAt(*statement, 1, 0);
                for (const String& sql : {String("SELECT MIN(") + field + ") FROM PM",
                                          String("select min ( \"") + LowerCase(field) + "\" )from pm ;"}) {
                    SCOPED_TRACE(String(write) + " / " + sql);
                    ASSERT_EQ(statement->Open(sql, message), 0) << message;
                    EXPECT_EQ(RowsOf(*statement), expected);
                    EXPECT_EQ(statement->Columns()[0].Name, OracleColumnName(sql));
                    EXPECT_EQ(statement->Columns()[0].Type, column.Type);
                    EXPECT_EQ(NullAt(*statement, 1, 0), null);
                }
            }
        }
        if (!*write) {
            // As made, the answer is plain SQLite's, after one pass over the table.
            for (const char* sql : {"SELECT MIN(PDATE) FROM PM", "SELECT MIN(CHECKNO) FROM PM"}) {
                auto statement = Prepare();
                ASSERT_EQ(statement->Open(sql, message), 0) << message;
                EXPECT_EQ(RowsOf(*statement), OracleSelect(sql, {})) << sql;
                EXPECT_EQ(statement->Columns()[0].Type,
                          String(sql).find("PDATE") != String::npos ? ftDate : ftInteger);
                EXPECT_LE(statement->Counters().RecordsRead, 3000) << sql;
            }
        }
    }
    ASSERT_EQ(writer->Open("SELECT MIN(PDATE), MIN(CHECKNO) FROM PM", message), 0) << message;
    EXPECT_THAT(RowsOf(*writer), ElementsAre("1999-12-31|-5"));
    ASSERT_EQ(writer->Exec("ROLLBACK", message), 0) << message;
    ASSERT_EQ(reader->Open("SELECT MIN(PDATE) FROM PM", message), 0) << message;
    EXPECT_TRUE(NullAt(*reader, 1, 0));
}

TEST_F(LocalSqlTest, ADateComparedUnderACollationTakesTheRowsSqlTakes)
{
    // Under RTRIM a date equals a text that adds blanks to it; the date's tag, whose keys know no
    // collation, leaves each such comparison to SQL.
    const char* const statements[] = {
            "SELECT rowid FROM PM WHERE PDATE >= '2008-03-01 ' COLLATE RTRIM AND PDATE < '2008-03-03' ORDER "
            "BY rowid",
            "SELECT rowid FROM PM WHERE PDATE BETWEEN '2008-03-02 ' COLLATE RTRIM AND '2008-03-02' ORDER BY "
            "rowid",
            "SELECT rowid FROM PM WHERE PDATE = '2008-03-02  ' COLLATE RTRIM ORDER BY rowid",
            "SELECT MIN(PDATE) FROM PM WHERE PDATE > '2008-03-02 ' COLLATE RTRIM",
            "SELECT rowid FROM PM WHERE PDATE <= '2008-03-02 ' COLLATE RTRIM ORDER BY PDATE DESC, rowid "
            "LIMIT 3",
    };
    for (const char* sql : statements)
        EXPECT_EQ(Select(sql), OracleSelect(sql, {})) << sql;
}

TEST_F(LocalSqlTest, TheLeastValueUnderAConditionIsSQLitesWhateverShapeTheConditionHas)
{
    // A MIN() under conditions of any shape, comments and tails: plain SQLite's answer and column name,
    // and what SQLite refuses is refused.
    const char* const statements[] = {
            "SELECT MIN(PDATE) FROM PM WHERE PDATE > '2008-03-01'",
            "SELECT MIN(CHECKNO) FROM PM WHERE CHECKNO > 5 OR CHECKNO < 3",
            "SELECT MIN(PDATE) FROM PM WHERE ID = 'it''s (' OR (PDATE > '2008-06-01' AND CHECKNO > 2)",
            "SELECT MIN(PDATE) FROM PM WHERE [ID] >= \"ID\" AND PDATE > '2008-02-01';",
            "SELECT MIN(PDATE) FROM PM WHERE 1 UNION SELECT '1900-01-01'",
            "SELECT MIN(PDATE) FROM PM WHERE PDATE > '2008-03-01' LIMIT 0",
            "SELECT MIN(PDATE) FROM PM WHERE PDATE > '2008-03-01' -- the spring's",
            "SELECT MIN(PDATE) FROM PM WHERE PDATE < '2008-03-01' /* and */ OR CHECKNO = 4",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        auto statement = Prepare();
        String message;
        ASSERT_EQ(statement->Open(sql, message), 0) << message;
        EXPECT_EQ(RowsOf(*statement), OracleSelect(sql, {}));
        EXPECT_EQ(statement->Columns()[0].Name, OracleColumnName(sql));
    }
    // Parentheses that pair up only across the condition's own would change what it means.
    auto statement = Prepare();
    String message;
    EXPECT_NE(statement->Open("SELECT MIN(PDATE) FROM PM WHERE PDATE > '2008-03-01') OR (1", message), 0);
    EXPECT_THAT(message, HasSubstr("syntax error"));
}

TEST_F(LocalSqlTest, ASelectOpenedAgainFollowsWhatWasWrittenSinceItsPlan)
{
    // An Open keeps its compiled SELECT for the next Open of the same text. Its plan rests on the
    // tables as they were: a range of CHECKNO that takes 0 settles its bounds by the tag alone only
    // while no blank (NULL to SQL, keyed as 0) is among its keys, and a character tag gives the ORDER
    // BY only while its records' bytes order as SQL orders their text.
    struct TCase {
        const char* Sql;
        const char* Write;
        const char* Undo;
        bool OwnWrite;  // written by the statement itself, else by another open of the tables
        std::vector<String> Before, After;
    } cases[] = {
            {"SELECT COUNT(*) FROM PM WHERE CHECKNO >= 0 AND CHECKNO < 3",
             "UPDATE PM SET CHECKNO = NULL WHERE CHECKNO = 2000",
             "UPDATE PM SET CHECKNO = 2000 WHERE CHECKNO IS NULL",
             false,
             {"2"},
             {"2"}},
            {"SELECT COUNT(*) FROM PM WHERE CHECKNO >= 0 AND CHECKNO < 3",
             "UPDATE PM SET CHECKNO = NULL WHERE CHECKNO = 2000",
             "UPDATE PM SET CHECKNO = 2000 WHERE CHECKNO IS NULL",
             true,
             {"2"},
             {"2"}},
            // ÿ is 0xFF in the table, € 0x80, but SQL's UTF-8 puts € above ÿ.
            {"SELECT ID FROM PY ORDER BY ID DESC LIMIT 2",
             "UPDATE PY SET ID = CASE ID WHEN 'P00007' THEN 'Pÿ' ELSE 'P€' END WHERE ID IN ('P00007', "
             "'P00008')",
             "UPDATE PY SET ID = CASE ID WHEN 'Pÿ' THEN 'P00007' ELSE 'P00008' END WHERE ID > 'P1'",
             true,
             {"P00300", "P00299"},
             {"P€", "Pÿ"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sql);
        auto statement = Prepare();
        auto writer = Prepare();
        String message;
        ASSERT_EQ(statement->Open(c.Sql, message), 0) << message;
        EXPECT_EQ(RowsOf(*statement), c.Before);
        ASSERT_EQ((c.OwnWrite ? statement : writer)->Exec(c.Write, message), 0) << message;
        ASSERT_EQ(statement->Open(c.Sql, message), 0) << message;
        EXPECT_EQ(RowsOf(*statement), c.After);
        ASSERT_EQ(writer->Exec(c.Undo, message), 0) << message;
    }
}

TEST_F(LocalSqlTest, TheEnginesOwnSettingsAndSelectionAreKept)
{
    const XBSHORT area = XBE_CALL(xb_Use, (Dir + "PAYEES.DBF").c_str(), "MINE", 0, 2);
    ASSERT_GT(area, 0);
    XBE_CALL(xb_SetDeleted, 1);
    {
        auto statement = Prepare();
        String message;
        ASSERT_EQ(statement->Open("SELECT COUNT(*) FROM PM", message), 0) << message;
    }
    EXPECT_EQ(XBE_CALL(xb_Select, area), area);
    EXPECT_EQ(XBE_CALL(xb_SysProp, 1006, 0), 1);
    XBE_CALL(xb_Close);
}

TEST_F(LocalSqlTest, AnOrderDamagedPastItsFirstPageFailsTheStatementNamingTheTable)
{
    // Each leaf of PAYMENTS.CDX that links to a next one links to itself instead: a walk of an order
    // meets the damage on its second page. The statement fails and says so, where a walk that
    // stopped there would hand out the rows before it as the whole answer.
    const String path = Dir + "PAYMENTS.CDX";
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    int linked = 0;
    for (size_t page = 1024; page + 512 <= bytes.size(); page += 512) {
        const auto u8 = [&](size_t at) { return unsigned(static_cast<unsigned char>(bytes[page + at])); };
        const bool leaf = (u8(0) | u8(1) << 8) & 2;
        const uint32_t right = u8(8) | u8(9) << 8 | u8(10) << 16 | uint32_t(u8(11)) << 24;
        if (!leaf || right == 0xFFFFFFFFu)
            continue;
        for (int i = 0; i < 4; ++i)
            bytes[page + 8 + size_t(i)] = char((page >> (8 * i)) & 0xFF);
        ++linked;
    }
    ASSERT_GT(linked, 3);
    file.seekp(0);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    file.close();
    auto statement = Prepare();
    ASSERT_TRUE(statement);
    // Met while the rows are collected, and while an OFFSET is passed over.
    for (const char* sql :
         {"SELECT ID, CHECKNO FROM PM ORDER BY ID", "SELECT ID FROM PM ORDER BY ID LIMIT 5 OFFSET 300"}) {
        SCOPED_TRACE(sql);
        String message;
        EXPECT_NE(statement->Open(sql, message), 0);
        EXPECT_THAT(message, HasSubstr("The order of PM cannot be read"));
        EXPECT_EQ(statement->RecordCount(), 0);
    }
}

TEST_F(LocalSqlTest, ATableThatCannotBeOpenedIsNamed)
{
    String message;
    auto statement = localsql::TStatement::Prepare(Engine(), Dir, {Ref("NOSUCH.DBF", "N")}, {}, {}, message);
    EXPECT_FALSE(statement);
    EXPECT_THAT(message, HasSubstr("Unable to open table " + Dir + "NOSUCH.DBF"));
}

}  // namespace

TEST_F(LocalSqlTest, ConflictClausesDecideOnValuesThatDoNotFitAndWhatCannotBeDoneIsRefused)
{
    auto statement = Prepare();
    String message;
    // PY's NAME holds 20 characters: 'Smith 1-abcdefghijk' fits, two-digit numbers' names do not.
    ASSERT_EQ(statement->Exec("UPDATE OR IGNORE PY SET NAME = NAME || '-abcdefghijk' WHERE rowid <= 12",
                              message),
              0)
            << message;
    ASSERT_EQ(statement->Open("SELECT COUNT(*) FROM PY WHERE NAME LIKE '%-abcdefghijk'", message), 0)
            << message;
    EXPECT_THAT(RowsOf(*statement), ElementsAre("9"));
    // OR FAIL keeps the rows changed before the one that does not fit.
    EXPECT_EQ(statement->Exec("UPDATE OR FAIL PY SET STATE = 'X' || rowid WHERE rowid BETWEEN 5 AND 20",
                              message),
              1);
    ASSERT_EQ(statement->Open("SELECT COUNT(*) FROM PY WHERE STATE LIKE 'X%'", message), 0) << message;
    EXPECT_THAT(RowsOf(*statement), ElementsAre("5"));
    ASSERT_EQ(statement->Exec("INSERT OR IGNORE INTO PY (ID, NAME) SELECT 'Q' || substr(ID, 2), NAME || "
                              "'-abcdefghijk' FROM PY WHERE rowid BETWEEN 15 AND 24 ORDER BY rowid",
                              message),
              0)
            << message;
    ASSERT_EQ(statement->Open("SELECT COUNT(*), MIN(rowid), MAX(rowid) FROM PY WHERE ID LIKE 'Q%'", message),
              0)
            << message;
    // The rows that fit, numbered on from the last record: the others took no record number.
    EXPECT_THAT(RowsOf(*statement), ElementsAre("5|301|305"));

    const std::vector<String> payees = ReadBack("PAYEES.DBF");
    for (const auto& [sql, reason] :
         {std::pair {"DROP TABLE PY", "DROP TABLE cannot remove PY: its table file stays"},
          {"UPDATE PY SET _deleted = 1 WHERE rowid = 1", "_deleted of PY cannot be written"},
          {"INSERT INTO PY (ID, _deleted) VALUES ('Q1', 1)", "cannot be given _deleted"}}) {
        EXPECT_EQ(statement->Exec(sql, message), 1) << sql;
        EXPECT_THAT(message, HasSubstr(reason)) << sql;
    }
    EXPECT_EQ(ReadBack("PAYEES.DBF"), payees);
    ASSERT_EQ(statement->Open("SELECT COUNT(*) FROM PY", message), 0) << message;
    EXPECT_THAT(RowsOf(*statement), ElementsAre("305"));
}
