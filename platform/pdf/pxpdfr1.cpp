/*
 * Implements the export component on top of the loaded engine. BeginDoc makes an engine handle,
 * sends every setting and opens the document. StartPage/EndPage and the watermark and form calls
 * bracket the drawing calls. Those go through Send to the handle PdfDrawingHandle names while a
 * page or watermark is open, and otherwise to the component's own. Drawing on Canvas() is recorded
 * into a metafile and sent to the engine when the page or watermark ends. EndDoc copies the result
 * to a stream or writes it to a file, and always releases and finalizes the handle. The engine
 * calls back through TPXPDFCallbacks with errors, the input's page count and, in read modes, each
 * page, which ReadPage turns into text, a bitmap or a metafile.
 */
#include "platform/pdf/pxpdfr1.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QImage>
#include <QPainter>
#include <QPicture>

#include "platform/pdf/pxpdfapi.h"
#include "platform/pdf/pxpdfbinding.h"
#include "platform/rtl/cp1252.h"
#include "platform/rtl/filenames.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strutils.h"
#include "platform/vcl/graphics/bitmap.h"
#include "platform/vcl/graphics/graphics.h"
#include "platform/vcl/graphics/metafile.h"
#include "platform/vcl/printing/printers.h"
#include "platform/win/launcher.h"

// The engine's callback, with the component as its first argument.
struct TPXPDFCallbacks {
    static void Message(void* Component, int32_t Message, intptr_t Value, void* Data)
    {
        // Component is the pointer BeginDoc passed to Initialize, which is this export object.
        static_cast<TPXCustomPDFExport*>(Component)->EngineMessage(Message, Value, Data);
    }
};

namespace {

// The resolution metafile frames are taken in unless SetMetafileRes gives one: the
// platform's page metafiles are recorded at 300 per inch.
constexpr int MetafileFrameResolution = 300;

// A name field of the command record: one length byte, then the characters.
void PutName(uint8_t* Field, const String& Name)
{
    // Names longer than 255 characters are cut to 255, the most the length byte can hold; the
    // field has 256 bytes, so n + 1 always fits.
    const size_t n = std::min<size_t>(Name.size(), 255);
    Field[0] = static_cast<uint8_t>(n);
    std::memcpy(Field + 1, Name.data(), n);
}

TPXPDF_Command EmptyCommand()
{
    TPXPDF_Command command;
    // Zero-filled so the reserved bytes and unused fields reach the engine as zeros; a zero length
    // byte is an empty name.
    std::memset(&command, 0, sizeof command);
    return command;
}

// "D:" + year + two-digit month + two-digit day.
String PdfDate(TDateTime Date)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(Date, year, month, day);
    char text[32];
    // Month and day are padded to two digits, so month 3 and day 5 become "03" and "05".
    std::snprintf(text, sizeof text, "D:%d%.2d%.2d", year, month, day);
    return text;
}

// Name made absolute from the current directory.
String AbsoluteName(const String& Name)
{
    // Empty names and names that start with / are returned unchanged.
    if (Name.empty() || Name[0] == '/')
        return Name;
    char cwd[4096];
    String dir;
    // If getcwd fails, dir stays empty and the result is "/" followed by Name.
    if (::getcwd(cwd, sizeof cwd))
        FromSystemName(cwd, dir);
    return dir + "/" + Name;
}

// The recorded drawing as the engine takes a metafile.
TPXPDF_Metafile MetafileHandle(const TMetafile& Metafile)
{
    // The handle points into the QPicture's data, so it is valid only while the metafile lives
    // unchanged.
    const QPicture& picture = Metafile.Picture();
    return TPXPDF_Metafile {picture.data(), picture.size(), Metafile.Width(), Metafile.Height(),
                            ScreenPixelsPerInch};
}

}  // namespace

void TPXPDFExportInfo::Assign(TPersistent* Source)
{
    auto* info = dynamic_cast<TPXPDFExportInfo*>(Source);
    // A Source of any other type is ignored.
    if (!info)
        return;
    Author = info->Author;
    CreationDate = info->CreationDate;
    ModificationDate = info->ModificationDate;
    Producer = info->Producer;
    Title = info->Title;
    Subject = info->Subject;
    Keywords = info->Keywords;
}

TPXCustomPDFExport::TPXCustomPDFExport(TComponent* AOwner) : TComponent(AOwner)
{
    FInfo.Producer = "PXTools";
    FInfo.CreationDate = FInfo.ModificationDate = Date();
}

TPXCustomPDFExport::~TPXCustomPDFExport()
{
    // Finalizes only while the engine is still loaded; a document left open is also taken off the
    // process-wide count.
    if (FHandle && PdfEngineLoaded()) {
        if (FDocumentOpen)
            --PdfDocumentsOpen();
        PdfEngine().Finalize(FHandle);
    }
    FreeCanvas();
}

bool TPXCustomPDFExport::InheritsFrom(const String& name) const
{
    return SameText(name, "TPXCustomPDFExport") || TComponent::InheritsFrom(name);
}

