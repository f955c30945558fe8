// The PDF export component's further members over our engine library, each
// checked by readers independent of it (poppler's pdfinfo, pdftotext,
// pdfimages, pdftoppm and pdffonts; qpdf's check and JSON): information,
// encryption and permissions, stream filters, outlines, destinations, links,
// thumbnails, bitmaps and JPEG data, watermarks and forms, an input PDF, the
// PDF in memory, the recording canvas and the component's events.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "platform/pdf/pxpdfr2.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/streams.h"
#include "platform/vcl/graphics/bitmap.h"
#include "platform/vcl/graphics/metafile.h"
#include "platform/vcl/qt/qapp.h"
#include "platform/win/launcher.h"
#include "tests/pdf/mupdfreader.h"
#include "tests/pdf/pdfreaders.h"
#include "tests/support/keepcopy.h"
#include "tests/support/tempdir.h"

namespace {

// A metafile of Letter size at 300 per inch with Lines of text, an inch apart from the top.
std::unique_ptr<TMetafile> TextMetafile(const std::vector<String>& Lines, int Size = 36)
{
    // 2550 by 3300 pixels at 300 per inch is 8.5 by 11 inches, a Letter page. The metafile is
    // returned through a unique_ptr. Callers that pass `.get()` of the temporary straight into
    // DrawMetafile rely on it living to the end of that full expression, and no longer.
    auto metafile = std::make_unique<TMetafile>();
    metafile->SetWidth(2550);
    metafile->SetHeight(3300);
    TMetafileCanvas canvas(metafile.get());
    canvas.Font()->SetName("Liberation Sans");
    canvas.Font()->SetSize(Size);
    // Line i goes at y = 300·(i+1) pixels, so the first line sits one inch down and each later one
    // a further inch. An empty entry still takes its slot. For example, four empty strings
    // followed by a fifth put the fifth line at 1500 pixels, five inches down.
    for (size_t i = 0; i < Lines.size(); ++i)
        canvas.TextOut(300, 300 * static_cast<int>(i + 1), Lines[i]);
    return metafile;
}

// Encodes Image as JPEG at Quality into an in-memory buffer and returns the raw bytes in a
// std::string. The bytes may contain NUL, so callers hand on `data()` together with `size()`,
// never a C string.
std::string JpegOf(const QImage& Image, int Quality)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Image.save(&buffer, "JPG", Quality);
    return buffer.data().toStdString();
}

// Format_RGB32 has no alpha channel, so each pixel of the image is opaque Colour.
QImage Filled(int Width, int Height, QColor Colour)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Colour);
    return image;
}

// The encodings the images of a file are stored with (or, with Column 6, their
// colour spaces), as pdfimages lists them.
std::vector<std::string> ImageEncodings(const std::string& Pdf, int Column = 9)
{
    // Reads `pdfimages -list` one row at a time and keeps the Column-th blank-separated field of
    // each row (counting from 1). On a row such as "1 0 image 30 30 rgb 3 8 image …", Column 9
    // gives "image" and Column 6 gives "rgb". The rows come back in the order pdfimages lists the
    // placements.
    std::vector<std::string> encodings;
    const std::string list = poppler::Run("pdfimages -list " + poppler::Quoted(Pdf));
    // `at` is the index of the second newline, the one ending the dashed header line. Each row
    // then runs from at+1 to the next newline. When no newline follows, `substr` takes the rest of
    // the text, `at` becomes npos, and the loop stops.
    size_t at = list.find('\n', list.find('\n') + 1);  // past the two header lines
    while (at != std::string::npos && at + 1 < list.size()) {
        const size_t end = list.find('\n', at + 1);
        std::istringstream line(list.substr(at + 1, end - at - 1));
        std::string field;
        // The loop body is empty: each pass only overwrites `field`. After the loop, `field` holds
        // the Column-th word, or the last word read if the row is shorter than Column.
        for (int i = 0; i < Column && line >> field; ++i) {
        }  // page num type width height color comp bpc enc
        encodings.push_back(field);
        at = end;
    }
    return encodings;
}

// How often a text occurs in another.
size_t Occurrences(const std::string& Text, const std::string& Part)
{
    // The search restarts one character past each hit, so overlapping hits all count: "aa" occurs
    // 3 times in "aaaa". An empty Part matches at every index up to and including the end, giving
    // Text.size()+1.
    size_t count = 0;
    for (size_t at = Text.find(Part); at != std::string::npos; at = Text.find(Part, at + 1))
        ++count;
    return count;
}

// The dark pixels of the thumbnail of a page, from its RGB samples as qpdf decodes them.
int DarkThumbnailPixels(const std::string& Pdf, int Page)
{
    // Finds the page object with `qpdf --show-pages`, reads its /Thumb reference from the page
    // dictionary, and then counts pixels in the thumbnail stream decoded by qpdf. It returns -1
    // when the page is not listed or has no /Thumb entry.
    const std::string pages = poppler::Run("qpdf --show-pages " + poppler::Quoted(Pdf));
    std::smatch object;
    const std::string line = "page " + std::to_string(Page) + ": ";
    // The search key ends in ": ", so "page 1: " cannot match the line for page 10. The object
    // number is the text between that key and the next blank.
    const size_t at = pages.find(line);
    if (at == std::string::npos)
        return -1;
    const std::string page = poppler::Run(
            "qpdf --show-object=" +
            pages.substr(at + line.size(), pages.find(' ', at + line.size()) - at - line.size()) + " " +
            poppler::Quoted(Pdf));
    // Only a reference of generation 0 is recognised. The captured object number is passed back to
    // qpdf to fetch the image stream.
    if (!std::regex_search(page, object, std::regex("/Thumb (\\d+) 0 R")))
        return -1;
    const std::string samples = poppler::Run("qpdf --show-object=" + object[1].str() +
                                             " --filtered-stream-data " + poppler::Quoted(Pdf));
    int dark = 0;
    // Samples are read as RGB triples, and a pixel is dark when its three channels sum to less
    // than 384. For example, (100,100,100) sums to 300 and counts as dark, while (200,150,100)
    // sums to 450 and does not. A trailing incomplete triple is ignored by the `i + 2 < size`
    // bound.
    for (size_t i = 0; i + 2 < samples.size(); i += 3)
        dark += static_cast<unsigned char>(samples[i]) + static_cast<unsigned char>(samples[i + 1]) +
                        static_cast<unsigned char>(samples[i + 2]) <
                3 * 128;
    return dark;
}

// Gives each test a fresh printer and a temporary directory. Tests that build further printers of
// their own free those themselves; this one is freed in TearDown.
class PdfFeaturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQApplication();
        // The printer is created with a null owner and released through its own Free in TearDown
        // rather than delete.
        Pdf = new TPXPDFPrinter(nullptr);
    }
    void TearDown() override { Pdf->Free(); }
    String File(const String& Name) const { return Dir / Name; }
    // A Letter page at 1440 per inch with the metafile's lines on it.
    void LetterPage(const std::vector<String>& Lines)
    {
        // 12240 by 15840 units at 1440 per inch is an 8.5 by 11 inch page. The metafile is drawn
        // at the page's origin, between StartPage and EndPage.
        Pdf->StartPage(12240, 15840, 1440, 1440, 0);
        Pdf->DrawMetafile(0, 0, TextMetafile(Lines).get());
        Pdf->EndPage();
    }
    void Keep(const String& Pdf, const String& As) { KeepCopy(Pdf, TOTAMUND_ARTIFACT_DIR "/pdf", As); }
    void KeepPicture(const String& Png, const String& As)
    {
        KeepCopy(Png, TOTAMUND_SCREENSHOT_DIR "/pdf", As);
    }

    TempDir Dir;
    TPXPDFPrinter* Pdf = nullptr;
};

// Each information field set before BeginDoc is read back by pdfinfo, including dates and the
// producer the component writes on its own.
TEST_F(PdfFeaturesTest, InformationReachesTheFile)
{
    const String pdf = File("info.PDF");
    Pdf->SetFilename(pdf);
    Pdf->Info()->Author = "Jos\xE9 Clerk";  // Windows-1252
    Pdf->Info()->Title = "Copy B 1099-MISC";
    Pdf->Info()->Subject = "Recipient statements";
    Pdf->Info()->Keywords = "1099 2008";
    Pdf->Info()->CreationDate = EncodeDate(2008, 12, 15);
    Pdf->Info()->ModificationDate = EncodeDate(2009, 1, 2);
    Pdf->BeginDoc();
    LetterPage({"INFO"});
    Pdf->EndDoc();
    EXPECT_EQ(pdfcheck::Info(pdf, "Author:"), "Jos\u00e9 Clerk");
    EXPECT_EQ(pdfcheck::Info(pdf, "Title:"), "Copy B 1099-MISC");
    EXPECT_EQ(pdfcheck::Info(pdf, "Subject:"), "Recipient statements");
    EXPECT_EQ(pdfcheck::Info(pdf, "Keywords:"), "1099 2008");
    EXPECT_EQ(pdfcheck::Info(pdf, "Producer:"), "PXTools");
    // Dates given without a time are expected at midnight UTC when pdfinfo prints ISO dates.
    EXPECT_EQ(pdfcheck::Info(pdf, "CreationDate:", "-isodates "), "2008-12-15T00:00:00Z");
    EXPECT_EQ(pdfcheck::Info(pdf, "ModDate:", "-isodates "), "2009-01-02T00:00:00Z");
    EXPECT_TRUE(pdfcheck::Checks(pdf));
}

