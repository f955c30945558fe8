// Building tags on a loaded table is one change: a compound tag added to the
// structural index, the structural index made with such a tag, and a reindex,
// each stopped before every one of its writes and cut by a power cut after
// every one of its events (per file and per page). Each result is opened
// shared and exclusive, as the program opens a client, and checked in full:
// the table opens with the tags of before the build or with the new tag
// whole, every tag walks each record once and in order, a seek of a sampled
// record's own key finds it, and no walk runs on without end. An open that
// refuses names the damage; anything else wrong is silent damage.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <random>
#include <set>

#include "tests/support/powercut.h"
#include "tests/xbengine/enginetest.h"

namespace {

using namespace powercut;

constexpr int Records = 1500;
// Every this many records one is sampled for a seek of its own key in each tag.
constexpr int SeekEvery = 37;

struct Row {
    std::string Id, Amount;
};

// The key of a row in a tag, as text that sorts as the tag does (the amounts
// never go negative), and the text a seek of it is given.
std::string SortKey(const std::string& tag, const Row& row)
{
    char amount[32];
    std::snprintf(amount, sizeof amount, "%10.2f", std::stod(row.Amount));
    std::string id = row.Id + std::string(10 - row.Id.size(), ' ');
    if (tag == "AMT")
        return amount;
    return tag == "ID" ? row.Id : id + amount;
}

struct Outcome {
    enum Result { Whole, Refused, Damaged, Hung } Kind = Whole;
    std::string Why;
    std::set<std::string> Tags;
};

struct Tally {
    int Runs = 0, Before = 0, After = 0, Refused = 0, Damaged = 0, Hung = 0;
    std::string FirstFault;

