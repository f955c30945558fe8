// The PDF export component's side of the engine binding, against an engine
// library that records the calls: the values after construction, the calls
// and records of a document, the error flag of a refused begin, and the
// messages of a library that is missing, not compatible or in use.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "platform/pdf/pxpdfbinding.h"
#include "platform/pdf/pxpdfr2.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/dynlib.h"
#include "platform/rtl/fileops.h"
#include "platform/vcl/graphics/bitmap.h"
#include "platform/vcl/graphics/metafile.h"
#include "platform/vcl/qt/qapp.h"
#include "tests/pdf/pdfreaders.h"

namespace {

// The recording engine's log, as lines.
std::vector<std::string> EngineCalls()
{
    // The fake library is opened afresh for each read. The log string is copied into the stream
    // before DynLibClose, so the lines never point into a module that has been unloaded.
    void* module = DynLibOpen(ProgramDir() + "libpxpdf_fake.so");
    const auto log = reinterpret_cast<const char* (*)()>(DynLibSymbol(module, "FakeEngineLog"));
    std::vector<std::string> lines;
    std::istringstream in(log());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    DynLibClose(module);
    return lines;
}

// Starts a new log; the engine answers 1 to action Failing.
void ResetEngine(int Failing = 0)
{
    void* module = DynLibOpen(ProgramDir() + "libpxpdf_fake.so");
    // FakeEngineReset both empties the log and sets which action gets the answer 1. Tests that
    // reset part-way through therefore see only the calls made after that point.
    reinterpret_cast<void (*)(int)>(DynLibSymbol(module, "FakeEngineReset"))(Failing);
    DynLibClose(module);
}

class PdfProtocolTest : public ::testing::Test {
protected:
    // The order matters: the Qt application exists first, then the library name points at the
    // recording engine, which is loaded and given an empty log before the printer is made.
    void SetUp() override
    {
        EnsureQApplication();
        SetPdfEngineLibraryName("libpxpdf_fake.so");
        LoadPdfEngine(PdfEngineLibraryName());
        ResetEngine();
        Pdf = new TPXPDFPrinter(nullptr);
    }
    void TearDown() override
    {
        Pdf->Free();
        // Several tests switch the library name, so it is set back here after every test.
        SetPdfEngineLibraryName("libpxpdf10a.so");
    }

