// The engine requests: each argument encoding as the server reads it, each
// reply decoding, and the refusals that keep the stream and the caller safe.

#include <cstring>

#include "tests/remote/remotefixture.h"

namespace {
// Pads Text on the right with blanks to Width, the fixed-width form the expected payloads use for
// string fields; for example, S("CUST", 255) is "CUST" followed by 251 blanks.
String S(const String& Text, int Width) { return PadRight(Text, Width, ' '); }
// Turns a text result into a String and writes "(null)" for a null pointer, so a null answer fails
// the comparison with a readable value.
String str(const char* Text) { return Text ? Text : "(null)"; }

// One request under test: Call runs it on the connection, Code and Payload are the frame the
// server must record, and Reply is what the test server answers with. Result is the expected text
// of the call's value.
struct RequestCase {
    const char* What;
    // Calls without a value return "-", so every case compares a string the same way.
    std::function<String(TDaroruServerConnection&)> Call;  // the result as text
    String Code;
    String Payload;
    // An empty string is a real, empty reply that the call waits for. A null pointer installs no
    // reply, only a handler that takes the frame.
    const char* Reply;  // null: the request wants none
    String Result;
};
}  // namespace

// Worked encodings from the cases: 10 as H8 is "0000000A" and -1 is "FFFFFFFF". 1950 packs as
// "079E", and the four flags true, false, true, false as "YNYN". The date reply "2451545" is read
// as hex, so the result is 0x2451545. "YES" gives 0 where the whole reply must be "Y", but 1 where
// only its first character counts.
TEST_F(ServerTest, EachArgumentEncodingAndReplyDecoding)
{
    // The system property cases show three sendings: property 2000 keeps its value 5 ("00000005"),
    // 2116 is sent as "00000844" with the value zeroed, and 0x100 for 1001 is sent as "00000000",
    // its low byte.
    const std::vector<RequestCase> cases = {
            {"T and text", [](auto& c) { return str(c.ap_GetString("NAME")); }, "0491", "NAME", "Smith   ",
             "Smith   "},
            {"S255 file, S255 alias, D, D and hex",
             [](auto& c) { return std::to_string(c.ap_Use("DATA\\CUST.DBF", "CUST", 1, 2)); }, "0468",
             S("DATA\\CUST.DBF", 255) + S("CUST", 255) + "12", " A ", "10"},
            {"field list", [](auto& c) { return str(c.ap_GetFields()); }, "0582", "", "NAME,CITY",
             "NAME,CITY"},
            {"field list set",
             [](auto& c) {
                 c.ap_SetFields("NAME,CITY");
                 return String("-");
             },
             "0583", "NAME,CITY", nullptr, "-"},
            {"index count", [](auto& c) { return std::to_string(c.ap_IndexCount()); }, "0527", "", "3", "3"},
            {"index descending", [](auto& c) { return std::to_string(c.ap_IndexDescending()); }, "0528", "",
             " 1 ", "1"},
            {"page", [](auto& c) { return str(c.ap_GetPage(2)); }, "0617", "0002", "page two", "page two"},
            {"S10, S10, N10, N10 awaited",
             [](auto& c) {
                 // Each of the four arguments fills a 10-character field: "NAME", "C", "30" and
                 // "0", each padded with blanks.
                 c.ap_CreateField("NAME", "C", 30, 0);
                 return String("-");
             },
             "0560", S("NAME", 10) + S("C", 10) + S("30", 10) + S("0", 10), "", "-"},
            {"S255, S255, H1, H8 and small",
             [](auto& c) { return std::to_string(c.ap_CreateNew("NEW", "DATA", 2, 12)); }, "0562",
             S("NEW", 255) + S("DATA", 255) + "2" + "0000000C", "3", "3"},
            {"H8 of a negative count",
             [](auto& c) {
                 c.ap_Skip(-1);
                 return String("-");
             },
             "0509", "FFFFFFFF", nullptr, "-"},
            {"H8 awaited",
             [](auto& c) {
                 c.ap_Go(10);
                 return String("-");
             },
             "0493", "0000000A", "", "-"},
            {"H4 and decimal small", [](auto& c) { return std::to_string(c.ap_SetOrder(2)); }, "0507", "0002",
             "1", "1"},
            {"D and Y", [](auto& c) { return std::to_string(c.ap_Rlock(7)); }, "0502", "7", "Y", "1"},
            {"Y is the whole reply", [](auto& c) { return std::to_string(c.ap_Bof()); }, "0476", "", "YES",
             "0"},
            {"Y1 is the first character", [](auto& c) { return std::to_string(c.ap_Seek("SMITH")); }, "0503",
             "SMITH", "YES", "1"},
            {"YN, YN, T and a blank-padded record number",
             [](auto& c) { return std::to_string(c.ap_Locate("NAME='X'", 1, 0)); }, "0529", "YNNAME='X'",
             "        42", "42"},
            {"locate not found", [](auto& c) { return std::to_string(c.ap_Locate("X", 0, 0)); }, "0529",
             "NNX", "0", "0"},
            {"tdec", [](auto& c) { return std::to_string(c.ap_RecCount()); }, "0470", "", "  12 ", "12"},
            {"dec", [](auto& c) { return std::to_string(c.ap_RecNo()); }, "0500", "", "5", "5"},
            {"hex date", [](auto& c) { return std::to_string(c.ap_GetDateJulian("D")); }, "0483", "D",
             "2451545", std::to_string(0x2451545)},
            {"float with a comma", [](auto& c) { return std::to_string(c.ap_GetDouble("AMT")); }, "0485",
             "AMT", "12,5", std::to_string(12.5)},
            {"H8 and T", [](auto& c) { return str(c.ap_GetMemo("NOTES", 60)); }, "0489", "0000003CNOTES",
             "memo text", "memo text"},
            {"FloatToStr",
             [](auto& c) {
                 c.ap_OrderPosSet(0.25);
                 return String("-");
             },
             "0558", "0.25", "", "-"},
            {"environment in one request",
             [](auto& c) {
                 c.ap_EnvSettings(1950, 1, 64, true, false, true, false);
                 return String("-");
             },
             "0621",
             "079E0001"
             "0040"
             "YNYN",
             "", "-"},
            {"trimmed tag", [](auto& c) { return std::to_string(c.ap_KeyAdd(" ID ")); }, "0496", "ID", "Y",
             "1"},
            {"system property kept", [](auto& c) { return std::to_string(c.ap_SysProp(2000, 5)); }, "0563",
             "000007D0"
             "00000005",
             " 5", "5"},
            {"system property mapped", [](auto& c) { return std::to_string(c.ap_SysProp(2116, 5)); }, "0563",
             "00000844"
             "00000000",
             "0", "0"},
            {"system property low byte", [](auto& c) { return std::to_string(c.ap_SysProp(1001, 0x100)); },
             "0563",
             "000003E9"
             "00000000",
             "0", "0"},
    };
    // All cases share one connection, so a reply left unread by one case would be taken by the
    // next; the 0053 round trip after each call catches that.
    Connect();
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Cleared per case, so the error check and Last(c.Code) see only this request.
        Errors.clear();
        Server->ClearFrames();
        // Requests that expect no reply get a handler that accepts the frame and sends nothing
        // back.
        if (c.Reply)
            Reply(c.Code, c.Reply);
        else
            Server->On(c.Code, [](TTestServer::TSession&, const TTestServer::TFrame&) { return true; });
        EXPECT_EQ(c.Call(*Connection), c.Result);
        Connection->ClientXmit("0053", "", true);  // in step: the next reply is the server name
        ASSERT_EQ(String(Connection->ServerName()), "Test server");
        // Looked up after the 0053 round trip, so the request's frame has been recorded even when
        // the call itself did not wait.
        const auto frame = Last(c.Code);
        EXPECT_EQ(frame.Payload, c.Payload);
        EXPECT_TRUE(Errors.empty()) << Errors.front();
    }
}

