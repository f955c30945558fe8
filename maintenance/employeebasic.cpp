/*
 * Edits the current row of the client's employee table through a form built in code. Each Line
 * call stacks a framed, captioned control down a scroll box, and edit controls are bound to their
 * same-named field through dsEmployee. Leaving the ZIP, phone, tax-number or SSN edit rewrites its
 * text in format, and leaving the name, a note or a state ID refreshes LAST from NAME1. A changed
 * ID is refused when unusable or taken by another recipient; otherwise it is carried into every
 * transaction that named the old ID. Every close writes DIR_SALES and the joined city line into
 * the row and posts it, whatever state the row was in.
 */
#include "maintenance/employeebasic.h"

#include <type_traits>
#include <vector>

#include "app/clientdatabase.h"
#include "app/smalldialogs.h"
#include "controls/kvrows.h"
#include "maintenance/incometypes.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/texthelpers.h"
#include "platform/vcl/dialogs/dialogs.h"
#include "platform/vcl/forms/application.h"
#include "platform/vcl/graphics/colors.h"

const char* const EmployeeIDUsedMessage =
        "This Employee ID has already been used for this employer.  Please select another ID.";

// The quoted ID comes first, then the rule for IDs, then Outcome, such as "The ID was not
// changed." or "Create was aborted.".
String UnusableEmployeeIDMessage(const String& ID, const String& Outcome)
{
    return "The employee ID \"" + ID + "\" cannot be used: use 1 to 8 letters, digits, \"-\" or \"_\".  " +
           Outcome;
}

namespace {

// Top of the first line, below the header (top 8, height 21); Line derives each label's number
// from a line's distance to this.
constexpr int FirstLineTop = 38;
// Each line's bevel is 4 pixels shorter than this step, which leaves a gap between frames.
constexpr int LineHeight = 34;
// Left edge of most controls; a line's caption ends 8 pixels before its control.
constexpr int FieldLeft = 250;

// Every helper below reads the employee table's current row, so a call made after the table moves
// reads another recipient.
TDaroruTable* Recipients() { return DClientDataBase->tblEmployee; }

TField* RecipientField(const char* Name) { return Recipients()->FieldByName(Name); }

// True both for a changed row and for an appended one not yet posted.
bool Editing(TDataSet* DataSet) { return DataSet->State() == dsEdit || DataSet->State() == dsInsert; }

}  // namespace

bool EmployeeIDUsedByAnother(TDaroruTable* Recipients, const String& ID)
{
    const bool inserting = Recipients->State() == dsInsert;
    const bool editing = Editing(Recipients);
    // An appended row has no record of its own on file, so own is 0 rather than the number of the
    // row the table happens to stand on.
    const int own = inserting ? 0 : Recipients->GetSXRecno();
    // The pending values are kept by field position and the row cancelled, because the scan below
    // moves the table and must not write the row on its way.
    std::vector<Variant> values;
    if (editing) {
        for (TField* field : Recipients->Fields())
            values.push_back(field->Value());
        Recipients->Cancel();
    }
    bool used = false;
    // Stops at the first other row whose trimmed ID matches; the row itself is skipped by its
    // record number.
    for (Recipients->First(); !Recipients->Eof() && !used; Recipients->Next())
        used = Recipients->GetSXRecno() != own && Trim(Recipients->FieldByName("ID")->AsString()) == ID;
    // An insert comes back as a fresh appended row and an edit as the same record put back in
    // edit; a row in browse state is only returned to.
    if (inserting) {
        Recipients->Append();
    } else {
        Recipients->Go(own);
        if (editing)
            Recipients->Edit();
    }
    if (editing) {
        // The kept values go back in the same field order, so the row shows what was typed before
        // the check.
        size_t i = 0;
        for (TField* field : Recipients->Fields())
            field->SetValue(values[i++]);
    }
    return used;
}

