// A write or sync the disk refuses once (no space, an I/O error, a write
// cut short), at each write and sync of a call in turn: the call returns
// false and leaves the table as before it, or returns true and its change
// stays. After it, the same open appends once more, closes, and a fresh open
// finds every record and memo as the call left them, every tag walking each
// record once in key order and seeking each, and python3-dbfread agreeing.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "tests/xbengine/commandoutput.h"
#include "tests/xbengine/enginetest.h"
#include "tests/xbengine/tablesnapshot.h"

namespace {

namespace fs = std::filesystem;

constexpr XBSHORT Shared = 0, Exclusive = 2;
constexpr int Records = 40;
const char* const Kinds[] = {"nospace", "io", "short"};

// Prints, for each pair of tables, whether dbfread reads the same records,
// deleted marks, values and memos from both.
const char* CompareScript = R"(
import sys, dbfread
def listing(path):
    table = dbfread.DBF(path, encoding='cp1252', char_decode_errors='strict')
    rows = [('L',) + tuple(r.values()) for r in table.records]
    rows += [('D',) + tuple(r.values()) for r in table.deleted]
    return rows, table.header.numrecords
for at in range(1, len(sys.argv), 2):
    print(sys.argv[at], 'same' if listing(sys.argv[at]) == listing(sys.argv[at + 1]) else 'differs')
)";

// One call of an operation: true when the engine reports success.
using Step = std::function<bool(XbeBinding&)>;

struct Operation {
    const char* Name;
    XBSHORT Mode;
    // Prepares the sample before the operation (deletes, damages).
    std::function<void(const std::string& path)> Prepare;
    std::vector<Step> Steps;
};

// What the runs at every point of one operation and kind came to.
struct Tally {
    int Points = 0;
    int False = 0;
    int True = 0;
    int Damaged = 0;
    int TrueThenUndone = 0;
    int FalseButKept = 0;
};

std::string Image(XbeBinding& e, const char* name, const char* amount)
{
    std::string image(std::size_t(e.xb_RecSize()), ' ');
    image.replace(1, std::strlen(name), name);
    image.replace(25, 6, "city 9");
    image.replace(35 + 10 - std::strlen(amount), std::strlen(amount), amount);
    image.replace(45, 8, "20240315");
    image.replace(53 + 6 - 3, 3, "777");
    image.replace(59, 2, "C9");
    return image;
}

Step Call(std::function<bool(XbeBinding&)> call) { return call; }

// A post as the table layer makes one: a blank record appended, the whole
// record written over it, its memo, the locks released.
std::vector<Step> Post()
{
    return {Call([](XbeBinding& e) { return e.xb_AppendBlank() != 0; }), Call([](XbeBinding& e) {
                return e.xb_PutRecord(Image(e, "posted payment", "512.75").data()) != 0;
            }),
            Call([](XbeBinding& e) { return e.xb_Replace("TEXT", 3072, "the posted payment's note") != 0; }),
            Call([](XbeBinding& e) {
                e.xb_Unlock(0);
                return e.xbx_LastError() == 0;
            })};
}

// A post as the table layer makes one when a memo goes with the record: the
// whole in one group of writes, given up when a write in it fails.
std::vector<Step> GroupedPost()
{
    return {Call([](XbeBinding& e) {
        if (!e.xb_SysProp(XBE_PROP_BEGIN_GROUP, 0))
            return false;
        for (const Step& step : Post())
            if (!step(e)) {
                e.xb_SysProp(XBE_PROP_ABANDON_GROUP, 0);
                return false;
            }
        return e.xb_SysProp(XBE_PROP_END_GROUP, 0) != 0;
    })};
}

