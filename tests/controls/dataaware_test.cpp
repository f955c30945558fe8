// Data-aware edits on a data set: what they show, which characters they take, and
// what they write into the fields. Every case runs on the framework's in-memory data
// set and on a table file through the engine.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "controls/kvdbdateedit.h"
#include "controls/kvdbdateeditamerican.h"
#include "controls/kvdbdoubleedit.h"
#include "controls/kvdbedit.h"
#include "controls/kvforms.h"
#include "controls/kvlabel.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/fieldkinds.h"
#include "platform/rtl/datetime.h"
#include "platform/vcl/dialogs/scripteddialogs.h"
#include "tables/drodset.h"
#include "tests/controls/editpixels.h"
#include "tests/controls/entryform.h"
#include "tests/support/memdataset.h"
#include "tests/support/tempdir.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// The rows every data set starts with: NAME C 20, AMOUNT N 12.2, PAID D, HIRED C 10.
struct TRecipientRow {
    const char* Name;
    // The amount is kept as text so the table file can store it right-aligned in its 12-wide
    // column and the memory set can take it as a row value.
    const char* Amount;
    const char* PaidDbf;   // yyyymmdd as a table file stores it
    const char* PaidText;  // mm/dd/yyyy as the field takes it
    // HIRED is text in both kinds, already in the dash form, and empty in the second row.
    const char* Hired;
};
// Two rows give Next a record to move to; the second row's empty HIRED shows a blank date.
const TRecipientRow Rows[] = {
        {"SMITH", "1234.50", "20080115", "01/15/2008", "01-15-2008"},
        {"JONES", "20.00", "20071231", "12/31/2007", ""},
};

// The in-memory data set of the framework's tests.
struct TMemoryData {
    // The dates go in as PaidText, in mm/dd/yyyy, the format SetUp sets before it calls Make.
    static TDataSet* Make(TComponent* Owner, const String&)
    {
        auto* set = new TMemDataSet(Owner, {{"NAME", ftString, 20},
                                            {"AMOUNT", ftFloat, 0},
                                            {"PAID", ftDate, 0},
                                            {"HIRED", ftString, 10}});
        set->Open();
        std::vector<std::vector<String>> rows;
        for (const TRecipientRow& row : Rows)
            rows.push_back({row.Name, row.Amount, row.PaidText, row.Hired});
        set->AddRows(rows);
        return set;
    }
};

// A table file written byte by byte, read and written through the engine.
struct TTableData {
    // The file is written first, so it exists when SetUp opens the table; here the table is only
    // named, not opened.
    static TDataSet* Make(TComponent* Owner, const String& Dir)
    {
        WriteTableFile(Dir + "RECIP.DBF");
        auto* table = new TDaroruTable(Owner);
        table->SetDatabaseName(Dir);
        table->SetTableName("RECIP");
        return table;
    }

    // Builds the whole file in a String, header first and then the records, and writes it in one
    // go.
    static void WriteTableFile(const String& Path)
    {
        struct TColumn {
            const char* Name;
            char Type;
            int Width;
            int Decimals;
        };
        const TColumn columns[] = {
                {"NAME", 'C', 20, 0}, {"AMOUNT", 'N', 12, 2}, {"PAID", 'D', 8, 0}, {"HIRED", 'C', 10, 0}};
        const int count = sizeof Rows / sizeof Rows[0];
        // Each record is one leading byte plus all the column widths: 1 + 20 + 12 + 8 + 10 = 51.
        int recordLength = 1;
        for (const TColumn& c : columns)
            recordLength += c.Width;
        // The header is the 32 bytes started below, one 32-byte descriptor for each of the four
        // columns and one closing byte: 32 + 128 + 1 = 161.
        const int headerLength = 32 + 32 * 4 + 1;
        String file(32, '\0');
        file[0] = 0x03;
        file[1] = 108;
        file[2] = 12;
        file[3] = 10;
        // The record count is written into one byte, which is enough for the two rows.
        file[4] = static_cast<char>(count);
        // Lengths are stored low byte first: 161 gives the bytes 161 and 0, and 51 gives 51 and 0.
        file[8] = static_cast<char>(headerLength & 0xFF);
        file[9] = static_cast<char>(headerLength >> 8);
        file[10] = static_cast<char>(recordLength & 0xFF);
        file[11] = static_cast<char>(recordLength >> 8);
        for (const TColumn& c : columns) {
            // Each descriptor is 32 zero bytes with the name at the start and the type, width and
            // decimals at offsets 11, 16 and 17.
            String field(32, '\0');
            field.replace(0, std::strlen(c.Name), c.Name);
            field[11] = c.Type;
            field[16] = static_cast<char>(c.Width);
            field[17] = static_cast<char>(c.Decimals);
            file += field;
        }
        // This byte ends the header and is the + 1 counted in headerLength.
        file += '\x0D';
        for (const TRecipientRow& row : Rows) {
            // The leading byte of each record, counted as the 1 in recordLength.
            file += ' ';
            const String values[] = {row.Name, row.Amount, row.PaidDbf, row.Hired};
            for (int i = 0; i < 4; ++i) {
                // Each value must be no wider than its column, since the width minus the size is
                // taken as size_t.
                const String pad(static_cast<size_t>(columns[i].Width) - values[i].size(), ' ');
                // Numbers are padded on the left and everything else on the right: "1234.50" in 12
                // columns gets 5 leading spaces.
                file += columns[i].Type == 'N' ? pad + values[i] : values[i] + pad;
            }
        }
        file += '\x1A';
        // Binary mode writes every byte as it is, zero bytes included, with no line-ending
        // translation.
        std::ofstream(Path, std::ios::binary) << file;
    }
};