void CarryRecipientID(TDaroruTable* Transactions, const String& OldID, const String& NewID,
                      const std::function<void()>& Step)
{
    // The active order is kept so it can be set again once the scan ends.
    const int order = Transactions->IndexOrd();
    // With the filter off, every transaction is seen, not only those the filter let through.
    Transactions->SetFiltered(false);
    // Order 0 reads by record: were EMP_ID the index key, posting the new ID would move the row,
    // and the scan could skip or revisit rows.
    Transactions->SetOrder(0);
    for (Transactions->First(); !Transactions->Eof(); Transactions->Next()) {
        if (Trim(Transactions->FieldByName("EMP_ID")->AsString()) == OldID) {
            Transactions->Edit();
            Transactions->FieldByName("EMP_ID")->SetAsString(NewID);
            Transactions->Post();
        }
        // Step runs for every row, changed or not, so a progress bar sized by the record count
        // reaches its end.
        Step();
    }
    Transactions->SetOrder(order);
    Transactions->First();
}

namespace {

String PaymentsText(size_t Payments)
{
    // For example, 1 gives "1 payment" and 3 gives "3 payments".
    return IntToStr(int(Payments)) + (Payments == 1 ? " payment" : " payments");
}

}  // namespace

String DeleteRecipientQuestion(const String& Name, size_t Payments)
{
    // Without payments the name is used as given; with 2 it becomes the right-trimmed name
    // followed by " and 2 payments".
    const String name = Payments == 0 ? Name : TrimRight(Name) + " and " + PaymentsText(Payments);
    return "Are you sure you want to delete " + name + " ?";
}

bool ClearPaymentsLeftUnder(const String& ID)
{
    // Both callers here run this after finding no other recipient with the ID, so any payment
    // found under it belongs to no recipient.
    const std::vector<int> left = DClientDataBase->RecipientPayments(ID);
    // With no payments there is nothing to ask, and the ID may be given.
    if (left.empty())
        return true;
    if (!AskYesNo("The ID " + ID + " still names " + PaymentsText(left.size()) +
                  " of a deleted recipient.  A new recipient does not take them over: delete them and "
                  "use the ID?"))
        return false;
    // Payments are deleted only after a yes; a no returns false, and the caller restores or
    // abandons the ID.
    DClientDataBase->DeletePayments(left);
    return true;
}

