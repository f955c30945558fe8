/*
 * Builds one PDF from a stream of numbered actions that Action dispatches, writing objects through
 * TPdfWriter into a finished file that is either a scratch file or a pending file beside the
 * target path. Drawing happens on a stack of surfaces: the bottom one is a page and those above it
 * are watermarks that become forms. A closed page's object is held back in FEndedPage until the
 * next page starts or the document ends, and its number is then appended to the ledger's kids. An
 * input PDF read with qpdf can add its pages, or turn them into watermark forms. The calls must
 * come as BEGINDOC, then pages and drawing, then ENDDOC, then COPYTOMEMORY or WRITEFILE, and
 * RELEASEDOC ends the cycle.
 */
#include "platform/pdf/engine/pdfdocument.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include <qpdf/QPDFMatrix.hh>

#include <qpdf/Pl_Discard.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "platform/pdf/engine/metafiletext.h"
#include "platform/pdf/engine/objectcopier.h"
#include "platform/pdf/engine/outputfile.h"
#include "platform/pdf/engine/pdfnumbers.h"

namespace {

// The engine's own units per point.
constexpr double UnitsPerPoint = 480;

// Converts units at Resolution per inch to points, for example 300 units at 150 per inch gives 300
// * 72 / 150 = 144 pt.
double ToPoints(int32_t Units, int Resolution) { return Units * 72.0 / Resolution; }

// A resolution of zero or below counts as 72, so units are then points and nothing divides by
// zero.
int Resolution(int32_t Value) { return Value > 0 ? Value : 72; }

}  // namespace

TPdfDocument::TPdfDocument(TPXPDF_Callback Callback, void* Component)
    : FCallback(Callback), FComponent(Component)
{
}

TPdfDocument::~TPdfDocument() { ReleaseDocument(); }

// A property never set reads as 0, so an option nobody set is off.
int32_t TPdfDocument::Integer(int32_t Property) const
{
    const auto found = FIntegers.find(Property);
    return found == FIntegers.end() ? 0 : found->second;
}

const std::string& TPdfDocument::Text(int32_t Property) const
{
    // The static empty string keeps the returned reference valid when the property is missing.
    static const std::string none;
    const auto found = FTexts.find(Property);
    return found == FTexts.end() ? none : found->second;
}

// Reported through the callback as kind 1, with Number as the error code, and silently dropped
// when there is no callback. The const_cast is there only because the callback's parameter is not
// const.
void TPdfDocument::Error(int Number, const std::string& Text) const
{
    if (FCallback)
        FCallback(FComponent, 1, Number, const_cast<char*>(Text.c_str()));
}

// The four lifecycle codes are handled whether or not a document is open, and every other code
// returns -1 unless one is. Codes in the first switch read Value and Data in their own way, while
// those in the second all need a TPXPDF_Command in Data.
int64_t TPdfDocument::Action(int32_t Code, intptr_t Value, void* Data)
{
    if (Code == PXPDF_BEGINDOC)
        return BeginDocument(static_cast<const char*>(Data));
    if (Code == PXPDF_COPYTOMEMORY)
        return CopyToMemory(Value, Data);
    if (Code == PXPDF_WRITEFILE)
        return WriteFile(static_cast<const char*>(Data));
    if (Code == PXPDF_RELEASEDOC) {
        ReleaseDocument();
        return 0;
    }
    if (!FOpen)
        return -1;
    auto* command = static_cast<const TPXPDF_Command*>(Data);
    switch (Code) {
    case PXPDF_ENDDOC: return EndDocument();
    case PXPDF_NEWPAGE:
        // A page starts only if no surface is open and a page setup with a positive width has been
        // given; otherwise the call does nothing and returns 0.
        if (FSurfaces.empty() && FPageSetup.Width > 0)
            StartPage(FPageSetup);
        return 0;
    case PXPDF_ENDPAGE:
        // Closes every open surface, including any watermark opened over the page, which ends up
        // as a form.
        while (!FSurfaces.empty())
            CloseSurface();
        return 0;
    case PXPDF_DRAWMETAFILE:
        if (!Value || !command)
            return -1;
        return DrawMetafile(*reinterpret_cast<const TPXPDF_Metafile*>(Value), *command);
    case PXPDF_DRAWBITMAP: return Data ? DrawBitmap(*static_cast<TPXGraphicDef*>(Data)) : -1;
    case PXPDF_COMMAND: return FreeCommand(Value, static_cast<const char*>(Data));
    case PXPDF_ENDWATERMARK: return EndWatermark();
    default: break;
    }
    if (!command)
        return -1;
    switch (Code) {
    case PXPDF_LINKAREA: return LinkArea(*command);
    case PXPDF_BOOKMARK: return Bookmark(*command);
    case PXPDF_OUTLINE: return Outline(*command);
    case PXPDF_BEGINWATERMARK: return BeginWatermark(*command);
    case PXPDF_PLACEWATERMARK: return PlaceWatermark(*command);
    default: return -1;
    }
}

