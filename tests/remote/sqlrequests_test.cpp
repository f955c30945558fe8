// The connection's SQL requests: the server's request layouts and the reading
// of its replies, and the local branch with its numbered statement objects,
// which keep their settings away from the engine-wide state.

#include <gmock/gmock.h>

#include <filesystem>

#include "platform/rtl/datetime.h"
#include "platform/rtl/fileops.h"
#include "remote/droqset.h"
#include "remote/drotables.h"
#include "remote/drsqllocal.h"
#include "remote/drsqlobj.h"
#include "tests/remote/remotefixture.h"
#include "tests/support/tablefixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Eight hex digits of zero, the width every number in these replies has: a zero code, or a zero
// count in a reply.
const String H8Zero = "00000000";

// Each test starts from the server fixture with the connection already made, so a test only
// scripts replies with Reply and reads what was sent with Last.
class SqlRequestTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // The server fixture has to be set up before Connect can reach it; the requests below need
        // an active connection.
        Connect();
    }
};

TEST_F(SqlRequestTest, PrepareSendsTheSettingsTheNamedTablesAndTheParameters)
{
    // The reply holds the handle 7, the code 0 and the message "prepared"; ap_sql_Prepare returns
    // the handle and fills code and msg from the rest.
    Reply("0800", "00000007" + H8Zero + "prepared");
    TDaroruTables tables;
    // The unnamed item is why the count in the payload below is "00000001" and not 2.
    tables.Add();  // no name: left out and not counted
    TDaroruTableItem& item = tables.Add();
    // The spaces around the name are trimmed, and the alias CLIENT is taken from the name before
    // the dot.
    item.SetTableName(" CLIENT.DBF ");
    item.SetPassword("pw");
    item.SetSetTranslate(true);
    item.ExtraIndexes().Add("X1.CDX");
    TParams params;
    params.CreateParam(ftInteger, "N", ptInput).SetAsInteger(258);
    int code = -1;
    String msg;
    EXPECT_EQ(Connection->ap_sql_Prepare(amServer, "DATA", tables, true, 2, false, 64, params, true, ttSXFOX,
                                         code, msg),
              7);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(msg, "prepared");
    // One table's entry: the name and the alias each padded to 64, a one-character field, the
    // password padded to 8, "Y" for the translate flag, then the index name's length (6 for
    // "X1.CDX") and the name itself.
    const String list = Wire::Fixed("CLIENT.DBF", 64) + Wire::Fixed("CLIENT", 64) + "1" +
                        Wire::Fixed("pw", 8) + "Y" + "00000006" + "X1.CDX";
    // The integer 258 is 0x102, so it travels as the four little-endian bytes 02 01 00 00, after
    // its length 4 in hex.
    const String param = String("00000004") + "03" + "01" + Wire::Fixed("N", 20) + String("\x02\x01\0\0", 4);
    // The database name is padded to 255 and 64 travels as "00000040"; the table list's byte
    // length and its count come before the list itself.
    EXPECT_EQ(Last("0800").Payload, Wire::Fixed("DATA", 255) + "Y" + "00000002" + "N" + "Y" + "00000040" +
                                            Wire::Hex(Int64(list.size()), 8) + "00000001" + list + param);
}

TEST_F(SqlRequestTest, RepliesAreReadIntoTheirResults)
{
    // Four numbers of eight hex digits each (0, 0xA = 10, 0x20 = 32 and 3), then the message; they
    // are read into v1 to v4 in that order.
    Reply("0802", "00000000"
                  "0000000A"
                  "00000020"
                  "00000003"
                  "msg");
    int v1 = -1, v2 = -1, v3 = -1, v4 = -1;
    String msg;
    Connection->ap_sql_OpenSQL(amServer, 3, "  SELECT 1  ", v1, v2, v3, v4, msg);
    EXPECT_EQ(std::vector<int>({v1, v2, v3, v4}), std::vector<int>({0, 10, 32, 3}));
    EXPECT_EQ(msg, "msg");
    // The statement is sent trimmed, after the handle 3 in eight hex digits.
    EXPECT_EQ(Last("0802").Payload, "00000003SELECT 1");

    // The reply is trimmed before its hex is read, so " 1F " gives 0x1F = 31.
    Reply("0805", " 1F ");
    EXPECT_EQ(Connection->ap_sql_RecCount(amServer, 3), 31);

    // A count past the result's end asks for the rows that are left.
    Reply("0807", H8Zero);
    // With the handle 5, a start of 8, a count of 25 and 10 rows, only rows 8 to 10 are left, so
    // the payload carries 3 as its count.
    ASSERT_NE(Connection->ap_sql_GetRecord(amServer, 5, 8, 25, 10), nullptr);
    EXPECT_EQ(Last("0807").Payload, "00000005"
                                    "00000008"
                                    "00000003");

    // An unreadable reply raises no exception here: the failure is reported through Errors, under
    // the method's name.
    Reply("0802", "zz");
    Connection->ap_sql_OpenSQL(amServer, 3, "SELECT 1", v1, v2, v3, v4, msg);
    EXPECT_THAT(Errors, ElementsAre("[DaroruConnection.sql_OpenSQL] sql_OpenSQL"));
}

