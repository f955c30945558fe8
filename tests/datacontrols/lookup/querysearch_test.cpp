// Searching a library query, whose result has no index to seek: the incremental search
// and the lookup combo find a value with the library's own search, which keeps a current
// record that already matches, where Locate would go to the first record that does.

#include <gtest/gtest.h>

#include "datacontrols/datasets/wwquery.h"
#include "datacontrols/lookup/dwdblook.h"
#include "datacontrols/lookup/wwkeycb.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/vcl/dialogs/scripteddialogs.h"
#include "platform/vcl/forms/forms.h"
#include "tests/datacontrols/datasets/paymentsfixture.h"
#include "tests/support/formtesting.h"

namespace {

class TSearchingLookupCombo : public TdwDBCustomLookupCombo {
public:
    using TdwDBCustomLookupCombo::LocateValue;
    using TdwDBCustomLookupCombo::TdwDBCustomLookupCombo;
};

// A query that follows a data source of its own, as one that takes its
// parameters from a master record does.
class TFollowingQuery : public TdwQuery {
public:
    using TdwQuery::TdwQuery;
    std::optional<TObject*> PublishedObject(const String& Name) override
    {
        return Name == "DataSource" ? std::optional<TObject*>(Source) : TdwQuery::PublishedObject(Name);
    }
    TDataSource* Source = nullptr;
};

class QuerySearchTest : public PaymentsTest {
protected:
    void SetUp() override
    {
        PaymentsTest::SetUp();
        MakePayments(40, {"ID"});
        Query.SetDaroruConnection(&Connection);
        Query.SetDatabaseName(Dir);
        Query.TableNames().Add().SetTableName("PAYMENTS.DBF");
        Query.SetSQLText("SELECT ID, NAME FROM PAYMENTS ORDER BY ID");
        Query.Open();
        Form = Construct<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 100);
    }
    void TearDown() override
    {
        ForgetHeldInput();
        Form->Free();
        Query.Close();
        PaymentsTest::TearDown();
    }
    void Stand(const char* Id) { ASSERT_TRUE(Query.Locate("ID", Variant(Id), {})); }
    String Id() { return TrimRight(Query.FieldByName("ID")->AsString()); }

    TScriptedDialogs Dialogs;
    TDaroruServerConnection Connection {nullptr};
    TdwQuery Query {nullptr};
    TForm* Form = nullptr;
};

TEST_F(QuerySearchTest, TheIncrementalSearchKeepsACurrentRecordThatAlreadyMatches)
{
    auto* source = new TDataSource(Form);
    source->SetDataSet(&Query);
    auto* search = new TdwIncrementalSearch(Form);
    search->SetParent(Form);
    search->SetBounds(8, 8, 200, 20);
    search->SetDataSource(source);
    search->SetSearchField("ID");
    std::vector<bool> results;
    search->OnAfterSearch = [&](TdwIncrementalSearch*, bool Found) { results.push_back(Found); };
    ShowForm(Form);
    search->SetFocus();

    const auto type = [&](const char* Text) {
        search->Clear();
        TypeText(Form, Text);
        search->FinishPendingSearch();
    };
    Stand("P00035");
    type("p0003");
    EXPECT_EQ(Id(), "P00035");
    type("P0001");
    EXPECT_EQ(Id(), "P00010");
    type("P9");
    EXPECT_EQ(Id(), "P00010");
    EXPECT_EQ(results, (std::vector<bool> {true, true, false}));
}

// A query whose rows may be edited is searched by the library; a read-only one is located.
TEST_F(QuerySearchTest, TheLookupComboLocatesOnlyAReadOnlyQuery)
{
    auto* combo = new TSearchingLookupCombo(Form);
    combo->SetParent(Form);
    combo->Selected()->Add("ID\t8\tID");
    combo->SetLookupTable(&Query);
    combo->SetLookupField("ID");
    const struct {
        bool ReadOnly;
        bool CaseSensitive;
        const char* Text;
        bool Found;
        const char* Id;
    } cases[] = {
            {false, false, "p0003", true, "P00035"}, {false, true, "p0003", false, "P00035"},
            {false, true, "P0003", true, "P00035"},  {true, false, "p0003", true, "P00030"},
            {true, true, "p0003", false, "P00035"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(String(c.ReadOnly ? "read-only " : "editable ") + (c.CaseSensitive ? "exact " : "") +
                     c.Text);
        Query.Close();
        Query.SetReadOnly(c.ReadOnly);
        Query.Open();
        Stand("P00035");
        EXPECT_EQ(combo->LocateValue(c.Text, "ID", c.CaseSensitive, true), c.Found);
        EXPECT_EQ(Id(), c.Id);
    }
    combo->SetLookupTable(nullptr);
}

// Dropping the grid down over such a query puts the combo's record into edit
// first; over any other query the record stays as it is until a value is chosen.
TEST_F(QuerySearchTest, ADropDownOverAQueryThatFollowsADataSourceEditsTheRecordFirst)
{
    TFollowingQuery query(nullptr);
    query.SetDaroruConnection(&Connection);
    query.SetDatabaseName(Dir);
    query.TableNames().Add().SetTableName("PAYMENTS.DBF");
    query.SetSQLText("SELECT ID, NAME FROM PAYMENTS ORDER BY ID");
    query.Open();
    TdwTable* payments = DwTable("PAYMENTS");
    payments->Open();
    auto* paymentSource = new TDataSource(Form);
    paymentSource->SetDataSet(payments);
    auto* masterSource = new TDataSource(Form);
    masterSource->SetDataSet(&Query);
    auto* combo = new TdwDBCustomLookupCombo(Form);
    combo->SetParent(Form);
    combo->SetBounds(8, 8, 200, 24);
    combo->Selected()->Add("ID\t8\tID");
    combo->SetLookupTable(&query);
    combo->SetLookupField("ID");
    combo->SetDataSource(paymentSource);
    combo->SetDataField("ID");
    ShowForm(Form);
    combo->SetFocus();
    for (const bool follows : {false, true}) {
        query.Source = follows ? masterSource : nullptr;
        combo->DropDown();
        ASSERT_TRUE(combo->IsDroppedDown());
        EXPECT_EQ(payments->State(), follows ? dsEdit : dsBrowse) << (follows ? "follows" : "alone");
        combo->CloseUp(false);
        payments->Cancel();
    }
    combo->SetLookupTable(nullptr);
}

}  // namespace
