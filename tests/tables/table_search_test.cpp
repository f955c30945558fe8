// Orders, seeks, scopes, filters, Locate and Lookup, and master-detail links,
// on transactions and recipients the way the program keeps them.

#include <algorithm>

#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/fielddefs.h"
#include "platform/db/fieldkinds.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/fileops.h"
#include "tables/droerror.h"
#include "tables/enginelibrary.h"
#include "tests/support/fakeengine.h"
#include "tests/support/tablefixture.h"
#include "tests/support/tempdir.h"

namespace {

// Checks searching and ordering on the transactions table: index tags chosen by name or by work
// area, Seek and FindKey, scopes and ranges, filters turned into engine queries, Locate and Lookup
// with payees full of quotes, detail tables driven by a master, tag creation, direct reads and
// record locks. SearchTest writes five transactions, builds one tag per name in TransTags during
// an exclusive open, then leaves T closed so each test sets its order, filter or master before
// Open. EngineOnlyTest runs a table against the fake engine to check which engine calls are made
// and in what order. Each tag in TransTags indexes the field of the same name.
const std::vector<String> TransTags = {"ACCNO", "DESCR", "PAYEE", "NUMBER", "EMP_ID", "DATE"};

class SearchTest : public TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        CreateTable("TOTTRANS.DBF", TransactionSchema);
        // In file order: 1 O'Brien E1, 2 12" pipe E2, 3 Smith E1, 4 smithers E3, 5 Both ' and " ]
        // E2; record numbers and payees in the tests refer to this order.
        AppendImages("TOTTRANS.DBF", {
                                             Trans("100.10", "O'Brien", "20260115", "7", "12.50", "E1"),
                                             Trans("100.20", "12\" pipe", "20260201", "3", "12.25", "E2"),
                                             Trans("200.00", "Smith", "20251231", "9", "99.99", "E1"),
                                             Trans("50.00", "smithers", "20260115", "1", "5.00", "E3"),
                                             Trans("75.00", "Both ' and \" ]", "20260301", "2", "1.00", "E2"),
                                     });
        TDaroruTable* maker = Table("TOTTRANS");
        maker->SetExclusive(WordTrue);
        maker->Open();
        // Each tag is named after its field and uses that field alone as its expression.
        for (const String& tag : TransTags)
            maker->IndexTag("", tag, tag, 0, false, "");
        maker->Close();
        T = Table("TOTTRANS");
    }

    // ACCNO, CATEGORY, SUBCAT, CHDESCR, PAYEE, DESCR, NOTE1, NOTE2, DATE, NUMBER, AMOUNT, ..., EMP_ID
    static String Trans(const String& Accno, const String& Payee, const String& Date, const String& Number,
                        const String& Amount, const String& EmpId)
    {
        // Fields not passed stay blank; the indexes follow the layout listed above, and DESCR is
        // built from the payee.
        std::vector<String> v(TransactionSchema.size());
        v[0] = Accno;
        v[4] = Payee;
        v[5] = "Descr of " + Payee;
        v[8] = Date;
        v[9] = Number;
        v[10] = Amount;
        v[16] = EmpId;
        return Image(TransactionSchema, v);
    }

    String Payee() { return T->FieldByName("PAYEE")->AsString(); }
    // The payees the data set shows, first to last.
    std::vector<String> Visible()
    {
        std::vector<String> seen;
        for (T->First(); !T->Eof(); T->Next())
            seen.push_back(Payee());
        return seen;
    }

    // Opens the transactions as the detail, on EMP_ID, of recipients with these IDs.
    TDaroruTable* LinkToRecipients(const std::vector<String>& Ids)
    {
        // The master holds only the recipient IDs, one record per ID, in the order given.
        CreateTable("EMPLOYEE.DBF", EmployeeSchema);
        std::vector<String> images;
        for (const String& id : Ids)
            images.push_back(Image(EmployeeSchema, {id}));
        AppendImages("EMPLOYEE.DBF", images);
        TDaroruTable* master = Table("EMPLOYEE");
        master->Open();
        // Source is kept in the fixture so it outlives the test body; TearDown unlinks T before
        // destroying it.
        Source = std::make_unique<TDataSource>(nullptr);
        Source->SetDataSet(master);
        // The detail's EMP_ID order is what the master's ID is matched against, so it is set
        // before linking and opening.
        T->SetIndexName("EMP_ID");
        T->SetMasterSource(Source.get());
        T->SetMasterFields("ID");
        T->Open();
        return master;
    }

    void TearDown() override
    {
        // T is unlinked from the master first, so it is not left pointing at a destroyed source.
        if (T)
            T->SetMasterSource(nullptr);
        Source.reset();
        TableTest::TearDown();
    }

    TDaroruTable* T = nullptr;
    std::unique_ptr<TDataSource> Source;
};

