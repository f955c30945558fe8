// The PDF export component over our engine, its files read back by poppler:
// page counts and sizes, text kept as text, drawings kept as vectors, pictures
// as images, the file present only once complete, and the component's errors.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "platform/pdf/pxpdfr2.h"
#include "platform/rtl/fileops.h"
#include "platform/vcl/graphics/bitmap.h"
#include "platform/vcl/graphics/jpeg.h"
#include "platform/vcl/graphics/metafile.h"
#include "platform/vcl/qt/qapp.h"
#include "tests/pdf/pdfreaders.h"
#include "tests/support/popplerreader.h"
#include "tests/support/tempdir.h"

namespace {

// A Letter sheet as a metafile at 300 per inch, as page metafiles are made: a
// caption, a box half an inch in and an amount.
std::unique_ptr<TMetafile> SheetMetafile(const String& Caption)
{
    auto metafile = std::make_unique<TMetafile>();
    metafile->SetWidth(2550);
    metafile->SetHeight(3300);
    TMetafileCanvas canvas(metafile.get());
    canvas.Font()->SetName("Courier New");
    canvas.Font()->SetSize(36);
    canvas.TextOut(300, 300, Caption);
    canvas.TextOut(300, 600, "1234.56");
    canvas.Brush()->SetStyle(bsClear);
    canvas.Pen()->SetWidth(6);
    canvas.Rectangle(150, 150, 2400, 3150);
    return metafile;
}

class PdfExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQApplication();
        Pdf = new TPXPDFPrinter(nullptr);
    }
    void TearDown() override
    {
        if (Pdf)
            Pdf->Free();
    }
    String File(const String& Name) const { return Dir / Name; }

    TempDir Dir;
    TPXPDFPrinter* Pdf = nullptr;
};

TEST_F(PdfExportTest, PagesHaveTheSizeTheirUnitsAndResolutionsGive)
{
    Pdf->SetFilename(File("sizes.PDF"));
    Pdf->BeginDoc();
    struct {
        int width, height, xres, yres;
    } pages[] = {
            {12240, 15840, 1440, 1440},  // Letter in twentieths of a point
            {612, 792, 0, 0},            // resolution 0 counts as 72
            {15120, 20160, 1440, 1440},  // 10.5 by 14 inches
            {2550, 3300, 300, 300},
    };
    for (const auto& page : pages) {
        Pdf->StartPage(page.width, page.height, page.xres, page.yres, 0);
        Pdf->EndPage();
    }
    Pdf->EndDoc();
    const std::vector<std::string> expected = {"612 x 792 pts (letter)", "612 x 792 pts (letter)",
                                               "756 x 1008 pts", "612 x 792 pts (letter)"};
    EXPECT_EQ(poppler::PageSizes(File("sizes.PDF")), expected);
}

TEST_F(PdfExportTest, DocumentWithoutPagesIsStillAReadablePdf)
{
    // Readers refuse a PDF of no pages: it has one blank Letter page.
    const String pdf = File("empty.PDF");
    Pdf->SetFilename(pdf);
    Pdf->BeginDoc();
    Pdf->EndDoc();
    EXPECT_FALSE(Pdf->Error());
    EXPECT_EQ(Pdf->PageCount(), 0);
    EXPECT_TRUE(pdfcheck::Checks(pdf));
    EXPECT_EQ(poppler::PageSizes(pdf), std::vector<std::string> {"612 x 792 pts (letter)"});
    EXPECT_EQ(poppler::Text(pdf), "\f");
    const QImage page = poppler::Render(pdf, 1, 10, Dir / "empty.png");
    ASSERT_EQ(page.size(), QSize(85, 110));
    for (int y = 0; y < page.height(); y += 10)
        for (int x = 0; x < page.width(); x += 10)
            EXPECT_EQ(page.pixel(x, y), qRgb(255, 255, 255));
}

