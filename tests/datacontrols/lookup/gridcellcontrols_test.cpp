// The library's combo box and lookup combo as a grid's cell controls over a real payments
// table, driven by keys: shown over the current cell where the grid may edit, typing goes
// into them, Enter and Tab move the grid on, the value reaches the file, and the other
// cells show the controls' display texts.

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "datacontrols/edits/dwdbedit.h"
#include "datacontrols/edits/wwdbcomb.h"
#include "datacontrols/lookup/dwdblook.h"
#include "platform/classes/object.h"
#include "platform/db/field.h"
#include "tests/datacontrols/datasets/lookuptablesfixture.h"
#include "tests/datacontrols/grid/gridfixture.h"
#include "tests/support/formtesting.h"
#include "tests/support/screenshots.h"

namespace {

// Field order here matches the Column enum, so colPayId..colAmount (0..3) double as the grid's
// data column indexes in Go and Cell.
const std::vector<FieldLayout> PaymentSchema = {
        {"PAYID", 'C', 5, 0}, {"CLIENT", 'C', 8, 0}, {"KIND", 'C', 1, 0}, {"AMOUNT", 'N', 10, 2}};

enum Column { colPayId, colClient, colKind, colAmount };

// Makes the grid's protected CellText public, so tests can read the text the grid paints for a
// field on the dataset's current record.
class CellTextGrid : public TdwDBGrid {
public:
    using TdwDBGrid::CellText;
    using TdwDBGrid::TdwDBGrid;
};

class GridCellControlsTest : public GridTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because Form, Grid and the table helpers used below come from
        // it.
        GridTest::SetUp();
        Form->SetBounds(0, 0, 560, 300);
        CreateTable("PAYS.DBF", PaymentSchema);
        // The third payment has an empty CLIENT, so its lookup cell is expected to show an empty
        // string rather than a name.
        AppendImages("PAYS.DBF", {Image(PaymentSchema, {"P0001", "C0007", "C", "10.00"}),
                                  Image(PaymentSchema, {"P0002", "C0003", "W", "20.00"}),
                                  Image(PaymentSchema, {"P0003", "", "K", "30.00"})});
        Payments = Table("PAYS");
        Payments->Open();
        // The display widths set the CLIENT and KIND columns' widths, so those cells are wide
        // enough for the combos' texts.
        Payments->FieldByName("CLIENT")->SetDisplayWidth(14);
        Payments->FieldByName("KIND")->SetDisplayWidth(8);
        PaymentSource = new TDataSource(Form);
        PaymentSource->SetDataSet(Payments);

        Kind = new TdwDBComboBox(Form);
        Kind->SetName("KindCombo");
        Kind->SetParent(Form);
        // Each item is the shown text, a tab, then the stored code; with SetMapList the field
        // holds "C", "W" or "K" while the cell shows "Cheque", "Wire" or "Cash".
        for (const char* item : {"Cheque\tC", "Wire\tW", "Cash\tK"})
            Kind->Items()->Add(item);
        Kind->SetMapList(true);
        Kind->SetStyle(csDropDownList);
        Client = new TdwDBCustomLookupCombo(Form);
        Client->SetName("ClientCombo");
        Client->SetParent(Form);
        // Each entry is a lookup field, a width and a title, tab-separated; the NAME1 column comes
        // first, so its value is the text the combo shows, e.g. "Name 0007".
        Client->Selected()->Add("NAME1\t16\tName");
        Client->Selected()->Add("ID\t8\tID");
        Client->SetLookupTable(T);
        Client->SetLookupField("ID");

