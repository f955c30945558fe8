/*
 * Builds the configuration form in code and ties its controls to the user's settings and to the
 * maintenance routines. The constructor lays out numbered rows down a scroll page, each with a
 * label in a left column and its control in a right column. Two group boxes hold further rows, and
 * Row shifts those rows so the columns still line up. FormCreate binds the controls to the
 * settings, so an edit changes its setting directly. Directory edits are normalised when left. The
 * data directory instead goes through ChangeDataDirectory, which checks a new directory before
 * storing it.
 */
#include "maintenance/configuration.h"

#include "app/mainform.h"
#include "app/totstart.h"
#include "controls/kvrows.h"
#include "maintenance/datamaintenance.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/strutils.h"
#include "platform/vcl/forms/application.h"
#include "platform/vcl/graphics/colors.h"
#include "platform/vcl/printing/printers.h"
#include "printing/formprinter.h"

namespace {

// The label column runs from 12 to 428 (12 + 416), leaving an 8-pixel gap before the control
// column at 436. RowHeight is the step from one row's top to the next.
constexpr int LabelLeft = 12;
constexpr int LabelWidth = 416;
constexpr int ControlLeft = 436;
constexpr int RowHeight = 25;
constexpr int DirectoryEditWidth = 200;

TUser* User() { return FMain->User; }

// A directory as the program keeps it: trimmed, with "/" separators and one at
// its end; "" stays "".
String DirectoryText(const String& Typed)
{
    // The text is trimmed first, so an all-blank entry stays empty. For example, " /srv/data "
    // becomes "/srv/data/".
    const String dir = Trim(Typed);
    return dir.empty() ? dir : IncludeTrailingPathDelimiter(NormalizePath(dir));
}

// The strip of colour at the left of the form: navy fading to a lighter blue.
void PaintStrip(TImage* Image)
{
    TBitmap* strip = Image->Picture()->Bitmap();
    // The bitmap is 8 by 64, with one pixel row per band, and Image1 stretches it over its
    // 40-pixel strip.
    constexpr int Bands = 64;
    strip->SetSize(8, Bands);
    TCanvas* canvas = strip->Canvas();
    for (int band = 0; band < Bands; ++band) {
        // shade runs from 0x80 at band 0 to 0xDE at band 63 (0x80 + 63 * 0x60 / 64 = 0x80 + 94).
        // It fills bits 16-23 of the colour, while the second ramp, from 0 to 78, fills bits 8-15.
        const int shade = 0x80 + band * 0x60 / Bands;
        canvas->Brush()->SetColor(static_cast<TColor>(shade << 16 | (band * 0x50 / Bands) << 8));
        canvas->FillRect(TRect(0, band, 8, band + 1));
    }
}

}  // namespace

