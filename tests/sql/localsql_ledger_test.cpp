// A ledger whose amounts have decimals and whose BIG holds whole numbers to the
// limits of 64 bits, against plain SQLite holding the same rows (the amounts
// declared REAL, BIG INTEGER): savepoints undo and keep what SQLite's do,
// whichever statement opened the transaction; 64-bit values are read, compared
// and written exactly; amounts are real numbers; what a field cannot hold is
// refused, naming the field, and leaves every byte of the files as it was. The
// files are read back with python3-dbfread.

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/rtl/cp1252.h"
#include "platform/sql/localsql.h"
#include "platform/sql/sqlstatement.h"
#include "tables/enginelibrary.h"
#include "tests/sql/plainrows.h"
#include "tests/support/peerprocess.h"
#include "tests/support/tablefixture.h"

using ::testing::HasSubstr;

namespace {

const std::vector<FieldLayout> LedgerFields = {
        {"NAME2", 'C', 10, 0}, {"AMT", 'N', 12, 2}, {"BIG", 'N', 20, 0}};
const std::vector<FieldLayout> OtherFields = {{"ID", 'C', 4, 0}, {"QTY", 'N', 5, 0}};

const char* const BigValues[] = {"0",
                                 "1",
                                 "-1",
                                 "9007199254740992",
                                 "9007199254740993",
                                 "9007199254740994",
                                 "-9007199254740993",
                                 "9223372036854775807",
                                 "9223372036854775806",
                                 "-9223372036854775808",
                                 "-9223372036854775807",
                                 "",
                                 "123456789012345678"};

// The ledger's rows: name, amount and BIG as the file holds them (blank: none).
std::vector<std::vector<String>> LedgerRows()
{
    std::vector<std::vector<String>> rows;
    for (int i = 1; i <= 300; ++i) {
        char amount[32];
        // Whole amounts, amounts with cents, and blanks.
        if (i % 3 == 0)
            std::snprintf(amount, sizeof amount, "%d.00", (i * 101) % 5000);
        else
            std::snprintf(amount, sizeof amount, "%d.%02d", (i * 37) % 2000 - 500, i % 100);
        rows.push_back({"N" + IntToStr(i), i % 11 == 0 ? String() : String(amount),
                        BigValues[size_t(i) % std::size(BigValues)]});
    }
    return rows;
}

// Where two lists of rows first differ; empty when they are the same.
String Difference(const std::vector<String>& Here, const std::vector<String>& Oracle)
{
    size_t i = 0;
    while (i < Here.size() && i < Oracle.size() && Here[i] == Oracle[i])
        ++i;
    if (i == Here.size() && i == Oracle.size())
        return {};
    return IntToStr(Int64(Here.size())) + " rows here, " + IntToStr(Int64(Oracle.size())) +
           " in SQLite; row " + IntToStr(Int64(i + 1)) + ": " + (i < Here.size() ? Here[i] : "(none)") +
           " / " + (i < Oracle.size() ? Oracle[i] : "(none)");
}

String FileBytes(const String& Path)
{
    std::ifstream in(Path, std::ios::binary);
    return String((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A value as both sides print it: integers whole, reals to 17 digits, NULL as "NULL".
String Shown(int Type, sqlite3_int64 Integer, double Real, const String& Text)
{
    char text[64];
    switch (Type) {
    case SQLITE_NULL: return "NULL";
    case SQLITE_INTEGER: return IntToStr(Integer);
    case SQLITE_FLOAT: std::snprintf(text, sizeof text, "%.17g", Real); return text;
    default: return Text;
    }
}

class LocalSqlLedgerTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        std::vector<String> images;
        for (const std::vector<String>& row : LedgerRows())
            images.push_back(Image(LedgerFields, row));
        MakeTable("LEDGER", LedgerFields, {"BIG", "AMT", "NAME2"}, images);
        images.clear();
        for (int i = 1; i <= 20; ++i)
            images.push_back(Image(OtherFields, {"O" + IntToStr(i), IntToStr(i * 3)}));
        MakeTable("OTHER", OtherFields, {"QTY"}, images);
        sqlite3_open(":memory:", &Oracle);
        Run(Oracle,
            "CREATE TABLE L(NAME2 TEXT, AMT REAL, BIG INTEGER); CREATE TABLE O(ID TEXT, QTY INTEGER)");
        for (const std::vector<String>& row : LedgerRows())
            Run(Oracle, "INSERT INTO L VALUES('" + row[0] + "', " + (row[1].empty() ? "NULL" : row[1]) +
                                ", " + (row[2].empty() ? "NULL" : row[2]) + ")");
        for (int i = 1; i <= 20; ++i)
            Run(Oracle, "INSERT INTO O VALUES('O" + IntToStr(i) + "', " + IntToStr(i * 3) + ")");
    }
    void TearDown() override
    {
        sqlite3_close(Oracle);
        TableTest::TearDown();
    }

    void MakeTable(const String& Name, const std::vector<FieldLayout>& Fields,
                   const std::vector<const char*>& Tags, const std::vector<String>& Images)
    {
        CreateTable(Name, Fields);
        AppendImages(Name, Images);
        ASSERT_GT(XBE_CALL(xb_Use, (Dir + Name).c_str(), "TAGGING", 2, 2), 0) << XbeLastErrorText();
        for (const char* tag : Tags)
            ASSERT_GT(XBE_CALL(xb_IndexTag, "", tag, tag, 0, 0, ""), 0) << XbeLastErrorText();
        XBE_CALL(xb_Close);
    }

    static int Run(sqlite3* Db, const String& Sql)
    {
        return sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, nullptr);
    }

    std::unique_ptr<localsql::TStatement> Prepare(localsql::TParams Params = {})
    {
        localsql::TSettings settings;
        settings.HideDeleted = true;
        String message;
        auto statement =
                localsql::TStatement::Prepare({&Xbe(), XbeLastErrorText, XbeCollect}, Dir,
                                              {{"LEDGER.DBF", "L", 2, {}}, {"OTHER.DBF", "O", 2, {}}},
                                              settings, std::move(Params), message);
        EXPECT_TRUE(statement) << message;
        return statement;
    }

    // Runs a block of statements here and on plain SQLite, both expected to succeed.
    void ExecBoth(const char* Block)
    {
        {
            auto statement = Prepare();
            String message;
            EXPECT_EQ(statement->Exec(Block, message), 0) << Block << ": " << message;
        }
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(Oracle, Block, nullptr, nullptr, &error), SQLITE_OK) << Block << ": " << error;
        sqlite3_free(error);
    }