int64_t TPXCustomPDFExport::Send(int Code, intptr_t Value, void* Data) const
{
    // While a page or watermark is open, the drawing handle takes precedence. With no handle at
    // all the call is skipped and -1 is returned.
    const intptr_t handle = PdfDrawingHandle() ? PdfDrawingHandle() : FHandle;
    return handle ? PdfEngine().Action(handle, Code, Value, Data) : -1;
}

void TPXCustomPDFExport::SetGraphicDriverMode(TPXGraphicDriverMode Value)
{
    FGraphicDriverMode = Value;
    // Only the pxLazyTextOutAPI and pxUseClipping bits are engine settings; pxSetCanvasResolution
    // is read only by Canvas().
    if (FHandle)
        PdfEngine().SetIProp(FHandle, PXPDF_IPROP_GRAPHICDRIVER, Value & (pxLazyTextOutAPI | pxUseClipping));
}

void TPXCustomPDFExport::SetJPEGQuality(TPXJPEGQuality Value)
{
    FJPEGQuality = Value;
    if (FHandle)
        PdfEngine().SetIProp(FHandle, PXPDF_IPROP_JPEGQUALITY, Value);
}

void TPXCustomPDFExport::SetExcludedFonts(const TStrings* Value)
{
    if (Value)
        FExcludedFonts.Assign(*Value);
    else
        FExcludedFonts.Clear();
}

// Called by BeginDoc after Initialize and before PXPDF_BEGINDOC, so the engine has every setting
// before the document starts.
void TPXCustomPDFExport::SetEngineProperties()
{
    const TPXPDFEngine& engine = PdfEngine();
    // Any read mode forces input mode 2 whatever FInputfileMode says. Error messages are asked for
    // only when pxOnEmbedFonts is set.
    const std::pair<int32_t, int32_t> integers[] = {
            {PXPDF_IPROP_ENCODE, FEncodeStreamMethod},
            {PXPDF_IPROP_COMPRESS, FCompressStreamMethod},
            {PXPDF_IPROP_PAGEMODE, FPageMode},
            {PXPDF_IPROP_FONTMODE, FFontMode},
            {PXPDF_IPROP_FASTCOMPRESS, FFastCompress},
            {PXPDF_IPROP_CONVERTJPEG, FConvertJPEGData},
            {PXPDF_IPROP_ENCRYPTION, FEncryption},
            {PXPDF_IPROP_JPEGQUALITY, FJPEGQuality},
            {PXPDF_IPROP_GRAPHICDRIVER, FGraphicDriverMode & (pxLazyTextOutAPI | pxUseClipping)},
            {PXPDF_IPROP_READMODE, FPDFReadMode},
            {PXPDF_IPROP_INPUTMODE, FPDFReadMode != pxpdfStandard ? 2 : FInputfileMode},
            {PXPDF_IPROP_ERRORMESSAGES, (FExtraMessages & pxOnEmbedFonts) ? 1 : 0},
    };
    for (const auto& [property, value] : integers)
        engine.SetIProp(FHandle, property, value);
    // Excluded fonts go as one text with each name followed by CR LF; for example A and B give
    // "A\r\nB\r\n".
    String excluded;
    for (int i = 0; i < FExcludedFonts.Count(); ++i)
        excluded += FExcludedFonts[i] + "\r\n";
    // Passwords go in their UTF-8 form, which the engine expects; the other texts are sent as
    // stored.
    const std::pair<int32_t, String> texts[] = {
            {PXPDF_SPROP_AUTHOR, FInfo.Author},
            {PXPDF_SPROP_CREATIONDATE, PdfDate(FInfo.CreationDate)},
            {PXPDF_SPROP_MODDATE, PdfDate(FInfo.ModificationDate)},
            {PXPDF_SPROP_PRODUCER, FInfo.Producer},
            {PXPDF_SPROP_TITLE, FInfo.Title},
            {PXPDF_SPROP_SUBJECT, FInfo.Subject},
            {PXPDF_SPROP_KEYWORDS, FInfo.Keywords},
            {PXPDF_SPROP_EXCLUDEDFONTS, excluded},
            {PXPDF_SPROP_USERPASSWORD, FUserPasswordUtf8},
            {PXPDF_SPROP_OWNERPASSWORD, FOwnerPasswordUtf8},
            {PXPDF_SPROP_INPUTFILE, FInputFile},
    };
    for (const auto& [property, value] : texts)
        engine.SetSProp(FHandle, property, value.c_str());
}