class FailedWrite : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Pristine = Dir + "pristine/";
        fs::create_directories(Pristine);
        ASSERT_TRUE(CreateSample(E, Pristine + "T", Records)) << E.xbx_LastErrorText();
        std::ofstream(Dir + "compare.py") << CompareScript;
    }

    void TearDown() override
    {
        ::unsetenv("XBE_FAIL_AT");
        EngineTest::TearDown();
    }

    static void CopyTable(const std::string& from, const std::string& to)
    {
        fs::create_directories(to);
        for (const char* ext : {".DBF", ".FPT", ".CDX"})
            if (fs::exists(from + "T" + ext))
                fs::copy_file(from + "T" + ext, to + "T" + ext, fs::copy_options::overwrite_existing);
    }

    // The record appended once more after the operation.
    static bool AppendOnceMore(XbeBinding& e)
    {
        return e.xb_AppendBlank() != 0 && e.xb_PutRecord(Image(e, "appended after", "1.50").data()) != 0;
    }

    // The table at dir, opened afresh: its records, memos and walks; Warning
    // is what the open reported.
    TableSnapshot Fresh(const std::string& dir, int& warning)
    {
        E.xb_CloseAll();
        EXPECT_GT(E.xb_Use((dir + "T").c_str(), "", Exclusive, 2), 0) << dir << ": " << E.xbx_LastErrorText();
        warning = E.xbx_LastError();
        TableSnapshot snapshot = Snapshot(E);
        return snapshot;
    }

    // Every tag of the open table walks each record once, in key order, and
    // a seek of each record's key in a tag of text finds a record with it.
    void ExpectWholeTags(const TableSnapshot& snapshot, const std::string& where)
    {
        const int count = int(snapshot.Images.size());
        for (XBSHORT order = 1; std::string(E.xb_TagName(order)) != ""; ++order) {
            const std::string tag = E.xb_TagName(order);
            const KeyField key = KeyOf(tag);
            E.xb_SetOrder(order);
            std::vector<int> walk;
            std::vector<std::string> keys;
            for (E.xb_GoTop(); !E.xb_Eof() && int(walk.size()) <= count; E.xb_Skip(1)) {
                walk.push_back(E.xb_RecNo());
                keys.push_back(key.Of(snapshot.Images[std::size_t(walk.back() - 1)]));
            }
            EXPECT_EQ(Sorted(walk), OneToN(count)) << where << ", tag " << tag;
            EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << where << ", tag " << tag;
            if (!key.Text)
                continue;
            for (const std::string& text : keys) {
                const std::string trimmed = text.substr(0, text.find_last_not_of(' ') + 1);
                EXPECT_TRUE(E.xb_Seek(trimmed.c_str()) && !E.xb_Eof())
                        << where << ", tag " << tag << ": " << text;
                EXPECT_EQ(key.Of(snapshot.Images[std::size_t(E.xb_RecNo() - 1)]), text)
                        << where << ", tag " << tag;
            }
        }
        E.xb_SetOrder(0);
    }

    // Where a tag's key lies in the sample's record image; keys of the
    // sample's tags order as these bytes do.
    struct KeyField {
        std::size_t Offset, Width;
        bool Text;
        bool Upper = false;
        std::string Of(const std::string& image) const
        {
            std::string key = image.substr(Offset, Width);
            if (Upper)
                std::transform(key.begin(), key.end(), key.begin(),
                               [](unsigned char c) { return char(std::toupper(c)); });
            return key;
        }
    };
    static KeyField KeyOf(const std::string& tag)
    {
        static const std::map<std::string, KeyField> fields = {
                {"NAME", {1, 24, true}},        {"CITY", {25, 10, true}}, {"AMOUNT", {35, 10, false}},
                {"DAY", {45, 8, false}},        {"NUM", {53, 6, false}},  {"CODE", {59, 4, true}},
                {"UPNAME", {1, 24, true, true}}};
        auto found = fields.find(tag);
        EXPECT_NE(found, fields.end()) << tag;
        return found == fields.end() ? KeyField {0, 0, false} : found->second;
    }

    // Runs the operation with the disk refusing at point `at` (0: never),
    // then appends once more and closes. The index of the step that
    // returned false (-1 when none did); Fired: the refusal happened.
    int Run(const Operation& op, const std::string& dir, int at, const char* kind, bool& fired)
    {
        CopyTable(Pristine, dir);
        if (op.Prepare)
            op.Prepare(dir + "T");
        E.xb_CloseAll();
        EXPECT_GT(E.xb_Use((dir + "T").c_str(), "", op.Mode, 2), 0) << E.xbx_LastErrorText();
        if (at > 0)
            ::setenv("XBE_FAIL_AT", (std::to_string(at) + " " + kind).c_str(), 1);
        int failed = -1;
        for (std::size_t i = 0; i < op.Steps.size() && failed < 0; ++i) {
            if (!op.Steps[i](E))
                failed = int(i);
            else
                // A step that succeeded may only say that its flush failed.
                EXPECT_TRUE(E.xbx_LastError() == 0 || E.xbx_LastError() == XBE_E_NOT_FLUSHED)
                        << "step " << i << " succeeded with " << E.xbx_LastErrorText();
        }
        const char* state = std::getenv("XBE_FAIL_AT");
        fired = state && std::string(state) == "done";
        ::unsetenv("XBE_FAIL_AT");
        EXPECT_TRUE(AppendOnceMore(E)) << dir << ": " << E.xbx_LastErrorText();
        E.xb_CloseAll();
        return failed;
    }

    // The scratch folder of an operation's runs.
    static std::string Folder(const Operation& op)
    {
        std::string name = op.Name;
        std::replace_if(
                name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
        return name;
    }

    // The fault-free run, with the table as the disk holds it after each
    // step (and before the first) plus the record appended once more.
    std::vector<std::string> References(const Operation& op)
    {
        const std::string base = Dir + Folder(op) + "/ref/";
        CopyTable(Pristine, base + "0/");
        if (op.Prepare)
            op.Prepare(base + "0/T");
        E.xb_CloseAll();
        EXPECT_GT(E.xb_Use((base + "0/T").c_str(), "", op.Mode, 2), 0) << E.xbx_LastErrorText();
        std::vector<std::string> states;
        for (std::size_t i = 0; i <= op.Steps.size(); ++i) {
            if (i > 0) {
                EXPECT_TRUE(op.Steps[i - 1](E)) << op.Name << " step " << i << ": " << E.xbx_LastErrorText();
            }
            states.push_back(base + std::to_string(i + 1) + "/");
            CopyTable(base + "0/", states.back());
        }
        E.xb_CloseAll();
        for (const std::string& state : states) {
            EXPECT_GT(E.xb_Use((state + "T").c_str(), "", op.Mode, 2), 0) << E.xbx_LastErrorText();
            EXPECT_TRUE(AppendOnceMore(E)) << state << ": " << E.xbx_LastErrorText();
            E.xb_CloseAll();
        }
        return states;
    }

    // Sweeps every point of every kind; the tallies by kind.
    std::map<std::string, Tally> Sweep(const Operation& op)
    {
        std::map<std::string, Tally> tallies;
        const std::vector<std::string> states = References(op);
        std::vector<TableSnapshot> expected;
        std::vector<int> warnings;
        for (const std::string& state : states) {
            int warning = 0;
            expected.push_back(Fresh(state, warning));
            warnings.push_back(warning);
        }
        E.xb_CloseAll();
        std::string pairs;
        for (const char* kind : Kinds) {
            Tally& tally = tallies[kind];
            for (int at = 1;; ++at) {
                const std::string dir = Dir + Folder(op) + "/" + kind + std::to_string(at) + "/";
                const std::string where = std::string(op.Name) + ", " + kind + " at " + std::to_string(at);
                SCOPED_TRACE(where);
                bool fired = false;
                const int failed = Run(op, dir, at, kind, fired);
                if (!fired) {
                    EXPECT_EQ(failed, -1) << E.xbx_LastErrorText();
                    break;
                }
                ++tally.Points;
                ++(failed < 0 ? tally.True : tally.False);
                // A failed step leaves the table as before it; with none, every step's change stays.
                const std::size_t want = failed < 0 ? op.Steps.size() : std::size_t(failed);
                int warning = 0;
                TableSnapshot got = Fresh(dir, warning);
                const bool asWanted =
                        got.Images == expected[want].Images && got.Memos == expected[want].Memos;
                if (!asWanted) {
                    const std::size_t other = failed < 0 ? 0 : want + 1;
                    const bool isOther =
                            got.Images == expected[other].Images && got.Memos == expected[other].Memos;
                    ++(!isOther ? tally.Damaged : failed < 0 ? tally.TrueThenUndone : tally.FalseButKept);
                    ADD_FAILURE() << (failed < 0 ? "true" : "false at step " + std::to_string(failed))
                                  << ": the table is not as the call left it";
                }
                EXPECT_EQ(warning, warnings[want]) << E.xbx_LastErrorText();
                if (warnings[want] == 0)
                    ExpectWholeTags(got, where);
                E.xb_CloseAll();
                pairs += " " + dir + "T.DBF " + states[want] + "T.DBF";
            }
        }
        const std::string compared =
                CommandOutput("/usr/bin/python3 " + Dir + "compare.py" + pairs + " 2>&1");
        EXPECT_EQ(compared.find("differs"), std::string::npos) << compared;
        EXPECT_EQ(compared.find("Traceback"), std::string::npos) << compared;
        return tallies;
    }

    void Report(const Operation& op, const std::map<std::string, Tally>& tallies)
    {
        for (const auto& [kind, t] : tallies) {
            std::printf("%-28s %-8s points %3d  false %3d  true %3d  damaged %d  true-then-undone %d  "
                        "false-but-kept %d\n",
                        op.Name, kind.c_str(), t.Points, t.False, t.True, t.Damaged, t.TrueThenUndone,
                        t.FalseButKept);
            EXPECT_GT(t.Points, 0) << op.Name << " " << kind;
        }
    }

    void SweepAndReport(const Operation& op) { Report(op, Sweep(op)); }

    std::string Pristine;
};

