// Payments posted while the disk is full, as the program posts them, and the
// damage an older build could leave then: a record of zero bytes amid the
// records. Read back through the engine and by python3-dbfread.

#include <cstdlib>
#include <fstream>
#include <numeric>

#include "tests/xbengine/commandoutput.h"
#include "tests/xbengine/enginetest.h"

namespace {

// Prints each record as "L" (live) or "D" (deleted) with its recipient and
// amount, then the header's record count.
const char* ReaderScript = R"(
import sys, dbfread
table = dbfread.DBF(sys.argv[1], encoding='cp1252')
for mark, records in (('L', table.records), ('D', table.deleted)):
    for record in records:
        print(mark, record['EMP_ID'], '%.2f' % record['AMOUNT'])
print('count', table.header.numrecords)
)";

// The payment table of a client, with its tags.
const std::vector<FieldSpec> PaymentFields = {
        {"NUMBER", "N", 10, 0}, {"EMP_ID", "C", 8, 0}, {"DESCR", "C", 60, 0}, {"AMOUNT", "N", 10, 2}};

struct Payment {
    std::string Recipient;
    double Amount;
};

class FullDisk : public EngineTest {
protected:
    void TearDown() override
    {
        ::unsetenv("XBE_DISK_FULL_AT");
        EngineTest::TearDown();
    }

    // A payment table holding Payments, closed.
    void MakeTable(const std::string& Path, const std::vector<Payment>& Payments)
    {
        Create(Path, PaymentFields);
        for (const char* tag : {"EMP_ID", "NUMBER"})
            ASSERT_GT(E.xb_IndexTag("", tag, tag, 0, 0, ""), 0) << E.xbx_LastErrorText();
        for (const Payment& p : Payments)
            ASSERT_TRUE(Post(p));
        E.xb_Close();
    }

    // Posts a payment as the table layer does: a blank record appended, then
    // the record written over it; when that fails, the blank one is marked
    // deleted. True when it was posted; Error is the failure's.
    bool Post(const Payment& P)
    {
        Error = 0;
        if (!E.xb_AppendBlank()) {
            Error = E.xbx_LastError();
            return false;
        }
        std::string image(std::size_t(E.xb_RecSize()), ' ');
        char amount[16];
        std::snprintf(amount, sizeof amount, "%10.2f", P.Amount);
        image.replace(11, P.Recipient.size(), P.Recipient);
        image.replace(std::size_t(E.xb_RecSize()) - 10, 10, amount);
        if (E.xb_PutRecord(image.data()))
            return true;
        Error = E.xbx_LastError();
        E.xb_Delete();
        return false;
    }
    int Error = 0;

    // The records as the engine shows them, in record order: recipient and amount.
    std::vector<std::string> EngineRows()
    {
        std::vector<std::string> rows;
        for (E.xb_GoTop(); !E.xb_Eof(); E.xb_Skip(1)) {
            char amount[32];
            std::snprintf(amount, sizeof amount, "%.2f", E.xb_GetDouble("AMOUNT"));
            rows.push_back(std::string(E.xb_Deleted() ? "D " : "L ") + Trim("EMP_ID") + " " + amount);
        }
        return rows;
    }

    std::string ReadWithDbfread(const std::string& Table)
    {
        std::ofstream(Dir + "read.py") << ReaderScript;
        return CommandOutput("/usr/bin/python3 " + Dir + "read.py " + Table + " 2>&1");
    }

    static std::string Listing(const std::vector<Payment>& Payments)
    {
        std::string text;
        for (const Payment& p : Payments) {
            char amount[32];
            std::snprintf(amount, sizeof amount, "%.2f", p.Amount);
            text += "L " + p.Recipient + " " + amount + "\n";
        }
        return text + "count " + std::to_string(Payments.size()) + "\n";
    }
};

