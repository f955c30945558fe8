// Creating tables, the header they get, storing and reading field values,
// and deletion, packing and zapping.

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>

#include <sys/resource.h>

#include "tests/xbengine/commandoutput.h"
#include "tests/xbengine/enginetest.h"
#include "tests/xbengine/indexdump.h"
#include "tests/xbengine/mutation.h"

namespace {

// The client table: sixteen fields, one of them wider than 255.
const std::vector<FieldSpec> ClientFields = {
        {"DATA_VER", "N", 5, 0},   {"ID", "C", 8, 0},        {"NAME1", "C", 40, 0},
        {"NAME2", "C", 40, 0},     {"ADDRESS1", "C", 40, 0}, {"ADDRESS2", "C", 40, 0},
        {"CITY", "C", 25, 0},      {"STATE", "C", 2, 0},     {"ZIP", "C", 10, 0},
        {"TAX_ID", "C", 11, 0},    {"SSN", "C", 11, 0},      {"COMMENTS", "C", 500, 0},
        {"TELEPHONE", "C", 15, 0}, {"REFNUMBER", "N", 8, 0}, {"TOTAMT", "N", 10, 2},
        {"DEF_DESCR", "C", 40, 0},
};

// One field of each type C, N (with and without decimals), D, L and F. The date is declared ten
// wide, which creation cuts to eight, so a record is 1 + 10 + 10 + 4 + 8 + 1 + 8 = 42 bytes.
const std::vector<FieldSpec> MixedFields = {
        {"NAME", "C", 10, 0}, {"AMOUNT", "N", 10, 2}, {"COUNT", "N", 4, 0},
        {"DATE", "D", 10, 0}, {"PAID", "L", 1, 0},    {"RATE", "F", 8, 3},
};

class Records : public EngineTest { };

// Reads the little-endian 32-bit value that starts at byte at of b, the way the header stores its
// record count at offset 4. The top byte is widened to uint32 before the shift by 24, so the shift
// cannot overflow a signed int. Bytes 01 00 00 00 give 1.
std::uint32_t LE32(const std::vector<unsigned char>& b, int at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

TEST_F(Records, CreatedHeaderHasTheLayoutOtherToolsRead)
{
    Create(Dir + "CLIENT", ClientFields);
    EXPECT_EQ(E.xb_FieldCount(), 16);
    // One delete-flag byte plus the sixteen widths: 5+8+40+40+40+40+25+2+10+11+11+500+15+8+10+40 =
    // 805, so 806 in all.
    EXPECT_EQ(E.xb_RecSize(), 806);
    // Offsets are 1-based and count the flag byte. DATA_VER starts at 2, and ID follows five bytes
    // later at 7.
    EXPECT_EQ(E.xb_FieldOffset("DATA_VER"), 2);
    EXPECT_EQ(E.xb_FieldOffset("ID"), 7);
    EXPECT_EQ(E.xb_FieldWidth("COMMENTS"), 500);
    EXPECT_EQ(E.xb_FieldDecimals("COMMENTS"), 0);
    EXPECT_EQ(E.xb_FieldDecimals("TOTAMT"), 2);
    // Field numbers start at 1. A number past the sixteenth field gives an empty name, not an
    // error.
    EXPECT_STREQ(E.xb_FieldName(12), "COMMENTS");
    EXPECT_STREQ(E.xb_FieldName(17), "");
    // The name lookup ignores case.
    EXPECT_EQ(E.xb_FieldNum("totamt"), 15);
    // One blank record, so the header count and the file size below each account for exactly one
    // record.
    E.xb_AppendBlank();
    E.xb_Close();

    std::vector<unsigned char> b = ReadBytes(Dir + "CLIENT.DBF");
    std::time_t now = std::time(nullptr);
    std::tm today;
    localtime_r(&now, &today);
    // Byte 0 is the version. Bytes 1 to 3 are the year modulo 100, the month and the day, all
    // taken from the local date.
    EXPECT_EQ(b[0], 0x03);
    EXPECT_EQ(b[1], today.tm_year % 100);
    EXPECT_EQ(b[2], today.tm_mon + 1);
    EXPECT_EQ(b[3], today.tm_mday);
    EXPECT_EQ(LE32(b, 4), 1u);
    // Header length is 32 bytes of header, plus 16 descriptors of 32 bytes, plus the 0x0D
    // terminator: 32 + 512 + 1 = 545.
    EXPECT_EQ(b[8] | (b[9] << 8), 545);
    EXPECT_EQ(b[10] | (b[11] << 8), 806);
    EXPECT_EQ(b[28], 0);
    EXPECT_EQ(b[29], 0x03);
    // COMMENTS: the width's high byte sits in the decimals byte.
    int comments = 32 + 11 * 32;
    // COMMENTS is the twelfth field, so its descriptor starts at 32 + 11*32 = 384. The name is at
    // the start of the descriptor, the width byte is at +16 (500 & 0xFF = 244) and the decimals
    // byte at +17 (500 >> 8 = 1).
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&b[comments]), 8), "COMMENTS");
    EXPECT_EQ(b[comments + 16], 500 & 0xFF);
    EXPECT_EQ(b[comments + 17], 500 >> 8);
    EXPECT_EQ(b[544], 0x0D);
    // Header, then one 806-byte record, then the single end-of-file byte.
    ASSERT_EQ(b.size(), 545u + 806u + 1u);
    EXPECT_EQ(b.back(), 0x1A);
}