void TPXCustomPDFExport::BeginDoc()
{
    // FError and the input page count are reset even when the document is already open.
    FError = false;
    FInputPageCount = 0;
    // A standard export needs a file name or a memory stream; read modes need neither.
    if (FFilename.empty() && !FMemoryStream && FPDFReadMode == pxpdfStandard)
        throw EPXPDFError("No filename or memory stream was specified!");
    if (FDocumentOpen)
        return;
    LoadPdfEngine(PdfEngineLibraryName());
    const TPXPDFEngine& engine = PdfEngine();
    // A handle left without an open document, such as one kept after PXPDF_BEGINDOC failed, is
    // finalized before a new one is made.
    if (FHandle) {
        engine.Finalize(FHandle);
        FHandle = 0;
    }
    FHandle = engine.Initialize(0, 0, 0, 1, &TPXPDFCallbacks::Message, this);
    if (!FHandle)
        throw EPXPDFError("Initialization of PDF Engine failed");
    FPageCounter = 0;
    FWatermarkNames.Clear();
    if (OnUpdateGauge)
        OnUpdateGauge(this, 0);
    FFilePath = AbsoluteName(FFilename);
    // The engine takes the file system's name.
    const std::string output = FMemoryStream || FInMemoryMode ? std::string() : ToSystemName(FFilePath);
    if (BeforeBeginDoc)
        BeforeBeginDoc(this);
    SetEngineProperties();
    // On failure the document stays closed and FError is set without throwing; the handle is kept
    // until the next BeginDoc or the destructor.
    if (engine.Action(FHandle, PXPDF_BEGINDOC, 0,
                      output.empty() ? nullptr : const_cast<char*>(output.c_str())) != 0) {
        FError = true;
        return;
    }
    FAbort = false;
    TPXPDF_InitRec page;
    std::memset(&page, 0, sizeof page);
    // The base PreparePage fills nothing and clears FPreparedByDescendant, so the page is started
    // here only when an override has set that flag.
    PreparePage(-1, page);
    page.PageValue = FPageValue;
    page.CreateThumbnails = FCreateThumbnails;
    FDocumentOpen = true;
    // Counted so the library name cannot change while this document is open.
    ++PdfDocumentsOpen();
    UpdateReferenceCanvas();
    if (AfterBeginDoc) {
        // Drawing calls made in AfterBeginDoc go to this document; ScopeExit clears the handle
        // even if the handler throws.
        PdfDrawingHandle() = FHandle;
        const auto clear = ScopeExit([] { PdfDrawingHandle() = 0; });
        AfterBeginDoc(this);
    }
    if (FPreparedByDescendant)
        engine.StartPXTPage(FHandle, 0, &page);
}

// When the flag is false, StartPage starts each page on the engine itself.
void TPXCustomPDFExport::PreparePage(int, TPXPDF_InitRec&) { FPreparedByDescendant = false; }

void TPXCustomPDFExport::UpdateReferenceCanvas()
{
    // Stays 0 unless the reference is the printer and at least one printer exists; an Exception
    // from the printer query also leaves it 0.
    FReferenceResolution = 0;
    if (FCanvasReference != pxrefPrinter)
        return;
    try {
        if (!Printer()->Printers().empty())
            FReferenceResolution = Printer()->Resolution();
    } catch (const Exception&) {
        FReferenceResolution = 0;
    }
}

void TPXCustomPDFExport::StartPage(int Width, int Height, int XResolution, int YResolution, int Rotation)
{
    FPageWidth = Width;
    FPageHeight = Height;
    FPageXResolution = XResolution;
    FPageYResolution = YResolution;
    if (!FDocumentOpen)
        throw EPXPDFError("StartPage is only allowed within StartDoc and EndDoc!");
    // The watermark for the coming page (FPageCounter + 1) is recorded before the page starts and
    // placed once it has started.
    const String watermark = OnReadWatermarkMeta ? PrepareWatermark() : String();
    FPageOpen = true;
    PdfDrawingHandle() = FHandle;
    if (!FPreparedByDescendant) {
        // A zero resolution means 72 units per inch, so the sizes are in points.
        FPageXResolution = XResolution == 0 ? 72 : XResolution;
        FPageYResolution = YResolution == 0 ? 72 : YResolution;
        TPXPDF_InitRec page;
        std::memset(&page, 0, sizeof page);
        page.Width = Width;
        page.Height = Height;
        page.ResolutionX = FPageXResolution;
        page.ResolutionY = FPageYResolution;
        page.Rotation = Rotation;
        page.PageValue = FPageValue;
        page.CreateThumbnails = FCreateThumbnails;
        PdfEngine().StartPXTPage(FHandle, 0, &page);
        ++FPageCounter;
        Send(PXPDF_NEWPAGE, 0, nullptr);
        // When the input is used as a watermark, page n gets input page n, and pages past the
        // input's count reuse its last page. For example, with 3 input pages, page 5 gets
        // "inpage3".
        if (FInputPageCount > 0 && FInputfileMode == pxUseInputAsWatermark)
            UseWatermark("inpage" + IntToStr(std::min(FPageCounter, FInputPageCount)));
    }
    // Any earlier canvas is dropped, so Canvas() builds one sized for this page.
    FreeCanvas();
    if (!watermark.empty())
        UseWatermark(watermark);
}

void TPXCustomPDFExport::FreeCanvas()
{
    FCanvas.reset();
    FCanvasMetafile.reset();
}

