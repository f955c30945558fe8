// The SQL query data set over real tables, on both roads: the local SQL engine
// in this process, and the test server answering the SQL requests from the
// same engine. Opening, fetching in blocks, navigation, Locate, filters, edits,
// the comma-separated round trip and every error the data set names.

#include <gmock/gmock.h>

#include "platform/db/fieldkinds.h"
#include "platform/rtl/cp1252.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/strutils.h"
#include "platform/sql/sqlstatement.h"
#include "remote/droqset.h"
#include "remote/drsqlobj.h"
#include "tests/sql/plainrows.h"
#include "tests/support/tablefixture.h"
#include "tests/support/testserver.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

const std::vector<FieldLayout> PayeeFields = {{"ID", 'C', 6, 0},
                                              {"NAME", 'C', 24, 0},
                                              {"STATE", 'C', 2, 0},
                                              {"PDATE", 'D', 8, 0},
                                              {"AMOUNT", 'N', 10, 2}};

// The payees' fields as the table holds them; the last record is deleted.
const std::vector<std::vector<String>>& Payees()
{
    static const std::vector<std::vector<String>> rows = [] {
        std::vector<std::vector<String>> made;
        const char* names[] = {"SMITH",  "JONES",  "SMITHERS", "MILLER", "DAVIS",
                               "GARCIA", "WILSON", "BROWN",    "TAYLOR", "MOORE"};
        for (int i = 0; i < 10; ++i)
            made.push_back({"P0000" + IntToStr(i), names[i], i % 2 ? "NJ" : "NY",
                            "200801" + String(i < 9 ? "0" : "") + IntToStr(i + 1),
                            IntToStr(100 + i) + ".50"});
        return made;
    }();
    return rows;
}

// Every test runs once per access method given at the instantiation below, so the fixture builds
// the same table, test server and connection for both roads and differs only in whether the
// connection is made active and whether queries get a database name.
class SqlQueryTest : public TableTest, public ::testing::WithParamInterface<TAccessMethod> {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        CreateTable("PAYEES", PayeeFields);
        std::vector<String> images;
        // Images are appended in Payees() order, so table record n holds row n-1; the ReadBack
        // checks below depend on this, with index 1 holding P00001 and index 3 holding P00003.
        for (size_t i = 0; i < Payees().size(); ++i)
            images.push_back(Image(PayeeFields, Payees()[i], i == 9));
        AppendImages("PAYEES", images);
        // The server is started on both roads, since tests call Server->ClearFrames() without
        // checking the road; it is only talked to when the connection is activated.
        Server = std::make_unique<TTestServer>(Dir);
        Connection = std::make_unique<TDaroruServerConnection>(nullptr);
        Connection->SetPort(Server->Port());
        Connection->Transport().ReceiveTimeout = 5000;
        // Each error the connection reports is kept as "[Command] Message", so tests can compare
        // the whole list or check it is empty at the end.
        Connection->OnError = [this](TObject*, const String& Command, const String& Msg) {
            Errors.push_back("[" + Command + "] " + Msg);
        };
        // On the local road the connection stays inactive, yet queries still need it set, since a
        // query without one fails with "No DaroruConnection specified".
        if (GetParam() == amServer) {
            Connection->SetActive(true);
            ASSERT_TRUE(Connection->Active());
        }
        // The default query selects all five fields through the alias PY in ID order, so row n is
        // P0000(n-1) and record numbers run 1 to 10.
        Query = MakeQuery("SELECT ID, NAME, STATE, PDATE, AMOUNT FROM PY ORDER BY ID");
    }
    // Teardown runs in reverse order of dependence: the query holds the connection by raw pointer
    // and the connection talks to the server, so each goes before what it uses.
    void TearDown() override
    {
        Query.reset();
        Connection.reset();
        Server.reset();
        TableTest::TearDown();
    }

    // Each query names one table, PAYEES.DBF, under the alias PY that the SQL texts use; tests
    // that need another table overwrite Items(0) instead of adding one.
    std::unique_ptr<TDaroruQuery> MakeQuery(const String& Sql)
    {
        auto query = std::make_unique<TDaroruQuery>(nullptr);
        query->SetDaroruConnection(Connection.get());
        query->SetAccessMethod(GetParam());
        // Only the local road gets the directory as database name; on the server road it is left
        // empty and the bare file name goes to a server started on that directory.
        query->SetDatabaseName(GetParam() == amLocal ? Dir : String());
        TDaroruTableItem& item = query->TableNames().Add();
        item.SetTableName("PAYEES.DBF");
        item.SetAlias("PY");
        query->SetSQLText(Sql);
        return query;
    }

    // The IDs of the rows from the current one to the end.
    std::vector<String> IdsToEnd()
    {
        std::vector<String> ids;
        // This consumes the query: it leaves the current row at Eof, so callers that go on reading
        // must move first.
        for (; !Query->Eof(); Query->Next())
            ids.push_back(Query->FieldByName("ID")->AsString());
        return ids;
    }

    std::unique_ptr<TTestServer> Server;
    std::unique_ptr<TDaroruServerConnection> Connection;
    std::unique_ptr<TDaroruQuery> Query;
    std::vector<String> Errors;
};