TEST_F(Records, AnyWriteStampsTheHeaderDate)
{
    Create(Dir + "OLD", {{"A", "C", 3, 0}});
    E.xb_AppendBlank();
    E.xb_Close();
    std::vector<unsigned char> bytes = ReadBytes(Dir + "OLD.DBF");
    // Keeps the date stamped at creation, which is today, so the test can later check that the
    // write restored it.
    std::vector<unsigned char> today(bytes.begin() + 1, bytes.begin() + 4);
    // Back-dates the header to year 99, month 1, day 2.
    bytes[1] = 99;
    bytes[2] = 1;
    bytes[3] = 2;
    WriteBytes(Dir + "OLD.DBF", bytes);
    ASSERT_GT(E.xb_Use((Dir + "OLD").c_str(), "", 0, 2), 0);
    // With the century on, the two-digit header year 99 reads as 1999.
    E.xb_SetCentury(1);
    EXPECT_STREQ(E.xb_BaseDate(), "01/02/1999");
    E.xb_Replace("A", 1024, "x");
    E.xb_Close();
    bytes = ReadBytes(Dir + "OLD.DBF");
    // The replace brought the stamp back to today and left the count at 1.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 1, bytes.begin() + 4), today);
    EXPECT_EQ(LE32(bytes, 4), 1u);
}

TEST_F(Records, FailedAppendLeavesNoPhantomRecord)
{
    Create(Dir + "FULL", {{"A", "C", 100, 0}});
    AppendTexts({{"A", "kept"}});
    // The disk fills up: the file may not grow by a whole record.
    std::size_t size = ReadBytes(Dir + "FULL.DBF").size();
    // Caps the process's file size at 50 bytes past the current size. That is less than one
    // 101-byte record, so any write that extends the file past the cap fails.
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // With SIGXFSZ ignored, a write past the cap returns an error instead of killing the test
    // process.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit full = old;
    full.rlim_cur = size + 50;
    setrlimit(RLIMIT_FSIZE, &full);
    // An exclusive append waits for its record's first write, which fails.
    XBBOOL appended = E.xb_AppendBlank() && E.xb_Replace("A", 1024, "lost");
    int error = E.xbx_LastError();
    // The limit and the handler are restored before any assertion, so the rest of the test and
    // later tests write without the cap.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(appended, 0);
    EXPECT_EQ(error, XBE_E_IO);
    // The failed append is not counted, either in memory or after the reopen below.
    EXPECT_EQ(E.xb_RecCount(), 1);
    E.xb_Close();
    ASSERT_GT(E.xb_Use((Dir + "FULL").c_str(), "", 0, 2), 0);
    EXPECT_EQ(E.xb_RecCount(), 1);
    EXPECT_EQ(Trim("A"), "kept");
    // The next append takes number 2, so the failed append left no gap and no hidden slot.
    AppendTexts({{"A", "next"}});
    EXPECT_EQ(E.xb_RecNo(), 2);
}

// A record and its keys go out together at the end of the change; when the
// disk takes the record no more, the failure is reported and the table and
// its tag are found whole again.
TEST_F(Records, AnAppendWithKeysTheDiskCannotTakeIsReportedAndUndone)
{
    // Runs once exclusive (mode 2) and once shared (mode 0), each on its own table with its own
    // tag A.
    for (XBSHORT mode : {XBSHORT(2), XBSHORT(0)}) {
        SCOPED_TRACE(mode == 2 ? "exclusive" : "shared");
        std::string path = Dir + "KEYED" + std::to_string(mode);
        Create(path, {{"A", "C", 100, 0}});
        ASSERT_GT(E.xb_IndexTag("", "A", "A", 0, 0, ""), 0) << E.xbx_LastErrorText();
        E.xb_Close();
        ASSERT_GT(E.xb_Use(path.c_str(), "", mode, 2), 0);
        AppendTexts({{"A", "kept"}});
        std::size_t size = ReadBytes(path + ".DBF").size();
        struct rlimit old;
        getrlimit(RLIMIT_FSIZE, &old);
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit full = old;
        full.rlim_cur = size + 50;
        setrlimit(RLIMIT_FSIZE, &full);
        // A blank record image with "lost" at bytes 1 to 4. Byte 0 is the delete flag, so field A
        // starts at byte 1.
        std::string image(std::size_t(E.xb_RecSize()), ' ');
        image.replace(1, 4, "lost");
        bool written = E.xb_AppendBlank() && E.xb_PutRecord(image.data());
        int error = E.xbx_LastError();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);

        EXPECT_FALSE(written);
        EXPECT_EQ(error, XBE_E_IO);
        E.xb_Close();
        ASSERT_GT(E.xb_Use(path.c_str(), "", mode, 2), 0) << E.xbx_LastErrorText();
        EXPECT_EQ(E.xb_RecCount(), 1);
        // Both seeks go through the tag. Finding "kept" but not "lost" shows that the failed
        // record's key was kept out along with the record.
        E.xb_SetOrder(E.xb_TagArea("A"));
        EXPECT_FALSE(E.xb_Seek("lost"));
        ASSERT_TRUE(E.xb_Seek("kept"));
        EXPECT_EQ(E.xb_RecNo(), 1);
        // After the failure, both the table and the tag take a new record, numbered 2.
        AppendTexts({{"A", "next"}});
        ASSERT_TRUE(E.xb_Seek("next"));
        EXPECT_EQ(E.xb_RecNo(), 2);
        E.xb_Close();
    }
}

