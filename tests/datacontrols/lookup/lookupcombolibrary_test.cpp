// The lookup combo over the library's own table and over the stand-in that offers the same
// searches: searches go to the table's index, a narrowed search shows only the records
// that begin with the text, and a detail lookup table offers only the records of the
// master's record.

#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>

#include "datacontrols/datasets/wwtable.h"
#include "datacontrols/lookup/dwdblook.h"
#include "platform/classes/object.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/vcl/controls/edits.h"
#include "platform/vcl/dialogs/scripteddialogs.h"
#include "platform/vcl/forms/forms.h"
#include "tables/droenv.h"
#include "tests/datacontrols/lookup/librarytable.h"
#include "tests/support/formtesting.h"
#include "tests/support/tablefixture.h"

namespace {

// CLIENT comes first in both schemas, so the CLNAME and CLRID tags and the master link can join
// gifts to recipients by client.
const std::vector<FieldLayout> RecipientSchema = {
        {"CLIENT", 'C', 8, 0}, {"RID", 'C', 5, 0}, {"NAME", 'C', 20, 0}};
// Gift G001 belongs to client C0002 and recipient R0104, and G002 to C0001 and R0002.
const std::vector<FieldLayout> GiftSchema = {{"GID", 'C', 4, 0}, {"CLIENT", 'C', 8, 0}, {"RECIP", 'C', 5, 0}};

enum class TableKind { Library, StandIn };

class LibraryLookupTest : public TableTest, public ::testing::WithParamInterface<TableKind> {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        // Soft seek stays on for the whole test and is switched off again in TearDown.
        Env = std::make_unique<TDaroruEnv>(nullptr);
        Env->SetSoftSeek(WordTrue);
        Form = Construct<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 200);
        CreateTable("GIFTS.DBF", GiftSchema);
        AppendImages("GIFTS.DBF", {Image(GiftSchema, {"G001", "C0002", "R0104"}),
                                   Image(GiftSchema, {"G002", "C0001", "R0002"})});
        Gifts = Table("GIFTS");
        Gifts->Open();
        GiftSource = new TDataSource(Form);
        GiftSource->SetDataSet(Gifts);
    }

    void TearDown() override
    {
        ForgetHeldInput();
        Form->Free();
        Env->SetSoftSeek(WordFalse);
        TableTest::TearDown();
    }

    // Recipients of two clients, with tags on the client and name, and on the client
    // and ID. Client C0001 has Rows recipients, C0002 a few of the same names.
    void MakeRecipientsFile(int Rows)
    {
        CreateTable("RECIPS.DBF", RecipientSchema);
        std::vector<String> images;
        char id[16];
        char name[24];
        // Client C0001 gets R0001..R{Rows} named "Name 0001" upward; with Rows of 105 or more,
        // R0101..R0105 occur under both clients.
        for (int i = 1; i <= Rows; ++i) {
            std::snprintf(id, sizeof id, "R%04d", i);
            std::snprintf(name, sizeof name, "Name %04d", i);
            images.push_back(Image(RecipientSchema, {"C0001", id, name}));
        }
        // Client C0002 gets R0101..R0105 named Name 0002, 0004, ..., 0010, so R0104 is "Name
        // 0008".
        for (int i = 1; i <= 5; ++i) {
            std::snprintf(id, sizeof id, "R%04d", 100 + i);
            std::snprintf(name, sizeof name, "Name %04d", i * 2);
            images.push_back(Image(RecipientSchema, {"C0002", id, name}));
        }
        AppendImages("RECIPS.DBF", images);
        TDaroruTable* maker = Table("RECIPS");
        // The table is opened exclusively to build the four index tags, then closed so the test's
        // tables can open the file.
        maker->SetExclusive(WordTrue);
        maker->Open();
        maker->IndexTag("", "CLNAME", "CLIENT+NAME", 0, false, "");
        maker->IndexTag("", "CLRID", "CLIENT+RID", 0, false, "");
        maker->IndexTag("", "NAME", "NAME", 0, false, "");
        maker->IndexTag("", "RID", "RID", 0, false, "");
        maker->Close();
    }

    // The recipients as the test's parameter says: the library's own table, or the
    // stand-in that offers the same searches.
    TDaroruTable* MakeRecipients(int Rows, bool Narrow = false)
    {
        MakeRecipientsFile(Rows);
        if (GetParam() == TableKind::Library) {
            auto* table =
                    static_cast<TdwTable*>(Tables.emplace_back(std::make_unique<TdwTable>(nullptr)).get());
            table->SetName("Recipients");
            table->SetNarrowSearch(Narrow);
            return Place(table);
        }
        auto* table = static_cast<TLibraryTable*>(
                Tables.emplace_back(std::make_unique<TLibraryTable>(nullptr)).get());
        // TLibraryTable is given the same four orders as the file's tags, with fields separated by
        // semicolons.
        table->AddIndex("CLNAME", "CLIENT;NAME");
        table->AddIndex("CLRID", "CLIENT;RID");
        table->AddIndex("NAME", "NAME");
        table->AddIndex("RID", "RID");
        // The narrow-search flag is set on either kind of table before Place returns it, so both
        // are configured the same way.
        table->SetNarrowSearch(Narrow);
        return Place(table);
    }
    TDaroruTable* Place(TDaroruTable* Table)
    {
        Table->SetDatabaseName(Dir);
        Table->SetTableName("RECIPS");
        return Table;
    }

    // Drops the combo's list down and types Text over its text.
    void TypeInDropDown(TdwDBCustomLookupCombo* Combo, const char* Text)
    {
        // Alt+Down drops the list down, and Ctrl+A selects the combo's current text so the typed
        // text replaces it.
        PressKey(Form, Qt::Key_Down, Qt::AltModifier);
        EXPECT_TRUE(Combo->IsDroppedDown());
        QTest::keyClick(Form->Widget()->window()->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        TypeText(Form, Text);
        // The wait lets the search triggered by typing finish before the caller checks the result.
        QTest::qWait(300);
    }

    TdwDBCustomLookupCombo* MakeCombo(TDataSet* Lookup)
    {
        auto* combo = new TdwDBCustomLookupCombo(Form);
        combo->SetParent(Form);
        combo->SetBounds(8, 8, 200, 24);
        combo->Selected()->Add("NAME\t12\tName");
        combo->SetLookupTable(Lookup);
        combo->SetLookupField("RID");
        // The combo writes the picked RID into the gifts' RECIP field, on Gifts' current record.
        combo->SetDataSource(GiftSource);
        combo->SetDataField("RECIP");
        ShowForm(Form);
        combo->SetFocus();
        return combo;
    }

    // The records the table now offers, by RID.
    static std::vector<String> Offered(TDataSet* Table)
    {
        std::vector<String> ids;
        // Walks from First to Eof, so the table is left at Eof afterwards.
        for (Table->First(); !Table->Eof(); Table->Next())
            ids.push_back(Table->FieldByName("RID")->AsString());
        return ids;
    }

    TScriptedDialogs Dialogs;
    std::unique_ptr<TDaroruEnv> Env;
    TForm* Form = nullptr;
    TDaroruTable* Gifts = nullptr;
    TDataSource* GiftSource = nullptr;
};

