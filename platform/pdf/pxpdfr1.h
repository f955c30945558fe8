#pragma once
// The PDF export component: a document begun, pages of a given size and
// resolution started, metafiles and bitmaps drawn on them (or drawing on a
// canvas that the component records), pages ended and the document ended into
// its file or memory. The PDF itself is the work of the engine library, loaded
// at run time on the first BeginDoc (pxpdfbinding.h); pxpdfapi.h gives the
// units the drawing calls take. Also the page reader TPXPDFPagesImport.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/component.h"
#include "platform/classes/events.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/stringlist.h"
#include "platform/vcl/graphics/geometry.h"

class TBitmap;
class TCanvas;
class TGraphic;
class TMemoryStream;
class TMetafile;
class TMetafileCanvas;
struct TPXPDF_InitRec;
struct TPXPDF_Command;
struct TPXGraphicDef;
struct TPXPDF_ReadPage;

// An error of the component or its engine library.
class EPXPDFError : public Exception {
public:
    using Exception::Exception;
};

enum TPXCanvasReference : uint8_t { pxrefScreen, pxrefPrinter };
enum TPXEncodeStreamMethod : uint8_t { pxEncodeNone, pxASCII85Encode, pxASCIIHexEncode };
enum TPXCompressStreamMethod : uint8_t { pxCompressNone, pxCompressFlate, pxCompressRunlength };
enum TPXPageMode : uint8_t { pwUseNone, pxUseOutlines, pxUseThumbs, pxFullScreen };
enum TPXFontMode : uint8_t {
    pxUseTrueTypeFonts,
    pxEmbedTrueTypeFonts,
    pxEmbedSymbolTrueTypeFonts,
    pxUseBase14Type1Fonts
};
enum TPXJPEGQuality : uint8_t { pxNoJPEG, pxJPEG_10, pxJPEG_25, pxJPEG_50, pxJPEG_75, pxJPEG_100 };
enum TPXInputfileMode : uint8_t {
    pwIgnoreInput,
    pwAppendToInput,
    pxConvertInputToWatermark,
    pxUseInputAsWatermark
};
enum TPXPDFReadMode : uint8_t { pxpdfStandard, pxpdfRetrieveASCII, pxpdfRetrieveEMF, pxpdfRetrieveBMP };

// Sets, one bit per element in the order of its enumeration.
enum TPXGraphicDriverOption : uint8_t { pxLazyTextOutAPI = 1, pxUseClipping = 2, pxSetCanvasResolution = 4 };
enum TPXEncryptionOption : uint8_t {
    pxEncryptFile = 1,
    pxEnablePrinting = 2,
    pxEnableChanging = 4,
    pxEnableCopying = 8,
    pxEnableForms = 16
};
enum TPXExtraMessage : uint8_t { pxOnEmbedFonts = 1 };
using TPXGraphicDriverMode = uint8_t;
using TPXEncryption = uint8_t;
using TPXExtraMessages = uint8_t;

using TPXPDFErrorEvent = std::function<void(TObject* Sender, int Number, const String& Text)>;
using TPXPDFUpdateGaugeEvent = std::function<void(TObject* Sender, int Position)>;
// Asked before page Page starts: set Metafile or FileName to the page's watermark.
using TPXPDFReadWatermarkMeta =
        std::function<void(TObject* Sender, int Page, TMetafile*& Metafile, String& FileName)>;
// A page of the input PDF read: its number, its size in twentieths of a point, and
// its text or its picture (owned by the caller of the event) as the read mode gives.
using TPXPDFReadPageEvent = std::function<void(TObject* Sender, int Page, int Width, int Height,
                                               const String& Text, TGraphic* Graphic)>;

// The document's information.
class TPXPDFExportInfo : public TPersistent {
public:
    String ClassName() const override { return "TPXPDFExportInfo"; }
    // Copies all seven from another TPXPDFExportInfo; other sources are ignored.
    void Assign(TPersistent* Source) override;

    String Author;
    TDateTime CreationDate = 0;
    TDateTime ModificationDate = 0;
    String Producer;
    String Title;
    String Subject;
    String Keywords;
};

class TPXCustomPDFExport : public TComponent {
public:
    explicit TPXCustomPDFExport(TComponent* AOwner);
    ~TPXCustomPDFExport() override;

    String ClassName() const override { return "TPXCustomPDFExport"; }
    bool InheritsFrom(const String& name) const override;