    // The rows of a SELECT (in UTF-8) on plain SQLite, one line each, each value as Cell shows it.
    std::vector<String> OracleSelect(const String& Sql, const localsql::TParams& Params = {},
                                     TCellText Cell = Shown)
    {
        const SqlStatement owned = PrepareSql(Oracle, Sql.c_str());
        sqlite3_stmt* statement = owned.get();
        EXPECT_TRUE(statement) << Sql << ": " << sqlite3_errmsg(Oracle);
        if (!statement)
            return {};
        for (const auto& [name, value] : Params) {
            const int index = sqlite3_bind_parameter_index(statement, (":" + name).c_str());
            if (value.VarType() == varInt64) {
                sqlite3_bind_int64(statement, index, value.AsInt64());
            } else {
                const std::string text = Cp1252ToUtf8(value.AsString());
                sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        return PlainRows(statement, Cell);
    }

    // The rows of a SELECT (in UTF-8) through the layer, as ResultRows shows them, and its columns' types.
    std::vector<String> LayerSelect(const String& Sql, std::vector<TFieldType>& Types,
                                    const localsql::TParams& Params = {})
    {
        auto statement = Prepare(Params);
        String message;
        EXPECT_EQ(statement->Open(Utf8ToCp1252(Sql), message), 0) << Sql << ": " << message;
        return ResultRows(*statement, Types);
    }

    // The rows of an opened result as its record images hold them, and its columns' types.
    static std::vector<String> ResultRows(const localsql::TStatement& Statement,
                                          std::vector<TFieldType>& Types)
    {
        TMemoryStream stream;
        Statement.WriteRows(1, Statement.RecordCount(), stream);
        const char* bytes = reinterpret_cast<const char*>(stream.Memory());
        std::vector<String> rows;
        size_t at = 8;
        for (int row = 1; row <= Statement.RecordCount(); ++row, at += size_t(Statement.RecordSize())) {
            at += 8;
            String line;
            for (size_t c = 0; c < Statement.Columns().size(); ++c) {
                const localsql::TColumn& column = Statement.Columns()[c];
                const char* value = bytes + at + column.Offset;
                Int64 i64 = 0;
                int32_t i32 = 0;
                double real = 0;
                line += c ? "|" : "";
                if (bytes[at + size_t(column.NullOffset)]) {
                    line += "NULL";
                } else if (column.Type == ftLargeint) {
                    std::memcpy(&i64, value, 8);
                    line += IntToStr(i64);
                } else if (column.Type == ftInteger) {
                    std::memcpy(&i32, value, 4);
                    line += IntToStr(i32);
                } else if (column.Type == ftFloat) {
                    std::memcpy(&real, value, 8);
                    line += Shown(SQLITE_FLOAT, 0, real, "");
                } else if (column.Type == ftMemo) {
                    TMemoryStream memo;
                    Statement.WriteBlob(int(c), row, memo);
                    line += Cp1252ToUtf8(
                            String(reinterpret_cast<const char*>(memo.Memory()), size_t(memo.Size())));
                } else {
                    line += Cp1252ToUtf8(String(value));
                }
            }
            rows.push_back(line);
        }
        Types.clear();
        for (const localsql::TColumn& column : Statement.Columns())
            Types.push_back(column.Type);
        return rows;
    }

    // The ledger's live records as python3-dbfread reads the file, and plain SQLite's rows in record
    // order, each as "name|amount|big": whole numbers exact, amounts to 17 digits.
    std::vector<String> FileLedger()
    {
        const char* script = "import sys, dbfread\n"
                             "def shown(v):\n"
                             "    if v is None: return 'NULL'\n"
                             "    if isinstance(v, float): return '%.17g' % v\n"
                             "    return str(v)\n"
                             "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                             "    print('|'.join(shown(v) for v in r.values()))\n";
        return PythonLines(script, {Dir + "LEDGER.DBF"});
    }
    std::vector<String> OracleLedger()
    {
        return OracleSelect("SELECT NAME2, AMT, BIG FROM L ORDER BY rowid");
    }
    std::vector<String> FileOther()
    {
        return PythonLines("import sys, dbfread\n"
                           "for r in dbfread.DBF(sys.argv[1]):\n"
                           "    print('%s|%d' % (r['ID'], r['QTY']))\n",
                           {Dir + "OTHER.DBF"});
    }
    std::vector<String> OracleOther() { return OracleSelect("SELECT ID, QTY FROM O ORDER BY rowid"); }

    // The hashes of the tables' files and their indexes.
    std::vector<size_t> Files()
    {
        std::vector<size_t> files;
        for (const char* name : {"LEDGER.DBF", "LEDGER.CDX", "OTHER.DBF", "OTHER.CDX"})
            files.push_back(std::hash<String> {}(FileBytes(Dir + name)));
        return files;
    }

    sqlite3* Oracle = nullptr;
};

TEST_F(LocalSqlLedgerTest, SavepointsUndoAndKeepWhatPlainSqliteDoesWhicheverStatementOpenedTheTransaction)
{
    const char* const blocks[] = {
            "SAVEPOINT a; UPDATE L SET AMT = 0 WHERE rowid < 100; DELETE FROM L WHERE rowid < 50; "
            "ROLLBACK TO a; RELEASE a",
            "SAVEPOINT a; UPDATE L SET BIG = BIG - 1 WHERE rowid = 3; ROLLBACK TO a; RELEASE a",
            "SAVEPOINT a; UPDATE O SET QTY = QTY + 1; ROLLBACK TO a; RELEASE a",
            "SAVEPOINT a; INSERT INTO L (NAME2, BIG) VALUES ('new', 9007199254740993); ROLLBACK TO a; "
            "RELEASE a",
            "SAVEPOINT a; UPDATE L SET AMT = 1 WHERE rowid < 10; SAVEPOINT b; UPDATE O SET QTY = 0; "
            "ROLLBACK TO a; RELEASE a",
            "SAVEPOINT a; SAVEPOINT b; UPDATE L SET AMT = 3 WHERE rowid > 250; RELEASE b; ROLLBACK TO a; "
            "RELEASE a",
            "SAVEPOINT a; UPDATE L SET NAME2 = 'gone' WHERE rowid < 30; ROLLBACK",
            "BEGIN; SAVEPOINT a; UPDATE L SET AMT = 7 WHERE rowid < 30; RELEASE a; ROLLBACK",
            "SAVEPOINT a; UPDATE L SET AMT = 1 WHERE rowid < 10; ROLLBACK TO a; "
            "UPDATE L SET AMT = 2 WHERE rowid = 5; RELEASE a",
            "SAVEPOINT a; INSERT INTO L (NAME2) VALUES ('kept'); SAVEPOINT b; DELETE FROM L WHERE rowid < 5; "
            "ROLLBACK TO b; RELEASE a",
            "BEGIN; UPDATE L SET NAME2 = 'x' WHERE rowid < 20; SAVEPOINT a; DELETE FROM L WHERE rowid < 10; "
            "ROLLBACK TO a; COMMIT",
            "SAVEPOINT a; UPDATE L SET AMT = 5 WHERE rowid < 4; ROLLBACK TO a; ROLLBACK TO a; "
            "UPDATE O SET QTY = 0 WHERE rowid = 1; RELEASE a",
            "SAVEPOINT a; DELETE FROM O WHERE rowid > 15; SAVEPOINT b; UPDATE L SET BIG = 1; ROLLBACK TO b; "
            "ROLLBACK TO a; UPDATE L SET BIG = 2 WHERE rowid = 2; RELEASE a",
            // An insert appended (the table was read after it) and undone gives its number to the next.
            "SAVEPOINT a; INSERT INTO L (NAME2) VALUES ('gone'); UPDATE L SET AMT = 9 WHERE rowid = 1; "
            "ROLLBACK TO a; INSERT INTO L (NAME2) VALUES ('again'); RELEASE a",
    };
    for (const char* block : blocks) {
        const std::vector<String> ledger = OracleLedger(), other = OracleOther();
        const std::vector<size_t> files = Files();
        ExecBoth(block);
        EXPECT_EQ(Difference(FileLedger(), OracleLedger()), "") << block;
        EXPECT_EQ(Difference(FileOther(), OracleOther()), "") << block;
        auto statement = Prepare();
        String message;
        const char* const numbered = "SELECT rowid, NAME2 FROM L ORDER BY rowid";
        ASSERT_EQ(statement->Open(numbered, message), 0) << message;
        std::vector<TFieldType> types;
        EXPECT_EQ(Difference(ResultRows(*statement, types), OracleSelect(numbered)), "") << block;
        // A block that changed nothing leaves every byte of the tables and their indexes.
        if (OracleLedger() == ledger && OracleOther() == other) {
            EXPECT_EQ(Files(), files) << block;
        }
    }
}

// Inserts whose records were appended (the table was read after them) and that a savepoint's rollback
// undid leave no record in the file once the transaction commits: python3-dbfread finds the count,
// the records and no deleted one where SQLite has its rows, the file ends after them with its mark,
// and the record numbers and tag orders run on as SQLite's rowids do.
TEST_F(LocalSqlLedgerTest, InsertsUndoneAfterTheirRecordsWereAppendedLeaveNoRecordOnceCommitted)
{
    const char* const blocks[] = {
            "BEGIN; UPDATE L SET AMT = 2 WHERE rowid = 2; SAVEPOINT a; "
            "INSERT INTO L (NAME2, BIG) VALUES ('gone', 7); UPDATE L SET AMT = 9 WHERE rowid = 1; "
            "ROLLBACK TO a; COMMIT",
            "INSERT INTO L (NAME2, BIG) VALUES ('next', 8)",
            "SAVEPOINT a; UPDATE L SET BIG = 5 WHERE rowid = 3; INSERT INTO L (NAME2) VALUES ('kept'); "
            "SAVEPOINT b; INSERT INTO L (NAME2, BIG) VALUES ('g1', 1); INSERT INTO L (NAME2, BIG) VALUES "
            "('g2', 2); "
            "UPDATE L SET AMT = 1 WHERE NAME2 = 'g1'; ROLLBACK TO b; RELEASE a",
            "INSERT INTO L (NAME2, BIG) VALUES ('last', 9)",
    };
    const char* const layout = "import os, sys, dbfread\n"
                               "t = dbfread.DBF(sys.argv[1])\n"
                               "size = t.header.headerlen + t.header.numrecords * t.header.recordlen\n"
                               "data = open(sys.argv[1], 'rb').read()\n"
                               "print(t.header.numrecords, len(list(t.deleted)), len(data) == size + 1, "
                               "data[-1:] == b'\\x1a')\n";
    for (const char* block : blocks) {
        ExecBoth(block);
        EXPECT_EQ(Difference(FileLedger(), OracleLedger()), "") << block;
        EXPECT_EQ(PythonLines(layout, {Dir + "LEDGER.DBF"}),
                  std::vector<String> {OracleSelect("SELECT COUNT(*) FROM L")[0] + " 0 True True"})
                << block;
        for (const char* query : {"SELECT rowid, NAME2 FROM L WHERE rowid > 295 ORDER BY rowid",
                                  "SELECT rowid FROM L WHERE BIG BETWEEN 0 AND 10 ORDER BY BIG, rowid",
                                  "SELECT rowid FROM L WHERE NAME2 < 'N' ORDER BY NAME2, rowid"}) {
            auto statement = Prepare();
            String message;
            ASSERT_EQ(statement->Open(query, message), 0) << message;
            std::vector<TFieldType> types;
            EXPECT_EQ(Difference(ResultRows(*statement, types), OracleSelect(query)), "")
                    << block << "; " << query;
        }
    }
}

TEST_F(LocalSqlLedgerTest, ARollbackThatCannotPutARecordBackSaysSoAndChangesNothing)
{
    const std::vector<String> ledger = OracleLedger();
    auto statement = Prepare();
    String message;
    ASSERT_EQ(statement->Exec("SAVEPOINT a; UPDATE L SET AMT = 1 WHERE rowid IN (2, 3, 4)", message), 0)
            << message;
    const std::vector<size_t> files = Files();
    {
        Peer peer({"rlock", Dir + "LEDGER.DBF", "3"});
        ASSERT_EQ(peer.Line(), "ready");
        EXPECT_EQ(statement->Exec("ROLLBACK TO a", message), 1);
        EXPECT_THAT(message, HasSubstr("Record 3 of L is locked by another user"));
        EXPECT_EQ(Files(), files);
    }
    ASSERT_EQ(statement->Exec("ROLLBACK TO a; RELEASE a", message), 0) << message;
    EXPECT_EQ(Difference(FileLedger(), ledger), "");
}

TEST_F(LocalSqlLedgerTest, WholeNumbersAreExactTo64BitsAndAmountsAreRealNumbers)
{
    struct TCase {
        const char* Sql;
        std::vector<TFieldType> Types;
        localsql::TParams Params = {};
    } cases[] = {
            {"SELECT COUNT(*) FROM L WHERE BIG = 9007199254740993", {ftInteger}},
            {"SELECT MAX(BIG), MIN(BIG), typeof(MAX(BIG)) FROM L", {ftLargeint, ftLargeint, ftString}},
            {"SELECT rowid, BIG, typeof(BIG) FROM L WHERE BIG > 9007199254740992 ORDER BY BIG, rowid",
             {ftInteger, ftLargeint, ftString}},
            {"SELECT rowid FROM L WHERE BIG BETWEEN -9007199254740993 AND 9007199254740993 ORDER BY rowid",
             {ftInteger}},
            {"SELECT BIG, rowid FROM L ORDER BY BIG DESC, rowid LIMIT 30", {ftLargeint, ftInteger}},
            {"SELECT BIG FROM L WHERE BIG >= 9223372036854775806 OR BIG <= -9223372036854775807 ORDER BY "
             "rowid",
             {ftLargeint}},
            {"SELECT COUNT(*) FROM L WHERE BIG = :B",
             {ftInteger},
             {{"B", Variant(Int64(9223372036854775807))}}},
            {"SELECT COUNT(*) FROM L WHERE BIG < :B",
             {ftInteger},
             {{"B", Variant(Int64(-9007199254740992))}}},
            {"SELECT rowid, AMT, typeof(AMT), AMT / 4, AMT / 12 FROM L WHERE rowid < 40 ORDER BY rowid",
             {ftInteger, ftFloat, ftString, ftFloat, ftFloat}},
            {"SELECT typeof(AMT), COUNT(*) FROM L GROUP BY 1 ORDER BY 1", {ftString, ftInteger}},
            {"SELECT SUM(AMT), MIN(AMT), MAX(AMT) FROM L WHERE AMT = 303", {ftFloat, ftFloat, ftFloat}},
    };
    for (const TCase& c : cases) {
        auto statement = Prepare(c.Params);
        String message;
        ASSERT_EQ(statement->Open(c.Sql, message), 0) << c.Sql << ": " << message;
        std::vector<TFieldType> types;
        const std::vector<String> expected = OracleSelect(c.Sql, c.Params);
        EXPECT_FALSE(expected.empty()) << c.Sql;
        EXPECT_EQ(Difference(ResultRows(*statement, types), expected), "") << c.Sql;
        EXPECT_EQ(types, c.Types) << c.Sql;
    }
    // The column of a field with decimals is declared REAL, and its whole values divide as reals.
    auto statement = Prepare();
    String message;
    ASSERT_EQ(statement->Open("SELECT AMT / 4, AMT / 12 FROM L WHERE rowid = 3", message), 0) << message;
    std::vector<TFieldType> types;
    EXPECT_THAT(ResultRows(*statement, types), ::testing::ElementsAre("75.75|25.25"));
    // The largest values share one key (2^63): MAX() reads that run's keys and the one after it.
    const Int64 before = statement->Counters().IndexedReads;
    ASSERT_EQ(statement->Open("SELECT MAX(BIG) FROM L", message), 0) << message;
    const String run = OracleSelect("SELECT COUNT(*) FROM L WHERE BIG >= 9223372036854775806").at(0);
    EXPECT_LE(statement->Counters().IndexedReads - before, Int64(StrToInt(run)) + 1);
}

TEST_F(LocalSqlLedgerTest, WholeNumbersAreWrittenExactlyAndThoseBeyond64BitsAreRefused)
{
    const char* const writes[] = {
            "UPDATE L SET BIG = BIG + 1 WHERE BIG < 9223372036854775807",
            "UPDATE L SET BIG = BIG - 2 WHERE BIG > -9223372036854775807 AND rowid % 2 = 0",
            "UPDATE L SET BIG = 9223372036854775807 WHERE rowid = 1; UPDATE L SET BIG = -9223372036854775808 "
            "WHERE rowid = 2",
            "INSERT INTO L (NAME2, AMT, BIG) VALUES ('new', 101, 9007199254740993)",
            "UPDATE L SET AMT = AMT / 4 WHERE AMT = 101",
    };
    for (const char* write : writes) {
        auto statement = Prepare();
        String message;
        EXPECT_EQ(statement->Exec(write, message), 0) << write << ": " << message;
        EXPECT_EQ(Run(Oracle, write), SQLITE_OK) << write;
        EXPECT_EQ(Difference(FileLedger(), OracleLedger()), "") << write;
    }
    // A parameter's 64-bit value is kept whole.
    {
        auto statement = Prepare({{"V", Variant(Int64(-9007199254740993))}});
        String message;
        ASSERT_EQ(statement->Exec("UPDATE L SET BIG = :V WHERE rowid = 5", message), 0) << message;
        Run(Oracle, "UPDATE L SET BIG = -9007199254740993 WHERE rowid = 5");
        EXPECT_EQ(Difference(FileLedger(), OracleLedger()), "");
    }
    // Beyond 64 bits, and text holding a NUL for a character field, are refused by name.
    struct TRefused {
        const char* Sql;
        localsql::TParams Params;
        const char* Field;
    } refused[] = {
            {"UPDATE L SET BIG = BIG + 1 WHERE rowid IN (7, 8)", {}, "BIG"},
            {"UPDATE L SET BIG = '18446744073709551615' WHERE rowid = 3", {}, "BIG"},
            {"INSERT INTO L (BIG) VALUES (-9223372036854775809)", {}, "BIG"},
            {"UPDATE L SET NAME2 = :V WHERE rowid = 1", {{"V", Variant(String("AB\0CD", 5))}}, "NAME2"},
            {"INSERT INTO L (NAME2) VALUES ('AB' || char(0) || 'CD')", {}, "NAME2"},
    };
    const std::vector<size_t> files = Files();
    for (const TRefused& r : refused) {
        auto statement = Prepare(r.Params);
        String message;
        EXPECT_EQ(statement->Exec(r.Sql, message), 1) << r.Sql;
        EXPECT_THAT(message, HasSubstr(r.Field)) << r.Sql;
        EXPECT_EQ(Files(), files) << r.Sql;
    }
}

TEST_F(LocalSqlLedgerTest, AnOrderOfTextSomeOfWhichHoldsControlBytesGivesSqlsOrder)
{
    // Control bytes sort below the blank that pads a key, and characters of 0x80-0x9F above every
    // other in UTF-8: those records lie elsewhere in the tag than in SQL's order.
    const char* const writes = "UPDATE L SET NAME2 = 'N1' || char(1) || rowid WHERE rowid % 7 = 0;"
                               "UPDATE L SET NAME2 = 'N1' WHERE rowid % 11 = 0;"
                               "UPDATE L SET NAME2 = '\xC5\xA0' || rowid WHERE rowid % 13 = 0;"
                               "UPDATE L SET NAME2 = 'N1' || char(9) WHERE rowid % 17 = 0";
    const char* const selects[] = {
            "SELECT rowid, NAME2 FROM L ORDER BY NAME2, rowid",
            "SELECT rowid, NAME2 FROM L ORDER BY NAME2 DESC, rowid DESC LIMIT 40",
            "SELECT MIN(NAME2), MAX(NAME2) FROM L",
            "SELECT rowid FROM L WHERE NAME2 >= 'N1' AND NAME2 < 'N2' ORDER BY NAME2, rowid LIMIT 30 OFFSET "
            "3",
            "SELECT rowid FROM L WHERE NAME2 = 'N1' ORDER BY NAME2 DESC, rowid DESC",
    };
    auto statement = Prepare();
    String message;
    ASSERT_EQ(statement->Open(selects[0], message), 0) << message;  // before the writes
    ASSERT_EQ(statement->Exec(Utf8ToCp1252(writes), message), 0) << message;
    ASSERT_EQ(Run(Oracle, writes), SQLITE_OK);
    // The statement that wrote the field reads its order again, as a new one does.
    auto check = [&](localsql::TStatement& Reader) {
        for (const char* sql : selects) {
            ASSERT_EQ(Reader.Open(sql, message), 0) << sql << ": " << message;
            std::vector<TFieldType> types;
            EXPECT_EQ(Difference(ResultRows(Reader, types), OracleSelect(sql)), "") << sql;
        }
    };
    check(*statement);
    check(*Prepare());
    // Once the field's records out of order are known, the order's first rows are a few reads.
    const Int64 before = statement->Counters().RecordsRead;
    ASSERT_EQ(statement->Open(selects[1], message), 0) << message;
    EXPECT_LE(statement->Counters().RecordsRead - before, 80);
}

TEST_F(LocalSqlLedgerTest, AnOrderPlacingBlanksAgainstSqlsDefaultGivesSqlsRows)
{
    // NULLS LAST ascending and NULLS FIRST descending on a number field (blank: NULL): the rows and
    // columns of plain SQLite, named and typed as the same statement without the placing has them,
    // across the blanks and values, with ties by record number. SQLite sorts such an order itself,
    // after one pass over the table.
    const char* const selects[] = {
            "SELECT rowid, AMT FROM L ORDER BY AMT NULLS LAST LIMIT 5",
            "SELECT rowid, AMT FROM L ORDER BY AMT DESC NULLS FIRST LIMIT 30 OFFSET 20",
            "SELECT * FROM L WHERE NAME2 > 'N2' ORDER BY BIG NULLS LAST, rowid DESC LIMIT 40 OFFSET 3",
            "SELECT rowid, AMT * 2, typeof(AMT) FROM L WHERE AMT < 100 OR AMT IS NULL ORDER BY L.AMT DESC "
            "NULLS "
            "FIRST, rowid;",
            "SELECT rowid FROM L ORDER BY AMT NULLS LAST, rowid",
            "SELECT rowid AS r, AMT AS a FROM L WHERE rowid > 250 ORDER BY AMT NULLS LAST, rowid ASC LIMIT "
            "12",
            // Two columns of one name, DISTINCT, an aggregate, a LIMIT of an expression.
            "SELECT AMT, AMT FROM L ORDER BY AMT NULLS LAST LIMIT 3",
            "SELECT DISTINCT BIG FROM L ORDER BY BIG DESC NULLS FIRST LIMIT 4",
            "SELECT count(*) FROM L ORDER BY AMT NULLS LAST",
            "SELECT rowid FROM L ORDER BY AMT NULLS LAST, rowid LIMIT 1 + 2",
    };
    auto describe = [](const localsql::TStatement& Statement) {
        String text;
        for (const localsql::TColumn& column : Statement.Columns())
            text += column.Name + ":" + IntToStr(int(column.Type)) + ":" + IntToStr(column.Size) + " ";
        return text;
    };
    for (const String sql : selects) {
        std::vector<TFieldType> types;
        EXPECT_EQ(Difference(LayerSelect(sql, types), OracleSelect(sql)), "") << sql;
        auto placed = Prepare(), unplaced = Prepare();
        String message;
        ASSERT_EQ(placed->Open(sql, message), 0) << sql << ": " << message;
        String plain = sql;
        for (const char* placing : {" NULLS LAST", " NULLS FIRST"})
            if (const size_t at = plain.find(placing); at != String::npos)
                plain.erase(at, std::strlen(placing));
        ASSERT_EQ(unplaced->Open(plain, message), 0) << plain << ": " << message;
        EXPECT_EQ(describe(*placed), describe(*unplaced)) << sql;
    }
    auto statement = Prepare();
    String message;
    ASSERT_EQ(statement->Open(selects[0], message), 0) << message;
    EXPECT_LE(statement->Counters().RecordsRead, 300);
}

TEST_F(LocalSqlLedgerTest, TheLeastValueInASubqueryIsPlainSqlites)
{
    // MIN() of a number or text in a subquery, correlated or not, over values, blanks (NULL) and no
    // row at all: plain SQLite's rows and column names; and each run of the subquery reads at most
    // its range once (SQLite hands no order to MIN() of a field that may be NULL).
    const char* const selects[] = {
            "SELECT L.rowid, (SELECT MIN(X.AMT) FROM L AS X WHERE X.AMT > L.AMT) FROM L WHERE L.rowid < 40",
            "SELECT (SELECT MIN(BIG) FROM L WHERE BIG IS NULL), (SELECT min(AMT) FROM L), (SELECT MIN(L.BIG) "
            "FROM L)",
            "SELECT O.ID FROM O WHERE O.QTY > (SELECT MIN(AMT) FROM L WHERE AMT > O.QTY * 10) ORDER BY O.ID",
            "SELECT coalesce((SELECT MIN(L.AMT) FROM L WHERE NAME2 > 'N5' OR AMT < 0), 0), "
            "(SELECT MIN(AMT) FROM L WHERE AMT > 1 GROUP BY NAME2 ORDER BY 1 DESC)",
            "SELECT O.rowid, (SELECT MIN(NAME2) FROM L l2 WHERE l2.NAME2 > O.ID) AS m FROM O ORDER BY "
            "O.rowid;",
            "SELECT DISTINCT (SELECT MIN(AMT) FROM L WHERE AMT BETWEEN 5 AND 4) FROM O",
            // Where no row and a row of NULL differ: a table, a set.
            "SELECT * FROM (SELECT MIN(AMT) FROM L WHERE AMT > 1e9), (SELECT MIN(BIG) FROM L)",
            "WITH m AS (SELECT MIN(AMT) FROM L WHERE AMT IS NULL) SELECT count(*) FROM m",
            "SELECT count(*) FROM O WHERE QTY NOT IN (SELECT MIN(AMT) FROM L WHERE AMT > 1e9)",
            "SELECT count(*) FROM O WHERE EXISTS (SELECT MIN(AMT) FROM L WHERE AMT > 1e9)",
            "SELECT count(*) FROM O, (SELECT MIN(AMT) FROM L WHERE AMT > 1e9) AS m",
            "SELECT count(*) FROM O WHERE QTY IN (3, (SELECT MIN(QTY) FROM O WHERE QTY > 5))",
    };
    for (const char* sql : selects) {
        std::vector<TFieldType> types;
        EXPECT_EQ(Difference(LayerSelect(sql, types), OracleSelect(sql)), "") << sql;
        auto statement = Prepare();
        String message;
        ASSERT_EQ(statement->Open(sql, message), 0) << sql << ": " << message;
        const SqlStatement oracle = PrepareSql(Oracle, sql);
        ASSERT_EQ(int(statement->Columns().size()), sqlite3_column_count(oracle.get())) << sql;
        for (int c = 0; c < sqlite3_column_count(oracle.get()); ++c)
            EXPECT_EQ(statement->Columns()[size_t(c)].Name, sqlite3_column_name(oracle.get(), c)) << sql;
    }
    auto statement = Prepare();
    String message;
    ASSERT_EQ(statement->Open(selects[0], message), 0) << message;
    EXPECT_LE(statement->Counters().RecordsRead, 39 + 39 * 300);
}

TEST_F(LocalSqlLedgerTest, ARangeThatHoldsNoValueReadsNoRecordAndOthersKeepSqlsRows)
{
    // Bounds that cross, a field both NULL and compared, the tightest of several bounds: plain
    // SQLite's answer, and no record read where no value can pass. Texts compared with a number
    // field are read as numbers by SQL, and a number compared with text is below every text.
    struct TCase {
        const char* Sql;
        bool ReadsNothing;
    };
    const TCase cases[] = {
            {"SELECT MIN(AMT) FROM L WHERE AMT BETWEEN 5 AND 4", true},
            {"SELECT rowid FROM L WHERE AMT > 5 AND AMT < 5", true},
            {"SELECT rowid FROM L WHERE BIG >= 9223372036854775807 AND BIG < 9223372036854775807", true},
            {"SELECT MIN(BIG) FROM L WHERE BIG IS NULL AND BIG > -5", true},
            {"SELECT rowid FROM L WHERE BIG IS NULL AND BIG <> 3", true},
            {"SELECT rowid FROM L WHERE NAME2 BETWEEN 'N5' AND 'N4'", true},
            {"SELECT rowid FROM L WHERE AMT > 100 AND AMT > 1000 AND AMT < 500", true},
            {"SELECT rowid FROM L WHERE AMT > 100 AND AMT > 1000.5 AND AMT <= 1000.5", true},
            {"SELECT rowid FROM L WHERE NAME2 > 'N5' AND NAME2 < 'N5'", true},
            {"SELECT count(*) FROM L WHERE AMT >= 1513 AND AMT <= 1513.0", false},
            {"SELECT rowid FROM L WHERE NAME2 >= 'N5' AND NAME2 <= 'N5' ORDER BY rowid", false},
            {"SELECT rowid FROM L WHERE AMT > '9' AND AMT < '1000' ORDER BY rowid", false},
            {"SELECT rowid FROM L WHERE NAME2 > 5 AND NAME2 < 'N2' ORDER BY rowid", false},
            {"SELECT rowid FROM L WHERE AMT >= 0 AND AMT > 300 AND AMT < 900 ORDER BY AMT, rowid", false},
            {"SELECT MIN(BIG), count(*) FROM L WHERE BIG IS NULL", false},
            {"SELECT rowid FROM L WHERE AMT IS NULL AND AMT IS NOT 4 ORDER BY rowid", false},
    };
    for (const TCase& c : cases) {
        std::vector<TFieldType> types;
        EXPECT_EQ(Difference(LayerSelect(c.Sql, types), OracleSelect(c.Sql)), "") << c.Sql;
        if (!c.ReadsNothing)
            continue;
        auto statement = Prepare();
        String message;
        ASSERT_EQ(statement->Open(c.Sql, message), 0) << c.Sql << ": " << message;
        EXPECT_EQ(statement->Counters().RecordsRead, 0) << c.Sql;
    }
}

TEST_F(LocalSqlLedgerTest, NumberBoundsOnACharacterFieldCompareAsItsText)
{
    // The field's TEXT affinity makes each number bound its text: '2X' lies between 10 and 5, and
    // bounds that cross as numbers need not cross as texts.
    const char* writes =
            "UPDATE L SET NAME2 = '2X' WHERE rowid = 7; UPDATE L SET NAME2 = '1.5' WHERE rowid = 8;"
            "UPDATE L SET NAME2 = '-3' WHERE rowid = 9;";
    auto statement = Prepare();
    String message;
    ASSERT_EQ(statement->Exec(writes, message), 0) << message;
    ASSERT_EQ(Run(Oracle, writes), SQLITE_OK);
    const char* const selects[] = {
            "SELECT rowid, NAME2 FROM L WHERE NAME2 >= 10 AND NAME2 <= 5",
            "SELECT rowid FROM L WHERE NAME2 > 10 AND NAME2 < 3.0 ORDER BY NAME2",
            "SELECT rowid FROM L WHERE NAME2 BETWEEN 1.5 AND 2 ORDER BY rowid",
            "SELECT rowid FROM L WHERE NAME2 >= -4 AND NAME2 <= -2 ORDER BY rowid",
            "SELECT rowid FROM L WHERE NAME2 > 2 AND NAME2 < 'N' AND NAME2 <= 100 ORDER BY rowid",
            "SELECT count(*) FROM L WHERE NAME2 >= 5 AND NAME2 <= 10",
    };
    for (const char* sql : selects) {
        ASSERT_EQ(statement->Open(sql, message), 0) << sql << ": " << message;
        std::vector<TFieldType> types;
        EXPECT_EQ(Difference(ResultRows(*statement, types), OracleSelect(sql)), "") << sql;
    }
}

TEST_F(LocalSqlLedgerTest, TextBoundsEndingInBlanksTakeOnlyTheValuesSqlTakes)
{
    // A field's keys are padded with blanks, so "N3" and "N3 " key alike, where SQL has "N3" below
    // "N3 ": a bound ending in blanks (one, two, or ten, past the field's width) must be held
    // against each record, whether a tag (L.NAME2) or no tag (O.ID) serves the field, counted or
    // listed.
    for (const char* blanks : {" ", "  ", "          "}) {
        for (const auto& [table, value] : {std::pair<String, String>("L.NAME2", "N3"), {"O.ID", "O3"}}) {
            const String bound = "'" + value + blanks + "'", bare = "'" + value + "'";
            const String field = table.substr(2);
            const String conditions[] = {
                    field + " >= " + bound,
                    field + " > " + bound,
                    field + " <= " + bound,
                    field + " < " + bound,
                    field + " >= " + bound + " AND " + field + " <= " + bound + " || ' '",
                    field + " BETWEEN " + bare + " AND " + bound,
                    field + " BETWEEN " + bound + " AND " + bare + " || 'zz'",
                    field + " > " + bare + " AND " + field + " < " + bound,
            };
            for (const String& condition : conditions) {
                const String from = " FROM " + table.substr(0, 1) + " WHERE " + condition;
                for (const String& sql :
                     {"SELECT COUNT(*)" + from, "SELECT rowid" + from + " ORDER BY rowid",
                      "SELECT rowid" + from + " ORDER BY " + field + " DESC, rowid LIMIT 5"}) {
                    std::vector<TFieldType> types;
                    EXPECT_EQ(Difference(LayerSelect(sql, types), OracleSelect(sql)), "") << sql;
                }
            }
        }
    }
}

TEST_F(LocalSqlLedgerTest, TextBoundsBeyondAsciiNarrowTheWalkAndKeepSqlsRows)
{
    // Characters of 0xA0-0xFF order in the tag as in UTF-8; those of 0x80-0x9F and control bytes do
    // not, on either side of a bound: the walk gives those records apart, checked by its bounds.
    const char* const writes = "UPDATE L SET NAME2 = '\xC3\x89' || rowid WHERE rowid % 5 = 0;"
                               "UPDATE L SET NAME2 = '\xC3\x8A' || char(1) WHERE rowid % 23 = 0;"
                               "UPDATE L SET NAME2 = '\xE2\x82\xAC' || rowid WHERE rowid % 13 = 0;"
                               "UPDATE L SET NAME2 = 'A' || char(1) WHERE rowid % 19 = 0;"
                               "UPDATE L SET NAME2 = '\xC3\xBF' WHERE rowid % 29 = 0";
    const char* const selects[] = {
            "SELECT rowid, NAME2 FROM L WHERE NAME2 >= '\xC3\x89' ORDER BY rowid",
            "SELECT rowid FROM L WHERE NAME2 > '\xC3\x89"
            "10' AND NAME2 < '\xC3\xBF' ORDER BY NAME2, rowid",
            "SELECT rowid FROM L WHERE NAME2 <= '\xC3\x8A' ORDER BY NAME2 DESC, rowid DESC LIMIT 50",
            "SELECT COUNT(*) FROM L WHERE NAME2 BETWEEN 'N' || char(1) AND '\xC3\x89'",
            "SELECT rowid FROM L WHERE NAME2 >= '\xC3\x8A' || char(1) ORDER BY NAME2 DESC, rowid",
            "SELECT rowid FROM L WHERE NAME2 < '\xC5\xA0' AND NAME2 >= 'N2' ORDER BY NAME2",
            "SELECT rowid FROM L WHERE NAME2 >= 'N1' ORDER BY NAME2, rowid",
            "SELECT rowid FROM L WHERE NAME2 >= 'N1' ORDER BY NAME2 DESC, rowid LIMIT 40",
    };
    auto statement = Prepare();
    String message;
    ASSERT_EQ(statement->Exec(Utf8ToCp1252(writes), message), 0) << message;
    ASSERT_EQ(Run(Oracle, writes), SQLITE_OK);
    for (const char* sql : selects) {
        ASSERT_EQ(statement->Open(Utf8ToCp1252(sql), message), 0) << sql << ": " << message;
        std::vector<TFieldType> types;
        EXPECT_EQ(Difference(ResultRows(*statement, types), OracleSelect(sql)), "") << sql;
    }
    // A bound beyond ASCII reads about the records it takes (a third of the table), no longer all.
    const Int64 before = statement->Counters().RecordsRead;
    ASSERT_EQ(statement->Open(Utf8ToCp1252(selects[0]), message), 0) << message;
    EXPECT_LE(statement->Counters().RecordsRead - before, Int64(OracleSelect(selects[0]).size()) * 5 / 4);
}

TEST_F(LocalSqlLedgerTest, InListsOnTwoFieldsWalkTheFieldOfFewerKeysAndGiveEachRowOnce)
{
    // 250 names, known only as the statement runs, against a few amounts or big numbers (of which
    // 2^53 and 2^53 + 1 share one key); lists holding NULL, text, repeats or nothing.
    const String names = "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 250) ";
    // Each statement, and whether it must read only about its rows (the few keys, not the 250 names).
    const std::pair<String, bool> cases[] = {
            {names + "SELECT rowid FROM L WHERE NAME2 IN (SELECT 'N' || x FROM n) AND "
                     "AMT IN (303, 606, -241.07, 303) ORDER BY rowid",
             true},
            {names + "SELECT rowid FROM L WHERE AMT IN (303, 606, -241.07) AND "
                     "NAME2 IN (SELECT 'N' || x FROM n) ORDER BY rowid DESC",
             true},
            {names + "SELECT rowid, BIG FROM L WHERE NAME2 IN (SELECT 'N' || x FROM n) AND "
                     "BIG IN (9007199254740992, 9007199254740993, -1) ORDER BY BIG, rowid",
             true},
            {names + "SELECT rowid FROM L WHERE AMT IN (NULL, 'x', 606) AND NAME2 IN (SELECT 'N' || x FROM "
                     "n)",
             false},
            {names + "SELECT COUNT(*) FROM L WHERE AMT IN (SELECT AMT FROM L WHERE 0) AND "
                     "NAME2 IN (SELECT 'N' || x FROM n)",
             false},
            {"SELECT rowid FROM L WHERE NAME2 IN (SELECT 'N' || QTY FROM O) AND BIG IN (SELECT QTY - 4 FROM "
             "O)",
             false},
    };
    auto statement = Prepare();
    String message;
    for (const auto& [sql, fewKeys] : cases) {
        const Int64 before = statement->Counters().RecordsRead;
        ASSERT_EQ(statement->Open(sql, message), 0) << sql << ": " << message;
        std::vector<TFieldType> types;
        const std::vector<String> expected = OracleSelect(sql);
        EXPECT_EQ(Difference(ResultRows(*statement, types), expected), "") << sql;
        if (fewKeys) {
            EXPECT_LE(statement->Counters().RecordsRead - before, 3 * Int64(expected.size())) << sql;
        }
    }
}

// Every value as SQLite's text of it: a real as CAST(x AS TEXT) writes it.
String AsText(int Type, sqlite3_int64, double, const String& Text)
{
    return Type == SQLITE_NULL ? "NULL" : Text;
}

TEST_F(LocalSqlLedgerTest, TextHoldingANulIsGivenWholeAsPlainSqliteGivesIt)
{
    const String nul("AB\0CD", 5);
    struct TCase {
        const char* Sql;
        std::vector<TFieldType> Types;
        localsql::TParams Params = {};
    } cases[] = {
            {"SELECT 'a' || char(0) || 'b', char(65, 0, 66), length('a' || char(0) || 'b')",
             {ftMemo, ftMemo, ftInteger}},
            {"SELECT rowid, NAME2 || char(0) || AMT FROM L WHERE rowid BETWEEN 8 AND 12 ORDER BY rowid",
             {ftInteger, ftMemo}},
            {"SELECT :V, length(:V), hex(:V)", {ftMemo, ftInteger, ftString}, {{"V", Variant(nul)}}},
            {"SELECT rowid, NAME2 FROM L WHERE rowid < 3 UNION ALL SELECT 0, 'x' || char(0) || 'y'",
             {ftInteger, ftMemo}},
            {"SELECT rowid FROM L WHERE NAME2 || char(0) = 'N5' || char(0)", {ftInteger}},
    };
    for (const TCase& c : cases) {
        std::vector<TFieldType> types;
        const std::vector<String> expected = OracleSelect(c.Sql, c.Params);
        EXPECT_FALSE(expected.empty()) << c.Sql;
        EXPECT_EQ(Difference(LayerSelect(c.Sql, types, c.Params), expected), "") << c.Sql;
        EXPECT_EQ(types, c.Types) << c.Sql;
    }
    // A field cannot hold a NUL: writing one is refused by name, and changes nothing; so is a
    // statement text holding one, which SQLite would read only up to it, and what is left of a
    // character printf cut in two.
    struct TRefused {
        String Sql;
        const char* Words;
    } refused[] = {
            {"UPDATE L SET NAME2 = :V WHERE rowid = 1", "the text for NAME2 holds a NUL at character 3"},
            {"INSERT INTO L (NAME2) VALUES ('A' || char(0))",
             "the text for NAME2 holds a NUL at character 2"},
            {String("UPDATE L SET AMT = 1 WHERE rowid = 1; ") + '\0' + " DELETE FROM L",
             "NUL at character 39"},
            {Utf8ToCp1252("UPDATE L SET NAME2 = printf('%.3s', 'naïve') WHERE rowid = 2"),
             "the text for NAME2 holds bytes that form no character"},
    };
    const std::vector<size_t> files = Files();
    for (const TRefused& r : refused) {
        auto statement = Prepare({{"V", Variant(nul)}});
        String message;
        EXPECT_EQ(statement->Exec(r.Sql, message), 1) << r.Sql;
        EXPECT_THAT(message, HasSubstr(r.Words)) << r.Sql;
        EXPECT_EQ(statement->Open(r.Sql, message), 1) << r.Sql;
        EXPECT_EQ(Files(), files) << r.Sql;
    }
}

TEST_F(LocalSqlLedgerTest, TablesAreTheMainSchemasAsInPlainSqlite)
{
    const char* const selects[] = {
            "SELECT COUNT(*) FROM main.L",
            "SELECT rowid, main.L.NAME2, BIG FROM main.L WHERE BIG > 0 ORDER BY BIG, rowid LIMIT 7",
            "SELECT O.ID, L.NAME2 FROM main.O JOIN main.L ON L.rowid = O.QTY ORDER BY O.rowid",
            "SELECT type, name FROM main.sqlite_schema ORDER BY name",
    };
    for (const char* sql : selects) {
        std::vector<TFieldType> types;
        EXPECT_EQ(Difference(LayerSelect(sql, types), OracleSelect(sql)), "") << sql;
    }
    ExecBoth(
            "UPDATE main.L SET AMT = AMT + 1 WHERE rowid < 5; INSERT INTO main.O (ID, QTY) VALUES ('M1', 7); "
            "DELETE FROM main.L WHERE rowid = 9");
    EXPECT_EQ(Difference(FileLedger(), OracleLedger()), "");
    EXPECT_EQ(Difference(FileOther(), OracleOther()), "");
    // Neither knows the tables in the temp schema.
    auto statement = Prepare();
    String message;
    EXPECT_EQ(statement->Open("SELECT COUNT(*) FROM temp.L", message), 1);
    EXPECT_EQ(Run(Oracle, "SELECT COUNT(*) FROM temp.L"), SQLITE_ERROR);
    EXPECT_EQ(message, sqlite3_errmsg(Oracle));
}

TEST_F(LocalSqlLedgerTest, AJoinKeepsTheCollationOfAConditionOnAFieldItMakesEqualToAnother)
{
    // O.ID = L.NAME2 and L.NAME2 compared with a value under a collation: the rows equal to the
    // value only under that collation are found whichever table is read first, L's field or a
    // subquery's. Plain SQLite answers right where it reads L first, which CROSS JOIN in that
    // order makes it do.
    ExecBoth("INSERT INTO O (ID, QTY) VALUES ('N3', 101), ('N7', 102), ('N8', 103)");
    const char* const joins[] = {
            "FROM L JOIN O ON O.ID = L.NAME2",
            "FROM O JOIN L ON L.NAME2 = O.ID",
            "FROM O CROSS JOIN L ON O.ID = L.NAME2",
            "FROM O CROSS JOIN (SELECT NAME2 FROM L LIMIT 1000) AS L ON O.ID = L.NAME2",
    };
    const char* const conditions[] = {
            "L.NAME2 COLLATE NOCASE = 'n3'",
            "L.NAME2 COLLATE RTRIM = 'N3  '",
            "L.NAME2 COLLATE NOCASE IS 'n7'",
            "L.NAME2 COLLATE NOCASE IN ('n3', 'n8')",
            "L.NAME2 COLLATE RTRIM = 'N3 ' AND O.rowid > 15.5",
    };
    for (const char* condition : conditions) {
        const String tail = String(" WHERE ") + condition + " ORDER BY O.QTY";
        const std::vector<String> expected =
                OracleSelect("SELECT O.ID, O.QTY, L.NAME2 FROM L CROSS JOIN O ON O.ID = L.NAME2" + tail);
        EXPECT_FALSE(expected.empty()) << condition;
        for (const char* join : joins) {
            const String sql = "SELECT O.ID, O.QTY, L.NAME2 " + String(join) + tail;
            std::vector<TFieldType> types;
            EXPECT_EQ(Difference(LayerSelect(sql, types), expected), "") << sql;
        }
    }
}

TEST_F(LocalSqlLedgerTest, PrintfAndNumbersAmongTextReadAsPlainSqlitesText)
{
    // printf's precision counts UTF-8 bytes and may cut a character in two: the layer gives the
    // whole characters of SQLite's text, and none of its own.
    const char* const cut[] = {
            "SELECT printf('%.3s', 'naïve'), printf('%.2s|%-6.4s|', 'Ørsted', 'Ärger')",
            "SELECT rowid, printf('%.3s', NAME2 || 'é') FROM L WHERE rowid < 4 ORDER BY rowid",
    };
    for (const char* sql : cut) {
        std::vector<TFieldType> types;
        std::vector<String> expected;
        for (const String& row : OracleSelect(sql))
            expected.push_back(WholeCharacters(row));
        EXPECT_NE(expected, OracleSelect(sql)) << sql << ": SQLite cut no character";
        EXPECT_EQ(Difference(LayerSelect(sql, types), expected), "") << sql;
    }
    // A number in a column of mixed types reads as SQLite's text of it.
    const struct {
        const char* Sql;
        size_t Mixed;  // the column of mixed types
    } mixed[] = {
            {"SELECT x, typeof(x) FROM (SELECT NAME2 AS x FROM L WHERE rowid = 1 UNION ALL SELECT 5.0 "
             "UNION ALL SELECT 1e20 UNION ALL SELECT 0.1 UNION ALL SELECT -2.5e-7 UNION ALL SELECT AMT FROM "
             "L "
             "WHERE rowid IN (3, 4, 11) UNION ALL SELECT BIG FROM L WHERE rowid = 8) ORDER BY x",
             0},
            {"SELECT rowid, CASE WHEN rowid % 2 THEN NAME2 ELSE AMT / 7 END FROM L WHERE rowid < 10 ORDER BY "
             "rowid",
             1},
    };
    for (const auto& m : mixed) {
        std::vector<TFieldType> types;
        const std::vector<String> rows = LayerSelect(m.Sql, types);
        EXPECT_EQ(types.at(m.Mixed), ftString) << m.Sql;
        EXPECT_EQ(Difference(rows, OracleSelect(m.Sql, {}, AsText)), "") << m.Sql;
    }
}

}  // namespace