TEST_F(Records, FieldDefinitionsAreCheckedAndNormalised)
{
    // Lowercase names and types are accepted and stored in uppercase. Widths are forced for fixed
    // types: a date to 8, a logical to 1, a memo to 10.
    Create(Dir + "T", {{"when", "d", 10, 0}, {"ok", "L", 5, 0}, {"notes", "M", 4, 0}});
    EXPECT_STREQ(E.xb_FieldName(1), "WHEN");
    EXPECT_STREQ(E.xb_FieldType("WHEN"), "D");
    EXPECT_EQ(E.xb_FieldWidth("WHEN"), 8);
    EXPECT_EQ(E.xb_FieldWidth("OK"), 1);
    EXPECT_EQ(E.xb_FieldWidth("NOTES"), 10);
    // An unknown field gives an empty type string rather than an error.
    EXPECT_STREQ(E.xb_FieldType("MISSING"), "");

    // The six refused definitions are a name starting with a digit, an eleven-letter name, an
    // unknown type, a numeric wider than 20, four decimals in a width of five, and a zero width.
    struct Bad {
        FieldSpec Field;
    } bad[] = {
            {{"1ST", "C", 5, 0}}, {{"TOOLONGNAME", "C", 5, 0}}, {{"A", "X", 5, 0}},
            {{"A", "N", 21, 0}},  {{"A", "N", 5, 4}},           {{"A", "C", 0, 0}},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.Field.Name + std::string(" ") + b.Field.Type);
        // The last argument announces one field. Since that field is refused, CreateExec fails too
        // and the file reads as zero bytes.
        XBSHORT area = E.xb_CreateNew((Dir + "BAD").c_str(), "", 2, 1);
        ASSERT_GT(area, 0);
        E.xb_CreateField(b.Field.Name, b.Field.Type, XBSHORT(b.Field.Width), XBSHORT(b.Field.Decimals));
        EXPECT_EQ(E.xbx_LastError(), XBE_E_FIELD);
        EXPECT_EQ(E.xb_CreateExec(), 0);
        E.xb_Close();
        EXPECT_EQ(ReadBytes(Dir + "BAD.DBF").size(), 0u);
    }
    // A definition takes no more fields than announced.
    ASSERT_GT(E.xb_CreateNew((Dir + "BAD").c_str(), "", 2, 1), 0);
    E.xb_CreateField("A", "C", 1, 0);
    E.xb_CreateField("B", "C", 1, 0);
    EXPECT_EQ(E.xb_CreateExec(), 0);
    E.xb_Close();
    // Without a pending definition nothing happens.
    E.xb_Select(99);
    EXPECT_EQ(E.xb_CreateExec(), 0);
    EXPECT_EQ(E.xbx_LastError(), XBE_E_NO_DEFINITION);
}