// A scripted server's result of two rows of one character field.
class ScriptedQueryTest : public SqlRequestTest {
protected:
    void SetUp() override
    {
        SqlRequestTest::SetUp();
        // Prepare answers with the handle 1 and the code 0.
        Reply("0800", "00000001" + H8Zero);
        // Open answers with the code 0, 2 rows, records of 4 bytes and 1 field.
        Reply("0802", H8Zero + "00000002" + "00000004" + "00000001");
        // A field takes five lines: its name, 00000001, its length 3, its offset 0 and an empty
        // fifth line. The 3 characters and their end fill the 4-byte record.
        Reply("0806", "NAME\r\n00000001\r\n00000003\r\n00000000\r\n\r\n");
        Query.SetDaroruConnection(Connection.get());
        Query.TableNames().Add().SetTableName("T.DBF");
        Query.SetSQLText("SELECT NAME FROM T");
    }
    TDaroruQuery Query {nullptr};
};

// A row block is its row count, then for each row its number and a record image of the record
// size; a block that breaks this is refused.
TEST_F(ScriptedQueryTest, ADamagedRowStreamIsRefused)
{
    const struct {
        String Reply;
        const char* Error;
    } cases[] = {
            {"", "NIL stream"},
            {"00000002"
             "00000001"
             "AB",
             "Error while reading stream"},
            {"00000009"
             "00000001" +
                     String("AB\0\0", 4),
             "Error while reading stream"},
    };
    // Each damaged block must leave the query closed, so the next case opens it again from the
    // start.
    for (const auto& c : cases) {
        Reply("0807", c.Reply);
        EXPECT_EQ(MessageOf([&] { Query.Open(); }), c.Error);
        EXPECT_FALSE(Query.Active());
    }
    // A well-formed block of two 4-byte rows: after Next the second row's image "CD" is read.
    Reply("0807", "00000002"
                  "00000001" +
                          String("AB\0\0", 4) + "00000002" + String("CD\0\0", 4));
    Query.Open();
    Query.Next();
    EXPECT_EQ(Query.FieldByName("NAME")->AsString(), "CD");
}

TEST_F(ScriptedQueryTest, AResultTooLargeToListIsRefused)
{
    // A result of 0x7FFFFFFF rows is refused before any row is read.
    Reply("0802", H8Zero + "7FFFFFFF" + "00000004" + "00000001");
    EXPECT_EQ(MessageOf([&] { Query.Open(); }), "Out of memory while expanding dynamic array");
    EXPECT_FALSE(Query.Active());
    // The refused open still sends request 0801 with the handle 1.
    EXPECT_EQ(Last("0801").Payload, "00000001");
}

TEST_F(ScriptedQueryTest, AStructureBeyondTheRecordIsRefused)
{
    // An offset of 9 puts the 3-character field past the end of the 4-byte record.
    Reply("0806", "NAME\r\n00000001\r\n00000009\r\n00000000\r\n\r\n");
    EXPECT_EQ(MessageOf([&] { Query.Open(); }), "Error while reading stream");
    // The query is detached and the connection closed, so the next open fails on the connection
    // rather than on the structure.
    Query.SetDaroruConnection(nullptr);
    Connection->SetActive(false);
    Query.SetDaroruConnection(Connection.get());
    EXPECT_EQ(MessageOf([&] { Query.Open(); }), "Not connected");
}

