// The page reader on a PDF written by another program: LibreOffice's export of
// a two-page fixture, made in the test with a profile of its own. Its text
// matches what pdftotext reads; bitmaps and metafiles have the page's size. As
// the input of a document of ours, its pages keep their text.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/pdf/pxpdfr1.h"
#include "platform/pdf/pxpdfr2.h"
#include "platform/rtl/cp1252.h"
#include "platform/vcl/graphics/bitmap.h"
#include "platform/vcl/graphics/metafile.h"
#include "platform/vcl/qt/qapp.h"
#include "tests/pdf/pdfreaders.h"
#include "tests/support/tempdir.h"

namespace {

// The suite converts the fixture with LibreOffice once, and every test reads that same export; the
// last test also writes its own files into that directory.
class PdfImportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Called first, so Qt's application object exists before any test makes bitmaps or reads
        // their pixels.
        EnsureQApplication();
        Exported = new TempDir("lo-export");
        // The conversion's success is not checked here; the tests that need the file assert a page
        // count of 2 with the message "LibreOffice made no PDF".
        poppler::Run("soffice --headless -env:UserInstallation=file://" + Exported->Path() +
                     "profile --convert-to pdf --outdir " + poppler::Quoted(Exported->Path()) + " " +
                     poppler::Quoted(PDF_FIXTURES "/twopages.fodt"));
    }
    static void TearDownTestSuite()
    {
        delete Exported;
        Exported = nullptr;
    }
    // soffice names its output after the source's base name, so twopages.fodt becomes twopages.pdf
    // in the output directory.
    static std::string Pdf() { return *Exported / "twopages.pdf"; }

    static TempDir* Exported;
};

TempDir* PdfImportTest::Exported = nullptr;

TEST_F(PdfImportTest, TextOfEveryPageIsWhatPdftotextReads)
{
    ASSERT_EQ(pdfcheck::PageCount(Pdf()), 2) << "LibreOffice made no PDF";
    TPXPDFPagesImport import(nullptr);
    import.PDFFile = Pdf();
    import.Execute();
    ASSERT_EQ(import.GetPageCount(), 2);
    int widest = 0;
    for (int i = 0; i < 2; ++i) {
        const TPXPDFImportedPage* page = import.GetPage(i);
        const std::string number = std::to_string(i + 1);
        EXPECT_EQ(page->PageNumber, i + 1);
        // With Mode left as constructed, each page comes with its text and no graphic.
        EXPECT_EQ(page->Graphic, nullptr);
        // Both sides go through Words, so differences in line breaks and spacing between the two
        // readers don't count; -f and -l limit pdftotext to the one page.
        const std::string expected = pdfcheck::Words(poppler::Run(
                "pdftotext -raw -f " + number + " -l " + number + " " + poppler::Quoted(Pdf()) + " -"));
        // The page's text is Cp1252 and pdftotext writes UTF-8, so the text is converted before
        // the comparison.
        EXPECT_EQ(pdfcheck::Words(Cp1252ToUtf8(page->Text)), expected);
        // The size in twentieths of a point, as pdfinfo gives it in points.
        const std::string size = pdfcheck::Info(Pdf(), "Page    " + number + " size:", "-f 1 -l 2 ");
        // std::stod stops at the first character that is not part of a number, so a line like "612
        // x 792 pts" gives a width of 612 and, read from after " x ", a height of 792; 612 points
        // make 12240 twentieths.
        const double width = std::stod(size), height = std::stod(size.substr(size.find(" x ") + 3));
        EXPECT_EQ(page->Width, std::lround(width * 20)) << size;
        EXPECT_EQ(page->Height, std::lround(height * 20)) << size;
        widest = std::max(widest, page->Width);
    }
    // Compared in the page's own Cp1252 bytes, without conversion, so the accented characters must
    // come through as single bytes.
    EXPECT_NE(import.GetPage(0)->Text.find("Jos\xE9 Qui\xF1ones received 1234.50"), String::npos);
    EXPECT_EQ(import.MaxWidth(), widest);
}