TFConfiguration::TFConfiguration(TComponent* AOwner) : TKVMouseFreeForm(AOwner)
{
    SetName("FConfiguration");
    SetCaption("Configuration Items");
    SetPosition(poScreenCenter);
    SetWidth(775);
    SetHeight(500);

    KVToolBar1 = NewChild<TKVToolBar>(this, this, "KVToolBar1");
    KVCommander1 = NewChild<TKVCommander>(this, this, "KVCommander1");

    Image1 = NewChild<TImage>(this, this, "Image1");
    Image1->SetAlign(alLeft);
    Image1->SetWidth(40);
    Image1->SetStretch(true);
    PaintStrip(Image1);

    ScrollBox1 = NewScrollPage(this, KVCommander1);

    // top holds the current row's top on the scroll page. Each later Row call advances it with top
    // += inside its arguments, so the rows sit at 8, 33, 58 and 83.
    int top = 8;
    KVButton3 = Row<TKVButton>(ScrollBox1, KVLabel1, 1, "Reindex the current client's data files",
                               "KVButton3", top, 110);
    KVButton3->SetCaption("Reindex");
    KVButton3->SetHint(
            "Reindex's the currently selected clients applicable databases (Transactions, Recipient's, Etc)");
    KVButton8 = Row<TKVButton>(ScrollBox1, KVLabel2, 2,
                               "Rebuild the client pick list from the client directories", "KVButton8",
                               top += RowHeight, 110);
    KVButton8->SetCaption("Reconstruct");
    KVButton8->SetHint(
            "Loops through all of the clients data to build a new client pick list which is used in the "
            "change current selection.");
    KVCheckBox2 =
            Row<TKVCheckBox>(ScrollBox1, KVLabel3, 3,
                             "Use networking computer name information for path and default designations",
                             "KVCheckBox2", top += RowHeight, 110);
    KVCheckBox2->SetCaption("Networking?");
    KVEdit4 = Row<TKVEdit>(ScrollBox1, KVLabel4, 4, "Korvane Client ID (for autopatch updates)", "KVEdit4",
                           top += RowHeight, 110);

    GroupBox1 = NewChild<TGroupBox>(this, ScrollBox1, "GroupBox1");
    GroupBox1->SetCaption("Back Up / Restore");
    // The box takes the next row's top and has room for two rows (20 + 2 * 25 = 70). The rows
    // inside it use tops 18 and 43 relative to the box.
    GroupBox1->SetBounds(4, top += RowHeight, 668, 20 + 2 * RowHeight);
    KVButton6 = Row<TKVButton>(GroupBox1, KVLabel5, 5, "Back up the current client's data files", "KVButton6",
                               18, 110);
    KVButton6->SetCaption("Back Up");
    KVButton6->SetHint("Back up the currently selected clients data");
    KVButton7 = Row<TKVButton>(GroupBox1, KVLabel6, 6, "Restore a client's data files from a back-up",
                               "KVButton7", 18 + RowHeight, 110);
    KVButton7->SetCaption("Restore");
    KVButton7->SetHint("Restore data");
    // top steps past the box plus a 4-pixel gap. That is why the data-directory row below uses top
    // as it stands, without adding RowHeight.
    top += GroupBox1->Height() + 4;

    KVEdit7 = DirectoryRow(ScrollBox1, KVLabel7, 7,
                           "Data directory of the client files (used from the next start)", "KVEdit7", top,
                           KVButton11, "KVButton11", &TFConfiguration::KVButton11Click);

    GroupBox2 = NewChild<TGroupBox>(this, ScrollBox1, "GroupBox2");
    GroupBox2->SetCaption("Other Program Path Interface");
    // This box has three rows, so it is 20 + 3 * 25 = 95 high, with rows at 18, 43 and 68.
    GroupBox2->SetBounds(4, top += RowHeight, 668, 20 + 3 * RowHeight);
    KVEdit5 = DirectoryRow(GroupBox2, KVLabel8, 8, "Korvane Pennatrix Program Path", "KVEdit5", 18, KVButton9,
                           "KVButton9", &TFConfiguration::KVButton9Click);
    KVEdit6 = DirectoryRow(GroupBox2, KVLabel9, 9, "Payroll Program Path", "KVEdit6", 18 + RowHeight,
                           KVButton10, "KVButton10", &TFConfiguration::KVButton10Click);
    KVEdit1 = DirectoryRow(GroupBox2, KVLabel10, 10, "General Ledger", "KVEdit1", 18 + 2 * RowHeight,
                           KVButton1, "KVButton1", &TFConfiguration::KVButton1Click);
    top += GroupBox2->Height() + 4;

    KVCheckBox1 =
            Row<TKVCheckBox>(ScrollBox1, KVLabel11, 11,
                             "Auto fill state 1 income amount with federal amount?", "KVCheckBox1", top, 120);
    KVCheckBox1->SetCaption("State Amount?");
    KVButton2 = Row<TKVButton>(ScrollBox1, KVLabel12, 12,
                               "Load soft fonts (only needed for PCL / HP forms i.e. 1099's)", "KVButton2",
                               top += RowHeight, 110);
    KVButton2->SetCaption("Soft Fonts");
    KVButton2->SetHint("Load soft fonts to a selected laser printer");
    // top is advanced on its own here because this row's top is used four times: by the float
    // edit's row, by both captions and by the second edit.
    top += RowHeight;
    KVFloatEdit1 =
            Row<TKVFloatEdit>(ScrollBox1, KVLabel13, 13, "Red Copy 1099 print adjustment (1=1/16 of an inch)",
                              "KVFloatEdit1", top, 50);
    // The first edit moves 48 right of the column to make room for "Vertical" at 436. "Horizontal"
    // at 544 and the second edit at 602 share the same row.
    KVFloatEdit1->SetLeft(ControlLeft + 48);
    Label1 = PlaceControl<TLabel>(this, ScrollBox1, "Label1", ControlLeft, top + 4, 46, 13);
    Label1->SetCaption("Vertical");
    Label2 = PlaceControl<TLabel>(this, ScrollBox1, "Label2", ControlLeft + 108, top + 4, 56, 13);
    Label2->SetCaption("Horizontal");
    KVFloatEdit2 =
            PlaceControl<TKVFloatEdit>(this, ScrollBox1, "KVFloatEdit2", ControlLeft + 166, top, 50, 21);
    KVLabel13->SetLastControl(KVFloatEdit2);
    KVCheckBox3 = Row<TKVCheckBox>(ScrollBox1, KVLabel14, 14, "Not using a laser printer?", "KVCheckBox3",
                                   top += RowHeight, 130);
    KVCheckBox3->SetCaption("No Laser Print?");

    tblList = new TDaroruTable(this);
    tblList->SetName("tblList");
    PrintDialog1 = new TPrintDialog(this);
    PrintDialog1->SetName("PrintDialog1");

    // Each button here gets its hint shown and its click routed through the member-function
    // pointer. The four "..." pickers get their handlers in DirectoryRow instead.
    const std::pair<TKVButton*, void (TFConfiguration::*)(TObject*)> actions[] = {
            {KVButton3, &TFConfiguration::KVButton3Click}, {KVButton8, &TFConfiguration::KVButton8Click},
            {KVButton6, &TFConfiguration::KVButton6Click}, {KVButton7, &TFConfiguration::KVButton7Click},
            {KVButton2, &TFConfiguration::KVButton2Click},
    };
    for (const auto& [button, handler] : actions) {
        button->SetShowHint(true);
        button->OnClick = [this, handler](TObject* S) { (this->*handler)(S); };
    }
    // This edit is not bound to a setting; leaving it calls ChangeDataDirectory, which decides
    // what is stored.
    KVEdit7->OnExit = [this](TObject* S) { KVEdit7Exit(S); };

    int tab = 0;
    for (TWinControl* control : std::initializer_list<TWinControl*> {
                 KVButton3, KVButton8, KVCheckBox2, KVEdit4, GroupBox1, KVEdit7, KVButton11, GroupBox2,
                 KVCheckBox1, KVButton2, KVFloatEdit1, KVFloatEdit2, KVCheckBox3})
        control->SetTabOrder(tab++);

    OnCreate = [this](TObject* S) { FormCreate(S); };
    // The scrolled area takes in every row once the form has its size.
    OnShow = [this](TObject*) { ScrollBox1->Realign(); };
    OnClose = [this](TObject* S, TCloseAction& A) { FormClose(S, A); };
}