    void Add(const Outcome& outcome, const std::set<std::string>& before, const std::set<std::string>& after,
             const std::string& where)
    {
        ++Runs;
        Outcome::Result kind = outcome.Kind;
        std::string why = outcome.Why;
        if (kind == Outcome::Whole && outcome.Tags != before && outcome.Tags != after) {
            kind = Outcome::Damaged;
            why = "the tags are neither those of before the build nor those after it";
        }
        if (kind == Outcome::Whole)
            ++(outcome.Tags == after ? After : Before);
        else
            ++(kind == Outcome::Refused ? Refused : kind == Outcome::Hung ? Hung : Damaged);
        if (kind != Outcome::Whole && FirstFault.empty())
            FirstFault = where + ": " + why;
    }
};

class TagBuild : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        std::vector<int> ids(Records);
        std::iota(ids.begin(), ids.end(), 1);
        std::shuffle(ids.begin(), ids.end(), std::mt19937(1099));
        Create(Dir + "LOADED.DBF", {{"ID", "C", 10, 0}, {"AMT", "N", 10, 2}, {"NAME", "C", 30, 0}});
        ASSERT_NE(E.xb_SysProp(3010, 0), 0) << E.xbx_LastErrorText();
        for (int i = 0; i < Records; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "R%05d", ids[std::size_t(i)]);
            AppendTexts({{"ID", id},
                         {"AMT", std::to_string(i % 97) + ".25"},
                         {"NAME", "name " + std::to_string(i)}});
        }
        ASSERT_NE(E.xb_SysProp(3011, 0), 0) << E.xbx_LastErrorText();
        E.xb_Close();
    }

    // A directory holding the loaded table as T.DBF, with a structural index
    // of the given tags (none: no index file).
    std::string Base(const std::string& name, const std::vector<std::string>& tags)
    {
        std::string dir = Dir + name + "/";
        std::filesystem::create_directory(dir);
        std::filesystem::copy_file(Dir + "LOADED.DBF", dir + "T.DBF");
        if (tags.empty())
            return dir;
        EXPECT_GT(E.xb_Use((dir + "T.DBF").c_str(), "", 2, 2), 0) << E.xbx_LastErrorText();
        for (const std::string& tag : tags)
            EXPECT_GT(E.xb_IndexTag("", tag.c_str(), Expression(tag), 0, 0, ""), 0) << E.xbx_LastErrorText();
        E.xb_Close();
        return dir;
    }

    static const char* Expression(const std::string& tag)
    {
        return tag == "IDAMT" ? "ID+STR(AMT,10,2)" : tag.c_str();
    }

    // Opens the table in the directory (mode 0 shared, 2 exclusive) as the
    // program opens a client, and checks it in full.
    Outcome Check(const std::string& dir, XBSHORT mode)
    {
        Outcome outcome;
        auto fault = [&](Outcome::Result kind, const std::string& why) {
            outcome.Kind = kind;
            outcome.Why = why;
            E.xb_CloseAll();
            return outcome;
        };
        std::string table = dir + "T.DBF";
        XBSHORT area = E.xb_Use(table.c_str(), "", mode, 2);
        int error = E.xbx_LastError();
        // The program keeps a table shut whose open warns of damage.
        if (area <= 0 || error == XBE_E_CORRUPT_DATA || error == XBE_E_CORRUPT_INDEX || error == XBE_E_IN_USE)
            return fault(Outcome::Refused, E.xbx_LastErrorText());
        if (E.xb_RecCount() != Records)
            return fault(Outcome::Damaged,
                         "the table counts " + std::to_string(E.xb_RecCount()) + " records");
        std::vector<Row> rows;
        for (int r = 1; r <= Records; ++r) {
            E.xb_Go(r);
            rows.push_back({Trim("ID"), Trim("AMT")});
        }
        for (XBSHORT order = 1; order <= XBSHORT(E.xb_SysProp(3000, 0)); ++order) {
            const std::string tag = E.xb_TagName(order);
            outcome.Tags.insert(tag);
            E.xb_SetOrder(order);
            std::vector<int> walked;
            for (E.xb_GoTop(); !E.xb_Eof(); E.xb_Skip(1)) {
                if (walked.size() > std::size_t(Records))
                    return fault(Outcome::Hung, "the walk of tag " + tag + " does not end");
                walked.push_back(E.xb_RecNo());
            }
            if (E.xbx_LastError() != XBE_OK)
                return fault(Outcome::Damaged, "tag " + tag + ": " + E.xbx_LastErrorText());
            std::vector<int> expected(Records);
            std::iota(expected.begin(), expected.end(), 1);
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                return SortKey(tag, rows[std::size_t(a - 1)]) < SortKey(tag, rows[std::size_t(b - 1)]);
            });
            if (walked != expected)
                return fault(Outcome::Damaged, "tag " + tag + " does not walk each record once in order");
            for (int r = 1; r <= Records; r += SeekEvery) {
                const Row& row = rows[std::size_t(r - 1)];
                std::string text = tag == "AMT" ? row.Amount : SortKey(tag, row);
                bool found = E.xb_Seek(text.c_str()) != 0;
                bool same = found && SortKey(tag, rows[std::size_t(E.xb_RecNo() - 1)]) == SortKey(tag, row);
                if (!same || (tag != "AMT" && E.xb_RecNo() != r))
                    return fault(Outcome::Damaged,
                                 "a seek in tag " + tag + " misses record " + std::to_string(r));
            }
        }
        E.xb_Close();
        return outcome;
    }

    // Checks the files left in a shared and in an exclusive open, each of
    // its own copy (the first open rolls back what the second would).
    void CheckBothOpens(const Files& files, Tally& tally, const std::set<std::string>& before,
                        const std::set<std::string>& after, const std::string& where)
    {
        for (XBSHORT mode : {XBSHORT(0), XBSHORT(2)}) {
            WriteFiles(files, Dir + "check/");
            tally.Add(Check(Dir + "check/", mode), before, after,
                      where + (mode == 0 ? ", shared" : ", exclusive"));
        }
    }

    struct Build {
        const char* What;
        std::vector<std::string> BaseTags;   // of the structural index before it
        std::vector<std::string> Arguments;  // of xbe_peer after the table and durable
        std::set<std::string> After;         // the tags after it
    };

    static std::vector<Build> Builds()
    {
        return {
                {"a compound tag added",
                 {"ID", "AMT"},
                 {"tag", "IDAMT", "ID+STR(AMT,10,2)"},
                 {"ID", "AMT", "IDAMT"}},
                {"a structural index made with a compound tag",
                 {},
                 {"tag", "IDAMT", "ID+STR(AMT,10,2)"},
                 {"IDAMT"}},
                {"a reindex", {"ID", "AMT", "IDAMT"}, {"reindex"}, {"ID", "AMT", "IDAMT"}},
        };
    }

    static std::vector<std::string> Command(const Build& build, const std::string& table)
    {
        std::vector<std::string> command {XBE_PEER_PATH, build.Arguments[0], table, "1"};
        command.insert(command.end(), build.Arguments.begin() + 1, build.Arguments.end());
        return command;
    }
};

// Stopped before each write: as before the build, or with the tag whole.
TEST_F(TagBuild, EveryStoppingPointLeavesTheTagWholeOrAbsent)
{
    for (const Build& build : Builds()) {
        SCOPED_TRACE(build.What);
        const std::string base = Base(std::string("stop-") + build.What, build.BaseTags);
        const std::set<std::string> before(build.BaseTags.begin(), build.BaseTags.end());
        Tally tally;
        long stop = 1;
        for (;; ++stop) {
            WriteFiles(ReadFiles(base), Dir + "run/");
            const bool finished = RunStopped(Command(build, Dir + "run/T.DBF"), stop);
            const Files left = ReadFiles(Dir + "run/");
            CheckBothOpens(left, tally, before, build.After, "stopped before write " + std::to_string(stop));
            if (finished || HasFailure())
                break;
        }
        EXPECT_EQ(tally.Damaged + tally.Hung + tally.Refused, 0) << tally.FirstFault;
        // The build that ran to its end left the new tag; most stops left none.
        EXPECT_GE(tally.After, 2);
        EXPECT_TRUE(tally.Before > 0 || before == build.After);
        std::printf("%s: %ld stopping points, %d opens: %d as before, %d as after, %d refused, %d silently "
                    "damaged, %d hung\n",
                    build.What, stop, tally.Runs, tally.Before, tally.After, tally.Refused, tally.Damaged,
                    tally.Hung);
    }
}