TEST_F(SearchTest, SeekPerKeyTypeAfterSetOrderOfTagArea)
{
    // With soft seek on, a seek that fails stops at the next higher key.
    XBE_CALL(xb_SetSoftSeek, 1);
    T->Open();
    // No order is active yet, so Seek is refused.
    EXPECT_EQ(MessageOf([&] { T->Seek("Smith"); }), "This operation requires an active index order");
    struct Case {
        const char* Tag;
        const char* Key;
        bool Found;
        const char* Payee;  // the record found, or the next higher key's
    };
    // In PAYEE order capitals sort before lower case, so P falls between O'Brien and Smith and
    // lands on Smith. smi matches the start of smithers. ACCNO 100.2 and 75 find 100.20 and 75.00.
    // DATE 20240101 lies before every date, so it lands on the earliest, Smith's 20251231.
    const std::vector<Case> cases = {
            {"PAYEE", "Smith", true, "Smith"},        {"PAYEE", "smi", true, "smithers"},
            {"PAYEE", "P", false, "Smith"},           {"ACCNO", "100.2", true, "12\" pipe"},
            {"ACCNO", "75", true, "Both ' and \" ]"}, {"NUMBER", "9", true, "Smith"},
            {"DATE", "20251231", true, "Smith"},      {"DATE", "20240101", false, "Smith"},
            {"EMP_ID", "E3", true, "smithers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.Tag) + " " + c.Key);
        // SetOrder takes the tag's area number from TagArea, and IndexName then reports the tag's
        // name.
        T->SetOrder(T->TagArea(c.Tag));
        EXPECT_EQ(T->IndexName(), c.Tag);
        EXPECT_EQ(T->Seek(c.Key), c.Found);
        EXPECT_EQ(Payee(), c.Payee);
    }
    XBE_CALL(xb_SetSoftSeek, 0);
    // Order 0 is the natural order, with no index name.
    T->SetOrder(0);
    EXPECT_EQ(T->IndexName(), "");
}

TEST_F(SearchTest, OrderKeepsTheCurrentRecordAndGivesPositions)
{
    T->Open();
    T->Go(3);
    // Switching to ACCNO keeps Smith, record 3, under the cursor.
    T->SetOrder(T->TagArea("ACCNO"));
    EXPECT_EQ(Payee(), "Smith");
    T->First();
    // In ACCNO order, 50.00 (smithers) is first and 200.00 (Smith) is fifth and last, where the
    // order position is 1.0.
    EXPECT_EQ(Payee(), "smithers");
    EXPECT_EQ(T->OrderRecNo(), 1);
    T->Last();
    EXPECT_EQ(T->OrderRecNo(), 5);
    EXPECT_DOUBLE_EQ(T->OrderPosGet(), 1.0);
    T->SetIndexName("PAYEE");
    EXPECT_EQ(Payee(), "Smith") << "the record stays under the cursor";
    // An unknown name is refused and the PAYEE order stays.
    EXPECT_EQ(MessageOf([&] { T->SetIndexName("NOSUCH"); }), "Invalid IndexName value : NOSUCH");
    EXPECT_EQ(T->IndexName(), "PAYEE");
}

TEST_F(SearchTest, ScopesAndRanges)
{
    // Without an order a scope is refused, even while the table is closed.
    EXPECT_EQ(MessageOf([&] { T->SetScope("A", "B"); }), "This operation requires an active index order");
    T->SetIndexName("EMP_ID");
    T->Open();
    EXPECT_EQ(T->IndexName(), "EMP_ID") << "a name set while closed applies on opening";
    T->SetScope("E1", "E1");
    EXPECT_TRUE(T->Scoped());
    EXPECT_EQ(Visible(), (std::vector<String> {"O'Brien", "Smith"}));
    // Only the first value of each key list is used, so the extra end value is dropped; E2 to E3
    // gives the two E2 records and then smithers.
    T->SetRange({String("E2")}, {String("E3"), String("ignored")});
    EXPECT_EQ(Visible(), (std::vector<String> {"12\" pipe", "Both ' and \" ]", "smithers"}));
    T->CancelRange();
    EXPECT_FALSE(T->Scoped());
    EXPECT_EQ(Visible().size(), 5u);

    // The scope's ends are only stored until Scoped is switched on.
    T->SetScopeBegin("E3");
    T->SetScopeEnd("E3");
    EXPECT_EQ(Visible().size(), 5u) << "the keys wait for Scoped";
    T->SetScoped(true);
    EXPECT_EQ(Visible(), std::vector<String> {"smithers"});
    T->SetScoped(false);
    EXPECT_EQ(Visible().size(), 5u);
}

TEST_F(SearchTest, FilterPropertyBecomesAnEngineQuery)
{
    // The filter is stored while closed, but Filtered is still false.
    T->SetFilter("EMP_ID='E1'");
    T->Open();
    EXPECT_EQ(Visible().size(), 5u) << "not filtered yet";
    T->SetFiltered(true);
    EXPECT_EQ(Visible(), (std::vector<String> {"O'Brien", "Smith"}));
    // A transaction appended under the filter stays visible.
    T->Append();
    T->FieldByName("PAYEE")->SetAsString("New payee");
    T->FieldByName("EMP_ID")->SetAsString("E1");
    T->Post();
    EXPECT_EQ(Payee(), "New payee");
    EXPECT_EQ(Visible(), (std::vector<String> {"O'Brien", "Smith", "New payee"}));

    // An expression that is not a valid query is refused.
    EXPECT_EQ(MessageOf([&] { T->SetFilter("1+2"); }), "Invalid Query Expression");
    EXPECT_EQ(T->DBFilter(), "EMP_ID='E1'") << "the previous query stays";
    // With Filtered still on, an empty filter drops the query, so all six records show, the
    // appended one included.
    T->SetFilter("");
    EXPECT_EQ(Visible().size(), 6u);
    T->SetFiltered(false);
    // With Filtered off, a new filter is only stored, and DBFilter stays empty.
    T->SetFilter("EMP_ID='E2'");
    EXPECT_EQ(Visible().size(), 6u) << "stored only";
    EXPECT_EQ(T->DBFilter(), "");
}

TEST_F(SearchTest, FilterSetWhileClosedAppliesOnOpening)
{
    T->SetFilter("AMOUNT > 12");
    T->SetFiltered(true);
    T->Open();
    // AMOUNT above 12 lets through 12.50, 12.25 and 99.99, in record order.
    EXPECT_EQ(Visible(), (std::vector<String> {"O'Brien", "12\" pipe", "Smith"}));
}

TEST_F(SearchTest, LocateBuildsSafeConditions)
{
    T->Open();
    struct Case {
        const char* Fields;
        Variant Value;
        TLocateOptions Options;
        bool Found;
        const char* Payee;
    };
    // Payees with quotes and a bracket must match word for word. A value built from a quote and
    // .or. text finds nothing, so it is compared as text and never joins the condition. Without
    // options the match is exact and case-sensitive, so smith and Smi miss; loPartialKey lets
    // smith match the start of smithers. AMOUNT 12 and ACCNO 100 miss because matches are exact.
    // Two fields joined by ; take a variant array, one value per field.
    const std::vector<Case> cases = {
            {"PAYEE", "O'Brien", {}, true, "O'Brien"},
            {"PAYEE", "12\" pipe", {}, true, "12\" pipe"},
            {"PAYEE", "Both ' and \" ]", {}, true, "Both ' and \" ]"},
            {"PAYEE", "\") .or. (.T.", {}, false, ""},
            {"PAYEE", "Smith", {}, true, "Smith"},
            {"PAYEE", "smith", {}, false, ""},
            {"PAYEE", "smith", {loCaseInsensitive}, true, "Smith"},
            {"PAYEE", "smith", {loPartialKey}, true, "smithers"},
            {"PAYEE", "SMITHE", {loPartialKey, loCaseInsensitive}, true, "smithers"},
            {"PAYEE", "Smi", {}, false, ""},
            {"AMOUNT", 12.25, {}, true, "12\" pipe"},
            {"AMOUNT", 12.5, {}, true, "O'Brien"},
            {"AMOUNT", 12, {}, false, ""},
            {"ACCNO", 100.2, {}, true, "12\" pipe"},
            {"ACCNO", 100, {}, false, ""},
            {"NUMBER", 9, {}, true, "Smith"},
            {"DATE", Variant::FromDate(EncodeDate(2025, 12, 31)), {}, true, "Smith"},
            {"DATE", Variant::FromDate(EncodeDate(2026, 3, 1)), {}, true, "Both ' and \" ]"},
            {"DATE", "2025", {}, true, "Smith"},
            {"EMP_ID;AMOUNT", VarArrayOf({"E2", 1.0}), {}, true, "Both ' and \" ]"},
            {"EMP_ID;AMOUNT", VarArrayOf({"E2", 5.0}), {}, false, ""},
    };
    // Every case runs in natural order and in PAYEE order, starting from record 2; a miss leaves
    // the cursor on record 2, 12" pipe, and the order in use is kept.
    for (const char* order : {"", "PAYEE"}) {
        T->SetIndexName(order);
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(String(order) + " case " + std::to_string(i));
            T->Go(2);
            EXPECT_EQ(T->Locate(c.Fields, c.Value, c.Options), c.Found);
            EXPECT_EQ(Payee(), c.Found ? c.Payee : "12\" pipe");
            EXPECT_EQ(T->IndexName(), order) << "the order is given back";
        }
    }
}