// FNextTop carries the next line's top from one Line call to the next, so lines appear on screen
// in call order.
TFEmployeeBasic::TFEmployeeBasic(TComponent* AOwner) : TKVMouseFreeForm(AOwner)
{
    SetName("FEmployeeBasic");
    SetPosition(poScreenCenter);
    SetWidth(775);
    SetHeight(500);

    KVToolBar1 = NewChild<TKVToolBar>(this, this, "KVToolBar1");
    KVCommander1 = NewChild<TKVCommander>(this, this, "KVCommander1");
    ScrollBox1 = NewScrollPage(this, KVCommander1);

    KVHeader1 = PlaceControl<TKVHeader>(this, ScrollBox1, "KVHeader1", 8, 8, 736, 21);
    KVHeader1->SetColor(clNavy);
    KVHeader1->SetPart("Emp");
    KVHeader1->SetTitle("Employee / 1099 Recipient Information");
    // Must be set before the first Line call, which reads it.
    FNextTop = FirstLineTop;

    KVDBEdit1 = Line<TKVDBEdit>(KVLabel1, "Employee ID", "KVDBEdit1", "ID", FieldLeft, 80);
    KVDBEdit1->SetCharCase(ecUpperCase);
    KVDBEdit1->SetMaxLength(8);
    KVDBEdit2 = Line<TKVDBEdit>(KVLabel2, "Name", "KVDBEdit2", "NAME1", FieldLeft, 230);
    KVDBEdit3 = Line<TKVDBEdit>(KVLabel3, "Address", "KVDBEdit3", "ADDRESS", FieldLeft, 300);
    KVDBEdit4 = Line<TKVDBEdit>(KVLabel4, "City", "KVDBEdit4", "CITY", FieldLeft, 170);
    // State and Zip are placed directly on the City line's row rather than as lines of their own,
    // so FNextTop does not move for them.
    const int cityTop = KVDBEdit4->Top();
    Label1 = PlaceControl<TLabel>(this, ScrollBox1, "Label1", 430, cityTop + 4, 30, 13);
    Label1->SetCaption("State");
    KVDBEdit5 = Place<TKVDBEdit>("KVDBEdit5", "STATE", 462, cityTop, 28);
    KVDBEdit5->SetCharCase(ecUpperCase);
    KVDBEdit5->SetMaxLength(2);
    Label2 = PlaceControl<TLabel>(this, ScrollBox1, "Label2", 500, cityTop + 4, 20, 13);
    Label2->SetCaption("Zip");
    KVDBEdit6 = Place<TKVDBEdit>("KVDBEdit6", "ZIP", 522, cityTop, 90);
    // The City line's caption gets ZIP as its last control, the rightmost of the three controls on
    // that row.
    KVLabel4->SetLastControl(KVDBEdit6);
    KVDBEdit7 = Line<TKVDBEdit>(KVLabel5, "Home Phone Number (Enter all numerics including area code)",
                                "KVDBEdit7", "HOME_PHONE", 440, 110);
    KVDBEdit8 = Line<TKVDBEdit>(KVLabel6, "Employer Identification Number", "KVDBEdit8", "TAX_ID", FieldLeft,
                                100);
    KVDBEdit9 = Line<TKVDBEdit>(KVLabel7, "Social Security Number", "KVDBEdit9", "SSN", FieldLeft, 100);
    KVDBDateEdit1 = Line<TKVDBDateEdit>(KVLabel8, "Birth Date", "KVDBDateEdit1", "BIRTH_DATE", FieldLeft, 90);
    // The button and the checkbox get an empty field: Place binds only edit controls, so neither
    // is tied to the table.
    KVButton1 = Line<TKVButton>(KVLabel9, "Recipient Type", "KVButton1", "", FieldLeft, 25);
    KVButton1->SetCaption("...");
    KVButton1->SetHeight(21);
    // The income-type letter sits 30 pixels right of the list button, on the button's row.
    KVDBEdit10 = Place<TKVDBEdit>("KVDBEdit10", "TRANS_TYPE", FieldLeft + 30, KVButton1->Top(), 30);
    KVDBEdit10->SetCharCase(ecUpperCase);
    KVDBEdit10->SetMaxLength(1);
    KVDBEdit10->SetColor(clNavy);
    KVDBEdit10->Font()->SetColor(clWhite);
    KVDBEdit10->Font()->SetStyle(TFontStyles {fsBold});
    KVDBDateEdit2 = Line<TKVDBDateEdit>(KVLabel10, "Date Hired", "KVDBDateEdit2", "HIRE_DATE", FieldLeft, 90);
    KVDBDateEdit3 =
            Line<TKVDBDateEdit>(KVLabel11, "Date Terminated", "KVDBDateEdit3", "TERM_DATE", FieldLeft, 90);
    // Its value lives in DirectSales, which FormCreate binds and FormClose writes to DIR_SALES.
    KVCheckBox1 = Line<TKVCheckBox>(
            KVLabel12,
            "Payer made direct sales of $5,000 or more of consumer products to a buyer for resale?",
            "KVCheckBox1", "", 610, 110);
    KVCheckBox1->SetCaption("Sales Over 5K");
    KVDBEdit11 = Line<TKVDBEdit>(KVLabel13, "Employee Note 1", "KVDBEdit11", "NOTE1", FieldLeft, 480);
    KVDBEdit12 = Line<TKVDBEdit>(KVLabel14, "Employee Note 2", "KVDBEdit12", "NOTE2", FieldLeft, 480);
    KVDBEdit13 = Line<TKVDBEdit>(KVLabel15, "State ID Number 1", "KVDBEdit13", "STATE_ID1", FieldLeft, 170);
    KVDBEdit13->SetCharCase(ecUpperCase);
    KVDBEdit14 = Line<TKVDBEdit>(KVLabel16, "State ID Number 2", "KVDBEdit14", "STATE_ID2", FieldLeft, 170);
    KVDBEdit14->SetCharCase(ecUpperCase);
    // The scrolled area reaches to the last line.
    ScrollBox1->Realign();

    KVDBEdit1->OnEnter = [this](TObject* S) { KVDBEdit1Enter(S); };
    KVDBEdit1->OnExit = [this](TObject* S) { KVDBEdit1Exit(S); };
    // Leaving the name, either note or either state ID sets LAST again from NAME1.
    for (TKVDBEdit* edit : {KVDBEdit2, KVDBEdit11, KVDBEdit12, KVDBEdit13, KVDBEdit14})
        edit->OnExit = [this](TObject* S) { KVDBEdit2Exit(S); };
    KVDBEdit6->OnExit = [this](TObject* S) { KVDBEdit6Exit(S); };
    KVDBEdit7->OnExit = [this](TObject* S) { KVDBEdit7Exit(S); };
    KVDBEdit8->OnExit = [this](TObject* S) { KVDBEdit8Exit(S); };
    KVDBEdit9->OnExit = [this](TObject* S) { KVDBEdit9Exit(S); };
    KVButton1->OnClick = [this](TObject* S) { KVButton1Click(S); };
    OnCreate = [this](TObject* S) { FormCreate(S); };
    OnClose = [this](TObject* S, TCloseAction& A) { FormClose(S, A); };
}