TEST_F(Records, ReplaceConvertsEachTypeCode)
{
    Create(Dir + "MIXED", MixedFields);
    ASSERT_NE(E.xb_AppendBlank(), 0);
    std::int32_t integer = -42;
    double real = 1234.5678;
    std::int32_t julian = 2451545;  // 2000-01-01
    unsigned char yes = 1;
    // Each case writes Value through type code Code, then checks the raw padded field text. Text
    // that is too wide only by trailing blanks is trimmed to fit, so "Exactly10!   " stores ten
    // characters. Numbers are rounded to the field's decimals: 1234.5678 gives 1234.57 in AMOUNT
    // and 1235 in COUNT. "77.5xyz" keeps its leading number. Any nonzero integer, here -42, stores
    // T in a logical.
    struct Case {
        const char* Field;
        XBSHORT Code;
        const void* Value;
        const char* Stored;  // the raw field text
    } cases[] = {
            {"NAME", 1024, "Smith", "Smith     "},
            {"NAME", 1024, "Exactly10!   ", "Exactly10!"},
            {"NAME", 1, &integer, "-42       "},
            {"NAME", 32, &julian, "20000101  "},
            {"NAME", 128, &yes, "T         "},
            {"AMOUNT", 8, &real, "   1234.57"},
            {"AMOUNT", 1, &integer, "    -42.00"},
            {"AMOUNT", 1024, "  77.5xyz", "     77.50"},
            {"COUNT", 8, &real, "1235"},
            {"RATE", 1024, "-0.0005", "  -0.001"},
            {"DATE", 32, &julian, "20000101"},
            {"DATE", 1024, "12/31/99", "19991231"},
            {"DATE", 1024, "20240229", "20240229"},
            {"DATE", 1056, "02/03/04", "19040203"},
            {"DATE", 1024, "", "        "},
            {"PAID", 1024, "yes", "T"},
            {"PAID", 1024, "no", "F"},
            {"PAID", 1, &integer, "T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Field) + " <- " + std::to_string(c.Code));
        // Cases run in order on one record, so each field keeps the last value written to it. DATE
        // ends blank and PAID ends T.
        ASSERT_NE(E.xb_Replace(c.Field, c.Code, c.Value), 0) << E.xbx_LastErrorText();
        EXPECT_EQ(std::string(E.xb_GetString(c.Field)), c.Stored);
    }
    E.xb_Go(1);
    // Typed getters read the stored text back. RATE holds -0.001 after the rounding of -0.0005
    // above.
    EXPECT_DOUBLE_EQ(E.xb_GetDouble("RATE"), -0.001);
    EXPECT_EQ(E.xb_GetLong("COUNT"), 1235);
    // An all-blank date reads as Julian 0 and counts as empty.
    EXPECT_EQ(E.xb_GetDateJulian("DATE"), 0);
    EXPECT_NE(E.xb_Empty("DATE"), 0);
    EXPECT_NE(E.xb_GetLogical("PAID"), 0);
}

TEST_F(Records, ValuesThatDoNotFitAreRefusedNotCut)
{
    Create(Dir + "MIXED", MixedFields);
    ASSERT_NE(E.xb_AppendBlank(), 0);
    // These two values are the baseline: every refused replace below must leave them as they are.
    ASSERT_NE(E.xb_Replace("NAME", 1024, "keep"), 0);
    ASSERT_NE(E.xb_Replace("AMOUNT", 1024, "1.5"), 0);
    double big = 12345678901.5;
    std::int32_t huge = 123456;
    unsigned char one = 1;
    struct Case {
        const char* Field;
        XBSHORT Code;
        const void* Value;
        int Error;
    } cases[] = {
            {"NAME", 1024, "eleven char", XBE_E_OVERFLOW},
            {"AMOUNT", 8, &big, XBE_E_OVERFLOW},
            {"COUNT", 1, &huge, XBE_E_OVERFLOW},
            {"DATE", 1024, "20230230", XBE_E_OVERFLOW},
            {"DATE", 128, &one, XBE_E_FIELD},
            {"NOSUCH", 1024, "x", XBE_E_FIELD},
            {"NAME", 777, "x", XBE_E_FIELD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field);
        // A value that does not fit fails the call rather than being cut. An impossible date such
        // as 30 February is reported as an overflow. A wrong type code, an unknown field or an
        // unknown code is reported as a field error.
        EXPECT_EQ(E.xb_Replace(c.Field, c.Code, c.Value), 0);
        EXPECT_EQ(E.xbx_LastError(), c.Error) << E.xbx_LastErrorText();
    }
    // Stays on the same record. The fields still hold the values set before the refusals.
    E.xb_Skip(0);
    EXPECT_EQ(Trim("NAME"), "keep");
    EXPECT_EQ(Trim("AMOUNT"), "      1.50");
}

TEST_F(Records, RecordImagesRoundTripAndTheEndRecordIsBlank)
{
    Create(Dir + "MIXED", MixedFields);
    std::vector<char> image(E.xb_RecSize());
    // A new table sits at its end record, which reads as all blanks and cannot be written. Writing
    // it fails with XBE_E_EOF.
    E.xb_GetRecord(image.data());
    EXPECT_EQ(std::string(image.begin(), image.end()), std::string(image.size(), ' '));
    EXPECT_EQ(E.xb_PutRecord(image.data()), 0);
    EXPECT_EQ(E.xbx_LastError(), XBE_E_EOF);

    ASSERT_NE(E.xb_AppendBlank(), 0);
    std::string record(image.size(), ' ');
    // FieldOffset is 1-based and counts the flag byte, so the copy goes to offset - 1 in the
    // image.
    auto put = [&](const char* field, const std::string& text) {
        std::memcpy(record.data() + E.xb_FieldOffset(field) - 1, text.data(), text.size());
    };
    // A flag byte that is neither blank nor a delete mark, used to check that it is normalised on
    // write.
    record[0] = '?';
    put("NAME", "Jones");
    put("AMOUNT", "     12.34");
    put("COUNT", "   7");
    put("DATE", "20240101");
    put("PAID", "T");
    put("RATE", "   1.250");
    ASSERT_NE(E.xb_PutRecord(record.data()), 0);
    E.xb_Close();

    // The table is opened by a lowercase name that includes its extension.
    ASSERT_GT(E.xb_Use((Dir + "mixed.dbf").c_str(), "", 0, 2), 0) << E.xbx_LastErrorText();
    E.xb_GetRecord(image.data());
    record[0] = ' ';  // the flag byte is normalised
    EXPECT_EQ(std::string(image.begin(), image.end()), record);
    EXPECT_EQ(Trim("NAME"), "Jones");
    EXPECT_DOUBLE_EQ(E.xb_GetDouble("AMOUNT"), 12.34);
    // 2460311 is the Julian day number of 2024-01-01. It is consistent with 2451545 for 2000-01-01
    // plus 8766 days.
    EXPECT_EQ(E.xb_GetDateJulian("DATE"), 2460311);
    E.xb_SetCentury(1);
    E.xb_SetDateFormat(4);
    EXPECT_STREQ(E.xb_GetDateString("DATE"), "01.01.2024");
}

// Natural-order navigation over five records, 2 and 4 delete-marked.
TEST_F(Records, NavigationWithTheDeletedSetting)
{
    Create(Dir + "NAV", {{"N", "N", 3, 0}});
    for (int i = 1; i <= 5; ++i) {
        E.xb_AppendBlank();
        // Code 1 passes a 32-bit integer, so N holds 1 to 5 in record order.
        E.xb_Replace("N", 1, &i);
        if (i == 2 || i == 4)
            E.xb_Delete();
    }
    struct Step {
        const char* What;
        int Arg;
        int RecNo, Bof, Eof;
    };
    // After each step, checks where the record pointer is and both end flags.
    auto run = [&](const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(s.What) + " " + std::to_string(s.Arg));
            std::string what = s.What;
            if (what == "top")
                E.xb_GoTop();
            else if (what == "bottom")
                E.xb_GoBottom();
            else if (what == "skip")
                E.xb_Skip(s.Arg);
            else if (what == "go")
                E.xb_Go(s.Arg);
            EXPECT_EQ(E.xb_RecNo(), s.RecNo);
            EXPECT_EQ(E.xb_Bof() != 0, s.Bof != 0);
            EXPECT_EQ(E.xb_Eof() != 0, s.Eof != 0);
        }
    };
    // With deleted records visible, a skip before the first record sets Bof but keeps record 1. A
    // skip past the end lands on 6, which is the record count plus one, with Eof set, and further
    // forward skips stay there.
    E.xb_SetDeleted(0);
    EXPECT_EQ(E.xb_Count(), 5);
    run({{"top", 0, 1, 0, 0},
         {"skip", 1, 2, 0, 0},
         {"skip", -1, 1, 0, 0},
         {"skip", -1, 1, 1, 0},
         {"bottom", 0, 5, 0, 0},
         {"skip", 1, 6, 0, 1},
         {"skip", 1, 6, 0, 1},
         {"skip", -1, 5, 0, 0}});
    // With deleted records hidden, skips pass over 2 and 4. A -2 skip from the end position at 6
    // counts only 5 and 3. Any Go outside 1 to 5, including 0 and negatives, lands at 6 with Eof.
    E.xb_SetDeleted(1);
    EXPECT_EQ(E.xb_Count(), 3);
    run({{"top", 0, 1, 0, 0},
         {"skip", 1, 3, 0, 0},
         {"skip", 1, 5, 0, 0},
         {"skip", 1, 6, 0, 1},
         {"skip", -2, 3, 0, 0},
         {"skip", -5, 1, 1, 0},
         {"bottom", 0, 5, 0, 0},
         {"skip", 3, 6, 0, 1},
         // Go reaches hidden records; moving on leaves them behind.
         {"go", 4, 4, 0, 0},
         {"skip", 1, 5, 0, 0},
         {"go", 2, 2, 0, 0},
         {"skip", -1, 1, 0, 0},
         {"go", 0, 6, 0, 1},
         {"go", 99, 6, 0, 1},
         {"go", -1, 6, 0, 1}});
    E.xb_Go(4);
    EXPECT_NE(E.xb_Deleted(), 0);
    // Recalling record 4 makes it visible again, so three visible records become four.
    E.xb_Recall();
    EXPECT_EQ(E.xb_Count(), 4);
}

