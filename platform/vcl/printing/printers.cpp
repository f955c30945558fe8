/*
 * Drives printing through one QPrinter and QPainter kept in TDevice, with TPrinterCanvas as the
 * surface handed to callers. While no document is open, the setters store printer, file, paper and
 * orientation and push them into the QPrinter. BeginDoc chooses native or PDF output, opens the
 * painter and attaches it to the canvas, and NewPage advances the sheet. EndDoc or Abort detaches
 * the canvas before ending the painter. CheckPrinting confines setters to the time between
 * documents and page calls to the time inside one.
 */
#include "platform/vcl/printing/printers.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

#include "platform/vcl/graphics/fontlist.h"
#include "platform/vcl/printing/qpaper.h"
#include "platform/vcl/qt/qapp.h"
#include "platform/vcl/qt/qtext.h"

struct TPrinter::TDevice {
    QPrinter Printer {QPrinter::HighResolution};
    QPainter Painter;
};

// Draws on the page while a document is open.
class TPrinter::TPrinterCanvas : public TCanvas {
public:
    void Begin(QPainter* Painter, int Dpi)
    {
        AttachPainter(Painter, Dpi);
        Font()->SetPixelsPerInch(Dpi);
        // Assigning the size the font already has makes it take the pixels per inch just set, so
        // point sizes are measured at the printer's resolution.
        Font()->SetSize(Font()->Size());
    }
    void End() { DetachPainter(); }
};

TPrinter* Printer()
{
    // The printer is made on the first call and never deleted, so it lasts for the whole program.
    static TPrinter* printer = nullptr;
    if (!printer)
        printer = new TPrinter;
    return printer;
}

TPrinter::TPrinter() : FCanvas(std::make_unique<TPrinterCanvas>())
{
    // The Qt application is ensured before TDevice creates its QPrinter.
    EnsureQApplication();
    FDevice = std::make_unique<TDevice>();
    FPrinterIndex = DefaultPrinterIndex();
    // With no printer installed the index stays -1 and no printer name is set on the QPrinter.
    if (FPrinterIndex >= 0)
        FDevice->Printer.setPrinterName(ToQString(Printers()[static_cast<size_t>(FPrinterIndex)]));
    ApplyPageLayout();
}

TPrinter::~TPrinter()
{
    // A document still open at destruction has its painter ended, so the QPainter is not destroyed
    // while active.
    if (FDevice->Painter.isActive())
        FDevice->Painter.end();
}

std::vector<String> TPrinter::Printers() const
{
    std::vector<String> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        names.push_back(FromQString(name));
    return names;
}

// Example: names {"A", "B"} with default "B" give 1; a default that is not in the list gives 0; no
// printers give -1.
int TPrinter::DefaultPrinterIndex() const
{
    const std::vector<String> names = Printers();
    const String defaultName = FromQString(QPrinterInfo::defaultPrinterName());
    const auto found = std::find(names.begin(), names.end(), defaultName);
    if (found != names.end())
        return static_cast<int>(found - names.begin());
    return names.empty() ? -1 : 0;
}

void TPrinter::CheckPrinting(bool Value) const
{
    // Value is the state the caller requires. Setters pass false and throw "Printing in progress"
    // during a document; page calls pass true and throw when no document is open.
    if (FPrinting != Value)
        throw EPrinter(Value ? "Printer is not currently printing" : "Printing in progress");
}

void TPrinter::SetPrinterIndex(int Value)
{
    CheckPrinting(false);
    // The list is read afresh, so the index is checked against the printers installed now.
    const std::vector<String> names = Printers();
    if (Value < 0 || Value >= static_cast<int>(names.size()))
        throw EPrinter("Printer selected is not valid");
    FPrinterIndex = Value;
    FDevice->Printer.setPrinterName(ToQString(names[static_cast<size_t>(Value)]));
    ApplyPageLayout();
}

void TPrinter::SetOutputFileName(const String& Value)
{
    CheckPrinting(false);
    FOutputFileName = Value;
}

void TPrinter::SetOrientation(TPrinterOrientation Value)
{
    CheckPrinting(false);
    FOrientation = Value;
    ApplyPageLayout();
}