    // The file's name as it is on disk: its bytes are the name's bytes. A relative
    // name is taken from the current directory when BeginDoc is called.
    const String& Filename() const { return FFilename; }
    void SetFilename(const String& Value) { FFilename = Value; }
    TPXCanvasReference CanvasReference() const { return FCanvasReference; }
    void SetCanvasReference(TPXCanvasReference Value) { FCanvasReference = Value; }
    bool AutoLaunch() const { return FAutoLaunch; }
    void SetAutoLaunch(bool Value) { FAutoLaunch = Value; }
    TPXEncodeStreamMethod EncodeStreamMethod() const { return FEncodeStreamMethod; }
    void SetEncodeStreamMethod(TPXEncodeStreamMethod Value) { FEncodeStreamMethod = Value; }
    TPXCompressStreamMethod CompressStreamMethod() const { return FCompressStreamMethod; }
    void SetCompressStreamMethod(TPXCompressStreamMethod Value) { FCompressStreamMethod = Value; }
    TPXPDFExportInfo* Info() { return &FInfo; }
    void SetInfo(TPXPDFExportInfo* Value) { FInfo.Assign(Value); }
    bool CreateThumbnails() const { return FCreateThumbnails; }
    void SetCreateThumbnails(bool Value) { FCreateThumbnails = Value; }
    bool CreateOutlines() const { return FCreateOutlines; }
    void SetCreateOutlines(bool Value) { FCreateOutlines = Value; }
    bool ConvertJPEGData() const { return FConvertJPEGData; }
    void SetConvertJPEGData(bool Value) { FConvertJPEGData = Value; }
    bool FastCompress() const { return FFastCompress; }
    void SetFastCompress(bool Value) { FFastCompress = Value; }
    bool InMemoryMode() const { return FInMemoryMode; }
    void SetInMemoryMode(bool Value) { FInMemoryMode = Value; }
    bool DebugMode() const { return FDebugMode; }
    void SetDebugMode(bool Value) { FDebugMode = Value; }
    TPXGraphicDriverMode GraphicDriverMode() const { return FGraphicDriverMode; }
    // Reaches the engine at once while a document is open.
    void SetGraphicDriverMode(TPXGraphicDriverMode Value);
    TStringList* ExcludedFonts() { return &FExcludedFonts; }
    void SetExcludedFonts(const TStrings* Value);
    TPXPageMode PageMode() const { return FPageMode; }
    void SetPageMode(TPXPageMode Value) { FPageMode = Value; }
    TPXFontMode FontMode() const { return FFontMode; }
    void SetFontMode(TPXFontMode Value) { FFontMode = Value; }
    TPXEncryption Encryption() const { return FEncryption; }
    void SetEncryption(TPXEncryption Value) { FEncryption = Value; }
    const String& UserPassword() const { return FUserPassword; }
    void SetUserPassword(const String& Value);
    const String& OwnerPassword() const { return FOwnerPassword; }
    void SetOwnerPassword(const String& Value);
    // Passwords in any letters; UserPassword and OwnerPassword hold them as far as
    // Windows-1252 has their letters.
    void SetUserPasswordW(const std::u16string& Value);
    void SetOwnerPasswordW(const std::u16string& Value);
    const String& InputFile() const { return FInputFile; }
    void SetInputFile(const String& Value) { FInputFile = Value; }
    const String& DebugMetafilePath() const { return FDebugMetafilePath; }
    void SetDebugMetafilePath(const String& Value) { FDebugMetafilePath = Value; }
    TPXJPEGQuality JPEGQuality() const { return FJPEGQuality; }
    // Reaches the engine at once while a document is open.
    void SetJPEGQuality(TPXJPEGQuality Value);
    TPXExtraMessages ExtraMessages() const { return FExtraMessages; }
    void SetExtraMessages(TPXExtraMessages Value) { FExtraMessages = Value; }
    TPXInputfileMode InputfileMode() const { return FInputfileMode; }
    void SetInputfileMode(TPXInputfileMode Value) { FInputfileMode = Value; }
    TPXPDFReadMode PDFReadMode() const { return FPDFReadMode; }
    void SetPDFReadMode(TPXPDFReadMode Value) { FPDFReadMode = Value; }
    // Pixels per inch of the pages read as pictures.
    int ReadResolution() const { return FReadResolution; }
    void SetReadResolution(int Value) { FReadResolution = Value; }

    // Set when the engine refused to begin the document or to write it.
    bool Error() const { return FError; }
    // The pages started so far, and the input PDF's page count as the engine reported it.
    int PageCount() const { return FPageCounter; }
    int InputPageCount() const { return FInputPageCount; }

    // Raises "No filename or memory stream was specified!" without a file name or
    // memory stream (unless reading), the loading errors of the engine library and
    // "Initialization of PDF Engine failed"; a document the engine refuses is left
    // closed with the error flag set.
    virtual void BeginDoc();
    // A page Width by Height units of XResolution by YResolution units per inch (0
    // counts as 72), rotated by Rotation degrees. Raises "StartPage is only allowed
    // within StartDoc and EndDoc!" while no document is open.
    virtual void StartPage(int Width, int Height, int XResolution, int YResolution, int Rotation);
    virtual void EndPage();
    // Writes the file (and the memory stream); then, with AutoLaunch, opens it
    // (OpenPdfFile), and raises AfterEndDoc.
    virtual void EndDoc();
    // Stops the reading of an input PDF after the page being read.
    virtual void Abort();