// Overwrites record n (from 1) of the DBF at path from its first byte.
void OverwriteRecord(const std::string& path, int n, const std::string& bytes)
{
    std::fstream dbf(path + ".DBF", std::ios::binary | std::ios::in | std::ios::out);
    unsigned char head[12] = {};
    dbf.read(reinterpret_cast<char*>(head), sizeof head);
    const int header = head[8] | head[9] << 8, length = head[10] | head[11] << 8;
    dbf.seekp(header + (n - 1) * length);
    dbf.write(bytes.data(), std::streamsize(bytes.size()));
}

// Every tenth record delete-marked.
void DeleteEveryTenth(const std::string& path)
{
    for (int n = 1; n <= Records; n += 10)
        OverwriteRecord(path, n, "*");
}

// Record 7 made zero bytes amid the records, as an older build left them.
void DamageARecord(const std::string& path) { OverwriteRecord(path, 7, std::string(73, '\0')); }

// The sample without its index: appends and writes go without the journal.
void DropTheIndex(const std::string& path)
{
    fs::remove(path + ".CDX");
    std::fstream dbf(path + ".DBF", std::ios::binary | std::ios::in | std::ios::out);
    dbf.seekp(28);
    dbf.put('\0');
}

TEST_F(FailedWrite, APostInAnExclusiveOpen)
{
    SweepAndReport({"post, exclusive", Exclusive, nullptr, Post()});
}

