/*
 * Joins a run's page images into one PDF file. LayoutOf picks the file mask, page size and stamp
 * height from the mode and from whether the last form run drew bitmaps. MakePdfFromPages then
 * opens the PDF component and draws each listed file on a page of its own, adding the stamp when
 * there is one, and closes the document. The component lives in a unique_ptr whose deleter calls
 * Free, so it is released when a write check throws as well as after EndDoc. The user is asked
 * about opening the file only after that scope has ended.
 */
#include "printing/pdfmaker.h"

#include <memory>
#include <vector>

#include "app/mainform.h"
#include "platform/pdf/pxpdfr2.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/floattext.h"
#include "platform/rtl/strutils.h"
#include "platform/vcl/dialogs/dialogs.h"
#include "platform/vcl/forms/application.h"
#include "platform/vcl/graphics/bitmap.h"
#include "platform/vcl/graphics/metafile.h"

namespace {

// Pages and boxes in the component's units: pages at 1440 per inch, boxes in
// drawing units (24 to the page's unit).
constexpr int UnitsPerInch = 1440;
// Pattern is the ListFiles mask of the page files. Metafiles chooses DrawMetafile at the page
// origin over a bitmap stretched into the image box. StampTop is the stamp's top in drawing units.
struct TPageLayout {
    String Pattern;
    bool Metafiles;
    int PageWidth, PageHeight;
    int StampTop;
};

// The stamp stands below the page image; only the form pages' metafiles, on
// their taller page, put it lower still.
constexpr int StampTop = 295000, StampTopBelowFormPage = 385000;

// Mode 2 after a PCL run gives WMF*.WMF on 15120 by 20160 units, which is 10.5 by 14 inches at
// 1440, with the stamp at 385000. Mode 1 always gives PRV*.BMP on 11520 by 15840, which is 8 by 11
// inches, whatever BitmapPages holds.
TPageLayout LayoutOf(int Mode)
{
    if (Mode != pkReportBitmaps && !FMain->BitmapPages)
        return {"WMF*.WMF", true, 15120, 20160, Mode == pkFormPages ? StampTopBelowFormPage : StampTop};
    return {Mode == pkReportBitmaps ? "PRV*.BMP" : "BMP*.BMP", false, 11520, 15840, StampTop};
}

constexpr int ImageLeft = 100, ImageTop = 100, ImageWidth = 225000, ImageHeight = 300000;
constexpr int StampLeft = 100, StampWidth = 6500, StampHeight = 75000;

// The stamp picture, or null when the program directory has none.
std::unique_ptr<TBitmap> LoadStamp()
{
    const String name = FMain->ProgramDir + "archiveby.bmp";
    if (!FileExists(name))
        return nullptr;
    auto stamp = std::make_unique<TBitmap>();
    stamp->LoadFromFile(name);
    return stamp;
}

// Raised as EPXPDFError, so the page count and the question to open the file are never reached for
// a file that failed.
void CheckWritten(const TPXPDFPrinter& Pdf, const String& FileName)
{
    if (Pdf.Error())
        throw EPXPDFError("The PDF file " + FileName + " could not be written.");
}

}  // namespace

void MakePdfFromPages(const String& Stem, int Mode)
{
    const String fileName = Stem + ".PDF";
    const String& dir = FMain->ProgramDir;
    const TPageLayout layout = LayoutOf(Mode);
    int count = 0;
    {
        // Free is the component's own release, and the deleter runs on every way out of the block,
        // exceptions included.
        const auto freeComponent = [](TPXPDFPrinter* Component) { Component->Free(); };
        std::unique_ptr<TPXPDFPrinter, decltype(freeComponent)> pdf(new TPXPDFPrinter(Application),
                                                                    freeComponent);
        pdf->SetFilename(fileName);
        pdf->BeginDoc();
        CheckWritten(*pdf, fileName);
        const std::unique_ptr<TBitmap> stamp = LoadStamp();
        for (const String& page : ListFiles(dir, layout.Pattern)) {
            pdf->StartPage(layout.PageWidth, layout.PageHeight, UnitsPerInch, UnitsPerInch, 0);
            if (layout.Metafiles) {
                TMetafile metafile;
                metafile.LoadFromFile(dir + page);
                pdf->DrawMetafile(0, 0, &metafile);
            } else {
                TBitmap bitmap;
                bitmap.LoadFromFile(dir + page);
                pdf->DrawTGraphic(ImageLeft, ImageTop, ImageWidth, ImageHeight, &bitmap);
            }
            if (stamp)
                pdf->DrawTGraphic(StampLeft, layout.StampTop, StampWidth, StampHeight, stamp.get());
            pdf->EndPage();
            // Counts the pages drawn; the number goes into the question to the user.
            ++count;
        }
        pdf->EndDoc();
        CheckWritten(*pdf, fileName);
    }
    if (AskYesNo(FormatFloat("0", count) + " page PDF created in " + fileName + ". View it now ?") &&
        !OpenPdfFile(fileName))
        ShowMessage("No program could be started to open " + fileName + ".");
}
