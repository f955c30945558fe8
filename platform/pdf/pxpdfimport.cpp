/*
 * Reads a PDF's pages through an export component run in a read mode. Execute sets up the reader
 * and keeps each page from FromPage to ToPage as an owned copy in FPages. It tracks the largest
 * width and height seen, and raises an error when the reader reports a failure.
 */
#include <algorithm>

#include "platform/pdf/pxpdfr1.h"
#include "platform/vcl/graphics/bitmap.h"
#include "platform/vcl/graphics/metafile.h"

TPXPDFPagesImport::TPXPDFPagesImport(TComponent* AOwner) : TComponent(AOwner) { }

TPXPDFPagesImport::~TPXPDFPagesImport() = default;

void TPXPDFPagesImport::Clear()
{
    FPages.clear();
    FMaxWidth = 0;
    FMaxHeight = 0;
}

void TPXPDFPagesImport::Execute()
{
    Clear();
    // Mode picks by index: 0 text, 1 bitmaps, 2 metafile pictures.
    static constexpr TPXPDFReadMode modes[] = {pxpdfRetrieveASCII, pxpdfRetrieveBMP, pxpdfRetrieveEMF};
    TPXCustomPDFExport reader(nullptr);
    reader.SetInputFile(PDFFile);
    reader.SetPDFReadMode(modes[Mode]);
    reader.SetReadResolution(BitmapResolution);
    reader.OnReadPage = [this](TObject* Sender, int Page, int Width, int Height, const String& Text,
                               TGraphic* Graphic) {
        if (Page < FromPage)
            return;
        // ToPage of 0 or less means there is no upper bound; otherwise a page past it stops the
        // reading.
        if (ToPage > 0 && Page > ToPage) {
            static_cast<TPXCustomPDFExport*>(Sender)->Abort();
            return;
        }
        if (BeforeReadPage)
            BeforeReadPage(this, Page);
        auto page = std::make_unique<TPXPDFImportedPage>();
        if (Graphic) {
            // ReadPage frees the reader's graphic once this handler returns, so a copy of the same
            // kind is kept.
            if (dynamic_cast<TMetafile*>(Graphic))
                page->Graphic = std::make_unique<TMetafile>();
            else
                page->Graphic = std::make_unique<TBitmap>();
            page->Graphic->Assign(Graphic);
        }
        page->Width = Width;
        page->Height = Height;
        page->Text = Text;
        page->PageNumber = Page;
        FMaxWidth = std::max(FMaxWidth, Width);
        FMaxHeight = std::max(FMaxHeight, Height);
        FPages.push_back(std::move(page));
        // Aborting on the last page wanted spares the reader from reading the next one.
        if (ToPage > 0 && Page >= ToPage)
            static_cast<TPXCustomPDFExport*>(Sender)->Abort();
    };
    String failure;
    // Only nonzero numbers count as failures; number 0 carries notices such as the debug-file
    // messages.
    reader.OnError = [&failure](TObject*, int Number, const String& Text) {
        if (Number != 0)
            failure = Text;
    };
    reader.BeginDoc();
    reader.EndDoc();
    // With no failure text recorded, the message names the file.
    if (reader.Error())
        throw EPXPDFError(failure.empty() ? "Cannot read " + PDFFile : failure);
}