// A field description's fifth line is the server's own: only a server that says
// the records carry NULL flags ("NULL " and the flag's offset) has them read.
TEST_F(ScriptedQueryTest, TheFifthLineOfAFieldIsReadOnlyWhereItNamesTheNullFlag)
{
    // ID (6 characters and their end) at 0, AMOUNT (a float) at 7, then two bytes that are the
    // fields' NULL flags where the server says so: the second row's AMOUNT is NULL.
    const auto row = [](const char* ID, double Amount, char AmountNull) {
        // ID's 7 bytes, then the 8-byte double at offset 7, then a flag byte at 15 for ID and at
        // 16 for AMOUNT: 17 bytes, the 0x11 record size in the reply below.
        String image(ID, 7);
        image.append(reinterpret_cast<const char*>(&Amount), sizeof Amount);
        return image + '\0' + AmountNull;
    };
    Reply("0802", H8Zero + "00000002" + "00000011" + "00000002");
    Reply("0807",
          "00000002" + String("00000001") + row("P00001", 12.5, 0) + "00000002" + row("P00002", 3.25, 1));
    Query.SetSQLText("SELECT ID, AMOUNT FROM T");
    const struct {
        const char* IdLine;
        const char* AmountLine;
        bool SecondAmountNull;
    } cases[] = {
            {"", "", false},
            {"00000000", "00000000", false},  // once read as "NULL where the first byte is not 0"
            {"Y", "N", false},                // once refused as "Error while reading stream"
            {"FFFFFFFF", "00000010", false},
            {"not read", "NULL", false},
            {"NULL 0000000F", "NULL 00000010", true},
            {"", "NULL 00000010", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(String(c.IdLine) + " / " + c.AmountLine);
        Reply("0806", "ID\r\n00000001\r\n00000006\r\n00000000\r\n" + String(c.IdLine) +
                              "\r\nAMOUNT\r\n00000006\r\n00000000\r\n00000007\r\n" + c.AmountLine + "\r\n");
        const String error = MessageOf([&] { Query.Open(); });
        // The open's error message is streamed so that a failed case shows why.
        ASSERT_TRUE(Query.Active()) << error;
        ASSERT_EQ(Query.FieldByName("AMOUNT")->DataType(), ftFloat);
        EXPECT_EQ(Query.FieldByName("ID")->AsString(), "P00001");
        EXPECT_DOUBLE_EQ(Query.FieldByName("AMOUNT")->AsFloat(), 12.5);
        EXPECT_FALSE(Query.FieldByName("ID")->IsNull() || Query.FieldByName("AMOUNT")->IsNull());
        Query.Next();
        EXPECT_EQ(Query.FieldByName("ID")->AsString(), "P00002");
        EXPECT_EQ(Query.FieldByName("AMOUNT")->IsNull(), c.SecondAmountNull);
        if (!c.SecondAmountNull) {
            EXPECT_DOUBLE_EQ(Query.FieldByName("AMOUNT")->AsFloat(), 3.25);
        }
        Query.Close();
    }
    // A flag the server names outside the record cannot be read.
    Reply("0806", "ID\r\n00000001\r\n00000006\r\n00000000\r\nNULL 00000011\r\n"
                  "AMOUNT\r\n00000006\r\n00000000\r\n00000007\r\n\r\n");
    EXPECT_EQ(MessageOf([&] { Query.Open(); }), "Error while reading stream");
}

// Every length, offset, count and size a reply carries, at its limit, one
// below and one above it, and at values a 32-bit sum would wrap (0x7FFFFFFF,
// 0xFFFFFFFF), negative and not hexadecimal: what fits opens, the rest is refused.
TEST_F(ScriptedQueryTest, EveryLengthAReplyCarriesIsCheckedAgainstItsLimit)
{
    // Two rows of one field of 3 characters (4 bytes with its end) in records of Size bytes.
    const auto result = [this](const String& Size, const String& Fields, const String& Offset,
                               const String& Rows) {
        // Size, Fields, Offset and Rows go into their places in the open, structure and row
        // replies as they are given, so each slot can put any text, even one that is not hex.
        Reply("0802", H8Zero + "00000002" + Size + Fields);
        Reply("0806", "NAME\r\n00000001\r\n00000003\r\n" + Offset + "\r\n\r\n");
        const Int64 size = std::strtoll(Size.c_str(), nullptr, 16);
        // A record image, "AB" padded with zeros to the record size, is built only for sizes from
        // 1 to 2^21; for any other value the rows carry none.
        const String image = size > 0 && size <= (1 << 21) ? "AB" + String(size_t(size - 2), '\0') : String();
        Reply("0807", Rows + "00000001" + image + "00000002" + image);
    };
    struct Slot {
        const char* What;
        std::function<void(const String&)> Install;
        // The record size limit is 0x100000. A 4-byte field in records of 8 fits up to offset 4.
        // The field count limit is 0x100, and a block may hold up to the 2 rows the result has.
        std::vector<String> Accepted;  // the limit and one below
        // At offsets 3 and 4 the field reads zeros and not "AB", so its text is empty.
        bool FieldAtStart = true;
    };
    const std::vector<Slot> slots = {
            {"record size",
             [&](const String& V) { result(V, "00000001", H8Zero, "00000002"); },
             {"000FFFFF", "00100000"}},
            {"field offset in records of 8",
             [&](const String& V) { result("00000008", "00000001", V, "00000002"); },
             {"00000003", "00000004"},
             false},
            {"field count",
             [&](const String& V) { result("00000004", V, H8Zero, "00000002"); },
             {"000000FF", "00000100"}},
            {"rows in a block",
             [&](const String& V) { result("00000004", "00000001", H8Zero, V); },
             {"00000001", "00000002"}},
    };
    const std::map<String, String> aboveLimit = {{"record size", "00100001"},
                                                 {"field offset in records of 8", "00000005"},
                                                 {"field count", "00000101"},
                                                 {"rows in a block", "00000003"}};
    for (const Slot& slot : slots) {
        std::vector<std::pair<String, bool>> values;
        for (const String& v : slot.Accepted)
            values.emplace_back(v, true);
        // Beyond the value just above the limit come values near and at the 32-bit wrap, a
        // negative one and one that is not hex; all of them must be refused.
        for (const String& v : {aboveLimit.at(slot.What), String("7FFFFFFC"), String("7FFFFFFF"),
                                String("FFFFFFFF"), String("-0000001"), String("0000000G")})
            values.emplace_back(v, false);
        for (const auto& [value, accepted] : values) {
            SCOPED_TRACE(String(slot.What) + " " + value);
            slot.Install(value);
            const String error = MessageOf([&] { Query.Open(); });
            EXPECT_EQ(Query.Active(), accepted) << error;
            if (accepted) {
                EXPECT_EQ(Query.FieldByName("NAME")->AsString(), slot.FieldAtStart ? "AB" : "");
            }
            Query.Close();
            // A refused value rejects only that reply: the connection stays up for the next one.
            ASSERT_TRUE(Connection->Active());
        }
    }

    // The length of a packet: up to the connection's limit it is read, above it
    // the stream cannot be trusted and the connection ends.
    Connection->MaxReplyLength = 64;
    // 0x3F = 63 and 0x40 = 64 are at most the limit of 64; 0x41 = 65 and all the rest are not.
    for (const auto& [length, accepted] : std::vector<std::pair<String, bool>> {{"0000003F", true},
                                                                                {"00000040", true},
                                                                                {"00000041", false},
                                                                                {"7FFFFFFF", false},
                                                                                {"FFFFFFFF", false},
                                                                                {"-0000001", false},
                                                                                {"0000000G", false}}) {
        SCOPED_TRACE("packet length " + length);
        Errors.clear();
        // A refused length ends the connection, so the next case connects again.
        if (!Connection->Active())
            Connect();
        const Int64 size = std::strtoll(length.c_str(), nullptr, 16);
        // An accepted length gets size - 1 spaces and "7", so the payload is exactly as long as
        // the frame says and is read as 7.
        const String payload = accepted ? String(size_t(size - 1), ' ') + "7" : String("7");
        Server->On("0470", [length, payload](TTestServer::TSession& S, const TTestServer::TFrame&) {
            // The frame is written raw: the length under test, eight zero digits, the code 0470
            // and the payload.
            S.SendRaw(length + "00000000" + "0470" + payload);
            return true;
        });
        EXPECT_EQ(Connection->ap_RecCount(), accepted ? 7 : 0);
        EXPECT_EQ(Connection->Active(), accepted);
        EXPECT_EQ(Errors.size(), accepted ? 0u : 1u);
    }
}

// PAYEES holds two records of a 6-character ID, A and B, and B is marked deleted.
class LocalSqlRequestTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        CreateTable("PAYEES", {{"ID", 'C', 6, 0}});
        AppendImages("PAYEES", {Image({{"ID", 'C', 6, 0}}, {"A"}), Image({{"ID", 'C', 6, 0}}, {"B"}, true)});
        Connection.SetDatabaseName(Dir);
        Tables.Add().SetTableName("PAYEES.DBF");
    }
    // Prepares the local statement for Dir with the British date format, returning its number, or
    // 0 with Msg set when refused.
    int Prepare(String& Msg, bool Deleted = false)
    {
        int code = 0;
        return Connection.ap_sql_Prepare(amLocal, Dir, Tables, true, dfBritish, Deleted, 64, TParams(), false,
                                         ttSXFOX, code, Msg);
    }
    TDaroruServerConnection Connection {nullptr};
    TDaroruTables Tables;
};