TEST_F(Records, EmptyTableIsAtBothEnds)
{
    Create(Dir + "EMPTY", {{"N", "N", 3, 0}});
    // On an empty table, both ends put the pointer at 1 (the count 0 plus one) with Bof and Eof
    // both set.
    for (auto move : {E.xb_GoTop, E.xb_GoBottom}) {
        move();
        EXPECT_NE(E.xb_Bof(), 0);
        EXPECT_NE(E.xb_Eof(), 0);
        EXPECT_EQ(E.xb_RecNo(), 1);
    }
    // There is no record to mark, so the delete fails with XBE_E_EOF.
    EXPECT_EQ(E.xb_Delete(), 0);
    EXPECT_EQ(E.xbx_LastError(), XBE_E_EOF);
}

TEST_F(Records, PackKeepsLiveRecordsInOrderAndZapEmpties)
{
    Create(Dir + "PACK", {{"N", "N", 3, 0}});
    for (int i = 1; i <= 6; ++i) {
        E.xb_AppendBlank();
        E.xb_Replace("N", 1, &i);
        // Records 2, 4 and 6 are marked, so the pack must keep 1, 3 and 5 in that order.
        if (i % 2 == 0)
            E.xb_Delete();
    }
    ASSERT_NE(E.xb_Pack(), 0) << E.xbx_LastErrorText();
    EXPECT_EQ(E.xb_RecCount(), 3);
    EXPECT_EQ(E.xb_RecNo(), 1);
    std::string seen;
    for (E.xb_GoTop(); !E.xb_Eof(); E.xb_Skip(1))
        seen += Trim("N") + ",";
    EXPECT_EQ(seen, "  1,  3,  5,");
    // The file after the pack is 32 bytes of header, plus one 32-byte descriptor, plus the
    // terminator, plus 3 records of 4 bytes (flag plus 3), plus the end byte: 78 bytes.
    EXPECT_EQ(ReadBytes(Dir + "PACK.DBF").size(), 32u + 32 + 1 + 3 * 4 + 1);
    ASSERT_NE(E.xb_Zap(), 0);
    EXPECT_EQ(E.xb_RecCount(), 0);
    EXPECT_NE(E.xb_Eof(), 0);
    E.xb_Close();

    // Opened shared (mode 0), the table refuses a pack, which requires exclusive use.
    ASSERT_GT(E.xb_Use((Dir + "PACK").c_str(), "", 0, 2), 0);
    EXPECT_EQ(E.xb_Pack(), 0);
    EXPECT_EQ(E.xbx_LastError(), XBE_E_EXCLUSIVE);
}

TEST_F(Records, CopyStructureAndCreateReplaceTablesNotInUse)
{
    Create(Dir + "SRC", {{"NAME", "C", 300, 0}, {"NOTES", "M", 10, 0}});
    AppendTexts({{"NAME", "x"}, {"NOTES", "memo"}});
    // A stale index of the new name goes with the old table.
    WriteBytes(Dir + "COPY.CDX", {1, 2, 3});
    ASSERT_NE(E.xb_CopyStructure((Dir + "COPY").c_str(), "COPY"), 0) << E.xbx_LastErrorText();
    EXPECT_TRUE(ReadBytes(Dir + "COPY.CDX").empty());
    // Copying onto a table that is open in an area is refused.
    EXPECT_EQ(E.xb_CopyStructure((Dir + "SRC").c_str(), "X"), 0);
    EXPECT_EQ(E.xbx_LastError(), XBE_E_IN_USE);

    ASSERT_GT(E.xb_Use((Dir + "COPY.DBF").c_str(), "", 2, 2), 0) << E.xbx_LastErrorText();
    EXPECT_EQ(E.xb_RecCount(), 0);
    EXPECT_EQ(E.xb_FieldWidth("NAME"), 300);
    EXPECT_STREQ(E.xb_FieldType("NOTES"), "M");
    EXPECT_EQ(ReadBytes(Dir + "COPY.DBF")[0], 0xF5);
    // The name check ignores case, so "copy" collides with the open COPY.DBF.
    EXPECT_EQ(E.xb_CreateNew((Dir + "copy").c_str(), "", 2, 1), 0);
    EXPECT_EQ(E.xbx_LastError(), XBE_E_IN_USE);
    E.xb_Close();

    // Once COPY is closed, creating it again replaces it. The new table has no memo field, and its
    // memo file reads as empty.
    XBSHORT area = E.xb_CreateNew((Dir + "copy").c_str(), "", 2, 1);
    ASSERT_GT(area, 0) << E.xbx_LastErrorText();
    E.xb_CreateField("ONLY", "C", 3, 0);
    ASSERT_NE(E.xb_CreateExec(), 0);
    EXPECT_EQ(E.xb_FieldCount(), 1);
    EXPECT_TRUE(ReadBytes(Dir + "COPY.FPT").empty());

    // A missing directory is reported as not found. Open mode 3 is refused as unsupported.
    EXPECT_EQ(E.xb_CreateNew((Dir + "nodir/T").c_str(), "", 2, 1), 0);
    EXPECT_EQ(E.xbx_LastError(), XBE_E_NOT_FOUND);
    EXPECT_EQ(E.xb_CreateNew((Dir + "T3").c_str(), "", 3, 1), 0);
    EXPECT_EQ(E.xbx_LastError(), XBE_E_UNSUPPORTED);
}

TEST_F(Records, CopyFileTakesTheVisibleRecordsWithTheirMemos)
{
    XBSHORT source = Create(Dir + "SRC", {{"NAME", "C", 10, 0}, {"NOTE", "M", 10, 0}});
    AppendTexts({{"NAME", "first"}, {"NOTE", "memo one"}});
    AppendTexts({{"NAME", "gone"}, {"NOTE", "memo two"}});
    // Record 2 is marked and hidden below, so the copy gets only records 1 and 3, renumbered 1 and
    // 2.
    E.xb_Delete();
    AppendTexts({{"NAME", "third"}, {"NOTE", std::string(300, '3')}});
    E.xb_SetDeleted(1);
    E.xb_Go(2);
    ASSERT_NE(E.xb_CopyFile((Dir + "DST").c_str()), 0) << E.xbx_LastErrorText();
    // Select returns the area that was selected before the call. So CopyFile left the source
    // selected, still on record 2.
    EXPECT_EQ(E.xb_Select(source), source);
    EXPECT_EQ(E.xb_RecNo(), 2);

    ASSERT_GT(E.xb_Use((Dir + "DST").c_str(), "", 1, 2), 0);
    EXPECT_EQ(E.xb_RecCount(), 2);
    E.xb_Go(1);
    EXPECT_EQ(Trim("NAME"), "first");
    EXPECT_EQ(Memo("NOTE"), "memo one");
    E.xb_Go(2);
    EXPECT_EQ(Trim("NAME"), "third");
    // The 300-character memo arrives whole in the copy's own memo file.
    EXPECT_EQ(Memo("NOTE"), std::string(300, '3'));
}