// A recipient form with one data-aware edit of each kind, each on its numbered line.
class TRecipientForm : public TKVMouseFreeForm {
public:
    // The form's own data source ties every edit to the data set passed in, so it must exist
    // before any Line call uses it.
    TRecipientForm(TComponent* AOwner, TDataSet* Data) : TKVMouseFreeForm(AOwner)
    {
        Source = new TDataSource(this);
        Source->SetDataSet(Data);
        Name = Line<TKVDBEdit>("NAME");
        Amount = Line<TKVDBDoubleEdit>("AMOUNT");
        Paid = Line<TKVDBDateEditAmerican>("PAID");
        Hired = Line<TKVDBDateEdit>("HIRED");
        // A second edit on NAME, where the tests move the focus when they leave another edit.
        Other = Line<TKVDBEdit>("NAME");
        Panel = new TKVCommander(this);
        Panel->SetParent(this);
    }

    // The field name doubles as the label's caption; each line sits 28 pixels below the last,
    // starting at 8.
    template<class T> T* Line(const String& FieldName)
    {
        auto* label = new TKVLabel(this);
        label->SetParent(this);
        label->SetBounds(8, NextTop + 4, 60, 13);
        label->SetCaption(FieldName);
        T* edit = new T(this);
        edit->SetParent(this);
        edit->SetBounds(120, NextTop, 120, 21);
        edit->SetDataSource(Source);
        edit->SetDataField(FieldName);
        label->SetFirstControl(edit);
        NextTop += 28;
        return edit;
    }

    int NextTop = 8;
    TDataSource* Source;
    TKVDBEdit* Name;
    TKVDBDoubleEdit* Amount;
    TKVDBDateEditAmerican* Paid;
    TKVDBDateEdit* Hired;
    TKVDBEdit* Other;
    TKVCommander* Panel;
};

// TData supplies a static Make(Owner, Dir) that returns a data set owned by Owner; every test runs
// once for each data kind.
template<class TData> class DataAwareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The date format and separator are set before the data set is built, because the rows'
        // dates and the expected texts are in mm/dd/yyyy.
        ShortDateFormat = "mm/dd/yyyy";
        DateSeparator = '/';
        Scratch.emplace("controls-test");
        Dir = Scratch->Path();
        Owner = std::make_unique<TComponent>(nullptr);
        Data = TData::Make(Owner.get(), Dir);
        // ASSERT ends SetUp here if the set does not open, before any form is built on it.
        Data->Open();
        ASSERT_TRUE(Data->Active());
        Form = Construct<TRecipientForm>(nullptr, Data);
        ShowForm(Form);
    }
    void TearDown() override
    {
        // Form is still null if SetUp stopped before building it.
        if (Form)
            Form->Free();
        // The form is freed first, since its data source refers to the set that Owner holds; the
        // scratch directory goes last, after the table that uses its file.
        Owner.reset();
        Scratch.reset();
    }

    TField* Field(const char* Name) const { return Data->FieldByName(Name); }
    void Focus(TWinControl* Edit) { Form->SetActiveControl(Edit); }
    // Moving to Other fires the exit of the edit that had the focus.
    void Leave() { Form->SetActiveControl(Form->Other); }
    void Type(const char* Text) { TypeText(Form, Text); }

    TScriptedDialogs Dialogs;
    std::optional<TempDir> Scratch;
    String Dir;
    std::unique_ptr<TComponent> Owner;
    TDataSet* Data = nullptr;
    TRecipientForm* Form = nullptr;
};

