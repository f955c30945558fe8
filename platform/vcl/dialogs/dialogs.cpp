/*
 * Implements the program's dialog calls on top of Qt: message boxes, input queries, and file,
 * print, page-setup and font dialogs, plus the beep. The free functions and the Execute methods
 * fill a request and pass it to DialogService(), which is the Qt service unless SetDialogService
 * has put another in its place. The Qt service parents each dialog on the active form's window.
 * While a dialog runs it holds a TTypeAhead::TQuestion, so keys typed before the dialog appeared
 * do not answer it. Message boxes do not use Qt's modality: they run in RunQuestion's own event
 * loop, over disabled windows, and give the keyboard back as they close.
 */
#include "platform/vcl/dialogs/dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QListView>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStringListModel>

#include <algorithm>
#include <cmath>

#include "platform/rtl/strutils.h"
#include "platform/vcl/forms/application.h"
#include "platform/vcl/forms/disabledwindows.h"
#include "platform/vcl/forms/guiscreen.h"
#include "platform/vcl/forms/keycatcher.h"
#include "platform/vcl/forms/typeahead.h"
#include "platform/vcl/printing/printers.h"
#include "platform/vcl/printing/qpaper.h"
#include "platform/vcl/qt/qapp.h"
#include "platform/vcl/qt/qgraphics.h"
#include "platform/vcl/qt/qtext.h"

namespace {

// One row of the button table: the button, its caption with & marking the mnemonic letter, and the
// modal result a click on it returns.
struct ButtonText {
    TMsgDlgBtn Button;
    const char* Text;
    TModalResult Result;
};

// Message adds buttons in this order, and MessageDlg takes its default button as the first match
// in this order; mbHelp is listed but Message always skips it.
constexpr ButtonText ButtonTable[] = {
        {mbYes, "&Yes", mrYes},
        {mbNo, "&No", mrNo},
        {mbOK, "OK", mrOk},
        {mbCancel, "Cancel", mrCancel},
        {mbAbort, "&Abort", mrAbort},
        {mbRetry, "&Retry", mrRetry},
        {mbIgnore, "&Ignore", mrIgnore},
        {mbAll, "&All", mrAll},
        {mbNoToAll, "N&o to All", mrNoToAll},
        {mbYesToAll, "Yes to &All", mrYesToAll},
        {mbHelp, "&Help", mrNone},
};

// The window of the active form, or null when no form is active, so each dialog opens over that
// window.
QWidget* DialogParent()
{
    TCustomForm* form = GuiScreen()->ActiveForm();
    return form ? form->Widget()->window() : nullptr;
}

// A message box that, as it goes, gives the keyboard back to the form it stood over.
class TQuestionBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    // The base done runs inside WithdrawKeepingKeyboard, so the keyboard goes back to the window
    // of the box's parent; without a parent, null is passed.
    void done(int Result) override
    {
        QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
        WithdrawKeepingKeyboard(this, over, [this, Result] { QMessageBox::done(Result); });
    }
};

// A question runs as a form's modal run does, over windows disabled rather than blocked
// by Qt's modality (which drops the keys typed to them): keys typed before it came wait
// for the form they were typed for, and only keys typed once it is there answer it.
void RunQuestion(QDialog& Question)
{
    // Both guards are held for the whole run, including the nested loop, and end only as the
    // function returns.
    const TTypeAhead::TQuestion asked;
    const TDisabledWindows disabled;
    // A window of its own, it takes input though the form it stands over does not.
    Question.setWindowModality(Qt::NonModal);
    Question.setEnabled(true);
    // The loop ends when finished is emitted, which QDialog::done does however the question is
    // answered.
    QEventLoop loop;
    QObject::connect(&Question, &QDialog::finished, &loop, &QEventLoop::quit);
    Question.show();
    // The keyboard is handed over only after show, once the question's window exists.
    GiveKeyboard(&Question);
    loop.exec();
}