// Releases any earlier document first. An empty output name means the result lives only in a
// scratch file, which can be reached through CopyToMemory or WriteFile. Returns 0 on success, or 1
// after reporting the problem.
int64_t TPdfDocument::BeginDocument(const char* OutputName)
{
    ReleaseDocument();
    FOutputName = OutputName ? OutputName : "";
    if (!FOutputName.empty()) {
        const TOutputTarget target = OutputTarget(FOutputName);
        if (!target.Problem.empty()) {
            Error(1, "Cannot create " + FOutputName);
            return 1;
        }
        FTargetPath = target.Path;
    }
    try {
        FLedger = std::make_unique<TLedger>();
        OpenFinishedFile();
        // Flate as the document asks, for the streams it compresses and those it decodes.
        Pl_Flate::setCompressionLevel(Integer(PXPDF_IPROP_FASTCOMPRESS) ? 1 : -1);
        FWriter = std::make_unique<TPdfWriter>(FFinishedFile,
                                               TPdfWriter::TCoding {Integer(PXPDF_IPROP_COMPRESS),
                                                                    Integer(PXPDF_IPROP_ENCODE),
                                                                    Integer(PXPDF_IPROP_FASTCOMPRESS) != 0},
                                               Encryption());
        // The page tree's number is reserved before any page exists so that every page can name it
        // as /Parent.
        FPageTree = FWriter->Reserve();
        if (!Text(PXPDF_SPROP_INPUTFILE).empty()) {
            // READMODE wins over INPUTMODE; INPUTMODE 1 appends the input's pages, and any other
            // nonzero value makes them into watermarks.
            if (Integer(PXPDF_IPROP_READMODE) != 0) {
                if (!ReadInputPages()) {
                    ReleaseDocument();
                    return 1;
                }
            } else if (Integer(PXPDF_IPROP_INPUTMODE) != 0) {
                if (!OpenInput()) {
                    ReleaseDocument();
                    return 1;
                }
                if (Integer(PXPDF_IPROP_INPUTMODE) == 1)
                    AppendInputPages();
                else
                    MakeInputWatermarks();
            }
        }
    } catch (const std::exception& e) {
        Error(2, e.what());
        ReleaseDocument();
        return 1;
    }
    // Set only after every step has succeeded, since each failure path above releases the document
    // and returns.
    FOpen = true;
    return 0;
}

bool TPdfDocument::OpenInput()
{
    const std::string& name = Text(PXPDF_SPROP_INPUTFILE);
    FInput = std::make_unique<QPDF>();
    FInput->setSuppressWarnings(true);
    // qpdf's processFile throws if the file cannot be opened or parsed, and the catch in
    // BeginDocument turns that into an error.
    FInput->processFile(name.c_str());
    // Every page's content decoded once: a file qpdf reads only by mending it, or
    // a page it cannot decode, is reported.
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*FInput).getAllPages();
    Pl_Discard discard;
    for (QPDFPageObjectHelper& page : pages)
        page.pipeContents(&discard);
    // A file with no pages, or one that caused any warning, is refused, and FInput is reset so
    // that nothing later uses it.
    if (pages.empty() || FInput->anyWarnings()) {
        Error(2, "Cannot read " + name);
        FInput.reset();
        return false;
    }
    FInputPages = static_cast<int>(pages.size());
    // Callback kind 2 reports how many pages the input has.
    if (FCallback)
        FCallback(FComponent, 2, FInputPages, nullptr);
    return true;
}