TEST_F(LocalSqlRequestTest, StatementsAreNumberedAndARefusedOneGivesItsNumberBack)
{
    String msg;
    Tables.Items(0).SetTableName("MISSING.DBF");
    // A missing table gives 0, a message naming the table and no statement kept.
    EXPECT_EQ(Prepare(msg), 0);
    EXPECT_THAT(msg, HasSubstr("MISSING"));
    EXPECT_EQ(Connection.SQLCount(), 0);
    Tables.Items(0).SetTableName("PAYEES.DBF");
    // Statements are numbered from 1, one more for each that is prepared.
    EXPECT_EQ(Prepare(msg), 1);
    EXPECT_EQ(Prepare(msg), 2);
    ASSERT_NE(Connection.FindSQL(2), nullptr);
    EXPECT_TRUE(Connection.FindSQL(2)->Prepared);
    // Unpreparing 1 removes only that statement; 2 is left.
    Connection.ap_sql_UnPrepare(amLocal, 1);
    EXPECT_EQ(Connection.FindSQL(1), nullptr);
    EXPECT_EQ(Connection.SQLCount(), 1);

    // A number that is not there does nothing.
    int v1 = -7, v2 = -7, v3 = -7, v4 = -7;
    // The unknown number 9 leaves the outputs as they were and gives an empty structure.
    Connection.ap_sql_OpenSQL(amLocal, 9, "SELECT ID FROM PAYEES", v1, v2, v3, v4, msg);
    EXPECT_EQ(v1, -7);
    EXPECT_EQ(Connection.ap_sql_GetStructure(amLocal, 9)->Size(), 0);
    Connection.FreeSQLs();
    EXPECT_EQ(Connection.SQLCount(), 0);

    Connection.SetDatabaseName("/no/such/dir");
    // The message shows the directory with a trailing delimiter added.
    EXPECT_EQ(Prepare(msg), 0);
    EXPECT_EQ(msg, "No such DataBaseName: /no/such/dir/");
}