TEST_F(PdfImportTest, PagesAsBitmapsOrMetafilesWithinTheRangeAsked)
{
    // ToPage 0 reads on to the last page here, so the first case gets only page 2; BeforeReadPage
    // records each page as it is asked for, and that list must match the pages returned.
    struct {
        TPXPDFImportMode mode;
        int from, to;
        std::vector<int> pages;
    } cases[] = {
            {pxpdfReadBitmap, 2, 0, {2}},
            {pxpdfReadMetafile, 1, 1, {1}},
            {pxpdfReadBitmap, 1, 2, {1, 2}},
    };
    for (const auto& c : cases) {
        TPXPDFPagesImport import(nullptr);
        import.PDFFile = Pdf();
        import.Mode = c.mode;
        import.FromPage = c.from;
        import.ToPage = c.to;
        import.BitmapResolution = 50;
        std::vector<int> asked;
        import.BeforeReadPage = [&asked](TObject*, int Page) { asked.push_back(Page);
    };
    import.Execute();
    EXPECT_EQ(asked, c.pages);
    ASSERT_EQ(import.GetPageCount(), static_cast<int>(c.pages.size()));
    for (int i = 0; i < import.GetPageCount(); ++i) {
        const TPXPDFImportedPage* page = import.GetPage(i);
        EXPECT_EQ(page->PageNumber, c.pages[static_cast<size_t>(i)]);
        ASSERT_NE(page->Graphic, nullptr);
        if (c.mode == pxpdfReadBitmap) {
            auto* bitmap = dynamic_cast<TBitmap*>(page->Graphic.get());
            ASSERT_NE(bitmap, nullptr);
            // A Letter page of 12240 twentieths is 8.5 inches, so 425 pixels at 50 per inch; the
            // tolerance of 1 allows for rounding.
            EXPECT_NEAR(bitmap->Width(), page->Width / 1440.0 * 50, 1);  // at 50 per inch
            EXPECT_NEAR(bitmap->Height(), page->Height / 1440.0 * 50, 1);
            // The text's ink near the top left, white elsewhere.
            EXPECT_GT(qGray(bitmap->Image().pixel(bitmap->Width() - 5, bitmap->Height() - 5)), 240);
        } else {
            auto* metafile = dynamic_cast<TMetafile*>(page->Graphic.get());
            ASSERT_NE(metafile, nullptr);
            // Metafiles are sized at 96 per inch, so 12240 twentieths give 816.
            EXPECT_NEAR(metafile->Width(), page->Width / 1440.0 * 96, 1);
            EXPECT_FALSE(metafile->Empty());
        }
    }
}
}  // namespace

