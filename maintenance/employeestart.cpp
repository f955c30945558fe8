/*
 * Shows the employee table in a grid with three search edits; each edit switches the table to its
 * index tag on entry and seeks as the user types. Enter in an edit moves to the grid. In the grid,
 * Enter or a double-click opens the row in TFEmployeeBasic for editing and then closes this list,
 * and Delete asks before removing the recipient. Esc or '/' closes the form, and F1 opens the list
 * help. The Add button appends recipients one after another, each ID first checked for form,
 * uniqueness and leftover payments.
 */
#include "maintenance/employeestart.h"

#include "app/clientdatabase.h"
#include "app/mainform.h"
#include "app/smalldialogs.h"
#include "controls/kvrows.h"
#include "controls/opendocument.h"
#include "maintenance/employeebasic.h"
#include "platform/rtl/strutils.h"
#include "platform/vcl/dialogs/dialogs.h"
#include "platform/vcl/forms/application.h"
#include "platform/vcl/forms/keys.h"
#include "platform/vcl/graphics/colors.h"

namespace {

// All handlers act on the employee table's current row and order.
TDaroruTable* Recipients() { return DClientDataBase->tblEmployee; }

TLabel* PlaceLabel(TFEmployeeStart* Form, const String& Name, const String& Caption, int Left, int Top)
{
    auto* label = PlaceControl<TLabel>(Form, Form, Name, Left, Top, 10, 13);
    label->SetCaption(Caption);
    return label;
}

}  // namespace

TFEmployeeStart::TFEmployeeStart(TComponent* AOwner) : TForm(AOwner)
{
    SetName("FEmployeeStart");
    SetCaption("Employee Selection");
    SetPosition(poScreenCenter);
    SetWidth(651);
    SetHeight(500);
    // While this stays on, the form's key handlers see keys before the focused control.
    // SearchEnter turns it off, which is why the search edits and the grid also check Esc, '/' and
    // F1 themselves.
    SetKeyPreview(true);

    Label1 = PlaceLabel(this, "Label1", "Search by Name", 8, 8);
    Edit1 = SearchEdit("Edit1", 8, 250);
    Label2 = PlaceLabel(this, "Label2", "Search by ID", 266, 8);
    Edit2 = SearchEdit("Edit2", 266, 90);
    Edit2->SetCharCase(ecUpperCase);
    Label6 = PlaceLabel(this, "Label6", "Search by Last Name", 364, 8);
    Edit3 = SearchEdit("Edit3", 364, 200);
    Edit1->OnChange = [this](TObject* S) { Edit1Change(S); };
    Edit2->OnChange = [this](TObject* S) { Edit2Change(S); };
    Edit3->OnChange = [this](TObject* S) { Edit3Change(S); };
    Edit1->OnEnter = [this](TObject* S) { Edit1Enter(S); };
    Edit2->OnEnter = [this](TObject* S) { Edit2Enter(S); };
    Edit3->OnEnter = [this](TObject* S) { Edit3Enter(S); };
    Edit1->OnKeyPress = [this](TObject* S, char& K) { Edit1KeyPress(S, K); };
    Edit2->OnKeyPress = [this](TObject* S, char& K) { Edit2KeyPress(S, K); };
    Edit3->OnKeyPress = [this](TObject* S, char& K) { Edit3KeyPress(S, K); };
    Edit1->OnKeyDown = [this](TObject* S, Word& K, TShiftState Sh) { Edit1KeyDown(S, K, Sh); };
    Edit2->OnKeyDown = [this](TObject* S, Word& K, TShiftState Sh) { Edit2KeyDown(S, K, Sh); };
    Edit3->OnKeyDown = [this](TObject* S, Word& K, TShiftState Sh) { Edit3KeyDown(S, K, Sh); };

    // The first Enter in a search edit goes to the list; Enter there selects.
    Label3 = PlaceLabel(this, "Label3", "(Press Enter To Select - Esc or / to Cancel)", 8, 52);
    Label4 = PlaceLabel(this, "Label4", "(To Delete Select Client and Hit \"Delete\")", 364, 52);

    // The grid is read-only with whole-row selection: it only shows and selects, and opening and
    // deleting go through its key handlers.
    dwDBGrid1 = PlaceControl<TdwDBGrid>(this, this, "dwDBGrid1", 8, 72, 619, 334);
    dwDBGrid1->SetReadOnly(true);
    dwDBGrid1->SetOptions({dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgRowSelect,
                           dgAlwaysShowSelection});
    dwDBGrid1->SetKeyOptions({});
    dwDBGrid1->SetTitleAlignment(taCenter);
    dwDBGrid1->OnKeyDown = [this](TObject* S, Word& K, TShiftState Sh) { dwDBGrid1KeyDown(S, K, Sh); };
    dwDBGrid1->OnKeyPress = [this](TObject* S, char& K) { dwDBGrid1KeyPress(S, K); };
    dwDBGrid1->OnDblClick = [this](TObject* S) { dwDBGrid1DblClick(S); };
    dwDBGrid1->OnCalcCellColors = [this](TObject* S, TField* F, TGridDrawState St, bool H, TFont* Fo,
                                         TBrush* B) { dwDBGrid1CalcCellColors(S, F, St, H, Fo, B); };
    dwDBGrid1->OnTopRowChanged = [this](TObject* S) { dwDBGrid1TopRowChanged(S); };

    KVBevel1 = PlaceControl<TKVBevel>(this, this, "KVBevel1", 8, 418, 619, 35);
    Label5 = PlaceLabel(this, "Label5", "Add an Employee", 24, 429);
    Label5->Font()->SetStyle(TFontStyles {fsBold});
    KVButton1 = PlaceControl<TKVButton>(this, this, "KVButton1", 480, 425, 130, 21);
    KVButton1->SetCaption("&Add Employee");
    KVButton1->OnClick = [this](TObject* S) { KVButton1Click(S); };

    OnCreate = [this](TObject* S) { FormCreate(S); };
    OnKeyDown = [this](TObject* S, Word& K, TShiftState Sh) { FormKeyDown(S, K, Sh); };
    OnKeyPress = [this](TObject* S, char& K) { FormKeyPress(S, K); };
}