TEST_F(SearchTest, LocateRunsWithinTheActiveQueryAndKeepsIt)
{
    T->SetFilter("EMP_ID='E1'");
    T->SetFiltered(true);
    T->Open();
    // smithers belongs to E3, outside the E1 query, so it is not found.
    EXPECT_FALSE(T->Locate("PAYEE", "smithers", {}));
    EXPECT_TRUE(T->Locate("PAYEE", "Smith", {}));
    EXPECT_EQ(T->DBFilter(), "EMP_ID='E1'");
    EXPECT_EQ(Visible(), (std::vector<String> {"O'Brien", "Smith"}));
}

TEST_F(SearchTest, LookupLeavesTheDataSetWhereItWas)
{
    T->Open();
    // Record 4 is smithers; the cursor must end there after every lookup below.
    T->Go(4);
    // The first E2 in natural order is record 2, 12" pipe.
    EXPECT_EQ(VarToStr(T->Lookup("EMP_ID", "E2", "PAYEE")), "12\" pipe");
    T->SetIndexName("PAYEE");
    EXPECT_EQ(VarToStr(T->Lookup("PAYEE", "Smith", "EMP_ID")), "E1");
    EXPECT_TRUE(T->Lookup("PAYEE", "Nobody", "EMP_ID").IsNull());
    EXPECT_EQ(Payee(), "smithers");
}