// LibreOffice's export damaged: 200 bytes of its page tree garbled, or cut in half.
std::string Damaged(const std::string& Pdf, bool Garbled)
{
    // Opened in binary mode, so no line ending is changed before the bytes are garbled or cut.
    std::ifstream in(Pdf, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!Garbled)
        return bytes.substr(0, bytes.size() / 2);
    const size_t tree = bytes.find("/Type/Pages");
    EXPECT_NE(tree, std::string::npos);
    // Starts 100 bytes before the page tree's type, or at the file's start when the tree is nearer
    // than that; the loop fills with six characters in turn and stops at the file's end.
    const size_t from = tree > 100 ? tree - 100 : 0;
    for (size_t i = from; i < from + 200 && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>("#%&*@!"[i % 6]);
    return bytes;
}

TEST_F(PdfImportTest, ADamagedFileIsReportedByTheReaderAndAsInput)
{
    TempDir dir;
    for (const bool garbled : {true, false}) {
        const std::string name = garbled ? "garbled.pdf" : "truncated.pdf";
        SCOPED_TRACE(name);
        dir.Write(name, Damaged(Pdf(), garbled));
        const String file = dir / name;
        EXPECT_FALSE(pdfcheck::Checks(file));  // qpdf finds it damaged too

        TPXPDFPagesImport import(nullptr);
        import.PDFFile = file;
        EXPECT_THROW(import.Execute(), EPXPDFError);

        // The same file used as input to an export: in both modes BeginDoc sets Error and raises
        // exactly one message through OnError instead of throwing, and EndDoc is still called on
        // the failed document.
        for (const TPXInputfileMode mode : {pwAppendToInput, pxUseInputAsWatermark}) {
            std::vector<String> errors;
            TPXCustomPDFExport pdf(nullptr);
            pdf.OnError = [&errors](TObject*, int, const String& Text) { errors.push_back(Text); };
            pdf.SetFilename(dir / "out.PDF");
            pdf.SetInputFile(file);
            pdf.SetInputfileMode(mode);
            pdf.BeginDoc();
            EXPECT_TRUE(pdf.Error()) << mode;
            EXPECT_EQ(errors.size(), 1u) << mode;
            pdf.EndDoc();
        }
    }
}

TEST_F(PdfImportTest, ARotatedPageReportsTheSizeItIsShownAt)
{
    TempDir dir;
    const String rotated = dir / "rotated.pdf";
    // qpdf rotates page 1 only and page 2 stays upright; the comparisons below rest on the two
    // pages sharing a size.
    poppler::Run("qpdf --rotate=+90:1 " + poppler::Quoted(Pdf()) + " " + poppler::Quoted(rotated));
    ASSERT_EQ(pdfcheck::PageCount(rotated), 2);
    TPXPDFPagesImport import(nullptr);
    import.PDFFile = rotated;
    import.Mode = pxpdfReadBitmap;
    import.BitmapResolution = 50;
    import.Execute();
    ASSERT_EQ(import.GetPageCount(), 2);
    const TPXPDFImportedPage* turned = import.GetPage(0);
    const TPXPDFImportedPage* upright = import.GetPage(1);
    EXPECT_EQ(turned->Width, upright->Height);
    EXPECT_EQ(turned->Height, upright->Width);
    EXPECT_GT(turned->Width, turned->Height);
    auto* bitmap = dynamic_cast<TBitmap*>(turned->Graphic.get());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NEAR(bitmap->Width(), turned->Width / 1440.0 * 50, 1);
    EXPECT_NEAR(bitmap->Height(), turned->Height / 1440.0 * 50, 1);
    // The rotation makes the shown width of the turned page the widest of the two, so MaxWidth
    // must follow it.
    EXPECT_EQ(import.MaxWidth(), turned->Width);
}

TEST_F(PdfImportTest, APageWithACropBoxReportsTheSizeItIsDrawnAt)
{
    // The first page cropped to 540 by 648 points, through qpdf's editable form.
    TempDir dir;
    poppler::Run("qpdf --qdf --object-streams=disable " + poppler::Quoted(Pdf()) + " " +
                 poppler::Quoted(dir / "qdf.pdf"));
    std::string qdf = dir.Read("qdf.pdf");
    // qpdf's QDF form marks each page with a "%% Page" comment, so the first /MediaBox after page
    // 1's marker belongs to that page.
    const size_t box = qdf.find("/MediaBox", qdf.find("%% Page 1"));
    ASSERT_NE(box, std::string::npos);
    // Inserted ahead of /MediaBox in the same dictionary; the box is 576 - 36 = 540 by 720 - 72 =
    // 648 points.
    qdf.insert(box, "/CropBox [ 36 72 576 720 ]\n  ");
    dir.Write("edited.pdf", qdf);
    const String cropped = dir / "cropped.pdf";
    // The insertion shifts every later offset, and fix-qdf rewrites the cross-reference table and
    // stream lengths to match, so qpdf then checks the file as whole.
    poppler::Run("fix-qdf " + poppler::Quoted(dir / "edited.pdf") + " > " + poppler::Quoted(cropped));
    ASSERT_TRUE(pdfcheck::Checks(cropped));
    ASSERT_EQ(pdfcheck::Info(cropped, "Page    1 CropBox:", "-box -f 1 -l 1 "),
              "36.00    72.00   576.00   720.00");
    const std::string mediaBox = pdfcheck::Info(cropped, "Page    2 MediaBox:", "-box -f 2 -l 2 ");

    // At a BitmapResolution of 72 per inch one pixel is one point, so the crop box's 540 by 648
    // points give a bitmap of exactly 540 by 648.
    TPXPDFPagesImport import(nullptr);
    import.PDFFile = cropped;
    import.Mode = pxpdfReadBitmap;
    import.BitmapResolution = 72;
    import.Execute();
    ASSERT_EQ(import.GetPageCount(), 2);
    const TPXPDFImportedPage* page = import.GetPage(0);
    // 540 points are 10800 twentieths, and 648 points are 12960.
    EXPECT_EQ(page->Width, 540 * 20);
    EXPECT_EQ(page->Height, 648 * 20);
    auto* bitmap = dynamic_cast<TBitmap*>(page->Graphic.get());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 540);
    EXPECT_EQ(bitmap->Height(), 648);
    // The page without a crop box keeps its media box's size.
    std::istringstream box2(mediaBox);
    double left = 0, bottom = 0, right = 0, top = 0;
    // pdfinfo's box line gives left, bottom, right and top, so the width and height are the
    // differences.
    box2 >> left >> bottom >> right >> top;
    EXPECT_EQ(import.GetPage(1)->Width, std::lround((right - left) * 20));
    EXPECT_EQ(import.GetPage(1)->Height, std::lround((top - bottom) * 20));
}