// The disk fills at each write of the post in turn, until a post makes no
// write after the last one. The failed post leaves the table as it was; with
// room again, the same payment is posted and is the next record, and every
// reader sees each payment once.
TEST_F(FullDisk, APostLandsWholeOrLeavesTheTableAsBeforeAndThenFollowsOn)
{
    const std::vector<Payment> earlier = {{"R1", 120.50}, {"R2", 75.25}, {"R1", 10}};
    for (XBSHORT mode : {XBSHORT(2), XBSHORT(0)}) {
        const char* modeName = mode == 2 ? "exclusive" : "shared";
        bool postedFirstTime = false;
        for (int at = 1; !postedFirstTime; ++at) {
            SCOPED_TRACE(std::string(modeName) + ", disk full at write " + std::to_string(at));
            ASSERT_LT(at, 200) << "the post never got through";
            const std::string path = Dir + "PAY" + std::to_string(mode) + "_" + std::to_string(at);
            MakeTable(path, earlier);
            ASSERT_GT(E.xb_Use(path.c_str(), "", mode, 2), 0) << E.xbx_LastErrorText();
            const std::vector<unsigned char> before = ReadBytes(path + ".DBF");
            const Payment payment {"R3", 300 + at / 100.0};

            ::setenv("XBE_DISK_FULL_AT", std::to_string(at).c_str(), 1);
            postedFirstTime = Post(payment);
            const int error = Error;
            ::unsetenv("XBE_DISK_FULL_AT");
            if (!postedFirstTime) {
                EXPECT_EQ(error, XBE_E_IO);
                EXPECT_EQ(E.xb_RecCount(), 3);
                // An exclusive open rolls the rest of the post back at once.
                if (mode == 2) {
                    EXPECT_EQ(ReadBytes(path + ".DBF"), before);
                }
                ASSERT_TRUE(Post(payment)) << E.xbx_LastErrorText();
            }
            EXPECT_EQ(E.xb_RecNo(), 4);
            std::vector<Payment> all = earlier;
            all.push_back(payment);
            std::vector<std::string> expected;
            for (const Payment& p : all) {
                char amount[32];
                std::snprintf(amount, sizeof amount, "%.2f", p.Amount);
                expected.push_back("L " + p.Recipient + " " + amount);
            }
            EXPECT_EQ(EngineRows(), expected);
            // The tag finds the payment at its record.
            E.xb_SetOrder(E.xb_TagArea("EMP_ID"));
            ASSERT_TRUE(E.xb_Seek("R3"));
            EXPECT_EQ(E.xb_RecNo(), 4);
            E.xb_Close();

            EXPECT_EQ(ReadWithDbfread(path + ".DBF"), Listing(all));
            // Opened again, nothing is damaged and the total is the payments'.
            ASSERT_GT(E.xb_Use(path.c_str(), "", mode, 2), 0);
            EXPECT_EQ(E.xbx_LastError(), 0) << E.xbx_LastErrorText();
            double total = 0;
            for (E.xb_GoTop(); !E.xb_Eof(); E.xb_Skip(1))
                total += E.xb_GetDouble("AMOUNT");
            EXPECT_DOUBLE_EQ(total,
                             std::accumulate(all.begin(), all.end(), 0.0,
                                             [](double sum, const Payment& p) { return sum + p.Amount; }));
            E.xb_Close();
        }
    }
}

// A record of zero bytes (its delete flag the old end-of-file mark, or zero)
// amid the records: the open names it, and a reindex or a pack removes it and
// keeps the other records, the deleted ones too on a reindex.
TEST_F(FullDisk, ARecordOfZeroBytesIsNamedAtOpenAndMendedByReindexOrPack)
{
    const std::vector<Payment> live = {{"R1", 120.50}, {"R2", 75.25}, {"R3", 300}};
    struct Case {
        const char* Name;
        unsigned char Flag;
        bool Pack;
    } cases[] = {{"end-of-file mark, reindex", 0x1A, false},
                 {"end-of-file mark, pack", 0x1A, true},
                 {"zero bytes, reindex", 0x00, false}};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = Dir + "DMG" + std::to_string(++number);
        MakeTable(path, {live[0], live[1], {"GONE", 5}, live[2]});
        // The third payment deleted; a phantom put before the last, as a failed
        // append left it.
        ASSERT_GT(E.xb_Use(path.c_str(), "", 2, 2), 0);
        E.xb_Go(3);
        E.xb_Delete();
        E.xb_Close();
        std::vector<unsigned char> bytes = ReadBytes(path + ".DBF");
        const std::size_t header = bytes[8] | (bytes[9] << 8), length = bytes[10] | (bytes[11] << 8);
        std::vector<unsigned char> phantom(length, 0);
        phantom[0] = c.Flag;
        bytes.insert(bytes.begin() + std::ptrdiff_t(header + 3 * length), phantom.begin(), phantom.end());
        bytes[4] = 5;
        WriteBytes(path + ".DBF", bytes);

        ASSERT_GT(E.xb_Use(path.c_str(), "", 2, 2), 0);
        EXPECT_EQ(E.xbx_LastError(), XBE_E_CORRUPT_DATA);
        const std::string named = E.xbx_LastErrorText();
        EXPECT_NE(named.find("record 4 of " + path), std::string::npos) << named;
        EXPECT_NE(named.find(c.Flag == 0x1A ? "an end-of-file mark" : "zero bytes"), std::string::npos)
                << named;
        EXPECT_NE(c.Pack ? E.xb_Pack() : E.xb_Reindex(), 0) << E.xbx_LastErrorText();
        std::vector<std::string> rows = {"L R1 120.50", "L R2 75.25", "D GONE 5.00", "L R3 300.00"};
        if (c.Pack)
            rows.erase(rows.begin() + 2);
        EXPECT_EQ(EngineRows(), rows);
        E.xb_SetOrder(E.xb_TagArea("EMP_ID"));
        ASSERT_TRUE(E.xb_Seek("R3"));
        EXPECT_EQ(E.xb_RecNo(), c.Pack ? 3 : 4);
        E.xb_Close();

        std::string expected = Listing(live);
        if (!c.Pack)
            expected.replace(expected.find("count"), 7, "D GONE 5.00\ncount 4");
        EXPECT_EQ(ReadWithDbfread(path + ".DBF"), expected);
        ASSERT_GT(E.xb_Use(path.c_str(), "", 2, 2), 0);
        EXPECT_EQ(E.xbx_LastError(), 0) << E.xbx_LastErrorText();
        E.xb_Close();
    }
}

}  // namespace
