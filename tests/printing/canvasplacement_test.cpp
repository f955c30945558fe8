// The ordinary printer's pages ("No Laser Print?") against the laser printer's: every
// copy is printed both ways, the laser printer's PCL pages through the PCL renderer,
// and both are drawn into PDF files through the desktop printer. Poppler then reads
// where each word stands on each sheet, the data and the form image's own words, and
// every word must stand at the same place on both: within a point, far inside the
// tenth of an inch a box allows, so that an error that grows down the page shows long
// before it reaches a caption.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/pcl/interpreter.h"
#include "platform/pcl/pagepainter.h"
#include "platform/vcl/printing/printers.h"
#include "platform/win/launcher.h"
#include "platform/win/servicedoubles.h"
#include "printing/copyb.h"
#include "printing/copyc.h"
#include "printing/form1096.h"
#include "printing/formprinter.h"
#include "printing/redcopy.h"
#include "tests/printing/form1099fixture.h"
#include "tests/support/popplerreader.h"

namespace {

constexpr double Tolerance = 1.0;  // in points: the two roads may round to different dots

// The paper of the desktop printer's page, on its canvas (which begins at the
// printable area).
TRect PaperOnCanvas(TPrinter& Sheet)
{
    const int dpi = Sheet.Canvas()->PixelsPerInch();
    const int left = -Sheet.PrintingOffsetX(), top = -Sheet.PrintingOffsetY();
    return Rect(left, top, left + dpi * 17 / 2, top + dpi * 11);
}

// How far apart two words stand: the larger of the distances across and down.
double Apart(const poppler::Word& A, const poppler::Word& B)
{
    return std::max(std::abs(A.XMin - B.XMin), std::abs(A.YMin - B.YMin));
}

// Pixels dark on one picture only: red where the canvas prints alone, blue where the
// laser printer does; black where both do.
QImage Agreement(const QImage& Pcl, const QImage& Canvas)
{
    QImage both(Pcl.size(), QImage::Format_RGB32);
    for (int y = 0; y < both.height(); ++y)
        for (int x = 0; x < both.width(); ++x) {
            const bool p = qGray(Pcl.pixel(x, y)) < 128;
            const bool c = Canvas.valid(x, y) && qGray(Canvas.pixel(x, y)) < 128;
            both.setPixel(x, y,
                          p && c ? qRgb(0, 0, 0)
                          : p    ? qRgb(0, 0, 255)
                          : c    ? qRgb(255, 0, 0)
                                 : qRgb(255, 255, 255));
        }
    return both;
}

class CanvasPlacement : public Form1099Fixture {
protected:
    void SetUp() override
    {
        Form1099Fixture::SetUp();
        OpenHarbor();
        UseShippedOverlays();
        SetFormImagePainter(pcl::PaintOverlay);
        FMain->Preview = false;
        Printer()->SetResolution(600);
    }
    void TearDown() override
    {
        Printer()->SetOutputFileName("");
        Printer()->SetResolution(0);
        SetFormImagePainter(nullptr);
        FMain->User->NoLaserPrint = false;
        Form1099Fixture::TearDown();
    }

    // The raw documents a routine sends with the given printer setting.
    static std::vector<String> RawDocuments(const std::function<void()>& Routine, bool NoLaserPrint)
    {
        FMain->User->NoLaserPrint = NoLaserPrint;
        TRecordingRawPrinting spooler;
        Routine();
        std::vector<String> documents;
        for (const auto& d : spooler.Documents)
            documents.push_back(d.Bytes());
        return documents;
    }

    // The laser printer's pages, as the PCL renderer reads them, drawn on the desktop
    // printer's sheets into Pdf.
    static void DrawPclPages(const std::vector<String>& Documents, const std::string& Pdf)
    {
        TPrinter& sheet = *Printer();
        sheet.SetOutputFileName(Pdf);
        for (const String& document : Documents)
            for (const pcl::Page& page : pcl::Interpret(document)) {
                if (sheet.Printing())
                    sheet.NewPage();
                else
                    sheet.BeginDoc();
                pcl::PaintPage(page, *sheet.Canvas(), PaperOnCanvas(sheet));
            }
        if (sheet.Printing())
            sheet.EndDoc();
        sheet.SetOutputFileName("");
    }

    // The routine printed on the desktop printer into Pdf; nothing may go out raw.
    static void PrintOnCanvas(const std::function<void()>& Routine, const std::string& Pdf)
    {
        Printer()->SetOutputFileName(Pdf);
        EXPECT_TRUE(RawDocuments(Routine, true).empty());
        Printer()->SetOutputFileName("");
    }