// "5 " is refused for RecNo, "40000" for FieldCount and "x" for FieldWidth; each yields 0 and one
// error under the tag the code uses. An empty Seek reply gives false without an error, so five
// failures give four entries.
TEST_F(ServerTest, ReplyFailuresReportOnceUnderTheRequestsName)
{
    Connect();
    Reply("0500", "5 ");
    EXPECT_EQ(Connection->ap_RecNo(), 0);
    Reply("0610", "40000");
    EXPECT_EQ(Connection->ap_FieldCount(), 0);
    Reply("0616", "x");
    EXPECT_EQ(Connection->ap_FieldWidth("NAME"), 0);
    Reply("0503", "");
    EXPECT_FALSE(Connection->ap_Seek("X"));  // silently
    Reply("0529", "");
    EXPECT_EQ(Connection->ap_Locate("X", 0, 0), 0);
    EXPECT_EQ(Errors, (std::vector<String> {"[DaroruConnection.RecNo] RecNo",
                                            "[DaroruConnection.FieldCount] FieldCount",
                                            "[FieldType] FieldWidth", "[DaroruConnection.Locate] Locate"}));
}

// A text request that fails answers the empty text, never a null pointer: the
// table layer reads what it gets as text.
TEST_F(ServerTest, AFailedTextRequestAnswersTheEmptyText)
{
    // ASSERT_NE leaves only the lambda, so the remaining checks still run. A null pointer never
    // reaches the String constructor.
    const auto check = [this](const char* What, const char* Text) {
        SCOPED_TRACE(What);
        ASSERT_NE(Text, nullptr);
        EXPECT_EQ(String(Text), "");
    };
    // Before Connect the request fails at the transmit step, and that is reported once.
    check("not connected", Connection->ap_Version());
    EXPECT_EQ(Errors, std::vector<String> {"[DaroruConection.ClientXmit] Not connected"});
    Connect();
    // The server closes the session on the first GetString, so that request loses the connection.
    // IndexKey then runs on the inactive connection and must still answer empty text.
    Server->On("0491", [](TTestServer::TSession& S, const TTestServer::TFrame&) {
        S.Close();
        return true;
    });
    check("a lost connection", Connection->ap_GetString("NAME"));
    check("after the loss", Connection->ap_IndexKey());
    EXPECT_FALSE(Connection->Active());
}

