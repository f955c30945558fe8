/*
 * Runs the dialog that enters or edits one row of the client database's transactions table. Each
 * edit is bound through dsTransactions to a field, so typing changes the current record itself.
 * The constructor lays out the rows and wires the events. On create, the payee name and ID are
 * copied from the current tblEmployee row; on show, a new entry snapshots every field's text in
 * ShownValues, which lets NothingTyped recognise an untouched payment. Dates are checked when
 * Enter is pressed in the date edit and again in FormCloseQuery, which refuses to close until the
 * record updates, has a date, and that date is in the tax year or was accepted.
 */
#include "maintenance/edittrans.h"

#include "app/clientdatabase.h"
#include "app/mainform.h"
#include "controls/kvrows.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/texthelpers.h"
#include "platform/vcl/dialogs/dialogs.h"
#include "platform/vcl/forms/application.h"
#include "platform/vcl/forms/keys.h"
#include "platform/vcl/graphics/colors.h"

// Shown by CheckDate from the third unparsable date in a row onward.
const char* const DateFormatExplanation =
        "A proper date format would be entered as MMDDYY or MMDDYYYY. It must also have valid day and month "
        "entries. i.e. you cannot enter a date like 0231YYYY because there are not 31 days in February.";
// Shown from the fourth failure in a row, when today's date replaces the typed text.
const char* const SystemDateSubstituted =
        "A proper date format was not entered. The program will enter the system date for you.";

const char* const DateMissingMessage =
        "A transaction must have its date.  Enter the date as MMDDYY or MMDDYYYY, or use the Cancel button.";

// Builds the yes/no question KeepsDate asks when a date's year differs from the tax year; a "No"
// answer sends the user back to the date.
String OutOfYearDateQuestion(const String& Date, const String& TaxYear)
{
    return "The date " + Date + " is not in the tax year " + TaxYear +
           ", yet the payment would count in this client's " + TaxYear +
           " totals and forms.  Keep this date?";
}

namespace {

// Layout in pixels: each row frame is 735 wide and 27 high, and every edit starts at x = 300.
constexpr int RowLeft = 16;
constexpr int RowWidth = 735;
constexpr int RowHeight = 27;
constexpr int FieldLeft = 300;

TKVHeader* PlaceHeader(TForm* Form, const String& Name, const String& Title, int Top)
{
    // Spans 751 pixels from x = 8, slightly wider than the row frames (16 + 735).
    auto* header = PlaceControl<TKVHeader>(Form, Form, Name, 8, Top, 751, 21);
    header->SetTitle(Title);
    return header;
}

TLabel* PlaceHeading(TForm* Form, const String& Name, const String& Caption, int Top)
{
    auto* heading = PlaceControl<TLabel>(Form, Form, Name, RowLeft + 4, Top, 300, 16);
    heading->Font()->SetStyle(TFontStyles {fsBold});
    heading->Font()->SetColor(clNavy);
    heading->SetCaption(Caption);
    return heading;
}

// One framed line: its frame, its numbered caption and the edit of Field.
template<class T>
T* PlaceRow(TForm* Form, int Number, const String& Caption, const String& EditName, const String& Field,
            int Top, int Width, TKVBevel*& Bevel, TKVLabel*& Label)
{
    // Number names the frame and caption: for example, 4 gives KVBevel4 and KVLabel4, so each row
    // needs its own number.
    const String n = IntToStr(Number);
    Bevel = PlaceControl<TKVBevel>(Form, Form, "KVBevel" + n, RowLeft, Top, RowWidth, RowHeight);
    Label = PlaceControl<TKVLabel>(Form, Form, "KVLabel" + n, RowLeft + 12, Top + 6, 260, 15);
    Label->Font()->SetStyle(TFontStyles {fsBold});
    Label->Font()->SetColor(clNavy);
    Label->SetCaption(Caption);
    // Placed 3 pixels below the frame's top, so the 21-high edit sits inside the 27-high frame.
    T* edit = PlaceControl<T>(Form, Form, EditName, FieldLeft, Top + 3, Width, 21);
    edit->SetDataSource(DClientDataBase->dsTransactions);
    edit->SetDataField(Field);
    Label->SetFirstControl(edit);
    return edit;
}

TBitBtn* PlaceCloseButton(TForm* Form, const String& Name, const String& Caption, const String& Hint,
                          int Left)
{
    // Both close buttons sit on one line at y = 400 and are 360 wide; lefts of 16 and 391 leave a
    // 15-pixel gap.
    auto* button = PlaceControl<TBitBtn>(Form, Form, Name, Left, 400, 360, 27);
    button->SetCaption(Caption);
    button->SetHint(Hint);
    button->SetShowHint(true);
    // Both buttons close with mrCancel, so either close goes through FormCloseQuery; only the
    // Click handlers' flags decide what happens to the record.
    button->SetCancel(true);
    button->SetModalResult(mrCancel);
    return button;
}

TField* TransactionField(const char* Name) { return DClientDataBase->tblTransactions->FieldByName(Name); }

}  // namespace