using DataKinds = ::testing::Types<TMemoryData, TTableData>;
TYPED_TEST_SUITE(DataAwareTest, DataKinds);

TYPED_TEST(DataAwareTest, EditsShowTheCurrentRecordAndFollowScrolling)
{
    EXPECT_EQ(this->Form->Name->Text(), "SMITH");
    EXPECT_EQ(this->Form->Hired->Text(), "01-15-2008");
    EXPECT_EQ(this->Form->Paid->Text(), "01/15/2008");
    // Scrolling alone refreshes the edits; JONES has no hired date, so that edit turns empty.
    this->Data->Next();
    EXPECT_EQ(this->Form->Name->Text(), "JONES");
    EXPECT_EQ(this->Form->Hired->Text(), "");
}

TYPED_TEST(DataAwareTest, TextEditWritesItsFieldOnExitAndThePostKeepsIt)
{
    this->Focus(this->Form->Name);
    this->Type("BROWN");
    // Typing puts the set into edit state at once, but the field keeps its old value until the
    // exit.
    EXPECT_EQ(this->Data->State(), dsEdit);
    EXPECT_EQ(this->Field("NAME")->AsString(), "SMITH");
    this->Leave();
    EXPECT_EQ(this->Field("NAME")->AsString(), "BROWN");
    // Posting, closing and reopening make the field read back from the data set, so the value must
    // have been stored, not just held by the edit.
    this->Data->Post();
    this->Data->Close();
    this->Data->Open();
    EXPECT_EQ(this->Field("NAME")->AsString(), "BROWN");
    EXPECT_EQ(this->Form->Name->Text(), "BROWN");
}

TYPED_TEST(DataAwareTest, NumberEditShowsTheEditFormatOnlyWhileFocused)
{
    auto* amount = dynamic_cast<TFloatField*>(this->Field("AMOUNT"));
    ASSERT_NE(amount, nullptr);
    // The display format applies without the focus and the edit format while the edit has it.
    amount->SetDisplayFormat("$#,.00");
    amount->SetEditFormat("#.00");
    EXPECT_EQ(this->Form->Amount->Text(), "$1,234.50");
    EXPECT_FALSE(this->Form->Amount->IsFocused());
    this->Focus(this->Form->Amount);
    EXPECT_EQ(this->Form->Amount->Text(), "1234.50");
    EXPECT_TRUE(this->Form->Amount->IsFocused());
    this->Leave();
    EXPECT_EQ(this->Form->Amount->Text(), "$1,234.50");
    EXPECT_FALSE(this->Form->Amount->IsFocused());
}

TYPED_TEST(DataAwareTest, NumberEditTextSitsTwoPixelsInFromTheRightOnlyWithoutTheFocus)
{
    TKVDBDoubleEdit* amount = this->Form->Amount;
    amount->SetColor(clAqua);
    const int width = amount->Width();
    auto expectRight = [&] {
        const TEditPixels pixels(amount);
        const auto ink = pixels.Ink();
        // The text's last column is 2 pixels in from the client area's right edge,
        // give or take the glyph's own side bearing.
        EXPECT_LE(ink.Last, width - pixels.Frame - 3);
        EXPECT_GE(ink.Last, width - pixels.Frame - 5);
        EXPECT_GT(ink.First, width / 2);
        // The text's top edge lies at least 2 pixels below the frame.
        EXPECT_GE(ink.Top, pixels.Frame + 2);
        // (1, 1) shows the set color, so the background is painted in it.
        EXPECT_EQ(pixels.InClient(1, 1), clAqua);
    };
    expectRight();
    this->Focus(amount);
    {
        const TEditPixels pixels(amount);
        // With the focus the text moves to the left edge.
        EXPECT_LE(pixels.Ink().First, pixels.Frame + 4);
        EXPECT_LT(pixels.Ink().Last, width / 2);
    }
    this->Leave();
    expectRight();
}