// Four combinations of flags and passwords. Each document is checked for encryption, the listed
// permissions, which password opens it, and what qpdf reports of the extraction rights.
TEST_F(PdfFeaturesTest, EncryptionAsksForThePasswordAndKeepsThePermissions)
{
    struct {
        const char* what;
        TPXEncryption encryption;
        String user, owner;
        std::string permissions;  // as pdfinfo lists them with the user's password
    } cases[] = {
            {"printing only, both passwords", pxEncryptFile | pxEnablePrinting, "reader", "office",
             "print:yes copy:no change:no addNotes:no"},
            {"copying and changing, no user password", pxEncryptFile | pxEnableCopying | pxEnableChanging, "",
             "office", "print:no copy:yes change:yes addNotes:yes"},
            {"printing only, no owner password", pxEncryptFile | pxEnablePrinting, "reader", "",
             "print:yes copy:no change:no addNotes:no"},
            {"the set without pxEncryptFile", pxEnablePrinting, "reader", "office", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const String pdf = File("secret" + std::to_string(++n) + ".PDF");
        // A printer of its own for each case, so the encryption settings of one case cannot leak
        // into the next.
        TPXPDFPrinter* secret = new TPXPDFPrinter(nullptr);
        secret->SetFilename(pdf);
        secret->SetEncryption(c.encryption);
        secret->SetUserPassword(c.user);
        secret->SetOwnerPassword(c.owner);
        secret->BeginDoc();
        secret->StartPage(12240, 15840, 1440, 1440, 0);
        secret->DrawMetafile(0, 0, TextMetafile({"CONFIDENTIAL 1099"}).get());
        secret->EndPage();
        secret->EndDoc();
        secret->Free();
        // The flag set is tested bit by bit. Without pxEncryptFile the other flags and both
        // passwords are expected to change nothing, and the file reads as unencrypted.
        const bool encrypted = c.encryption & pxEncryptFile;
        // An empty user password adds no `-upw` option, because such a file opens for anyone
        // without one.
        const std::string user = c.user.empty() ? "" : "-upw " + c.user + " ";
        if (!encrypted) {
            EXPECT_EQ(pdfcheck::Info(pdf, "Encrypted:"), "no");
            continue;
        }
        // Whatever the flags, the algorithm listed is AES-256. The permissions text must match the
        // case's string exactly, in pdfinfo's order.
        EXPECT_EQ(pdfcheck::Info(pdf, "Encrypted:", user), "yes (" + c.permissions + " algorithm:AES-256)");
        EXPECT_NE(pdfcheck::RawText(pdf, user).find("CONFIDENTIAL 1099"), std::string::npos);
        if (!c.owner.empty()) {
            EXPECT_NE(pdfcheck::RawText(pdf, "-opw " + c.owner + " ").find("CONFIDENTIAL 1099"),
                      std::string::npos);
        }
        if (!c.user.empty()) {
            // With a user password set, no text comes out without it, and pdfinfo run with errors
            // captured reports the wrong password.
            EXPECT_EQ(pdfcheck::RawText(pdf), "");  // no text without the password
            EXPECT_NE(poppler::Run("pdfinfo " + poppler::Quoted(pdf), true).find("Incorrect password"),
                      std::string::npos);
        }
        // The owner's password when there is one, otherwise the user's. It opens the file for the
        // structural check and for the qpdf report below.
        const String opener = c.owner.empty() ? c.user : c.owner;
        EXPECT_TRUE(pdfcheck::Checks(pdf, opener));
        // The password goes unquoted on the command line, which holds only for the plain ASCII
        // passwords of these cases.
        const auto shownWith = [&pdf](const String& Password) {
            return poppler::Run("qpdf --show-encryption --password=" + Password + " " + poppler::Quoted(pdf));
        };
        // The user's password never opens the file as its owner, whether an owner's is given or not.
        const std::string shownToUser = shownWith(c.user);
        EXPECT_NE(shownToUser.find("Supplied password is user password"), std::string::npos) << shownToUser;
        EXPECT_EQ(shownToUser.find("Supplied password is owner password"), std::string::npos) << shownToUser;
        // Extraction for accessibility is granted whatever else is not, as revision 6 asks.
        const std::string shown = shownWith(opener);
        EXPECT_NE(shown.find("extract for accessibility: allowed"), std::string::npos) << shown;
        // The "any purpose" extraction right is expected to follow pxEnableCopying. Cases 1 and 3
        // say "not allowed", case 2 says "allowed".
        const bool copying = c.permissions.find("copy:yes") != std::string::npos;
        EXPECT_NE(
                shown.find(std::string("extract for any purpose: ") + (copying ? "allowed" : "not allowed")),
                std::string::npos)
                << shown;
        // Keeps the first case, and each case without an owner's password, as artefacts for
        // inspection.
        if (n == 1)
            Keep(pdf, "encrypted-password-reader.PDF");
        if (c.owner.empty())
            Keep(pdf, "encrypted-no-owner-password.PDF");
    }
}

// UTF-16 passwords must open the file when typed as UTF-8. Case 4 sets a base letter plus a
// combining mark and types the precomposed letter, so the writer is expected to normalise both to
// one form before deriving keys.
TEST_F(PdfFeaturesTest, PasswordsInAnyLettersOpenTheFileAsReadersTypeThem)
{
    // What is set, and the UTF-8 a reader types; the owner's password is the
    // user's with "!" added.
    struct {
        const char* what;
        std::u16string password;
        std::string typed;
    } cases[] = {
            {"a Latin letter", u"p\u00e4ss", "p\u00e4ss"},
            {"a Greek letter", u"\u03a9mega", "\u03a9mega"},
            {"an emoji", u"key\U0001F511", "key\U0001F511"},
            {"the letter set decomposed, typed composed", u"pa\u0308ss", "p\u00e4ss"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const String pdf = File("password" + std::to_string(++n) + ".PDF");
        TPXPDFPrinter* secret = new TPXPDFPrinter(nullptr);
        secret->SetFilename(pdf);
        secret->SetEncryption(pxEncryptFile | pxEnablePrinting);
        // The wide setters take UTF-16. The emoji case passes a surrogate pair.
        secret->SetUserPasswordW(c.password);
        secret->SetOwnerPasswordW(c.password + u"!");
        secret->BeginDoc();
        secret->StartPage(12240, 15840, 1440, 1440, 0);
        secret->DrawMetafile(0, 0, TextMetafile({"CONFIDENTIAL 1099"}).get());
        secret->EndPage();
        secret->EndDoc();
        EXPECT_FALSE(secret->Error());
        secret->Free();
        // Quoted, because the typed password holds non-ASCII bytes that go through a shell.
        const std::string user = "-upw " + poppler::Quoted(c.typed) + " ";
        EXPECT_EQ(pdfcheck::Info(pdf, "Encrypted:", user),
                  "yes (print:yes copy:no change:no addNotes:no algorithm:AES-256)");
        EXPECT_NE(pdfcheck::RawText(pdf, user).find("CONFIDENTIAL 1099"), std::string::npos);
        EXPECT_NE(pdfcheck::RawText(pdf, "-opw " + poppler::Quoted(c.typed + "!") + " ")
                          .find("CONFIDENTIAL 1099"),
                  std::string::npos);
        // An unrelated user password must yield no text at all, not even garbled output.
        EXPECT_EQ(pdfcheck::RawText(pdf, "-upw wrong "), "");
        EXPECT_TRUE(pdfcheck::Checks(pdf, c.typed + "!"));
    }
}

// Nine documents, one for each pairing of encoding and compression. Each must pass qpdf, give back
// its text, name exactly the filters chosen, and show the bitmap in place.
TEST_F(PdfFeaturesTest, EveryEncodingAndCompressionGivesAValidFileWithItsFilters)
{
    QImage picture = Filled(40, 20, QColor(0, 0, 200));
    for (int encode : {pxEncodeNone, pxASCII85Encode, pxASCIIHexEncode}) {
        for (int compress : {pxCompressNone, pxCompressFlate, pxCompressRunlength}) {
            // The file name carries the two enum values, so each of the nine combinations writes a
            // file of its own.
            const std::string name = "filters" + std::to_string(encode) + std::to_string(compress) + ".PDF";
            SCOPED_TRACE(name);
            TPXPDFPrinter* pdf = new TPXPDFPrinter(nullptr);
            pdf->SetFilename(File(name));
            pdf->SetEncodeStreamMethod(static_cast<TPXEncodeStreamMethod>(encode));
            pdf->SetCompressStreamMethod(static_cast<TPXCompressStreamMethod>(compress));
            // Fast compression is switched on only in the ASCII85 rows, so both settings of it run
            // across the sweep.
            pdf->SetFastCompress(encode == pxASCII85Encode);
            pdf->BeginDoc();
            pdf->StartPage(12240, 15840, 1440, 1440, 0);
            pdf->DrawMetafile(0, 0, TextMetafile({"FILTERED TEXT 1234.56"}).get());
            TBitmap bitmap;
            bitmap.SetImage(picture);
            // At 480 engine units a point, 34560 is 72 points, one inch. The bitmap goes one inch
            // in and five inches down, one inch wide and half an inch high. At 72 dpi that covers
            // x 72..144 and y 360..396, which the pixel probes below check from inside and just
            // outside.
            pdf->DrawTGraphic(34560, 34560 * 5, 34560, 17280, &bitmap);
            pdf->EndPage();
            pdf->EndDoc();
            pdf->Free();
            const std::string pdfFile = File(name);
            EXPECT_TRUE(pdfcheck::Checks(pdfFile));
            EXPECT_NE(pdfcheck::RawText(pdfFile).find("FILTERED TEXT 1234.56"), std::string::npos);
            const std::string bytes = Dir.Read(name);
            // Each filter name appears in the bytes exactly when its method was chosen, so an
            // unchosen filter must not be written anywhere in the file.
            EXPECT_EQ(bytes.find("/ASCII85Decode") != std::string::npos, encode == pxASCII85Encode);
            EXPECT_EQ(bytes.find("/ASCIIHexDecode") != std::string::npos, encode == pxASCIIHexEncode);
            EXPECT_EQ(bytes.find("/FlateDecode") != std::string::npos, compress == pxCompressFlate);
            EXPECT_EQ(bytes.find("/RunLengthDecode") != std::string::npos, compress == pxCompressRunlength);
            const QImage page = poppler::Render(pdfFile, 1, 72, Dir / "filters.png");
            // The bitmap an inch in and five down, an inch by half an inch.
            EXPECT_EQ(page.pixelColor(90, 370), QColor(0, 0, 200));
            EXPECT_EQ(page.pixelColor(140, 392), QColor(0, 0, 200));
            EXPECT_EQ(page.pixelColor(150, 370), QColor(255, 255, 255));
            EXPECT_EQ(page.pixelColor(90, 400), QColor(255, 255, 255));
        }
    }
}

// Three pages, each with an outline entry under one heading, two named destinations, a link to a
// name and a link to a URI. A top-level entry is added after the last page. qpdf, pdfinfo and
// mutool each read the result.
TEST_F(PdfFeaturesTest, OutlinesBookmarksAndLinksLeadToTheirPages)
{
    const String pdf = File("outlines.PDF");
    Pdf->SetFilename(pdf);
    Pdf->SetPageMode(pxUseOutlines);
    Pdf->BeginDoc();
    int recipients = 0;
    for (const char* name : {"Alden Rentals", "Bianca Morales", "Dorothy Quinn"}) {
        Pdf->StartPage(12240, 15840, 1440, 1440, 0);
        Pdf->DrawMetafile(0, 0, TextMetafile({name}).get());
        // The first SetOutline returns the heading's id. Every later name is placed under it
        // through SetOutlineXY, one inch down the page.
        if (!recipients)
            recipients = Pdf->SetOutline("Recipients");
        Pdf->SetOutlineXY(name, 0, 34560, recipients);
        // `name[0]` gives "pageA", "pageB" and "pageD", each on its own page.
        Pdf->SetBookmark(std::string("page") + name[0], 0, 0);
        Pdf->SetBookmark("latest", 0, 0);  // a name named again leads where it was named last
        Pdf->SetLinkArea("pageA", Rect(34560, 34560 * 2, 34560 * 3, 34560 * 3));
        Pdf->SetLinkArea("https://www.irs.gov/", Rect(34560, 34560 * 4, 34560 * 3, 34560 * 5));
        Pdf->EndPage();
    }
    // Added with no page open. Its destination is expected to be the last page ended, page 3, as
    // "destpageposfrom1": 3 shows.
    Pdf->SetOutlineW(u"Totals \u20ac");  // after the last page: to the last page
    Pdf->EndDoc();

    ASSERT_TRUE(pdfcheck::Checks(pdf));
    const std::string outlines = pdfcheck::Json(pdf, "outlines");
    for (const char* expected :
         {"\"title\": \"Recipients\"", "\"title\": \"Alden Rentals\"", "\"title\": \"Dorothy Quinn\"",
          "\"title\": \"Totals \xE2\x82\xAC\"", "\"destpageposfrom1\": 3"})
        EXPECT_NE(outlines.find(expected), std::string::npos) << expected << "\n" << outlines;
    // The recipients among the heading's kids, which come before its title.
    EXPECT_LT(outlines.find("\"title\": \"Dorothy Quinn\""), outlines.find("\"title\": \"Recipients\""));
    EXPECT_LT(outlines.find("\"title\": \"Recipients\""), outlines.find("\"title\": \"Totals"));
    const std::string dests = poppler::Run("pdfinfo -dests " + poppler::Quoted(pdf));
    // Every bookmark set at (0, 0) is expected as an XYZ destination at the page's top-left, 0 and
    // 792 in points.
    for (const char* expected :
         {"   1 [ XYZ    0  792 null      ] \"pageA\"", "   2 [ XYZ    0  792 null      ] \"pageB\"",
          "   3 [ XYZ    0  792 null      ] \"pageD\"", "   3 [ XYZ    0  792 null      ] \"latest\""})
        EXPECT_NE(dests.find(expected), std::string::npos) << dests;
    EXPECT_EQ(Occurrences(dests, "\"latest\""), 1u) << dests;
    const std::string objects = pdfcheck::Json(pdf, "qpdf");
    // qpdf's JSON prefixes text strings with "u:". The URI link keeps the address as a string.
    EXPECT_NE(objects.find("\"/URI\": \"u:https://www.irs.gov/\""), std::string::npos);
    // A link names its destination as the catalogue's /Dests keys it, by a name.
    EXPECT_NE(objects.find("\"/Dest\": \"/pageA\""), std::string::npos);
    // No destination may be written as a string: every /Dest must be a name that keys the
    // catalogue's /Dests.
    EXPECT_EQ(objects.find("\"/Dest\": \"u:"), std::string::npos);
    EXPECT_NE(objects.find(
                      "\"/Rect\": [\n            72,\n            576,\n            216,\n            648"),
              std::string::npos);
    EXPECT_NE(objects.find("\"/PageMode\": \"/UseOutlines\""), std::string::npos);
    // mupdf follows the outline's links and the links' names without a word.
    const std::string outline = poppler::Run("mutool show " + poppler::Quoted(pdf) + " outline", true);
    EXPECT_LT(outline.find("Alden Rentals"), outline.find("Dorothy Quinn")) << outline;
    EXPECT_NE(outline.find("Totals"), std::string::npos) << outline;
    EXPECT_FALSE(mupdf::Complains(outline + mupdf::Said(pdf))) << outline;
}

// Outline entries three deep, one of them added after a later sibling of its parent. The test
// checks every /Count qpdf reads and the depth and order in which mutool shows each entry.
TEST_F(PdfFeaturesTest, OutlineCountsAreTheVisibleDescendantsOfOpenEntries)
{
    // Entries three levels deep and their parents' counts: every entry open,
    // each counts all entries below it, the outline all of its entries.
    const String pdf = File("counts.PDF");
    Pdf->SetFilename(pdf);
    Pdf->BeginDoc();
    LetterPage({"COUNTS"});
    const int a = Pdf->SetOutline("A");
    const int a1 = Pdf->SetOutline("A1", a);
    Pdf->SetOutline("A1a", a1);
    const int b = Pdf->SetOutline("B");
    // A1b is added after B has been created. It must still land in A1 after A1a, and count toward
    // both A1 and A.
    Pdf->SetOutline("A1b", a1);  // added after B: its ancestors count it all the same
    Pdf->SetOutline("A2", a);
    Pdf->SetOutline("B1", b);
    Pdf->SetOutline("C");
    Pdf->EndDoc();
    ASSERT_FALSE(Pdf->Error());
    ASSERT_TRUE(pdfcheck::Checks(pdf));

    // qpdf's objects: each title's /Count, and the outline's.
    const std::string objects = pdfcheck::Json(pdf, "qpdf");
    std::map<std::string, std::string> counts;
    // Takes a /Count that comes before /Title with no brace between them, that is, within the same
    // dictionary. Leaves have no /Count and so stay out of the map. The optional minus sign lets a
    // closed entry's negative count be caught.
    static const std::regex entry("\"/Count\": (-?\\d+),[^{}]*?\"/Title\": \"u:([^\"]*)\"");
    for (std::sregex_iterator it(objects.begin(), objects.end(), entry), end; it != end; ++it)
        counts[(*it)[2]] = (*it)[1];
    // A counts A1, A1a, A1b and A2, giving 4. A1 counts its two kids and B counts B1. The root
    // counts all eight entries.
    EXPECT_EQ(counts, (std::map<std::string, std::string> {{"A", "4"}, {"A1", "2"}, {"B", "1"}})) << objects;
    std::smatch root;
    ASSERT_TRUE(std::regex_search(objects, root,
                                  std::regex("\"/Count\": (-?\\d+),[^{}]*?\"/Type\": \"/Outlines\"")))
            << objects;
    EXPECT_EQ(root[1], "8");
    // qpdf and mupdf show every entry open, in order and at its depth.
    const std::string outlines = pdfcheck::Json(pdf, "outlines");
    EXPECT_EQ(outlines.find("\"open\": false"), std::string::npos) << outlines;
    const std::string shown = poppler::Run("mutool show " + poppler::Quoted(pdf) + " outline", true);
    EXPECT_FALSE(mupdf::Complains(shown)) << shown;
    // Each line: '-' open with entries below, '+' closed, '|' none below; a tab a level.
    std::string titles;
    // Each mutool line starts with its open/closed mark, then one tab per level, then the quoted
    // title. The tab count gives the depth.
    static const std::regex line("^([-+|])(\\t+)\"([^\"]*)\"", std::regex::multiline);
    for (std::sregex_iterator it(shown.begin(), shown.end(), line), end; it != end; ++it)
        titles += (*it)[1].str() + std::to_string((*it)[2].length()) + (*it)[3].str() + " ";
    // "-1A" reads as open with kids, depth 1, title A. "|3A1b" is a leaf at depth 3 that follows
    // A1a.
    EXPECT_EQ(titles, "-1A -2A1 |3A1a |3A1b |2A2 -1B |2B1 |1C ") << shown;
}

// Six destinations, one per page, with names that need escaping and two names whose keys collide.
// A seventh page links to each of them. Every name must keep its bytes and stay distinct.
TEST_F(PdfFeaturesTest, DestinationNamesOfAnyBytesAndNamesOfOneKeyEachLeadToTheirPages)
{
    // Names with the characters a name must escape, and two names whose keys
    // (their hashes) agree: each its own destination, reached by its link.
    const std::vector<std::string> names = {"Smith #12",       "Recipient 000001", "RcptAGP0v*WwLHSx",
                                            "a/b (c) [d] <e>", "{f} %g",           "Caf\xE9 100%"};
    // As pdfinfo shows them, in UTF-8.
    const std::vector<std::string> shown = {"Smith #12",       "Recipient 000001", "RcptAGP0v*WwLHSx",
                                            "a/b (c) [d] <e>", "{f} %g",           "Caf\xC3\xA9 100%"};
    const String pdf = File("names.PDF");
    Pdf->SetFilename(pdf);
    Pdf->BeginDoc();
    for (size_t page = 0; page < names.size(); ++page) {
        Pdf->StartPage(12240, 15840, 1440, 1440, 0);
        Pdf->DrawMetafile(0, 0, TextMetafile({"PAGE " + std::to_string(page + 1)}).get());
        Pdf->SetBookmark(names[page], 0, 0);
        Pdf->EndPage();
    }
    Pdf->StartPage(12240, 15840, 1440, 1440, 0);
    Pdf->DrawMetafile(0, 0, TextMetafile({"LINKS"}).get());
    // The links stack down page 7: link i starts i+1 inches down and is half an inch tall (17280
    // units), so none overlap.
    for (size_t i = 0; i < names.size(); ++i)
        Pdf->SetLinkArea(names[i], Rect(34560, 34560 * static_cast<int>(i + 1), 34560 * 3,
                                        34560 * static_cast<int>(i + 1) + 17280));
    Pdf->EndPage();
    Pdf->EndDoc();
    ASSERT_FALSE(Pdf->Error());

    EXPECT_EQ(pdfcheck::Complaints(pdf), "");
    EXPECT_FALSE(mupdf::Complains(mupdf::Said(pdf)));
    // poppler: each name, read back, where it was set.
    const std::string dests = poppler::Run("pdfinfo -dests " + poppler::Quoted(pdf));
    for (size_t page = 0; page < names.size(); ++page) {
        // pdfinfo lists the page number, then the destination, then the name in UTF-8. The Latin-1
        // byte in the last name comes back converted to UTF-8.
        EXPECT_NE(
                dests.find(std::to_string(page + 1) + " [ XYZ    0  792 null      ] \"" + shown[page] + "\""),
                std::string::npos)
                << shown[page] << "\n"
                << dests;
    }
    // qpdf: the catalogue's names are those the links give, one each, as bytes.
    const std::string objects = pdfcheck::Json(pdf, "qpdf");
    for (const std::string& name : names) {
        // Each name must appear exactly once as a link's /Dest and once as a key of the
        // catalogue's /Dests. Two names merged by their shared key would fail one of these counts.
        EXPECT_EQ(Occurrences(objects, "\"/Dest\": \"/" + name + "\""), 1u) << name;
        EXPECT_EQ(Occurrences(objects, "\"/" + name + "\": ["), 1u) << name;
    }
}

// The names of Text as mupdf writes them ('#' and two hex digits for a byte
// outside the regular characters), decoded: each after Before, directly
// followed by one of the characters of Ends.
std::multiset<std::string> MupdfNames(const std::string& Text, const std::string& Before, const char* Ends)
{
    // Walks each occurrence of Before and reads a name up to the first PDF delimiter: whitespace
    // or one of ()<>[]{}/%. For example, in "/Dest/A#20B/" with Before "/Dest/" and Ends "/>", the
    // read gives "A", then a space from #20, then "B". It stops at '/', which is in Ends, so "A B"
    // is kept.
    std::multiset<std::string> names;
    const auto regular = [](char C) {
        return !std::isspace(static_cast<unsigned char>(C)) && !std::strchr("()<>[]{}/%", C);
    };
    // Searching from at+1 finds each occurrence, including those that start inside a name already
    // read.
    for (size_t at = Text.find(Before); at != std::string::npos; at = Text.find(Before, at + 1)) {
        size_t end = at + Before.size();
        std::string name;
        for (; end < Text.size() && regular(Text[end]); ++end) {
            // A '#' with at least two characters after it is read as a hex byte. A '#' too close
            // to the end is kept as a literal character.
            if (Text[end] == '#' && end + 2 < Text.size()) {
                name += static_cast<char>(std::stoi(Text.substr(end + 1, 2), nullptr, 16));
                end += 2;
            } else {
                name += Text[end];
            }
        }
        // A name is kept only when the character that ends it is one of Ends. This drops hits for
        // Before that are not names of the wanted kind.
        if (end < Text.size() && std::strchr(Ends, Text[end]))
            names.insert(name);
    }
    return names;
}

// The names of one set and not the other, either way.
std::vector<std::string> Differences(const std::multiset<std::string>& A, const std::multiset<std::string>& B)
{
    // Both multisets are sorted, as set_symmetric_difference requires. Repeats count, so a name
    // present twice in A and once in B leaves one copy in the result.
    std::vector<std::string> out;
    std::set_symmetric_difference(A.begin(), A.end(), B.begin(), B.end(), std::back_inserter(out));
    return out;
}

// 150 distinct names of arbitrary bytes, each both a destination and a link on one page. qpdf must
// find nothing to report, and mupdf must read every name back byte for byte.
TEST_F(PdfFeaturesTest, GeneratedDestinationNamesOfEveryByteReadBackAsTheyWereGiven)
{
    // Names of any bytes but NUL, up to 126 bytes (mupdf warns of a name of
    // 127, the most a reader must take, and cuts longer ones there), each a
    // destination and a link: qpdf finds nothing amiss, and mupdf reads every
    // name of the catalogue and of the links as given.
    std::mt19937 random(107);
    // Starts from hand-picked names around '#' and '/', a lone blank and '%'. Random names are
    // then added until the set holds 150; duplicates are absorbed by the set.
    std::set<std::string> names = {"#", "##23", "/", " ", "%", "Smith #12"};
    while (names.size() < 150) {
        // One name in four is 100 to 126 bytes long, the rest 1 to 24. Bytes are drawn from
        // 1..255, so NUL never occurs.
        std::string name(random() % 4 == 0 ? 100 + random() % 27 : 1 + random() % 24, '\0');
        for (char& c : name)
            c = static_cast<char>(1 + random() % 255);
        names.insert(name);
    }
    const String pdf = File("generated-names.PDF");
    Pdf->SetFilename(pdf);
    Pdf->BeginDoc();
    Pdf->StartPage(12240, 15840, 1440, 1440, 0);
    for (const std::string& name : names) {
        Pdf->SetBookmark(name, 0, 0);
        // Every link shares one rectangle. Only the names are compared, not where the links lead
        // on the page.
        Pdf->SetLinkArea(name, Rect(34560, 34560, 34560 * 2, 34560 * 2));
    }
    Pdf->EndPage();
    Pdf->EndDoc();
    ASSERT_FALSE(Pdf->Error());

    EXPECT_EQ(pdfcheck::Complaints(pdf), "");
    const std::multiset<std::string> expected(names.begin(), names.end());
    const std::string dests =
            poppler::Run("mutool show -g " + poppler::Quoted(pdf) + " trailer/Root/Dests", true);
    // In the /Dests dictionary each name is followed by its destination array, hence the '[' end.
    EXPECT_EQ(Differences(MupdfNames(dests, "/", "["), expected), std::vector<std::string> {});
    EXPECT_FALSE(mupdf::Complains(dests)) << dests.substr(0, 2000);
    const std::string objects = poppler::Run("mutool show -g " + poppler::Quoted(pdf) + " grep", true);
    // In the objects listing a link's name follows "/Dest/" and ends at the next key's '/' or at
    // the dictionary's '>'.
    EXPECT_EQ(Differences(MupdfNames(objects, "/Dest/", "/>"), expected), std::vector<std::string> {});
}

// A PDF of those objects, numbered from 1 (the first the catalogue), with its cross-reference table.
std::string PdfOf(const std::vector<std::string>& Objects)
{
    // Writes a minimal PDF. Each object's offset is recorded before the object is appended, and
    // each cross-reference entry is exactly 20 bytes (10 digits, blank, 5 digits, blank, 'n',
    // blank, newline), which fits the 24-byte buffer.
    std::string pdf = "%PDF-1.7\n", table;
    for (size_t i = 0; i < Objects.size(); ++i) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
        table += entry;
        pdf += std::to_string(i + 1) + " 0 obj\n" + Objects[i] + "\nendobj\n";
    }
    // /Size counts the free entry 0 as well, so three objects give /Size 4. startxref is the
    // length of the text written before the "xref" keyword.
    const std::string size = std::to_string(Objects.size() + 1);
    return pdf + "xref\n0 " + size + "\n0000000000 65535 f \n" + table + "trailer\n<< /Size " + size +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(pdf.size()) + "\n%%EOF\n";
}

// A hand-built input whose font resource name and whose page key and value contain '#'-escaped
// bytes. The input is appended to, and the names must decode to the same bytes on output while the
// font stays findable.
TEST_F(PdfFeaturesTest, NamesOfAnInputPdfKeepTheirBytesWhenItsPagesAreAppended)
{
    // A font's resource name and a key and a name of a page, each with a '#'
    // and other characters a name escapes.
    const std::string content = "BT /F#231 24 Tf 72 700 Td (HASH) Tj ET";
    Dir.Write(
            "hashes.PDF",
            PdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << "
                   "/Font << /F#231 5 0 R >> >> /Tag#23Key /Value#23With#20Space#2F >>",
                   "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
                   "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}));
    const String input = File("hashes.PDF");
    // Checks the fixture itself first, so a failure below points at the writer and not at the
    // input.
    const std::string fixture = poppler::Run("qpdf --check " + poppler::Quoted(input), true);
    ASSERT_EQ(fixture.find("WARNING"), std::string::npos) << fixture;

    const String pdf = File("appended.PDF");
    Pdf->SetFilename(pdf);
    Pdf->SetInputFile(input);
    Pdf->SetInputfileMode(pwAppendToInput);
    Pdf->BeginDoc();
    LetterPage({"OURS"});
    Pdf->EndDoc();
    ASSERT_FALSE(Pdf->Error());
    EXPECT_EQ(pdfcheck::Complaints(pdf), "");
    const std::string objects = pdfcheck::Json(pdf, "qpdf");
    EXPECT_NE(objects.find("\"/Tag#Key\": \"/Value#With Space/\""), std::string::npos) << objects;
    EXPECT_NE(objects.find("\"/F#1\": \""), std::string::npos) << objects;
    // The content's font found under its name: poppler and mupdf read the text.
    EXPECT_EQ(pdfcheck::Words(pdfcheck::RawText(pdf)), "HASH OURS");
    const std::string said = mupdf::Said(pdf);
    EXPECT_NE(said.find("HASH"), std::string::npos) << said;
    EXPECT_FALSE(mupdf::Complains(said)) << said;
}

// Two pages with thumbnails, plain and encrypted. The file must have a single cross-reference
// stream and survive mutool's rewrite. Its thumbnails must be 82 by 106 RGB pictures showing ink.
TEST_F(PdfFeaturesTest, ThumbnailsArePicturesOfTheirPagesInAFileOfOneCrossReferenceSection)
{
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        const std::string name = encrypted ? "thumbs-encrypted.PDF" : "thumbs.PDF";
        const String pdf = File(name);
        TPXPDFPrinter* printer = new TPXPDFPrinter(nullptr);
        printer->SetFilename(pdf);
        printer->SetCreateThumbnails(true);
        printer->SetPageMode(pxUseThumbs);
        if (encrypted) {
            printer->SetEncryption(pxEncryptFile | pxEnablePrinting);
            printer->SetUserPassword("reader");
            printer->SetOwnerPassword("office");
        }
        printer->BeginDoc();
        for (const char* line : {"THUMBNAIL", "SECOND"}) {
            printer->StartPage(12240, 15840, 1440, 1440, 0);
            printer->DrawMetafile(0, 0, TextMetafile({line}).get());
            printer->EndPage();
        }
        printer->EndDoc();
        ASSERT_FALSE(printer->Error());
        printer->Free();

        EXPECT_EQ(pdfcheck::Complaints(pdf, encrypted ? "reader" : ""), "");
        // One cross-reference section, which lists every object: nothing left
        // of an earlier one for a reader to take for an object (and decrypt).
        const std::string bytes = Dir.Read(name);
        // One startxref and one /Type /XRef: the file has a single cross-reference stream and no
        // earlier section.
        EXPECT_EQ(Occurrences(bytes, "startxref"), 1u);
        EXPECT_EQ(Occurrences(bytes, "/Type /XRef"), 1u);
        const std::string cleaned = File("cleaned.PDF");
        const std::string said =
                poppler::Run("mutool clean -D " + (encrypted ? "-p reader " : std::string()) +
                                     poppler::Quoted(pdf) + " " + poppler::Quoted(cleaned),
                             true);
        EXPECT_FALSE(mupdf::Complains(said)) << said;
        EXPECT_TRUE(pdfcheck::Checks(cleaned));
        EXPECT_EQ(pdfcheck::Words(pdfcheck::RawText(cleaned)), "THUMBNAIL SECOND");

        const std::string plain = File("plain-thumbs.PDF");
        // Decrypts with qpdf so that the JSON and the thumbnail samples below can be read in the
        // clear. The plain document goes through the same command.
        poppler::Run("qpdf --password=reader --decrypt " + poppler::Quoted(pdf) + " " +
                     poppler::Quoted(plain));
        const std::string objects = pdfcheck::Json(plain, "qpdf");
        EXPECT_EQ(Occurrences(objects, "\"/Thumb\""), 2u);
        // 82 by 106 keeps Letter's shape: 8.5/11 ≈ 0.773 and 82/106 ≈ 0.774.
        EXPECT_NE(objects.find("\"/Width\": 82"), std::string::npos);  // 106 high, Letter's shape
        EXPECT_NE(objects.find("\"/Height\": 106"), std::string::npos);
        // A thumbnail hangs off the page dictionary, so pdfimages, which lists only what the page
        // draws, finds no image.
        EXPECT_EQ(poppler::ImageCount(plain), 0);  // thumbnails are not drawn on the page
        EXPECT_GT(DarkThumbnailPixels(plain, 1), 0);
    }
}

// A white and blue bitmap covers a page of text with transparency on. Where it is white, the text
// must show through; where it is blue, it must cover.
TEST_F(PdfFeaturesTest, ATransparentBitmapLetsThePageThroughWhereItsKeyColourIs)
{
    // Over the whole of a page of black text: the left half in the key colour
    // (the bottom-left pixel's), the right half opaque blue.
    QImage half(40, 20, QImage::Format_RGB32);
    half.fill(Qt::white);
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            half.setPixelColor(x, y, QColor(0, 0, 255));
    TBitmap bitmap;
    bitmap.SetImage(half);
    bitmap.SetTransparent(true);
    const String pdf = File("mask.PDF");
    Pdf->SetFilename(pdf);
    Pdf->SetCompressStreamMethod(pxCompressFlate);
    Pdf->BeginDoc();
    Pdf->StartPage(12240, 15840, 1440, 1440, 0);
    // The fifth line lands five inches down at size 100, with the first four lines left empty. The
    // row of M's crosses both halves of the page.
    Pdf->DrawMetafile(0, 0, TextMetafile({"", "", "", "", "MMMMMMMMMMMMMMMMMMMMMMMMMM"}, 100).get());
    Pdf->DrawBitmap(0, 0, 612 * 480, 792 * 480, &bitmap);  // the engine's units, 480 a point
    Pdf->EndPage();
    Pdf->EndDoc();
    ASSERT_TRUE(pdfcheck::Checks(pdf));
    EXPECT_NE(poppler::Run("pdfimages -list " + poppler::Quoted(pdf)).find("smask"), std::string::npos);
    // At 36 dpi the page renders 306 by 396 pixels. The blue half is probed at three quarters of
    // the width.
    const QImage page = poppler::Render(pdf, 1, 36, File("mask.png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.pixelColor(page.width() * 3 / 4, page.height() / 2), QColor(0, 0, 255));
    // Counts dark pixels in the left half, keeping 2 pixels away from the middle so the blue edge
    // is not counted.
    int text = 0;  // the text's pixels, seen on the left half
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width() / 2 - 2; ++x)
            text += qGray(page.pixel(x, y)) < 64;
    EXPECT_GT(text, 20);
}

// Draws a bitmap, JPEG bytes, a device-independent bitmap, a clone of it and a grey bitmap. Under
// three JPEG settings it checks the numbers returned, how pdfimages lists each image, and the
// colours where they landed.
TEST_F(PdfFeaturesTest, BitmapsJpegDataAndRepeatedPlacements)
{
    const QImage red = Filled(30, 30, Qt::red);
    // A bitmap whose pixels are all grey. In the lossless cases it is expected to be stored as one
    // grey sample per pixel.
    QImage grey = Filled(30, 30, QColor(90, 90, 90));  // one of grey samples, a third of the bytes
    grey.setPixelColor(0, 0, Qt::white);
    const std::string jpeg = JpegOf(Filled(64, 32, QColor(0, 160, 0)), 90);
    // A 2 by 2 bottom-up 24-bit device-independent bitmap: blue on the bottom row, white on top.
    const unsigned char info[40] = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
    const unsigned char bits[16] = {255, 0, 0, 255, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0};
    struct {
        const char* what;
        TPXJPEGQuality quality;
        bool convert;
        // bitmap, JPEG data, device-independent bitmap, its clone, grey bitmap
        std::vector<std::string> encodings, colours;
    } cases[] = {
            {"lossless bitmaps, JPEG data as given",
             pxNoJPEG,
             false,
             {"image", "jpeg", "image", "image", "image"},
             {"rgb", "rgb", "rgb", "rgb", "gray"}},
            {"bitmaps as JPEG",
             pxJPEG_50,
             false,
             {"jpeg", "jpeg", "jpeg", "jpeg", "jpeg"},
             {"rgb", "rgb", "rgb", "rgb", "rgb"}},
            {"JPEG data converted",
             pxNoJPEG,
             true,
             {"image", "image", "image", "image", "image"},
             {"rgb", "rgb", "rgb", "rgb", "gray"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const String pdf = File("bitmaps" + std::to_string(++n) + ".PDF");
        TPXPDFPrinter* p = new TPXPDFPrinter(nullptr);
        p->SetFilename(pdf);
        p->SetJPEGQuality(c.quality);
        p->SetConvertJPEGData(c.convert);
        p->BeginDoc();
        // A 612 by 792 page at 72 per inch. The comment's 1728 units to the inch makes 1728 one
        // inch in the draw calls below.
        p->StartPage(612, 792, 72, 72, 0);  // drawing units of 1/1728 inch
        TBitmap bitmap;
        bitmap.SetImage(red);
        // Drawing calls return image numbers counted from 1 in drawing order: bitmap 1, JPEG 2,
        // device-independent bitmap 3.
        EXPECT_EQ(p->DrawBitmap(1728, 1728, 1728, 1728, &bitmap), 1);
        EXPECT_EQ(p->DrawJPEG(1728 * 3, 1728, 3456, 1728, jpeg.data(), static_cast<int>(jpeg.size())), 2);
        const int dib = p->DrawDIBBitmap(1728, 1728 * 3, 1728, 1728, info, bits);
        EXPECT_EQ(dib, 3);
        // A clone places an image already stored and returns the number it was given. A number
        // never returned, or a bitmap without pixels, draws nothing and returns -1.
        EXPECT_EQ(p->DrawBitmapClone(1728 * 3, 1728 * 3, 1728, 1728, dib), dib);
        // Nothing drawn: a number never sent, a bitmap without pixels.
        EXPECT_EQ(p->DrawBitmapClone(0, 0, 1728, 1728, 999), -1);
        TBitmap empty;
        EXPECT_EQ(p->DrawBitmap(0, 0, 1728, 1728, &empty), -1);
        TBitmap greyBitmap;
        greyBitmap.SetImage(grey);
        EXPECT_GT(p->DrawBitmap(1728 * 6, 1728, 1728, 1728, &greyBitmap), 0);
        p->EndPage();
        p->EndDoc();
        p->Free();
        // The order matches the drawings: bitmap, JPEG, device-independent bitmap, clone, grey.
        // The clone has a row of its own because pdfimages lists each placement.
        EXPECT_EQ(ImageEncodings(pdf), c.encodings);
        EXPECT_EQ(ImageEncodings(pdf, 6), c.colours);
        const QImage page = poppler::Render(pdf, 1, 72, Dir / "bitmaps.png");
        // A pixel counts as matching when each channel is within 40, which allows for JPEG loss.
        const auto near = [&page](int x, int y, QColor colour) {
            const QColor seen = page.pixelColor(x, y);
            return std::abs(seen.red() - colour.red()) < 40 && std::abs(seen.green() - colour.green()) < 40 &&
                   std::abs(seen.blue() - colour.blue()) < 40;
        };
        // At 72 dpi an inch is 72 pixels. The bitmap spans 72..144 on both axes, the JPEG 216..360
        // across and 72..144 down, and the grey bitmap 432..504 across. Each probe falls inside
        // one of them.
        EXPECT_TRUE(near(100, 100, Qt::red));
        EXPECT_TRUE(near(250, 100, QColor(0, 160, 0)));
        EXPECT_TRUE(near(470, 110, QColor(90, 90, 90)));
        if (c.quality == pxNoJPEG) {                // JPEG blurs two pixels' rows into each other
            // The small bitmap spans y 216..288, so its bottom row covers 252..288 and its top row
            // 216..252. The clone sits at x 216..288.
            EXPECT_TRUE(near(108, 275, Qt::blue));  // the bottom row of the little bitmap
            EXPECT_TRUE(near(108, 228, Qt::white));
            EXPECT_TRUE(near(252, 275, Qt::blue));  // its clone
        }
        if (n == 1)
            KeepPicture(Dir / "bitmaps.png", "bitmaps-jpeg-dib-clone.png");
    }
}

// Two named forms are recorded on the first page: a metafile watermark and a blue box. The
// watermark goes on all three pages by name, and the box is placed once, stretched.
TEST_F(PdfFeaturesTest, WatermarksGoBelowThePageAndFormsWhereTheyArePlaced)
{
    const String pdf = File("watermark.PDF");
    Pdf->SetFilename(pdf);
    Pdf->BeginDoc();
    Pdf->StartPage(12240, 15840, 1440, 1440, 0);  // the size the watermark takes
    // The watermark's drawing goes between StartWatermark and EndWatermark, after StartPage has
    // given the page size the watermark takes.
    Pdf->StartWatermark("DRAFT");
    TMetafile mark;
    mark.SetWidth(2550);
    mark.SetHeight(3300);
    {
        TMetafileCanvas canvas(&mark);
        canvas.Font()->SetSize(120);
        canvas.Font()->SetColor(clSilver);
        canvas.TextOut(300, 1500, "DRAFT COPY");
    }
    Pdf->DrawMetafile(0, 0, &mark);
    Pdf->EndWatermark();
    // A form of 1440 by 720 units, one inch by half an inch at the page's 1440 per inch.
    Pdf->StartWatermark("BOX", 1440, 720);  // an inch by half an inch
    Pdf->Canvas()->Brush()->SetColor(clBlue);
    // At 96 pixels an inch, 96 by 48 fills the whole one-by-half-inch form.
    Pdf->Canvas()->FillRect(Rect(0, 0, 96, 48));
    Pdf->EndWatermark();
    Pdf->UseWatermark("DRAFT");
    Pdf->DrawMetafile(0, 0, TextMetafile({"PAGE ONE"}).get());
    // Placed one inch in and nine inches down, two inches by one. At 72 dpi that covers x 72..216
    // and y 648..720, so (100,680) is blue and (220,680), just to the right, is white.
    Pdf->UseXFormEx("BOX", 1440, 1440 * 9, 2880, 1440);  // stretched to two by one inch
    Pdf->EndPage();
    // Later pages name the watermark again without redefining it. Its text must still reach each
    // of them.
    for (const char* text : {"PAGE TWO", "PAGE THREE"}) {
        Pdf->StartPage(12240, 15840, 1440, 1440, 0);
        Pdf->UseWatermark("DRAFT");
        Pdf->DrawMetafile(0, 0, TextMetafile({text}).get());
        Pdf->EndPage();
    }
    Pdf->EndDoc();
    ASSERT_TRUE(pdfcheck::Checks(pdf));
    for (int page = 1; page <= 3; ++page) {
        const std::string text =
                pdfcheck::Words(poppler::Run("pdftotext -raw -f " + std::to_string(page) + " -l " +
                                             std::to_string(page) + " " + poppler::Quoted(pdf) + " -"));
        EXPECT_NE(text.find("DRAFT COPY"), std::string::npos) << text;
    }
    const QImage first = poppler::Render(pdf, 1, 72, Dir / "watermark.png");
    EXPECT_EQ(first.pixelColor(100, 680), QColor(0, 0, 255));  // the form: 72..216, 648..720
    EXPECT_EQ(first.pixelColor(220, 680), QColor(255, 255, 255));
    KeepPicture(Dir / "watermark.png", "watermark-draft-copy.png");
    Keep(pdf, "watermark.PDF");
}

// The fixture's printer writes a two-page input. Each input mode is then checked for page count
// and for the text pdftotext reads on each page.
TEST_F(PdfFeaturesTest, AnInputPdfIsAppendedToOrServesAsWatermark)
{
    const String input = File("input.PDF");
    Pdf->SetFilename(input);
    Pdf->BeginDoc();
    LetterPage({"INPUT ONE"});
    LetterPage({"INPUT TWO"});
    Pdf->EndDoc();

    struct {
        TPXInputfileMode mode;
        int pages;
        std::vector<std::string> texts;  // what each page holds
    } cases[] = {
            {pwAppendToInput, 5, {"INPUT ONE", "INPUT TWO", "OURS 1", "OURS 2", "OURS 3"}},
            {pxUseInputAsWatermark, 3, {"INPUT ONE OURS 1", "INPUT TWO OURS 2", "INPUT TWO OURS 3"}},
            {pxConvertInputToWatermark, 3, {"OURS 1", "INPUT ONE OURS 2", "OURS 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const String pdf = File("with-input" + std::to_string(c.mode) + ".PDF");
        TPXPDFPrinter* p = new TPXPDFPrinter(nullptr);
        p->SetFilename(pdf);
        p->SetInputFile(input);
        p->SetInputfileMode(c.mode);
        p->BeginDoc();
        EXPECT_EQ(p->InputPageCount(), 2);
        for (int page = 1; page <= 3; ++page) {
            p->StartPage(12240, 15840, 1440, 1440, 0);
            if (c.mode == pxConvertInputToWatermark && page == 2)
                p->UsePDFWatermark(1);
            // The input has only two pages, so asking for page 3 must add nothing, in every mode.
            p->UsePDFWatermark(3);  // no such input page: nothing
            auto metafile = std::make_unique<TMetafile>();
            metafile->SetWidth(2550);
            metafile->SetHeight(3300);
            {
                TMetafileCanvas canvas(metafile.get());
                canvas.Font()->SetSize(36);
                // Drawn five inches in, to the right of the input's text at one inch, so pdftotext
                // reads the input's words first.
                canvas.TextOut(1500, 300, "OURS " + std::to_string(page));  // beside the input's text
            }
            p->DrawMetafile(0, 0, metafile.get());
            p->EndPage();
        }
        p->EndDoc();
        p->Free();
        EXPECT_EQ(pdfcheck::PageCount(pdf), c.pages);
        EXPECT_TRUE(pdfcheck::Checks(pdf));
        for (size_t i = 0; i < c.texts.size(); ++i) {
            const std::string page = std::to_string(i + 1);
            EXPECT_EQ(pdfcheck::Words(poppler::Run("pdftotext -f " + page + " -l " + page + " " +
                                                   poppler::Quoted(pdf) + " -")),
                      c.texts[i]);
        }
    }
    poppler::Render(File("with-input3.PDF"), 3, 60, Dir / "input-watermark.png");
    KeepPicture(Dir / "input-watermark.png", "input-pdf-as-watermark-page3.png");
}

// A descendant that takes the PDF into memory.
class TMemoryPdf : public TPXPDFPrinter {
public:
    // The stream belongs to the caller and must outlive the printer. The memory test frees the
    // printer before reading the stream.
    explicit TMemoryPdf(TMemoryStream* Stream) : TPXPDFPrinter(nullptr) { SetMemoryStream(Stream); }
};

// The lines of a poppler tool's table after its two header lines, each split at blanks.
std::vector<std::vector<std::string>> TableRows(const std::string& Listing)
{
    // The first two lines, header and dashes, are skipped. Each row is split at whitespace, so a
    // column holding blanks spreads over several fields. Callers therefore index some columns from
    // the end.
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(Listing);
    std::string line;
    for (int n = 0; std::getline(lines, line); ++n) {
        if (n < 2)
            continue;
        std::istringstream fields(line);
        rows.emplace_back(std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>());
    }
    return rows;
}

// Six pages of two sizes share one font and draw the same bitmap. Both must be stored once, and
// the text must sit an inch from the top-left on either size.
TEST_F(PdfFeaturesTest, PagesShareOneFontSubsetAndAPictureDrawnAgainIsStoredOnce)
{
    const String pdf = File("shared.PDF");
    Pdf->SetFilename(pdf);
    Pdf->BeginDoc();
    TBitmap stamp;
    stamp.SetImage(Filled(26, 300, Qt::red));
    // Letter and 10.5 by 14 inch pages in turn, each with its own text and the stamp.
    const int pages = 6;
    for (int page = 1; page <= pages; ++page) {
        const bool tall = page % 2 == 0;
        Pdf->StartPage(tall ? 15120 : 12240, tall ? 20160 : 15840, 1440, 1440, 0);
        Pdf->DrawMetafile(0, 0, TextMetafile({"PAGE " + std::to_string(page) + " OF 1099"}).get());
        // The returned number counts placements, 1 to 6, while pdfimages is expected to show one
        // stored object behind them all.
        EXPECT_EQ(Pdf->DrawBitmap(100, 385000, 6500, 75000, &stamp), page);
        Pdf->EndPage();
    }
    Pdf->EndDoc();
    EXPECT_TRUE(pdfcheck::Checks(pdf));

    // One embedded subset of the one font, for all pages.
    const auto fonts = TableRows(poppler::Run("pdffonts " + poppler::Quoted(pdf)));
    ASSERT_EQ(fonts.size(), 1u) << poppler::Run("pdffonts " + poppler::Quoted(pdf));
    // A subset, by its tag in the font's name: embedded, subset, with its Unicode.
    const std::vector<std::string>& font = fonts[0];
    EXPECT_TRUE(std::regex_match(font.at(0), std::regex("[A-Z]{6}\\+LiberationSans"))) << font.at(0);
    // Counting from the end of a pdffonts row: emb, sub, uni, object number, generation. So end−5
    // up to end−2 picks emb, sub and uni, whatever the font's name and type hold.
    EXPECT_EQ(std::vector<std::string>(font.end() - 5, font.end() - 2),
              (std::vector<std::string> {"yes", "yes", "yes"}));
    // The stamp on every page, every time the same stored image (its object number).
    const auto images = TableRows(poppler::Run("pdfimages -list " + poppler::Quoted(pdf)));
    ASSERT_EQ(images.size(), static_cast<size_t>(pages));
    // Index 10 is pdfimages' object-number column. The same number on every row means one stored
    // image.
    for (const auto& image : images)
        EXPECT_EQ(image.at(10), images[0].at(10));
    // Each page's text where the metafile put it, whatever the page's size: an inch
    // from the left, its cell's top an inch from the top.
    const std::vector<poppler::Word> words = poppler::Words(pdf);
    for (int page = 1; page <= pages; ++page) {
        const auto word = std::find_if(words.begin(), words.end(), [page](const poppler::Word& w) {
            return w.Page == page && w.Text == "PAGE";
        });
        ASSERT_NE(word, words.end()) << page;
        // The word starts one inch, 72 points, from the left. Its box runs from 72 to about 85
        // points down on both page sizes.
        EXPECT_NEAR(word->XMin, 72, 2) << page;
        EXPECT_NEAR(word->YMin, 72, 4) << page;
        EXPECT_NEAR(word->YMax, 85, 2) << page;
        EXPECT_NE(poppler::Text(pdf, page).find("PAGE " + std::to_string(page) + " OF 1099"),
                  std::string::npos);
    }
    EXPECT_EQ(poppler::PageSizes(pdf)[1], "756 x 1008 pts");
}

// A hundred pages, each with its own picture colour. Each page's image and text must be its own,
// including pages around 64 to 66.
TEST_F(PdfFeaturesTest, EachOfAHundredMetafilePagesKeepsItsOwnResources)
{
    // A picture of its own on every page makes each page's resources differ:
    // more of them than the writer remembers to write alike ones once.
    const String pdf = File("resources.PDF");
    Pdf->SetFilename(pdf);
    Pdf->BeginDoc();
    const int pages = 100;
    for (int page = 1; page <= pages; ++page) {
        TMetafile metafile;
        metafile.SetWidth(2550);
        metafile.SetHeight(3300);
        {
            TMetafileCanvas canvas(&metafile);
            canvas.Font()->SetName("Liberation Sans");
            canvas.Font()->SetSize(36);
            canvas.TextOut(300, 300, "RESOURCES " + std::to_string(page));
            // The colour (page, 0, 255−page) differs on every page from 1 to 100. The square
            // covers one to two inches across and two to three inches down, so at 72 dpi its
            // middle is (108, 180).
            canvas.Painter()->drawImage(QRect(300, 600, 300, 300), Filled(4, 4, QColor(page, 0, 255 - page)));
        }
        Pdf->StartPage(12240, 15840, 1440, 1440, 0);
        Pdf->DrawMetafile(0, 0, &metafile);
        Pdf->EndPage();
    }
    Pdf->EndDoc();
    ASSERT_FALSE(Pdf->Error());
    EXPECT_TRUE(pdfcheck::Checks(pdf));
    EXPECT_FALSE(mupdf::Complains(mupdf::Said(pdf)));
    // Each page its own text and its own picture, in its own colour.
    const auto images = TableRows(poppler::Run("pdfimages -list " + poppler::Quoted(pdf)));
    ASSERT_EQ(images.size(), static_cast<size_t>(pages));
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        // Column 0 of pdfimages is the page number, so each page has exactly one image, in page
        // order.
        EXPECT_EQ(images[static_cast<size_t>(page - 1)].at(0), std::to_string(page));
        EXPECT_EQ(pdfcheck::Words(poppler::Text(pdf, page)), "RESOURCES " + std::to_string(page));
    }
    for (int page : {1, 64, 65, 66, pages}) {
        SCOPED_TRACE(page);
        const QImage rendered = poppler::Render(pdf, page, 72, File("resources.png"));
        ASSERT_FALSE(rendered.isNull());
        // The picture's middle, within what the picture's coding changes.
        const QColor middle = rendered.pixelColor(108, 180);
        EXPECT_NEAR(middle.red(), page, 4);
        EXPECT_NEAR(middle.green(), 0, 4);
        EXPECT_NEAR(middle.blue(), 255 - page, 4);
    }
}

// A face, a mathematical letter and a private-plane character, drawn through Qt on two pages. The
// first two must come back from the text layer on both pages; the third must be reported once for
// the document.
TEST_F(PdfFeaturesTest, TextBeyondU0000FFFFKeepsItsUnicodeAndACharacterNoFontDrawsIsTold)
{
    // Drawn through the canvas's painter, as Qt code records a metafile: a face, a
    // mathematical letter, and a character of a private plane that no font has.
    TMetafile metafile;
    metafile.SetWidth(2550);
    metafile.SetHeight(3300);
    {
        TMetafileCanvas canvas(&metafile);
        QFont font("DejaVu Sans");
        font.setPixelSize(100);
        canvas.Painter()->setFont(font);
        canvas.Painter()->drawText(300, 300,
                                   QString::fromUcs4(U"FACE \U0001F600 LETTER \U0001D400 NONE \U0010FFFD"));
    }
    const String pdf = File("wide.PDF");
    std::vector<String> messages;
    // Collects every OnError message. The test expects exactly one over both pages.
    Pdf->OnError = [&messages](TObject*, int, const String& Text) { messages.push_back(Text); };
    Pdf->SetFilename(pdf);
    Pdf->BeginDoc();
    for (int page = 0; page < 2; ++page) {
        Pdf->StartPage(12240, 15840, 1440, 1440, 0);
        Pdf->DrawMetafile(0, 0, &metafile);
        Pdf->EndPage();
    }
    Pdf->EndDoc();
    EXPECT_TRUE(pdfcheck::Checks(pdf));
    // pdftotext gives back the characters beyond U+FFFF, on both pages.
    const std::string text = pdfcheck::RawText(pdf);
    // The needle is the line's first two characters beyond U+FFFF, in UTF-8. The private-plane
    // character is left out because nothing draws it.
    for (const char* wide : {"FACE \xF0\x9F\x98\x80 LETTER \xF0\x9D\x90\x80"}) {
        const size_t first = text.find(wide);
        EXPECT_NE(first, std::string::npos) << text;
        // A second match after the first is the copy on page 2.
        EXPECT_NE(text.find(wide, first + 1), std::string::npos) << text;
    }
    // The character no font draws is told once.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "No installed font can draw U+10FFFD"), 1)
            << messages.size();
    EXPECT_EQ(messages.size(), 1u);
    Keep(pdf, "beyond-u-ffff.PDF");
}

TEST_F(PdfFeaturesTest, TheFinishedPdfInMemory)
{
    TMemoryStream stream;
    TMemoryPdf* pdf = new TMemoryPdf(&stream);
    // The finished PDF goes to the stream given at construction. BeginDoc is called without a file
    // name.
    pdf->SetInMemoryMode(true);
    pdf->BeginDoc();  // a memory stream needs no file name
    pdf->StartPage(12240, 15840, 1440, 1440, 0);
    pdf->DrawMetafile(0, 0, TextMetafile({"IN MEMORY"}).get());
    pdf->EndPage();
    pdf->EndDoc();
    // Freed before the stream is read, so the stream is read only after the printer is gone.
    pdf->Free();
    ASSERT_GT(stream.Size(), 100);
    stream.SaveToFile(File("memory.PDF"));
    EXPECT_EQ(Dir.Read("memory.PDF").substr(0, 5), "%PDF-");
    EXPECT_TRUE(pdfcheck::Checks(File("memory.PDF")));
    EXPECT_NE(pdfcheck::RawText(File("memory.PDF")).find("IN MEMORY"), std::string::npos);
    // Only the copy saved here is in the directory: the printer wrote no file of its own.
    EXPECT_EQ(ListFiles(Dir.Path(), "*"), std::vector<String> {"memory.PDF"});
}

// Text and a black square drawn on the printer's canvas, with pixel units and with page units.
// Both must be in place once the page ends.
TEST_F(PdfFeaturesTest, TheRecordingCanvasIsDrawnAtTheEndOfThePage)
{
    for (bool pageUnits : {false, true}) {
        const String pdf = File(pageUnits ? "canvas-units.PDF" : "canvas.PDF");
        TPXPDFPrinter* p = new TPXPDFPrinter(nullptr);
        p->SetFilename(pdf);
        p->SetGraphicDriverMode(pageUnits ? pxSetCanvasResolution : 0);
        p->BeginDoc();
        p->StartPage(12240, 15840, 1440, 1440, 0);
        // An inch in from the top left: 96 pixels, or 1440 of the page's units.
        const int inch = pageUnits ? 1440 : 96;
        p->Canvas()->Font()->SetSize(24);
        p->Canvas()->TextOut(inch, inch, "ON THE CANVAS");
        p->Canvas()->Brush()->SetStyle(bsSolid);
        p->Canvas()->Brush()->SetColor(clBlack);
        p->Canvas()->FillRect(Rect(inch, 3 * inch, 2 * inch, 4 * inch));
        p->EndPage();
        p->EndDoc();
        p->Free();
        EXPECT_NE(pdfcheck::RawText(pdf).find("ON THE CANVAS"), std::string::npos);
        const QImage page = poppler::Render(pdf, 1, 72, Dir / "canvas.png");
        EXPECT_LT(qGray(page.pixel(108, 252)), 64) << pageUnits;
        EXPECT_GT(qGray(page.pixel(60, 252)), 192) << pageUnits;
        EXPECT_GT(qGray(page.pixel(150, 252)), 192) << pageUnits;
    }
}

// Captures the process launcher, the watermark event, debug metafiles and font messages. The test
// checks each event's page numbers, the opened file and the reported fonts against pdffonts.
TEST_F(PdfFeaturesTest, EventsDebugFilesFontsAndLaunching)
{
    // Records every ShellOpen instead of starting a program. With auto launch on, EndDoc is
    // expected to open the finished PDF once.
    struct TRecordingLauncher : TProcessLauncher {
        int Run(const String&, const std::vector<String>&, bool) override { return 0; }
        bool ShellOpen(const String& Target) override
        {
            Opened.push_back(Target);
            return true;
        }
        std::vector<String> Opened;
    } launcher;
    // SetLauncher returns the launcher it replaced, which is restored once the document is done.
    TProcessLauncher* previous = SetLauncher(&launcher);
    const String pdf = File("events.PDF");
    std::vector<String> messages;
    std::vector<int> watermarkPages;
    auto shared = TextMetafile({"SHARED MARK"});
    Pdf->SetFilename(pdf);
    Pdf->SetAutoLaunch(true);
    Pdf->SetDebugMode(true);
    Pdf->SetDebugMetafilePath(Dir / "debug");
    // With pxOnEmbedFonts, each embedded font is reported through OnError as "Embedded font "
    // followed by its name.
    Pdf->SetExtraMessages(pxOnEmbedFonts);
    Pdf->OnError = [&](TObject*, int, const String& Text) { messages.push_back(Text); };
    // Called once for each page with that page's number, 1 and then 2.
    Pdf->OnReadWatermarkMeta = [&](TObject*, int Page, TMetafile*& Metafile, String&) {
        watermarkPages.push_back(Page);
        Metafile = shared.get();  // the same one each time: made once, placed on each page
    };
    Pdf->BeginDoc();
    LetterPage({"FIRST"});
    LetterPage({"SECOND"});
    Pdf->EndDoc();
    SetLauncher(previous);

    EXPECT_EQ(watermarkPages, (std::vector<int> {1, 2}));
    EXPECT_EQ(launcher.Opened, std::vector<String> {pdf});
    const std::string text = pdfcheck::RawText(pdf);
    size_t marks = 0;
    for (size_t at = text.find("SHARED MARK"); at != std::string::npos; at = text.find("SHARED MARK", at + 1))
        ++marks;
    EXPECT_EQ(marks, 2u);
    // Debug copies of the page metafiles, each reported.
    EXPECT_TRUE(FileExists(Dir / "debug/Page1.EMF"));
    EXPECT_TRUE(FileExists(Dir / "debug/Page2.EMF"));
    EXPECT_NE(std::find(messages.begin(), messages.end(), "Wrote debug file:" + Dir / "debug/Page2.EMF"),
              messages.end());
    // The embedded fonts, as pdffonts sees them.
    const std::string fonts = poppler::Run("pdffonts " + poppler::Quoted(pdf));
    int reported = 0;
    for (const String& message : messages)
        if (message.rfind("Embedded font ", 0) == 0) {
            ++reported;
            // 14 is the length of "Embedded font ". The rest of the message must appear in
            // pdffonts' listing.
            EXPECT_NE(fonts.find(message.substr(14)), std::string::npos) << message << "\n" << fonts;
        }
    EXPECT_GT(reported, 0);
}

// A two-page input with a link is built first. Then 18 documents cover every pairing of
// encryption, compression and encoding, each with its own mix of pages, thumbnails and appended
// input, and each is read back whole.
TEST_F(PdfFeaturesTest, DocumentsOfEveryKindOfPageUnderEveryCodingAndEncryptionReadBackWhole)
{
    // An input of two pages, the first with a link, appended to some of the documents.
    const String input = File("input.PDF");
    Pdf->SetFilename(input);
    Pdf->BeginDoc();
    LetterPage({"INPUT ONE"});
    Pdf->SetLinkArea("https://www.irs.gov/", Rect(34560, 34560, 34560 * 3, 34560 * 2));
    LetterPage({"INPUT TWO"});
    Pdf->EndDoc();
    const std::string jpeg = JpegOf(Filled(64, 32, QColor(0, 160, 0)), 90);
    TBitmap bitmap;
    bitmap.SetImage(Filled(40, 20, QColor(0, 0, 200)));
    int n = 0;
    for (const bool encrypted : {false, true})
        for (int compress : {pxCompressNone, pxCompressFlate, pxCompressRunlength})
            for (int encode : {pxEncodeNone, pxASCII85Encode, pxASCIIHexEncode}) {
                // Each document its own mix: 2 to 5 pages of ours, thumbnails in every
                // other, the input appended in every third.
                ++n;
                // n runs from 1 to 18. For example, n = 1 gives 3 pages without thumbnails and
                // without the input; n = 6 gives 4 pages with thumbnails and the input appended.
                const int pages = 2 + n % 4;
                const bool thumbnails = n % 2 == 0;
                const bool appended = n % 3 == 0;
                const std::string name = "mix" + std::to_string(n) + ".PDF";
                SCOPED_TRACE(name + (encrypted ? " encrypted" : "") + " compress " +
                             std::to_string(compress) + " encode " + std::to_string(encode) + " pages " +
                             std::to_string(pages) + (thumbnails ? " thumbnails" : "") +
                             (appended ? " appended" : ""));
                TPXPDFPrinter* pdf = new TPXPDFPrinter(nullptr);
                pdf->SetFilename(File(name));
                pdf->SetCompressStreamMethod(static_cast<TPXCompressStreamMethod>(compress));
                pdf->SetEncodeStreamMethod(static_cast<TPXEncodeStreamMethod>(encode));
                if (encrypted) {
                    pdf->SetEncryption(pxEncryptFile | pxEnablePrinting);
                    pdf->SetUserPassword("reader");
                    pdf->SetOwnerPassword("office");
                }
                pdf->SetCreateThumbnails(thumbnails);
                if (appended) {
                    pdf->SetInputFile(input);
                    pdf->SetInputfileMode(pwAppendToInput);
                }
                pdf->Info()->Author = "Mix " + std::to_string(n);
                pdf->BeginDoc();
                pdf->StartPage(12240, 15840, 1440, 1440, 0);
                // The box form is recorded on the first page before anything is drawn there. The
                // loop therefore starts page 1 outside itself and starts only later pages.
                pdf->StartWatermark("BOX", 1440, 720);
                pdf->Canvas()->Brush()->SetColor(clBlue);
                pdf->Canvas()->FillRect(Rect(0, 0, 96, 48));
                pdf->EndWatermark();
                std::string expected = appended ? "INPUT ONE INPUT TWO" : "";
                for (int page = 1; page <= pages; ++page) {
                    if (page > 1)
                        pdf->StartPage(12240, 15840, 1440, 1440, 0);
                    const String text = "PAGE " + std::to_string(page);
                    pdf->DrawMetafile(0, 0, TextMetafile({text}).get());
                    // Pages of their own kinds: a bitmap, JPEG data, a watermark.
                    if (page % 3 == 1)
                        pdf->DrawTGraphic(34560, 34560 * 5, 34560, 17280, &bitmap);
                    else if (page % 3 == 2)
                        pdf->DrawJPEG(34560, 34560 * 5, 34560, 17280, jpeg.data(),
                                      static_cast<int>(jpeg.size()));
                    else
                        pdf->UseWatermark("BOX");
                    pdf->SetOutline(text);
                    pdf->SetBookmark("page" + std::to_string(page), 0, 0);
                    pdf->EndPage();
                    // A link to the page just ended.
                    pdf->SetLinkArea("page1", Rect(34560, 34560 * 2, 34560 * 3, 34560 * 3));
                    expected += (expected.empty() ? "" : " ") + text;
                }
                pdf->EndDoc();
                EXPECT_FALSE(pdf->Error());
                pdf->Free();

                const std::string pdfFile = File(name);
                EXPECT_TRUE(pdfcheck::Checks(pdfFile, encrypted ? "reader" : ""));
                EXPECT_EQ(pdfcheck::Info(pdfFile, "Encrypted:", encrypted ? "-upw reader " : ""),
                          encrypted ? "yes (print:yes copy:no change:no addNotes:no algorithm:AES-256)"
                                    : "no");
                const std::string plain = File("plain-" + name);
                // Decrypts, or copies, so that the JSON, outline and destination reads below work
                // the same whether or not the document was encrypted.
                poppler::Run("qpdf --password=reader --decrypt " + poppler::Quoted(pdfFile) + " " +
                             poppler::Quoted(plain));
                EXPECT_TRUE(pdfcheck::Checks(plain));
                // mupdf decrypts every object listed in use without a word.
                const std::string cleaned = poppler::Run(
                        "mutool clean -D " + std::string(encrypted ? "-p reader " : "") +
                                poppler::Quoted(pdfFile) + " " + poppler::Quoted(File("cleaned-" + name)),
                        true);
                EXPECT_FALSE(mupdf::Complains(cleaned)) << cleaned;
                EXPECT_EQ(pdfcheck::Words(pdfcheck::RawText(plain)), expected);
                EXPECT_EQ(pdfcheck::Info(plain, "Author:"), "Mix " + std::to_string(n));
                const int all = pages + (appended ? 2 : 0);
                EXPECT_EQ(pdfcheck::PageCount(plain), all);
                const std::string objects = pdfcheck::Json(plain, "qpdf");
                EXPECT_EQ(Occurrences(objects, "\"/Thumb\""), thumbnails ? static_cast<size_t>(pages) : 0u);
                EXPECT_EQ(Occurrences(objects, "\"/Subtype\": \"/Link\""),
                          static_cast<size_t>(pages) + (appended ? 1 : 0));
                EXPECT_EQ(Occurrences(pdfcheck::Json(plain, "outlines"), "\"title\""),
                          static_cast<size_t>(pages));
                const std::string dests = poppler::Run("pdfinfo -dests " + poppler::Quoted(plain));
                // The last page's bookmark must lead to the last page of the whole file, counting
                // the two appended input pages.
                EXPECT_NE(dests.find(std::to_string(all) + " [ XYZ    0  792 null      ] \"page" +
                                     std::to_string(pages) + "\""),
                          std::string::npos)
                        << dests;
                // The pictures where they were drawn on their pages.
                for (int page = 1; page <= std::min(pages, 3); ++page) {
                    // Appended input pages come first, so our page p is page p+2 of the file.
                    const QImage shown =
                            poppler::Render(plain, page + (appended ? 2 : 0), 72, Dir / "mix.png");
                    const QColor colour = page == 1   ? QColor(0, 0, 200)
                                          : page == 2 ? QColor(0, 160, 0)
                                                      : Qt::blue;
                    const QPoint at = page == 3 ? QPoint(100, 50) : QPoint(100, 380);
                    const QColor seen = shown.pixelColor(at);
                    // The summed channel difference must stay within 24, which allows for JPEG
                    // loss on page 2.
                    EXPECT_LE(std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green()) +
                                      std::abs(seen.blue() - colour.blue()),
                              24)
                            << "page " << page << " " << seen.name().toStdString();
                }
            }
}

// 601 Flate-compressed pages with thumbnails. There must be one font, text and ink on the sampled
// pages, and a single whole cross-reference section.
TEST_F(PdfFeaturesTest, ADocumentOfMorePagesThanAreReadAtATimeKeepsOneFontEveryTextAndEveryThumbnail)
{
    const String pdf = File("long.PDF");
    Pdf->SetFilename(pdf);
    Pdf->SetCompressStreamMethod(pxCompressFlate);
    Pdf->SetCreateThumbnails(true);
    Pdf->BeginDoc();
    const int pages = 601;
    for (int page = 1; page <= pages; ++page) {
        Pdf->StartPage(12240, 15840, 1440, 1440, 0);
        Pdf->DrawMetafile(0, 0, TextMetafile({"LONG PAGE " + std::to_string(page)}).get());
        // Big enough to leave its mark on the thumbnail.
        Pdf->DrawMetafile(0, 0, TextMetafile({"", "W"}, 300).get());
        Pdf->EndPage();
    }
    Pdf->EndDoc();
    ASSERT_FALSE(Pdf->Error());
    EXPECT_TRUE(pdfcheck::Checks(pdf));
    EXPECT_EQ(pdfcheck::PageCount(pdf), pages);
    const std::vector<std::vector<std::string>> fonts =
            TableRows(poppler::Run("pdffonts " + poppler::Quoted(pdf)));
    // One row in pdffonts: one subset of the font, shared by all 601 pages.
    EXPECT_EQ(fonts.size(), 1u) << poppler::Run("pdffonts " + poppler::Quoted(pdf));
    EXPECT_EQ(Occurrences(pdfcheck::Json(pdf, "qpdf"), "\"/Thumb\""), static_cast<size_t>(pages));
    for (int page : {1, 100, 101, 500, 501, pages}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(pdfcheck::Words(poppler::Text(pdf, page)), "LONG PAGE " + std::to_string(page) + " W");
        EXPECT_GT(DarkThumbnailPixels(pdf, page), 20);
    }
    // The thumbnails written, one cross-reference section lists every object,
    // its free list whole, and leads to no other: mupdf reads it without a word.
    const std::string said = mupdf::Said(pdf);
    EXPECT_NE(said.find("Pages: " + std::to_string(pages)), std::string::npos);
    EXPECT_NE(said.find("LONG PAGE " + std::to_string(pages)), std::string::npos);
    EXPECT_FALSE(mupdf::Complains(said)) << said.substr(0, 2000);
    EXPECT_TRUE(mupdf::FreeListWhole(pdf));
    // No /Prev in the trailer: no earlier cross-reference section to chain to.
    EXPECT_EQ(poppler::Run("mutool show " + poppler::Quoted(pdf) + " trailer").find("/Prev"),
              std::string::npos);
}

}  // namespace