// "LONGFIELDNAME" has 13 characters for a 10-character field, and the 256-character file name
// exceeds its 255. Both are refused before any frame is written. The stream holds nothing partial,
// so the connection stays active.
TEST_F(ServerTest, FieldsThatWouldOverflowAreRefusedBeforeAnythingIsSent)
{
    Connect();
    Server->ClearFrames();
    Connection->ap_CreateField("LONGFIELDNAME", "C", 10, 0);
    Connection->ap_Use(String(256, 'X').c_str(), "A", 0, 2);
    EXPECT_TRUE(Server->Frames("0560").empty());
    EXPECT_TRUE(Server->Frames("0468").empty());
    ASSERT_EQ(Errors.size(), 2u);
    EXPECT_EQ(Errors[0],
              "[DaroruConnection.CreateField] 'LONGFIELDNAME' is longer than its field of 10 characters");
    EXPECT_TRUE(Connection->Active());
}

// The first Select(3) sends 0504 "0003" and returns 0; the second returns 3 with no frame.
TEST_F(ServerTest, TheSelectedWorkAreaIsCachedUntilAFailureOrAReconnect)
{
    Connect();
    Server->ClearFrames();
    EXPECT_EQ(Connection->ap_Select(3), 0);
    EXPECT_EQ(Connection->ap_Select(3), 3);  // nothing sent
    EXPECT_EQ(Server->Frames("0504").size(), 1u);
    EXPECT_EQ(Last("0504").Payload, "0003");
    // The frame count rises to 2 here because reconnecting clears the cached area.
    Connection->SetActive(false);
    Connect();
    Connection->ap_Select(3);  // a new connection has no area selected
    EXPECT_EQ(Server->Frames("0504").size(), 2u);

    // The closed session makes Select(4) fail and drop the connection (third frame). After
    // reconnecting with the handler removed, Select(4) is sent again (fourth frame), so the
    // failure left no cached area.
    Server->On("0504", [](TTestServer::TSession& S, const TTestServer::TFrame&) {
        S.Close();
        return true;
    });
    Connection->ap_Select(4);
    Connect();
    Server->On("0504", nullptr);
    Connection->ap_Select(4);
    EXPECT_EQ(Server->Frames("0504").size(), 4u);
}