TCanvas* TPXCustomPDFExport::Canvas()
{
    if (!FCanvas) {
        // The recording is sized in screen pixels. For example, a page 612 units wide at 72 per
        // inch, with 96 screen pixels per inch, gives lround(612*96/72) = 816.
        const int xres = FPageXResolution > 0 ? FPageXResolution : 72;
        const int yres = FPageYResolution > 0 ? FPageYResolution : 72;
        FCanvasMetafile = std::make_unique<TMetafile>();
        FCanvasMetafile->SetWidth(
                static_cast<int>(std::lround(double(FPageWidth) * ScreenPixelsPerInch / xres)));
        FCanvasMetafile->SetHeight(
                static_cast<int>(std::lround(double(FPageHeight) * ScreenPixelsPerInch / yres)));
        FCanvas = std::make_unique<TMetafileCanvas>(FCanvasMetafile.get());
        // With pxSetCanvasResolution the painter is scaled, so callers draw in page units rather
        // than pixels.
        if (FGraphicDriverMode & pxSetCanvasResolution)
            FCanvas->Painter()->scale(double(ScreenPixelsPerInch) / xres, double(ScreenPixelsPerInch) / yres);
        FCanvas->Brush()->SetStyle(bsClear);
    }
    return FCanvas.get();
}

// The recording canvas, finished, drawn on the page or watermark it was made for.
void TPXCustomPDFExport::DrawCanvas()
{
    if (!FCanvas)
        return;
    // Destroying the canvas first finishes the recording before the metafile is sent.
    FCanvas.reset();
    if (FCanvasMetafile) {
        // Drawn at 0,0 with zero size while FlagScope holds FDrawingOwnCanvas, which
        // DrawMetafileEx reads to choose the resolution it sends.
        const FlagScope ownCanvas(FDrawingOwnCanvas);
        DrawMetafileEx(0, 0, 0, 0, FCanvasMetafile.get());
    }
    FCanvasMetafile.reset();
}

void TPXCustomPDFExport::SetMetafileRes(int Value) { FMetafileRes = Value; }

void TPXCustomPDFExport::DrawMetafile(int X, int Y, TMetafile* Metafile)
{
    DrawMetafileEx(X, Y, 0, 0, Metafile);
}

void TPXCustomPDFExport::DrawMetafileEx(int X, int Y, int Width, int Height, TMetafile* Metafile)
{
    if (!FDocumentOpen)
        return;
    // When DrawingOpen() is false, the metafile gets a page of its own, started here at its
    // frame's size and ended after drawing.
    const bool ownPage = !DrawingOpen();
    if (ownPage) {
        if (!Metafile || Metafile->Empty() || Metafile->Width() <= 0 || Metafile->Height() <= 0)
            throw EPXPDFError("Invalid Metafile!");
        // A page of the metafile's frame, in the units the frame is in.
        Width = Metafile->Width();
        Height = Metafile->Height();
        X = 0;
        Y = 0;
        const int resolution = FMetafileRes > 0 ? FMetafileRes : MetafileFrameResolution;
        // Frames wider than tall give a page rotated by 90 degrees; for example, 3300 by 2550 at
        // 300 per inch is an 11 by 8.5 inch page turned.
        StartPage(Width, Height, resolution, resolution, Width > Height ? 90 : 0);
    }
    if (Metafile) {
        TPXPDF_Command command = EmptyCommand();
        command.X = X;
        command.Y = Y;
        command.Width = Width;
        command.Height = Height;
        // For the component's own canvas the resolution is 0 when a printer reference resolution
        // is known, else the screen's. For other metafiles it is FMetafileRes when that is 0 or
        // more, and 300 when it is negative.
        const int resolution = FDrawingOwnCanvas
                                       ? (FReferenceResolution ? 0 : ScreenPixelsPerInch)
                                       : (FMetafileRes >= 0 ? FMetafileRes : MetafileFrameResolution);
        command.ResolutionX = command.ResolutionY = resolution;
        // handle points into the metafile's picture, which stays alive until the engine call
        // returns.
        TPXPDF_Metafile handle = MetafileHandle(*Metafile);
        Send(PXPDF_DRAWMETAFILE, reinterpret_cast<intptr_t>(&handle), &command);
        if (FDebugMode)
            WriteDebugFile(*Metafile);
    }
    if (ownPage)
        EndPage();
}

void TPXCustomPDFExport::WriteDebugFile(TMetafile& Metafile)
{
    // The default folder is "Debug" appended to the program's path. Files are named after the page
    // counter, so several metafiles drawn on one page overwrite one another.
    const String dir = FDebugMetafilePath.empty() ? ExtractFilePath(ProgramFileName()) + "Debug"
                                                  : ExcludeTrailingPathDelimiter(FDebugMetafilePath);
    const String path = dir + "/Page" + IntToStr(FPageCounter) + ".EMF";
    // Failures are reported through OnError with number 0, never thrown.
    try {
        if (!DirectoryExists(dir))
            ForceDirectories(dir);
        Metafile.SaveToFile(path);
        if (OnError)
            OnError(this, 0, "Wrote debug file:" + path);
    } catch (const Exception&) {
        if (OnError)
            OnError(this, 0, "Problem while writing debug file:" + path);
    }
}

