/*
 * Builds the report print selection window and runs the printing it offers: recipient listings,
 * the 1099 copies of one or all recipients, the 1096 summary and the electronic file. Each routine
 * is reached through PrintRoutines, a global table filled here, so any entry can be reassigned
 * before a run. A form run checks that a copy is chosen, calls DeleteTempPrintFiles, takes the
 * print dialog's choice and runs inside PrintRun, which disables the window and holds the page
 * viewer back until the end. Red and C copies go through the print-work table, which
 * TOpenPrintTable opens and closes around each sheet routine; B, 1 and 2 copies go over the
 * recipient table.
 */
#include "printing/print.h"

#include "app/clientdatabase.h"
#include "app/mainform.h"
#include "app/smalldialogs.h"
#include "controls/kvrows.h"
#include "efile/contact1096.h"
#include "efile/efilewriter.h"
#include "efile/transmitterinfo.h"
#include "platform/vcl/dialogs/dialogs.h"
#include "platform/vcl/forms/application.h"
#include "platform/vcl/graphics/colors.h"
#include "printing/copyb.h"
#include "printing/copyc.h"
#include "printing/form1096.h"
#include "printing/formpages.h"
#include "printing/formprinter.h"
#include "printing/redcopy.h"
#include "printing/reports.h"

// Filled once during static initialization with the print modules' functions. Every button and run
// below calls through this table, never the functions directly.
TPrintRoutines PrintRoutines = [] {
    TPrintRoutines routines;
    routines.PrintEmployeeTransactions = PrintEmployeeTransactions;
    routines.PrintEmployeeTotals = PrintEmployeeTotals;
    routines.PrintRedCopyMisc = PrintRedCopyMisc;
    routines.PrintRedCopyInt = PrintRedCopyInt;
    routines.PrintCopyCMisc = PrintCopyCMisc;
    routines.PrintCopyCInt = PrintCopyCInt;
    routines.PrintCopyB = PrintCopyB;
    routines.PrintCopy1 = PrintCopy1;
    routines.PrintCopy2 = PrintCopy2;
    routines.Print1096Red = Print1096Red;
    routines.Print1096File = Print1096File;
    routines.ShowTransmitterInfo = ShowTransmitterInfo;
    routines.ShowContact1096 = ShowContact1096;
    routines.ElectronicallyFile = ElectronicallyFile;
    return routines;
}();