TEdit* TFEmployeeStart::SearchEdit(const String& Name, int Left, int Width)
{
    // The three search edits share one row under their labels.
    return PlaceControl<TEdit>(this, this, Name, Left, 24, Width, 21);
}

void TFEmployeeStart::FormCreate(TObject*)
{
    // The grid shows whatever row and order the employee table has; this list starts in NAME1
    // order.
    dwDBGrid1->SetDataSource(DClientDataBase->dsEmployee);
    SetActiveControl(Edit1);
    TDaroruTable* recipients = Recipients();
    recipients->SetOrder(recipients->TagArea("NAME1"));
    // The list opens on the first name.
    recipients->First();
    // Soft seek makes a partial or missing key stop at the nearest following entry, so typing
    // moves the list as it goes.
    FMain->DaroruEnv1->SetSoftSeek(true);
}

void TFEmployeeStart::SearchEnter(const char* Tag)
{
    // Once a search edit has focus the form stops previewing keys, and the edit's own handlers
    // take Esc, '/', Enter and F1.
    SetKeyPreview(false);
    TDaroruTable* recipients = Recipients();
    // Moving between the edits never moves the list: Enter or Delete on the list then
    // takes the recipient that was found, not the first of another order.
    const bool onRow = !recipients->IsEmpty() && !recipients->Eof();
    // Read before the order changes. When the table is empty or past its end there is no row to
    // return to, and the table stays where the new order puts it.
    const int found = recipients->GetSXRecno();
    recipients->SetOrder(recipients->TagArea(Tag));
    if (onRow)
        recipients->Go(found);
}

void TFEmployeeStart::Edit1Enter(TObject*) { SearchEnter("NAME1"); }
void TFEmployeeStart::Edit2Enter(TObject*) { SearchEnter("ID"); }
void TFEmployeeStart::Edit3Enter(TObject*) { SearchEnter("LAST"); }

// Each change seeks in the order SearchEnter set, so the text is matched against that edit's
// field; whether it was found is not used here.
void TFEmployeeStart::Edit1Change(TObject*) { Recipients()->Seek(Edit1->Text()); }
void TFEmployeeStart::Edit2Change(TObject*) { Recipients()->Seek(Edit2->Text()); }
void TFEmployeeStart::Edit3Change(TObject*) { Recipients()->Seek(Edit3->Text()); }