    TPXPDFPrinter* Pdf = nullptr;
};

TEST_F(PdfProtocolTest, ValuesAfterConstruction)
{
    EXPECT_EQ(Pdf->Filename(), "");
    EXPECT_EQ(Pdf->CanvasReference(), pxrefScreen);
    EXPECT_FALSE(Pdf->AutoLaunch());
    EXPECT_EQ(Pdf->EncodeStreamMethod(), pxEncodeNone);
    EXPECT_EQ(Pdf->CompressStreamMethod(), pxCompressNone);
    EXPECT_EQ(Pdf->Info()->Producer, "PXTools");
    // Both dates start as today's date, which Date() returns.
    EXPECT_EQ(Pdf->Info()->CreationDate, Date());
    EXPECT_EQ(Pdf->Info()->ModificationDate, Date());
    for (const String& text :
         {Pdf->Info()->Author, Pdf->Info()->Title, Pdf->Info()->Subject, Pdf->Info()->Keywords,
          Pdf->UserPassword(), Pdf->OwnerPassword(), Pdf->InputFile(), Pdf->DebugMetafilePath()})
        EXPECT_EQ(text, "");
    for (bool flag : {Pdf->CreateThumbnails(), Pdf->CreateOutlines(), Pdf->ConvertJPEGData(),
                      Pdf->FastCompress(), Pdf->InMemoryMode(), Pdf->DebugMode()})
        EXPECT_FALSE(flag);
    EXPECT_EQ(Pdf->GraphicDriverMode(), 0);
    EXPECT_EQ(Pdf->ExcludedFonts()->Count(), 0);
    EXPECT_EQ(Pdf->PageMode(), pwUseNone);
    EXPECT_EQ(Pdf->FontMode(), pxUseTrueTypeFonts);
    EXPECT_EQ(Pdf->Encryption(), 0);
    EXPECT_EQ(Pdf->JPEGQuality(), pxNoJPEG);
    EXPECT_EQ(Pdf->ExtraMessages(), 0);
    EXPECT_EQ(Pdf->InputfileMode(), pwIgnoreInput);
    EXPECT_EQ(Pdf->PDFReadMode(), pxpdfStandard);
    // No event handler is assigned yet, so each one tests false.
    EXPECT_FALSE(Pdf->BeforeBeginDoc || Pdf->AfterBeginDoc || Pdf->BeforeEndDoc || Pdf->AfterEndDoc ||
                 Pdf->OnError || Pdf->OnUpdateGauge || Pdf->OnReadWatermarkMeta);
    EXPECT_EQ(Pdf->ClassName(), "TPXPDFPrinter");
    EXPECT_TRUE(Pdf->InheritsFrom("TPXCustomPDFExport"));

    TPXPDFPagesImport import(nullptr);
    EXPECT_EQ(import.BitmapResolution, 200);
    EXPECT_EQ(import.ToPage, 0);

    // Info copies only from its own kind.
    TPXPDFExportInfo other;
    other.Author = "A. Clerk";
    other.CreationDate = 39797;
    // SetInfo copies every field of the other info, including its empty Producer, which replaces
    // "PXTools".
    Pdf->SetInfo(&other);
    EXPECT_EQ(Pdf->Info()->Author, "A. Clerk");
    EXPECT_EQ(Pdf->Info()->CreationDate, 39797);
    EXPECT_EQ(Pdf->Info()->Producer, "");
    // Assign is given the printer rather than an info, so Info keeps the author it already had.
    Pdf->Info()->Assign(Pdf);
    EXPECT_EQ(Pdf->Info()->Author, "A. Clerk");
}

TEST_F(PdfProtocolTest, ADocumentIsTheEngineCallsInTheirOrder)
{
    std::vector<std::string> events;
    Pdf->SetFilename("/tmp/out.PDF");
    Pdf->Info()->Author = "A. Clerk";
    // EncodeDate(2008, 12, 15) is written as "D:20081215" in both S2 and S3.
    Pdf->Info()->CreationDate = Pdf->Info()->ModificationDate = EncodeDate(2008, 12, 15);
    Pdf->Info()->Title = "Copy B";
    Pdf->SetCompressStreamMethod(pxCompressFlate);
    Pdf->SetEncryption(pxEncryptFile | pxEnablePrinting);
    Pdf->SetJPEGQuality(pxJPEG_75);
    Pdf->SetGraphicDriverMode(pxLazyTextOutAPI | pxUseClipping | pxSetCanvasResolution);
    Pdf->SetExtraMessages(pxOnEmbedFonts);
    Pdf->SetCreateThumbnails(true);
    Pdf->ExcludedFonts()->Add("Arial");
    Pdf->ExcludedFonts()->Add("Symbol");
    Pdf->SetUserPassword("user");
    Pdf->SetOwnerPassword("owner");
    Pdf->BeforeBeginDoc = [&](TObject*) { events.push_back("BeforeBeginDoc"); };
    Pdf->AfterBeginDoc = [&](TObject*) { events.push_back("AfterBeginDoc"); };
    Pdf->BeforeEndDoc = [&](TObject*) { events.push_back("BeforeEndDoc"); };
    Pdf->AfterEndDoc = [&](TObject*) { events.push_back("AfterEndDoc"); };
    Pdf->OnUpdateGauge = [&](TObject*, int Position) {
        events.push_back("Gauge " + std::to_string(Position));
    };
    Pdf->BeginDoc();
    Pdf->StartPage(15120, 20160, 1440, 0, 0);
    TBitmap bitmap;
    bitmap.SetSize(4, 4);
    // Traced through the page's factors: x 100 becomes 200 and width 6500 becomes 13000 (times 2),
    // while y 385000 becomes 1155000 and height 75000 becomes 225000 (times 3).
    Pdf->DrawTGraphic(100, 385000, 6500, 75000, &bitmap);
    Pdf->EndPage();
    Pdf->EndDoc();
    EXPECT_EQ(events, (std::vector<std::string> {"Gauge 0", "BeforeBeginDoc", "AfterBeginDoc", "BeforeEndDoc",
                                                 "AfterEndDoc"}));
    // The excluded fonts go as one string in which each name ends with CR LF. Splitting the log on
    // newlines therefore yields "S9=Arial\r", "Symbol\r" and an empty line.
    const std::vector<std::string> expected = {
            "Initialize 0 0 0 1", "I1=0", "I2=1", "I3=0", "I4=0", "I5=0", "I6=0", "I7=3", "I12=4", "I23=3",
            "I9=0", "I8=0", "I21=1", "S1=A. Clerk", "S2=D:20081215", "S3=D:20081215", "S4=PXTools",
            "S5=Copy B", "S6=", "S7=", "S9=Arial\r", "Symbol\r", "", "S11=user", "S10=owner",
            "S12=", "Action 1 /tmp/out.PDF",
            // resolution 0 becomes 72
            "StartPXTPage 15120x20160 at 1440x72 rot 0 value 80000010 thumbs 1", "Action 3",
            // x and width through XPOS (twice here), y and height through YPOS (three times)
            "Action 17 200,1155000 13000x225000 kind 0", "Action 4", "Action 2", "Action 6 /tmp/out.PDF",
            "Action 7", "Finalize 7"};
    EXPECT_EQ(EngineCalls(), expected);
    // When the whole sequence runs without a refusal, the error flag stays clear.
    EXPECT_FALSE(Pdf->Error());
}

TEST_F(PdfProtocolTest, ADocumentWithoutPagesStillBeginsEndsWritesAndReleases)
{
    Pdf->SetFilename("/tmp/none.PDF");
    Pdf->BeginDoc();
    Pdf->EndDoc();
    std::vector<std::string> actions;
    // rfind with a start position of 0 only matches at the front of the string, so this keeps the
    // lines that begin with "Action".
    for (const std::string& call : EngineCalls())
        if (call.rfind("Action", 0) == 0)
            actions.push_back(call);
    EXPECT_EQ(actions, (std::vector<std::string> {"Action 1 /tmp/none.PDF", "Action 2",
                                                  "Action 6 /tmp/none.PDF", "Action 7"}));
}

TEST_F(PdfProtocolTest, ARefusedBeginSetsTheErrorFlagAndLeavesTheDocumentClosed)
{
    // The engine refuses the begin action. BeginDoc throws nothing (ErrorOf gives "") and reports
    // the refusal only through Error().
    ResetEngine(PXPDF_BEGINDOC);
    Pdf->SetFilename("/tmp/refused.PDF");
    EXPECT_EQ(pdfcheck::ErrorOf([this] { Pdf->BeginDoc(); }), "");
    EXPECT_TRUE(Pdf->Error());
    TBitmap bitmap;
    bitmap.SetSize(2, 2);
    EXPECT_EQ(Pdf->DrawBitmap(0, 0, 10, 10, &bitmap), -1);  // nothing is sent
    EXPECT_EQ(pdfcheck::ErrorOf([this] { Pdf->StartPage(612, 792, 72, 72, 0); }),
              "StartPage is only allowed within StartDoc and EndDoc!");
    Pdf->EndDoc();  // nothing to end
    // The last logged call is still the begin action. So the DrawBitmap, the rejected StartPage
    // and EndDoc sent nothing to the engine.
    EXPECT_EQ(EngineCalls().back(), "Action 1 /tmp/refused.PDF");

    // A write the engine refuses is an error too.
    ResetEngine(PXPDF_WRITEFILE);
    Pdf->BeginDoc();
    EXPECT_FALSE(Pdf->Error());
    Pdf->EndDoc();
    EXPECT_TRUE(Pdf->Error());
}

// Each case gets a printer of its own, so one case's state never leaks into the next.
TEST_F(PdfProtocolTest, ErrorsOfTheComponent)
{
    TMetafile empty;
    struct {
        const char* what;
        std::function<void(TPXPDFPrinter&)> action;
        String message;
    } cases[] = {
            {"no file name", [](TPXPDFPrinter& p) { p.BeginDoc(); },
             "No filename or memory stream was specified!"},
            {"page before the document", [](TPXPDFPrinter& p) { p.StartPage(612, 792, 72, 72, 0); },
             "StartPage is only allowed within StartDoc and EndDoc!"},
            {"page after the document",
             [](TPXPDFPrinter& p) {
                 p.SetFilename("/tmp/x.PDF");
                 p.BeginDoc();
                 p.EndDoc();
                 p.StartPage(612, 792, 72, 72, 0);
             },
             "StartPage is only allowed within StartDoc and EndDoc!"},
            {"an empty metafile outside a page",
             [&](TPXPDFPrinter& p) {
                 p.SetFilename("/tmp/x.PDF");
                 p.BeginDoc();
                 p.DrawMetafile(0, 0, &empty);
             },
             "Invalid Metafile!"},
            {"the library renamed while a document is open",
             [](TPXPDFPrinter& p) {
                 p.SetFilename("/tmp/x.PDF");
                 p.BeginDoc();
                 // Renaming is refused while a document begun by this printer is still open.
                 SetPdfEngineLibraryName("libother.so");
             },
             "DLL is in use. Cannot unload it"},
    };
    for (const auto& c : cases) {
        TPXPDFPrinter* pdf = new TPXPDFPrinter(nullptr);
        EXPECT_EQ(pdfcheck::ErrorOf([&] { c.action(*pdf); }), c.message) << c.what;
        pdf->Free();
    }
    // Two cases free their printer with a document still begun. Even so, no document is left open
    // once every printer is freed.
    EXPECT_EQ(PdfDocumentsOpen(), 0);
}

// Both cases reuse the fixture's printer. After each failed BeginDoc the engine is reported as not
// loaded.
TEST_F(PdfProtocolTest, ALibraryMissingOrLackingAnEntryPointCannotExport)
{
    struct {
        String library;
        String message;
    } cases[] = {
            {"libpxpdf_none.so", "DLL \"libpxpdf_none.so\" was not found. PDF Export is not possible."},
            {"libpxpdf_incomplete.so",
             "DLL \"libpxpdf_incomplete.so\" is not compatible. PDF Export is not possible."},
    };
    for (const auto& c : cases) {
        SetPdfEngineLibraryName(c.library);
        Pdf->SetFilename("/tmp/x.PDF");
        EXPECT_EQ(pdfcheck::ErrorOf([this] { Pdf->BeginDoc(); }), c.message);
        EXPECT_FALSE(PdfEngineLoaded());
    }
}

TEST_F(PdfProtocolTest, PlacementsAndOutlinesCarryTheirRecords)
{
    Pdf->SetFilename("/tmp/x.PDF");
    Pdf->BeginDoc();
    // The watermark is defined before any page is started. Its later UseWatermark record carries
    // the page size 12240x15840.
    Pdf->StartWatermark("wm", 0, 0, 0, 0);  // before any page: the size of none
    Pdf->EndWatermark();
    Pdf->StartPage(12240, 15840, 1440, 1440, 0);
    // The log is emptied here, so the expected list holds only the placement and outline records
    // that follow.
    ResetEngine();
    TMetafile metafile;
    metafile.SetWidth(10);
    metafile.SetHeight(10);
    {
        TMetafileCanvas canvas(&metafile);
        canvas.TextOut(1, 1, "x");
    }
    // The coordinates 10, 20, 30, 40 pass through unchanged, unlike the positions of SetBookmark
    // and SetLinkArea below.
    Pdf->DrawMetafileEx(10, 20, 30, 40, &metafile);  // frames at 300 per inch
    Pdf->SetMetafileRes(96);
    // After SetMetafileRes(96), the resolution in the record is 96,96 and the size is 0x0.
    Pdf->DrawMetafile(0, 0, &metafile);
    Pdf->UseWatermark("wm");
    Pdf->UseXFormEx("form", 1, 2, 3, 4);
    // The bookmark's 10,20 goes through the same factors as DrawTGraphic: x times 2 and y times 3,
    // giving 20,60.
    Pdf->SetBookmark("top", 10, 20);
    // The rectangle's 100 by 200 size becomes 200x600 (width times 2, height times 3), and its
    // corner becomes 20,60.
    Pdf->SetLinkArea("top", Rect(10, 20, 110, 220));
    // SetOutline returns 3, while its record carries the numbers 4/0.
    EXPECT_EQ(Pdf->SetOutline("Recipients"), 3);
    // The position 5,6 becomes 10,18. The record carries 5 with the passed 3 as its second number.
    Pdf->SetOutlineXY("Alden", 5, 6, 3);
    // The command text goes as the record's payload after the action number 16.
    Pdf->Command("0 0 1 rg", 1);
    EXPECT_EQ(Pdf->DrawJPEG(0, 0, 1, 1, "x", 0), -1);  // no data: nothing sent
    const std::vector<std::string> expected = {
            "Action 12 10,20 30x40 res 300,300 '' '' 0/0",
            "Action 12 0,0 0x0 res 96,96 '' '' 0/0",
            "Action 15 0,0 12240x15840 res 0,0 'wm' '' 0/0",
            "Action 15 1,2 3x4 res 1,0 'form' '' 0/0",
            "Action 10 20,60 0x0 res 0,0 'top' '' 0/0",
            "Action 9 20,60 200x600 res 0,0 '' 'top' 0/0",
            "Action 11 0,0 0x0 res 0,0 'Recipients' '' 4/0",
            "Action 11 10,18 0x0 res 0,0 'Alden' '' 5/3",
            "Action 16 1 0 0 1 rg",
    };
    EXPECT_EQ(EngineCalls(), expected);
    // The page and the document are closed only after the log has been checked, so these calls are
    // not part of the expected records.
    Pdf->EndPage();
    Pdf->EndDoc();
}

}  // namespace
