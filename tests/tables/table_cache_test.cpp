// The cached-updates store on real tables, and the engine calls of creation and
// import as the recording engine sees them.

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <utility>

#include "platform/db/field.h"
#include "platform/rtl/fileops.h"
#include "tables/droerror.h"
#include "tables/enginelibrary.h"
#include "tests/support/fakeengine.h"
#include "tests/support/tablefixture.h"
#include "tests/support/tempdir.h"

namespace {

// Eight upper-case hex digits, the width of the batch's count and length fields; for example 22
// gives "00000016".
String Hex(size_t Value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08zX", Value);
    return text;
}

// LIST.DBF holds three records, IDs C1 to C3 named One, Two and Three; T is the table on it,
// created unopened.
class CacheTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        CreateTable("LIST.DBF", ClientListSchema);
        AppendImages("LIST.DBF",
                     {Image(ClientListSchema, {"C1", "One"}), Image(ClientListSchema, {"C2", "Two"}),
                      Image(ClientListSchema, {"C3", "Three"})});
        T = Table("LIST");
    }

    // The bytes the table's connection was given.
    static String Batch(TDaroruConnection& Connection)
    {
        TMemoryStream& buffer = Connection.RequestBuffer();
        // The stream is rewound to 0 first, so the read covers every byte written wherever its
        // position was left.
        String bytes(static_cast<size_t>(buffer.Size()), '\0');
        buffer.SetPosition(0);
        buffer.Read(bytes.data(), buffer.Size());
        return bytes;
    }

    TDaroruTable* T = nullptr;
};

TEST_F(CacheTest, EveryOpeningHoldsOneBlankItemPerRecord)
{
    // Opening sizes the store to the record count with blank items, and each new opening throws
    // away the items of the one before.
    T->Open();
    EXPECT_EQ(T->CachedItemCount(), 3);
    EXPECT_EQ(T->UpdateStatus(), usUnmodified);
    T->PutCachedItem(2, usModified, "changed");
    T->Close();
    T->Open();
    EXPECT_EQ(T->CachedItemCount(), 3);
    EXPECT_EQ(T->GetCachedItem(2), nullptr) << "reopening starts afresh";
}

TEST_F(CacheTest, ItemsAreMadeOnlyWhenUsed)
{
    // A store this large exists only because its items are not made in advance.
    T->SetLenCachedItem(INT_MAX - 1);
    EXPECT_EQ(T->CachedItemCount(), INT_MAX - 1);
    // PutCachedItem returns a reference into the store, and GetCachedItem finds that same item by
    // record number.
    TCachedItem& item = T->PutCachedItem(77, usModified, "image");
    EXPECT_EQ(item.RecNo, 77);
    EXPECT_EQ(T->GetCachedItem(77), &item);
}

TEST_F(CacheTest, PutTakesTheItemOfTheRecordThenAFreeOneThenANewOne)
{
    // The store holds two items: records 5 and 6 fill them, 5 again reuses the first item, and 9
    // adds a third. Record 9 gets usInserted although usModified was asked for.
    T->SetLenCachedItem(2);
    TCachedItem& first = T->PutCachedItem(5, usModified, "five");
    TCachedItem& second = T->PutCachedItem(6, usDeleted, "six");
    EXPECT_EQ(&T->PutCachedItem(5, usModified, "five again"), &first);
    EXPECT_EQ(first.Image, "five again");
    EXPECT_EQ(second.Status, usDeleted);
    TCachedItem& third = T->PutCachedItem(9, usModified, "nine");
    EXPECT_EQ(third.Status, usInserted) << "a record beyond the store is new";
    EXPECT_EQ(T->CachedItemCount(), 3);
    EXPECT_TRUE(T->UpdatesPending());
}

TEST_F(CacheTest, CancelRestoresTheFirstImageOfModifiedItems)
{
    // Record 1 changes twice, yet cancelling brings back its first image, "original". The inserted
    // item keeps its image and only its status goes back to usUnmodified.
    T->SetLenCachedItem(3);
    T->PutCachedItem(1, usUnmodified, "original");
    T->PutCachedItem(1, usModified, "first change");
    T->PutCachedItem(1, usModified, "second change");
    T->PutCachedItem(2, usInserted, "inserted");
    T->CancelUpdates();
    EXPECT_EQ(T->GetCachedItem(1)->Image, "original");
    EXPECT_EQ(T->GetCachedItem(1)->Status, usUnmodified);
    EXPECT_EQ(T->GetCachedItem(2)->Image, "inserted");
    EXPECT_EQ(T->GetCachedItem(2)->Status, usUnmodified);
    EXPECT_FALSE(T->UpdatesPending());
}