TEST_F(PdfExportTest, MetafileKeepsItsTextAsTextAndItsLinesAsVectors)
{
    Pdf->SetFilename(File("sheet.PDF"));
    Pdf->BeginDoc();
    Pdf->StartPage(12240, 15840, 1440, 1440, 0);
    Pdf->DrawMetafile(0, 0, SheetMetafile("JOHN Q RECIPIENT").get());
    Pdf->EndPage();
    Pdf->EndDoc();
    const std::string text = poppler::Text(File("sheet.PDF"));
    EXPECT_NE(text.find("JOHN Q RECIPIENT"), std::string::npos) << text;
    EXPECT_NE(text.find("1234.56"), std::string::npos) << text;
    EXPECT_EQ(poppler::ImageCount(File("sheet.PDF")), 0);

    // The metafile fills the page: its box's sides half an inch in, at 100 dpi.
    const QImage page = poppler::Render(File("sheet.PDF"), 1, 100, File("sheet.png"));
    ASSERT_EQ(page.size(), QSize(850, 1100));
    const auto darkBetween = [&page](int from, int to) {
        for (int x = from; x <= to; ++x)
            if (qGray(page.pixel(x, 550)) < 128)
                return true;
        return false;
    };
    EXPECT_TRUE(darkBetween(48, 52));
    EXPECT_FALSE(darkBetween(0, 46));
    EXPECT_TRUE(darkBetween(796, 801));
    EXPECT_FALSE(darkBetween(803, 849));
}

TEST_F(PdfExportTest, BitmapIsPlacedInItsBoxAsAnImage)
{
    TBitmap bitmap;
    bitmap.SetSize(20, 40);
    bitmap.Canvas()->Brush()->SetColor(clRed);
    bitmap.Canvas()->FillRect(Rect(0, 0, 20, 40));
    // The box is in drawing units, whatever the page's resolution.
    for (int dpi : {1440, 300}) {
        SCOPED_TRACE(dpi);
        const String name = "bitmap" + std::to_string(dpi);
        Pdf->SetFilename(File(name + ".PDF"));
        Pdf->BeginDoc();
        Pdf->StartPage(dpi * 17 / 2, dpi * 11, dpi, dpi, 0);
        // In drawing units, 24 to the page's unit: at 1 by 2 inches, half by one inch.
        const int inch = 24 * dpi;
        Pdf->DrawTGraphic(inch, 2 * inch, inch / 2, inch, &bitmap);
        Pdf->EndPage();
        Pdf->EndDoc();
        EXPECT_EQ(poppler::ImageCount(File(name + ".PDF")), 1);
        const QImage page = poppler::Render(File(name + ".PDF"), 1, 100, File(name + ".png"));
        const auto red = [&page](int x, int y) {
            return page.pixelColor(x, y).red() > 200 && page.pixelColor(x, y).green() < 60;
        };
        EXPECT_TRUE(red(102, 202));
        EXPECT_TRUE(red(147, 297));
        EXPECT_FALSE(red(97, 250));
        EXPECT_FALSE(red(153, 250));
        EXPECT_FALSE(red(125, 303));
    }
}

TEST_F(PdfExportTest, MetafileOutsideAPageMakesAPageOfItsFrame)
{
    TMetafile metafile;
    {
        metafile.SetWidth(2550);  // Letter at 300 per inch
        metafile.SetHeight(3300);
        TMetafileCanvas canvas(&metafile);
        canvas.TextOut(300, 300, "OWN PAGE");
    }
    Pdf->SetFilename(File("own.PDF"));
    Pdf->BeginDoc();
    Pdf->DrawMetafile(0, 0, &metafile);
    Pdf->EndDoc();
    EXPECT_EQ(poppler::PageSizes(File("own.PDF")), std::vector<std::string> {"612 x 792 pts (letter)"});
    EXPECT_NE(poppler::Text(File("own.PDF")).find("OWN PAGE"), std::string::npos);
}