TEST_F(Records, CreateFromAStructureTable)
{
    // Each record of this table describes one field of the new table through its name, type,
    // length and decimals.
    Create(Dir + "STRU", {{"FIELD_NAME", "C", 10, 0},
                          {"FIELD_TYPE", "C", 1, 0},
                          {"FIELD_LEN", "N", 3, 0},
                          {"FIELD_DEC", "N", 3, 0}});
    AppendTexts({{"FIELD_NAME", "CODE"}, {"FIELD_TYPE", "C"}, {"FIELD_LEN", "12"}, {"FIELD_DEC", "0"}});
    AppendTexts({{"FIELD_NAME", "PRICE"}, {"FIELD_TYPE", "N"}, {"FIELD_LEN", "9"}, {"FIELD_DEC", "2"}});
    E.xb_Close();
    ASSERT_NE(E.xb_CreateFrom((Dir + "MADE").c_str(), "MADE", (Dir + "STRU").c_str(), 2), 0)
            << E.xbx_LastErrorText();
    // The new table is left open under the alias given to CreateFrom.
    XBSHORT area = E.xb_WorkArea("MADE");
    ASSERT_GT(area, 0);
    E.xb_Select(area);
    EXPECT_EQ(E.xb_FieldCount(), 2);
    EXPECT_EQ(E.xb_FieldWidth("CODE"), 12);
    EXPECT_STREQ(E.xb_FieldType("PRICE"), "N");
    EXPECT_EQ(E.xb_FieldDecimals("PRICE"), 2);
    EXPECT_EQ(E.xb_RecCount(), 0);
}

TEST_F(Records, WorkAreasAliasesAndSelection)
{
    Create(Dir + "ONE", {{"A", "C", 1, 0}});
    E.xb_Close();
    XBSHORT first = E.xb_Use((Dir + "ONE").c_str(), "", 0, 2);
    // The same table is open twice in shared mode. The second area carries its own alias.
    XBSHORT second = E.xb_Use((Dir + "ONE").c_str(), "other", 0, 2);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    EXPECT_STREQ(E.xb_Alias(first), "ONE");
    // Alias lookup ignores case, and an unknown alias gives 0.
    EXPECT_EQ(E.xb_WorkArea("Other"), second);
    EXPECT_EQ(E.xb_WorkArea("none"), 0);
    // An alias that is already in use refuses the open, whatever its case.
    EXPECT_EQ(E.xb_Use((Dir + "ONE").c_str(), "OTHER", 0, 2), 0);
    // Use selects the area it opens, so selecting first returns second.
    EXPECT_EQ(E.xb_Select(first), second);
    EXPECT_STREQ(E.xb_BaseName(), "ONE");
    EXPECT_EQ(E.xb_OpenMode(), 0);
    // Closes first. With no area selected, calls fail with XBE_E_NO_AREA and the open mode reads
    // -1.
    E.xb_Close();
    EXPECT_EQ(E.xb_RecCount(), 0);
    EXPECT_EQ(E.xbx_LastError(), XBE_E_NO_AREA);
    EXPECT_EQ(E.xb_OpenMode(), -1);
    EXPECT_EQ(E.xb_Use((Dir + "MISSING").c_str(), "", 0, 2), 0);
    EXPECT_EQ(E.xbx_LastError(), XBE_E_NOT_FOUND);
}

}  // namespace