        // The fixture's grid is freed and replaced by a CellTextGrid, assigned back to Grid so the
        // fixture's helpers and teardown work on the new one.
        Grid->Free();
        Cells = new CellTextGrid(Form);
        Grid = Cells;
        Grid->SetParent(Form);
        Grid->SetBounds(8, 8, 540, 150);
        Grid->SetTabStop(true);
        // Each entry is field;control type;control name, and the name must match the SetName given
        // to the control above, or the field gets no cell control.
        Grid->ControlType()->Add("CLIENT;LookupCombo;ClientCombo");
        Grid->ControlType()->Add("KIND;Combo;KindCombo");
    }
    void TearDown() override
    {
        ForgetHeldInput();
        GridTest::TearDown();
    }
    void Start()
    {
        // The data source is attached only here, so a test can change the grid's options or the
        // fields' widths and labels before the grid first shows the records.
        Grid->SetDataSource(PaymentSource);
        ShowForm(Form);
        Grid->SetFocus();
    }
    // Record counts from the first record, e.g. Go(colKind, 1) puts the grid on the second payment
    // (P0002) and selects its KIND cell.
    void Go(Column DataCol, int Record)
    {
        Payments->First();
        Payments->MoveBy(Record);
        Grid->SetSelectedIndex(DataCol);
    }
    // The +1 on both axes skips the grid's first column and row, e.g. Cell(colKind, 1) is
    // CellRect(3, 2).
    TRect Cell(Column DataCol, int DataRow) { return Grid->CellRect(DataCol + 1, DataRow + 1); }
    // Each record's text of the column as the grid paints it.
    std::vector<String> ColumnTexts(const char* Name)
    {
        std::vector<String> texts;
        // Walking the whole table leaves Payments at Eof, so callers reposition with Go before
        // relying on the current record.
        for (Payments->First(); !Payments->Eof(); Payments->Next())
            texts.push_back(Cells->CellText(Payments->FieldByName(Name)));
        return texts;
    }
    // ReadBack gives each record of the file as its fields joined by "|"; at() throws if Record is
    // past the last record.
    String Stored(int Record) { return ReadBack("PAYS.DBF").at(static_cast<size_t>(Record)); }
    void SaveScreenshot(QWidget* Popup, const char* Name)
    {
        // Pending events are processed first, so the grab shows the latest paint of the grid and
        // its controls.
        QCoreApplication::processEvents();
        QWidget* window = Form->Widget()->window();
        QImage image(window->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        painter.drawPixmap(0, 0, window->grab());
        // The drop-down is drawn over the window grab at its own screen position mapped into
        // window coordinates; a hidden or null popup is left out.
        if (Popup && Popup->isVisible())
            painter.drawPixmap(window->mapFromGlobal(Popup->mapToGlobal(QPoint(0, 0))), Popup->grab());
        painter.end();
        KeepScreenshot(image, Name);
    }

    TDaroruTable* Payments = nullptr;
    TDataSource* PaymentSource = nullptr;
    TdwDBComboBox* Kind = nullptr;
    TdwDBCustomLookupCombo* Client = nullptr;
    CellTextGrid* Cells = nullptr;
};

TEST_F(GridCellControlsTest, TheOtherCellsShowTheCombosDisplayTexts)
{
    Start();
    EXPECT_EQ(ColumnTexts("KIND"), (std::vector<String> {"Cheque", "Wire", "Cash"}));
    EXPECT_EQ(ColumnTexts("CLIENT"), (std::vector<String> {"Name 0007", "Name 0003", ""}));
    EXPECT_EQ(ColumnTexts("PAYID"), (std::vector<String> {"P0001", "P0002", "P0003"}));
    // Painting every row looks the names up and puts the lookup table back.
    Go(colPayId, 1);
    ASSERT_EQ(CurrentId(), "C0003");
    // A full repaint looks up every row's client name; the check after it shows the lookup table
    // ends on the same record it started on.
    Grid->Invalidate();
    QCoreApplication::processEvents();
    EXPECT_EQ(CurrentId(), "C0003");
}