TEST_F(SearchTest, LookupComputesTheFoundRecordsCalculatedFields)
{
    // Persistent data fields and one calculated field that copies EMP_ID.
    T->FieldDefs()->Update();
    // Each field definition becomes a field of T, so the data fields are still there once SEEN is
    // added.
    for (int i = 0; i < T->FieldDefs()->Count(); ++i)
        (*T->FieldDefs())[i]->CreateField(T, T);
    auto* seen = new TStringField(T);
    seen->SetFieldName("SEEN");
    seen->SetSize(8);
    seen->SetCalculated(true);
    seen->SetDataSet(T);
    std::vector<std::pair<TDataSetState, String>> calculated;
    // Records the state and EMP_ID each time calculated fields are computed, showing which record
    // the calculation ran on.
    T->OnCalcFields = [&](TDataSet* D) {
        const String id = D->FieldByName("EMP_ID")->AsString();
        calculated.emplace_back(D->State(), id);
        D->FieldByName("SEEN")->SetAsString(id);
    };
    T->Open();
    T->Go(4);
    T->SetIndexName("PAYEE");
    const String activeId = T->FieldByName("EMP_ID")->AsString();
    // The current record must differ from the one looked up, or the last check could not tell the
    // two apart.
    ASSERT_NE(activeId, "E1");
    // Calculations made by Open and the moves above are dropped, so only the Lookup's remain.
    calculated.clear();
    EXPECT_EQ(VarToStr(T->Lookup("PAYEE", "Smith", "EMP_ID")), "E1");
    ASSERT_FALSE(calculated.empty());
    // The first calculation during Lookup runs in the dsCalcFields state on the found record, E1.
    EXPECT_EQ(calculated.front(), std::make_pair(dsCalcFields, String("E1")));
    EXPECT_EQ(T->State(), dsBrowse);
    EXPECT_EQ(Payee(), "smithers");
    EXPECT_EQ(T->FieldByName("SEEN")->AsString(), activeId) << "the active record keeps its own values";
}