TEST_P(SqlQueryTest, OpensWithTheResultsFieldsAndNavigatesItsRows)
{
    Query->Open();
    ASSERT_TRUE(Query->Active());
    EXPECT_EQ(Query->RecordCount(), 10);
    ASSERT_EQ(Query->FieldCount(), 5);
    EXPECT_EQ(Query->FieldByName("NAME")->DataType(), ftString);
    EXPECT_EQ(Query->FieldByName("NAME")->Size(), 24);
    EXPECT_EQ(Query->FieldByName("PDATE")->DataType(), ftDate);
    EXPECT_EQ(Query->FieldByName("AMOUNT")->DataType(), ftFloat);
    EXPECT_EQ(Query->FieldByName("NAME")->AsString(), "SMITH");
    EXPECT_EQ(Query->FieldByName("PDATE")->AsDateTime(), EncodeDate(2008, 1, 1));
    EXPECT_DOUBLE_EQ(Query->FieldByName("AMOUNT")->AsFloat(), 100.5);
    EXPECT_EQ(IdsToEnd().size(), 10u);
    Query->Last();
    EXPECT_EQ(Query->FieldByName("ID")->AsString(), "P00009");
    // Record numbers are 1-based, so the last of the ten rows is record 10.
    EXPECT_EQ(Query->RecNo(), 10);
    Query->Prior();
    EXPECT_EQ(Query->FieldByName("ID")->AsString(), "P00008");
    Query->SetRecNo(4);
    EXPECT_EQ(Query->FieldByName("NAME")->AsString(), "MILLER");
    const TBookmark mark = Query->GetBookmark();
    Query->First();
    EXPECT_TRUE(Query->Bof());
    Query->GotoBookmark(mark);
    EXPECT_EQ(Query->RecNo(), 4);
    EXPECT_TRUE(Query->FindPrior());
    EXPECT_EQ(Query->RecNo(), 3);
    EXPECT_TRUE(Query->FindFirst());
    EXPECT_EQ(Query->RecNo(), 1);
    // From the first row FindPrior has nowhere to go, so it returns false.
    EXPECT_FALSE(Query->FindPrior());
    Query->Close();
    EXPECT_FALSE(Query->Active());
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_P(SqlQueryTest, FetchesItsRowsInBlocksAsTheyAreRead)
{
    // With ten rows in blocks of three, the open brings rows 1 to 3 and the walk needs three more
    // requests, for rows 4 to 6, 7 to 9 and row 10 alone; the compared tails are those requests'
    // payloads past their first eight characters.
    Query->SetFetchCount(3);
    Query->Open();
    Server->ClearFrames();
    std::vector<String> ids = IdsToEnd();
    EXPECT_EQ(ids.size(), 10u);
    if (GetParam() == amServer) {
        // Rows 1-3 came with the open; then one request per block.
        std::vector<String> firsts;
        for (const TTestServer::TFrame& frame : Server->Frames("0807"))
            firsts.push_back(frame.Payload.substr(8));
        EXPECT_THAT(firsts, ElementsAre("0000000400000003", "0000000700000003", "0000000A00000001"));
    }
    // A fetch count of zero or below is kept as 1, not refused.
    Query->SetFetchCount(0);
    EXPECT_EQ(Query->FetchCount(), 1);
    Query->SetFetchCount(-5);
    EXPECT_EQ(Query->FetchCount(), 1);
}

TEST_P(SqlQueryTest, AnEmptyResultOpensAtItsEnd)
{
    // No payee has STATE 'XX', so the result is empty; the query still opens, and First leaves it
    // at Eof.
    auto query = MakeQuery("SELECT ID FROM PY WHERE STATE = 'XX'");
    query->Open();
    ASSERT_TRUE(query->Active());
    EXPECT_EQ(query->RecordCount(), 0);
    query->First();
    EXPECT_TRUE(query->Eof());
}

TEST_P(SqlQueryTest, LocatesByWholeOrPartialKeysAndKeepsItsPlaceWhenNothingMatches)
{
    Query->Open();
    Query->SetRecNo(5);
    // Without loPartialKey, "SMI" must equal a whole NAME, so nothing matches and the query stays
    // on record 5.
    EXPECT_FALSE(Query->Locate("NAME", Variant("SMI"), {}));
    EXPECT_EQ(Query->RecNo(), 5);
    EXPECT_TRUE(Query->Locate("NAME", Variant("SMITHERS"), {}));
    EXPECT_EQ(Query->RecNo(), 3);
    // Partial and case-insensitive, "smi" matches both SMITH and SMITHERS; Locate stops at the
    // first, record 1.
    EXPECT_TRUE(Query->Locate("NAME", Variant("smi"), {loPartialKey, loCaseInsensitive}));
    EXPECT_EQ(Query->RecNo(), 1);
    // For several fields, the names are joined with semicolons and the values given as an array in
    // the same order; only i = 5 is odd, so NJ, and has amount 105.50.
    EXPECT_TRUE(Query->Locate("STATE;AMOUNT", VarArrayOf({Variant("NJ"), Variant(105.5)}), {}));
    EXPECT_EQ(Query->FieldByName("ID")->AsString(), "P00005");
}

TEST_P(SqlQueryTest, AFilterDecidesWhichRowsAreCountedAndVisited)
{
    Query->Open();
    // The filter is set after the open, and it takes effect once Filtered is set; NY rows are the
    // even-numbered ones.
    Query->OnFilterRecord = [](TDataSet* DataSet, bool& Accept) {
        Accept = DataSet->FieldByName("STATE")->AsString() == "NY";
    };
    Query->SetFiltered(true);
    Query->First();
    // RecordCount and RecNo count only accepted rows, so record 3 of the filtered view is P00004,
    // the fifth row of the result.
    EXPECT_EQ(Query->RecordCount(), 5);
    EXPECT_THAT(IdsToEnd(), ElementsAre("P00000", "P00002", "P00004", "P00006", "P00008"));
    Query->SetRecNo(3);
    EXPECT_EQ(Query->FieldByName("ID")->AsString(), "P00004");
    EXPECT_EQ(Query->RecNo(), 3);
    EXPECT_FALSE(Query->IsSequenced());
}

TEST_P(SqlQueryTest, EditsInsertsAndDeletesStayWithTheirRows)
{
    // Blocks of two make the edits, insert and append land on rows fetched at different times.
    Query->SetFetchCount(2);
    Query->Open();
    Query->SetRecNo(2);
    Query->Edit();
    Query->FieldByName("NAME")->SetAsString("JONES-KING");
    Query->FieldByName("AMOUNT")->Clear();
    Query->Post();
    Query->First();
    Query->Insert();
    Query->FieldByName("ID")->SetAsString("NEW001");
    Query->Post();
    Query->Last();
    Query->Append();
    Query->FieldByName("ID")->SetAsString("NEW002");
    Query->Post();
    // Ten rows plus NEW001 inserted before P00000 and NEW002 appended after P00009 give 12; after
    // the delete eleven are left.
    EXPECT_EQ(Query->RecordCount(), 12);
    Query->SetRecNo(5);  // P00003, fetched after the insert
    EXPECT_EQ(Query->FieldByName("ID")->AsString(), "P00003");
    // After Delete the current row is the one that followed the deleted row.
    Query->Delete();
    EXPECT_EQ(Query->FieldByName("ID")->AsString(), "P00004");
    Query->First();
    EXPECT_THAT(IdsToEnd(), ElementsAre("NEW001", "P00000", "P00001", "P00002", "P00004", "P00005", "P00006",
                                        "P00007", "P00008", "P00009", "NEW002"));
    ASSERT_TRUE(Query->Locate("ID", Variant("P00001"), {}));
    EXPECT_EQ(Query->FieldByName("NAME")->AsString(), "JONES-KING");
    EXPECT_TRUE(Query->FieldByName("AMOUNT")->IsNull());
    // Nothing reaches the table.
    EXPECT_THAT(ReadBack("PAYEES.DBF")[1], HasSubstr("|JONES|"));
}

TEST_P(SqlQueryTest, TheCommaSeparatedTextMakesTheSameRowsAgain)
{
    Query->Open();
    Query->SetRecNo(1);
    Query->Edit();
    // The name holds a comma, quotes and a CR LF, and STATE is cleared, to exercise quoting and
    // empty values in the text.
    Query->FieldByName("NAME")->SetAsString("SMITH, \"JR\"\r\nLINE 2");
    Query->FieldByName("STATE")->Clear();
    Query->Post();
    const String text = Query->CommaText();
    // The header line quotes each field name; each line ends in CR LF, including a line end that
    // sits inside a quoted value.
    EXPECT_THAT(text, HasSubstr("\"ID\",\"NAME\",\"STATE\",\"PDATE\",\"AMOUNT\"\r\n"));
    // Embedded quotes are doubled, the cleared STATE is written as "", dates come out as
    // 01/01/2008 and 100.50 as 100.5.
    EXPECT_THAT(text,
                HasSubstr("\"P00000\",\"SMITH, \"\"JR\"\"\r\nLINE 2\",\"\",\"01/01/2008\",\"100.5\"\r\n"));
    // Loading the text back replaces the rows and yields the same ten rows and the same text
    // again.
    Query->SetCommaText(text);
    EXPECT_EQ(Query->RecordCount(), 10);
    EXPECT_EQ(Query->CommaText(), text);

    // Unquoted and empty values, and a last line without its line end.
    Query->SetCommaText("ID,NAME,STATE,PDATE,AMOUNT\r\nA1,PLAIN,,02/03/2009,7\nA2,\"Q,\"\"X\"\"\",NY,,");
    Query->First();
    EXPECT_EQ(Query->FieldByName("NAME")->AsString(), "PLAIN");
    EXPECT_TRUE(Query->FieldByName("STATE")->IsNull());
    EXPECT_EQ(Query->FieldByName("PDATE")->AsDateTime(), EncodeDate(2009, 2, 3));
    Query->Next();
    EXPECT_EQ(Query->FieldByName("NAME")->AsString(), "Q,\"X\"");
    EXPECT_TRUE(Query->FieldByName("AMOUNT")->IsNull());
}

TEST_P(SqlQueryTest, AnImportThatFailsNamesItsLineAndChangesNothing)
{
    Query->Open();
    const String before = Query->CommaText();
    const struct {
        const char* Text;
        const char* Error;
    } cases[] = {
            {"H\r\n\"P1\",\"A\"\r\n\"P2\",\"B\r\n", "Error in line 3: a quoted value has no closing quote"},
            {"H\r\nP1,A\r\nP2,\"B\"x\r\n",
             "Error in line 3: a quoted value is followed by more than a comma"},
            {"H\r\nP1,A\r\nP2,B\"\r\n", "Error in line 3: a quote stands inside an unquoted value"},
            {"H\r\nP1,A,NY,01/02/2009,1\r\nP2,B,NY,01/02/2009,lots\r\n", "Error in line 3: "},
    };
    for (const auto& c : cases) {
        // The stream is a temporary that lives until the end of the full expression, long enough
        // for LoadFromStream.
        EXPECT_THAT(MessageOf([&] { Query->LoadFromStream(*std::make_unique<TStringStream>(c.Text)); }),
                    HasSubstr(c.Error))
                << c.Text;
        // A failed load leaves the rows as they were before it, compared through the whole comma
        // text.
        EXPECT_EQ(Query->CommaText(), before) << c.Text;
    }
}

TEST_P(SqlQueryTest, EveryFailureIsNamed)
{
    auto noSql = MakeQuery("");
    EXPECT_EQ(MessageOf([&] { noSql->Open(); }), "No SQL statement available");
    auto noTables = MakeQuery("SELECT ID FROM PY");
    noTables->TableNames().Clear();
    EXPECT_EQ(MessageOf([&] { noTables->Open(); }), "No TableNames have been defined");
    auto noConnection = MakeQuery("SELECT ID FROM PY");
    noConnection->SetDaroruConnection(nullptr);
    EXPECT_EQ(MessageOf([&] { noConnection->Open(); }), "No DaroruConnection specified");
    auto bad = MakeQuery("SELECT NOSUCH FROM PY");
    // The message starts with a fixed text and two CRs, followed by detail that names the unknown
    // column.
    EXPECT_THAT(MessageOf([&] { bad->Open(); }), HasSubstr("Unable to execute SQL statement:\r\r"));
    EXPECT_THAT(MessageOf([&] { bad->Open(); }), HasSubstr("NOSUCH"));
    EXPECT_FALSE(bad->Active());
    auto badTable = MakeQuery("SELECT ID FROM PY");
    badTable->TableNames().Items(0).SetTableName("MISSING.DBF");
    EXPECT_THAT(MessageOf([&] { badTable->Open(); }), HasSubstr("MISSING"));
    // A field read before Open is refused before any field or buffer is used, so null arguments
    // are enough.
    EXPECT_EQ(MessageOf([&] { Query->GetFieldData(nullptr, nullptr); }),
              "Cannot perform this operation on a closed table");
    Query->Open();
    // Switching to the other road is refused while the query is open.
    EXPECT_EQ(MessageOf([&] { Query->SetAccessMethod(GetParam() == amLocal ? amServer : amLocal); }),
              "Cannot change data access method while active");
    Query->Close();
    // Checked on both roads after every failure above and the close.
    EXPECT_EQ(Connection->SQLCount(), 0);
}

TEST_P(SqlQueryTest, StatementsWithoutAResultWriteTheTables)
{
    auto update = MakeQuery("UPDATE PY SET NAME = 'RENAMED' WHERE ID = :ID");
    update->Params().CreateParam(ftString, "ID", ptInput).SetAsString("P00003");
    update->ExecSQL();
    EXPECT_THAT(ReadBack("PAYEES.DBF")[3], HasSubstr("RENAMED"));
    // PDATE >= 2008-01-05 keeps i >= 4 and AMOUNT < 108 keeps i <= 7 (107.50 passes, 108.50 does
    // not), so four rows remain, P00004 first.
    auto since = MakeQuery("SELECT ID FROM PY WHERE PDATE >= :SINCE AND AMOUNT < :BELOW ORDER BY ID");
    since->Params().CreateParam(ftDate, "SINCE", ptInput).SetAsDateTime(EncodeDate(2008, 1, 5));
    since->Params().CreateParam(ftFloat, "BELOW", ptInput).SetAsFloat(108);
    since->Open();
    EXPECT_EQ(since->RecordCount(), 4);
    EXPECT_EQ(since->FieldByName("ID")->AsString(), "P00004");
    auto bad = MakeQuery("UPDATE PY SET NOSUCH = 1");
    EXPECT_THAT(MessageOf([&] { bad->ExecSQL(); }), HasSubstr("Unable to execute SQL statement:"));
}

TEST_P(SqlQueryTest, MemosAreReadFromTheResultAndWrittenInMemory)
{
    // Both memo rows start empty; only N2 gets a text, which holds a CR LF.
    CreateTable("NOTES", {{"ID", 'C', 6, 0}, {"NOTES", 'M', 10, 0}});
    AppendImages("NOTES", {Image({{"ID", 'C', 6, 0}, {"NOTES", 'M', 10, 0}}, {"N1", ""}),
                           Image({{"ID", 'C', 6, 0}, {"NOTES", 'M', 10, 0}}, {"N2", ""})});
    auto write = MakeQuery("UPDATE NT SET NOTES = 'first line\r\nsecond' WHERE ID = 'N2'");
    write->TableNames().Items(0).SetTableName("NOTES.DBF");
    write->TableNames().Items(0).SetAlias("NT");
    write->ExecSQL();
    auto query = MakeQuery("SELECT ID, NOTES FROM NT ORDER BY ID");
    query->TableNames().Items(0).SetTableName("NOTES.DBF");
    query->TableNames().Items(0).SetAlias("NT");
    query->Open();
    ASSERT_EQ(query->FieldByName("NOTES")->DataType(), ftMemo);
    EXPECT_EQ(query->FieldByName("NOTES")->AsString(), "");
    query->Next();
    EXPECT_EQ(query->FieldByName("NOTES")->AsString(), "first line\r\nsecond");
    // The edit changes the memo only in the query; First and then Last move away and back, and the
    // changed text is still there.
    query->Edit();
    query->FieldByName("NOTES")->SetAsString("changed");
    query->Post();
    query->First();
    query->Last();
    EXPECT_EQ(query->FieldByName("NOTES")->AsString(), "changed");
}

// A value as SQLite's text of it, in the tables' code page; NULL as nothing, as a field shows it.
String PlainText(int Type, sqlite3_int64, double, const String& Text)
{
    // The integer and real arguments go unused because SQLite's own text of a number is what gets
    // compared; the text is cut by WholeCharacters and turned into the tables' code page.
    return Type == SQLITE_NULL ? String() : Utf8ToCp1252(WholeCharacters(Text));
}

// A text holding a NUL comes whole, a main. name finds its table, printf's cut character is left out
// and a number among texts reads as SQLite's text of it, as plain SQLite holding the same rows gives
// them; a parameter holding a NUL is given whole, and a field that cannot hold it refuses it by name.
TEST_P(SqlQueryTest, AnswersAsPlainSqliteHoldingTheSameRows)
{
    // An in-memory SQLite database gets the same ten rows, with each date rewritten from YYYYMMDD
    // to YYYY-MM-DD, for example 20080101 to 2008-01-01.
    sqlite3* plain = nullptr;
    sqlite3_open(":memory:", &plain);
    sqlite3_exec(plain, "CREATE TABLE PY(ID TEXT, NAME TEXT, STATE TEXT, PDATE TEXT, AMOUNT REAL)", nullptr,
                 nullptr, nullptr);
    for (const std::vector<String>& row : Payees()) {
        const String& d = row[3];
        sqlite3_exec(plain,
                     ("INSERT INTO PY VALUES('" + row[0] + "', '" + row[1] + "', '" + row[2] + "', '" +
                      d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6) + "', " + row[4] + ")")
                             .c_str(),
                     nullptr, nullptr, nullptr);
    }
    // The length argument keeps all five bytes, with the NUL as the third character.
    const String nul("AB\0CD", 5);
    // Columns whose text can hold a NUL are expected as ftMemo, plain text columns as ftString,
    // and length() as ftInteger.
    const struct {
        String Sql;  // in the tables' code page
        std::vector<TFieldType> Types;
    } cases[] = {
            {"SELECT ID, NAME || char(0) || STATE AS JOINED, char(65, 0, 66) AS ABC FROM PY ORDER BY ID",
             {ftString, ftMemo, ftMemo}},
            {"SELECT ID, NAME FROM main.PY WHERE STATE = 'NJ' ORDER BY ID", {ftString, ftString}},
            {"SELECT printf('%.3s', 'na\xEFve') AS CUT, printf('%.6s', NAME || '\xE9') AS SHORT FROM PY "
             "ORDER BY "
             "ID",
             {ftString, ftString}},
            {"SELECT x FROM (SELECT NAME AS x FROM PY WHERE ID = 'P00001' UNION ALL SELECT 5.0 UNION ALL "
             "SELECT 1e20 UNION ALL SELECT AMOUNT FROM PY WHERE ID < 'P00003') ORDER BY x",
             {ftString}},
            {"SELECT :V AS V, length(:V) AS N", {ftMemo, ftInteger}},
    };
    for (const auto& c : cases) {
        auto query = MakeQuery(c.Sql);
        // Every case gets the parameter V, even those whose SQL does not name it.
        query->Params().CreateParam(ftString, "V", ptInput).SetAsString(nul);
        query->Open();
        std::vector<TFieldType> types;
        for (int f = 0; f < query->FieldCount(); ++f)
            types.push_back(query->Fields()[f]->DataType());
        EXPECT_EQ(types, c.Types) << c.Sql;
        std::vector<String> rows;
        for (query->First(); !query->Eof(); query->Next()) {
            String line;
            for (int f = 0; f < query->FieldCount(); ++f)
                line += (f ? "|" : "") + query->Fields()[f]->AsString();
            rows.push_back(line);
        }
        // The statement text is converted to UTF-8 for plain SQLite; both uses of :V share index
        // 1, so a single bind covers them, and SQLITE_STATIC works because nul outlives the
        // statement.
        const SqlStatement statement = PrepareSql(plain, Cp1252ToUtf8(c.Sql).c_str());
        ASSERT_TRUE(statement) << c.Sql;
        sqlite3_bind_text(statement.get(), 1, nul.data(), int(nul.size()), SQLITE_STATIC);
        EXPECT_EQ(rows, PlainRows(statement.get(), PlainText)) << c.Sql;
    }
    sqlite3_close(plain);

    const std::vector<String> before = ReadBack("PAYEES.DBF");
    // The NUL falls at character 3 of the value, and the table is read back to show nothing was
    // written.
    auto update = MakeQuery("UPDATE PY SET NAME = :V WHERE ID = 'P00003'");
    update->Params().CreateParam(ftString, "V", ptInput).SetAsString(nul);
    EXPECT_THAT(MessageOf([&] { update->ExecSQL(); }),
                HasSubstr("the text for NAME holds a NUL at character 3"));
    EXPECT_EQ(ReadBack("PAYEES.DBF"), before);
    EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// The lambda names the two instances Local and Server in test names.
INSTANTIATE_TEST_SUITE_P(BothRoads, SqlQueryTest, ::testing::Values(amLocal, amServer),
                         [](const auto& Info) { return Info.param == amLocal ? "Local" : "Server"; });

}  // namespace