    // Every word of one file at the place of a word of the same text on the same
    // page of the other, one to one; the largest distance found.
    static double ExpectSamePlaces(const std::string& Case, const std::string& PclPdf,
                                   const std::string& CanvasPdf)
    {
        const std::vector<poppler::Word> pcl = poppler::Words(PclPdf);
        std::vector<poppler::Word> canvas = poppler::Words(CanvasPdf);
        EXPECT_GT(pcl.size(), 50u) << Case;
        EXPECT_EQ(pcl.size(), canvas.size()) << Case;
        std::vector<bool> used(canvas.size(), false);
        double largest = 0;
        for (const poppler::Word& word : pcl) {
            size_t best = canvas.size();
            for (size_t i = 0; i < canvas.size(); ++i)
                if (!used[i] && canvas[i].Page == word.Page && canvas[i].Text == word.Text &&
                    (best == canvas.size() || Apart(word, canvas[i]) < Apart(word, canvas[best])))
                    best = i;
            if (best == canvas.size()) {
                ADD_FAILURE() << Case << ": \"" << word.Text << "\" of page " << word.Page << " at ("
                              << word.XMin << ", " << word.YMin
                              << ") is missing from the ordinary printer's page";
                continue;
            }
            used[best] = true;
            const double apart = Apart(word, canvas[best]);
            largest = std::max(largest, apart);
            EXPECT_LE(apart, Tolerance)
                    << Case << ": \"" << word.Text << "\" at (" << word.XMin << ", " << word.YMin
                    << ") on the laser printer's page " << word.Page << ", at (" << canvas[best].XMin << ", "
                    << canvas[best].YMin << ") on the ordinary printer's";
        }
        return largest;
    }

    // Both prints of the first page as pictures, and where they differ.
    static void KeepPictures(const std::string& Case, const std::string& PclPdf, const std::string& CanvasPdf)
    {
        namespace fs = std::filesystem;
        const fs::path dir = fs::path(TOTAMUND_SCREENSHOT_DIR) / "placement";
        fs::create_directories(dir);
        const QImage pcl = poppler::Render(PclPdf, 1, 100, (dir / (Case + "-pcl.png")).string());
        const QImage canvas = poppler::Render(CanvasPdf, 1, 100, (dir / (Case + "-canvas.png")).string());
        ASSERT_FALSE(pcl.isNull()) << Case;
        ASSERT_FALSE(canvas.isNull()) << Case;
        EXPECT_TRUE(
                Agreement(pcl, canvas).save(QString::fromStdString((dir / (Case + "-both.png")).string())));
    }
};

TEST_F(CanvasPlacement, EveryCopyPrintsEachItemWhereTheLaserPrinterDoes)
{
    if (FindProgram("pdftotext").empty() || FindProgram("pdftoppm").empty())
        GTEST_SKIP() << "poppler-utils is not installed: the printed sheets cannot be read back";
    const auto copy = [this](void (*Routine)(const String&), const char* Recipient) {
        return [this, Routine, Recipient] {
            GoToRecipient(Recipient);
            Routine(Recipient);
        };
    };
    // The first sheet, full: each sheet is a document of its own.
    const auto sheet = [this](int Mode, void (*Routine)(const String&, bool)) {
        return [this, Mode, Routine] {
            BuildPrint(Mode);
            Routine("", false);
        };
    };
    const struct {
        const char* Case;
        std::function<void()> Routine;
    } cases[] = {
            {"copyb-misc", copy(PrintCopyB, "B02")},
            {"copyb-int", copy(PrintCopyB, "D04")},
            {"copy1-misc", copy(PrintCopy1, "B02")},
            {"copy1-int", copy(PrintCopy1, "D04")},
            {"copy2-misc", copy(PrintCopy2, "B02")},
            {"copy2-int", copy(PrintCopy2, "D04")},
            {"copyc-misc", sheet(2, PrintCopyCMisc)},
            {"copyc-int", sheet(1, PrintCopyCInt)},
            {"1096-misc", [] { Print1096File(); }},
            {"1096-int",
             [] {
                 DClientDataBase->Interest1099 = "Y";
                 Print1096File();
             }},
    };
    std::map<std::string, double> largest;
    for (const auto& c : cases) {
        const std::string pcl = Dir / (std::string(c.Case) + "-pcl.pdf");
        const std::string canvas = Dir / (std::string(c.Case) + "-canvas.pdf");
        DrawPclPages(RawDocuments(c.Routine, false), pcl);
        PrintOnCanvas(c.Routine, canvas);
        EXPECT_EQ(poppler::PageCount(pcl), poppler::PageCount(canvas)) << c.Case;
        largest[c.Case] = ExpectSamePlaces(c.Case, pcl, canvas);
        KeepPictures(c.Case, pcl, canvas);
    }
    for (const auto& [name, apart] : largest)
        std::printf("%-12s largest distance %.2f pt\n", name.c_str(), apart);
}

// The red copies print on the red stock of a laser printer whatever the setting: the
// ordinary printer's setting sends the very same PCL sheets.
TEST_F(CanvasPlacement, RedCopiesSendTheSamePclSheetsWhateverThePrinterSetting)
{
    const struct {
        const char* Case;
        std::function<void()> Routine;
    } cases[] = {
            {"red-misc",
             [this] {
                 BuildPrint(2);
                 WalkPrint([] { PrintRedCopyMisc("", false); });
             }},
            {"red-int",
             [this] {
                 BuildPrint(1);
                 WalkPrint([] { PrintRedCopyInt("", false); });
             }},
            {"1096-red", [] { Print1096Red(); }},
    };
    for (const auto& c : cases) {
        const std::vector<String> laser = RawDocuments(c.Routine, false);
        ASSERT_FALSE(laser.empty()) << c.Case;
        EXPECT_EQ(RawDocuments(c.Routine, true), laser) << c.Case;
        EXPECT_TRUE(FMain->User->NoLaserPrint) << c.Case;
    }
}

}  // namespace