void TPXCustomPDFExport::DrawTGraphic(int X, int Y, int Width, int Height, TGraphic* Graphic)
{
    if (!Graphic)
        return;
    // Metafiles and bitmaps are sent on by runtime type; any other kind of graphic raises an
    // error.
    if (auto* metafile = dynamic_cast<TMetafile*>(Graphic))
        DrawMetafileEx(X, Y, Width, Height, metafile);
    else if (auto* bitmap = dynamic_cast<TBitmap*>(Graphic))
        DrawBitmap(X, Y, Width, Height, bitmap);
    else
        throw EPXPDFError("Cannot convert " + Graphic->ClassName());
}

int TPXCustomPDFExport::SendBitmap(TPXGraphicDef& Graphic)
{
    if (!FDocumentOpen)
        return -1;
    const TPXPDFEngine& engine = PdfEngine();
    // Converts through the same handle Send will use, since the engine converts with that
    // document's current page resolutions.
    const intptr_t handle = PdfDrawingHandle() ? PdfDrawingHandle() : FHandle;
    Graphic.Width = engine.XPos(handle, Graphic.Width);
    Graphic.X = engine.XPos(handle, Graphic.X);
    Graphic.Height = engine.YPos(handle, Graphic.Height);
    Graphic.Y = engine.YPos(handle, Graphic.Y);
    // The engine answers -1 for a bitmap it could not place (an unknown number, a
    // picture it cannot read, no page open).
    return Send(PXPDF_DRAWBITMAP, 0, &Graphic) < 0 ? -1 : Graphic.Number;
}

namespace {

TPXGraphicDef GraphicDef(int X, int Y, int Width, int Height)
{
    TPXGraphicDef graphic;
    std::memset(&graphic, 0, sizeof graphic);
    graphic.X = X;
    graphic.Y = Y;
    graphic.Width = Width;
    graphic.Height = Height;
    return graphic;
}

}  // namespace

int TPXCustomPDFExport::DrawBitmap(int X, int Y, int Width, int Height, TBitmap* Bitmap)
{
    if (!Bitmap || !FDocumentOpen)
        return -1;
    // The engine takes ARGB32; opaque RGB32 pixels are that already, bit for bit.
    const QImage drawn = Bitmap->DrawnImage();
    // Converting allocates a new image; pixels must outlive SendBitmap, because image points at
    // its bits.
    const QImage pixels =
            drawn.format() == QImage::Format_RGB32 ? drawn : drawn.convertToFormat(QImage::Format_ARGB32);
    const TPXPDF_Image image {pixels.width(), pixels.height(), static_cast<int32_t>(pixels.bytesPerLine()),
                              pixels.constBits()};
    TPXGraphicDef graphic = GraphicDef(X, Y, Width, Height);
    graphic.Bitmap = &image;
    return SendBitmap(graphic);
}

int TPXCustomPDFExport::DrawDIBBitmap(int X, int Y, int Width, int Height, const void* BitmapInfo,
                                      const void* Bits)
{
    // The caller's BitmapInfo and Bits are passed as given and must stay valid through the call.
    TPXGraphicDef graphic = GraphicDef(X, Y, Width, Height);
    graphic.BitmapInfo = BitmapInfo;
    graphic.Bits = Bits;
    return SendBitmap(graphic);
}

int TPXCustomPDFExport::DrawBitmapClone(int X, int Y, int Width, int Height, int Number)
{
    TPXGraphicDef graphic = GraphicDef(X, Y, Width, Height);
    // Number names a bitmap sent earlier on this document, for a repeated placement without
    // sending the pixels again.
    graphic.Number = Number;
    return SendBitmap(graphic);
}

int TPXCustomPDFExport::DrawJPEG(int X, int Y, int Width, int Height, const void* Data, int Length)
{
    // Empty JPEG data is refused before it reaches the engine.
    if (Length < 1)
        return -1;
    TPXGraphicDef graphic = GraphicDef(X, Y, Width, Height);
    graphic.JPEGData = Data;
    graphic.JPEGLength = Length;
    graphic.Kind = 2;
    return SendBitmap(graphic);
}

void TPXCustomPDFExport::Command(const String& Text, int N)
{
    // N goes to the engine as Value, next to the command text.
    if (FDocumentOpen)
        Send(PXPDF_COMMAND, N, const_cast<char*>(Text.c_str()));
}

void TPXCustomPDFExport::EndPage()
{
    // The canvas recording is drawn before the page closes, so Canvas() drawing lands on this
    // page.
    DrawCanvas();
    FreeCanvas();
    // Clearing the handle before PXPDF_ENDPAGE makes later Sends go to FHandle.
    PdfDrawingHandle() = 0;
    FPageOpen = false;
    if (FHandle)
        PdfEngine().Action(FHandle, PXPDF_ENDPAGE, 0, nullptr);
}