TEST_F(PdfExportTest, FileAppearsUnderItsNameOnlyWhenComplete)
{
    const String name = File("whole.PDF");
    Dir.Write("whole.PDF", "an earlier run's file");
    Pdf->SetFilename(name);
    Pdf->BeginDoc();
    Pdf->BeginDoc();  // a document already open goes on
    Pdf->StartPage(12240, 15840, 1440, 1440, 0);
    Pdf->DrawMetafile(0, 0, SheetMetafile("PAGE ONE").get());
    Pdf->EndPage();
    EXPECT_EQ(Dir.Read(name), "an earlier run's file");
    Pdf->StartPage(12240, 15840, 1440, 1440, 0);
    Pdf->EndPage();
    Pdf->EndDoc();
    EXPECT_EQ(poppler::PageCount(name), 2);
    EXPECT_EQ(ListFiles(Dir.Path(), "*"), std::vector<String> {"whole.PDF"});

    // A document dropped unfinished leaves nothing behind.
    TPXPDFPrinter* dropped = new TPXPDFPrinter(nullptr);
    dropped->SetFilename(File("dropped.PDF"));
    dropped->BeginDoc();
    dropped->StartPage(12240, 15840, 1440, 1440, 0);
    dropped->Free();
    EXPECT_EQ(ListFiles(Dir.Path(), "*"), std::vector<String> {"whole.PDF"});
}

TEST_F(PdfExportTest, AFileThatCannotBeWrittenSetsTheErrorFlag)
{
    const String missingDir = File("no such directory/x.PDF");
    std::filesystem::create_directory(File("taken.PDF"));
    std::vector<String> messages;
    for (const String& name : {missingDir, File("taken.PDF")}) {
        TPXPDFPrinter* pdf = new TPXPDFPrinter(nullptr);
        pdf->OnError = [&messages](TObject*, int, const String& Text) { messages.push_back(Text); };
        pdf->SetFilename(name);
        pdf->BeginDoc();
        EXPECT_TRUE(pdf->Error()) << name;
        pdf->Free();
    }
    EXPECT_EQ(messages,
              (std::vector<String> {"Cannot create " + missingDir, "Cannot create " + File("taken.PDF")}));
    EXPECT_TRUE(ListFiles(Dir.Path(), "*.part").empty());
}

// One page saying Caption written to Name; the messages of the engine and the error flag.
struct TWriteResult {
    bool Error;
    std::vector<String> Messages;
};
TWriteResult WriteOnePage(const String& Name, const String& Caption)
{
    TWriteResult result {false, {}};
    TPXPDFPrinter* pdf = new TPXPDFPrinter(nullptr);
    pdf->OnError = [&result](TObject*, int, const String& Text) { result.Messages.push_back(Text); };
    pdf->SetFilename(Name);
    pdf->BeginDoc();
    result.Error = pdf->Error();
    if (!result.Error) {
        pdf->StartPage(12240, 15840, 1440, 1440, 0);
        pdf->DrawMetafile(0, 0, SheetMetafile(Caption).get());
        pdf->EndPage();
        pdf->EndDoc();
        result.Error = pdf->Error();
    }
    pdf->Free();
    return result;
}

