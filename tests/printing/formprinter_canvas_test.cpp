// The form page engine in canvas mode: page bitmaps of a preview or PDF run,
// printed sheets at the printer's real resolution, and the form image hook.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <map>

#include "platform/rtl/fileops.h"
#include "platform/vcl/graphics/bitmap.h"
#include "platform/vcl/graphics/colors.h"
#include "platform/vcl/printing/printers.h"
#include "platform/win/launcher.h"
#include "printing/formprinter.h"
#include "tests/printing/formprinterfixture.h"
#include "tests/support/popplerreader.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

struct TPaintedImage {
    String Overlay;
    TRect Frame;
};

class FormPrinterCanvas : public FormPrinterFixture {
protected:
    void SetUp() override
    {
        FormPrinterFixture::SetUp();
        FMain->User->NoLaserPrint = true;
        SetFormImagePainter([this](const String& Overlay, TCanvas&, const TRect& Frame) {
            Painted.push_back({Overlay, Frame});
        });
    }
    void TearDown() override
    {
        SetFormImagePainter(nullptr);
        FormPrinterFixture::TearDown();
    }

    // A form page of three boxes: a name, an amount and a check.
    static void PlaceBoxes(FormPrinter& Printer)
    {
        Printer.PrintText(8, 6, "ACME");
        Printer.PrintAmount(10, 40, 1234.5, "TOTAMT", "#.00");
        Printer.PrintCheck(12, 3, true, "CORRECTED");
    }

    std::vector<TPaintedImage> Painted;
};

TEST_F(FormPrinterCanvas, PreviewAndPdfRunsWriteLetterPageBitmapsWithTheTextInItsCells)
{
    // The boxes where a laser printer puts them on a page without a form image, at 96
    // pixels an inch: column c at 0.25 + c / 10 inch from the paper's left edge, the
    // baseline of row r at 0.5 + (r + 0.75) / 6 inch from its top; an amount ends at
    // the right edge of its column's cell.
    TBitmap expected;
    expected.SetSize(816, 1056);
    TCanvas* canvas = expected.Canvas();
    canvas->Font()->SetName("Courier New");
    canvas->Font()->SetSize(12);
    canvas->Brush()->SetStyle(bsClear);
    const int ascent = canvas->TextAscent();
    canvas->TextOut(82, 188 - ascent, "ACME");
    canvas->TextOut(418 - canvas->TextWidth("1234.50"), 220 - ascent, "1234.50");
    canvas->TextOut(53, 252 - ascent, "X");
    const QImage expectedImage = expected.Image().convertToFormat(QImage::Format_RGB32);

    for (const bool preview : {true, false}) {
        FMain->Preview = preview;
        FMain->MakePdf = !preview;
        FMain->DeleteTempPrintFiles();
        FormPrinter printer;
        ASSERT_TRUE(printer.CanvasMode());
        printer.StartPage();
        PlaceBoxes(printer);
        EXPECT_TRUE(printer.EndPage("Copy B"));
        EXPECT_TRUE(FMain->BitmapPages);
        EXPECT_THAT(ListFiles(Dir.Path(), "*.bmp"), ElementsAre("bmp00001.bmp")) << "preview " << preview;
        TBitmap page;
        page.LoadFromFile(Dir / "bmp00001.bmp");
        ASSERT_EQ(page.Width(), 816);
        ASSERT_EQ(page.Height(), 1056);
        EXPECT_TRUE(page.Image().convertToFormat(QImage::Format_RGB32) == expectedImage)
                << "preview " << preview;
        EXPECT_EQ(printer.PageText(), "");
    }
    KeepArtifact("bmp00001.bmp", "bmp00001.bmp");
    TBitmap page;
    page.LoadFromFile(Dir / "bmp00001.bmp");
    std::filesystem::create_directories(TOTAMUND_SCREENSHOT_DIR);
    page.Image().save(
            QString::fromStdString(std::string(TOTAMUND_SCREENSHOT_DIR) + "/formprinter_canvas_page.png"));
}

TEST_F(FormPrinterCanvas, TheOverlaysFormImageIsDrawnAtOnceOnlyWhenItsFileExists)
{
    FMain->Preview = true;
    FMain->DeleteTempPrintFiles();
    Dir.Write("us1096$1.hp", "FORM IMAGE");
    FormPrinter printer;
    printer.StartPage();
    printer.LoadOverlay("MISSING.HP");
    EXPECT_THAT(Painted, IsEmpty());
    printer.LoadOverlay("US1096$1.HP");
    ASSERT_EQ(Painted.size(), 1u);
    EXPECT_EQ(Painted[0].Overlay, "FORM IMAGE");
    EXPECT_EQ(Painted[0].Frame, Rect(0, 0, 816, 1056));
    EXPECT_EQ(printer.OverlaySize(), 0);
    printer.EndPage("1096");

    FMain->User->NoLaserPrint = false;
    FormPrinter pcl;
    pcl.StartPage();
    pcl.LoadOverlay("US1096$1.HP");
    EXPECT_EQ(pcl.OverlaySize(), 10);
    EXPECT_EQ(Painted.size(), 1u);
}

