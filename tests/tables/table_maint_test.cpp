// Packing, zapping, recalling, direct writes, memo data and the refresh of open
// tables when an engine setting changes.

#include <fstream>
#include <iterator>

#include "platform/classes/datamodule.h"
#include "platform/db/datasource.h"
#include "platform/db/fieldkinds.h"
#include "platform/rtl/datetime.h"
#include "tables/droenv.h"
#include "tables/droerror.h"
#include "tables/enginelibrary.h"
#include "tests/support/tablefixture.h"

namespace {

// One field of each storage kind: text, whole number, number with two decimals, date and logical.
// The fixture images set only NAME and SMALL, so rows read back as "R1|1|||".
const std::vector<FieldLayout> Schema = {{"NAME", 'C', 6, 0},
                                         {"SMALL", 'N', 4, 0},
                                         {"AMOUNT", 'N', 8, 2},
                                         {"PAID", 'D', 8, 0},
                                         {"FLAG", 'L', 1, 0}};

class MaintenanceTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        MakeKinds();
        // Every test starts from five fresh records, with T pointing at the still-closed KINDS
        // table.
        T = Table("KINDS");
    }
    // The table of five records, made anew.
    void MakeKinds()
    {
        CreateTable("KINDS.DBF", Schema);
        std::vector<String> images;
        for (int i = 1; i <= 5; ++i)
            images.push_back(Image(Schema, {"R" + std::to_string(i), std::to_string(i)}));
        AppendImages("KINDS.DBF", images);
    }
    TDaroruTable* T = nullptr;
};

// The checks come in a fixed order: read-only is reported before non-exclusive, and non-exclusive
// before closed.
TEST_F(MaintenanceTest, PackChecksReadOnlyThenExclusiveThenOpen)
{
    T->SetReadOnly(WordTrue);
    T->Open();
    EXPECT_EQ(MessageOf([&] { T->Pack(); }), "Cannot modify a read-only data set");
    T->Close();
    T->SetReadOnly(WordFalse);
    T->Open();
    EXPECT_EQ(MessageOf([&] { T->Pack(); }),
              "Table must be opened in Exclusive mode to perform this operation");
    EXPECT_EQ(MessageOf([&] { T->Zap(); }),
              "Table must be opened in Exclusive mode to perform this operation");
    T->Close();
    T->SetExclusive(WordTrue);
    // With Exclusive set but the table closed, Pack refuses while Zap goes through.
    EXPECT_EQ(MessageOf([&] { T->Pack(); }), "Cannot perform this operation on a closed table");
    EXPECT_EQ(MessageOf([&] { T->Zap(); }), "no error");
}

TEST_F(MaintenanceTest, PackAfterDeleteKeepsTheRestInOrder)
{
    T->SetExclusive(WordTrue);
    T->Open();
    T->Go(2);
    T->Delete();
    T->Go(4);
    T->Delete();
    // Deleted records still count until the pack; afterwards 5 - 2 = 3 remain, R1, R3 and R5 in
    // their original order.
    EXPECT_EQ(T->RecCount(), 5);
    T->Pack();
    EXPECT_EQ(T->RecCount(), 3);
    EXPECT_EQ(T->RecordCount(), 3);
    T->Close();
    EXPECT_EQ(ReadBack("KINDS.DBF"), (std::vector<String> {"R1|1|||", "R3|3|||", "R5|5|||"}));
    T->Open();
    T->Zap();
    EXPECT_EQ(T->RecCount(), 0);
    EXPECT_TRUE(T->Eof());
}