// The Qt dialogs, modal over the active form.
class TQtDialogService : public TDialogService {
public:
    // The result is that of the clicked button; mrCancel when no added button was clicked.
    int Message(const TMessageRequest& Request) override
    {
        EnsureQApplication();
        TQuestionBox box(DialogParent());
        box.setWindowTitle(ToQString(Request.Caption));
        box.setText(ToQString(Request.Text));
        switch (Request.Type) {
        case mtWarning: box.setIcon(QMessageBox::Warning); break;
        case mtError: box.setIcon(QMessageBox::Critical); break;
        case mtInformation: box.setIcon(QMessageBox::Information); break;
        case mtConfirmation: box.setIcon(QMessageBox::Question); break;
        default: break;
        }
        // Each added button is paired with its table result, because the box's own result code is
        // not used.
        std::vector<std::pair<QAbstractButton*, TModalResult>> results;
        for (const ButtonText& button : ButtonTable) {
            if (!Request.Buttons.Contains(button.Button) || button.Button == mbHelp)
                continue;
            QPushButton* pushButton =
                    box.addButton(QString::fromLatin1(button.Text), QMessageBox::ActionRole);
            results.emplace_back(pushButton, button.Result);
            if (button.Button == Request.DefaultButton)
                box.setDefaultButton(pushButton);
            // A later match replaces an earlier one, and the table order is Yes, No, OK, Cancel.
            // So {mbYes, mbNo} escapes with No, {mbOK} with OK, {mbYes, mbNo, mbCancel} with
            // Cancel, and {mbAbort, mbRetry, mbIgnore} has no escape button.
            if (button.Button == mbCancel || (button.Button == mbNo && !Request.Buttons.Contains(mbCancel)) ||
                (button.Button == mbOK && !Request.Buttons.Contains(mbCancel))) {
                box.setEscapeButton(pushButton);
            }
        }
        RunQuestion(box);
        for (const auto& [button, result] : results) {
            if (box.clickedButton() == button)
                return result;
        }
        return mrCancel;
    }

    bool InputQuery(const String& Caption, const String& Prompt, String& Value) override
    {
        EnsureQApplication();
        // Keys typed before the dialog came answer nothing in it.
        const TTypeAhead::TQuestion asked;
        bool ok = false;
        // getText runs its own modal dialog; on cancel ok stays false and Value is left as it was.
        const QString text = QInputDialog::getText(DialogParent(), ToQString(Caption), ToQString(Prompt),
                                                   QLineEdit::Normal, ToQString(Value), &ok);
        if (ok)
            Value = FromQString(text);
        return ok;
    }