template<class T>
T* TFConfiguration::Row(TWinControl* Parent, TKVLabel*& Label, int Number, const String& Caption,
                        const String& Name, int Top, int Width)
{
    // Rows inside a group keep the columns of the others.
    const int shift = Parent == ScrollBox1 ? 0 : Parent->Left();
    // For a group box at left 4, the label goes at 8 and the control at 432 within the box, which
    // is 12 and 436 on the scroll page. The label is named "KVLabel" plus Number, for example
    // "KVLabel7", and is handed back through Label.
    return PlaceRow<T>(this, Parent, "KVLabel" + IntToStr(Number), Caption, Name, Top, Width, &Label,
                       {LabelLeft - shift, LabelWidth, ControlLeft - shift});
}

TKVEdit* TFConfiguration::DirectoryRow(TWinControl* Parent, TKVLabel*& Label, int Number,
                                       const String& Caption, const String& Name, int Top, TKVButton*& Picker,
                                       const String& PickerName, void (TFConfiguration::*Handler)(TObject*))
{
    auto* edit = Row<TKVEdit>(Parent, Label, Number, Caption, Name, Top, DirectoryEditWidth);
    edit->SetColor(clBtnFace);
    // "/" separates a path's directories here; it does not close the form.
    edit->SetDontSlashClose(true);
    Picker = new TKVButton(this);
    Picker->SetName(PickerName);
    Picker->SetParent(Parent);
    // The picker sits 4 pixels past the edit and one pixel lower, and is 24 by 19. On the scroll
    // page, an edit at 436 puts the picker at 640.
    Picker->SetBounds(edit->Left() + DirectoryEditWidth + 4, Top + 1, 24, 19);
    Picker->SetCaption("...");
    Picker->OnClick = [this, Handler](TObject* S) { (this->*Handler)(S); };
    return edit;
}

void TFConfiguration::FormCreate(TObject*)
{
    // The controls hold pointers into FMain and the user's settings, so those must outlive the
    // form. The data-directory edit is only given text.
    TUser& user = *User();
    KVCheckBox2->Bind(&FMain->Networking);
    KVEdit4->Bind(&user.CustomerID);
    KVCheckBox1->Bind(&user.StateAmount);
    KVFloatEdit1->Bind(&user.RedCopyOffsetY, "##.##");
    KVFloatEdit2->Bind(&user.RedCopyOffsetX, "##.##");
    KVCheckBox3->Bind(&user.NoLaserPrint);
    BindDirectory(KVEdit5, user.MoneyProgramDir);
    BindDirectory(KVEdit6, user.PayrollProgramDir);
    BindDirectory(KVEdit1, user.LedgerProgramDir);
    KVEdit7->SetText(DataDirectoryText());
}

