// The compound file: its header, the tag directory, tags created, replaced
// and dropped, and the pages they leave behind.

#include <fstream>
#include <iterator>

#include "platform/rtl/exceptions.h"
#include "tests/xbengine/cdx/cdxtesting.h"
#include "tests/xbengine/fixturefile.h"

namespace {

std::vector<Byte> ReadBytes(const String& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep the first argument from being parsed as a function declaration.
    return std::vector<Byte>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CdxIndexFileTest : public CdxScratch { };

TEST_F(CdxIndexFileTest, TagDefinitionsSurviveReopening)
{
    {
        auto file = CdxIndexFile::Create(
                std::make_unique<CdxFileStore>(Path("d.cdx"), CdxFileStore::Mode::Create));
        // The four definitions cover each key type; names are given in mixed case, and the Numeric
        // and Integer tags are given a length of 0.
        file->CreateTag({"zeta", "UPPER(NAME1)", "", CdxKeyType::Character, 40, false, false, false});
        file->CreateTag({"ALPHA", "ACCNO", "AMOUNT>0", CdxKeyType::Numeric, 0, false, false, true});
        file->CreateTag({"Mid_1", "DTOS(DATE)+ID", "", CdxKeyType::Character, 16, true, false, false});
        file->CreateTag({"KEY", "ID", "", CdxKeyType::Integer, 0, false, true, false});
    }
    auto file = CdxIndexFile::Open(std::make_unique<CdxFileStore>(Path("d.cdx"), CdxFileStore::Mode::Open));
    struct Expected {
        const char* Name;
        const char* Key;
        const char* For;
        int KeyLength;
        Byte Options;
        bool Descending;
    };
    // Names come back upper-cased and in creation order rather than sorted, Numeric and Integer
    // keys take lengths 8 and 4 whatever the definition gave, and only ALPHA, whose last flag is
    // set, is descending.
    const Expected expected[] = {
            {"ZETA", "UPPER(NAME1)", "", 40, 0x60, false},
            {"ALPHA", "ACCNO", "AMOUNT>0", 8, 0x68, true},
            {"MID_1", "DTOS(DATE)+ID", "", 16, 0x61, false},
            {"KEY", "ID", "", 4, 0x64, false},
    };
    auto tags = file->Tags();
    ASSERT_EQ(tags.size(), std::size(expected));
    for (std::size_t i = 0; i < tags.size(); ++i) {
        EXPECT_EQ(tags[i]->Name(), expected[i].Name);
        EXPECT_EQ(tags[i]->KeyExpression(), expected[i].Key);
        EXPECT_EQ(tags[i]->ForExpression(), expected[i].For);
        EXPECT_EQ(tags[i]->KeyLength(), expected[i].KeyLength);
        EXPECT_EQ(tags[i]->Options(), expected[i].Options);
        EXPECT_EQ(tags[i]->Descending(), expected[i].Descending);
    }
}

TEST_F(CdxIndexFileTest, HeadersAreLaidOutAsTheSampleFiles)
{
    // The sample's CALL_ID tag, made again: same directory and header bytes
    // wherever the format defines them.
    const String sample = FixturePath("foxprodb/calls.CDX");
    ASSERT_TRUE(FixtureReadable(sample));
    {
        auto file = CdxIndexFile::Create(
                std::make_unique<CdxFileStore>(Path("c.cdx"), CdxFileStore::Mode::Create));
        file->CreateTag({"CALL_ID", "call_id", "", CdxKeyType::Integer, 0, false, true, false});
    }
    const std::vector<Byte> ours = ReadBytes(Path("c.cdx")), theirs = ReadBytes(sample);
    // 0xC00 bytes cover every range compared below, the last of which ends at 0x808.
    ASSERT_GE(ours.size(), 0xC00u);
    auto same = [&](std::size_t from, std::size_t to) {
        return std::equal(ours.begin() + std::ptrdiff_t(from), ours.begin() + std::ptrdiff_t(to),
                          theirs.begin() + std::ptrdiff_t(from));
    };
    EXPECT_TRUE(same(0, 4)) << "directory root";
    EXPECT_TRUE(same(12, 16)) << "directory key length, options, signature";
    EXPECT_TRUE(same(502, 512)) << "directory expression lengths";
    EXPECT_TRUE(same(0x600, 0x604)) << "tag root";
    EXPECT_TRUE(same(0x600 + 12, 0x600 + 16)) << "tag key length, options, signature";
    EXPECT_TRUE(same(0x600 + 502, 0x600 + 512)) << "tag direction and expressions";
    EXPECT_TRUE(same(0x800, 0x808)) << "expression pool";
    // The directory leaf: one entry for CALL_ID at 0x600, packed 16/4/4.
    EXPECT_TRUE(same(0x400 + 14, 0x400 + 24)) << "directory leaf masks and widths";
    EXPECT_TRUE(same(0x400 + 24, 0x400 + 27)) << "directory entry";
    EXPECT_TRUE(same(0x5F9, 0x600)) << "directory key";
}

TEST_F(CdxIndexFileTest, ReplacedAndDroppedTagsGiveTheirPagesBack)
{
    auto file =
            CdxIndexFile::Create(std::make_unique<CdxFileStore>(Path("r.cdx"), CdxFileStore::Mode::Create));
    // KEEP holds 3000 integer keys, key i pointing to record i + 1, and must come through every
    // NAME round intact.
    CdxTag& keep = file->CreateTag({"KEEP", "ID", "", CdxKeyType::Integer, 0, false, false, false});
    std::vector<CdxKeyEntry> entries;
    for (std::int32_t i = 0; i < 3000; ++i)
        entries.push_back({CdxIntegerKey(i), std::uint32_t(i + 1)});
    keep.Build(entries);
    std::uint64_t size = 0;
    for (int round = 0; round < 5; ++round) {
        // Each round creates, fills and drops a NAME tag; the file length is taken after the first
        // build, so later rounds may grow it only by their tag headers.
        CdxTag& name = file->CreateTag({"NAME", "NAME", "", CdxKeyType::Character, 30, false, false, false});
        std::vector<CdxKeyEntry> names;
        for (std::uint32_t recNo = 1; recNo <= 3000; ++recNo)
            names.push_back({CdxCharacterKey(std::to_string(recNo * 7919 % 3001), 30), recNo});
        name.Build(names);
        if (round == 0)
            size = file->Store().Length();
        // Dropping matches the tag name without regard to case.
        ASSERT_TRUE(file->DropTag("name"));
    }
    // Four rounds follow the measurement, so the length may grow by 2 pages each, 2 * CdxPageSize
    // * 4 in all; any more would mean the dropped tags' key pages were not reused.
    EXPECT_EQ(file->Store().Length(), size + 2 * CdxPageSize * 4);  // only the new headers
    // A second drop finds nothing and returns false, and FindTag then gives null.
    EXPECT_FALSE(file->DropTag("NAME"));
    EXPECT_EQ(file->FindTag("NAME"), nullptr);
    auto reopened =
            CdxIndexFile::Open(std::make_unique<CdxFileStore>(Path("r.cdx"), CdxFileStore::Mode::Open));
    // After reopening, only KEEP is left in the directory, with all 3000 keys still listed.
    ASSERT_EQ(reopened->Tags().size(), 1u);
    CdxTag& again = *reopened->FindTag("KEEP");
    again.SetKeyType(CdxKeyType::Integer);
    EXPECT_EQ(CdxList(again).size(), 3000u);
}

// A tag rebuilt smaller frees the pages it no longer needs; rebuilt to its
// old size again, it takes them all back before the file grows.
TEST_F(CdxIndexFileTest, ATagRebuiltSmallerThenLargerReusesItsPages)
{
    auto file =
            CdxIndexFile::Create(std::make_unique<CdxFileStore>(Path("s.cdx"), CdxFileStore::Mode::Create));
    CdxTag& name = file->CreateTag({"NAME", "NAME", "", CdxKeyType::Character, 30, false, false, false});
    // Each build replaces the tag's keys with count scattered entries and checks that exactly
    // count come back.
    auto build = [&](std::uint32_t count) {
        std::vector<CdxKeyEntry> names;
        for (std::uint32_t recNo = 1; recNo <= count; ++recNo)
            names.push_back({CdxCharacterKey(std::to_string(recNo * 7919 % 3001), 30), recNo});
        name.Build(names);
        EXPECT_EQ(CdxList(name).size(), count);
    };
    build(3000);
    const std::uint64_t length = file->Store().Length();
    build(40);
    build(3000);
    // Shrinking to 40 keys frees pages, and growing back to 3000 must take them again before
    // appending, leaving the length as it was after the first build.
    EXPECT_EQ(file->Store().Length(), length);
}

TEST(CdxIndexFileRules, BadDefinitionsAreRefused)
{
    auto file = CdxIndexFile::Create(std::make_unique<CdxMemoryStore>());
    // Each definition breaks one rule: an empty name, a leading digit, eleven characters, a
    // hyphen, key length 0 or 241, an empty key expression, or key and filter expressions of 300
    // characters each; each must raise ERangeError and leave no tag behind.
    const CdxTagDefinition bad[] = {
            {"", "A", "", CdxKeyType::Character, 10},
            {"1ABC", "A", "", CdxKeyType::Character, 10},
            {"ELEVENCHARS", "A", "", CdxKeyType::Character, 10},
            {"A-B", "A", "", CdxKeyType::Character, 10},
            {"A", "A", "", CdxKeyType::Character, 0},
            {"A", "A", "", CdxKeyType::Character, 241},
            {"A", "", "", CdxKeyType::Character, 10},
            {"A", String(300, 'K'), String(300, 'F'), CdxKeyType::Character, 10},
    };
    for (const CdxTagDefinition& definition : bad)
        EXPECT_THROW(file->CreateTag(definition), ERangeError) << definition.Name;
    EXPECT_TRUE(file->Tags().empty());
    // The accepted definition sits at the edges: an underscore and a digit in the name, and a key
    // length of 240.
    EXPECT_NO_THROW(file->CreateTag({"A_1", "A", "", CdxKeyType::Character, 240}));
}

}  // namespace