void TPrinter::SetPaperSize(int Code)
{
    CheckPrinting(false);
    // The code is checked before it is stored, so a rejected code leaves the previous paper in
    // place.
    if (!PaperCodeToPageSize(Code).isValid())
        throw EPrinter("Paper size " + std::to_string(Code) + " is not supported");
    FPaperSize = Code;
    ApplyPageLayout();
}

void TPrinter::ApplyPageLayout()
{
    QPrinter& printer = FDevice->Printer;
    printer.setPageSize(PaperCodeToPageSize(FPaperSize));
    printer.setPageOrientation(FOrientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// QPrinter's width and height are the printable area, smaller than the full sheet
// (PhysicalPageWidth) by the margins.
int TPrinter::PageWidth() const { return FDevice->Printer.width(); }

int TPrinter::PageHeight() const { return FDevice->Printer.height(); }

int TPrinter::PhysicalPageWidth() const
{
    return FDevice->Printer.pageLayout().fullRectPixels(Resolution()).width();
}

int TPrinter::PhysicalPageHeight() const
{
    return FDevice->Printer.pageLayout().fullRectPixels(Resolution()).height();
}

int TPrinter::PrintingOffsetX() const
{
    // The offset is the paint rectangle's top-left on the full sheet, at the same resolution as
    // the page sizes.
    return FDevice->Printer.pageLayout().paintRectPixels(Resolution()).left();
}

int TPrinter::PrintingOffsetY() const
{
    return FDevice->Printer.pageLayout().paintRectPixels(Resolution()).top();
}

int TPrinter::Resolution() const { return FDevice->Printer.resolution(); }

void TPrinter::SetResolution(int Value)
{
    CheckPrinting(false);
    // The device's own resolution is captured only on the first change, so 0 can restore it later:
    // with a 600 dpi device, SetResolution(300) and then SetResolution(0) go back to 600.
    if (!FDeviceResolution)
        FDeviceResolution = FDevice->Printer.resolution();
    FDevice->Printer.setResolution(Value > 0 ? Value : FDeviceResolution);
}

void TPrinter::BeginDoc()
{
    CheckPrinting(false);
    QPrinter& printer = FDevice->Printer;
    if (FOutputFileName.empty()) {
        if (FPrinterIndex < 0)
            throw EPrinter("There is no default printer currently selected");
        // A PDF file printed before leaves its name and drops the printer's.
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
        // The list is read again in case printers changed since the index was chosen; an index now
        // past the end fails before the painter opens.
        const std::vector<String> names = Printers();
        if (FPrinterIndex >= static_cast<int>(names.size()))
            throw EPrinter("Printer selected is not valid");
        printer.setPrinterName(ToQString(names[static_cast<size_t>(FPrinterIndex)]));
    } else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(ToQString(FOutputFileName));
    }
    ApplyPageLayout();
    printer.setDocName(ToQString(FTitle));
    printer.setCopyCount(FCopies);
    if (!FDevice->Painter.begin(&printer))
        throw EPrinter("The printer could not be opened");
    // The state changes only after begin succeeded, so a failed open leaves Printing false and
    // BeginDoc can be called again.
    FPrinting = true;
    FAborted = false;
    FPageNumber = 1;
    FCanvas->Begin(&FDevice->Painter, printer.resolution());
}

void TPrinter::NewPage()
{
    CheckPrinting(true);
    FDevice->Printer.newPage();
    // BeginDoc starts at 1, so after two NewPage calls PageNumber is 3.
    ++FPageNumber;
}

void TPrinter::EndDoc()
{
    CheckPrinting(true);
    // The canvas lets go of the painter before the painter ends.
    FCanvas->End();
    FDevice->Painter.end();
    FPrinting = false;
    FPageNumber = 0;
}

void TPrinter::Abort()
{
    CheckPrinting(true);
    // Aborted stays true until the next BeginDoc clears it, and PageNumber returns to 0 as it does
    // after EndDoc.
    FDevice->Printer.abort();
    FCanvas->End();
    FDevice->Painter.end();
    FPrinting = false;
    FAborted = true;
    FPageNumber = 0;
}

TCanvas* TPrinter::Canvas() { return FCanvas.get(); }

TStrings* TPrinter::Fonts()
{
    // The list is rebuilt into the one member on every call, so pointers returned earlier see the
    // new contents.
    ListInstalledFonts(FFonts, true);
    return &FFonts;
}