TEST_F(PdfImportTest, AFileThatIsNoPdfCannotBeRead)
{
    TempDir dir;
    dir.Write("not.pdf", "plain text");
    TPXPDFPagesImport import(nullptr);
    import.PDFFile = dir / "not.pdf";
    try {
        import.Execute();
        FAIL() << "read";
    } catch (const EPXPDFError& e) {
        // The reader's error names the path it was handed, and the failed read leaves no pages
        // behind.
        EXPECT_EQ(e.Message(), "Cannot read " + dir / "not.pdf");
    }
    EXPECT_EQ(import.GetPageCount(), 0);
}

TEST_F(PdfImportTest, AsInputItsPagesKeepTheirTextWhateverTheCodingAndEncryption)
{
    ASSERT_EQ(pdfcheck::PageCount(Pdf()), 2) << "LibreOffice made no PDF";
    // The words of the whole input and those of its first page alone, one for each of the two ways
    // our page is joined to it.
    const std::string theirs = pdfcheck::Words(pdfcheck::RawText(Pdf()));
    const std::string theirFirst =
            pdfcheck::Words(poppler::Run("pdftotext -raw -l 1 " + poppler::Quoted(Pdf()) + " -"));
    struct {
        TPXInputfileMode mode;
        bool encrypted;
        TPXCompressStreamMethod compress;
    } cases[] = {
            {pwAppendToInput, false, pxCompressNone},
            {pwAppendToInput, true, pxCompressFlate},
            {pxUseInputAsWatermark, true, pxCompressRunlength},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string pdf = *Exported / ("ours" + std::to_string(++n) + ".pdf");
        SCOPED_TRACE(pdf);
        TPXPDFPrinter* ours = new TPXPDFPrinter(nullptr);
        ours->SetFilename(pdf);
        ours->SetInputFile(Pdf());
        ours->SetInputfileMode(c.mode);
        ours->SetCompressStreamMethod(c.compress);
        if (c.encrypted) {
            ours->SetEncryption(pxEncryptFile | pxEnablePrinting);
            ours->SetUserPassword("reader");
        }
        ours->BeginDoc();
        ours->StartPage(12240, 15840, 1440, 1440, 0);
        TMetafile metafile;
        // 2550 by 3300 units is Letter at 300 per inch, the same size as the page of 12240 by
        // 15840 twentieths.
        metafile.SetWidth(2550);
        metafile.SetHeight(3300);
        {
            // The inner block ends the canvas's life before DrawMetafile uses the metafile.
            TMetafileCanvas canvas(&metafile);
            canvas.Font()->SetSize(36);
            canvas.TextOut(300, 3000, "OURS");
        }
        ours->DrawMetafile(0, 0, &metafile);
        ours->EndPage();
        ours->EndDoc();
        EXPECT_FALSE(ours->Error());
        ours->Free();
        // An encrypted file is checked and read with the user password, given to qpdf as
        // --password and to pdftotext as -upw.
        EXPECT_TRUE(pdfcheck::Checks(pdf, c.encrypted ? "reader" : ""));
        const std::string words = pdfcheck::Words(pdfcheck::RawText(pdf, c.encrypted ? "-upw reader " : ""));
        // When appended, the input's pages come first and ours follows; as a watermark only the
        // input's first page lies under ours, so only its words come before OURS.
        if (c.mode == pwAppendToInput)
            EXPECT_EQ(words, theirs + " OURS");
        else
            EXPECT_EQ(words, theirFirst + " OURS");
    }
}

}  // namespace