    bool FileDialog(TFileDialogRequest& Request) override
    {
        EnsureQApplication();
        // Keys typed before the dialog came answer nothing in it.
        const TTypeAhead::TQuestion asked;
        // "Text|*.txt|All|*.*" becomes Qt's "Text (*.txt);;All (*.*)".
        QStringList parts = ToQString(Request.Filter).split(QLatin1Char('|'));
        QStringList filters;
        // The pieces are taken two at a time, description then patterns, and a trailing
        // description with no patterns is dropped. For example "Text|*.txt;*.log" becomes "Text
        // (*.txt *.log)".
        for (int i = 0; i + 1 < parts.size(); i += 2) {
            QString patterns = parts[i + 1];
            patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
            filters << parts[i] + QLatin1String(" (") + patterns + QLatin1Char(')');
        }
        QFileDialog dialog(DialogParent(), ToQString(Request.Title), ToQString(Request.InitialDir));
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1; when it is out of range, Qt's first filter stays selected.
        if (Request.FilterIndex >= 1 && Request.FilterIndex <= filters.size())
            dialog.selectNameFilter(filters[Request.FilterIndex - 1]);
        dialog.setAcceptMode(Request.Kind == fdSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // A save accepts any name, while an open accepts only a file that exists.
        dialog.setFileMode(Request.Kind == fdSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(ToQString(Request.DefaultExt));
        if (!Request.FileName.empty())
            dialog.selectFile(ToQString(Request.FileName));
        // The dialog is shown again until the name chosen passes FitsString or the user cancels.
        for (;;) {
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return false;
            const QString chosen = dialog.selectedFiles().first();
            if (FitsString(chosen))
                break;
            // The program could neither show nor hand back such a name.
            QMessageBox::warning(&dialog, dialog.windowTitle(),
                                 QStringLiteral("The name %1 has a letter Windows-1252 cannot spell; the "
                                                "program cannot use it. Choose another name.")
                                         .arg(chosen));
        }
        Request.FileName = FromQString(dialog.selectedFiles().first());
        // indexOf gives -1 when the selected filter is not in the list, which stores 0.
        Request.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
        return true;
    }

    bool PrintDialog(TPrintDialogRequest& Request) override
    {
        EnsureQApplication();
        // Keys typed before the dialog came answer nothing in it.
        const TTypeAhead::TQuestion asked;
        const std::vector<String> printers = Printer()->Printers();
        // With no printer to choose, only the error is shown and the request is left untouched.
        if (printers.empty()) {
            // As the desktop's print dialog does, the user learns why nothing will print.
            TMessageRequest request;
            request.Caption = "Print";
            request.Text = "No printers are installed.";
            request.Type = mtError;
            Message(request);
            return false;
        }
        QStringList names;
        for (const String& name : printers)
            names << ToQString(name);
        bool ok = false;
        const QString chosen =
                QInputDialog::getItem(DialogParent(), QStringLiteral("Print"), QStringLiteral("Printer:"),
                                      names, std::max(0, Request.PrinterIndex), false, &ok);
        if (!ok)
            return false;
        // With duplicate names, indexOf gives the first one. Copies is not changed here.
        Request.PrinterIndex = static_cast<int>(names.indexOf(chosen));
        return true;
    }

    bool PageSetupDialog(TPageSetupRequest& Request) override
    {
        EnsureQApplication();
        // Keys typed before the dialog came answer nothing in it.
        const TTypeAhead::TQuestion asked;
        QPrinter printer;
        const int index = Printer()->PrinterIndex();
        // A negative index leaves QPrinter on its own default printer.
        if (index >= 0)
            printer.setPrinterName(ToQString(Printer()->Printers()[static_cast<size_t>(index)]));
        const bool inches = Request.Units == psThousandthsOfInches;
        const QPageLayout::Unit unit = inches ? QPageLayout::Inch : QPageLayout::Millimeter;
        // Request values are thousandths of an inch or hundredths of a millimetre. For example,
        // Left 1000 in inches gives a 1.0 inch margin, and Left 2500 in millimetres gives 25.0 mm.
        const double perUnit = inches ? 1000.0 : 100.0;
        QPageSize paper = PaperCodeToPageSize(Request.PaperSize);
        // A paper code that maps to no valid page size starts the dialog on Letter.
        if (!paper.isValid())
            paper = QPageSize(QPageSize::Letter);
        QPageLayout layout(paper, Request.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                           QMarginsF(Request.Left / perUnit, Request.Top / perUnit, Request.Right / perUnit,
                                     Request.Bottom / perUnit),
                           unit);
        printer.setPageLayout(layout);
        QPageSetupDialog dialog(&printer, DialogParent());
        if (!Request.PaperEnabled) {
            // The paper-size combo is found by object name; if no child has that name, nothing is
            // disabled.
            for (QComboBox* combo : dialog.findChildren<QComboBox*>(QStringLiteral("pageSizeCombo")))
                combo->setEnabled(false);
        }
        // Centred across the screen, a third of the way down.
        dialog.adjustSize();
        const QRect screen = dialog.screen()->availableGeometry();
        // For a 1920-pixel-wide screen and a 600-pixel dialog, the left edge lands 660 pixels in.
        dialog.move(screen.left() + (screen.width() - dialog.width()) / 2,
                    screen.top() + (screen.height() - dialog.height()) / 3);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const QPageLayout chosen = printer.pageLayout();
        const QMarginsF margins = chosen.margins(unit);
        // The margins go back to the request's units, rounded to the nearest whole unit.
        Request.Left = static_cast<int>(std::lround(margins.left() * perUnit));
        Request.Top = static_cast<int>(std::lround(margins.top() * perUnit));
        Request.Right = static_cast<int>(std::lround(margins.right() * perUnit));
        Request.Bottom = static_cast<int>(std::lround(margins.bottom() * perUnit));
        Request.Landscape = chosen.orientation() == QPageLayout::Landscape;
        const int code = PageSizeToPaperCode(chosen.pageSize());
        // A page size with no code (0 or less) leaves PaperSize as it was, as does a disabled
        // paper choice.
        if (Request.PaperEnabled && code > 0)
            Request.PaperSize = code;
        return true;
    }

    bool FontDialog(TFont& Font, const TStrings& Families) override
    {
        EnsureQApplication();
        // Keys typed before the dialog came answer nothing in it.
        const TTypeAhead::TQuestion asked;
        // ToQFont is given ScreenPixelsPerInch to set the starting font; an empty Families offers
        // every family.
        QFontDialog dialog(ToQFont(Font, ScreenPixelsPerInch), DialogParent());
        if (Families.Count() > 0)
            OfferOnly(dialog, Families);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        const QFont chosen = dialog.selectedFont();
        // A family typed that is not offered leaves the font's own.
        const String family = FromQString(chosen.family());
        if (Families.Count() == 0 || Families.IndexOf(family) >= 0)
            Font.SetName(family);
        // Qt's pointSize is -1 for a font sized in pixels, which keeps the old size.
        if (chosen.pointSize() > 0)
            Font.SetSize(chosen.pointSize());
        // The style is built anew, so the result holds only the four styles checked below.
        TFontStyles style;
        if (chosen.bold())
            style.Include(fsBold);
        if (chosen.italic())
            style.Include(fsItalic);
        if (chosen.underline())
            style.Include(fsUnderline);
        if (chosen.strikeOut())
            style.Include(fsStrikeOut);
        Font.SetStyle(style);
        return true;
    }

    // Qt's font dialog has no option for a list of families: the other families' rows
    // of its family list are hidden, again whenever the dialog fills the list anew.
    static void OfferOnly(QFontDialog& Dialog, const TStrings& Families)
    {
        // Only Qt's own widget dialog has child list views to reach, so the native dialog is
        // turned off.
        Dialog.setOption(QFontDialog::DontUseNativeDialog);
        QSet<QString> offered;
        for (int i = 0; i < Families.Count(); ++i)
            offered.insert(ToQString(Families.Strings(i)));
        // The family list is taken to be the first string-list view that holds at least one
        // offered name.
        for (QListView* view : Dialog.findChildren<QListView*>()) {
            auto* model = qobject_cast<QStringListModel*>(view->model());
            if (!model)
                continue;
            const QStringList names = model->stringList();
            if (std::none_of(names.begin(), names.end(),
                             [&](const QString& n) { return offered.contains(n); }))
                continue;  // the style or size list
            // The lambda keeps its own copy of the offered set, because it runs again on every
            // modelReset after this function has returned.
            const auto hide = [view, model, offered] {
                const QStringList all = model->stringList();
                for (int row = 0; row < all.size(); ++row)
                    view->setRowHidden(row, !offered.contains(all[row]));
            };
            QObject::connect(model, &QAbstractItemModel::modelReset, view, hide);
            hide();
            return;
        }
    }

    void Beep() override
    {
        EnsureQApplication();
        QApplication::beep();
    }
};

// The Qt service is a single static instance, and it is the service in use until SetDialogService
// replaces it.
TQtDialogService QtDialogs;
TDialogService* CurrentService = &QtDialogs;

}  // namespace

TDialogService& DialogService() { return *CurrentService; }

TDialogService* SetDialogService(TDialogService* Service)
{
    TDialogService* previous = CurrentService;
    // Passing null puts the Qt service back. The previous service is returned so the caller can
    // restore it.
    CurrentService = Service ? Service : &QtDialogs;
    return previous;
}

int MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int)
{
    // Captions is indexed by DlgType for warning, error, information and confirmation; mtCustom
    // takes the application's title instead.
    static constexpr const char* Captions[] = {"Warning", "Error", "Information", "Confirm"};
    TMessageRequest request;
    request.Caption = DlgType == mtCustom ? Application->Title() : Captions[DlgType];
    request.Text = Msg;
    request.Type = DlgType;
    request.Buttons = Buttons;
    // The first button shown is the default one.
    for (const ButtonText& button : ButtonTable) {
        if (Buttons.Contains(button.Button)) {
            request.DefaultButton = button.Button;
            break;
        }
    }
    return DialogService().Message(request);
}