// These settings, and SysProp returning 0, neither send nor report on an inactive connection.
// GoTop does report "Not connected".
TEST_F(ServerTest, SettingsOfAnInactiveConnectionSendNothingAndReportNothing)
{
    Connection->ap_SetDeleted(1);
    Connection->ap_SetSoftSeek(1);
    EXPECT_EQ(Connection->ap_SysProp(2000, 5), 0);
    EXPECT_TRUE(Errors.empty());
    Connection->ap_GoTop();
    EXPECT_EQ(Errors, std::vector<String> {"[DaroruConection.ClientXmit] Not connected"});
}

// Each Replace frame holds the field padded to 10, then the type code as four hex digits (32
// "0020", 8 "0008", 8192 "2000", 4096 "1000"), then the value. For code 32 that is the first four
// bytes of julian in memory, for code 8 the double's eight bytes, and for 8192 the path text; code
// 4096 sends no value, so "ignored" is dropped.
TEST_F(ServerTest, BinaryRequestsSendTheValueBytesOfEveryTypeCode)
{
    Connect();
    Server->ClearFrames();
    const XBLONG julian = 2460000;
    const double amount = 12.5;
    Connection->ap_Replace("HIRED", 32, &julian);
    Connection->ap_Replace("AMT", 8, &amount);
    Connection->ap_Replace("PHOTO", 8192, "/tmp/photo.jpg");
    Connection->ap_Replace("FLAG", 4096, "ignored");
    Sync();
    const auto frames = Server->Frames("0501");
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].Payload, S("HIRED", 10) + "0020" + String(reinterpret_cast<const char*>(&julian), 4));
    EXPECT_EQ(frames[1].Payload, S("AMT", 10) + "0008" + String(reinterpret_cast<const char*>(&amount), 8));
    EXPECT_EQ(frames[2].Payload, S("PHOTO", 10) + "2000" + "/tmp/photo.jpg");
    EXPECT_EQ(frames[3].Payload, S("FLAG", 10) + "1000");

    // The 0498 frame is taken without a reply. The 0624 reply "1F" is read as hex, giving 31. The
    // payload is the padded field, the length as H8 "00000003", then the raw bytes.
    Server->On("0498", [](TTestServer::TSession&, const TTestServer::TFrame&) { return true; });
    Reply("0624", "1F");
    EXPECT_EQ(Connection->ap_PutBlob("PIC", "abc", 3), 31);
    EXPECT_EQ(Last("0498").Payload, S("PIC", 10) + "00000003abc");
}

// Each buffer-filling reply is checked against the size the buffer was sized by: 10 record bytes
// against a record length of 8, 6 blob bytes against a length of 4, and an 8-byte lock list
// against a count of 1. Every oversized reply is consumed whole and the buffer left untouched, so
// the connection stays active. The correct 8-byte reply at the end is copied.
TEST_F(ServerTest, PayloadsLargerThanTheCallersBufferAreRefused)
{
    Connect();
    Reply("0514", "8");
    EXPECT_EQ(Connection->ap_Select(1), 0);
    Reply("0515", "0123456789");  // ten bytes for an 8-byte record
    char record[8] = {};
    EXPECT_EQ(Connection->ap_GetRecord(record), 0);
    EXPECT_EQ(String(record, 8), String(8, '\0'));
    Reply("0481", "4");
    Reply("0480", "123456");
    char blob[4] = {};
    EXPECT_EQ(Connection->ap_GetBlob("PIC", blob), 0);
    Reply("0589", "1");
    Reply("0588", String(8, '\1'));
    XBLONG locks[1] = {};
    Connection->ap_DBRlockList(locks);
    EXPECT_EQ(locks[0], 0);
    ASSERT_EQ(Errors.size(), 3u);
    EXPECT_EQ(Errors[0], "[DaroruConnection.GetRecord] Record of 10 bytes where the table's records have 8");
    EXPECT_TRUE(Connection->Active());

    Reply("0515", "01234567");
    EXPECT_EQ(Connection->ap_GetRecord(record), 8);
    EXPECT_EQ(String(record, 8), "01234567");
}