TEST_F(SearchTest, FindKeyAndDirectLocate)
{
    T->Open();
    T->SetIndexName("NUMBER");
    T->Go(1);
    // Only the first key value is used with the NUMBER order; 3 is record 2.
    EXPECT_TRUE(T->FindKey({3, String("ignored")}));
    EXPECT_EQ(Payee(), "12\" pipe");
    EXPECT_FALSE(T->FindKey({42}));
    EXPECT_EQ(Payee(), "12\" pipe") << "the cursor stays";
    T->SetIndexName("");
    // DaroruLocate takes an engine condition with no order set and returns a positive number when
    // it finds a record; the first E2 is record 2.
    EXPECT_GT(T->DaroruLocate("EMP_ID='E2'", 0, 0), 0);
    EXPECT_EQ(Payee(), "12\" pipe");
    EXPECT_EQ(T->EvalString("TRIM(EMP_ID)+'!'"), "E2!");
    // Record 2's AMOUNT is 12.25, so AMOUNT*2 gives 24.5.
    EXPECT_DOUBLE_EQ(T->EvalNumeric("AMOUNT*2"), 24.5);
}

TEST_F(SearchTest, DetailFollowsItsMaster)
{
    TDaroruTable* master = LinkToRecipients({"E1", "E2", "E9"});
    auto payees = [&] { return Visible(); };
    // Master E1 shows O'Brien and Smith; E2 then shows its two records, and E9 has none.
    EXPECT_EQ(payees(), (std::vector<String> {"O'Brien", "Smith"}));
    master->Next();
    EXPECT_EQ(payees(), (std::vector<String> {"12\" pipe", "Both ' and \" ]"}));
    master->Next();
    EXPECT_TRUE(payees().empty());

    TDataSource detailSource(nullptr);
    detailSource.SetDataSet(T);
    // A master that would read from a source on its own detail is refused.
    EXPECT_EQ(MessageOf([&] { master->SetMasterSource(&detailSource); }),
              "Circular Datasource reference not allowed");
    // With the detail's order removed, moving the master re-applies the detail's scope, so the
    // missing-order error is raised by master->Prior.
    EXPECT_EQ(MessageOf([&] {
                  T->SetIndexName("");
                  master->Prior();
              }),
              "This operation requires an active index order");
}

TEST_F(SearchTest, DetailScopeIsAppliedAgainOnlyWhenKeyOrOrderChanges)
{
    TDaroruTable* master = LinkToRecipients({"E1", "E1", "E2"});
    // The detail starts on O'Brien, and Next moves it to Smith.
    T->Next();
    EXPECT_EQ(Payee(), "Smith");
    // The master moves from one E1 recipient to the other, so the key is unchanged.
    master->Next();
    EXPECT_EQ(Payee(), "Smith") << "the same key leaves the detail where it is";
    // With the order changed, the move to E2 applies the scope again, now over PAYEE keys, none of
    // which equals E2.
    T->SetIndexName("PAYEE");
    EXPECT_EQ(MessageOf([&] { master->Next(); }), "no error");
    EXPECT_TRUE(Visible().empty()) << "the scope of E2 on PAYEE keys";
    // Going back to EMP_ID applies the E2 scope over the right keys.
    T->SetIndexName("EMP_ID");
    EXPECT_EQ(Visible(), (std::vector<String> {"12\" pipe", "Both ' and \" ]"}));
}

TEST(IndexExpressionTest, FieldsOfAKeyExpression)
{
    // Field names are gathered from the key expression and joined by ;. Function names and numeric
    // arguments are dropped, so STR(ACCNO,10,2)+DTOS(DATE) gives ACCNO;DATE, and an empty
    // expression gives an empty list.
    const std::vector<std::pair<const char*, const char*>> cases = {
            {"LAST+FIRST", "LAST;FIRST"},
            {"UPPER(NAME1)", "NAME1"},
            {"STR(ACCNO,10,2)+DTOS(DATE)", "ACCNO;DATE"},
            {"ID", "ID"},
            {"AMOUNT-FWT", "AMOUNT;FWT"},
            {"IIF(FLAG=.T.,A,B)", "A;B"},
            {"", ""},
    };
    for (const auto& [expression, fields] : cases)
        EXPECT_EQ(GetFieldsFromExpression(expression), fields) << expression;
}

}  // namespace