TEST_F(CacheTest, FetchReadsEachPositionOnceFromTheEngine)
{
    T->Open();
    String buffer(static_cast<size_t>(T->RecSize()), 'x');
    T->cu_FetchRecord(1, buffer.data());
    // Byte 0 of a DBF record is the deletion flag, so substr(1, 8) is the 8-character ID field,
    // padded with blanks.
    EXPECT_EQ(buffer.substr(1, 8), "C1      ");
    T->cu_FetchRecord(2, buffer.data());
    EXPECT_EQ(buffer.substr(1, 8), "C2      ");
    // FetchPosition records which cursor position the item was fetched for; once record 1 has a
    // stored image, fetching position 1 gives that image instead of the file's.
    EXPECT_EQ(T->GetCachedItem(2)->FetchPosition, 2);
    T->PutCachedItem(1, usModified, Image(ClientListSchema, {"CX"}).c_str());
    T->cu_FetchRecord(1, buffer.data());
    EXPECT_EQ(buffer.substr(1, 8), "CX      ") << "a fetched position comes from the store";
}

TEST_F(CacheTest, ApplyUpdatesWritesTheBatchAndClearsTheStatuses)
{
    // ApplyUpdates first needs an open table, then a connection, and fails with a message for
    // each.
    EXPECT_EQ(MessageOf([&] { T->ApplyUpdates(); }), "Cannot perform this operation on a closed table");
    T->Open();
    EXPECT_EQ(MessageOf([&] { T->ApplyUpdates(); }), "No DaroruConnection specified");

    TDaroruConnection empty(nullptr);
    T->SetDaroruConnection(&empty);
    T->ApplyUpdates();
    const String header = Batch(empty);
    // An empty batch is a 534-byte header: the directory from offset 0, the table name from 255,
    // the work area as four digits at 510, and two 8-digit hex fields at 518 and 526, both zero
    // here.
    ASSERT_EQ(header.size(), 534u);
    EXPECT_EQ(header.substr(0, Dir.size()), Dir);
    EXPECT_EQ(header.substr(255, 4), "LIST");
    // "000" plus the work area fits four digits only while the work area is a single digit.
    EXPECT_EQ(header.substr(510, 4), "000" + std::to_string(T->WorkArea()));
    EXPECT_EQ(header.substr(518, 16), String(16, '0'));
    T->SetDaroruConnection(nullptr);

    TDaroruConnection connection(nullptr);
    T->SetDaroruConnection(&connection);
    const String image = Image(ClientListSchema, {"C2", "Changed"});
    T->PutCachedItem(2, usModified, image.c_str());
    bool called = false;
    T->OnUpdateRecord = [&](TDataSet*, int, std::uint8_t&) { called = true; };
    T->ApplyUpdates();
    const String batch = Batch(connection);
    const auto size = static_cast<size_t>(T->RecSize());
    // One item adds a 22-byte item header and the record image. The header's count is "00000001"
    // and its length is size + 22. The item header is Hex(size), the record number "00000002",
    // status digit "1" for a modified record, then "0" and "0000".
    ASSERT_EQ(batch.size(), 534u + 22u + size);
    EXPECT_EQ(batch.substr(518, 8), "00000001");
    EXPECT_EQ(batch.substr(526, 8), Hex(size + 22));
    EXPECT_EQ(batch.substr(534, 22), Hex(size) + "00000002" + "1" + "0" + "0000");
    EXPECT_EQ(batch.substr(556), image);
    // The OnUpdateRecord handler is invoked while the batch is built, and the applied item goes
    // back to usUnmodified.
    EXPECT_TRUE(called);
    EXPECT_EQ(T->GetCachedItem(2)->Status, usUnmodified);
    EXPECT_FALSE(T->UpdatesPending());
    T->SetDaroruConnection(nullptr);
}

String NameOf(TDaroruTable& T) { return T.FieldByName("NAME")->AsString(); }

// One field of every record, read through the data set from the top.
std::vector<String> Column(TDaroruTable& T, const char* Field)
{
    std::vector<String> values;
    // Walks from First to Eof and so leaves the cursor past the last record.
    for (T.First(); !T.Eof(); T.Next())
        values.push_back(T.FieldByName(Field)->AsString());
    return values;
}

std::vector<String> Names(TDaroruTable& T) { return Column(T, "NAME"); }

// In cached mode a post changes only the store. A second table on the same file still reads Two,
// and cancelling and then refreshing brings back the file's values.
TEST_F(CacheTest, CachedTableBrowsesAndPostsIntoTheStoreOnly)
{
    T->Open();
    T->SetCachedUpdates(true);
    T->Invalidate();
    EXPECT_EQ(Names(*T), (std::vector<String> {"One", "Two", "Three"}));
    T->First();
    T->Next();
    T->Edit();
    T->FieldByName("NAME")->SetAsString("Changed");
    T->Post();
    EXPECT_EQ(T->UpdateStatus(), usModified);
    EXPECT_TRUE(T->UpdatesPending());
    EXPECT_EQ(Names(*T), (std::vector<String> {"One", "Changed", "Three"}));

    TDaroruTable* other = Table("LIST");
    other->Open();
    EXPECT_EQ(Names(*other), (std::vector<String> {"One", "Two", "Three"})) << "the file keeps its records";
    other->Close();

    T->CancelUpdates();
    T->Refresh();
    EXPECT_EQ(Names(*T), (std::vector<String> {"One", "Two", "Three"}));
    EXPECT_EQ(T->UpdateStatus(), usUnmodified);
}