namespace {

// Passed to PlaceRow for each row. RowHeight is the vertical step between rows, both in the window
// and in the group box.
constexpr int ControlWidth = 130;
constexpr int RowHeight = 27;

// Shared by the one-recipient run and the uncollated run, whose progress steps count copies.
const char* const CopyProgressText = "Printing 1099 Copy C ...";

// A TRANS_TYPE of "I" marks a 1099-INT recipient; any other value gets the 1099-MISC routine.
bool IsInterestRecipient(TDataSet* Recipients)
{
    return Recipients->FieldByName("TRANS_TYPE")->AsString() == "I";
}

String RecipientID(TDataSet* Recipients) { return Recipients->FieldByName("ID")->AsString(); }

// How many of the five copies are chosen.
int SelectedCopies()
{
    const TUser& user = *FMain->User;
    return user.PrintFederalCopy + user.PrintCopyC + user.PrintCopyB + user.PrintCopy1 + user.PrintCopy2;
}

// Said instead of a run when none of the five copies is chosen.
const char* const NoCopyChosenMessage =
        "No copy is chosen in \"Selection of 1099's to Print\", so nothing was printed.  Tick the copies to "
        "print first.";

// Soft seek is switched on for the database environment before tblEmployee is ordered by the index
// tag. The order stays for any later pass over the table.
void OrderRecipientsBy(const String& Tag)
{
    FMain->DaroruEnv1->SetSoftSeek(true);
    TDaroruTable* recipients = DClientDataBase->tblEmployee;
    recipients->SetOrder(recipients->TagArea(Tag));
}

// The print-work table open exclusively for the form routines, and closed however
// they end.
class TOpenPrintTable {
public:
    // Points the table at PRINT in the program directory and opens it exclusively. If Open throws,
    // the constructor fails and no destructor runs.
    TOpenPrintTable() : FTable(DClientDataBase->tblEmployeePrint)
    {
        const String& dir = FMain->ProgramDir;
        FTable->SetDatabaseName(dir);
        FTable->SetTableName(dir + "PRINT");
        FTable->SetExclusive(WordTrue);
        FTable->Open();
    }
    ~TOpenPrintTable() { FTable->Close(); }
    TOpenPrintTable(const TOpenPrintTable&) = delete;
    TOpenPrintTable& operator=(const TOpenPrintTable&) = delete;
    TDaroruTable* Table() const { return FTable; }

private:
    TDaroruTable* FTable;
};

// The sheet of the current recipient alone: the red or C copy of its form kind.
void PrintRecipientSheet(const String& ID, const TSheetRoutine& Misc, const TSheetRoutine& Interest)
{
    const bool interest = IsInterestRecipient(DClientDataBase->tblEmployee);
    // Mode 1 builds the table for 1099-INT and mode 2 for 1099-MISC, the same pairing the
    // uncollated pass uses. The table is built before it is opened below.
    DClientDataBase->BuildPrintTable(interest ? 1 : 2, true);
    // Kept open while the routine runs and closed when this function returns or throws.
    const TOpenPrintTable open;
    (interest ? Interest : Misc)(ID, true);
}

// Every chosen copy of the current recipient, whose ID is ID; Step after each copy.
void PrintRecipientCopies(const String& ID, const std::function<void()>& Step)
{
    const TUser& user = *FMain->User;
    if (user.PrintFederalCopy) {
        PrintRecipientSheet(ID, PrintRoutines.PrintRedCopyMisc, PrintRoutines.PrintRedCopyInt);
        Step();
    }
    if (user.PrintCopyC) {
        PrintRecipientSheet(ID, PrintRoutines.PrintCopyCMisc, PrintRoutines.PrintCopyCInt);
        Step();
    }
    // The pairs hold references into PrintRoutines, so entries reassigned in the table are the
    // ones called. B, 1 and 2 follow the red and C sheets in this order.
    const std::pair<bool, const TPageRoutine&> pages[] = {
            {user.PrintCopyB, PrintRoutines.PrintCopyB},
            {user.PrintCopy1, PrintRoutines.PrintCopy1},
            {user.PrintCopy2, PrintRoutines.PrintCopy2},
    };
    for (const auto& [selected, routine] : pages) {
        if (!selected)
            continue;
        routine(ID);
        Step();
    }
}

// Each chosen copy in turn over all recipients: the red and C copies from the
// print-work table (1099-MISC, then 1099-INT), B, 1 and 2 over the recipients;
// Step after each sheet or page.
void PrintUncollated(const std::function<void()>& Step)
{
    const TUser& user = *FMain->User;
    TDaroruTable* recipients = DClientDataBase->tblEmployee;
    // A sheet routine takes on the following rows to fill its sheet; the pass goes
    // on from the row where the routine left the table.
    const auto sheets = [&](int Mode, const TSheetRoutine& Routine) {
        // Each call rebuilds the print-work table for its form kind (2 for MISC, 1 for INT) and
        // holds it open only for that pass.
        DClientDataBase->BuildPrintTable(Mode, false);
        const TOpenPrintTable open;
        TDaroruTable* print = open.Table();
        for (print->First(); !print->Eof(); print->Next()) {
            Routine(RecipientID(print), false);
            Step();
        }
    };
    const auto pages = [&](const TPageRoutine& Routine) {
        // Goes over tblEmployee in whatever order the table was last given.
        for (recipients->First(); !recipients->Eof(); recipients->Next()) {
            Routine(RecipientID(recipients));
            Step();
        }
    };
    if (user.PrintFederalCopy) {
        sheets(2, PrintRoutines.PrintRedCopyMisc);
        sheets(1, PrintRoutines.PrintRedCopyInt);
    }
    if (user.PrintCopyC) {
        sheets(2, PrintRoutines.PrintCopyCMisc);
        sheets(1, PrintRoutines.PrintCopyCInt);
    }
    if (user.PrintCopyB)
        pages(PrintRoutines.PrintCopyB);
    if (user.PrintCopy1)
        pages(PrintRoutines.PrintCopy1);
    if (user.PrintCopy2)
        pages(PrintRoutines.PrintCopy2);
}

// All chosen copies of one recipient after the other, in last-name order; Step
// after each recipient.
void PrintCollated(const std::function<void()>& Step)
{
    TDaroruTable* recipients = DClientDataBase->tblEmployee;
    // tblEmployee stays ordered by LAST after the run.
    OrderRecipientsBy("LAST");
    for (recipients->First(); !recipients->Eof(); recipients->Next()) {
        // The per-copy steps are dropped, because this run's progress counts recipients, not
        // copies.
        PrintRecipientCopies(RecipientID(recipients), [] {});
        Step();
    }
}

// Runs Body as a print run of Form: the form takes no input until the run ends,
// then comes back to the front with the focus where it was. The page viewer each
// form routine would open after its page is held back: a run that asked for it
// opens it once, over all its pages, at its end.
void PrintRun(TForm* Form, const std::function<void()>& Body)
{
    // The caller's hook is kept so it can be called through and put back.
    const std::function<void(bool Show)> viewer = FormPageHooks.ViewPrintedPages;
    bool viewWanted = false;
    if (viewer) {
        // The replacement captures viewWanted by reference. restore puts the old hook back before
        // this frame ends, so the lambda never outlives the variable. With no hook set, nothing is
        // replaced.
        FormPageHooks.ViewPrintedPages = [&](bool Show) {
            // Collecting the pages without showing them is a PDF run's step after every page.
            if (Show)
                viewWanted = true;
            else
                viewer(false);
        };
    }
    Form->SetEnabled(false);
    const auto restore = [&] {
        FormPageHooks.ViewPrintedPages = viewer;
        Form->SetEnabled(true);
        Form->Show();
    };
    // On any exception the hook and the window are restored and the exception goes on; the
    // held-back viewer is not opened.
    try {
        Body();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    // Three form routines that each asked to show their pages lead to a single viewer(true) here,
    // after the window is enabled and shown again.
    if (viewWanted)
        viewer(true);
}

}  // namespace

// Builds the window in code: a toolbar with the transmitter button and the preview switch, then a
// white scroll box holding the header, seven button rows and the group box of copy choices.
TFPrint::TFPrint(TComponent* AOwner) : TKVMouseFreeForm(AOwner)
{
    SetName("FPrint");
    SetCaption("Report Print Selection");
    SetPosition(poScreenCenter);
    SetWidth(560);
    SetHeight(560);

    KVToolBar1 = NewChild<TKVToolBar>(this, this, "KVToolBar1");
    BitBtn1 = NewChild<TBitBtn>(this, KVToolBar1, "BitBtn1");
    BitBtn1->SetBounds(4, 2, 130, 24);
    BitBtn1->SetCaption("&Transmitter. Info");
    BitBtn1->SetHint("Enter transmitter information for Electonically filed 1099's");
    BitBtn1->SetShowHint(true);
    BitBtn1->OnClick = [this](TObject* S) { BitBtn1Click(S); };
    KVCheckBox6 = NewChild<TKVCheckBox>(this, KVToolBar1, "KVCheckBox6");
    KVCheckBox6->SetBounds(430, 5, 80, 17);
    KVCheckBox6->SetCaption("&Preview");

    KVCommander1 = NewChild<TKVCommander>(this, this, "KVCommander1");

    ScrollBox1 = NewChild<TScrollBox>(this, this, "ScrollBox1");
    ScrollBox1->SetAlign(alClient);
    ScrollBox1->SetColor(clWhite);
    KVCommander1->SetScrollBox(ScrollBox1);

    KVHeader1 = NewChild<TKVHeader>(this, ScrollBox1, "KVHeader1");
    KVHeader1->SetBounds(4, 4, 500, 21);
    KVHeader1->SetPart("1099");
    KVHeader1->SetTitle("Reports Selection");

    // Rows step by RowHeight (27), so the buttons sit at tops 32, 59, 86, 113, 140, 167 and 194.
    int top = 32;
    KVButton1 = ButtonRow(KVLabel1, "Employee Transactions", "KVButton1", "Employee Trans.", top,
                          &TFPrint::KVButton1Click);
    KVButton2 = ButtonRow(KVLabel2, "Employee Totals For This Client", "KVButton2", "Employee Totals",
                          top += RowHeight, &TFPrint::KVButton2Click);
    KVButton3 = ButtonRow(KVLabel3, "Print 1099's For a Selected Employee", "KVButton3", "Selected Employee",
                          top += RowHeight, &TFPrint::KVButton3Click);
    KVButton4 = ButtonRow(KVLabel4, "Print 1099's For All Employees", "KVButton4", "All Employees",
                          top += RowHeight, &TFPrint::KVButton4Click);
    KVButton5 = ButtonRow(KVLabel5, "Generate Electronic 1099 File", "KVButton5", "Electronically File",
                          top += RowHeight, &TFPrint::KVButton5Click);
    KVButton6 = ButtonRow(KVLabel6, "Print Form 1096 Summary Report (Red Copy)", "KVButton6",
                          "Print 1096 (Red)", top += RowHeight, &TFPrint::KVButton6Click);
    KVButton7 = ButtonRow(KVLabel7, "Print Form 1096 Summary Report (File Copy)", "KVButton7",
                          "Print 1096 (File)", top += RowHeight, &TFPrint::KVButton7Click);

    GroupBox1 = NewChild<TGroupBox>(this, ScrollBox1, "GroupBox1");
    GroupBox1->SetCaption("Selection of 1099's to Print");
    // After the last button the box starts at 194 + 27 + 8 = 229. It is 24 + 5 × 27 = 159 high, to
    // fit its five rows at 20, 47, 74, 101 and 128.
    GroupBox1->SetBounds(4, top += RowHeight + 8, 500, 24 + 5 * RowHeight);
    int row = 20;
    KVCheckBox1 = Row<TKVCheckBox>(GroupBox1, KVLabel8, "Federal Red Copy", "KVCheckBox1", row);
    KVCheckBox1->SetCaption("Federal Copy");
    KVCheckBox2 = Row<TKVCheckBox>(GroupBox1, KVLabel9, "Copy C For Payer", "KVCheckBox2", row += RowHeight);
    KVCheckBox2->SetCaption("Copy C");
    KVCheckBox3 =
            Row<TKVCheckBox>(GroupBox1, KVLabel10, "Copy B For Recipient", "KVCheckBox3", row += RowHeight);
    KVCheckBox3->SetCaption("Copy B");
    KVCheckBox4 = Row<TKVCheckBox>(GroupBox1, KVLabel11, "Copy 1 State Tax Department", "KVCheckBox4",
                                   row += RowHeight);
    KVCheckBox4->SetCaption("Copy 1");
    KVCheckBox5 = Row<TKVCheckBox>(GroupBox1, KVLabel12, "Copy 2 State Tax Return File Copy", "KVCheckBox5",
                                   row += RowHeight);
    KVCheckBox5->SetCaption("Copy 2");

    // Made last, so that the preview switch is the last number.
    KVLabel13 = NewChild<TKVLabel>(this, KVToolBar1, "KVLabel13");
    KVLabel13->SetBounds(150, 7, 270, 13);
    KVLabel13->SetCaption("Preview / Display Selected Reports?");
    KVLabel13->SetFirstControl(KVCheckBox6);

    PrintDialog1 = new TPrintDialog(this);
    PrintDialog1->SetName("PrintDialog1");
    dwLookupDialog1 = new TdwLookupDialog(this);
    dwLookupDialog1->SetName("dwLookupDialog1");
    dwLookupDialog1->SetLookupTable(DClientDataBase->tblEmployee);
    dwLookupDialog1->SetCaption("Select An Employee To Print");
    dwLookupDialog1->SetGridTitleAlignment(taLeftJustify);
    dwLookupDialog1->SetGridColor(clWhite);
    dwLookupDialog1->SetGridOptions(TdwDBGridOptions {dgTitles, dgIndicator, dgColumnResize, dgColLines,
                                                      dgRowLines, dgTabs, dgRowSelect,
                                                      dgAlwaysShowSelection});
    dwLookupDialog1->SetMaxHeight(209);

    // The seven buttons take tab positions 0 to 6 and the group box takes 7. The toolbar controls
    // get no explicit position.
    int tab = 0;
    for (TWinControl* control : std::initializer_list<TWinControl*> {
                 KVButton1, KVButton2, KVButton3, KVButton4, KVButton5, KVButton6, KVButton7, GroupBox1})
        control->SetTabOrder(tab++);

    OnCreate = [this](TObject* S) { FormCreate(S); };
    OnShow = [this](TObject* S) { FormShow(S); };
    // The scrolled area takes in the rows and no more once the form is on the screen.
    OnActivate = [this](TObject*) { ScrollBox1->Realign(); };
}

// Each call takes the next FRows number for its label's name. The order in which rows are made
// therefore decides the names KVLabel1, KVLabel2 and so on, matching the label fields the calls
// pass in.
template<class T>
T* TFPrint::Row(TWinControl* Parent, TKVLabel*& Label, const String& Caption, const String& Name, int Top)
{
    return PlaceRow<T>(this, Parent, "KVLabel" + IntToStr(++FRows), Caption, Name, Top, ControlWidth, &Label);
}

// Adds a row in the scroll box and wires its click to Handler, a member function of this window.
TKVButton* TFPrint::ButtonRow(TKVLabel*& Label, const String& Caption, const String& Name,
                              const String& ButtonCaption, int Top, void (TFPrint::*Handler)(TObject*))
{
    auto* button = Row<TKVButton>(ScrollBox1, Label, Caption, Name, Top);
    button->SetCaption(ButtonCaption);
    button->OnClick = [this, Handler](TObject* S) { (this->*Handler)(S); };
    return button;
}

// The copy check boxes edit the user's flags directly, and the preview box edits the main window's
// Preview, which all runs below read. ContactShown is reset, so the first red 1096 from this
// window asks for the contact.
void TFPrint::FormCreate(TObject*)
{
    TUser& user = *FMain->User;
    KVCheckBox1->Bind(&user.PrintFederalCopy);
    KVCheckBox2->Bind(&user.PrintCopyC);
    KVCheckBox3->Bind(&user.PrintCopyB);
    KVCheckBox4->Bind(&user.PrintCopy1);
    KVCheckBox5->Bind(&user.PrintCopy2);
    KVCheckBox6->Bind(&FMain->Preview);
    ContactShown = false;
}

void TFPrint::FormShow(TObject*)
{
    TDaroruTable* recipients = DClientDataBase->tblEmployee;
    // A recipient whose totals are refused keeps its stored ones and is named;
    // the others are still brought up to date.
    String refused;
    {
        // One step per recipient against a total of RecordCount + 1. The progress closes when this
        // block ends, before any message is shown.
        TStatusProgress progress("Calculating Employee Totals ...", recipients->RecordCount() + 1);
        for (recipients->First(); !recipients->Eof(); recipients->Next()) {
            try {
                DClientDataBase->RecalcRecipientTotals();
            } catch (const EDatabaseError& e) {
                refused += (refused.empty() ? "" : "\n") + e.Message();
            }
            progress.Step();
        }
    }
    if (!refused.empty())
        ShowMessage(refused);
}

// The lookup dialog browses tblEmployee in ID order. On true, callers read the ID from the table's
// current row.
bool TFPrint::ChooseRecipient()
{
    OrderRecipientsBy("ID");
    return dwLookupDialog1->Execute();
}

// A preview run needs no printer, so it skips the print dialog. Otherwise a cancelled dialog ends
// the action.
bool TFPrint::ListingPrologue() { return FMain->Preview || PrintDialog1->Execute(); }

bool TFPrint::FormPrologue()
{
    if (!ListingPrologue())
        return false;
    // Runs in a preview too, taking whatever copies and printer the dialog holds.
    UsePrintDialogChoice(*PrintDialog1);
    return true;
}

void TFPrint::KVButton1Click(TObject*)
{
    if (!ChooseRecipient() || !ListingPrologue())
        return;
    PrintRoutines.PrintEmployeeTransactions(RecipientID(DClientDataBase->tblEmployee));
}

void TFPrint::KVButton2Click(TObject*)
{
    if (!ListingPrologue())
        return;
    PrintRoutines.PrintEmployeeTotals();
}

// Checked before any file is deleted or any dialog opened, so a run with no copy chosen changes
// nothing.
bool TFPrint::CopiesChosen()
{
    if (SelectedCopies() > 0)
        return true;
    ShowMessage(NoCopyChosenMessage);
    return false;
}

void TFPrint::KVButton3Click(TObject*)
{
    if (!CopiesChosen())
        return;
    // The old page files go before the recipient is chosen, so a cancelled choice still clears
    // them.
    FMain->DeleteTempPrintFiles();
    if (!ChooseRecipient())
        return;
    // Read right after the choice, from the row the lookup left current.
    const String id = RecipientID(DClientDataBase->tblEmployee);
    if (!FormPrologue())
        return;
    PrintRun(this, [&] {
        // SelectedCopies steps, one for each copy PrintRecipientCopies prints.
        TStatusProgress progress(CopyProgressText, SelectedCopies());
        PrintRecipientCopies(id, [&] { progress.Step(); });
    });
}

void TFPrint::KVButton4Click(TObject*)
{
    if (!CopiesChosen())
        return;
    FMain->DeleteTempPrintFiles();
    // Asked before the print dialog; if the dialog is then cancelled, the answer is dropped.
    const bool collated = AskYesNo("Would you like to print collated?");
    if (!FormPrologue())
        return;
    // Read before the run, so the progress total is fixed at the start.
    const int recipients = DClientDataBase->tblEmployee->RecordCount();
    PrintRun(this, [&] {
        if (collated) {
            TStatusProgress progress("Printing 1099's ...", recipients);
            PrintCollated([&] { progress.Step(); });
        } else {
            // The total takes one step per recipient for each chosen copy.
            TStatusProgress progress(CopyProgressText, recipients * SelectedCopies());
            PrintUncollated([&] { progress.Step(); });
        }
    });
}

void TFPrint::KVButton5Click(TObject*) { PrintRoutines.ElectronicallyFile(); }

void TFPrint::BitBtn1Click(TObject*) { PrintRoutines.ShowTransmitterInfo(); }

void TFPrint::Print1096(bool AlwaysAskContact, const std::function<void()>& Routine)
{
    // The red copy asks for the contact only the first time in this window. The file copy passes
    // true and always asks. Either way the contact is then marked as shown.
    if (AlwaysAskContact || !ContactShown) {
        PrintRoutines.ShowContact1096();
        ContactShown = true;
    }
    FMain->DeleteTempPrintFiles();
    if (!FormPrologue())
        return;
    PrintRun(this, [&] { Routine(); });
}

void TFPrint::KVButton6Click(TObject*) { Print1096(false, PrintRoutines.Print1096Red); }

void TFPrint::KVButton7Click(TObject*) { Print1096(true, PrintRoutines.Print1096File); }

void ShowPrint() { OneUseForm<TFPrint>()->ShowModal(); }