// The appends and edits of a group reach the file once the group is done,
// shared or exclusive; a group given up by an exception keeps what
// was written before it, as writes without a group would.
TEST_F(MaintenanceTest, AGroupOfWritesKeepsEveryWriteDoneOrGivenUp)
{
    // The first pass runs exclusive and calls Done. The second runs shared and throws inside the
    // group's scope, so the group ends during unwinding. Both passes must leave seven rows: the
    // edited R1, R2 to R5, then G1 and G2 (whose SMALL was never set).
    for (bool givenUp : {false, true}) {
        SCOPED_TRACE(givenUp ? "given up" : "done");
        T->SetExclusive(givenUp ? WordFalse : WordTrue);
        T->Open();
        try {
            TDaroruWriteGroup group(T);
            T->First();
            T->Edit();
            T->FieldByName("SMALL")->SetAsInteger(50);
            T->Post();
            T->Append();
            T->FieldByName("NAME")->SetAsString("G1");
            T->FieldByName("SMALL")->SetAsInteger(61);
            T->Post();
            T->Append();
            T->FieldByName("NAME")->SetAsString("G2");
            T->Post();
            if (givenUp)
                throw EDatabaseError("stopped");
            group.Done();
        } catch (const EDatabaseError&) {
        }
        T->Close();
        std::vector<String> rows = ReadBack("KINDS.DBF");
        ASSERT_EQ(rows.size(), 7u);
        EXPECT_EQ(rows[0], "R1|50|||");
        EXPECT_EQ(rows[5], "G1|61|||");
        EXPECT_EQ(rows[6], "G2||||");
        // Restores the five-record table so the second pass starts from the same file.
        MakeKinds();
    }
}

TEST_F(MaintenanceTest, RecallTakesTheDeleteMarkAway)
{
    T->Open();
    T->Go(2);
    T->Delete();
    // Recall acts on the current record, so the cursor is put back on record 2 before the mark is
    // taken away.
    T->Go(2);
    T->Recall();
    T->Close();
    EXPECT_EQ(ReadBack("KINDS.DBF").size(), 5u);
    EXPECT_EQ(ReadBack("KINDS.DBF")[1], "R2|2|||");

    CreateTable("EMPTY.DBF", Schema);
    TDaroruTable* empty = Table("EMPTY");
    empty->Open();
    // An empty table has no current record to recall, so the call is refused.
    EXPECT_EQ(MessageOf([&] { empty->Recall(); }), "Cannot perform this operation on an empty table");
}

TEST_F(MaintenanceTest, ReplaceStoresEachTypeCodeThroughTheField)
{
    T->Open();
    T->Go(1);
    // Each type code is paired with a value of the matching C type: 128 a one-byte logical, 8 a
    // double, 32 a Julian day number, 1 an int32 and 1024 a string.
    const char zero = 0;
    const double amount = 12.5;
    const std::int32_t julian = 2451545;
    const std::int32_t small = 77;
    // Replace outside Edit or Insert is refused before anything is stored.
    EXPECT_EQ(MessageOf([&] { T->Replace("FLAG", 128, &zero); }),
              "Data set must be in Edit or Insert mode to update");
    T->Edit();
    T->Replace("FLAG", 128, &zero);
    T->Replace("AMOUNT", 8, &amount);
    // Julian day 2451545 reads back as 2000-01-01, and the zero byte in FLAG reads back as False.
    T->Replace("PAID", 32, &julian);
    T->Replace("SMALL", 1, &small);
    T->Replace("NAME", 1024, "New");
    T->Post();
    T->Close();
    EXPECT_EQ(ReadBack("KINDS.DBF")[0], "New|77|12.5|2000-01-01|False");
}

TEST_F(MaintenanceTest, EngineWriteFailuresAreReportedNotIgnored)
{
    T->Open();
    T->SetSpeedMode(WordTrue);
    T->Go(1);
    // "123456" has six digits for the 4-wide SMALL, so the engine refuses it. That refusal, and
    // the one for an unknown field name, both surface as an error instead of passing silently.
    const String message = MessageOf([&] { T->Replace("SMALL", 1024, "123456"); });
    EXPECT_EQ(message.rfind("Unable to replace the value", 0), 0u) << message;
    EXPECT_EQ(MessageOf([&] { T->Replace("NOSUCH", 1024, "1"); }).rfind("Unable to replace the value", 0),
              0u);
}

