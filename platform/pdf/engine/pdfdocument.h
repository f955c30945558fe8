#pragma once
// One document of the PDF engine: its settings, the page or named watermark
// being drawn, and what the engine's actions make of them.
//
// Why these libraries: the document is assembled with qpdf, which does the
// PDF object model, page copying, encryption and stream filters well and keeps
// a file valid whatever is put in it; each metafile is drawn by Qt's PDF writer
// (QPdfWriter and QPainter, already what the program paints with), so text
// stays text with embedded font subsets and lines stay vectors, and placed as a
// form XObject; input pages are read and thumbnails rendered with poppler,
// which reads what other programs write. None of them needs Qt Widgets.
//
// Fonts are always embedded as subsets by Qt's writer: the font mode, the
// excluded fonts, the lazy text output and the font width setting are accepted
// and change nothing.
//
// No page's data stays in memory: the data of the streams the engine makes goes
// to a spool file as it is made (spool.h); all the metafiles of a document are
// drawn by one Qt writer into a file of its own, a page each, so that each font
// is embedded once as one subset, and their pages are placed as forms that read
// their contents from that file as they are written; a picture drawn again (the
// same pixels or JPEG data) is stored once; the finished PDF is written to a
// file beside its target, never held whole. What does grow with the pages is
// qpdf's objects of the document (the pages, their resources and forms), which
// are all held until the document is written: some KB a page.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "platform/pdf/pxpdfapi.h"