void TPdfDocument::AppendInputPages()
{
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*FInput).getAllPages();
    // Numbered first, so that what refers to a page (a link, say) leads to its copy.
    std::vector<int> numbers;
    for (QPDFPageObjectHelper& page : pages) {
        numbers.push_back(FWriter->Reserve());
        // Maps each input page's object ID to its reserved number, and the copier consults this
        // map to resolve references to a page.
        FLedger->InputCopies.Set(static_cast<uint64_t>(page.getObjectHandle().getObjectID()), numbers.back());
    }
    TObjectCopier copier(*FWriter, FLedger->InputCopies, FEmbeddedFonts);
    // A copied page gets a new parent, so attributes it would inherit from its old ancestors are
    // looked up with getAttribute and written on the page itself. Its /Parent is replaced and its
    // /Thumb is left out.
    static const std::set<std::string> inherited = {"/Resources", "/MediaBox", "/CropBox", "/Rotate"};
    std::set<std::string> skipped = inherited;
    skipped.insert({"/Parent", "/Thumb"});
    for (size_t i = 0; i < pages.size(); ++i) {
        std::string entries = copier.Entries(pages[i].getObjectHandle(), skipped);
        for (const std::string& key : inherited) {
            QPDFObjectHandle value = pages[i].getAttribute(key, false);
            if (value.isInitialized() && !value.isNull())
                entries += " " + key + " " + copier.Direct(value);
        }
        FWriter->Object(numbers[i], "<<" + entries + " /Parent " + std::to_string(FPageTree) + " 0 R >>");
        copier.Flush();
        FLedger->Kids.Append(numbers[i]);
    }
}

// Each input page becomes a form XObject named "inpage1", "inpage2" and so on in page order. Its
// Box is the form's /BBox mapped through the form's /Matrix, so it covers the area the form draws
// in.
void TPdfDocument::MakeInputWatermarks()
{
    TObjectCopier copier(*FWriter, FLedger->InputCopies, FEmbeddedFonts);
    int number = 0;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*FInput).getAllPages()) {
        QPDFObjectHandle form = page.getFormXObjectForPage();
        QPDFObjectHandle dict = form.getDict();
        TForm copied {copier.Copy(form), dict.getKey("/BBox").getArrayAsRectangle()};
        if (dict.getKey("/Matrix").isMatrix())
            copied.Box = QPDFMatrix(dict.getKey("/Matrix").getArrayAsMatrix()).transformRectangle(copied.Box);
        copier.Flush();
        FWatermarks["inpage" + std::to_string(++number)] = copied;
    }
}

// The order matters: open surfaces close, the held page is written, metafile pages are placed, and
// a blank page is added if there are none, all before the page tree is built from the kids. Only
// on success does FFinished allow CopyToMemory and WriteFile.
int64_t TPdfDocument::EndDocument()
{
    try {
        while (!FSurfaces.empty())
            CloseSurface();
        WriteEndedPage();
        PlaceMetafilePages();
        if (FLedger->Kids.Size() == 0)
            AddBlankPage();
        BuildPageTree();
        const int catalogue = BuildCatalogue();
        const int information = BuildInformation();
        AddThumbnails();
        FWriter->Finish(catalogue, information);
        if (Integer(PXPDF_IPROP_ERRORMESSAGES))
            ReportFonts();
        // Frees the building state but keeps FFinishedFile and FPending, which are needed for
        // copying or writing the result afterwards.
        DropObjects();
    } catch (const std::exception& e) {
        Error(3, e.what());
        return 1;
    }
    FFinished = true;
    FOpen = false;
    return 0;
}