TEST_F(LocalSqlRequestTest, AStatementsSettingsStayWithIt)
{
    // The engine-wide date format, separator and system property 1006 are saved, to check that the
    // statement's settings did not change them.
    const String dateFormat = ShortDateFormat;
    const char separator = DateSeparator;
    const XBPROP deleted = XBE_CALL(xb_SysProp, 1006, 0);
    String msg;
    const int handle = Prepare(msg, true);
    ASSERT_GT(handle, 0) << msg;
    int v1 = 0, v2 = 0, v3 = 0, v4 = 0;
    Connection.ap_sql_OpenSQL(amLocal, SmallInt(handle), "SELECT ID FROM PAYEES", v1, v2, v3, v4, msg);
    EXPECT_EQ(v1, 0) << msg;
    EXPECT_EQ(v2, 1);  // the deleted record takes no part
    // The statement keeps dfBritish as its own setting, while the globals below are just as they
    // were saved.
    EXPECT_EQ(Connection.FindSQL(handle)->Settings.DateFormat, dfBritish);
    EXPECT_EQ(ShortDateFormat, dateFormat);
    EXPECT_EQ(DateSeparator, separator);
    EXPECT_EQ(XBE_CALL(xb_SysProp, 1006, 0), deleted);
}

// A directory named relatively, or not at all, is found from the process's current
// directory, as a user of the library who names one so expects.
TEST_F(LocalSqlRequestTest, ARelativeDatabaseNameIsTakenFromTheCurrentDirectory)
{
    const std::filesystem::path current = std::filesystem::current_path();
    const String here = IncludeTrailingPathDelimiter(current.string());
    // With no database name and no data path, the path is the current directory with a trailing
    // delimiter.
    Connection.SetDatabaseName("");
    Connection.SetDataPath("");
    EXPECT_EQ(Connection.PathFromAlias(), here);
    Connection.SetDatabaseName("sub.dir");
    EXPECT_EQ(Connection.PathFromAlias(), here + "sub.dir/");

    // The fixture's directory named relative to the current one, so it must not start at the root.
    const String relative = std::filesystem::relative(std::string(Dir), current).string();
    ASSERT_FALSE(relative.empty());
    ASSERT_NE(relative[0], '/');
    TDaroruQuery query(nullptr);
    query.SetDaroruConnection(&Connection);
    query.SetAccessMethod(amLocal);
    query.SetDatabaseName(relative);
    query.TableNames().Add().SetTableName("PAYEES.DBF");
    query.SetSQLText("SELECT ID FROM PAYEES ORDER BY ID");
    query.Open();
    EXPECT_EQ(query.FieldByName("ID")->AsString(), "A");
    // Opening the query stores the data path expanded to the absolute directory.
    EXPECT_EQ(Connection.DataPath(), IncludeTrailingPathDelimiter(ExpandFileName(Dir)));
}