bool TFEmployeeStart::CloseKey(char& Key)
{
    // Esc and '/' are consumed and close the form; any other key returns false for the caller to
    // handle.
    if (Key != VK_ESCAPE && Key != '/')
        return false;
    Key = 0;
    Close();
    return true;
}

bool TFEmployeeStart::HelpKey(Word& Key)
{
    // F1 is consumed and opens the list help from the program directory.
    if (Key != VK_F1)
        return false;
    Key = 0;
    ShowListHelp(FMain->ProgramDir);
    return true;
}

void TFEmployeeStart::SearchKeyPress(TEdit* Edit, char& Key)
{
    // A close key ends here, and any key other than Enter is left to the edit.
    if (CloseKey(Key) || Key != '\r')
        return;
    // An empty edit goes to the list as it stands; a text only when it was found.
    if (Edit->Text().empty() || Recipients()->Seek(Edit->Text())) {
        // Only then is the Enter consumed; a text that was not found keeps the focus in the edit.
        Key = 0;
        dwDBGrid1->SetFocus();
    }
}

void TFEmployeeStart::Edit1KeyPress(TObject*, char& Key) { SearchKeyPress(Edit1, Key); }
void TFEmployeeStart::Edit2KeyPress(TObject*, char& Key) { SearchKeyPress(Edit2, Key); }
void TFEmployeeStart::Edit3KeyPress(TObject*, char& Key) { SearchKeyPress(Edit3, Key); }

// Keys that move the list are applied while the focus stays in the edit; for example, PageUp moves
// SearchPageRows rows back. Other keys are left untouched.
void TFEmployeeStart::SearchKeyDown(Word& Key)
{
    if (HelpKey(Key))
        return;
    int rows = 0;
    switch (Key) {
    case VK_NEXT: rows = SearchPageRows; break;
    case VK_PRIOR: rows = -SearchPageRows; break;
    case VK_DOWN: rows = 1; break;
    case VK_UP: rows = -1; break;
    default: return;
    }
    Recipients()->MoveBy(rows);
}

void TFEmployeeStart::Edit1KeyDown(TObject*, Word& Key, TShiftState) { SearchKeyDown(Key); }
void TFEmployeeStart::Edit2KeyDown(TObject*, Word& Key, TShiftState) { SearchKeyDown(Key); }
void TFEmployeeStart::Edit3KeyDown(TObject*, Word& Key, TShiftState) { SearchKeyDown(Key); }

void TFEmployeeStart::dwDBGrid1KeyDown(TObject*, Word& Key, TShiftState)
{
    if (HelpKey(Key))
        return;
    // Delete is consumed and handed to DeleteRecipient.
    if (Key == VK_DELETE) {
        Key = 0;
        DeleteRecipient();
    }
}

void TFEmployeeStart::dwDBGrid1KeyPress(TObject*, char& Key)
{
    // Esc or '/' closes the list and Enter opens the row; other keys are left to the grid.
    if (CloseKey(Key) || Key != '\r')
        return;
    Key = 0;
    OpenRecipient();
}

void TFEmployeeStart::dwDBGrid1DblClick(TObject*) { OpenRecipient(); }

void TFEmployeeStart::dwDBGrid1CalcCellColors(TObject*, TField*, TGridDrawState, bool Highlight, TFont* AFont,
                                              TBrush* ABrush)
{
    // The selected row is bold on the highlight colour. The other rows alternate by their place on
    // screen, with screen row 0 taking EvenRowColor.
    if (Highlight) {
        ABrush->SetColor(HighlightRowColor);
        AFont->SetStyle(TFontStyles {fsBold});
    } else {
        ABrush->SetColor(dwDBGrid1->PaintingRow() % 2 == 0 ? EvenRowColor : OddRowColor);
    }
}

// The stripes follow the screen rows, not the records.
void TFEmployeeStart::dwDBGrid1TopRowChanged(TObject*) { dwDBGrid1->Invalidate(); }

// Reached only while KeyPreview is on, before the focused control sees the key.
void TFEmployeeStart::FormKeyDown(TObject*, Word& Key, TShiftState) { HelpKey(Key); }

