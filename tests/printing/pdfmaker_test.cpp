// The PDF maker at the end of a print run in PDF mode: the run's pages joined
// into one PDF (read back by poppler) with pages of the mode's size, the page
// image and the stamp where the numbers put them, the question and the shell's
// "open", the page files left in place, and errors ending the run before the
// question.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "platform/pdf/pxpdfbinding.h"
#include "platform/rtl/fileops.h"
#include "platform/vcl/forms/forms.h"
#include "platform/vcl/graphics/bitmap.h"
#include "printing/pdfmaker.h"
#include "printing/viewpcl.h"
#include "tests/printing/pdfmakerfixture.h"
#include "tests/support/pclfixture.h"
#include "tests/support/popplerreader.h"

namespace {

using pdfmakertest::IsStampColour;
using pdfmakertest::KeepPdf;
using pdfmakertest::KeepScreenshot;

TEST_F(PdfMakerTest, ThreePagesMakeALetterPdfAndTheQuestionNamesIt)
{
    WritePclPages(1, 3);
    ViewPrintedPages(false);
    Dialogs.AnswerMessage(mrYes);
    MakePdfFromPages(Stem(), pkFormPages);

    const String pdf = Stem() + ".PDF";
    EXPECT_EQ(Shown(), std::vector<String> {"3 page PDF created in " + pdf + ". View it now ?"});
    EXPECT_EQ(Launcher.Opened, std::vector<String> {pdf});
    EXPECT_EQ(poppler::PageCount(pdf), 3);
    EXPECT_EQ(poppler::PageSizes(pdf), std::vector<std::string>(3, "756 x 1008 pts"));  // 10.5 by 14 inches
    for (int page = 1; page <= 3; ++page) {
        const std::string text = poppler::Text(pdf, page);
        EXPECT_NE(text.find("PAGE " + std::to_string(page)), std::string::npos) << text;
        EXPECT_NE(text.find("1,234.50"), std::string::npos) << text;
        EXPECT_NE(text.find("KORVANE SAMPLE PAYER INC"), std::string::npos) << text;
    }
    // Text and rules stay vectors: no image on a page without the stamp.
    EXPECT_EQ(poppler::ImageCount(pdf), 0);
    // The page files stay for the next run's clean-up.
    EXPECT_EQ(ListFiles(Dir.Path(), "PRN*.PRN").size(), 3u);
    EXPECT_EQ(ListFiles(Dir.Path(), "WMF*.WMF").size(), 3u);
    KeepPdf(pdf, "three-pages.PDF");
}

TEST_F(PdfMakerTest, WithoutPagesThePdfHasNoneButOpens)
{
    ViewPrintedPages(false);
    Dialogs.AnswerMessage(mrYes);
    MakePdfFromPages(Stem(), pkFormPages);
    const String pdf = Stem() + ".PDF";
    EXPECT_EQ(Shown(), std::vector<String> {"0 page PDF created in " + pdf + ". View it now ?"});
    // What is opened is a file readers show: one blank page.
    EXPECT_EQ(Launcher.Opened, std::vector<String> {pdf});
    EXPECT_EQ(poppler::PageCount(pdf), 1);
    EXPECT_EQ(poppler::Text(pdf), "\f");
}

TEST_F(PdfMakerTest, TheAnswerDecidesWhetherThePdfIsOpened)
{
    const String pdf = Stem() + ".PDF";
    struct {
        int answer;
        bool opens;
        std::vector<String> opened;
        std::vector<String> messages;
    } cases[] = {
            {mrYes, true, {pdf}, {"1 page PDF created in " + pdf + ". View it now ?"}},
            {mrNo, true, {}, {"1 page PDF created in " + pdf + ". View it now ?"}},
            {mrYes,
             false,
             {pdf},
             {"1 page PDF created in " + pdf + ". View it now ?",
              "No program could be started to open " + pdf + "."}},
    };
    for (const auto& c : cases) {
        WritePclPages(1, 1);
        ViewPrintedPages(false);
        Dialogs.Messages.clear();
        Launcher.Opened.clear();
        Launcher.OpenResult = c.opens;
        Dialogs.AnswerMessage(c.answer);
        MakePdfFromPages(Stem(), pkFormPages);
        EXPECT_EQ(Launcher.Opened, c.opened);
        EXPECT_EQ(Shown(), c.messages);
        EXPECT_EQ(poppler::PageCount(pdf), 1);
    }
}

// The first row from the top, at column X, in the stamp's colour; -1 when none.
int StampTop(const QImage& Page, int X)
{
    for (int y = 0; y < Page.height(); ++y)
        if (IsStampColour(Page.pixelColor(X, y)))
            return y;
    return -1;
}

// A report page bitmap: black with a white margin an inch wide, 8 by 11 inches at 96 per inch.
void WriteReportPage(const std::string& Name)
{
    TBitmap bitmap;
    bitmap.SetSize(768, 1056);
    bitmap.Canvas()->Brush()->SetColor(clBlack);
    bitmap.Canvas()->FillRect(Rect(96, 96, 672, 960));
    bitmap.SaveToFile(Name);
}

TEST_F(PdfMakerTest, PageSizeImageAndStampFollowTheMode)
{
    // At 100 dots per inch, in drawing units of 1/34560 inch: the stamp 6500 wide
    // (19 dots) and 75000 high (217 dots) at x 100, y 385000 (1114 dots) on the
    // form pages' metafiles and 295000 (854 dots) in every other mode.
    struct {
        const char* what;
        int mode;
        std::string size;
        QSize pixels;
        int stampTop;
    } cases[] = {
            {"form page metafiles", pkFormPages, "756 x 1008 pts", QSize(1050, 1400), 1114},
            {"report page bitmaps", pkReportBitmaps, "576 x 792 pts", QSize(800, 1100), 854},
            {"metafiles in mode 0", 0, "756 x 1008 pts", QSize(1050, 1400), 854},
            {"metafiles in mode 3", 3, "756 x 1008 pts", QSize(1050, 1400), 854},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool stamped : {true, false}) {
            if (stamped)
                WriteStamp();
            else
                std::filesystem::remove(Dir / "archiveby.bmp");
            if (c.mode != pkReportBitmaps) {
                WritePclPages(1, 2);
                ViewPrintedPages(false);
            } else {
                WriteReportPage(Dir / "PRV00001.BMP");
                WriteReportPage(Dir / "PRV00002.BMP");
            }
            MakePdfFromPages(Stem(), c.mode);

            const String pdf = Stem() + ".PDF";
            EXPECT_EQ(poppler::PageSizes(pdf), std::vector<std::string>(2, c.size));
            const int images = c.mode != pkReportBitmaps ? 0 : 2;
            EXPECT_EQ(poppler::ImageCount(pdf), images + (stamped ? 2 : 0)) << stamped;
            const std::string png = Dir / (stamped ? "stamped.png" : "plain.png");
            const QImage page = poppler::Render(pdf, 1, 100, png);
            ASSERT_EQ(page.size(), c.pixels);
            if (!stamped) {
                EXPECT_EQ(StampTop(page, 9), -1);
                continue;
            }
            EXPECT_NEAR(StampTop(page, 9), c.stampTop, 2);
            EXPECT_TRUE(IsStampColour(page.pixelColor(9, c.stampTop + 210)));
            EXPECT_FALSE(IsStampColour(page.pixelColor(9, c.stampTop + 222)));
            EXPECT_TRUE(IsStampColour(page.pixelColor(17, c.stampTop + 100)));
            EXPECT_FALSE(IsStampColour(page.pixelColor(22, c.stampTop + 100)));
            if (c.mode != pkReportBitmaps) {
                // The page metafile at its own size, Letter, at the top left: its text where the page put it.
                EXPECT_NE(poppler::Text(pdf, 1).find("PAGE 1"), std::string::npos);
                KeepScreenshot(png, "form-page-stamped-mode" + std::to_string(c.mode) + ".png");
            } else {
                // The bitmap in a box 3 wide by 4 high from the top left, 225000 by 300000
                // units (651 by 868 dots): its black inside its white margin.
                EXPECT_LT(qGray(page.pixel(90, 90)), 64);
                EXPECT_LT(qGray(page.pixel(560, 780)), 64);
                EXPECT_GT(qGray(page.pixel(600, 400)), 192);
                EXPECT_GT(qGray(page.pixel(300, 830)), 192);
                KeepScreenshot(png, "report-page-stamped.png");
            }
        }
    }
}