void TPXCustomPDFExport::StartWatermark(const String& Name, int Width, int Height, int XResolution,
                                        int YResolution)
{
    if (!FDocumentOpen)
        return;
    TPXPDF_Command command = EmptyCommand();
    // A size or resolution of 0 or less falls back to the current page's.
    command.Width = Width > 0 ? Width : FPageWidth;
    command.Height = Height > 0 ? Height : FPageHeight;
    command.ResolutionX = XResolution > 0 ? XResolution : FPageXResolution;
    command.ResolutionY = YResolution > 0 ? YResolution : FPageYResolution;
    PutName(command.Name, Name);
    PdfDrawingHandle() = FHandle;
    if (PdfEngine().Action(FHandle, PXPDF_BEGINWATERMARK, 0, &command) == 0) {
        FWatermarkOpen = true;
        // After the engine accepts the watermark, Canvas() starts a new recording for it.
        FreeCanvas();
    }
}

void TPXCustomPDFExport::EndWatermark()
{
    if (!FDocumentOpen || !FWatermarkOpen)
        return;
    DrawCanvas();
    FreeCanvas();
    PdfEngine().Action(FHandle, PXPDF_ENDWATERMARK, 0, nullptr);
    FWatermarkOpen = false;
    // The drawing handle is kept while a page is open, so drawing goes on to the page.
    if (!FPageOpen)
        PdfDrawingHandle() = 0;
}

void TPXCustomPDFExport::Place(const String& Name, int X, int Y, int Width, int Height, bool Form)
{
    if (!FDocumentOpen)
        return;
    TPXPDF_Command command = EmptyCommand();
    command.X = X;
    command.Y = Y;
    command.Width = Width > 0 ? Width : FPageWidth;
    command.Height = Height > 0 ? Height : FPageHeight;
    // ResolutionX carries the placement kind, 1 for a form and 0 for a watermark; 0 sizes take the
    // page's.
    command.ResolutionX = Form ? 1 : 0;
    PutName(command.Name, Name);
    Send(PXPDF_PLACEWATERMARK, 0, &command);
}

void TPXCustomPDFExport::UseWatermark(const String& Name) { Place(Name, 0, 0, 0, 0, false); }

void TPXCustomPDFExport::UseWatermarkEx(const String& Name, int X, int Y, int Width, int Height)
{
    Place(Name, X, Y, Width, Height, false);
}

void TPXCustomPDFExport::UseXForm(const String& Name) { Place(Name, 0, 0, 0, 0, true); }

void TPXCustomPDFExport::UseXFormEx(const String& Name, int X, int Y, int Width, int Height)
{
    Place(Name, X, Y, Width, Height, true);
}

void TPXCustomPDFExport::UsePDFWatermark(int N)
{
    // Numbers outside 1 to the input page count are ignored.
    if (N >= 1 && N <= FInputPageCount)
        UseWatermark("inpage" + IntToStr(N));
}

String TPXCustomPDFExport::PrepareWatermark()
{
    if (!OnReadWatermarkMeta || !FDocumentOpen)
        return String();
    TMetafile* metafile = nullptr;
    String fileName;
    OnReadWatermarkMeta(this, FPageCounter + 1, metafile, fileName);
    // Watermarks are kept by key: a metafile by its address, otherwise by its file name. The first
    // distinct one is "XPXT0", and asking again for the same key returns its name without drawing
    // again.
    String key;
    if (metafile)
        key = IntToStr(static_cast<Int64>(reinterpret_cast<intptr_t>(metafile)));
    else if (!fileName.empty())
        key = fileName;
    else
        return String();
    const int known = FWatermarkNames.IndexOf(key);
    if (known >= 0)
        return "XPXT" + IntToStr(known);
    const String name = "XPXT" + IntToStr(FWatermarkNames.Count());
    TMetafile loaded;
    if (!metafile) {
        loaded.LoadFromFile(fileName);
        metafile = &loaded;
    }
    // FPageOpen is cleared so EndWatermark resets the drawing handle, then restored afterwards.
    const bool pageWasOpen = FPageOpen;
    FPageOpen = false;
    StartWatermark(name);
    // If the engine refused the watermark, nothing is drawn, but the name is still recorded and
    // returned.
    if (FWatermarkOpen)
        DrawMetafileEx(0, 0, FPageWidth, FPageHeight, metafile);
    EndWatermark();
    FPageOpen = pageWasOpen;
    FWatermarkNames.Add(key);
    return name;
}

void TPXCustomPDFExport::SetBookmark(const String& Name, int X, int Y)
{
    if (!FDocumentOpen)
        return;
    TPXPDF_Command command = EmptyCommand();
    // The position is converted through the component's own handle, not the drawing handle.
    command.X = PdfEngine().XPos(FHandle, X);
    command.Y = PdfEngine().YPos(FHandle, Y);
    PutName(command.Name, Name);
    Send(PXPDF_BOOKMARK, 0, &command);
}