template<class T>
T* TFEmployeeBasic::Place(const String& Name, const String& Field, int Left, int Top, int Width)
{
    // Every placed control is 21 pixels high.
    T* control = new T(this);
    control->SetName(Name);
    control->SetParent(ScrollBox1);
    control->SetBounds(Left, Top, Width, 21);
    // Only edit controls are bound to dsEmployee; for other types Field is ignored.
    if constexpr (std::is_base_of_v<TDBEdit, T>) {
        control->SetDataSource(DClientDataBase->dsEmployee);
        control->SetDataField(Field);
    }
    return control;
}

// Draws a frame at FNextTop, a caption inside it and the control 4 pixels lower, then steps
// FNextTop by LineHeight. The label is named from the line's position: on the third line FNextTop
// is 38 + 2*34 = 106, so (106 - 38) / 34 + 1 = 3 and the name is KVLabel3.
template<class T>
T* TFEmployeeBasic::Line(TKVLabel*& Label, const String& Caption, const String& Name, const String& Field,
                         int Left, int Width)
{
    auto* bevel = new TKVBevel(this);
    bevel->SetParent(ScrollBox1);
    bevel->SetBounds(8, FNextTop, 736, LineHeight - 4);
    Label = new TKVLabel(this);
    Label->SetName("KVLabel" + IntToStr((FNextTop - FirstLineTop) / LineHeight + 1));
    Label->SetParent(ScrollBox1);
    // The caption starts at 16 and is Left - 24 wide, so it ends 8 pixels before its control.
    Label->SetBounds(16, FNextTop + 8, Left - 24, 13);
    Label->SetCaption(Caption);
    T* control = Place<T>(Name, Field, Left, FNextTop + 4, Width);
    Label->SetFirstControl(control);
    FNextTop += LineHeight;
    return control;
}

void TFEmployeeBasic::FormCreate(TObject*)
{
    // Any DIR_SALES value other than Y leaves the box unchecked.
    DirectSales = RecipientField("DIR_SALES")->AsString() == "Y";
    KVCheckBox1->Bind(&DirectSales);
    SetCaption("Employee Information For - " + RecipientField("NAME1")->AsString());
}

void TFEmployeeBasic::Activate()
{
    // The base activation runs first, then the first-paint focus check.
    TKVMouseFreeForm::Activate();
    FormPaint(this);
}

void TFEmployeeBasic::FormPaint(TObject*)
{
    // Only a new recipient's first paint moves the focus to the name, since its ID was given
    // before the form opened; later activations leave the focus where it is.
    if (NewRecipient && !FirstPaintDone)
        FocusControl(KVDBEdit2);
    FirstPaintDone = true;
}

