#pragma once
// One document of the PDF engine: its settings, the page or named watermark
// being drawn, and what the engine's actions make of them.
//
// Why these libraries: the document is written by a PDF writer of our own
// (pdfwriter.h), which writes each object as soon as it is complete; each
// metafile is drawn by Qt's PDF writer (QPdfWriter and QPainter, already what
// the program paints with), so text stays text with embedded font subsets and
// lines stay vectors, and placed as a form XObject; qpdf reads what Qt writes
// and input PDFs, and gives the filters and the encryption's keys; input pages
// are read and thumbnails rendered with poppler, which reads what other
// programs write. None of them needs Qt Widgets.
//
// Fonts are always embedded as subsets by Qt's writer: the font mode, the
// excluded fonts, the lazy text output and the font width setting are accepted
// and change nothing.
//
// Memory does not grow with the pages: a page is written as it ends (its
// dictionary as the next one starts, so that links may still be added to it),
// a picture as it is drawn (one drawn again, the same pixels or JPEG data, is
// stored once while it is among the last few stored), and what the end of the
// document needs of each page (the pages' numbers, the forms of the metafiles,
// the thumbnails to make), each outline entry and each named destination is
// kept in scratch files. All the metafiles of a
// document are drawn by one Qt writer into a scratch file, a page each, so
// that each font is embedded once as one subset; that file is complete, its
// fonts with it, only when the document ends, when the forms are copied from
// it a few hundred pages at a time (pageview.h). Thumbnails are rendered from
// the pages as written, a few hundred at a time taken out of the file, and
// written before the cross-reference stream, so that the file has one. The finished PDF is written to a file
// beside its target from the start, never held whole.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "platform/pdf/engine/pdfwriter.h"
#include "platform/pdf/engine/scratcharray.h"
#include "platform/pdf/pxpdfapi.h"

class QImage;
class QPainter;
class QPdfWriter;
class QFile;
class TMetafileText;
class TPendingFile;

class TPdfDocument {
public:
    TPdfDocument(TPXPDF_Callback Callback, void* Component);
    ~TPdfDocument();

    void SetInteger(int32_t Property, int32_t Value) { FIntegers[Property] = Value; }
    void SetText(int32_t Property, const char* Value) { FTexts[Property] = Value ? Value : ""; }
    int64_t Action(int32_t Code, intptr_t Value, void* Data);
    void StartPage(const TPXPDF_InitRec& Page);
    // Drawing units of the current page to the engine's (1/480 point).
    int32_t XPos(int32_t Position) const;
    int32_t YPos(int32_t Position) const;

private:
    // A page or a named watermark being drawn: its size and its content so far.
    struct TSurface {
        double WidthPt = 0;
        double HeightPt = 0;
        int ResolutionX = 1440;
        int ResolutionY = 1440;
        std::string Underlay;  // watermarks, below everything else
        std::string Content;
        std::map<std::string, int> XObjects;  // the resources' XObjects by name
        int Page = 0;                         // the page's object; 0 for a watermark
        std::vector<int> Annotations;
        int Rotation = 0;
        bool Thumbnail = false;
        std::string WatermarkName;
    };
    // The page last ended, whose dictionary is written when the next one starts.
    struct TEndedPage {
        int Number = 0;
        std::string Entries;
        std::vector<int> Annotations;
        bool Thumbnail = false;
    };
    // A form and the box it covers.
    struct TForm {
        int Number = 0;
        QPDFObjectHandle::Rectangle Box;
    };
    // An outline entry (0 the outline's root), its title's UTF-8 at TitleAt among
    // the titles; its links to its neighbours and its children kept up as
    // entries come; Count, its descendants, counted at the end (every entry is
    // open: all of them are visible).
    struct TOutlineEntry {
        int32_t Parent = 0;
        int32_t Page = 0;
        double XPt = 0, YPt = 0;
        uint64_t TitleAt = 0;
        uint32_t TitleSize = 0;
        int32_t Prev = 0, Next = 0, First = 0, Last = 0, Count = 0;
    };
    // A named destination, its name's bytes at NameAt among the names; Key
    // (two hashes of the name, as pictures are told apart) sorts names, whose
    // bytes tell apart those of one key.
    struct TDestination {
        uint64_t Key[2] = {};
        uint64_t NameAt = 0;
        uint32_t NameSize = 0;
        int32_t Page = 0;
        double XPt = 0, YPt = 0;
    };
    // A metafile's page of the Qt writer, in the order drawn, and the form it becomes.
    struct TPendingForm {
        int32_t Number;
        double WidthPt, HeightPt;
    };
    struct TThumbnail {
        int32_t PageIndex;  // from 0
        int32_t Number;
    };
    // What the end of the document needs of every page and copied object.
    struct TLedger {
        TScratchArray<int32_t> Kids;
        TScratchArray<TThumbnail> Thumbnails;
        TScratchArray<TPendingForm> PendingForms;
        TScratchArray<int32_t> Images;          // the images drawn, by number
        TScratchArray<int32_t> MetafileCopies;  // the metafile writer's objects copied
        TScratchArray<int32_t> InputCopies;     // the input PDF's objects copied
        TScratchArray<TOutlineEntry> Outlines;  // from the root on
        TScratchBytes OutlineTitles;
        uint64_t OutlineTitlesSize = 0;
        TScratchArray<TDestination> Destinations;  // as named, a name named again included
        TScratchBytes DestinationNames;
        uint64_t DestinationNamesSize = 0;
    };

    int32_t Integer(int32_t Property) const;
    const std::string& Text(int32_t Property) const;