TEST_F(CacheTest, CachedDeletionWaitsForTheBatch)
{
    T->Open();
    T->SetCachedUpdates(true);
    // Invalidate makes the next move read through the cached positions.
    T->Invalidate();
    T->First();
    T->Next();
    // The cached delete shows through cs_Deleted, yet after reopening without cached updates
    // record 2 is not deleted in the file.
    T->Delete();
    T->cs_Go(2);
    EXPECT_TRUE(T->cs_Deleted());
    T->SetCachedUpdates(false);
    T->Close();
    T->Open();
    T->Go(2);
    EXPECT_FALSE(T->GetDeleted()) << "nothing reached the file";
}

TEST_F(CacheTest, CachedCursorMovesWithinTheCachedCount)
{
    // With three cached positions, Invalidate gives RecNo 0 and Bof, GoBottom gives 3, and Go(4)
    // is refused. Skipping past 3 gives Eof with RecNo 4, and a further skip stays there. Rlock
    // succeeds without the record then reading as locked.
    T->Open();
    T->SetCachedUpdates(true);
    T->Invalidate();
    EXPECT_EQ(T->cs_RecNo(), 0) << "invalidating forgets the position";
    EXPECT_TRUE(T->cs_Bof());
    T->cs_GoBottom();
    EXPECT_EQ(T->cs_RecNo(), 3);
    T->cs_Go(4);
    EXPECT_EQ(T->cs_RecNo(), 3) << "a position past the count is refused";
    T->cs_Skip(1);
    EXPECT_TRUE(T->cs_Eof());
    T->cs_Skip(1);
    EXPECT_EQ(T->cs_RecNo(), 4) << "no move from past the end";
    T->cs_Go(1);
    T->cs_Skip(-1);
    EXPECT_TRUE(T->cs_Bof());
    EXPECT_TRUE(T->cs_Rlock(2));
    EXPECT_FALSE(T->cs_Locked(2));
}

TEST_F(CacheTest, CachedTableAnswersWithTheOrderAndCountItKept)
{
    T->Open();
    T->SetCachedUpdates(true);
    // Opening ONE makes its work area the engine's current one, so SelectForSxCall must bring T's
    // back before the cs_ calls.
    CreateTable("ONE.DBF", ClientListSchema);
    AppendImages("ONE.DBF", {Image(ClientListSchema, {"C9", "Other"})});
    Table("ONE")->Open();  // its work area is the engine's now
    T->SelectForSxCall();
    T->cs_SetOrder(3);
    // The order number is kept and reported back, even though the table has no order 3.
    EXPECT_EQ(T->cs_IndexOrd(), 3) << "kept although the table has no such order";
    T->cs_GoTop();
    T->cs_Query("ID='C2'");
    EXPECT_EQ(T->cs_RecNo(), 0) << "a query invalidates the positions";
    EXPECT_EQ(T->cs_RecCount(), 3) << "an unoptimised query counts every record";
    T->PutCachedItem(2, usModified, "kept");
    T->cs_Query("");
    ASSERT_NE(T->GetCachedItem(2), nullptr) << "a query keeps changes not yet applied";
    EXPECT_EQ(T->GetCachedItem(2)->Image, "kept");
}

// A fetch for any position reads that position's record, whatever the order of earlier fetches;
// the all-zero buffer shows that the stored image overwrites every byte.
TEST_F(CacheTest, FetchOutOfOrderReadsTheRecordOfThePosition)
{
    T->Open();
    String buffer(static_cast<size_t>(T->RecSize()), 'x');
    T->cu_FetchRecord(3, buffer.data());
    EXPECT_EQ(buffer.substr(1, 8), "C3      ");
    T->cu_FetchRecord(2, buffer.data());
    EXPECT_EQ(buffer.substr(1, 8), "C2      ");
    String again(static_cast<size_t>(T->RecSize()), '\0');
    T->cu_FetchRecord(3, again.data());
    EXPECT_EQ(again.substr(1, 8), "C3      ") << "a stored image fills the whole record";
}

// A table opened with cached updates and a record added through the data set:
// appended, or inserted before the second record.
class CachedAddTest : public CacheTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        CacheTest::SetUp();
        T->SetCachedUpdates(true);
        T->Open();
        // true inserts before the second record and false appends; both end with a fourth record,
        // C4 named Four, posted into the store.
        if (GetParam()) {
            T->First();
            T->Next();
            T->Insert();
        } else {
            T->Append();
        }
        T->FieldByName("ID")->SetAsString("C4");
        T->FieldByName("NAME")->SetAsString("Four");
        T->Post();
    }

    // The file as it stands before the test, each record's four fields joined by '|'.
    const std::vector<String> FileBefore {"C1|One||", "C2|Two||", "C3|Three||"};
};

INSTANTIATE_TEST_SUITE_P(AppendOrInsert, CachedAddTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             // Names the two instances after the parameter: Insert for true,
                             // Append for false.
                             return Info.param ? "Insert" : "Append";
                         });