void TPXCustomPDFExport::SetLinkArea(const String& Name, const TRect& Area)
{
    if (!FDocumentOpen)
        return;
    const TPXPDFEngine& engine = PdfEngine();
    TPXPDF_Command command = EmptyCommand();
    command.X = engine.XPos(FHandle, Area.Left);
    command.Y = engine.YPos(FHandle, Area.Top);
    // Width and height are the differences between the converted corners.
    command.Width = engine.XPos(FHandle, Area.Right) - command.X;
    command.Height = engine.YPos(FHandle, Area.Bottom) - command.Y;
    // The link target goes in Name2; Name stays empty.
    PutName(command.Name2, Name);
    Send(PXPDF_LINKAREA, 0, &command);
}

int TPXCustomPDFExport::Outline(const String& Title, int X, int Y, int Parent)
{
    if (!FDocumentOpen)
        return -1;
    TPXPDF_Command command = EmptyCommand();
    command.X = PdfEngine().XPos(FHandle, X);
    command.Y = PdfEngine().YPos(FHandle, Y);
    PutName(command.Name, Title);
    // A Parent of 0 or less makes a top entry (kind 4). A positive Parent nests the entry under
    // that entry number, as returned by an earlier Outline.
    command.OutlineKind = Parent > 0 ? 5 : 4;
    command.OutlineLevel = Parent;
    // The engine's answer is the new entry's number; it is -1 when no document is open.
    return static_cast<int>(Send(PXPDF_OUTLINE, 0, &command));
}

int TPXCustomPDFExport::SetOutline(const String& Title, int Parent) { return Outline(Title, 0, 0, Parent); }

int TPXCustomPDFExport::SetOutlineXY(const String& Title, int X, int Y, int Parent)
{
    return Outline(Title, X, Y, Parent);
}