TEST(SqlLibrary, IsBoundOnceAndAMissingFunctionIsAnAssertionFailure)
{
    std::vector<String> failures;
    // Load failures go to this handler and are collected instead of being raised.
    SetSqlLoadFailureHandler([&](const String& Message) { failures.push_back(Message); });
    UnloadSQLDLL();
    SetSqlLibrary(nullptr);
    // With no library set, loading fails and reports exactly one message.
    EXPECT_FALSE(LoadSQLDLL());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures[0], ::testing::StartsWith("DaroruSQL: Unable to load required XBESQL51.DLL."));
    TSqlFunctions partial = LocalSqlLibrary();
    // A library that lacks one function fails the load with an exception naming it, and nothing
    // stays bound.
    partial.dll_sql_Refresh = nullptr;
    SetSqlLibrary(&partial);
    EXPECT_THAT(MessageOf([] { LoadSQLDLL(); }), HasSubstr("dll_sql_Refresh"));
    EXPECT_FALSE(SqlLoaded());
    SetSqlLibrary(&LocalSqlLibrary());
    EXPECT_TRUE(LoadSQLDLL());
    SetSqlLibrary(nullptr);
    // Once bound, loading succeeds even with no library set, as nothing is bound again.
    EXPECT_TRUE(LoadSQLDLL());  // bound already
    // The local library and the default handler are put back for the other tests.
    SetSqlLibrary(&LocalSqlLibrary());
    SetSqlLoadFailureHandler(nullptr);
}

TEST(SqlTables, AnItemWithoutAnAliasTakesItsNameBeforeTheDot)
{
    TDaroruTableItem item;
    // An item with no table name shows "Undefined".
    EXPECT_EQ(item.Caption(), "Undefined");
    item.SetTableName("CLIENT.DBF");
    EXPECT_EQ(item.Alias(), "CLIENT");
    EXPECT_EQ(item.DisplayName(), "CLIENT.DBF (CLIENT)");
    TDaroruTables tables;
    tables.Add().SetTableName(String(65, 'N'));
    int count = 0;
    // A 65-character name is longer than the 64 characters a table name is padded to, so listing
    // it raises an error that mentions 64.
    EXPECT_THAT(MessageOf([&] { TableListText(tables, count); }), HasSubstr("64"));
    const String saved = ShortDateFormat;
    ShortDateFormat = "mm/dd/yyyy";
    // The version's date follows ShortDateFormat, so it is set here and restored afterwards.
    EXPECT_EQ(TDaroruQuery(nullptr).Version(), "DaroruQuery 5.1.3.0, 05/15/2000");
    ShortDateFormat = saved;
}

}  // namespace