TEST_P(CachedAddTest, NewRecordWaitsInTheStoreAfterTheLast)
{
    // Even an insert before the second record waits in the store as record 4, after the last. The
    // file gets a blank fourth record at once, and a Next past it leaves Eof with the last
    // record's values still showing.
    EXPECT_EQ(T->RecordCount(), 4);
    EXPECT_EQ(T->RecNo(), 4);
    EXPECT_EQ(NameOf(*T), "Four");
    EXPECT_EQ(T->UpdateStatus(), usInserted);
    EXPECT_TRUE(T->UpdatesPending());

    EXPECT_EQ(Names(*T), (std::vector<String> {"One", "Two", "Three", "Four"}));
    T->Last();
    EXPECT_EQ(NameOf(*T), "Four");
    T->Prior();
    EXPECT_EQ(NameOf(*T), "Three");
    T->Next();
    T->Next();
    EXPECT_TRUE(T->Eof());
    EXPECT_EQ(NameOf(*T), "Four");

    std::vector<String> file = FileBefore;
    file.push_back("|||");
    EXPECT_EQ(ReadBack("LIST.DBF"), file) << "the record reached the file at once, without its values";
}

TEST_P(CachedAddTest, CancelLeavesTheNewRecordAsTheFileHasIt)
{
    // Cancelling drops the store's values but not the blank record already in the file: the count
    // stays 4 and the fourth name is empty, also after reopening without cached updates.
    T->CancelUpdates();
    T->Refresh();
    EXPECT_EQ(T->UpdateStatus(), usUnmodified);
    EXPECT_EQ(T->RecordCount(), 4);
    EXPECT_EQ(Names(*T), (std::vector<String> {"One", "Two", "Three", ""}));
    T->SetCachedUpdates(false);
    T->Close();
    T->Open();
    EXPECT_EQ(Names(*T), (std::vector<String> {"One", "Two", "Three", ""}));
}

TEST_P(CachedAddTest, ApplySendsTheNewRecordAsInserted)
{
    // A batch that cannot be written leaves the store as it was; the applied one carries record
    // "00000004" with status digit "2" for an inserted record.
    EXPECT_EQ(MessageOf([&] { T->ApplyUpdates(); }), "No DaroruConnection specified");
    EXPECT_EQ(T->UpdateStatus(), usInserted) << "a batch that could not be written keeps the change";

    TDaroruConnection connection(nullptr);
    T->SetDaroruConnection(&connection);
    T->ApplyUpdates();
    const String batch = Batch(connection);
    const auto size = static_cast<size_t>(T->RecSize());
    ASSERT_EQ(batch.size(), 534u + 22u + size);
    EXPECT_EQ(batch.substr(518, 8), "00000001");
    EXPECT_EQ(batch.substr(534, 22), Hex(size) + "00000004" + "2" + "0" + "0000");
    EXPECT_EQ(batch.substr(556), Image(ClientListSchema, {"C4", "Four"}));
    EXPECT_EQ(T->UpdateStatus(), usUnmodified);
    EXPECT_FALSE(T->UpdatesPending());
    EXPECT_EQ(ReadBack("LIST.DBF").back(), "|||") << "the batch is the server's to write";
    // After apply, the applied values become the ones a later cancel returns to.
    T->Edit();
    T->FieldByName("NAME")->SetAsString("Five");
    T->Post();
    T->CancelUpdates();
    T->Refresh();
    EXPECT_EQ(NameOf(*T), "Four") << "cancelling goes back to the applied values";
    T->SetDaroruConnection(nullptr);
}

TEST_F(CacheTest, CachedAddStaysAfterTheLastWhateverTheOrder)
{
    // An index is built on NAME, and then a record is appended in cached mode.
    T->SetExclusive(WordTrue);
    T->Open();
    T->IndexTag("", "NAME", "NAME", 0, false, "");
    T->SetCachedUpdates(true);
    T->Invalidate();
    T->Append();
    T->FieldByName("NAME")->SetAsString("Four");
    T->Post();
    EXPECT_EQ(T->RecNo(), 4);
    // Under the NAME order the file's blank record would sort first, yet the cached record is read
    // once, at the end. SetRecNo(2) then reaches Three, the second record in that order.
    EXPECT_EQ(Names(*T), (std::vector<String> {"One", "Three", "Two", "Four"}))
            << "the blank record in the file sorts first, but is not read twice";
    T->SetRecNo(2);
    EXPECT_EQ(NameOf(*T), "Three");
    EXPECT_EQ(T->RecNo(), 2);

    T->SetOrder(0);
    EXPECT_EQ(Names(*T), (std::vector<String> {"One", "Two", "Three", "Four"}));
    EXPECT_EQ(T->UpdateStatus(), usInserted);
    EXPECT_TRUE(T->UpdatesPending()) << "a new order keeps the record added";
    T->CancelUpdates();
    T->Refresh();
    EXPECT_EQ(Names(*T), (std::vector<String> {"One", "Two", "Three", ""}));
}