TYPED_TEST(DataAwareTest, EscGivesUpTheTypedText)
{
    this->Focus(this->Form->Name);
    this->Type("BROWN");
    // Esc brings back the field's text, so leaving writes nothing new.
    PressKey(this->Form, Qt::Key_Escape);
    EXPECT_EQ(this->Form->Name->Text(), "SMITH");
    this->Leave();
    EXPECT_EQ(this->Field("NAME")->AsString(), "SMITH");
}

TYPED_TEST(DataAwareTest, NumberEditRefusesWhatTheFieldCannotTake)
{
    this->Focus(this->Form->Amount);
    // Seven characters are typed: a, the comma, x and the space are refused with a beep each,
    // which leaves "150" and four beeps.
    this->Type("1a5,x0 ");
    EXPECT_EQ(this->Form->Amount->Text(), "150");
    EXPECT_EQ(this->Dialogs.Beeps, 4);
    this->Leave();
    EXPECT_DOUBLE_EQ(this->Field("AMOUNT")->AsFloat(), 150.0);
    // An amount has no exponent: "e" would make 12e3 of what was meant as 123.
    this->Focus(this->Form->Amount);
    // Ctrl+A selects the text so that the next typing replaces it; f, e and x raise the beeps from
    // 4 to 7.
    PressKey(this->Form, Qt::Key_A, Qt::ControlModifier);
    this->Type("f12e3x");
    EXPECT_EQ(this->Form->Amount->Text(), "123");
    EXPECT_EQ(this->Dialogs.Beeps, 7);
    this->Leave();
    EXPECT_DOUBLE_EQ(this->Field("AMOUNT")->AsFloat(), 123.0);
}

// The exit handler sees the date made of the digits in the edit while the field still
// holds what it held; the field takes the date after it.
TYPED_TEST(DataAwareTest, DateEditsRunTheExitHandlerBeforeTheyWriteTheField)
{
    struct Case {
        TDBEdit* Edit;
        const char* Field;
        const char* Typed;
        const char* Made;  // the text the digits make
        const char* Before;
        const char* After;  // the field's text once written
    };
    // Hired, a text field, gets the dash form with a four-digit year; Paid, a date field, gets the
    // slash form with the year as typed, which the field then widens to 1999.
    for (const Case c :
         {Case {this->Form->Hired, "HIRED", "123108", "12-31-2008", "01-15-2008", "12-31-2008"},
          Case {this->Form->Paid, "PAID", "070499", "07/04/99", "01/15/2008", "07/04/1999"}}) {
        SCOPED_TRACE(c.Field);
        String text, field;
        // The handler records the edit's text and the field's value at the moment of exit; each
        // pass assigns a new handler in place of the last case's.
        c.Edit->OnExit = [&](TObject*) {
            text = c.Edit->Text();
            field = this->Field(c.Field)->AsString();
        };
        this->Focus(c.Edit);
        this->Type(c.Typed);
        this->Leave();
        EXPECT_EQ(text, c.Made);
        EXPECT_EQ(field, c.Before);
        EXPECT_EQ(this->Field(c.Field)->AsString(), c.After);
        EXPECT_EQ(c.Edit->Text(), c.After);
        // The exit was accepted, so the focus reached Other.
        EXPECT_EQ(this->Form->ActiveControl(), this->Form->Other);
    }
}

TYPED_TEST(DataAwareTest, AmericanDateEditFillsADateField)
{
    const struct {
        const char* Typed;
        const char* Shown;
    } cases[] = {{"123108", "12/31/2008"}, {"12312008", "12/31/2008"}, {"070499", "07/04/1999"}};
    for (const auto& c : cases) {
        this->Focus(this->Form->Paid);
        this->Type(c.Typed);
        this->Leave();
        EXPECT_EQ(this->Field("PAID")->AsString(), c.Shown) << c.Typed;
    }
    int year = 0, month = 0, day = 0;
    // Decoding the stored value checks a real date, not only its text: 1999, 7 and 4 give
    // 19990704.
    DecodeDate(this->Field("PAID")->AsDateTime(), year, month, day);
    EXPECT_EQ(year * 10000 + month * 100 + day, 19990704);
}

