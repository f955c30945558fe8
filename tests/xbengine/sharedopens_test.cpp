// A crowd of processes opening one table shared or read-only, again and
// again, while some of them append under the journal: an open that meets
// another's opening, close or journal step waits for it, so none is refused
// and every read is whole. Only an open that holds the table in a mode
// another excludes refuses that one.

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>

#include "tests/support/peerprocess.h"
#include "tests/xbengine/commandoutput.h"
#include "tests/xbengine/enginetest.h"

namespace {

// What xbe_peer's readloop and appendloop print when nothing went wrong.
constexpr const char* Clean = "refused 0 torn 0 0";

class SharedOpens : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Table = Dir + "CROWD.DBF";
        // The tag puts every append under the journal; the memo and the index
        // file are opened with the table each time.
        Create(Table, {{"ID", "C", 10, 0}, {"N", "N", 5, 0}, {"NOTE", "M", 10, 0}});
        for (int i = 0; i < 3; ++i)
            E.xb_AppendBlank();
        ASSERT_GT(E.xb_IndexTag("", "ID", "ID", 0, 0, ""), 0) << E.xbx_LastErrorText();
        E.xb_Close();
    }
    std::string Table;
};

TEST_F(SharedOpens, ACrowdOfReadersAndAppendersIsNeverRefusedAndReadsWhole)
{
    // Crowds of fresh processes, each starting at once: a round where no
    // close happens to be the last may come, but not round after round.
    constexpr int Rounds = 4, Readers = 3, Opens = 1000, Appends = 40;
    const std::vector<std::string> tags = {"A", "B"};
    // A generous lock timeout: a busy machine may keep a close at the gate a while.
    const std::string timeout = "30";
    // Nothing else holds the table: at times one of the crowd is the last to
    // close, and the next open meets that close.
    for (int round = 1; round <= Rounds; ++round) {
        std::vector<std::unique_ptr<Peer>> crowd;
        // Shared and read-only readers.
        for (int r = 0; r < Readers; ++r)
            crowd.push_back(std::make_unique<Peer>(std::vector<std::string> {
                    "readloop", Table, std::to_string(r % 2), std::to_string(Opens), timeout}));
        for (const std::string& tag : tags)
            crowd.push_back(std::make_unique<Peer>(
                    std::vector<std::string> {"appendloop", Table, std::to_string(Appends),
                                              tag + std::to_string(round) + "-", timeout}));
        for (std::size_t p = 0; p < crowd.size(); ++p)
            EXPECT_EQ(crowd[p]->Line(), Clean)
                    << "round " << round << (int(p) < Readers ? ", reader " : ", appender ") << p;
    }

    // Every append is there once, whole, in python3-dbfread and in the tag.
    std::set<std::string> expected;
    for (int round = 1; round <= Rounds; ++round)
        for (const std::string& tag : tags)
            for (int i = 1; i <= Appends; ++i)
                expected.insert(tag + std::to_string(round) + "-" + std::to_string(i) + " " +
                                std::to_string(i));
    std::ofstream(Dir + "read.py") << "import sys, dbfread\n"
                                      "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                                      "    if r['ID']: print(r['ID'], r['N'], r['NOTE'] == r['ID'])\n";
    std::set<std::string> read;
    std::string output = CommandOutput("/usr/bin/python3 " + Dir + "read.py " + Table + " 2>&1");
    for (std::size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string line = output.substr(at, end - at);
        EXPECT_EQ(line.substr(line.rfind(' ')), " True") << line;
        EXPECT_TRUE(read.insert(line.substr(0, line.rfind(' '))).second) << line;
    }
    EXPECT_EQ(read, expected);

    ASSERT_GT(E.xb_Use(Table.c_str(), "", 1, 2), 0) << E.xbx_LastErrorText();
    EXPECT_EQ(E.xb_RecCount(), XBLONG(3 + Rounds * tags.size() * Appends));
    E.xb_SetOrder(1);
    std::vector<std::string> keys;
    for (E.xb_GoTop(); !E.xb_Eof(); E.xb_Skip(1))
        keys.push_back(Trim("ID"));
    EXPECT_EQ(keys.size(), 3 + Rounds * tags.size() * Appends);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

// Each open mode a peer holds against the opens another peer makes again
// and again, and this process's: only the modes that exclude each other
// refuse, as in use.
TEST_F(SharedOpens, OnlyAnOpenHoldingTheTableRefusesAnother)
{
    struct Case {
        int Held, Tried;
        bool Opens;
    } cases[] = {{0, 0, true},  {0, 1, true},  {1, 0, true},  {1, 1, true}, {2, 0, false},
                 {2, 1, false}, {2, 2, false}, {0, 2, false}, {1, 2, false}};
    constexpr int Opens = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE("held " + std::to_string(c.Held) + ", tried " + std::to_string(c.Tried));
        Peer holder({"open", Table, std::to_string(c.Held)});
        ASSERT_EQ(holder.Line(), "ready");
        Peer opener({"readloop", Table, std::to_string(c.Tried), std::to_string(Opens), "1"});
        EXPECT_EQ(opener.Line(), c.Opens ? Clean : "refused " + std::to_string(Opens) + " torn 0 2");
        XBSHORT area = E.xb_Use(Table.c_str(), "", XBSHORT(c.Tried), 2);
        EXPECT_EQ(area > 0, c.Opens);
        EXPECT_EQ(E.xbx_LastError(), c.Opens ? XBE_OK : XBE_E_IN_USE) << E.xbx_LastErrorText();
        E.xb_CloseAll();
    }
}

}  // namespace