void TFEmployeeBasic::FormClose(TObject*, TCloseAction&)
{
    // Runs on every close. A row not already in edit or insert state is put in edit so the
    // computed fields can be written, and then the row is posted.
    TDaroruTable* recipients = Recipients();
    if (!Editing(recipients))
        recipients->Edit();
    RecipientField("DIR_SALES")->SetAsString(DirectSales ? "Y" : "N");
    // For example, DAYTON, OH and 45402 give "DAYTON OH 45402": the parts are joined as stored,
    // with one space between them.
    RecipientField("CSZ")->SetAsString(RecipientField("CITY")->AsString() + " " +
                                       RecipientField("STATE")->AsString() + " " +
                                       RecipientField("ZIP")->AsString());
    recipients->Post();
}

// Trimmed, because CarryRecipientID compares it with trimmed EMP_ID values.
void TFEmployeeBasic::KVDBEdit1Enter(TObject*) { OldID = Trim(RecipientField("ID")->AsString()); }

void TFEmployeeBasic::KVDBEdit1Exit(TObject*)
{
    const String newID = RecipientField("ID")->AsString();
    // When the ID is unchanged there is no check and no scan of the transactions.
    if (newID == OldID)
        return;
    // An ID that cannot serve, or another recipient's, would orphan or merge transactions:
    // the recipient keeps its ID and nothing is written.
    String refusal;
    if (!IsValidID(newID))
        refusal = UnusableEmployeeIDMessage(newID, "The ID was not changed.");
    else if (EmployeeIDUsedByAnother(Recipients(), newID))
        refusal = EmployeeIDUsedMessage;
    if (!refusal.empty()) {
        RecipientField("ID")->SetAsString(OldID);
        ShowMessage(refusal);
        return;
    }
    // Payments left under the new ID by a deleted recipient must go first; if the user keeps them,
    // the old ID is put back.
    if (!ClearPaymentsLeftUnder(newID)) {
        RecipientField("ID")->SetAsString(OldID);
        return;
    }
    TDaroruTable* transactions = DClientDataBase->tblTransactions;
    // The progress runs over every transaction, since the carry visits each row.
    TStatusProgress progress("Updating Employee ID", transactions->RecCount());
    progress.Step();
    CarryRecipientID(transactions, OldID, newID, [&progress] { progress.Step(); });
}

void TFEmployeeBasic::Reformat(const char* Field, String (*Format)(const String&))
{
    TField* field = RecipientField(Field);
    // Format gets the field's text, and its result replaces that text.
    field->SetAsString(Format(field->AsString()));
}

void TFEmployeeBasic::KVDBEdit2Exit(TObject*)
{
    // LAST is taken again from the whole name each time, so editing the name never leaves an old
    // last name behind.
    RecipientField("LAST")->SetAsString(SurnameOf(RecipientField("NAME1")->AsString()));
}

void TFEmployeeBasic::KVDBEdit6Exit(TObject*) { Reformat("ZIP", FormatZip); }

void TFEmployeeBasic::KVDBEdit7Exit(TObject*) { Reformat("HOME_PHONE", FormatPhone); }

void TFEmployeeBasic::KVDBEdit8Exit(TObject*) { Reformat("TAX_ID", FormatEIN); }

void TFEmployeeBasic::KVDBEdit9Exit(TObject*) { Reformat("SSN", FormatSSN); }

void TFEmployeeBasic::KVButton1Click(TObject*)
{
    // A list closed without a choice leaves the income type as it was.
    const String chosen = GetSelection(1);
    if (!chosen.empty())
        RecipientField("TRANS_TYPE")->SetAsString(IncomeTypeLetter(TextToRoundedInt(LeftChars(chosen, 2))));
    // For a new recipient, picking the type ends the guided entry: the focus moves once to the
    // mouse-free edit and the flag is cleared.
    if (NewRecipient) {
        NewRecipient = false;
        FocusControl(KVCommander1->MouseFreeEdit());
    }
}