    int64_t BeginDocument(const char* OutputName);
    int64_t EndDocument();
    int64_t CopyToMemory(intptr_t Size, void* Buffer) const;
    int64_t WriteFile(const char* FileName);
    // The finished PDF copied to the file open as Descriptor.
    bool CopyFinished(int Descriptor) const;
    void ReleaseDocument();
    // Lets go of the document's writer, its scratch files and its inputs.
    void DropObjects();
    void Error(int Number, const std::string& Text) const;
    // The file the PDF is written to, empty: beside the target (to be moved
    // into its place) or, for a document without one, a scratch file.
    void OpenFinishedFile();
    std::unique_ptr<TPdfEncryption> Encryption() const;

    void OpenSurface(TSurface Surface);
    void CloseSurface();
    // The dictionary of the page last ended written.
    void WriteEndedPage();
    TSurface* Drawing();
    // The page being drawn, else the last page ended; 0 before any.
    int CurrentPage() const;
    double PageHeightPt() const;

    // Page units of the drawing surface to points.
    double ToPtX(int32_t Units) const;
    double ToPtY(int32_t Units) const;
    // Engine units to points.
    static double EnginePt(int32_t Units);
    // The XObject added to the surface's resources under a new name, which is returned.
    std::string PlaceXObject(TSurface& Surface, int XObject, const std::string& Prefix);
    // Content drawing the named XObject (an image, of unit size) into a box in points.
    static std::string Placement(const std::string& Name, double Left, double Bottom, double Width,
                                 double Height);
    // Content drawing the named form stretched into a box in points.
    static std::string FormPlacement(const std::string& Name, const TForm& Form, double Left, double Bottom,
                                     double Width, double Height);

    int64_t DrawMetafile(const TPXPDF_Metafile& Metafile, const TPXPDF_Command& Command);
    // A new page of the document's metafile writer, of the given size; null when
    // the writer cannot start.
    QPainter* MetafilePage(double WidthPt, double HeightPt);
    // The metafile writer's pages written as the forms DrawMetafile placed.
    void PlaceMetafilePages();
    // Qt's writer tags a subset font's descriptor, not the font: each font of
    // the resources takes its descriptor's name, so that readers know a subset.
    static void TagSubsetFonts(QPDFObjectHandle Resources);
    // The image stored for Key, made by Make the first time (while it is among the last few).
    using TImageKey = std::tuple<int, int, int, uint64_t, uint64_t>;
    template<class Make> int StoredOnce(const TImageKey& Key, const Make& Made);
    int64_t DrawBitmap(TPXGraphicDef& Graphic);
    int ImageXObject(const TPXGraphicDef& Graphic);
    int StoredImage(const QImage& Image);
    // An image XObject of 8-bit samples, Data coded by Filter (empty: none).
    int NewImage(std::string Data, int Width, int Height, bool Grey, const std::string& Filter, int Mask = 0);
    int64_t BeginWatermark(const TPXPDF_Command& Command);
    int64_t EndWatermark();
    int64_t PlaceWatermark(const TPXPDF_Command& Command);
    int64_t LinkArea(const TPXPDF_Command& Command);
    int64_t Bookmark(const TPXPDF_Command& Command);
    int64_t Outline(const TPXPDF_Command& Command);
    int64_t FreeCommand(intptr_t Mode, const char* Text);

    bool OpenInput();
    bool ReadInputPages();
    void AppendInputPages();
    void MakeInputWatermarks();

    // A document ended without pages gets one blank Letter page: readers refuse a
    // PDF of no pages.
    void AddBlankPage();
    // At the end of the document (pdffinish.cpp): the outlines, the catalogue
    // and the information, the page tree; the number of the catalogue.
    int BuildOutlines();
    // Each outline entry's Count made the number of its descendants, which an
    // open entry shows.
    void CountOutlineDescendants();
    // The catalogue's /Dests: each name leads where it was last named to; 0 for none.
    int BuildDestinations();
    int BuildCatalogue();
    int BuildInformation();
    void BuildPageTree();
    void AddThumbnails();
    void ReportFonts();

    TPXPDF_Callback FCallback;
    void* FComponent;
    std::map<int32_t, int32_t> FIntegers;
    std::map<int32_t, std::string> FTexts;

    std::unique_ptr<TPdfWriter> FWriter;
    std::unique_ptr<TLedger> FLedger;
    int FPageTree = 0;
    std::unique_ptr<QPDF> FInput;
    int FInputPages = 0;
    std::vector<TSurface> FSurfaces;  // the page, with a watermark on top while one is drawn
    TPXPDF_InitRec FPageSetup {};
    TEndedPage FEndedPage;
    int FLastPage = 0;
    double FLastPageHeightPt = 0;
    std::map<std::string, TForm> FWatermarks;  // by name
    int32_t FImageCount = 0;
    std::deque<std::pair<TImageKey, int>> FStoredImages;  // the last stored, the latest first
    std::set<std::string> FEmbeddedFonts;
    int FNames = 0;  // XObject names handed out
    bool FOpen = false;
    bool FFinished = false;
    std::string FOutputName;
    std::string FTargetPath;  // the file FOutputName leads to

    // The document's metafiles, a page each.
    std::unique_ptr<QFile> FMetafileFile;
    std::unique_ptr<QPdfWriter> FMetafileWriter;
    std::unique_ptr<QPainter> FMetafilePainter;
    std::unique_ptr<TMetafileText> FMetafileText;  // what the metafiles' text needs of the fonts

    std::FILE* FFinishedFile = nullptr;      // the PDF
    std::unique_ptr<TPendingFile> FPending;  // beside the target, until it takes its place
};