TFEditTrans::TFEditTrans(TComponent* AOwner) : TKVMouseFreeForm(AOwner)
{
    SetName("FEditTrans");
    SetCaption("Transaction Information");
    SetPosition(poScreenCenter);

    KVToolBar1 = NewChild<TKVToolBar>(this, this, "KVToolBar1");
    KVCommander1 = NewChild<TKVCommander>(this, this, "KVCommander1");

    KVHeader1 = PlaceHeader(this, "KVHeader1", "Transaction Input", 36);
    KVDBDateEditAmerican1 = PlaceRow<TKVDBDateEditAmerican>(
            this, 1, "Transaction Date", "KVDBDateEditAmerican1", "DATE", 64, 80, KVBevel1, KVLabel1);
    // Dates are typed with slashes, so '/' in this edit is text.
    KVDBDateEditAmerican1->SetDontSlashClose(true);
    // Placed at 396, just right of the 80-wide date edit, which ends at 380.
    BitBtn1 = PlaceControl<TBitBtn>(this, this, "BitBtn1", FieldLeft + 96, 65, 110, 23);
    BitBtn1->SetCaption("&System Date");
    BitBtn1->SetHint("Set transaction date to the computer system date");
    BitBtn1->SetShowHint(true);
    // Left out of the tab order so Tab goes from the date straight to the reference number.
    BitBtn1->SetTabStop(false);
    KVDBIntEdit1 = PlaceRow<TKVDBIntEdit>(this, 2, "Reference Number", "KVDBIntEdit1", "NUMBER", 92, 100,
                                          KVBevel2, KVLabel2);
    KVDBEdit1 = PlaceRow<TKVDBEdit>(this, 3, "Transaction Description", "KVDBEdit1", "DESCR", 120, 430,
                                    KVBevel3, KVLabel3);
    // A description is free text: "1/2 month's rent".
    KVDBEdit1->SetDontSlashClose(true);
    KVDBDoubleEdit1 = PlaceRow<TKVDBDoubleEdit>(this, 4, "Total Amount", "KVDBDoubleEdit1", "AMOUNT", 148,
                                                100, KVBevel4, KVLabel4);

    KVHeader2 = PlaceHeader(this, "KVHeader2", "Withholdings", 180);
    KVDBDoubleEdit2 = PlaceRow<TKVDBDoubleEdit>(this, 5, "Federal Withholding", "KVDBDoubleEdit2", "FWT", 206,
                                                100, KVBevel5, KVLabel5);
    Label1 = PlaceHeading(this, "Label1", "State Number One", 238);
    KVDBDoubleEdit3 = PlaceRow<TKVDBDoubleEdit>(this, 6, "State Number 1 Income Amount", "KVDBDoubleEdit3",
                                                "STATE_INC1", 256, 100, KVBevel6, KVLabel6);
    KVDBDoubleEdit4 = PlaceRow<TKVDBDoubleEdit>(this, 7, "State Number 1 Withholding", "KVDBDoubleEdit4",
                                                "SWT1", 284, 100, KVBevel7, KVLabel7);
    Label2 = PlaceHeading(this, "Label2", "State Number Two", 316);
    KVDBDoubleEdit5 = PlaceRow<TKVDBDoubleEdit>(this, 8, "State Number 2 Income Amount", "KVDBDoubleEdit5",
                                                "STATE_INC2", 334, 100, KVBevel8, KVLabel8);
    KVDBDoubleEdit6 = PlaceRow<TKVDBDoubleEdit>(this, 9, "State Number 2 Withholding", "KVDBDoubleEdit6",
                                                "SWT2", 362, 100, KVBevel9, KVLabel9);

    // Of the two cancel buttons Esc presses the first made: Cancel, so that Esc never posts.
    BitBtn4 = PlaceCloseButton(
            this, "BitBtn4", "&Cancel (do not post this transaction)",
            "Will stop creating new transactions.  Will cancel the current transaction and take "
            "you back to the main journalizing screen.",
            391);
    // Created second, so Esc goes to BitBtn4; the Left of RowLeft still puts it on the left.
    BitBtn2 = PlaceCloseButton(this, "BitBtn2", "&Finshed (post this transaction and close)",
                               "Will stop creating new transactions.", RowLeft);

    OnCreate = [this](TObject* S) { FormCreate(S); };
    OnShow = [this](TObject* S) { FormShow(S); };
    OnKeyPress = [this](TObject* S, char& K) { FormKeyPress(S, K); };
    OnCloseQuery = [this](TObject* S, bool& C) { FormCloseQuery(S, C); };
    KVDBDateEditAmerican1->OnKeyDown = [this](TObject* S, Word& K, TShiftState Sh) {
        KVDBDateEditAmerican1KeyDown(S, K, Sh);
    };
    BitBtn1->OnClick = [this](TObject* S) { BitBtn1Click(S); };
    KVDBDoubleEdit1->OnExit = [this](TObject* S) { KVDBDoubleEdit1Exit(S); };
    BitBtn2->OnClick = [this](TObject* S) { BitBtn2Click(S); };
    BitBtn4->OnClick = [this](TObject* S) { BitBtn4Click(S); };
}