TEST_F(GridCellControlsTest, TheComboShowsOverTheCurrentCellOnlyWhereTheGridMayEdit)
{
    Start();
    Go(colKind, 1);
    ASSERT_EQ(Grid->CellControl(), Kind);
    EXPECT_EQ(Kind->Parent(), Grid);
    EXPECT_TRUE(Kind->Visible());
    // The combo's bounds must be exactly the current cell's rectangle, so it covers the cell and
    // nothing more.
    EXPECT_EQ(Kind->BoundsRect(), Cell(colKind, 1));
    EXPECT_EQ(Kind->Text(), "Wire");
    Go(colClient, 0);
    ASSERT_EQ(Grid->CellControl(), Client);
    // Moving to the CLIENT column hides the kind combo; only the current cell's control shows.
    EXPECT_FALSE(Kind->Visible());
    EXPECT_EQ(Client->Text(), "Name 0007");
    EXPECT_EQ(Client->TextMargins().Left, 2) << "the text stands 2 pixels in from the cell's edges";
    EXPECT_EQ(Client->TextMargins().Top, 2);

    // A grid that does not edit (as the transaction grid) keeps plain cells.
    Grid->SetOptions(Grid->Options() - TdwDBGridOptions {dgEditing});
    Grid->SetSelectedIndex(colKind);
    EXPECT_EQ(Grid->CellControl(), nullptr);
    EXPECT_FALSE(Client->Visible());
    TypeText(Form, "w");
    PressKey(Form, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(Payments->State(), dsBrowse);
    EXPECT_FALSE(Kind->IsDroppedDown());
    EXPECT_EQ(ColumnTexts("KIND"), (std::vector<String> {"Cheque", "Wire", "Cash"}));
}

// While a cell's control shows, the other cells give no hints; once it is gone a cell too
// narrow for its text shows it in a hint again.
TEST_F(GridCellControlsTest, NoCellHintWhileACellControlShows)
{
    // With PAYID only 2 wide and labelled "#", its texts such as "P0001" do not fit, so that
    // column is the one that should show a hint.
    Grid->SetOptions(Grid->Options() + TdwDBGridOptions {dgShowCellHint});
    Payments->FieldByName("PAYID")->SetDisplayLabel("#");
    Payments->FieldByName("PAYID")->SetDisplayWidth(2);
    Start();
    // Moves the mouse to the centre of the given cell, mapped into the window's coordinates, and
    // returns whether the grid then shows a cell hint.
    const auto hover = [this](Column DataCol, int DataRow) {
        const TRect cell = Cell(DataCol, DataRow);
        QWidget* w = Grid->Widget();
        const QPoint at((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
        QTest::mouseMove(w->window()->windowHandle(), w->mapTo(w->window(), at));
        return Grid->CellHintShowing();
    };
    Go(colKind, 1);
    ASSERT_TRUE(Kind->Visible());
    EXPECT_FALSE(hover(colPayId, 2)) << "the combo shows over the kind of the second payment";
    // AMOUNT has no cell control in this test, so moving there hides the combo and hints come
    // back.
    Go(colAmount, 1);
    ASSERT_FALSE(Kind->Visible());
    EXPECT_TRUE(hover(colPayId, 0));
}

// The grid gives its cells' controls their heights: a large font does not raise the combo.
TEST_F(GridCellControlsTest, TheLookupComboKeepsTheCellsHeightWhateverItsFont)
{
    // AutoSize is on, so any height the grid keeps comes from the grid and not from the combo
    // sizing itself.
    ASSERT_TRUE(Client->AutoSize());
    Start();
    Go(colClient, 1);
    ASSERT_EQ(Grid->CellControl(), Client);
    // At 24 points the combo's line height exceeds its height, yet its bounds must stay equal to
    // the cell's.
    Client->Font()->SetSize(24);
    EXPECT_GT(Client->LineHeight(), Client->Height());
    EXPECT_EQ(Client->BoundsRect(), Cell(colClient, 1));
    TypeText(Form, "Name 01");
    EXPECT_TRUE(Client->Focused());
    EXPECT_EQ(Client->BoundsRect(), Cell(colClient, 1)) << "typing leaves the cell's height";
    Go(colClient, 0);
    EXPECT_EQ(Client->BoundsRect(), Cell(colClient, 0)) << "and so does the next row";
}

TEST_F(GridCellControlsTest, TypingChoosesTheComboItemAndTabMovesOnAndWrites)
{
    Start();
    Go(colKind, 0);
    // The grid has the focus, so this key goes to the grid first and must end up in the KIND
    // combo.
    TypeText(Form, "w");
    EXPECT_TRUE(Kind->Focused()) << "typing over the cell goes into its combo";
    EXPECT_EQ(Kind->Text(), "Wire") << "the first letter chooses the item";
    // Tab from KIND lands on AMOUNT, the next data column, and leaves "W" in the record's KIND
    // field.
    PressKey(Form, Qt::Key_Tab);
    EXPECT_TRUE(Grid->Focused());
    EXPECT_EQ(Grid->SelectedIndex(), colAmount) << "Tab moves to the next column";
    EXPECT_EQ(Payments->FieldByName("KIND")->AsString(), "W");
    // Moving to another record posts the edit, so the state is back to dsBrowse and the file's
    // first record holds W.
    PressKey(Form, Qt::Key_Down);
    EXPECT_EQ(Payments->State(), dsBrowse);
    EXPECT_EQ(Stored(0), "P0001|C0007|W|10.0");

    // Back with Shift+Tab; Alt+Down drops the list down, Enter picks, Enter again goes on.
    Go(colAmount, 2);
    // From AMOUNT of the third payment (kind K, "Cash"), Shift+Tab goes back to KIND, and Up in
    // the dropped list moves from Cash to Wire.
    PressKey(Form, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Grid->SelectedIndex(), colKind);
    PressKey(Form, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(Kind->IsDroppedDown());
    SaveScreenshot(Kind->PopupList()->Widget(), "grid-combocell-open.png");
    PressKey(Form, Qt::Key_Up);
    // The first Return only picks from the open list and keeps the focus in the combo; the second
    // hands the keys back to the grid.
    PressKey(Form, Qt::Key_Return);
    EXPECT_FALSE(Kind->IsDroppedDown());
    EXPECT_TRUE(Kind->Focused());
    EXPECT_EQ(Kind->Text(), "Wire");
    PressKey(Form, Qt::Key_Return);
    EXPECT_TRUE(Grid->Focused()) << "Enter writes the value and gives the grid back the keys";
    EXPECT_EQ(Grid->SelectedIndex(), colKind) << "without EnterToTab Enter stays in the cell";
    EXPECT_EQ(Payments->FieldByName("KIND")->AsString(), "W");
    // Enter did not leave the record, so it is still being edited and is posted here before the
    // file is read.
    Payments->Post();
    EXPECT_EQ(Stored(2), "P0003||W|30.0");
}

TEST_F(GridCellControlsTest, WithEnterToTabEnterFromTheComboMovesToTheNextColumn)
{
    Grid->SetKeyOptions(Grid->KeyOptions() + TdwDBGridKeyOptions {dgEnterToTab});
    Start();
    Go(colKind, 1);
    // Items run Cheque, Wire, Cash; from Wire, "c" finds Cash, stored as "K".
    TypeText(Form, "c");
    EXPECT_EQ(Kind->Text(), "Cash") << "the next item after Wire that begins with C";
    // With dgEnterToTab, Enter from KIND behaves like Tab and moves to AMOUNT.
    PressKey(Form, Qt::Key_Return);
    EXPECT_TRUE(Grid->Focused());
    EXPECT_EQ(Grid->SelectedIndex(), colAmount);
    EXPECT_EQ(Payments->FieldByName("KIND")->AsString(), "K");
}

TEST_F(GridCellControlsTest, TheDropDownKeysPressedInTheGridGoToTheCellsControl)
{
    struct Case {
        Column DataCol;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
    };
    // Two drop-down keys for each control type: F4 and Alt+Up for the combo, Alt+Up and
    // Alt+PageDown for the lookup combo.
    const Case cases[] = {{colKind, Qt::Key_F4, Qt::NoModifier},
                          {colKind, Qt::Key_Up, Qt::AltModifier},
                          {colClient, Qt::Key_Up, Qt::AltModifier},
                          {colClient, Qt::Key_PageDown, Qt::AltModifier}};
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "column " << c.DataCol << " key " << c.Key);
        // Each case starts on the second payment, P0002, so the record check below shows that the
        // key did not move the grid.
        Go(c.DataCol, 1);
        ASSERT_TRUE(Grid->Focused());
        auto* control = dynamic_cast<TWinControl*>(Grid->CellControl());
        ASSERT_NE(control, nullptr);
        PressKey(Form, c.Key, c.Modifiers);
        EXPECT_TRUE(control->Focused()) << "the control takes the key and the focus";
        EXPECT_TRUE(c.DataCol == colKind ? Kind->IsDroppedDown() : Client->IsDroppedDown());
        EXPECT_EQ(Payments->FieldByName("PAYID")->AsString(), "P0002") << "the grid did not move";
        // Two Escapes and SetFocus bring the grid back to its starting state, so the next case
        // finds it focused with both lists closed.
        PressKey(Form, Qt::Key_Escape);
        PressKey(Form, Qt::Key_Escape);
        Grid->SetFocus();
        EXPECT_FALSE(Kind->IsDroppedDown() || Client->IsDroppedDown());
    }
    // Keys the controls hand back stay the grid's.
    Go(colClient, 1);
    // Without a drop-down modifier, Up from the grid moves from the second payment to the first.
    PressKey(Form, Qt::Key_Up);
    EXPECT_TRUE(Grid->Focused());
    EXPECT_EQ(Payments->FieldByName("PAYID")->AsString(), "P0001");
}

TEST_F(GridCellControlsTest, TheLookupCellSearchesAndWritesTheKey)
{
    Start();
    Go(colClient, 2);
    ASSERT_EQ(Grid->CellControl(), Client);
    // The third payment has no client, so the search starts from an empty lookup value.
    PressKey(Form, Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(Client->IsDroppedDown()) << "Alt+Down over the cell drops the lookup grid down";
    EXPECT_TRUE(Client->Focused());
    // The lowercase text still finds "Name 0150"; the wait gives the search time to run before the
    // lookup table's record is checked.
    TypeText(Form, "name 015");
    QTest::qWait(300);
    EXPECT_EQ(CurrentId(), "C0150") << "typing searches the lookup table";
    PressKey(Form, Qt::Key_Down);
    EXPECT_EQ(Client->Text(), "Name 0151");
    SaveScreenshot(Client->Grid()->Widget(), "grid-lookupcell-open.png");
    // Enter with the list open closes it and writes C0151 into CLIENT, but the focus stays in the
    // combo.
    PressKey(Form, Qt::Key_Return);
    EXPECT_FALSE(Client->IsDroppedDown());
    EXPECT_TRUE(Client->Focused()) << "the open grid's Enter is the combo's";
    EXPECT_EQ(Payments->FieldByName("CLIENT")->AsString(), "C0151");
    // Tab from CLIENT goes to KIND, and Up then leaves the record, which posts it to the file.
    PressKey(Form, Qt::Key_Tab);
    EXPECT_TRUE(Grid->Focused());
    EXPECT_EQ(Grid->SelectedIndex(), colKind);
    PressKey(Form, Qt::Key_Up);
    EXPECT_EQ(Payments->State(), dsBrowse);
    EXPECT_EQ(Stored(2), "P0003|C0151|K|30.0");
    EXPECT_EQ(ColumnTexts("CLIENT"), (std::vector<String> {"Name 0007", "Name 0003", "Name 0151"}));

    // With the grid closed, Up and Down move between records, the combo following.
    Go(colClient, 1);
    ASSERT_EQ(Grid->CellControl(), Client);
    PressKey(Form, Qt::Key_F2);
    EXPECT_TRUE(Client->Focused()) << "F2 goes to the cell's control";
    // With the list closed, Up moves the grid to the first payment and the combo follows it,
    // showing that record's client and sitting over its cell.
    PressKey(Form, Qt::Key_Up);
    EXPECT_EQ(Payments->FieldByName("PAYID")->AsString(), "P0001");
    EXPECT_EQ(Client->Text(), "Name 0007");
    EXPECT_EQ(Client->BoundsRect(), Cell(colClient, 0));
    EXPECT_TRUE(Client->Focused());
}

TEST_F(GridCellControlsTest, AnEditInTheCellHandsEnterTabAndTheEdgesToTheGrid)
{
    // The edit is bound to AMOUNT by name through ControlType, like the combos in SetUp.
    auto* amount = new TdwDBCustomEdit(Form);
    amount->SetName("AmountEdit");
    amount->SetParent(Form);
    Grid->ControlType()->Add("AMOUNT;CustomEdit;AmountEdit");
    Start();
    Go(colAmount, 0);
    ASSERT_EQ(Grid->CellControl(), amount);
    EXPECT_EQ(amount->Text(), "10.00");
    TypeText(Form, "12.5");
    EXPECT_TRUE(amount->Focused());
    EXPECT_EQ(amount->Text(), "12.5");
    // AMOUNT is the last data column, so Tab goes to PAYID of the next record and posts 12.5 to
    // the first.
    PressKey(Form, Qt::Key_Tab);
    EXPECT_TRUE(Grid->Focused());
    EXPECT_EQ(Grid->SelectedIndex(), colPayId) << "Tab past the last column goes to the next record";
    EXPECT_EQ(Payments->FieldByName("PAYID")->AsString(), "P0002");
    EXPECT_EQ(Stored(0), "P0001|C0007|C|12.5");
    Go(colAmount, 2);
    ASSERT_EQ(Grid->CellControl(), amount);
    ASSERT_TRUE(Grid->Focused());
    // Backspace with the grid focused sends the key to the cell's edit, which clears the text.
    PressKey(Form, Qt::Key_Backspace);
    EXPECT_TRUE(amount->Focused()) << "Backspace over the cell goes into its edit too";
    EXPECT_EQ(amount->Text(), "");
    PressKey(Form, Qt::Key_Escape);
    EXPECT_EQ(amount->Text(), "30.00") << "Esc takes it back";
    PressKey(Form, Qt::Key_F2);
    EXPECT_TRUE(Grid->Focused()) << "F2 in the edit gives the grid back the keys";

    // Left at the start of the text stays in the edit unless the grid always shows its
    // editor; then it moves to the column before.
    Go(colAmount, 1);
    PressKey(Form, Qt::Key_F2);
    ASSERT_TRUE(amount->Focused());
    // Home puts the caret at the start, so Left can only leave the edit if the grid allows it.
    PressKey(Form, Qt::Key_Home);
    PressKey(Form, Qt::Key_Left);
    EXPECT_EQ(Grid->SelectedIndex(), colAmount);
    // With dgAlwaysShowEditor, the caret is set to 0 again and Left moves to KIND, whose cell
    // control is the kind combo.
    Grid->SetOptions(Grid->Options() + TdwDBGridOptions {dgAlwaysShowEditor});
    ASSERT_TRUE(amount->Focused());
    amount->SetSelStart(0);
    PressKey(Form, Qt::Key_Left);
    EXPECT_EQ(Grid->SelectedIndex(), colKind);
    EXPECT_EQ(Grid->CellControl(), Kind);
}

using GridLookupFieldsTest = LookupTablesTest;

TEST_F(GridLookupFieldsTest, ADisplayFieldShowsTheLookupRecordsWholeText)
{
    // STNAME is a display field only 5 characters wide, so a looked-up "California" is stored as
    // "Calif" while the grid shows the whole text.
    AddDisplayFields({"STNAME"}, 5);
    AddLookup("STNAME", "SNAME", "STATE;CODE");
    T->Open();
    TForm* form = Construct<TForm>(nullptr);
    auto* source = new TDataSource(form);
    source->SetDataSet(T);
    auto* grid = new CellTextGrid(form);
    grid->SetParent(form);
    grid->SetDataSource(source);
    TField* display = T->FieldByName("STNAME");
    const struct {
        int Row;
        const char* Stored;
        const char* Shown;
    } rows[] = {{5, "Calif", "California"}, {3, "Texas", "Texas"}, {4, "", ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Row);
        T->Go(row.Row);
        EXPECT_EQ(Text("STNAME"), row.Stored) << "the display field holds as much as it is wide";
        // TrimRight drops any trailing padding from the cell text before it is compared.
        EXPECT_EQ(TrimRight(grid->CellText(display)), row.Shown);
    }
    // A field without a lookup shows its plain DisplayText in the cell.
    EXPECT_EQ(grid->CellText(T->FieldByName("ID")), T->FieldByName("ID")->DisplayText());
    form->Free();
}

}  // namespace