TEST_F(PdfMakerTest, CanvasRunFeedsItsPageBitmaps)
{
    FMain->BitmapPages = true;
    for (int page = 1; page <= 2; ++page) {
        TBitmap bitmap;
        bitmap.SetSize(816, 1056);
        bitmap.Canvas()->Brush()->SetColor(clBlack);
        bitmap.Canvas()->FillRect(
                Rect(0, 0, 816, 48 * page));  // a black band, half an inch high per page number
        bitmap.SaveToFile(Dir / PageName("bmp", page, ".bmp"));
    }
    ViewPrintedPages(false);
    MakePdfFromPages(Stem(), pkFormPages);

    // Through the bitmap pages' way: 8 by 11 inches, the bitmap in the 3 by 4 box.
    const String pdf = Stem() + ".PDF";
    EXPECT_EQ(poppler::PageSizes(pdf), std::vector<std::string>(2, "576 x 792 pts"));
    EXPECT_EQ(poppler::ImageCount(pdf), 2);
    const QImage second = poppler::Render(pdf, 2, 100, Dir / "canvas.png");
    EXPECT_LT(qGray(second.pixel(325, 70)), 64);  // the band: 96 of 1056 rows of a box 868 dots high
    EXPECT_LT(qGray(second.pixel(645, 40)), 64);
    EXPECT_GT(qGray(second.pixel(325, 85)), 192);
    EXPECT_GT(qGray(second.pixel(700, 40)), 192);
    EXPECT_EQ(ListFiles(Dir.Path(), "BMP*.BMP").size(), 2u);
}