namespace {

// UTF-16 to UTF-8.
std::string Utf8Of(const std::u16string& Text)
{
    std::string out;
    for (size_t i = 0; i < Text.size(); ++i) {
        uint32_t c = Text[i];
        // A high surrogate followed by a low one joins into one code point; for example, D83D DE00
        // gives 0x1F600, written as four bytes. An unpaired surrogate is encoded on its own as
        // three bytes.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (Text[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

void TPXCustomPDFExport::SetUserPassword(const String& Value)
{
    FUserPassword = Value;
    // Both forms are kept: the Windows-1252 text as given, and the UTF-8 text the engine receives.
    FUserPasswordUtf8 = Cp1252ToUtf8(Value);
}

void TPXCustomPDFExport::SetOwnerPassword(const String& Value)
{
    FOwnerPassword = Value;
    FOwnerPasswordUtf8 = Cp1252ToUtf8(Value);
}

void TPXCustomPDFExport::SetUserPasswordW(const std::u16string& Value)
{
    FUserPasswordUtf8 = Utf8Of(Value);
    // The UTF-8 form is the one sent, and the Windows-1252 copy is derived from it.
    FUserPassword = Utf8ToCp1252(FUserPasswordUtf8);
}

void TPXCustomPDFExport::SetOwnerPasswordW(const std::u16string& Value)
{
    FOwnerPasswordUtf8 = Utf8Of(Value);
    FOwnerPassword = Utf8ToCp1252(FOwnerPasswordUtf8);
}

int TPXCustomPDFExport::SetOutlineW(const std::u16string& Title, int Parent)
{
    return SetOutlineXYW(Title, 0, 0, Parent);
}

int TPXCustomPDFExport::SetOutlineXYW(const std::u16string& Title, int X, int Y, int Parent)
{
    const std::string utf8 = Utf8Of(Title);
    // Titles stay UTF-8 only after SetOutlineCharset(1); otherwise they are converted to
    // Windows-1252.
    return Outline(FUtf8Outlines ? utf8 : Utf8ToCp1252(utf8), X, Y, Parent);
}

void TPXCustomPDFExport::EnlargeFontWidth(int N)
{
    if (FHandle)
        PdfEngine().SetIProp(FHandle, PXPDF_IPROP_FONTWIDTH, N);
}

void TPXCustomPDFExport::SetOutlineCharset(int N)
{
    // FUtf8Outlines is kept even without a handle; the engine setting is sent only when a handle
    // exists.
    FUtf8Outlines = N == 1;
    if (FHandle)
        PdfEngine().SetIProp(FHandle, PXPDF_IPROP_OUTLINECHARSET, N);
}

// Only sets a flag. ReadPage passes it to the engine as the page's Abort, which stops the reading
// after the current page.
void TPXCustomPDFExport::Abort() { FAbort = true; }

void TPXCustomPDFExport::EndDoc()
{
    if (!FDocumentOpen || !FHandle)
        return;
    const TPXPDFEngine& engine = PdfEngine();
    bool written = false;
    {
        // Whatever follows, including an exception from a handler, the document is released, the
        // count is lowered and the handle is finalized.
        const auto close = ScopeExit([&] {
            engine.Action(FHandle, PXPDF_RELEASEDOC, 0, nullptr);
            FDocumentOpen = false;
            FPageOpen = false;
            FWatermarkOpen = false;
            --PdfDocumentsOpen();
            FreeCanvas();
            engine.Finalize(FHandle);
            FHandle = 0;
            PdfDrawingHandle() = 0;
        });
        if (BeforeEndDoc) {
            // Drawing calls made in BeforeEndDoc go to this document.
            PdfDrawingHandle() = FHandle;
            BeforeEndDoc(this);
            PdfDrawingHandle() = 0;
        }
        if (engine.Action(FHandle, PXPDF_ENDDOC, 0, nullptr) != 0)
            FError = true;
        FReferenceResolution = 0;
        if (!FError && FMemoryStream && FPDFReadMode == pxpdfStandard) {
            // Copying takes two calls: Value 0 asks for the size, then the stream is resized and
            // the engine copies that many bytes into its memory.
            const int64_t size = engine.Action(FHandle, PXPDF_COPYTOMEMORY, 0, nullptr);
            FMemoryStream->SetSize(size);
            engine.Action(FHandle, PXPDF_COPYTOMEMORY, static_cast<intptr_t>(size), FMemoryStream->Memory());
        }
        // A file is written whenever a path is set, even after a memory copy; read modes write
        // nothing.
        if (!FError && !FFilePath.empty() && FPDFReadMode == pxpdfStandard &&
            engine.Action(FHandle, PXPDF_WRITEFILE, 0, ToSystemName(FFilePath).data()) != 0)
            FError = true;
        written = !FError;
    }
    // Opens the file only after a successful write, once the handle is finalized.
    if (written && FAutoLaunch && !FFilePath.empty() && FPDFReadMode == pxpdfStandard)
        OpenPdfFile(FFilePath);
    // Runs after an error too.
    if (AfterEndDoc)
        AfterEndDoc(this);
}

bool OpenPdfFile(const String& Name)
{
    // The launcher hands the opener the file system's name.
    return Launcher().ShellOpen(AbsoluteName(Name));
}

void TPXCustomPDFExport::EngineMessage(int Message, intptr_t Value, void* Data)
{
    if (Message == 1) {
        if (OnError)
            OnError(this, static_cast<int>(Value), Data ? String(static_cast<const char*>(Data)) : String());
    } else if (Message == 2) {
        // StartPage and UsePDFWatermark use this count for the "inpage" watermarks.
        FInputPageCount = static_cast<int>(Value);
    } else if (Message == 3 && Data) {
        ReadPage(*static_cast<TPXPDF_ReadPage*>(Data));
    }
}

void TPXCustomPDFExport::ReadPage(TPXPDF_ReadPage& Page)
{
    const TPXPDF_ProcessPDF process = PdfEngine().ProcessPDF;
    if (OnReadPage && process) {
        String text;
        std::unique_ptr<TGraphic> graphic;
        if (FPDFReadMode == pxpdfRetrieveASCII) {
            // Text is read in two calls: first with no buffer to get the length, then into a
            // buffer of that size. A negative length gives empty text.
            text.resize(static_cast<size_t>(std::max(0, process(&Page, nullptr, 0, nullptr, 0))));
            process(&Page, text.data(), static_cast<int32_t>(text.size()), nullptr, 0);
        } else if (FPDFReadMode != pxpdfStandard) {
            TPXPDF_RenderTarget target {};
            // The engine's pixels are valid only until this callback returns, so the QImage that
            // wraps them is copied into the bitmap.
            if (process(&Page, nullptr, 0, &target, FReadResolution) == 0) {
                const QImage pixels(target.Image.Bits, target.Image.Width, target.Image.Height,
                                    target.Image.BytesPerLine, QImage::Format_ARGB32);
                auto bitmap = std::make_unique<TBitmap>();
                bitmap->SetImage(pixels.copy());
                if (FPDFReadMode == pxpdfRetrieveBMP) {
                    graphic = std::move(bitmap);
                } else {
                    // The page's picture recorded at the page's size.
                    auto metafile = std::make_unique<TMetafile>();
                    // Page sizes are in twentieths of a point, 1440 to the inch; for example, a
                    // page 12240 wide at 96 pixels per inch gives 816.
                    metafile->SetWidth(
                            static_cast<int>(std::lround(Page.Width / 1440.0 * ScreenPixelsPerInch)));
                    metafile->SetHeight(
                            static_cast<int>(std::lround(Page.Height / 1440.0 * ScreenPixelsPerInch)));
                    {
                        TMetafileCanvas canvas(metafile.get());
                        canvas.StretchDraw(Rect(0, 0, metafile->Width(), metafile->Height()), bitmap.get());
                    }
                    graphic = std::move(metafile);
                }
            }
        }
        // Called even when rendering failed, with a null graphic then. The graphic is freed when
        // this method returns, so a handler must copy it.
        OnReadPage(this, Page.PageNumber, Page.Width, Page.Height, text, graphic.get());
    }
    // An Abort() made inside the OnReadPage handler stops the reading after this page.
    if (FAbort)
        Page.Abort = 1;
}