void ShowMessage(const String& Msg)
{
    TMessageRequest request;
    request.Caption = Application->Title();
    request.Text = Msg;
    request.Type = mtCustom;
    DialogService().Message(request);
}

bool AskYesNo(const String& Question)
{
    // Only a Yes answer gives true; the caption is a fixed string.
    return MessageBoxDlg(Question, "Korvane Systems", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

int MessageBoxDlg(const String& Text, const String& Caption, int Flags)
{
    // Indexed by the low four bits of Flags: 0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3
    // Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel.
    static const TMsgDlgButtons Sets[] = {
            {mbOK},        {mbOK, mbCancel},    {mbAbort, mbRetry, mbIgnore}, {mbYes, mbNo, mbCancel},
            {mbYes, mbNo}, {mbRetry, mbCancel},
    };
    // Each row holds the buttons of the matching set in the order that bits 8 to 11 of Flags pick
    // from. Rows of sets with fewer than three buttons repeat the last one, so a clamped index
    // still names a shown button.
    static const TMsgDlgBtn Orders[][3] = {
            {mbOK, mbOK, mbOK},      {mbOK, mbCancel, mbCancel}, {mbAbort, mbRetry, mbIgnore},
            {mbYes, mbNo, mbCancel}, {mbYes, mbNo, mbNo},        {mbRetry, mbCancel, mbCancel},
    };
    // Values above 5 are clamped to the Retry/Cancel set.
    const int kind = std::clamp(Flags & 0xF, 0, 5);
    TMessageRequest request;
    request.Caption = Caption;
    request.Text = Text;
    request.Buttons = Sets[kind];
    // For example, Flags 0x104 gives kind 4 and index 1, so No is the default.
    request.DefaultButton = Orders[kind][std::min(2, (Flags >> 8) & 0xF)];
    // Only the four icon values in bits 4 to 7 choose a type; any other value there shows no icon.
    switch (Flags & 0xF0) {
    case MB_ICONHAND: request.Type = mtError; break;
    case MB_ICONQUESTION: request.Type = mtConfirmation; break;
    case MB_ICONEXCLAMATION: request.Type = mtWarning; break;
    case MB_ICONASTERISK: request.Type = mtInformation; break;
    default: request.Type = mtCustom; break;
    }
    // The modal results carry the IDOK, IDYES values.
    return DialogService().Message(request);
}

String InputBox(const String& Caption, const String& Prompt, const String& Default)
{
    String value = Default;
    // On cancel the default comes back, even if the service changed value.
    return DialogService().InputQuery(Caption, Prompt, value) ? value : Default;
}

bool InputQuery(const String& Caption, const String& Prompt, String& Value)
{
    return DialogService().InputQuery(Caption, Prompt, Value);
}

void MessageBeep() { DialogService().Beep(); }

bool TOpenDialog::Execute()
{
    TFileDialogRequest request;
    // Kind() decides whether the service shows an open or a save dialog.
    request.Kind = Kind();
    request.Title = Title;
    request.Filter = Filter;
    request.FilterIndex = FilterIndex;
    request.InitialDir = InitialDir;
    request.DefaultExt = DefaultExt;
    request.FileName = FileName;
    if (!DialogService().FileDialog(request))
        return false;
    FileName = request.FileName;
    FilterIndex = request.FilterIndex;
    return true;
}

bool TPrintDialog::Execute()
{
    TPrintDialogRequest request;
    // Every print starts on the system's default queue, whatever an earlier one chose;
    // the queue chosen here serves this print.
    request.PrinterIndex = Printer()->DefaultPrinterIndex();
    request.Copies = Copies;
    if (!DialogService().PrintDialog(request))
        return false;
    // The chosen queue is set only for a valid index, and the service is handed the default index
    // each time.
    if (request.PrinterIndex >= 0)
        Printer()->SetPrinterIndex(request.PrinterIndex);
    Copies = request.Copies;
    return true;
}

// The font is changed in place only when the dialog is accepted; an empty FFamilies offers every
// family.
bool TFontDialog::Execute() { return DialogService().FontDialog(*FFont, FFamilies); }