TEST_F(CacheTest, CachedPostsKeepThePositionOfTheFirstRecord)
{
    // On an empty table the first cached append becomes position 1; posting it again keeps it at 1
    // with usInserted.
    CreateTable("EMPTY.DBF", ClientListSchema);
    TDaroruTable* t = Table("EMPTY");
    t->Open();
    t->SetCachedUpdates(true);
    t->Invalidate();
    t->Append();
    t->FieldByName("NAME")->SetAsString("First");
    t->Post();
    EXPECT_EQ(t->RecNo(), 1);
    EXPECT_EQ(t->RecordCount(), 1);
    t->Edit();
    t->FieldByName("NAME")->SetAsString("Changed");
    t->Post();
    EXPECT_EQ(t->RecNo(), 1);
    EXPECT_EQ(t->UpdateStatus(), usInserted) << "a new record stays new when changed again";
    EXPECT_EQ(Names(*t), (std::vector<String> {"Changed"}));
}

TEST_F(CacheTest, StructureCopyWritesTheNewTableOnly)
{
    T->SetCachedUpdates(true);
    T->Open();
    T->First();
    // STRUCT.DBF gets one record per field of T, giving name, type, length and decimals, while T's
    // count, records and store stay untouched.
    EXPECT_TRUE(T->CopyStructureExtended(Dir + "STRUCT"));
    EXPECT_EQ(ReadBack("STRUCT.DBF"),
              (std::vector<String> {"ID|C|8|0", "NAME|C|40|0", "PATH|C|60|0", "YEAR|C|2|0"}));
    EXPECT_EQ(T->RecordCount(), 3);
    EXPECT_FALSE(T->UpdatesPending()) << "the new table's records are not this one's";
    EXPECT_EQ(Names(*T), (std::vector<String> {"One", "Two", "Three"}));
}

TEST_F(CacheTest, CachedRecordWriteGoesToTheStoreAtTheCursor)
{
    // In speed mode with cached updates, PutRecord at an unread position goes into the store.
    // Reading position 3 back gives the image, position 1 still gives the file, and the file is
    // unchanged after closing.
    T->SetSpeedMode(WordTrue);
    T->SetCachedUpdates(true);
    T->Open();
    const String image = Image(ClientListSchema, {"CX", "Written"});
    T->Go(3);  // not read yet
    T->PutRecord(image.c_str());
    EXPECT_EQ(T->UpdateStatus(), usModified);
    String record(static_cast<size_t>(T->RecSize()), ' ');
    T->Go(1);
    T->DaroruGetRecord(record.data());
    EXPECT_EQ(record.substr(1, 8), "C1      ");
    T->Go(3);
    T->DaroruGetRecord(record.data());
    EXPECT_EQ(record, image);

    T->Invalidate();
    // After Invalidate there is no record at the cursor, so PutRecord throws instead of writing.
    EXPECT_THROW(T->PutRecord(image.c_str()), EDaroruError) << "no record at the cursor";
    T->Close();
    EXPECT_EQ(ReadBack("LIST.DBF"), (std::vector<String> {"C1|One||", "C2|Two||", "C3|Three||"}));
}

// Five records, the second to the fourth with a memo written by the engine.
class CachedMemoTest : public TableTest {
protected:
    // Writes the memos of records 2 to 4 straight through the engine under the alias SEEDING, then
    // closes that work area before T is made on the file.
    void SetUp() override
    {
        TableTest::SetUp();
        CreateTable("NOTES.DBF", Layout);
        AppendImages("NOTES.DBF", {Image(Layout, {"A"}), Image(Layout, {"B"}), Image(Layout, {"C"}),
                                   Image(Layout, {"D"}), Image(Layout, {"E"})});
        // xb_Use answers a work area above zero on success; on failure the engine's last error
        // text is shown.
        ASSERT_GT(XBE_CALL(xb_Use, (Dir + "NOTES.DBF").c_str(), "SEEDING", 0, 2), 0) << XbeLastErrorText();
        for (const auto& [recno, text] :
             {std::pair {2, "two"}, std::pair {3, "three"}, std::pair {4, "four"}}) {
            XBE_CALL(xb_Go, recno);
            ASSERT_TRUE(XBE_CALL(xb_Replace, "NOTES", 3072, text)) << XbeLastErrorText();
        }
        XBE_CALL(xb_Close);
        T = Table("NOTES");
    }

    // The memo of the cursor's record, read by the direct call.
    String DirectMemo()
    {
        // The engine's buffer is copied into text and then handed back to the engine with
        // MemDealloc.
        char* memo = T->GetMemo("NOTES", 0);
        const String text = memo ? memo : "";
        if (!text.empty())
            T->MemDealloc(memo);
        return text;
    }

    // One byte of deletion flag plus the 4-byte ID puts the 10-byte memo field at offset 5 of the
    // record image.
    const std::vector<FieldLayout> Layout {{"ID", 'C', 4, 0}, {"NOTES", 'M', 10, 0}};
    const std::vector<String> Memos {"", "two", "three", "four", ""};
    const std::vector<String> File {"A|", "B|two", "C|three", "D|four", "E|"};
    TDaroruTable* T = nullptr;
};