void TFEmployeeStart::FormKeyPress(TObject*, char& Key) { CloseKey(Key); }

void TFEmployeeStart::OpenRecipient()
{
    TDaroruTable* recipients = Recipients();
    // An empty list has no row to open.
    if (recipients->Eof() && recipients->Bof())
        return;
    // The row is put in edit before the form opens, and the form's close posts it.
    recipients->Edit();
    const auto form = OneUseForm<TFEmployeeBasic>();
    form->NewRecipient = false;
    form->ShowModal();
    // The list closes once the one recipient has been edited.
    Close();
}

void TFEmployeeStart::DeleteRecipient()
{
    TDaroruTable* recipients = Recipients();
    // An empty table has nothing to delete.
    if (recipients->Eof() && recipients->Bof())
        return;
    const String id = Trim(recipients->FieldByName("ID")->AsString());
    // The payments are counted first so the question can say how many go with the recipient.
    const size_t payments = DClientDataBase->RecipientPayments(id).size();
    if (!AskYesNo(DeleteRecipientQuestion(recipients->FieldByName("NAME1")->AsString(), payments)))
        return;
    String failure;
    // Only a full delete passes silently; each other outcome says what is left and what happens
    // next.
    switch (DClientDataBase->DeleteRecipient(failure)) {
    case TRecipientDelete::Done: break;
    case TRecipientDelete::Kept:
        ShowMessage("The recipient " + id + " could not be deleted: " + AsSentence(failure) +
                    "  It stays, with its payments.");
        break;
    case TRecipientDelete::PaymentsPending:
        ShowMessage("The recipient " + id + " was deleted, but its payments could not be: " +
                    AsSentence(failure) + "  They are deleted at the client's next opening.");
        break;
    case TRecipientDelete::Unsettled:
        ShowMessage("The recipient " + id + " could not be deleted for certain: " + AsSentence(failure) +
                    "  Choose the client again: its opening keeps the recipient with its payments, or, "
                    "where the delete went through, deletes its payments with it.");
        break;
    }
}

// True only when a recipient was added and the user may be asked about another. Every other path
// either shows why or has asked the user, and returns false.
bool TFEmployeeStart::AddRecipient()
{
    String id;
    // The dialog fills id; if it is left empty, nothing is created.
    GetFileID("Enter Unique Employee ID", &id);
    if (id.empty()) {
        ShowMessage("A file name was not entered.  Create was aborted.");
        return false;
    }
    // The ID names the recipient's transactions in search expressions.
    if (!IsValidID(id)) {
        ShowMessage(UnusableEmployeeIDMessage(id, "Create was aborted."));
        return false;
    }
    TDaroruTable* recipients = Recipients();
    // Each row is compared by trimmed ID until a match is found; afterwards the table goes back to
    // its first row whatever was found.
    bool duplicate = false;
    for (recipients->First(); !recipients->Eof() && !duplicate; recipients->Next())
        duplicate = Trim(recipients->FieldByName("ID")->AsString()) == id;
    recipients->First();
    if (duplicate) {
        ShowMessage(EmployeeIDUsedMessage);
        return false;
    }
    // Payments left under the ID by an earlier recipient must be cleared, or the add stops.
    if (!ClearPaymentsLeftUnder(id))
        return false;
    // The row is appended with its ID before the form opens, and the form's close posts it.
    recipients->Append();
    recipients->FieldByName("ID")->SetAsString(id);
    const auto form = OneUseForm<TFEmployeeBasic>();
    form->NewRecipient = true;
    if (form->ShowModal() == mrNone) {
        // The application is ending: the form never showed, and nothing is added.
        recipients->Cancel();
        return false;
    }
    // Closed by the window system, the form kept the recipient as any close does, but
    // no question of another follows.
    return !form->ClosedByWindowSystem();
}

void TFEmployeeStart::KVButton1Click(TObject*)
{
    // The user is asked after each added recipient. A false from AddRecipient ends the loop with
    // the list still open, while a no closes the list.
    while (AddRecipient()) {
        if (!AskYesNo("Would you like to add another employee/1099 recipient?")) {
            Close();
            return;
        }
    }
}

// Opens the selection list modally as a form used once.
void ShowEmployeeStart() { OneUseForm<TFEmployeeStart>()->ShowModal(); }