TEST_F(PdfExportTest, TheFileIsWrittenWhereTheNameLeadsAndNothingElseIsReplaced)
{
    namespace fs = std::filesystem;
    // A link is followed: the file it leads to becomes the PDF, the link stays.
    Dir.Write("target.PDF", "an earlier run's file");
    fs::create_symlink("target.PDF", File("link.PDF"));
    fs::create_symlink("new/made.PDF", File("dangling.PDF"));
    fs::create_directory(File("new"));
    // A file that happens to bear the name of a temporary file stays as it was.
    Dir.Write("stale.PDF.part", "someone's own file");
    for (const String& name : {File("link.PDF"), File("dangling.PDF"), File("stale.PDF")}) {
        SCOPED_TRACE(name);
        const TWriteResult result = WriteOnePage(name, "WRITTEN");
        EXPECT_FALSE(result.Error);
        EXPECT_TRUE(result.Messages.empty());
        EXPECT_TRUE(pdfcheck::Checks(name));
        EXPECT_NE(pdfcheck::RawText(name).find("WRITTEN"), std::string::npos);
    }
    EXPECT_TRUE(fs::is_symlink(File("link.PDF")));
    EXPECT_EQ(pdfcheck::PageCount(File("target.PDF")), 1);
    EXPECT_TRUE(fs::is_symlink(File("dangling.PDF")));
    EXPECT_EQ(pdfcheck::PageCount(File("new/made.PDF")), 1);
    EXPECT_EQ(Dir.Read("stale.PDF.part"), "someone's own file");
    // Made new, the file has the permissions the process gives new files.
    EXPECT_EQ(fs::status(File("stale.PDF")).permissions(), fs::status(File("stale.PDF.part")).permissions());

    // What is not a regular file, and a read-only file, are refused and left alone.
    ::mkfifo(File("fifo.PDF").c_str(), 0644);
    fs::create_symlink("/dev/null", File("device.PDF"));
    Dir.Write("readonly.PDF", "kept");
    fs::permissions(File("readonly.PDF"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory(File("dir.PDF"));
    for (const String& name : {File("fifo.PDF"), File("device.PDF"), File("readonly.PDF"), File("dir.PDF")}) {
        SCOPED_TRACE(name);
        const TWriteResult result = WriteOnePage(name, "REFUSED");
        EXPECT_TRUE(result.Error);
        EXPECT_EQ(result.Messages, std::vector<String> {"Cannot create " + name});
    }
    EXPECT_TRUE(fs::is_fifo(File("fifo.PDF")));
    EXPECT_TRUE(fs::is_symlink(File("device.PDF")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(Dir.Read("readonly.PDF"), "kept");
    EXPECT_TRUE(fs::is_directory(File("dir.PDF")));
    // No temporary file is left behind.
    EXPECT_TRUE(ListFiles(Dir.Path(), ".*").empty());
}

TEST_F(PdfExportTest, AWriteThatFailsLeavesTheOldFileAsItWas)
{
    // The file size limit makes the writing fail part way, at a few points.
    Dir.Write("old.PDF", "an earlier run's file");
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    for (const rlim_t bytes : {512, 2048, 4096}) {
        SCOPED_TRACE(bytes);
        const rlimit small {bytes, limit.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const TWriteResult result = WriteOnePage(File("old.PDF"), "TOO BIG");
        ::setrlimit(RLIMIT_FSIZE, &limit);
        EXPECT_TRUE(result.Error);
        EXPECT_EQ(result.Messages.size(), 1u);
        EXPECT_EQ(Dir.Read("old.PDF"), "an earlier run's file");
        EXPECT_EQ(ListFiles(Dir.Path(), "*"), std::vector<String> {"old.PDF"});
        EXPECT_TRUE(ListFiles(Dir.Path(), ".*").empty());
    }
    std::signal(SIGXFSZ, oldSignal);
}

TEST_F(PdfExportTest, OnlyBitmapsAndMetafilesAreDrawn)
{
    TJPEGImage jpeg;
    Pdf->SetFilename(File("jpeg.PDF"));
    Pdf->BeginDoc();
    Pdf->StartPage(612, 792, 72, 72, 0);
    EXPECT_EQ(pdfcheck::ErrorOf([&] { Pdf->DrawTGraphic(0, 0, 10, 10, &jpeg); }),
              "Cannot convert TJPEGImage");
    Pdf->DrawTGraphic(0, 0, 10, 10, nullptr);  // nothing
    Pdf->EndPage();
    Pdf->EndDoc();
    EXPECT_EQ(poppler::ImageCount(File("jpeg.PDF")), 0);
}

}  // namespace