namespace {

TEST_F(SearchTest, TagCreationChecksAndTheDefinitionsItLeaves)
{
    // The table is opened exclusively so new tags can be added.
    T->SetExclusive(WordTrue);
    T->Open();
    // Each missing or broken part has its own message, and Index without a file name is refused
    // like IndexTag.
    EXPECT_EQ(MessageOf([&] { T->IndexTag("", "", "PAYEE", 0, false, ""); }),
              "Missing Parameter to IndexTag Method: Index Tag Name");
    EXPECT_EQ(MessageOf([&] { T->IndexTag("", "X", "", 0, false, ""); }),
              "Missing Parameter to Index or IndexTag Method: Index Expression");
    EXPECT_EQ(MessageOf([&] { T->IndexTag("", "X", "NOFIELD+", 0, false, ""); }),
              "Invalid index expression [NOFIELD+]");
    EXPECT_EQ(MessageOf([&] { T->Index("", "PAYEE", 0, false, ""); }),
              "Missing Parameter to Index Method: Index File Name");

    T->Go(3);
    // Record 3, Smith, stays current after a tag without a condition.
    T->IndexTag("", "UPAYEE", "UPPER(PAYEE)", 0, false, "");
    EXPECT_EQ(Payee(), "Smith") << "a tag without condition keeps the record";
    // The true fifth argument makes this tag descending.
    T->IndexTag("", "BYEMP", "EMP_ID+PAYEE", 0, true, "");
    // A tag with a condition becomes the active order and moves to its first record: the amounts
    // above 10 are 12.25, 12.50 and 99.99.
    T->IndexTag("", "BIG", "AMOUNT", 0, false, "AMOUNT > 10");
    EXPECT_EQ(T->IndexName(), "BIG");
    EXPECT_EQ(Payee(), "12\" pipe") << "a conditional tag starts at its first record";
    EXPECT_EQ(Visible(), (std::vector<String> {"12\" pipe", "O'Brien", "Smith"}));

    const TIndexDef* upper = T->IndexDefs()->Find("UPAYEE");
    // UPPER(PAYEE) is kept with its field PAYEE and marked case-insensitive and as an expression;
    // the plain PAYEE tag is not an expression.
    EXPECT_EQ(upper->Fields(), "PAYEE");
    EXPECT_TRUE(upper->Options().Contains(ixCaseInsensitive));
    EXPECT_TRUE(upper->Options().Contains(ixExpression));
    const TIndexDef* byEmp = T->IndexDefs()->Find("BYEMP");
    EXPECT_EQ(byEmp->Fields(), "EMP_ID;PAYEE");
    EXPECT_EQ(byEmp->Expression(), "EMP_ID+PAYEE");
    EXPECT_TRUE(byEmp->Options().Contains(ixDescending));
    EXPECT_FALSE(T->IndexDefs()->Find("PAYEE")->Options().Contains(ixExpression));
}

TEST_F(SearchTest, CaseInsensitiveLocateUsesAnUpperCasedOrder)
{
    T->SetExclusive(WordTrue);
    T->Open();
    T->IndexTag("", "UPAYEE", "UPPER(PAYEE)", 0, false, "");
    T->SetIndexName("");
    // The upper-cased tag lets a case-insensitive Locate find smithers with no order set.
    EXPECT_TRUE(T->Locate("PAYEE", "SMITHERS", {loCaseInsensitive}));
    EXPECT_EQ(Payee(), "smithers");
    EXPECT_FALSE(T->Locate("PAYEE", "SMITHERS", {})) << "a search with case never uses the upper-cased order";
    // The order that was in use, none, is given back.
    EXPECT_EQ(T->IndexName(), "");
}

TEST_F(SearchTest, DirectReadsInSpeedModeAndLocks)
{
    T->Open();
    T->SetSpeedMode(WordTrue);
    T->Go(3);
    EXPECT_EQ(T->GetTrimString("PAYEE"), "Smith");
    // GetString keeps EMP_ID's padding to its width of 8, while GetTrimString drops it.
    EXPECT_EQ(T->GetString("EMP_ID"), "E1      ");
    EXPECT_DOUBLE_EQ(T->GetDouble("AMOUNT"), 99.99);
    EXPECT_EQ(T->GetLong("NUMBER"), 9);
    EXPECT_EQ(T->GetDate("DATE"), EncodeDate(2025, 12, 31));
    // The E2 records are 2 and 5; once there are no more, the next result is zero or below.
    EXPECT_EQ(T->DaroruLocate("EMP_ID='E2'", 0, 0), 2);
    EXPECT_EQ(T->DaroruLocateNext(), 5);
    EXPECT_LE(T->DaroruLocateNext(), 0);
    T->SetSpeedMode(WordFalse);
    T->Close();

    T->Open();
    // Record 4 is locked and the table closed; after reopening, only the lock on record 2 is
    // listed, so closing let go of record 4's lock.
    ASSERT_TRUE(T->RLock(4));
    T->Close();
    T->Open();
    ASSERT_TRUE(T->RLock(2));
    EXPECT_EQ(T->GetLockList(0), 2);
    // List entry 1 is 0, so no second lock is held.
    EXPECT_EQ(T->GetLockList(1), 0);
}

// Fixture whose tables talk only to the fake engine, so tests can check the exact engine calls
// made.
class EngineOnlyTest : public FakeEngineTest {
protected:
    // A table that the fake engine holds open in work area 3, with an active order.
    void OpenFake(TDaroruTable& T)
    {
        Scratch.emplace("tables-fake");
        Path = Scratch->Path() + "T.DBF";
        ASSERT_TRUE(WriteFileAtomically(Path, String(1, '\x30')));
        T.SetTableName(Path);
        Fake().Results["xb_Use"] = 3;
        Fake().Results["xb_RecSize"] = 1;
        Fake().Results["xb_TagArea"] = 2;
        Fake().Texts["xb_TagName"] = "TAG";
        T.SetSpeedMode(WordTrue);
        T.Open();
        T.SetIndexName("TAG");
        Fake().Clear();
    }
    void TearDown() override
    {
        Scratch.reset();
        FakeEngineTest::TearDown();
    }
    // Created only in OpenFake and removed in TearDown before the fake engine's own teardown runs.
    std::optional<TempDir> Scratch;
    String Path;
    using Calls = std::vector<std::string>;
};

TEST_F(EngineOnlyTest, FailedBinarySeekEndsOnTheLastRecord)
{
    TDaroruTable t(nullptr);
    OpenFake(t);
    // A result of 0 means the seek failed; the table then moves to the bottom, while a failed
    // plain Seek makes no call after the seek.
    Fake().Results["xb_SeekBin"] = 0;
    EXPECT_FALSE(t.SeekBin("AB", 2));
    // Work area 3 is selected before every seek.
    EXPECT_EQ(Fake().Calls, (Calls {"xb_Select(3)", "xb_SeekBin(\"AB\",2)", "xb_GoBottom()"}));
    Fake().Clear();
    Fake().Results["xb_Seek"] = 0;
    EXPECT_FALSE(t.Seek("AB"));
    EXPECT_EQ(Fake().Calls, (Calls {"xb_Select(3)", "xb_Seek(\"AB\")"}));
}

TEST_F(EngineOnlyTest, DestroyingTheActiveBitmapRestoresTheOrder)
{
    TDaroruTable t(nullptr);
    OpenFake(t);
    // Order 2 is active, so destroying the bitmap must drop to the natural order and then set
    // order 2 again, in that sequence.
    Fake().Results["xb_IndexOrd"] = 2;
    t.RYOFilterDestroy(0);
    const Calls& calls = Fake().Calls;
    const auto destroy = std::find(calls.begin(), calls.end(), "xb_RYOFilterDestroy(0)");
    ASSERT_NE(destroy, calls.end());
    const auto natural = std::find(destroy, calls.end(), "xb_SetOrder(0)");
    ASSERT_NE(natural, calls.end());
    EXPECT_NE(std::find(natural, calls.end(), "xb_SetOrder(2)"), calls.end());
    t.Close();
    // Once the table is closed, RYOFilterCreate is refused.
    EXPECT_EQ(MessageOf([&] { t.RYOFilterCreate(); }), "Cannot perform this operation on a closed table");
}

}  // namespace