TYPED_TEST(DataAwareTest, AmericanDateEditTakesSlashesWhenToldTo)
{
    int closes = 0;
    this->Form->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    // With this set, a typed slash no longer closes the form, which the OnClose counter shows.
    this->Form->Paid->SetDontSlashClose(true);
    this->Focus(this->Form->Paid);
    this->Type("3/4/2009");
    EXPECT_EQ(closes, 0);
    this->Leave();
    // Seven digits are neither of the two shapes: they stay digits, and the date field refuses them.
    EXPECT_EQ(this->Form->ActiveControl(), this->Form->Paid);
    ASSERT_EQ(this->Dialogs.Messages.size(), 1u);
    this->Type("03/04/2009");
    this->Leave();
    EXPECT_EQ(this->Field("PAID")->AsString(), "03/04/2009");
    // The panel's slash guard is down again once the edit has been left.
    EXPECT_FALSE(this->Form->Panel->SlashCloseGuard);
}

TYPED_TEST(DataAwareTest, ImpossibleDateIsRefusedAndTheFocusStays)
{
    int exits = 0;
    this->Form->Paid->OnExit = [&](TObject*) { ++exits; };
    this->Focus(this->Form->Paid);
    // Month 13 and day 32 make an impossible date, so the field refuses it with a message.
    this->Type("133208");
    this->Leave();
    ASSERT_EQ(this->Dialogs.Messages.size(), 1u);
    EXPECT_THAT(this->Dialogs.Messages[0].Text, HasSubstr("is not a valid date"));
    // The exit handler ran before the field refused the date.
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(this->Form->ActiveControl(), this->Form->Paid);
    // The edit keeps the slash form made from the digits, with the two-digit year.
    EXPECT_EQ(this->Form->Paid->Text(), "13/32/08");
    // Cancel drops the pending edit, so the field reads back the first row's date.
    this->Data->Cancel();
    EXPECT_EQ(this->Field("PAID")->AsString(), "01/15/2008");
}

TYPED_TEST(DataAwareTest, DateEditPutsABrowsingSetIntoEditStateEvenUnchanged)
{
    // The set starts in browse state; just entering and leaving the date edit, with nothing typed,
    // puts it into edit state.
    ASSERT_EQ(this->Data->State(), dsBrowse);
    this->Focus(this->Form->Hired);
    this->Leave();
    EXPECT_EQ(this->Data->State(), dsEdit);
    EXPECT_EQ(this->Field("HIRED")->AsString(), "01-15-2008");
}

TYPED_TEST(DataAwareTest, ReadOnlyDateFieldCanBeLeft)
{
    // A read-only field is not written, the set stays in browse state, and leaving raises no
    // message.
    this->Field("HIRED")->SetReadOnly(true);
    this->Focus(this->Form->Hired);
    this->Type("123108");
    this->Leave();
    EXPECT_EQ(this->Form->ActiveControl(), this->Form->Other);
    EXPECT_THAT(this->Dialogs.Messages, IsEmpty());
    EXPECT_EQ(this->Data->State(), dsBrowse);
    EXPECT_EQ(this->Field("HIRED")->AsString(), "01-15-2008");
}

TYPED_TEST(DataAwareTest, DataAwareEditEndingAGroupReturnsToTheEntry)
{
    // Typing a line number at the entry moves to that line's edit; 02 is AMOUNT.
    TypeText(this->Form, "02");
    EXPECT_EQ(this->Form->ActiveControl(), this->Form->Amount);
    this->Type("7");
    // Return ends the group chosen by number, writes 7 and goes back to the entry.
    PressKey(this->Form, Qt::Key_Return);
    EXPECT_EQ(this->Form->ActiveControl(), this->Form->Panel->MouseFreeEdit());
    EXPECT_DOUBLE_EQ(this->Field("AMOUNT")->AsFloat(), 7.0);

    // With mouse-free handling turned off for Name, Return there moves on to Amount instead of
    // back to the entry.
    this->Form->Name->SetDisableMouseFree(true);
    TypeText(this->Form, "01");
    PressKey(this->Form, Qt::Key_Return);
    EXPECT_EQ(this->Form->ActiveControl(), this->Form->Amount);
}

}  // namespace