class QImage;
class QPainter;
class QPdfWriter;
class QPDFWriter;
class QFile;
class TMetafileContents;
class TMetafileText;
class TPendingFile;
class TSpool;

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
        QPDFObjectHandle XObjects;  // the resources' XObject dictionary
        QPDFObjectHandle Page;      // the page object; unset for a watermark
        std::string WatermarkName;
    };
    struct TOutlineEntry {
        std::string Title;  // UTF-8
        int Parent = 0;
        QPDFObjectHandle Page;
        double XPt = 0, YPt = 0;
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
    // Lets go of the document's objects, its spool and its inputs.
    void DropObjects();
    void Error(int Number, const std::string& Text) const;

    void OpenSurface(TSurface Surface);
    void CloseSurface();
    TSurface* Drawing();
    // The page being drawn, else the last page ended; unset before any.
    QPDFObjectHandle CurrentPage();
    double PageHeightPt();

    // Page units of the drawing surface to points.
    double ToPtX(int32_t Units) const;
    double ToPtY(int32_t Units) const;
    // Engine units to points.
    static double EnginePt(int32_t Units);
    // The XObject added to the surface's resources under a new name, which is returned.
    std::string PlaceXObject(TSurface& Surface, QPDFObjectHandle XObject, const std::string& Prefix);
    // Content drawing the named XObject (an image, of unit size) into a box in points.
    static std::string Placement(const std::string& Name, double Left, double Bottom, double Width,
                                 double Height);
    // Content drawing the named form stretched into a box in points.
    static std::string FormPlacement(const std::string& Name, QPDFObjectHandle Form, double Left,
                                     double Bottom, double Width, double Height);

    int64_t DrawMetafile(const TPXPDF_Metafile& Metafile, const TPXPDF_Command& Command);
    // A new page of the document's metafile writer, of the given size; null when
    // the writer cannot start.
    QPainter* MetafilePage(double WidthPt, double HeightPt);
    // The metafile writer's pages, as forms, where DrawMetafile placed them.
    void PlaceMetafilePages();
    // The descriptor of a font dictionary (of its descendant for a composite
    // font); unset for anything else.
    static QPDFObjectHandle DescriptorOf(QPDFObjectHandle Font);
    // Qt's writer tags a subset font's descriptor, not the font: each font of
    // the resources takes its descriptor's name, so that readers know a subset.
    static void TagSubsetFonts(QPDFObjectHandle Resources);
    // A stream of the document holding Data, coded by Filter (null: none).
    QPDFObjectHandle SpooledStream(const std::string& Data, QPDFObjectHandle Filter);
    // The image stored for Key, made by Make the first time.
    using TImageKey = std::tuple<int, int, int, uint64_t, uint64_t>;
    QPDFObjectHandle StoredOnce(const TImageKey& Key, const std::function<QPDFObjectHandle()>& Make);
    int64_t DrawBitmap(TPXGraphicDef& Graphic);
    QPDFObjectHandle ImageXObject(const TPXGraphicDef& Graphic);
    QPDFObjectHandle StoredImage(const QImage& Image);
    // An image XObject of 8-bit samples, Data coded by Filter (null: none).
    QPDFObjectHandle NewImage(const std::string& Data, int Width, int Height, bool Grey,
                              QPDFObjectHandle Filter);
    QPDFObjectHandle JpegImage(const std::string& Jpeg, int Width, int Height, bool Grey);
    int64_t BeginWatermark(const TPXPDF_Command& Command);
    int64_t EndWatermark();
    int64_t PlaceWatermark(const TPXPDF_Command& Command);
    int64_t LinkArea(const TPXPDF_Command& Command);
    int64_t Bookmark(const TPXPDF_Command& Command);
    int64_t Outline(const TPXPDF_Command& Command);
    int64_t FreeCommand(intptr_t Mode, const char* Text);

    bool OpenInput();
    bool ReadInputPages();
    void MakeInputWatermarks();

    // A document ended without pages gets one blank Letter page: readers refuse a
    // PDF of no pages.
    void AddBlankPage();
    // At the end of the document (pdffinish.cpp).
    void BuildOutlines();
    void BuildCatalogue();
    void AddThumbnails();
    void ReportFonts();
    // The finished PDF into FinishedFile().
    void Serialise();
    // The file the finished PDF is written to, empty: beside the target (to be
    // moved into its place) or, for a document without one, a scratch file.
    std::FILE* FinishedFile();
    // A name by which another open of File reaches it.
    static std::string DescriptorPath(std::FILE* File);
    // The document written as it stands to File, unencrypted, its streams decoded
    // (and, Compressed, compressed again with Flate).
    void WriteDecoded(const std::string& File, bool Compressed);
    // AES-256 with the permissions of the encryption setting.
    void Encrypt(QPDFWriter& Writer) const;

    TPXPDF_Callback FCallback;
    void* FComponent;
    std::map<int32_t, int32_t> FIntegers;
    std::map<int32_t, std::string> FTexts;

    std::unique_ptr<QPDF> FPdf;
    std::unique_ptr<QPDF> FInput;  // its pages are copied when the document is written
    int FInputPages = 0;
    std::vector<TSurface> FSurfaces;  // the page, with a watermark on top while one is drawn
    TPXPDF_InitRec FPageSetup {};
    QPDFObjectHandle FLastPage;
    double FLastPageHeightPt = 0;
    std::set<QPDFObjGen> FThumbnailPages;
    std::map<std::string, QPDFObjectHandle> FWatermarks;  // form XObjects by name
    std::map<int32_t, QPDFObjectHandle> FImages;          // by number
    std::vector<TOutlineEntry> FOutlines;
    std::map<std::string, QPDFObjectHandle> FDestinations;
    int FNames = 0;  // XObject names handed out
    bool FOpen = false;
    bool FFinished = false;
    std::string FOutputName;
    std::string FTargetPath;  // the file FOutputName leads to
    std::shared_ptr<TSpool> FSpool;
    std::map<TImageKey, QPDFObjectHandle> FStoredImages;

    // The document's metafiles, a page each, and where each page goes.
    struct TPendingForm {
        QPDFObjectHandle XObjects;  // the resources of the surface it is drawn on
        std::string Name;
        int Page;  // of the metafile writer, from 0
        double WidthPt, HeightPt;
    };
    std::unique_ptr<QFile> FMetafileFile;
    std::unique_ptr<QPdfWriter> FMetafileWriter;
    std::unique_ptr<QPainter> FMetafilePainter;
    int FMetafilePages = 0;
    std::vector<TPendingForm> FPendingForms;
    std::unique_ptr<QPDF> FMetafilePdf;
    std::shared_ptr<TMetafileContents> FMetafileContents;
    std::unique_ptr<TMetafileText> FMetafileText;  // what the metafiles' text needs of the fonts

    std::FILE* FFinishedFile = nullptr;      // the finished PDF
    std::unique_ptr<TPendingFile> FPending;  // beside the target, until it takes its place
};