void TPdfDocument::OpenFinishedFile()
{
    std::string problem;
    if (!FTargetPath.empty())
        FPending = TPendingFile::Beside(FTargetPath, problem);
    // The duplicate descriptor means that fclose on FFinishedFile closes only the copy, leaving
    // the pending file's own descriptor open for Commit.
    const int descriptor = FPending ? ::dup(FPending->Descriptor()) : ScratchFile();
    // "w+b" lets the same stream be read back later by CopyToMemory and CopyFinished.
    FFinishedFile = descriptor < 0 ? nullptr : ::fdopen(descriptor, "w+b");
    if (!FFinishedFile) {
        if (descriptor >= 0)
            ::close(descriptor);
        throw std::runtime_error("No room for the finished PDF" + (problem.empty() ? "" : ": " + problem));
    }
}

// With Size at zero or below, or a null Buffer, it returns the file's length, so a caller can size
// a buffer first. Otherwise it copies min(Size, length) bytes from the start, for example 4096 of
// a 10000-byte file, and returns the count read. Returns -1 before the document is finished.
int64_t TPdfDocument::CopyToMemory(intptr_t Size, void* Buffer) const
{
    if (!FFinished || std::fseek(FFinishedFile, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(FFinishedFile);
    if (Size <= 0 || !Buffer)
        return size;
    std::rewind(FFinishedFile);
    return static_cast<int64_t>(std::fread(
            Buffer, 1, std::min(static_cast<size_t>(Size), static_cast<size_t>(size)), FFinishedFile));
}

// Writing to the path given at BeginDocument commits the pending file once; FPending is then
// reset, so a second write to that path copies instead. Any other path gets a copy committed
// beside it. Returns 0, or 1 after an error with code 4.
int64_t TPdfDocument::WriteFile(const char* FileName)
{
    if (!FFinished || !FileName || !*FileName)
        return 1;
    const TOutputTarget target = OutputTarget(FileName);
    TPendingFile::TCommitted committed {target.Problem, {}};
    if (committed.Failure.empty() && FPending && target.Path == FTargetPath) {
        // Written where it was to go: it takes its place.
        committed = FPending->Commit();
        FPending.reset();
    } else if (committed.Failure.empty()) {
        std::unique_ptr<TPendingFile> copy = TPendingFile::Beside(target.Path, committed.Failure);
        if (copy)
            committed = CopyFinished(copy->Descriptor())
                                ? copy->Commit()
                                : TPendingFile::TCommitted {std::strerror(errno ? errno : EIO), {}};
    }
    if (!committed.Failure.empty()) {
        Error(4, std::string("Cannot write ") + FileName + ": " + committed.Failure);
        return 1;
    }
    // A folder that could not be synced is reported with code 0, and the call still returns 0.
    if (!committed.Unsynced.empty())
        Error(0, std::string("Written ") + FileName +
                         ", but its folder could not be synced: " + committed.Unsynced);
    return 0;
}

// Each step resets or checks what it frees, so the method can run again, as BeginDocument and the
// destructor both rely on.
void TPdfDocument::ReleaseDocument()
{
    DropObjects();
    FOpen = false;
    FFinished = false;
    if (FFinishedFile)
        std::fclose(FFinishedFile);
    FFinishedFile = nullptr;
    FPending.reset();
    FTargetPath.clear();
}

void TPdfDocument::DropObjects()
{
    FSurfaces.clear();
    FWatermarks.clear();
    FImageCount = 0;
    FEndedPage = {};
    FLastPage = 0;
    FLastPageHeightPt = 0;
    FPageSetup = {};
    FStoredImages.clear();
    FEmbeddedFonts.clear();
    FMetafilePainter.reset();
    FMetafileWriter.reset();
    FMetafileText.reset();
    FMetafileFile.reset();
    FWriter.reset();
    FLedger.reset();
    FPageTree = 0;
    FInput.reset();
    FInputPages = 0;
    FNames = 0;
}

bool TPdfDocument::CopyFinished(int Descriptor) const
{
    // Rewinds because the stream's position is wherever the writer or CopyToMemory left it.
    std::rewind(FFinishedFile);
    char buffer[64 * 1024];
    // The inner loop carries on after partial writes, and a write returning 0 or less stops the
    // copy as a failure.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, FFinishedFile)) > 0;)
        for (size_t done = 0; done < n;) {
            const ssize_t written = ::write(Descriptor, buffer + done, n - done);
            if (written <= 0)
                return false;
            done += static_cast<size_t>(written);
        }
    // fread returns 0 both at the end of the file and on a read error; ferror tells the two apart.
    return !std::ferror(FFinishedFile);
}

void TPdfDocument::StartPage(const TPXPDF_InitRec& Page)
{
    if (!FOpen)
        return;
    while (!FSurfaces.empty())
        CloseSurface();
    FPageSetup = Page;
    WriteEndedPage();
    TSurface page;
    page.ResolutionX = Resolution(Page.ResolutionX);
    page.ResolutionY = Resolution(Page.ResolutionY);
    page.WidthPt = ToPoints(Page.Width, page.ResolutionX);
    page.HeightPt = ToPoints(Page.Height, page.ResolutionY);
    page.Page = FWriter->Reserve();
    // Normalises the rotation into 0 to 359, for example -90 becomes (-90 + 360) % 360 = 270. A
    // value that is not a multiple of 90, such as 45, leaves page.Rotation at its default.
    const int rotation = (Page.Rotation % 360 + 360) % 360;
    if (rotation % 90 == 0)
        page.Rotation = rotation;
    page.Thumbnail = Page.CreateThumbnails;
    OpenSurface(std::move(page));
}

void TPdfDocument::OpenSurface(TSurface Surface) { FSurfaces.push_back(std::move(Surface)); }

void TPdfDocument::CloseSurface()
{
    TSurface surface = std::move(FSurfaces.back());
    FSurfaces.pop_back();
    // The resource dictionary lists only the XObjects placed on this surface, under the names
    // PlaceXObject gave them.
    std::string resources = "<< /XObject <<";
    for (const auto& [name, number] : surface.XObjects)
        resources += " " + name + " " + std::to_string(number) + " 0 R";
    resources += " >> >>";
    const int content = FWriter->Reserve();
    const std::string box = "[0 0 " + PdfNumber(surface.WidthPt) + " " + PdfNumber(surface.HeightPt) + "]";
    if (!surface.Page) {
        // A watermark becomes a form of its size.
        FWriter->Stream(content, "/Type /XObject /Subtype /Form /BBox " + box + " /Resources " + resources,
                        surface.Underlay + surface.Content);
        FWatermarks[surface.WatermarkName] = {content, {0, 0, surface.WidthPt, surface.HeightPt}};
        return;
    }
    FWriter->Stream(content, "", surface.Underlay + surface.Content);
    // Any page still held is written first, or assigning FEndedPage below would lose it.
    WriteEndedPage();
    FEndedPage.Number = surface.Page;
    FEndedPage.Entries = " /MediaBox " + box +
                         (surface.Rotation ? " /Rotate " + std::to_string(surface.Rotation) : "") +
                         " /Resources " + resources + " /Contents " + std::to_string(content) + " 0 R";
    FEndedPage.Annotations = std::move(surface.Annotations);
    FEndedPage.Thumbnail = surface.Thumbnail;
    FLastPage = surface.Page;
    FLastPageHeightPt = surface.HeightPt;
}

void TPdfDocument::WriteEndedPage()
{
    if (!FEndedPage.Number)
        return;
    std::string entries = FEndedPage.Entries;
    if (!FEndedPage.Annotations.empty()) {
        entries += " /Annots [";
        for (int annotation : FEndedPage.Annotations)
            entries += " " + std::to_string(annotation) + " 0 R";
        entries += " ]";
    }
    if (FEndedPage.Thumbnail) {
        // Made once the file is complete, from the file itself.
        const int thumbnail = FWriter->Reserve();
        // The index recorded is Kids.Size(), which is the position this page takes when it is
        // appended just below.
        FLedger->Thumbnails.Append({static_cast<int32_t>(FLedger->Kids.Size()), thumbnail});
        entries += " /Thumb " + std::to_string(thumbnail) + " 0 R";
    }
    FWriter->Object(FEndedPage.Number,
                    "<< /Type /Page /Parent " + std::to_string(FPageTree) + " 0 R" + entries + " >>");
    FLedger->Kids.Append(FEndedPage.Number);
    FEndedPage = {};
}

TPdfDocument::TSurface* TPdfDocument::Drawing() { return FSurfaces.empty() ? nullptr : &FSurfaces.back(); }

// Returns the nearest page surface from the top of the stack, skipping watermarks, or else the
// last closed page, or 0 if there has been none.
int TPdfDocument::CurrentPage() const
{
    for (auto surface = FSurfaces.rbegin(); surface != FSurfaces.rend(); ++surface)
        if (surface->Page)
            return surface->Page;
    return FLastPage;
}

double TPdfDocument::PageHeightPt() const
{
    for (auto surface = FSurfaces.rbegin(); surface != FSurfaces.rend(); ++surface)
        if (surface->Page)
            return surface->HeightPt;
    return FLastPageHeightPt;
}

int32_t TPdfDocument::XPos(int32_t Position) const
{
    const int resolution =
            FSurfaces.empty() ? Resolution(FPageSetup.ResolutionX) : FSurfaces.back().ResolutionX;
    // Converts to 1440 per inch, for example 300 units at 150 per inch gives 2880.
    return static_cast<int32_t>(std::llround(Position * 1440.0 / resolution));
}

int32_t TPdfDocument::YPos(int32_t Position) const
{
    const int resolution =
            FSurfaces.empty() ? Resolution(FPageSetup.ResolutionY) : FSurfaces.back().ResolutionY;
    return static_cast<int32_t>(std::llround(Position * 1440.0 / resolution));
}

double TPdfDocument::ToPtX(int32_t Units) const
{
    // With no surface open, units are taken as points.
    return ToPoints(Units, FSurfaces.empty() ? 72 : FSurfaces.back().ResolutionX);
}

double TPdfDocument::ToPtY(int32_t Units) const
{
    return ToPoints(Units, FSurfaces.empty() ? 72 : FSurfaces.back().ResolutionY);
}

// Divides by 480 units per point, for example 960 units give 2 pt.
double TPdfDocument::EnginePt(int32_t Units) { return Units / UnitsPerPoint; }

std::string TPdfDocument::PlaceXObject(TSurface& Surface, int XObject, const std::string& Prefix)
{
    // FNames counts across all surfaces and is reset only in DropObjects, so names are unique
    // within a document, for example prefix "Im" gives "/Im1", then "/Im2".
    const std::string name = "/" + Prefix + std::to_string(++FNames);
    Surface.XObjects[name] = XObject;
    return name;
}

std::string TPdfDocument::Placement(const std::string& Name, double Left, double Bottom, double Width,
                                    double Height)
{
    // The matrix "Width 0 0 Height Left Bottom" scales the unit square to Width by Height at
    // (Left, Bottom), and q and Q keep that change from leaking into later drawing.
    return "q " + PdfNumber(Width) + " 0 0 " + PdfNumber(Height) + " " + PdfNumber(Left) + " " +
           PdfNumber(Bottom) + " cm " + Name + " Do Q\n";
}

void TPdfDocument::AddBlankPage()
{
    const int page = FWriter->Reserve();
    const int content = FWriter->Reserve();
    FWriter->Stream(content, "", std::string());
    // A 612 by 792 point page with empty resources and empty content, so that the file always has
    // at least one page.
    FWriter->Object(page, "<< /Type /Page /Parent " + std::to_string(FPageTree) +
                                  " 0 R /MediaBox [0 0 612 792] /Resources << >> /Contents " +
                                  std::to_string(content) + " 0 R >>");
    FLedger->Kids.Append(page);
}