    // The page's recording canvas, in units of the page's resolution with
    // pxSetCanvasResolution, else in pixels at 96 per inch; drawn at EndPage.
    TCanvas* Canvas();
    // The resolution the frames of metafiles drawn by DrawMetafileEx are taken in;
    // below 0 unsets it (300 per inch then, as the platform's page metafiles are made).
    void SetMetafileRes(int Value);
    // The metafile from (X, Y), in units of the page's resolution, at its own size.
    void DrawMetafile(int X, int Y, TMetafile* Metafile);
    // The metafile in the box (a size of 0: its own). Without an open page it gets a
    // page of its own, of its frame, raising "Invalid Metafile!" for an empty one.
    void DrawMetafileEx(int X, int Y, int Width, int Height, TMetafile* Metafile);
    // A bitmap or a metafile in the box, in drawing units; nothing for none; any
    // other picture raises "Cannot convert " + its class name.
    void DrawTGraphic(int X, int Y, int Width, int Height, TGraphic* Graphic);
    // Bitmaps in drawing units; each returns the bitmap's number (for
    // DrawBitmapClone), or -1 when nothing was drawn.
    int DrawBitmap(int X, int Y, int Width, int Height, TBitmap* Bitmap);
    int DrawDIBBitmap(int X, int Y, int Width, int Height, const void* BitmapInfo, const void* Bits);
    int DrawBitmapClone(int X, int Y, int Width, int Height, int Number);
    int DrawJPEG(int X, int Y, int Width, int Height, const void* Data, int Length);
    // Page content operators, in points from the bottom-left; N 1 puts them below
    // everything else on the page.
    void Command(const String& Text, int N);

    // A named watermark of the given size in units of the given resolutions (0:
    // the current page's), drawn by the calls up to EndWatermark; no page is counted.
    void StartWatermark(const String& Name, int Width = 0, int Height = 0, int XResolution = 0,
                        int YResolution = 0);
    void EndWatermark();
    // Places a named watermark below the page's content, or a named form where it
    // comes, in units of the page's resolution (a size of 0: the page's).
    void UseWatermark(const String& Name);
    void UseWatermarkEx(const String& Name, int X, int Y, int Width, int Height);
    void UseXForm(const String& Name);
    void UseXFormEx(const String& Name, int X, int Y, int Width, int Height);
    // The input PDF's page N, for 1 <= N <= its page count.
    void UsePDFWatermark(int N);
    // Asks OnReadWatermarkMeta for the next page's watermark and makes it; the name
    // to place, or "" for none.
    String PrepareWatermark();

    // A named destination at a point of the page, and a link area to a destination
    // or a web address; in drawing units.
    void SetBookmark(const String& Name, int X, int Y);
    void SetLinkArea(const String& Name, const TRect& Area);
    // Outline entries to the current page (at a point in drawing units for the XY
    // forms), under Parent (an entry's number; 0 the top). Each returns the entry's number.
    int SetOutline(const String& Title, int Parent = 0);
    int SetOutlineXY(const String& Title, int X, int Y, int Parent = 0);
    int SetOutlineW(const std::u16string& Title, int Parent = 0);
    int SetOutlineXYW(const std::u16string& Title, int X, int Y, int Parent = 0);
    // Integer settings 22 and 24; 24 is 1 when titles are UTF-8 (the wide forms send UTF-8 then).
    void EnlargeFontWidth(int N);
    void SetOutlineCharset(int N);

    TNotifyEvent BeforeBeginDoc;
    TNotifyEvent AfterBeginDoc;
    TNotifyEvent BeforeEndDoc;
    TNotifyEvent AfterEndDoc;
    TPXPDFErrorEvent OnError;
    TPXPDFUpdateGaugeEvent OnUpdateGauge;
    TPXPDFReadWatermarkMeta OnReadWatermarkMeta;
    TPXPDFReadPageEvent OnReadPage;

protected:
    // Called at BeginDoc with page -1: a descendant that fills the page record and
    // sets the prepared flag has that page opened as the document opens.
    virtual void PreparePage(int Page, TPXPDF_InitRec& Record);
    void SetPreparedByDescendant(bool Value) { FPreparedByDescendant = Value; }
    // Where the finished PDF is copied at EndDoc; not owned.
    void SetMemoryStream(TMemoryStream* Value) { FMemoryStream = Value; }

private:
    friend struct TPXPDFCallbacks;
    void EngineMessage(int Message, intptr_t Value, void* Data);
    void ReadPage(TPXPDF_ReadPage& Page);
    void SetEngineProperties();
    int64_t Send(int Code, intptr_t Value, void* Data) const;
    int SendBitmap(TPXGraphicDef& Graphic);
    int Outline(const String& Title, int X, int Y, int Parent);
    void Place(const String& Name, int X, int Y, int Width, int Height, bool Form);
    void WriteDebugFile(TMetafile& Metafile);
    void UpdateReferenceCanvas();
    void FreeCanvas();
    void DrawCanvas();
    bool DrawingOpen() const { return FPageOpen || FWatermarkOpen; }