// The blob length and lock count the caller sized its buffer by belong to a
// work area (and field): another area's are never taken for them.
TEST_F(ServerTest, ALengthAskedBeforeHoldsForItsOwnWorkAreaAndField)
{
    // GetBlobLength asks 0481 once, and GetBlob then reuses that length for area 1 and PIC instead
    // of asking again.
    Connect();
    Connection->ap_Select(1);
    char blob[8] = {};
    Reply("0481", "8");
    Reply("0480", "12345678");
    EXPECT_EQ(Connection->ap_GetBlobLength("PIC"), 8);
    EXPECT_EQ(Connection->ap_GetBlob("PIC", blob), 8);
    EXPECT_EQ(Server->Frames("0481").size(), 1u);

    // The next record's blob is longer than the buffer sized for the last one.
    Connection->ap_Skip(1);
    // The length 8 from the earlier question still holds after the skip (no new 0481 is sent), so
    // this 12-byte reply is refused.
    Reply("0480", "123456789012");
    EXPECT_EQ(Connection->ap_GetBlob("PIC", blob), 0);
    // A field of the same name in another work area: its own length is asked.
    Connection->ap_Select(2);
    // In area 2 the length remembered for area 1 does not apply: GetBlob sends its own 0481, gets
    // 12, and fills the larger buffer.
    Reply("0481", "12");
    char larger[12] = {};
    EXPECT_EQ(Connection->ap_GetBlob("PIC", larger), 12);
    EXPECT_EQ(Server->Frames("0481").size(), 2u);
    // Clears the refusal from the skipped record, so the final check sees only the lock list
    // error.
    Errors.clear();

    // A lock count of another work area says nothing of this one's.
    XBLONG locks[2] = {};
    // The count of 2 belongs to area 2. After Select(3), DBRlockList asks its own count (second
    // 0589 frame), gets 1, and refuses a list sized for two locks.
    Reply("0589", "2");
    EXPECT_EQ(Connection->ap_LockCount(), 2);
    Connection->ap_Select(3);
    Reply("0589", "1");
    Reply("0588", String(2 * sizeof(XBLONG), '\1'));
    Connection->ap_DBRlockList(locks);
    EXPECT_EQ(locks[0], 0);
    EXPECT_EQ(Server->Frames("0589").size(), 2u);
    EXPECT_EQ(Errors, std::vector<String> {"[DaroruConnection.DBRLockList] Lock list of " +
                                           std::to_string(2 * sizeof(XBLONG)) + " bytes for 1 locks"});
}

// The request payload is the two flags as Y/N, then the third argument and gmNext as digits:
// (true, false, 0) gives "YN01". The reply is a status digit, the record number as H8 and the
// record bytes: "0" gives grOK and copies "abcd", "2" gives grEOF with record number 6 and copies
// nothing.
TEST_F(ServerTest, TraverseTableWithoutAReplyIsAFailure)
{
    Connect();
    char record[4] = {};
    XBLONG recno = -1;
    Reply("0591", "0"
                  "00000005"
                  "abcd");
    EXPECT_EQ(Connection->ap_TraverseTable(true, false, 0, gmNext, recno, record, 4), grOK);
    EXPECT_EQ(recno, 5);
    EXPECT_EQ(String(record, 4), "abcd");
    EXPECT_EQ(Last("0591").Payload, "YN01");
    Reply("0591", "2"
                  "00000006");  // the end: no record, nothing copied
    EXPECT_EQ(Connection->ap_TraverseTable(false, false, 1, gmNext, recno, record, 4), grEOF);
    EXPECT_EQ(recno, 6);
    EXPECT_EQ(String(record, 4), "abcd");
    EXPECT_EQ(Last("0591").Payload, "NN11");
    EXPECT_TRUE(Errors.empty());
    // A missing reply, a 6-byte record and a 2-byte record for the 4-byte buffer each give grError
    // and leave the buffer as it was.
    for (const char* reply : {"",
                              "0"
                              "00000007"
                              "abcdef",
                              "0"
                              "00000007"
                              "ab"}) {
        Reply("0591", reply);
        EXPECT_EQ(Connection->ap_TraverseTable(true, false, 0, gmNext, recno, record, 4), grError);
        EXPECT_EQ(String(record, 4), "abcd");
    }
}