TEST_F(FailedWrite, APostInASharedOpen) { SweepAndReport({"post, shared", Shared, nullptr, Post()}); }

TEST_F(FailedWrite, APostAsOneGroupOfWrites)
{
    SweepAndReport({"grouped post, exclusive", Exclusive, nullptr, GroupedPost()});
    SweepAndReport({"grouped post, shared", Shared, nullptr, GroupedPost()});
}

TEST_F(FailedWrite, APostWithoutAnIndex)
{
    SweepAndReport({"post, exclusive, no index", Exclusive, DropTheIndex, Post()});
    SweepAndReport({"post, shared, no index", Shared, DropTheIndex, Post()});
}

TEST_F(FailedWrite, AMemoWrite)
{
    for (XBSHORT mode : {Exclusive, Shared})
        SweepAndReport({mode == Exclusive ? "memo, exclusive" : "memo, shared",
                        mode,
                        nullptr,
                        {Call([](XbeBinding& e) {
                            e.xb_Go(5);
                            return e.xb_Replace("TEXT", 3072, std::string(900, 'm').c_str()) != 0;
                        })}});
}

TEST_F(FailedWrite, AnAppendFieldByField)
{
    std::vector<Step> steps = {Call([](XbeBinding& e) { return e.xb_AppendBlank() != 0; })};
    for (auto [field, text] : {std::pair<const char*, const char*> {"NAME", "field by field"},
                               {"CITY", "city 3"},
                               {"AMOUNT", "42.10"},
                               {"DAY", "20240601"},
                               {"NUM", "5"},
                               {"CODE", "C7"},
                               {"TEXT", "a note typed last"}})
        steps.push_back(Call([field, text](XbeBinding& e) {
            return e.xb_Replace(field, field == std::string("TEXT") ? 3072 : 1024, text) != 0;
        }));
    SweepAndReport({"append field by field", Exclusive, nullptr, steps});
}

// A commit whose flush the disk refuses, at each of its syncs in turn: the
// record it wrote stays, the call succeeds and says so once, and the record is
// in the table once.
TEST_F(FailedWrite, ACommitWhoseFlushFailsKeepsTheRecordAndSaysSo)
{
    int told = 0;
    for (int at = 1;; ++at) {
        SCOPED_TRACE("sync refused at " + std::to_string(at));
        const std::string dir = Dir + "commit/" + std::to_string(at) + "/";
        CopyTable(Pristine, dir);
        E.xb_CloseAll();
        ASSERT_GT(E.xb_Use((dir + "T").c_str(), "", Exclusive, 2), 0) << E.xbx_LastErrorText();
        const XBLONG before = E.xb_RecCount();
        ASSERT_NE(E.xb_AppendBlank(), 0);
        ASSERT_NE(E.xb_Replace("NAME", 1024, "flushed or not"), 0);
        ::setenv("XBE_FAIL_AT", (std::to_string(at) + " io").c_str(), 1);
        const bool committed = E.xb_Commit() != 0;
        const int error = E.xbx_LastError();
        const char* state = std::getenv("XBE_FAIL_AT");
        const bool fired = state && std::string(state) == "done";
        ::unsetenv("XBE_FAIL_AT");
        if (!fired) {
            EXPECT_TRUE(committed);
            EXPECT_EQ(error, 0);
            E.xb_CloseAll();
            break;
        }
        EXPECT_TRUE(committed) << E.xbx_LastErrorText();
        EXPECT_EQ(error, XBE_E_NOT_FLUSHED);
        told += error == XBE_E_NOT_FLUSHED;
        // Told once: the next call starts without the note.
        E.xb_GoTop();
        EXPECT_EQ(E.xbx_LastError(), 0);
        E.xb_CloseAll();
        ASSERT_GT(E.xb_Use((dir + "T").c_str(), "", Exclusive, 2), 0) << E.xbx_LastErrorText();
        EXPECT_EQ(E.xb_RecCount(), before + 1);
        E.xb_CloseAll();
    }
    EXPECT_GT(told, 0);
}