TEST_F(MaintenanceTest, BlobWritesWaitForThePostOutsideSpeedMode)
{
    T->Open();
    // PutBlob needs Edit or Insert mode even on a non-memo field.
    EXPECT_EQ(MessageOf([&] { T->PutBlob("NAME", "x", 1); }),
              "Data set must be in Edit or Insert mode to update");
    const std::vector<FieldLayout> memo = {{"ID", 'C', 4, 0}, {"NOTES", 'M', 10, 0}};
    CreateTable("NOTES.DBF", memo);
    AppendImages("NOTES.DBF", {Image(memo, {"A"}), Image(memo, {"B"})});
    TDaroruTable* notes = Table("NOTES");
    notes->Open();
    EXPECT_TRUE(notes->FieldByName("NOTES")->IsNull());
    notes->Edit();
    notes->FieldByName("NOTES")->SetAsString("first memo text");
    notes->Post();
    notes->Next();
    notes->Edit();
    // Both memo values, set one through the field and one through PutBlob, are kept until Post and
    // must read back after a reopen.
    notes->PutBlob("NOTES", "second", 6);
    notes->Post();
    notes->Close();
    notes->Open();
    EXPECT_EQ(notes->FieldByName("NOTES")->AsString(), "first memo text");
    notes->Next();
    EXPECT_EQ(notes->FieldByName("NOTES")->AsString(), "second");
    notes->Close();
    EXPECT_EQ(ReadBack("NOTES.DBF"), (std::vector<String> {"A|first memo text", "B|second"}));
}

TEST_F(MaintenanceTest, RecordAddedWithoutAMemoRefersToNone)
{
    const std::vector<FieldLayout> memo = {{"ID", 'C', 4, 0}, {"NOTES", 'M', 10, 0}};
    CreateTable("NOTES.DBF", memo);
    TDaroruTable* notes = Table("NOTES");
    notes->Open();
    notes->Append();
    notes->FieldByName("ID")->SetAsString("A");
    EXPECT_TRUE(notes->FieldByName("NOTES")->IsNull());
    notes->Post();
    EXPECT_TRUE(notes->FieldByName("NOTES")->IsNull());
    notes->Close();
    // The raw file is read to check the memo reference the engine stored, which the field's IsNull
    // alone cannot show.
    std::ifstream in(Dir + "NOTES.DBF", std::ios::binary);
    const String file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const String record = Image(memo, {"A"});
    ASSERT_GT(file.size(), record.size());
    // The last record must match the fixture's image with a blank memo reference, followed by the
    // trailing \x1a byte.
    EXPECT_EQ(file.substr(file.size() - 1 - record.size()), record + "\x1a")
            << "a blank reference, as the engine writes it";
}

TEST_F(MaintenanceTest, ChangingTheDeletedSettingRefreshesOpenTablesEachTime)
{
    TDataModule* module = Construct<TDataModule>(nullptr);
    auto* env = new TDaroruEnv(module);
    auto* table = new TDaroruTable(module);
    table->SetDatabaseName(Dir);
    table->SetTableName("KINDS");
    // The table is watched through a data source so that each refresh shows up as an OnDataChange
    // call.
    auto* source = new TDataSource(module);
    source->SetDataSet(table);
    table->Open();
    int changes = 0;
    source->OnDataChange = [&](TObject*, TField*) { ++changes; };
    env->SetDeleted(WordTrue);
    const int once = changes;
    EXPECT_GT(once, 0);
    // Setting the same value again still refreshes the open table, so the count exactly doubles.
    env->SetDeleted(WordTrue);
    EXPECT_EQ(changes, 2 * once);
    env->SetDeleted(WordFalse);
    module->Free();
}

}  // namespace