TEST_P(LibraryLookupTest, TypingSearchesTheIndexAndEnterWritesTheKey)
{
    TDaroruTable* recipients = MakeRecipients(300);
    recipients->SetIndexName("NAME");
    recipients->Open();
    TdwDBCustomLookupCombo* combo = MakeCombo(recipients);
    // The first gift's R0104 is shown as "Name 0008", the name of client C0002's recipient.
    EXPECT_EQ(combo->Text(), "Name 0008") << "the first gift's recipient";

    TypeInDropDown(combo, "Name 0217");
    EXPECT_TRUE(combo->MatchFound());
    EXPECT_EQ(recipients->FieldByName("RID")->AsString(), "R0217");
    EXPECT_EQ(dwLookupTableOf(recipients)->SearchCount(), 0);
    PressKey(Form, Qt::Key_Return);
    EXPECT_EQ(Gifts->FieldByName("RECIP")->AsString(), "R0217");
    Gifts->Post();
    EXPECT_EQ(ReadBack("GIFTS.DBF")[0], "G001|C0002|R0217");
    EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_P(LibraryLookupTest, NarrowSearchOffersOnlyWhatBeginsWithTheText)
{
    TDaroruTable* recipients = MakeRecipients(300, true);
    recipients->Open();
    recipients->SetIndexName("NAME");
    // The combo is made on the second gift, whose R0002 is shown as "Name 0002".
    Gifts->Next();
    TdwDBCustomLookupCombo* combo = MakeCombo(recipients);
    EXPECT_EQ(combo->Text(), "Name 0002");
    EXPECT_EQ(recipients->IndexName(), "NAME") << "the table is ordered by the display field again";

    TypeInDropDown(combo, "Name 015");
    // The typed text narrows the table: Offered below finds only Name 0150..0159, i.e.
    // R0150..R0159, and Down then Enter picks R0151.
    EXPECT_TRUE(recipients->Scoped());
    if (auto* standIn = dynamic_cast<TLibraryTable*>(recipients)) {
        EXPECT_GE(standIn->Narrowings, 1);
    }
    EXPECT_EQ(recipients->FieldByName("RID")->AsString(), "R0150");
    PressKey(Form, Qt::Key_Down);
    PressKey(Form, Qt::Key_Return);
    EXPECT_EQ(Gifts->FieldByName("RECIP")->AsString(), "R0151");
    EXPECT_EQ((std::vector<String> {"R0150", "R0151", "R0152", "R0153", "R0154", "R0155", "R0156", "R0157",
                                    "R0158", "R0159"}),
              Offered(recipients))
            << "the names that begin with the text, and no other";
    Gifts->Post();
    EXPECT_EQ(ReadBack("GIFTS.DBF")[1], "G002|C0001|R0151");
}

TEST_P(LibraryLookupTest, ADetailLookupTableOffersTheMastersRecordsOnly)
{
    TDaroruTable* recipients = MakeRecipients(20);
    recipients->SetIndexName("CLNAME");
    // Ordered by CLNAME and linked on CLIENT, the table offers only the current gift's client's
    // recipients.
    recipients->SetMasterSource(GiftSource);
    recipients->SetMasterFields("CLIENT");
    recipients->Open();
    TdwDBCustomLookupCombo* combo = MakeCombo(recipients);
    EXPECT_EQ(combo->Text(), "Name 0008") << "the gift's recipient among its client's";
    // Walking the table through does not pull it back to the combo's record on the way.
    EXPECT_EQ(Offered(recipients), (std::vector<String> {"R0101", "R0102", "R0103", "R0104", "R0105"}));

    // Under C0002, "Name 0004" is its second recipient (2 × 2 = 4), R0102, not C0001's R0004.
    TypeInDropDown(combo, "Name 0004");
    EXPECT_TRUE(combo->MatchFound());
    PressKey(Form, Qt::Key_Return);
    EXPECT_EQ(Gifts->FieldByName("RECIP")->AsString(), "R0102")
            << "client C0002's Name 0004, not client C0001's R0004";
    Gifts->Post();

    // The second gift belongs to C0001, so the detail table follows its master and the combo shows
    // R0002's "Name 0002".
    Gifts->Next();
    EXPECT_EQ(combo->Text(), "Name 0002") << "the other client's recipient once the table follows its master";
    EXPECT_EQ(ReadBack("GIFTS.DBF")[0], "G001|C0002|R0102");
}

// A table that holds only part of what it offers (the library's table fetching by
// range, the stand-in narrowing its search) keeps the grid's rows; any other shows
// no more rows than it holds.
TEST_P(LibraryLookupTest, ATableHoldingPartOfWhatItOffersKeepsTheGridsRows)
{
    // With 0 rows only C0002's five recipients exist, hence the RecordCount of 5.
    TDaroruTable* recipients = MakeRecipients(0);
    recipients->Open();
    TdwDBCustomLookupCombo* combo = MakeCombo(recipients);
    ASSERT_EQ(recipients->RecordCount(), 5);
    // Each pass first sets how the table holds its records, by SetSyncSQLByRange on the library's
    // table or SetNarrowSearch on TLibraryTable, then opens the list and counts the grid's rows.
    for (const bool partial : {false, true}) {
        if (auto* library = dynamic_cast<TdwTable*>(recipients))
            library->SetSyncSQLByRange(partial);
        else
            static_cast<TLibraryTable*>(recipients)->SetNarrowSearch(partial);
        combo->DropDown();
        ASSERT_TRUE(combo->IsDroppedDown());
        EXPECT_EQ(combo->Grid()->VisibleRowCount(), partial ? 8 : 5) << (partial ? "partial" : "whole");
        combo->CloseUp(false);
    }
}

// The lambda gives each instance a readable suffix in the test names.
INSTANTIATE_TEST_SUITE_P(Tables, LibraryLookupTest, ::testing::Values(TableKind::Library, TableKind::StandIn),
                         [](const auto& Info) {
                             return std::string(Info.param == TableKind::Library ? "LibraryTable"
                                                                                 : "StandIn");
                         });

}  // namespace