TEST_F(FailedWrite, ATagBuild)
{
    SweepAndReport({"IndexTag", Exclusive, nullptr, {Call([](XbeBinding& e) {
                        return e.xb_IndexTag("", "UPNAME", "UPPER(NAME)", 0, 0, "") > 0;
                    })}});
}

TEST_F(FailedWrite, APack)
{
    SweepAndReport(
            {"Pack", Exclusive, DeleteEveryTenth, {Call([](XbeBinding& e) { return e.xb_Pack() != 0; })}});
}

TEST_F(FailedWrite, AReindexOverADamagedRecord)
{
    SweepAndReport({"Reindex, damaged record", Exclusive, DamageARecord, {Call([](XbeBinding& e) {
                        return e.xb_Reindex() != 0;
                    })}});
}

// The disk refuses a write and then everything after it, the rollback's
// writes too: the call fails, the open takes no more writes, and the next
// open refuses the table naming the damage while the disk refuses still,
// then, with writes taken again, rolls the change back.
TEST_F(FailedWrite, ARollbackTheDiskRefusesStopsTheOpenAndTheNextOpenUndoesTheChange)
{
    int warning = 0;
    const TableSnapshot before = Fresh(Pristine, warning);
    E.xb_CloseAll();
    const std::string text = std::string(700, 'r');
    bool broken = false;
    for (int at = 1; at < 40 && !broken; ++at) {
        const std::string dir = Dir + "broken" + std::to_string(at) + "/";
        SCOPED_TRACE(dir);
        CopyTable(Pristine, dir);
        ASSERT_GT(E.xb_Use((dir + "T").c_str(), "", Exclusive, 2), 0) << E.xbx_LastErrorText();
        E.xb_Go(5);
        ::setenv("XBE_FAIL_AT", (std::to_string(at) + " io 100000").c_str(), 1);
        const bool written = E.xb_Replace("TEXT", 3072, text.c_str()) != 0;
        const std::string error = E.xbx_LastErrorText();
        ASSERT_FALSE(written) << "the disk refuses everything from point " << at;
        broken = error.find("could not be undone") != std::string::npos;
        if (!broken) {
            ::unsetenv("XBE_FAIL_AT");
            E.xb_CloseAll();
            continue;
        }
        EXPECT_EQ(E.xbx_LastError(), XBE_E_CORRUPT_DATA);
        EXPECT_FALSE(E.xb_Replace("NAME", 1024, "any other")) << "the open writes nothing more";
        EXPECT_NE(std::string(E.xbx_LastErrorText()).find("takes no more writes"), std::string::npos)
                << E.xbx_LastErrorText();
        E.xb_CloseAll();
        EXPECT_EQ(E.xb_Use((dir + "T").c_str(), "", Exclusive, 2), 0);
        EXPECT_EQ(E.xbx_LastError(), XBE_E_CORRUPT_DATA);
        EXPECT_NE(std::string(E.xbx_LastErrorText()).find("The table is damaged"), std::string::npos)
                << E.xbx_LastErrorText();
        ::unsetenv("XBE_FAIL_AT");
        const TableSnapshot after = Fresh(dir, warning);
        EXPECT_EQ(warning, 0) << E.xbx_LastErrorText();
        EXPECT_EQ(after.Images, before.Images);
        EXPECT_EQ(after.Memos, before.Memos);
        ExpectWholeTags(after, dir);
        E.xb_CloseAll();
    }
    EXPECT_TRUE(broken) << "no point leaves a change the disk does not let roll back";
}

}  // namespace