namespace {

// With a cache budget of a few blocks, reads in any order and seeks give up
// cached pages one at a time and still read what the files hold.
TEST_F(Records, ReadsInAnyOrderThroughACacheOfAFewPages)
{
    // A budget of 3 * 4 * 4096 = 49152 bytes, far below the table and its tag.
    E.xbx_SetCacheBudget(3 * 4 * 4096);
    Create(Dir + "SMALL", {{"NAME", "C", 60, 0}, {"NUM", "N", 6, 0}});
    // 7919 shares no factor with 600, so i*7919 % 600 takes each value 0 to 599 once. Every name
    // is unique; i = 1 gives "name 119".
    for (int i = 1; i <= 600; ++i)
        AppendTexts({{"NAME", "name " + std::to_string(i * 7919 % 600)}, {"NUM", std::to_string(i)}});
    ASSERT_EQ(E.xb_IndexTag("", "NAME", "NAME", 0, 0, ""), 1);
    E.xb_Close();
    for (XBSHORT mode : {2, 0}) {
        ASSERT_GT(E.xb_Use((Dir + "SMALL").c_str(), "", mode, 2), 0) << E.xbx_LastErrorText();
        for (int step = 0; step < 1200; ++step) {
            // 397 shares no factor with 600, so the first 600 steps visit every record once in a
            // scattered order (1, 398, 195, ...), and the next 600 repeat it. Each visit must
            // evict and reload pages.
            int recno = 1 + step * 397 % 600;
            E.xb_Go(recno);
            ASSERT_EQ(E.xb_GetDouble("NUM"), recno) << "mode " << mode;
        }
        E.xb_SetOrder(1);
        // Exact matching is needed so that "name 1" cannot match a longer name that starts the
        // same way.
        E.xb_SetExact(1);
        for (int i = 1; i <= 600; i += 37) {
            std::string name = "name " + std::to_string(i * 7919 % 600);
            ASSERT_NE(E.xb_Seek(name.c_str()), 0) << name;
            EXPECT_EQ(E.xb_GetDouble("NUM"), i);
        }
        E.xb_Close();
    }
}

// A group of writes far larger than a cache of a few pages: its index pages
// and records wait in memory until the group ends, and the pages the cache
// gives up meanwhile are read again with those writes laid over them.
TEST_F(Records, AGroupLargerThanTheCacheReadsBackWhatItWrote)
{
    E.xbx_SetCacheBudget(3 * 4 * 4096);
    const std::string table = Dir + "GROUP";
    Create(table, {{"NAME", "C", 40, 0}, {"NUM", "N", 6, 0}});
    ASSERT_EQ(E.xb_IndexTag("", "NAME", "NAME", 0, 0, ""), 1);
    E.xb_Close();
    std::vector<std::pair<std::string, int>> expected;
    // 7919 % 1000 = 919 is coprime to 1000, so the 1000 records appended over both modes get 1000
    // distinct names.
    auto name = [](int i) { return "name " + std::to_string(i * 7919 % 1000); };
    for (XBSHORT mode : {2, 0}) {
        ASSERT_GT(E.xb_Use(table.c_str(), "", mode, 2), 0) << E.xbx_LastErrorText();
        ASSERT_EQ(E.xb_SysProp(XBE_PROP_BEGIN_GROUP, 0), 1);
        // The exclusive pass appends records 1 to 500 and the shared pass 501 to 1000, so expected
        // covers every record.
        const int first = E.xb_RecCount() + 1;
        for (int i = first; i < first + 500; ++i) {
            AppendTexts({{"NAME", name(i)}, {"NUM", std::to_string(i)}});
            expected.emplace_back(name(i), i);
        }
        // Within the group, seeks find what it appended among the pages it split.
        E.xb_SetOrder(1);
        E.xb_SetExact(1);
        // Seeks inside the group find records whose keys exist so far only in memory, not yet on
        // disk.
        for (int i = first; i < first + 500; i += 23) {
            ASSERT_NE(E.xb_Seek(name(i).c_str()), 0) << "mode " << mode << ", " << name(i);
            EXPECT_EQ(Trim("NAME"), name(i));
        }
        ASSERT_EQ(E.xb_SysProp(XBE_PROP_END_GROUP, 0), 1);
        E.xb_Close();
    }
    // The names are distinct, so sorting by name gives the tag's order, and the record numbers
    // follow it.
    std::sort(expected.begin(), expected.end());
    std::vector<int> order;
    for (const auto& entry : expected)
        order.push_back(entry.second);
    ASSERT_GT(E.xb_Use(table.c_str(), "", 2, 2), 0);
    E.xb_SetOrder(1);
    EXPECT_EQ(VisibleForward(), order);
    E.xb_Close();
    // The tag is also read from the CDX file by the separate dump reader. The dump's record
    // numbers must follow the same order.
    const IndexDumpLines dumped = IndexDump(table + ".CDX", "NAME", "char");
    ASSERT_EQ(dumped.size(), expected.size());
    for (std::size_t i = 0; i < dumped.size(); ++i)
        EXPECT_EQ(dumped[i].second, std::uint32_t(order[i])) << dumped[i].first;
    // The records, as another reader finds them in the file.
    std::string written;
    for (int i = 1; i <= 1000; ++i)
        written += name(i) + " " + std::to_string(i) + "\n";
    // An independent reader from the Python dbfread library prints each record's NAME and NUM in
    // file order.
    std::ofstream(Dir + "read.py") << "import sys, dbfread\n"
                                      "for r in dbfread.DBF(sys.argv[1]):\n"
                                      "    print(r['NAME'], r['NUM'])\n";
    // Standard error is merged into the output, so a failure of the script shows up as a mismatch
    // with the expected text.
    EXPECT_EQ(CommandOutput("/usr/bin/python3 " + Dir + "read.py " + table + ".DBF 2>&1"), written);
}

// A group given up leaves the table, its memos and its index byte for byte as
// they were, whatever it wrote: records changed and appended, memos grown,
// keys moved so that index pages split; the table then reads and writes on.
TEST_F(Records, AGroupGivenUpLeavesEveryFileAsItWas)
{
    const std::string table = Dir + "CANCEL";
    Create(table, {{"NAME", "C", 40, 0}, {"NUM", "N", 6, 0}, {"NOTES", "M", 10, 0}});
    for (int i = 1; i <= 300; ++i) {
        AppendTexts({{"NAME", "name " + std::to_string(i * 7919 % 300)}, {"NUM", std::to_string(i)}});
        // Code 3072 stores text in the memo field. Each record starts with a short note.
        ASSERT_NE(E.xb_Replace("NOTES", 3072, ("note " + std::to_string(i)).c_str()), 0);
    }
    ASSERT_EQ(E.xb_IndexTag("", "NAME", "NAME", 0, 0, ""), 1);
    E.xb_Close();
    const char* const extensions[] = {".DBF", ".FPT", ".CDX"};
    for (XBSHORT mode : {2, 0}) {
        // Byte images taken before the group, to compare with after the group is given up.
        std::vector<FileBytes> before;
        for (const char* extension : extensions)
            before.push_back(Load(table + extension));
        ASSERT_GT(E.xb_Use(table.c_str(), "", mode, 2), 0) << E.xbx_LastErrorText();
        ASSERT_EQ(E.xb_SysProp(XBE_PROP_BEGIN_GROUP, 0), 1);
        // Renames records 1, 4, ..., 298 (100 records) and grows each of their memos to 700 bytes.
        // The new names move the keys and force the index pages to split.
        for (int recno = 1; recno <= 300; recno += 3) {
            E.xb_Go(recno);
            ASSERT_NE(E.xb_Replace("NAME", 1024, ("moved " + std::to_string(recno)).c_str()), 0);
            ASSERT_NE(E.xb_Replace("NOTES", 3072, std::string(700, 'x').c_str()), 0);
        }
        for (int i = 0; i < 40; ++i)
            AppendTexts({{"NAME", "appended " + std::to_string(i)}, {"NUM", "1"}});
        E.xb_Go(7);
        E.xb_Delete();
        // A commit inside the group is given up along with everything else.
        E.xb_Commit();
        ASSERT_EQ(E.xb_SysProp(XBE_PROP_ABANDON_GROUP, 0), 1);
        // The count is back to 300 at once, before the close, and the tag seeks an original key.
        EXPECT_EQ(E.xb_RecCount(), 300) << "mode " << mode;
        E.xb_SetOrder(1);
        E.xb_SetExact(1);
        ASSERT_NE(E.xb_Seek("name 1"), 0) << "mode " << mode;
        E.xb_Close();
        for (size_t f = 0; f < std::size(extensions); ++f)
            EXPECT_TRUE(Load(table + extensions[f]) == before[f]) << extensions[f] << ", mode " << mode;
    }
    // The table takes writes again, and a group kept stays.
    ASSERT_GT(E.xb_Use(table.c_str(), "", 0, 2), 0);
    ASSERT_EQ(E.xb_SysProp(XBE_PROP_BEGIN_GROUP, 0), 1);
    E.xb_Go(2);
    ASSERT_NE(E.xb_Replace("NAME", 1024, "kept"), 0);
    ASSERT_EQ(E.xb_SysProp(XBE_PROP_END_GROUP, 0), 1);
    E.xb_SetOrder(1);
    ASSERT_NE(E.xb_Seek("kept"), 0);
    EXPECT_EQ(E.xb_RecNo(), 2);
    E.xb_Close();
}

// Records a group appended and cut back again go with their keys: the group
// leaves the table as one that never appended them, byte for byte, and a
// group given up after the cut leaves every file as it was. A cut outside a
// group or past the count is refused.
TEST_F(Records, RecordsAGroupAppendedAreCutBackWithTheirKeys)
{
    const std::string table = Dir + "CUT", plain = Dir + "PLAIN";
    for (const std::string& path : {table, plain}) {
        Create(path, {{"NAME", "C", 12, 0}, {"NUM", "N", 6, 0}});
        // 7 is coprime to 20, so the 20 names are distinct. Both tables are built identically.
        for (int i = 1; i <= 20; ++i)
            AppendTexts({{"NAME", "name " + std::to_string(i * 7 % 20)}, {"NUM", std::to_string(i)}});
        ASSERT_EQ(E.xb_IndexTag("", "NAME", "NAME", 0, 0, ""), 1);
        E.xb_Close();
    }
    for (XBSHORT mode : {2, 0}) {
        const FileBytes dbf = Load(table + ".DBF"), cdx = Load(table + ".CDX");
        ASSERT_GT(E.xb_Use(table.c_str(), "", mode, 2), 0) << E.xbx_LastErrorText();
        // Outside a group, a cut back is refused.
        EXPECT_EQ(E.xb_SysProp(XBE_PROP_CUT_BACK, 20), 0) << "mode " << mode;
        ASSERT_EQ(E.xb_SysProp(XBE_PROP_BEGIN_GROUP, 0), 1);
        for (int i = 0; i < 5; ++i)
            AppendTexts({{"NAME", "cut " + std::to_string(i)}, {"NUM", "9"}});
        // After 5 appends the count is 25, so a cut back to 26 is past the count and refused. A
        // cut back to 20 removes records 21 to 25 and their keys.
        EXPECT_EQ(E.xb_SysProp(XBE_PROP_CUT_BACK, 26), 0) << "mode " << mode;
        ASSERT_EQ(E.xb_SysProp(XBE_PROP_CUT_BACK, 20), 1) << E.xbx_LastErrorText();
        EXPECT_EQ(E.xb_RecCount(), 20);
        // Giving up the group after the cut leaves both files byte for byte as they were before
        // it.
        ASSERT_EQ(E.xb_SysProp(XBE_PROP_ABANDON_GROUP, 0), 1);
        E.xb_Close();
        EXPECT_TRUE(Load(table + ".DBF") == dbf && Load(table + ".CDX") == cdx) << "mode " << mode;
    }
    // Both tables get the same kept replace on record 3. Only CUT also appends and cuts back, so
    // any trace of the cut-back records would make it differ from PLAIN.
    for (XBSHORT mode : {2, 0}) {
        for (const std::string& path : {table, plain}) {
            ASSERT_GT(E.xb_Use(path.c_str(), "", mode, 2), 0) << E.xbx_LastErrorText();
            ASSERT_EQ(E.xb_SysProp(XBE_PROP_BEGIN_GROUP, 0), 1);
            E.xb_Go(3);
            ASSERT_NE(E.xb_Replace("NAME", 1024, ("kept " + std::to_string(mode)).c_str()), 0);
            if (path == table) {
                for (int i = 0; i < 5; ++i)
                    AppendTexts({{"NAME", "cut " + std::to_string(i)}, {"NUM", "9"}});
                ASSERT_EQ(E.xb_SysProp(XBE_PROP_CUT_BACK, 20), 1) << E.xbx_LastErrorText();
            }
            ASSERT_EQ(E.xb_SysProp(XBE_PROP_END_GROUP, 0), 1);
            E.xb_Close();
        }
        EXPECT_TRUE(Load(table + ".DBF") == Load(plain + ".DBF")) << "mode " << mode;
        // The two index files are compared through the dump, entry by entry, instead of byte for
        // byte.
        EXPECT_EQ(IndexDump(table + ".CDX", "NAME", "char"), IndexDump(plain + ".CDX", "NAME", "char"));
    }
    // The next append takes the first number cut.
    ASSERT_GT(E.xb_Use(table.c_str(), "", 0, 2), 0);
    // The cut numbers are free again, so the next append takes 21 and its key is found under 21.
    AppendTexts({{"NAME", "next"}, {"NUM", "21"}});
    EXPECT_EQ(E.xb_RecNo(), 21);
    E.xb_SetOrder(1);
    E.xb_SetExact(1);
    ASSERT_NE(E.xb_Seek("next"), 0);
    EXPECT_EQ(E.xb_RecNo(), 21);
    E.xb_Close();
}

}  // namespace
