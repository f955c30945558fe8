// Creating tables through the layer, copying their structure, and file-level
// operations, on real files.

#include <filesystem>
#include <fstream>

#include "platform/db/field.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/sharelocks.h"
#include "platform/rtl/stringlist.h"
#include "tables/droerror.h"
#include "tables/enginelibrary.h"
#include "tests/support/tablefixture.h"

namespace {

// One table to build: its name, a pointer to a field layout that several entries may share, and
// tag names. Each tag is both the tag's name and its key field, so every entry in Tags must also
// name a field.
struct Schema {
    const char* Name;
    const std::vector<FieldLayout>* Fields;
    std::vector<String> Tags;
};

class CreateTest : public TableTest {
protected:
    // Creates Name through the layer's creation protocol, then its tags.
    void Create(const String& Name, const std::vector<FieldLayout>& Fields,
                const std::vector<String>& Tags = {})
    {
        // DefineTable writes only the data file. Tags are added afterwards on an exclusive open,
        // in the order given, and the close makes the compound index visible to later opens.
        TDaroruTable* maker = Table(Name);
        DefineTable(maker, Dir + Name, Fields);
        // A table without tags is never reopened here, so its Exclusive setting is left as Table()
        // gave it.
        if (Tags.empty())
            return;
        maker->SetExclusive(WordTrue);
        maker->Open();
        for (const String& tag : Tags)
            maker->IndexTag("", tag, tag, 0, false, "");
        maker->Close();
    }
};

// Each schema is created, reopened and compared against its layout: fields by 1-based position,
// type letter, width and decimals, then tags in creation order.
TEST_F(CreateTest, ProgramSchemasComeBackFieldByFieldAndTagByTag)
{
    const std::vector<FieldLayout> print = {
            {"LINE", 'N', 5, 0}, {"TEXT", 'C', 80, 0}, {"AMOUNT", 'N', 12, 2}};
    const std::vector<Schema> schemas = {
            {"CLIENT", &ClientSchema, {}},
            {"EMPLOYEE", &EmployeeSchema, {"ID", "NAME1", "LAST"}},
            {"TOTTRANS", &TransactionSchema, {"ACCNO", "DESCR", "PAYEE", "NUMBER", "EMP_ID", "DATE"}},
            {"CLIENTLIST", &ClientListSchema, {"ID", "NAME"}},
            {"PRINT", &print, {}},
    };
    for (const Schema& s : schemas) {
        SCOPED_TRACE(s.Name);
        Create(s.Name, *s.Fields, s.Tags);
        TDaroruTable* t = Table(s.Name);
        t->Open();
        // ASSERT stops this schema before the per-field loop can index past a short or long field
        // list.
        ASSERT_EQ(t->DaroruFieldCount(), static_cast<int>(s.Fields->size()));
        for (size_t i = 0; i < s.Fields->size(); ++i) {
            const FieldLayout& f = (*s.Fields)[i];
            EXPECT_EQ(t->FieldName(static_cast<int>(i) + 1), f.Name);
            EXPECT_EQ(t->FieldType(f.Name), String(1, f.Type));
            // Width is not compared for 'D' fields; their type and decimals still must match.
            if (f.Type != 'D') {
                EXPECT_EQ(t->FieldWidth(f.Name), f.Width);
            }
            EXPECT_EQ(t->FieldDecimals(f.Name), f.Decimals);
        }
        TStringList names;
        t->GetIndexNames(&names);
        ASSERT_EQ(names.Count(), static_cast<int>(s.Tags.size()));
        for (size_t i = 0; i < s.Tags.size(); ++i) {
            EXPECT_EQ(names[static_cast<int>(i)], s.Tags[i]);
            const TIndexDef* def = t->IndexDefs()->Find(s.Tags[i]);
            EXPECT_EQ(def->Fields(), s.Tags[i]);
            EXPECT_FALSE(def->Options().Contains(ixNonMaintained));
            // Tag areas are 1-based in creation order, e.g. for TOTTRANS, "ACCNO" is area 1 and
            // "DATE" is area 6.
            EXPECT_EQ(t->TagArea(s.Tags[i]), static_cast<int>(i) + 1);
        }
        t->Close();
    }
    // The data file is one an independent reader accepts.
    EXPECT_TRUE(ReadBack("CLIENTLIST.DBF").empty());
}

TEST_F(CreateTest, ReindexAfterTheIndexFileIsGoneAndPackAfterIndexOpen)
{
    Create("EMPLOYEE", EmployeeSchema, {"ID", "NAME1", "LAST"});
    AppendImages("EMPLOYEE.DBF",
                 {Image(EmployeeSchema, {"E2", "Bob"}), Image(EmployeeSchema, {"E1", "Ann"})});
    // Records were appended straight into the data file and the index was deleted, so the table
    // opens with no tags (TagArea gives 0) and the rebuild must index both existing records.
    ASSERT_TRUE(DeleteFile(Dir + "EMPLOYEE.CDX"));
    TDaroruTable* t = Table("EMPLOYEE");
    t->SetExclusive(WordTrue);
    t->Open();
    EXPECT_EQ(t->TagArea("ID"), 0);
    for (const char* tag : {"ID", "NAME1", "LAST"})
        t->IndexTag("", tag, tag, 0, false, "");
    t->Close();
    t->Open();
    // IndexOpen on the compound file reports its three tags; the current order stays at LAST.
    EXPECT_EQ(t->IndexOpen(Dir + "EMPLOYEE.CDX"), 3) << "a compound file leaves the order alone";
    EXPECT_EQ(t->IndexName(), "LAST");
    // A missing index file raises an error whose second line, after \r, names the file.
    EXPECT_EQ(MessageOf([&] { t->IndexOpen(Dir + "NONE.CDX"); }),
              "Index file does not exist.\rFile: " + Dir + "NONE.CDX");
    // Under ID order, E1 comes first even though it was appended after E2.
    t->SetOrder(t->TagArea("ID"));
    EXPECT_EQ(t->IndexName(), "ID");
    t->First();
    EXPECT_EQ(t->GetTrimString("ID"), "E1");
    // Pack drops the deleted E1; the Seek that follows shows the ID tag still finds E2 after the
    // pack.
    t->Delete();
    t->Pack();
    EXPECT_EQ(t->RecCount(), 1);
    EXPECT_TRUE(t->Seek("E2"));
    EXPECT_EQ(t->FieldByName("NAME1")->AsString(), "Bob");
}

// Outside a CreateNew...CreateExec bracket, both calls are refused. A name is rejected if it
// starts with a digit, starts with an underscore, or is empty. CreateExec ends the bracket, and
// the accepted lowercase name reads back in capitals.
TEST_F(CreateTest, CreationProtocolChecks)
{
    TDaroruTable* t = Table("X");
    EXPECT_EQ(MessageOf([&] { t->CreateField("A", "C", 1, 0); }), "Must call CreateNew before CreateField");
    EXPECT_EQ(MessageOf([&] { t->CreateExec(); }), "Must call CreateNew before CreateExec");
    ASSERT_TRUE(t->CreateNew(Dir + "NAMES", 2, 1));
    for (const char* bad : {"1ST", "_X", ""})
        EXPECT_EQ(MessageOf([&] { t->CreateField(bad, "C", 5, 0); }),
                  "Invalid field name. Field names must begin with a letter")
                << bad;
    t->CreateField("lower", "C", 5, 0);
    t->CreateExec();
    EXPECT_EQ(MessageOf([&] { t->CreateField("B", "C", 1, 0); }), "Must call CreateNew before CreateField");
    TDaroruTable* reader = Table("NAMES");
    reader->Open();
    EXPECT_EQ(reader->FieldName(1), "LOWER");
}

TEST_F(CreateTest, CreateNewResolvesItsDirectory)
{
    // A directory without its trailing separator, and a bare file name.
    TDaroruTable* t = Table("A");
    // DatabaseName lacks its trailing separator, yet the bare "BARE" still lands directly in Dir.
    t->SetDatabaseName(ExcludeTrailingPathDelimiter(Dir));
    ASSERT_TRUE(t->CreateNew("BARE", 2, 1));
    t->CreateField("A", "C", 3, 0);
    t->CreateExec();
    EXPECT_TRUE(FileExists(Dir + "BARE.DBF"));

    // A directory of its own wins over DatabaseName.
    ASSERT_TRUE(ForceDirectories(Dir + "sub/"));
    // A name carrying its own directory ignores DatabaseName entirely, so nothing is written to
    // Dir.
    ASSERT_TRUE(t->CreateNew(Dir + "sub/INSUB", 2, 1));
    t->CreateField("A", "C", 3, 0);
    t->CreateExec();
    EXPECT_TRUE(FileExists(Dir + "sub/INSUB.DBF"));
    EXPECT_FALSE(FileExists(Dir + "INSUB.DBF"));
}

TEST_F(CreateTest, CreateNewKeepsLongPaths)
{
    TDaroruTable* t = Table("A");
    // A path far longer than the engine's old name buffers.
    String deep = Dir;
    for (int i = 0; i < 8; ++i)
        deep += "a-rather-long-directory-name-" + std::to_string(i) + "/";
    std::filesystem::create_directories(deep);
    ASSERT_GT(deep.size(), 200u);
    ASSERT_TRUE(t->CreateNew(deep + "LONG", 2, 1));
    t->CreateField("A", "C", 3, 0);
    t->CreateExec();
    EXPECT_TRUE(FileExists(deep + "LONG.DBF"));
}

TEST_F(CreateTest, TargetInUseIsRefusedAndKept)
{
    Create("BUSY", ClientListSchema);
    AppendImages("BUSY.DBF", {Image(ClientListSchema, {"C1", "Kept"})});
    TDaroruTable* open = Table("BUSY");
    // BUSY stays open shared for the rest of the test, which is what makes the later create and
    // delete calls collide with it.
    open->Open();
    TDaroruTable* maker = Table("OTHER");
    const String inUse = "Table is in use.\rFile: " + Dir + "BUSY.DBF";
    // The server refuses without saying why.
    if (ThroughServer())
        EXPECT_FALSE(maker->CreateNew(Dir + "BUSY", 2, 1));
    else
        EXPECT_EQ(MessageOf([&] { maker->CreateNew(Dir + "BUSY", 2, 1); }), inUse);
    // maker only had a CreateNew refused, so its DeleteTable finds nothing to remove and raises
    // nothing.
    EXPECT_EQ(MessageOf([&] { maker->DeleteTable(); }), "no error") << "a missing table is nothing to refuse";
    TDaroruTable* deleter = Table("BUSY");
    // Direct access refuses with the same in-use message as the create; through the server only a
    // generic delete failure is reported.
    EXPECT_EQ(MessageOf([&] { deleter->DeleteTable(); }),
              ThroughServer() ? "Unable to delete table.\rFile: " + Dir + "BUSY.DBF" : inUse);
    open->Close();
    // After both refusals the one record is intact, its two unset fields blank.
    EXPECT_EQ(ReadBack("BUSY.DBF"), std::vector<String> {"C1|Kept||"});
}

TEST_F(CreateTest, DeleteTableRemovesTheTableAndItsCompanions)
{
    Create("GONE", ClientListSchema, {"ID"});
    // A memo file is written by hand so that DeleteTable has a companion to remove even though the
    // schema has no memo field.
    std::ofstream(Dir + "GONE.FPT") << "memo";
    TDaroruTable* t = Table("GONE");
    t->Open();
    // Deleting an open table closes it first, then removes the data, memo and index files.
    t->DeleteTable();
    EXPECT_FALSE(t->Active());
    for (const char* ext : {".DBF", ".FPT", ".CDX"})
        EXPECT_FALSE(FileExists(Dir + "GONE" + ext)) << ext;
}

TEST_F(CreateTest, StructureCopies)
{
    Create("SRC", ClientListSchema, {"ID"});
    AppendImages("SRC.DBF", {Image(ClientListSchema, {"C1", "One"})});
    TDaroruTable* src = Table("SRC");
    // CopyStructure returns -1 here and reopens nothing; the copy has the fields but none of SRC's
    // records.
    EXPECT_EQ(src->CopyStructure(Dir + "EMPTYCOPY"), -1);
    EXPECT_FALSE(src->Active()) << "a closed table is closed again";
    EXPECT_TRUE(ReadBack("EMPTYCOPY.DBF").empty());

    // The extended copy describes the source with one record per field: name, type, width and
    // decimals.
    EXPECT_TRUE(src->CopyStructureExtended(Dir + "STRUCT"));
    EXPECT_EQ(ReadBack("STRUCT.DBF"),
              (std::vector<String> {"ID|C|8|0", "NAME|C|40|0", "PATH|C|60|0", "YEAR|C|2|0"}));

    TDaroruTable* made = Table("MADE");
    // CreateFrom rebuilds a table from that description, so the 60-wide PATH survives the round
    // trip.
    EXPECT_EQ(made->CreateFrom(Dir + "MADE", Dir + "STRUCT.DBF", 2), -1);
    made->Open();
    EXPECT_EQ(made->DaroruFieldCount(), 4);
    EXPECT_EQ(made->FieldWidth("PATH"), 60);
    // A missing description file stacks two reasons above the file line.
    EXPECT_EQ(MessageOf([&] { made->CreateFrom(Dir + "X", Dir + "NONE.DBF", 2); }),
              "Table does not exist.\rFile or directory does not exist.\rFile: " + Dir + "NONE.DBF");
}

TEST_F(CreateTest, EmptyTableLeavesTheTableAsItWasFound)
{
    Create("FULL", ClientListSchema);
    AppendImages("FULL.DBF", {Image(ClientListSchema, {"C1"}), Image(ClientListSchema, {"C2"})});
    TDaroruTable* t = Table("FULL");
    t->Open();
    // On an open shared table, EmptyTable removes every record but leaves the table open and
    // shared; on a closed table it leaves it closed.
    t->EmptyTable();
    EXPECT_TRUE(t->Active());
    EXPECT_FALSE(t->Exclusive());
    EXPECT_EQ(t->RecCount(), 0);
    t->Close();
    t->EmptyTable();
    EXPECT_FALSE(t->Active());
    EXPECT_TRUE(ReadBack("FULL.DBF").empty());
}

TEST_F(CreateTest, FileNamesAndExtensions)
{
    TDaroruTable* t = Table("PLAIN");
    // With no type set, the full name is DatabaseName plus the table name and .DBF; each table
    // type then brings its own index and memo extensions.
    EXPECT_EQ(t->GetFullTableName(), Dir + "PLAIN.DBF");
    const std::vector<std::tuple<TDaroruTableType, const char*, const char*>> kinds = {
            {ttSXNTX, ".NTX", ".DBT"}, {ttSXFOX, ".CDX", ".FPT"}, {ttSXNSX, ".NSX", ".SMT"}};
    for (const auto& [type, index, memo] : kinds) {
        t->SetTableType(type);
        EXPECT_EQ(t->GetIndexExt(), index);
        EXPECT_EQ(t->GetMemoExt(), memo);
    }
}

}  // namespace