void TFEditTrans::FormCreate(TObject*)
{
    // The payee follows whichever employee row is current when the form is created.
    TDaroruTable* recipients = DClientDataBase->tblEmployee;
    TransactionField("PAYEE")->SetAsString(recipients->FieldByName("NAME1")->AsString());
    TransactionField("EMP_ID")->SetAsString(recipients->FieldByName("ID")->AsString());
}

void TFEditTrans::FormShow(TObject*)
{
    // Interest income has no state amounts on its form.
    const bool states = DClientDataBase->tblEmployee->FieldByName("TRANS_TYPE")->AsString() != "I";
    // Hides both state headings and all four state rows: frames, captions and edits.
    for (TControl* c : std::initializer_list<TControl*> {
                 Label1, Label2, KVLabel6, KVLabel7, KVLabel8, KVLabel9, KVBevel6, KVBevel7, KVBevel8,
                 KVBevel9, KVDBDoubleEdit3, KVDBDoubleEdit4, KVDBDoubleEdit5, KVDBDoubleEdit6})
        c->SetVisible(states);
    // Taken only once, for a new entry. ShownValues stays non-empty after KVDBDoubleEdit1Exit
    // clears NewTransaction, which is why ClosesToPost uses it to mean "new".
    if (NewTransaction && ShownValues.empty())
        for (TField* field : DClientDataBase->tblTransactions->Fields())
            ShownValues.push_back(field->AsString());
}

bool TFEditTrans::NothingTyped() const
{
    // An existing transaction has no snapshot and always counts as typed into.
    if (ShownValues.empty())
        return false;
    TDataSet* transactions = DClientDataBase->tblTransactions;
    // What the focused field holds reaches the record first; a text the field
    // cannot take was typed all the same.
    try {
        transactions->UpdateRecord();
    } catch (const Exception&) {
        return false;
    }
    // Compares by position; a field beyond the snapshot, or any text that differs, counts as
    // typed.
    size_t i = 0;
    for (TField* field : transactions->Fields())
        if (i >= ShownValues.size() || field->AsString() != ShownValues[i++])
            return false;
    return true;
}

void TFEditTrans::Activate()
{
    TKVMouseFreeForm::Activate();
    // Each activation puts the focus back on the date while the entry is still new.
    FormPaint(this);
}

void TFEditTrans::FormPaint(TObject*)
{
    if (NewTransaction)
        SetActiveControl(KVDBDateEditAmerican1);
}

void TFEditTrans::FormKeyPress(TObject* Sender, char& Key)
{
    // The Enter that a rejected date left behind is swallowed once, so MouseFreeKeyPress does not
    // act on it.
    if (Key == '\r' && FHoldEnter) {
        FHoldEnter = false;
        Key = 0;
        return;
    }
    // A '/' that would post a new payment with no amount beeps and is dropped.
    if (Key == '/' && SlashWouldPostWithoutAmount()) {
        MessageBeep();
        Key = 0;
        return;
    }
    MouseFreeKeyPress(Sender, Key);
}

bool TFEditTrans::ClosesToPost() const
{
    // A new payment left as it came or discarded, a change given up: nothing is
    // posted. At the end of the session nobody answers.
    const bool isNew = !ShownValues.empty();
    // Cancelled comes from the Cancel button; DiscardTransaction comes from Cancel, or from
    // Finished when there is no description and no amount.
    if (Cancelled || (isNew && FMain->DiscardTransaction) || Application->Ending())
        return false;
    // A change to an existing transaction always goes on to the checks.
    return !(isNew && NothingTyped());
}

void TFEditTrans::FormCloseQuery(TObject*, bool& CanClose)
{
    if (!ClosesToPost())
        return;
    // The close stays refused unless every check below passes.
    CanClose = false;
    try {
        DClientDataBase->tblTransactions->UpdateRecord();
    } catch (const Exception&) {
        // The field keeps the focus and what was typed into it.
        Application->HandleException(this);
        return;
    }
    if (TransactionField("DATE")->AsString().empty()) {
        ShowMessage(DateMissingMessage);
        SetActiveControl(KVDBDateEditAmerican1);
        return;
    }
    // Answering "No" to the out-of-year question leaves the date selected so it can be retyped.
    if (!KeepsItsDate()) {
        SetActiveControl(KVDBDateEditAmerican1);
        KVDBDateEditAmerican1->SelectAll();
        return;
    }
    CanClose = true;
}