    String FFilename;
    String FFilePath;  // Filename as BeginDoc found it: absolute
    TPXCanvasReference FCanvasReference = pxrefScreen;
    bool FAutoLaunch = false;
    TPXEncodeStreamMethod FEncodeStreamMethod = pxEncodeNone;
    TPXCompressStreamMethod FCompressStreamMethod = pxCompressNone;
    TPXPDFExportInfo FInfo;
    bool FCreateThumbnails = false;
    bool FCreateOutlines = false;
    bool FConvertJPEGData = false;
    bool FFastCompress = false;
    bool FInMemoryMode = false;
    bool FDebugMode = false;
    TPXGraphicDriverMode FGraphicDriverMode = 0;
    TStringList FExcludedFonts;
    TPXPageMode FPageMode = pwUseNone;
    TPXFontMode FFontMode = pxUseTrueTypeFonts;
    TPXEncryption FEncryption = 0;
    String FUserPassword;
    String FOwnerPassword;
    std::string FUserPasswordUtf8;  // what the engine is given
    std::string FOwnerPasswordUtf8;
    String FInputFile;
    String FDebugMetafilePath;
    TPXJPEGQuality FJPEGQuality = pxNoJPEG;
    TPXExtraMessages FExtraMessages = 0;
    TPXInputfileMode FInputfileMode = pwIgnoreInput;
    TPXPDFReadMode FPDFReadMode = pxpdfStandard;

    TMemoryStream* FMemoryStream = nullptr;
    int FMetafileRes = -1;  // set when 0 or more
    uint32_t FPageValue = 0x80000010;
    int FReadResolution = 100;
    intptr_t FHandle = 0;
    bool FDocumentOpen = false;
    bool FPageOpen = false;
    bool FWatermarkOpen = false;
    bool FAbort = false;
    bool FDrawingOwnCanvas = false;
    bool FPreparedByDescendant = false;
    bool FError = false;
    bool FUtf8Outlines = false;
    int FPageCounter = 0;
    int FPageWidth = 0;
    int FPageHeight = 0;
    int FPageXResolution = 0;
    int FPageYResolution = 0;
    int FInputPageCount = 0;
    TStringList FWatermarkNames;
    std::unique_ptr<TMetafile> FCanvasMetafile;
    std::unique_ptr<TMetafileCanvas> FCanvas;
    int FReferenceResolution = 0;  // the printer's, with a printer reference; 0: the screen
};

// Opens the PDF file Name with the desktop's program for it, under the file
// system's name of it; false when no opener could be started.
bool OpenPdfFile(const String& Name);

// A page read by TPXPDFPagesImport.
struct TPXPDFImportedPage {
    std::unique_ptr<TGraphic> Graphic;  // none for text
    int Width = 0;                      // twentieths of a point
    int Height = 0;
    String Text;
    int PageNumber = 0;
};

enum TPXPDFImportMode : uint8_t { pxpdfReadASCII, pxpdfReadBitmap, pxpdfReadMetafile };

// Reads the pages of a PDF file as text, bitmaps or metafiles.
class TPXPDFPagesImport : public TComponent {
public:
    explicit TPXPDFPagesImport(TComponent* AOwner);
    ~TPXPDFPagesImport() override;
    String ClassName() const override { return "TPXPDFPagesImport"; }

    TPXPDFImportMode Mode = pxpdfReadASCII;
    String PDFFile;
    int FromPage = 1;
    int ToPage = 0;  // 0: to the end
    int BitmapResolution = 200;
    // Before each page of FromPage..ToPage is kept.
    std::function<void(TObject* Sender, int Page)> BeforeReadPage;

    // Reads the pages into the list (which is cleared first).
    void Execute();
    void Clear();
    int GetPageCount() const { return static_cast<int>(FPages.size()); }
    TPXPDFImportedPage* GetPage(int Index) const { return FPages.at(static_cast<size_t>(Index)).get(); }
    // The largest page width and height read, twentieths of a point.
    int MaxWidth() const { return FMaxWidth; }
    int MaxHeight() const { return FMaxHeight; }

private:
    std::vector<std::unique_ptr<TPXPDFImportedPage>> FPages;
    int FMaxWidth = 0;
    int FMaxHeight = 0;
};