// Each record reads its own memo in cached mode. MoveBy(-2) from record 5 reaches record 3, and
// its blob length is 5, the length of "three".
TEST_F(CachedMemoTest, CachedReadsGiveEachRecordItsOwnMemo)
{
    T->SetCachedUpdates(true);
    T->Open();
    EXPECT_EQ(Column(*T, "NOTES"), Memos);
    T->Last();
    T->MoveBy(-2);
    EXPECT_EQ(T->FieldByName("NOTES")->AsString(), "three");
    EXPECT_EQ(DirectMemo(), "three");
    EXPECT_EQ(T->GetBlobLength("NOTES"), 5);
}

// A memo posted through the data set in cached mode, on the third of the five
// records or on a record added to the store.
class CachedMemoPostTest : public CachedMemoTest, public ::testing::WithParamInterface<bool> { };

INSTANTIATE_TEST_SUITE_P(ExistingOrAdded, CachedMemoPostTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& Info) {
                             // Names the two instances after the parameter: Added for true, Third
                             // for false.
                             return Info.param ? "Added" : "Third";
                         });

TEST_P(CachedMemoPostTest, MemoLandsOnTheCursorsRecordOnly)
{
    const bool added = GetParam();
    T->SetCachedUpdates(true);
    T->Open();
    if (added) {
        T->Append();
        T->FieldByName("ID")->SetAsString("F");
    } else {
        T->First();
        T->MoveBy(2);
        T->Edit();
    }
    T->FieldByName("NOTES")->SetAsString("posted");
    T->Post();
    EXPECT_EQ(T->FieldByName("NOTES")->AsString(), "posted");
    EXPECT_EQ(T->UpdateStatus(), added ? usInserted : usModified);
    const TCachedItem* item = T->GetCachedItem(added ? 6 : 3);
    ASSERT_NE(item, nullptr);
    // The 10 bytes from offset 5 hold the memo field, which must no longer be blank once the memo
    // is posted.
    EXPECT_NE(item->Image.substr(5, 10), String(10, ' ')) << "the stored image refers to the memo";

    // The memo text reaches the memo file at once, while the other values wait: an added record
    // shows in the file as "|posted", without its ID F.
    std::vector<String> memos = Memos;
    std::vector<String> file = File;
    if (added) {
        memos.push_back("posted");
        file.push_back("|posted");
    } else {
        memos[2] = "posted";
        file[2] = "C|posted";
    }
    EXPECT_EQ(Column(*T, "NOTES"), memos) << "read in cached mode";
    T->SetCachedUpdates(false);
    T->Close();
    T->Open();
    EXPECT_EQ(Column(*T, "NOTES"), memos) << "read from the file";
    T->Close();
    EXPECT_EQ(ReadBack("NOTES.DBF"), file) << "the memo data reach the file at once, the other values wait";
}

TEST_F(CachedMemoTest, DirectWritesGoToTheCursorsRecordWhereverTheEngineWas)
{
    // The engine last read record 5, yet Replace and PutBlob go to the cursor's records 3 and 4
    // and reach the file at once; record 1 stays without a memo.
    T->SetSpeedMode(WordTrue);
    T->SetCachedUpdates(true);
    T->Open();
    String record(static_cast<size_t>(T->RecSize()), ' ');
    T->Go(5);
    T->DaroruGetRecord(record.data());  // the engine reads the fifth record
    T->Go(3);
    EXPECT_EQ(DirectMemo(), "three");
    T->Replace("NOTES", 3072, "replaced");
    T->Go(4);
    T->PutBlob("NOTES", "put", 3);
    T->Go(1);
    EXPECT_EQ(DirectMemo(), "");
    T->Go(3);
    EXPECT_EQ(DirectMemo(), "replaced");
    T->Go(4);
    EXPECT_EQ(DirectMemo(), "put");
    T->Close();
    EXPECT_EQ(ReadBack("NOTES.DBF"), (std::vector<String> {"A|", "B|two", "C|replaced", "D|put", "E|"}));
}

TEST_F(CachedMemoTest, WithoutACachedRecordNothingIsReadOrWritten)
{
    T->SetSpeedMode(WordTrue);
    T->SetCachedUpdates(true);
    T->Open();
    // Two cursors with no cached record behind them: before the first after Invalidate, and past
    // the last after a skip from record 5.
    const std::pair<const char*, std::function<void()>> cursors[] = {
            {"before the first", [&] { T->Invalidate(); }},
            {"past the last",
             [&] {
                 T->Go(5);
                 T->cs_Skip(1);
             }},
    };
    for (const auto& [where, move] : cursors) {
        // At either cursor, writing or reading a memo throws, and closing leaves the file as it
        // was seeded.
        move();
        EXPECT_THROW(T->Replace("NOTES", 3072, "lost"), EDaroruError) << where;
        EXPECT_THROW(T->PutBlob("NOTES", "lost", 4), EDaroruError) << where;
        EXPECT_THROW(DirectMemo(), EDaroruError) << where;
    }
    T->Close();
    EXPECT_EQ(ReadBack("NOTES.DBF"), File);
}

// Creation and import as calls to the engine.
class EngineCallTest : public FakeEngineTest {
protected:
    using Calls = std::vector<std::string>;