// The words of a PDF with their top-left corners in points, as poppler reads them.
std::map<std::string, std::pair<double, double>> PdfWords(const std::string& Pdf)
{
    std::map<std::string, std::pair<double, double>> words;
    for (const poppler::Word& w : poppler::Words(Pdf))
        words[w.Text] = {w.XMin, w.YMin};
    return words;
}

TEST_F(FormPrinterCanvas, APrintedPageHasItsTextAndFormImageAtTheSamePlaceOnTheSheetAtAnyResolution)
{
    if (FindProgram("pdftotext").empty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed sheets cannot be read back";
    Dir.Write("COPYB.HP", "FORM");
    TPrinter* sheetPrinter = Printer();
    std::map<int, std::map<std::string, std::pair<double, double>>> placed;
    std::map<int, std::pair<int, int>> paperOffsets;
    for (const int dpi : {96, 300, 600}) {
        const std::string pdf = Dir / ("sheet" + std::to_string(dpi) + ".pdf");
        sheetPrinter->SetOutputFileName(pdf);
        sheetPrinter->SetResolution(dpi);
        paperOffsets[dpi] = {sheetPrinter->PrintingOffsetX(), sheetPrinter->PrintingOffsetY()};
        {
            FormPrinter printer;
            printer.StartPage();
            ASSERT_EQ(printer.PageCanvas()->PixelsPerInch(), dpi);
            printer.LoadOverlay("copyb.hp");
            PlaceBoxes(printer);
            EXPECT_TRUE(printer.EndPage("Copy B"));
            printer.StartPage();  // a second sheet of the same document
            printer.PrintText(1, 1, "NEXT");
            printer.EndPage("Copy B");
            EXPECT_TRUE(sheetPrinter->Printing());
        }
        EXPECT_FALSE(sheetPrinter->Printing()) << "the document ends with the engine";
        EXPECT_THAT(ListFiles(Dir.Path(), "*.bmp"), IsEmpty());
        placed[dpi] = PdfWords(pdf);
        ASSERT_EQ(placed[dpi].size(), 4u) << dpi << " dpi";
    }
    sheetPrinter->SetOutputFileName("");
    sheetPrinter->SetResolution(0);

    // The form image is the sheet at true size, on the paper, whose corner lies outside
    // the printer's canvas by the printable area's offsets.
    ASSERT_EQ(Painted.size(), 3u);
    for (size_t i = 0; i < Painted.size(); ++i) {
        const int dpi = std::array {96, 300, 600}[i];
        const int left = -paperOffsets[dpi].first, top = -paperOffsets[dpi].second;
        EXPECT_EQ(Painted[i].Frame, Rect(left, top, left + dpi * 17 / 2, top + dpi * 11)) << dpi << " dpi";
    }
    // Within one pixel of the coarsest device. A right-aligned amount starts where its
    // width in device pixels says: at 96 dpi each character's advance is rounded to
    // whole pixels.
    const double pixel = 72.0 / 96;
    for (const char* word : {"ACME", "1234.50", "X", "NEXT"}) {
        for (const int dpi : {96, 300}) {
            const bool amountOnScreen = std::string(word) == "1234.50" && dpi == 96;
            const double across = amountOnScreen ? (1.5 + 0.5 * 7) * pixel : 1.5 * pixel;
            EXPECT_NEAR(placed[dpi][word].first, placed[600][word].first, across)
                    << word << " at " << dpi << " dpi";
            EXPECT_NEAR(placed[dpi][word].second, placed[600][word].second, 1.5 * pixel)
                    << word << " at " << dpi << " dpi";
        }
    }
    // On the paper as on a laser printer: column 6 is 0.85 inch from its left edge,
    // column 1 0.35 inch; row 8 under a form image (no top margin) lies 48 points
    // below row 1 of a sheet without one (half an inch of margin).
    EXPECT_NEAR(placed[600]["ACME"].first, 0.85 * 72, 1.0);
    EXPECT_NEAR(placed[600]["NEXT"].first, 0.35 * 72, 1.0);
    EXPECT_NEAR(placed[600]["ACME"].second - placed[600]["NEXT"].second, (8 - 1) * 12 - 36, 1.0);
}

}  // namespace