bool TFEditTrans::SlashWouldPostWithoutAmount() const
{
    // From the selection entry '/' posts as it always does; in a date '/' is text.
    if (ActiveControl() == KVCommander1->MouseFreeEdit() || KVCommander1->SlashCloseGuard)
        return false;
    // An untouched new payment is dropped by '/', which ends the entry.
    if (DClientDataBase->tblTransactions->State() != dsInsert || NothingTyped())
        return false;
    // Only an amount of exactly zero blocks the slash.
    return TransactionField("AMOUNT")->AsFloat() == 0.0;
}

void TFEditTrans::KVDBDateEditAmerican1KeyDown(TObject*, Word& Key, TShiftState)
{
    if (Key != VK_RETURN)
        return;
    Key = 0;
    // FHoldEnter is set when CheckDate rejects the date, so FormKeyPress drops the Enter that
    // follows.
    FHoldEnter = !CheckDate();
}

bool TFEditTrans::CheckDate()
{
    TKVDBDateEditAmerican* edit = KVDBDateEditAmerican1;
    // An empty date passes here; FormCloseQuery rejects it at close.
    if (edit->Text().empty())
        return true;
    // The typed text is rewritten to the MM/DD/YY pattern before StrToDate parses it.
    edit->SetText(FormatDateText(edit->Text(), "MM/DD/YY"));
    TDateTime date;
    try {
        date = StrToDate(edit->Text());
    } catch (const EConvertError&) {
        // Counts failures in a row: the first two only report the error, the third adds the
        // explanation, and the fourth and later also insert today's date. Every failure still
        // returns false.
        ++DateErrorCount;
        Application->HandleException(this);
        if (DateErrorCount > 2)
            ShowMessage(DateFormatExplanation);
        if (DateErrorCount >= 4) {
            ShowMessage(SystemDateSubstituted);
            edit->SetText(TodayTextSlashed());
        }
        return false;
    }
    // Any date that parses resets the count.
    DateErrorCount = 0;
    if (KeepsDate(date))
        return true;
    // Another date is typed over this one.
    edit->SelectAll();
    return false;
}

bool TFEditTrans::KeepsDate(TDateTime Date)
{
    int year, month, day;
    DecodeDate(Date, year, month, day);
    const String text = DateToStr(Date);
    const String taxYear = FMain->TaxYearText[1];
    // The year is compared as text with TaxYearText[1]. AcceptedDate skips the question for the
    // one out-of-year date already accepted, so Enter and then closing ask once.
    if (IntToStr(year) == taxYear || text == AcceptedDate)
        return true;
    if (!AskYesNo(OutOfYearDateQuestion(text, taxYear)))
        return false;
    // Only the most recently accepted date is remembered; a different out-of-year date asks again.
    AcceptedDate = text;
    return true;
}

bool TFEditTrans::KeepsItsDate()
{
    const String date = TransactionField("DATE")->AsString();
    // An empty date is kept here; FormCloseQuery has already rejected it by this point.
    return date.empty() || KeepsDate(StrToDate(date));
}

void TFEditTrans::BitBtn1Click(TObject*)
{
    // Written straight into the field, bypassing CheckDate; any out-of-year question comes at
    // close.
    TransactionField("DATE")->SetAsString(TodayTextSlashed());
    if (NewTransaction)
        SetActiveControl(KVDBIntEdit1);
}

void TFEditTrans::KVDBDoubleEdit1Exit(TObject*)
{
    // Acts only on the first exit from the amount in a new entry.
    if (!NewTransaction)
        return;
    // With the user's StateAmount setting, state income 1 starts equal to the total amount.
    if (FMain->User->StateAmount)
        TransactionField("STATE_INC1")->SetAsFloat(TransactionField("AMOUNT")->AsFloat());
    // Once cleared, Activate no longer moves the focus back to the date; the focus goes to the
    // commander's entry.
    NewTransaction = false;
    SetActiveControl(KVCommander1->MouseFreeEdit());
}

void TFEditTrans::BitBtn2Click(TObject*)
{
    // A Finished with no description and a zero amount is treated as a discard, so nothing is
    // posted.
    if (TransactionField("DESCR")->AsString().empty() && TransactionField("AMOUNT")->AsFloat() == 0.0)
        FMain->DiscardTransaction = true;
    FMain->AddingTransactions = 0;
}

void TFEditTrans::BitBtn4Click(TObject*)
{
    FMain->AddingTransactions = 0;
    FMain->DiscardTransaction = true;
    // Makes ClosesToPost false, so FormCloseQuery skips every check and the form closes.
    Cancelled = true;
}