    void TearDown() override
    {
        // The temporary directory is destroyed before the base fixture's TearDown runs.
        Scratch.reset();
        FakeEngineTest::TearDown();
    }

    // Opens T in speed mode on a table file of a fresh directory, as the fake's work area 3.
    void OpenOnFake(TDaroruTable& T)
    {
        // A one-byte file gives Open a file to find, while the fake answers xb_Use with work area
        // 3 and a record size of 1.
        Scratch.emplace("tables-fake");
        Dir = Scratch->Path();
        ASSERT_TRUE(WriteFileAtomically(Dir + "T.DBF", String(1, '\x30')));
        T.SetDatabaseName(Dir);
        T.SetTableName("T");
        Fake().Results["xb_Use"] = 3;
        Fake().Results["xb_RecSize"] = 1;
        T.SetSpeedMode(WordTrue);
        T.Open();
    }

    std::optional<TempDir> Scratch;
    String Dir;
};

TEST_F(EngineCallTest, CreationSelectsThePendingDefinition)
{
    TDaroruTable t(nullptr);
    t.SetDatabaseName("/data/clients/");
    Fake().Results["xb_CreateNew"] = 4;
    Fake().Results["xb_CreateExec"] = 1;
    // CreateNew joins DatabaseName with the name for the path and passes the bare name as the
    // alias. The pending definition shows as work area -4, and each later call selects 4 first.
    // CreateExec closes the work area and resets it to 0.
    ASSERT_TRUE(t.CreateNew("TOTTRANS", 2, 1));
    EXPECT_EQ(t.WorkArea(), -4);
    t.CreateField("AMOUNT", "N", 10, 2);
    t.CreateExec();
    // Only the last six calls are compared, so calls logged earlier in the test do not matter.
    const Calls tail(Fake().Calls.end() - 6, Fake().Calls.end());
    EXPECT_EQ(tail, (Calls {"xb_CreateNew(\"/data/clients/TOTTRANS\",\"TOTTRANS\",2,1)", "xb_Select(4)",
                            "xb_CreateField(\"AMOUNT\",\"N\",10,2)", "xb_Select(4)", "xb_CreateExec()",
                            "xb_Close()"}));
    EXPECT_EQ(t.WorkArea(), 0);
}

TEST_F(EngineCallTest, FailedCreationLeavesNothingPending)
{
    TDaroruTable t(nullptr);
    Fake().Results["xb_CreateNew"] = 0;
    // A failed CreateNew leaves no pending definition, so CreateField throws.
    EXPECT_FALSE(t.CreateNew("/tmp/NEVER", 2, 1));
    EXPECT_EQ(MessageOf([&] { t.CreateField("A", "C", 1, 0); }), "Must call CreateNew before CreateField");
}

TEST_F(EngineCallTest, AppendTakesTheEngineRecordInAtTheEndOfTheCursor)
{
    TDaroruTable t(nullptr);
    Fake().Results["xb_RecCount"] = 3;
    // The fake answers a count of 3 for the whole opening.
    OpenOnFake(t);
    EXPECT_EQ(t.RecordCount(), 3);

    Fake().Results["xb_AppendBlank"] = 1;
    Fake().Results["xb_RecNo"] = 4;
    Fake().Results["xb_RecCount"] = 4;
    t.Append();
    EXPECT_EQ(t.RecordCount(), 4) << "the count takes in the new record at once";
    EXPECT_EQ(t.cs_RecNo(), 4);

    // Cached: the engine's record 9 is the cursor's fifth.
    t.SetCachedUpdates(true);
    Fake().Results["xb_RecNo"] = 9;
    Fake().Results["xb_RecCount"] = 9;
    // In cached mode the engine's record 9 becomes cursor position 5, the 4 positions already
    // counted plus one. Its store item is keyed by 9, with FetchPosition 5.
    t.Append();
    EXPECT_EQ(t.cs_RecNo(), 5);
    EXPECT_EQ(t.cs_RecCount(), 5);
    ASSERT_NE(t.GetCachedItem(9), nullptr);
    EXPECT_EQ(t.GetCachedItem(9)->FetchPosition, 5);
    EXPECT_EQ(t.GetCachedItem(9)->Status, usInserted);

    // The query's count takes the added record in; the store keeps it after the last.
    Fake().Results["xb_QueryTest"] = 1;
    Fake().Results["xb_QueryRecCount"] = 2;
    Fake().Results["xb_GetQueryBit"] = 1;
    // The query's count of 2 takes the added record in, and the item moves to position 2, the
    // last.
    t.cs_Query("ID='C9'");
    EXPECT_EQ(t.cs_RecCount(), 2);
    EXPECT_EQ(t.GetCachedItem(9)->FetchPosition, 2);
    EXPECT_EQ(t.GetCachedItem(9)->Status, usInserted);
    t.cs_GoBottom();
    EXPECT_EQ(t.UpdateStatus(), usInserted);

    t.CancelUpdates();
    Fake().Results["xb_AppendBlank"] = 0;
    // A refused append throws, leaving position, count and the store as they were.
    EXPECT_EQ(MessageOf([&] { t.Append(); }).substr(0, 25), "Unable to append a record");
    EXPECT_EQ(t.cs_RecNo(), 2);
    EXPECT_EQ(t.cs_RecCount(), 2);
    EXPECT_FALSE(t.UpdatesPending()) << "a refused append leaves nothing to apply";
}