// Cut by a power cut after each event of a durable build, under both models.
TEST_F(TagBuild, EveryPowerCutLeavesTheTagWholeOrAbsent)
{
    for (const Build& build : Builds()) {
        SCOPED_TRACE(build.What);
        const Files base = ReadFiles(Base(std::string("cut-") + build.What, build.BaseTags));
        const std::set<std::string> before(build.BaseTags.begin(), build.BaseTags.end());
        WriteFiles(base, Dir + "run/");
        const std::string log = Dir + "writes.log";
        std::filesystem::remove(log);
        ASSERT_TRUE(RunStopped(Command(build, Dir + "run/T.DBF"), 0, log));
        const Recording run = ReadRecording(log);
        Tally tally;
        std::mt19937 random(70);
        for (std::size_t count = 0; count <= run.Events.size(); ++count)
            for (Model model : {Model::PerFile, Model::PerPage})
                CheckBothOpens(Cut(base, run, count, model, random), tally, before, build.After,
                               std::string(model == Model::PerFile ? "per file" : "per page") +
                                       ", after event " + std::to_string(count) + " of " +
                                       std::to_string(run.Events.size()));
        EXPECT_EQ(tally.Damaged + tally.Hung + tally.Refused, 0) << tally.FirstFault;
        EXPECT_GT(tally.After, 0);
        EXPECT_TRUE(tally.Before > 0 || before == build.After);
        std::printf("%s: %zu events, %d cuts, %d opens: %d as before, %d as after, %d refused, %d silently "
                    "damaged, %d hung\n",
                    build.What, run.Events.size(), 2 * int(run.Events.size() + 1), tally.Runs, tally.Before,
                    tally.After, tally.Refused, tally.Damaged, tally.Hung);
    }
}

// A group that makes the structural index anew and builds its tags is given
// up when one build fails, or when asked: the old index (or none) is back,
// the table stays open and usable, and the tags walk whole.
TEST_F(TagBuild, AGroupWhoseIndexBuildFailsLeavesTheOldIndex)
{
    struct Case {
        const char* What;
        std::vector<std::string> BaseTags;
        bool Fails;  // a build fails; else the group is given up
    };
    for (const Case& c :
         {Case {"a failed build", {"ID", "AMT"}, true}, Case {"given up", {"ID", "AMT"}, false},
          Case {"a failed build, no index before", {}, true}}) {
        SCOPED_TRACE(c.What);
        const std::string dir = Base(std::string("group-") + c.What, c.BaseTags);
        const Files before = ReadFiles(dir);
        ASSERT_GT(E.xb_Use((dir + "T.DBF").c_str(), "", 2, 2), 0) << E.xbx_LastErrorText();
        ASSERT_NE(E.xb_SysProp(3010, 0), 0) << E.xbx_LastErrorText();
        ASSERT_NE(E.xb_SysProp(3013, 0), 0) << E.xbx_LastErrorText();
        ASSERT_GT(E.xb_IndexTag("", "IDAMT", Expression("IDAMT"), 0, 0, ""), 0) << E.xbx_LastErrorText();
        if (c.Fails) {
            EXPECT_EQ(E.xb_IndexTag("", "BAD", "NOSUCHFIELD", 0, 0, ""), 0);
            EXPECT_EQ(E.xb_SysProp(3011, 0), 0);
            EXPECT_NE(std::string(E.xbx_LastErrorText()).find("given up"), std::string::npos)
                    << E.xbx_LastErrorText();
        } else {
            EXPECT_NE(E.xb_SysProp(3012, 0), 0) << E.xbx_LastErrorText();
        }
        // Still open: a record appended lands in the old index.
        EXPECT_EQ(E.xb_SysProp(3000, 0), XBPROP(c.BaseTags.size()));
        AppendTexts({{"ID", "R99999"}, {"AMT", "1.25"}});
        E.xb_Close();
        const Files after = ReadFiles(dir);
        EXPECT_EQ(after.count("T.CDX"), before.count("T.CDX"));
        EXPECT_EQ(after.at("T.DBF")->at(28), before.at("T.DBF")->at(28));
        ASSERT_GT(E.xb_Use((dir + "T.DBF").c_str(), "", 0, 2), 0) << E.xbx_LastErrorText();
        EXPECT_EQ(E.xb_RecCount(), Records + 1);
        for (XBSHORT order = 1; order <= XBSHORT(c.BaseTags.size()); ++order) {
            E.xb_SetOrder(order);
            std::set<int> walked;
            for (E.xb_GoTop(); !E.xb_Eof() && walked.size() <= std::size_t(Records + 1); E.xb_Skip(1))
                walked.insert(E.xb_RecNo());
            EXPECT_EQ(walked.size(), std::size_t(Records + 1)) << E.xb_TagName(order);
        }
        E.xb_Close();
    }
}

}  // namespace