TEST_F(PdfMakerTest, ErrorsEndTheRunBeforeTheQuestionAndKeepThePages)
{
    const String missing = Dir / "NOCLIENT/CopyBMISC_A0112-31-2008";
    struct {
        const char* what;
        String stem;
        bool damagedPage;
        String engine;
        String message;
    } cases[] = {
            {"no client directory", missing, false, "libpxpdf10a.so",
             "The PDF file " + missing + ".PDF could not be written."},
            {"a damaged page metafile", Stem(), true, "libpxpdf10a.so", "Metafile is not valid"},
            {"no engine library", Stem(), false, "libpxpdf_none.so",
             "DLL \"libpxpdf_none.so\" was not found. PDF Export is not possible."},
            {"an engine library lacking entry points", Stem(), false, "libxbe50.so",
             "DLL \"libxbe50.so\" is not compatible. PDF Export is not possible."},
    };
    for (const auto& c : cases) {
        WritePclPages(1, 2);
        ViewPrintedPages(false);
        if (c.damagedPage)
            Dir.Write("WMF00002.WMF", "TMF1 cut short");
        SetPdfEngineLibraryName(c.engine);
        String error;
        try {
            MakePdfFromPages(c.stem, pkFormPages);
        } catch (const Exception& e) {
            error = e.Message();
        }
        SetPdfEngineLibraryName("libpxpdf10a.so");
        EXPECT_EQ(error, c.message) << c.what;
        EXPECT_TRUE(Shown().empty()) << c.what;
        EXPECT_FALSE(FileExists(c.stem + ".PDF")) << c.what;
        EXPECT_TRUE(ListFiles(DataDir(), "*.part").empty()) << c.what;
        EXPECT_EQ(ListFiles(Dir.Path(), "PRN*.PRN").size(), 2u) << c.what;
    }
}

}  // namespace