TEST_F(EngineCallTest, CachedMemoCallsGoToTheCachedRecordOrNowhere)
{
    TDaroruTable t(nullptr);
    Fake().Results["xb_RecCount"] = 3;
    OpenOnFake(t);
    t.SetCachedUpdates(true);
    t.cs_Go(2);
    // Cursor position 2 stands for the engine's record 7, which the engine must reach before any
    // memo call.
    Fake().Results["xb_RecNo"] = 7;  // the engine's record at the second position
    char buffer[8] = {};
    const std::pair<std::string, std::function<void()>> calls[] = {
            {"xb_GetMemo", [&] { t.cs_GetMemo("NOTES", 0); }},
            {"xb_GetBlob", [&] { t.cs_GetBlob("NOTES", buffer); }},
            {"xb_GetBlobLength", [&] { t.cs_GetBlobLength("NOTES"); }},
            {"xb_BlobToFile", [&] { t.cs_BlobToFile("NOTES", "/tmp/never"); }},
            {"xb_PutBlob", [&] { t.cs_PutBlob("NOTES", "x", 1); }},
            {"xb_Replace", [&] { t.cs_Replace("NOTES", 3072, "x"); }},
    };
    // The index of the first logged call that starts with Prefix; -1 when there is none.
    const auto first = [](const std::string& Prefix) {
        const auto& log = Fake().Calls;
        const auto at = std::find_if(log.begin(), log.end(),
                                     [&](const std::string& Call) { return Call.rfind(Prefix, 0) == 0; });
        return at == log.end() ? -1 : static_cast<int>(at - log.begin());
    };
    for (const auto& [name, call] : calls) {
        // With xb_Eof answering 0 the go succeeds and the memo call follows it. With 1 the record
        // is gone, so the call throws and never reaches the engine.
        Fake().Results["xb_Eof"] = 0;
        Fake().Clear();
        call();
        const int go = first("xb_Go(7)");
        EXPECT_GE(go, 0) << name;
        EXPECT_LT(go, first(name + "(")) << name << ": the engine goes to the record first";

        Fake().Results["xb_Eof"] = 1;  // the record is no longer there
        Fake().Clear();
        EXPECT_THROW(call(), EDaroruError) << name;
        EXPECT_EQ(first(name + "("), -1) << name;
    }
}

// A structure table missing a field's record describes another table: a record the
// engine could not write fails the copy.
TEST_F(EngineCallTest, StructureCopyFailsWhereAFieldsRecordIsNotWritten)
{
    TDaroruTable t(nullptr);
    OpenOnFake(t);
    Fake().Results["xb_FieldCount"] = 2;
    Fake().Results["xb_CreateNew"] = 5;
    Fake().Results["xb_CreateExec"] = 1;
    // The copy reports success only when the commit succeeds: commit 1 gives true, commit 0 gives
    // false.
    for (const int commit : {1, 0}) {
        Fake().Results["xb_Commit"] = commit;
        EXPECT_EQ(t.CopyStructureExtended("/new/STRUCT"), commit == 1) << "commit " << commit;
    }
}

TEST_F(EngineCallTest, AppendFromPassesItsArgumentsRefreshesAndTellsAFailedWrite)
{
    TDaroruTable t(nullptr);
    OpenOnFake(t);
    Fake().Results["xb_AppendFrom"] = 12;
    Fake().Results["xb_Commit"] = 0;
    // A failed commit turns into an error even though the engine reported 12 appended records.
    EXPECT_EQ(MessageOf([&] { t.AppendFrom("/old/T.DBF", 2, ""); }), "Unable to write the appended records")
            << "records the engine could not write are not reported as appended";
    Fake().Results["xb_Commit"] = 1;
    Fake().Clear();
    EXPECT_EQ(t.AppendFrom("/old/T.DBF", 2, "EMP_ID='E1'"), 12);
    ASSERT_GE(Fake().Calls.size(), 3u);
    // The work area is selected before AppendFrom, and the commit follows it directly.
    EXPECT_EQ(Calls(Fake().Calls.begin(), Fake().Calls.begin() + 3),
              (Calls {"xb_Select(3)", "xb_AppendFrom(\"/old/T.DBF\",2,\"EMP_ID='E1'\")", "xb_Commit()"}));
    Fake().Clear();
    // After an append the count is not taken from a cache but read from the engine again.
    t.RecordCount();
    EXPECT_NE(std::find(Fake().Calls.begin(), Fake().Calls.end(), "xb_RecCount()"), Fake().Calls.end())
            << "the count is read again";
    t.Close();
    t.SetReadOnly(WordTrue);
    // A read-only table refuses AppendFrom with a message.
    EXPECT_EQ(MessageOf([&] { t.AppendFrom("/old/T.DBF", 2, ""); }), "Cannot modify a read-only data set");
}

}  // namespace