void TFConfiguration::FormClose(TObject*, TCloseAction&)
{
    // The field being typed in is left first, so its text counts too.
    SetActiveControl(KVCommander1->MouseFreeEdit());
}

void TFConfiguration::BindDirectory(TKVEdit* Edit, String& Setting)
{
    Edit->Bind(&Setting);
    // DirectoryText is applied to Setting, not to the edit's text, so it relies on the binding
    // having already copied the typed text into Setting. The result is written back so the edit
    // shows what is stored.
    Edit->OnExit = [Edit, &Setting](TObject*) {
        Setting = DirectoryText(Setting);
        Edit->SetText(Setting);
    };
}

void TFConfiguration::PickProgramDirectory(const String& Title, TKVEdit* Edit, String& Setting)
{
    // ChooseDirectory returns the choice already normalised with its trailing delimiter, so it is
    // stored as it is, in both the setting and the edit.
    String dir;
    if (!ChooseDirectory(Title, Edit->Text(), dir))
        return;
    Setting = dir;
    Edit->SetText(dir);
}

void TFConfiguration::KVButton9Click(TObject*)
{
    PickProgramDirectory("KPX Program Path", KVEdit5, User()->MoneyProgramDir);
}

void TFConfiguration::KVButton10Click(TObject*)
{
    PickProgramDirectory("Payroll Program Path", KVEdit6, User()->PayrollProgramDir);
}

void TFConfiguration::KVButton1Click(TObject*)
{
    PickProgramDirectory("General Ledger Program Path", KVEdit1, User()->LedgerProgramDir);
}

void TFConfiguration::KVButton11Click(TObject*)
{
    String dir;
    if (ChooseDirectory("Data Path", KVEdit7->Text(), dir))
        ChangeDataDirectory(dir);
}

void TFConfiguration::KVEdit7Exit(TObject*) { ChangeDataDirectory(KVEdit7->Text()); }

String TFConfiguration::DataDirectoryText()
{
    const String& stored = User()->DataDir;
    // An empty setting is shown as the program's folder. Both values pass through DirectoryText,
    // so the comparison in ChangeDataDirectory sees one trailing "/".
    return DirectoryText(stored.empty() ? FMain->ProgramDir : stored);
}

void TFConfiguration::ChangeDataDirectory(const String& Typed)
{
    const String current = DataDirectoryText();
    // A relative name would depend on the directory the program is started from.
    const bool programFolder = Trim(Typed).empty();
    // An empty entry means the program's folder. A name such as "clients", with the program
    // started in /home/u, expands to "/home/u/clients/".
    const String dir = programFolder ? FMain->ProgramDir : DirectoryText(ExpandFileName(Trim(Typed)));
    // The edit is reset to the directory in effect before any check, so each early return leaves
    // it showing what is used.
    KVEdit7->SetText(current);
    // Re-entering the current directory does nothing and shows no message.
    if (dir == current)
        return;
    // Any reason LockingProblem returns refuses the directory, and the setting keeps its old
    // value.
    const String problem = LockingProblem(dir);
    if (!problem.empty()) {
        ShowMessage(problem + "  The data directory was not changed.");
        return;
    }
    // Emptied, the field names the program's own folder, stored as such so that a
    // copy of the folder works on its own clients.
    User()->DataDir = programFolder ? String() : dir;
    KVEdit7->SetText(dir);
    ShowMessage("The data directory " + dir + " is used from the next start of the program.");
}

void TFConfiguration::KVButton2Click(TObject*)
{
    if (!PrintDialog1->Execute())
        return;
    TPrinter* printer = Printer();
    const std::vector<String> printers = printer->Printers();
    const int index = printer->PrinterIndex();
    // The chosen printer's name is kept only when its index lies within the printer list;
    // otherwise PrinterName stays as it was. The fonts are downloaded either way.
    if (index >= 0 && index < static_cast<int>(printers.size()))
        FMain->PrinterName = printers[index];
    FormPrinter fonts;
    fonts.DownloadSoftFonts();
}

void TFConfiguration::KVButton3Click(TObject*) { ReindexCurrentClient(); }

void TFConfiguration::KVButton8Click(TObject*) { ReconstructClientList(this, tblList); }

void TFConfiguration::KVButton6Click(TObject*) { BackupClient(); }

void TFConfiguration::KVButton7Click(TObject*) { RestoreClient(tblList); }

void ShowConfiguration()
{
    OneUseForm<TFConfiguration>()->ShowModal();
    // FTotStart is checked first because the start screen may not exist.
    if (FTotStart)
        FTotStart->ShowCurrentClient();
}
