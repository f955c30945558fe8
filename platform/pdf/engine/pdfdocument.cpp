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

#include <qpdf/Pl_Discard.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "platform/pdf/engine/metafiletext.h"
#include "platform/pdf/engine/outputfile.h"
#include "platform/pdf/engine/pdfnumbers.h"
#include "platform/pdf/engine/spool.h"

namespace {

// The engine's own units per point.
constexpr double UnitsPerPoint = 480;

double ToPoints(int32_t Units, int Resolution) { return Units * 72.0 / Resolution; }

int Resolution(int32_t Value) { return Value > 0 ? Value : 72; }

}  // namespace

TPdfDocument::TPdfDocument(TPXPDF_Callback Callback, void* Component)
    : FCallback(Callback), FComponent(Component)
{
}

TPdfDocument::~TPdfDocument() { ReleaseDocument(); }

int32_t TPdfDocument::Integer(int32_t Property) const
{
    const auto found = FIntegers.find(Property);
    return found == FIntegers.end() ? 0 : found->second;
}

const std::string& TPdfDocument::Text(int32_t Property) const
{
    static const std::string none;
    const auto found = FTexts.find(Property);
    return found == FTexts.end() ? none : found->second;
}

void TPdfDocument::Error(int Number, const std::string& Text) const
{
    if (FCallback)
        FCallback(FComponent, 1, Number, const_cast<char*>(Text.c_str()));
}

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
        if (FSurfaces.empty() && FPageSetup.Width > 0)
            StartPage(FPageSetup);
        return 0;
    case PXPDF_ENDPAGE:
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
        FPdf = std::make_unique<QPDF>();
        FPdf->emptyPDF();
        FSpool = std::make_shared<TSpool>();
        if (!Text(PXPDF_SPROP_INPUTFILE).empty()) {
            if (Integer(PXPDF_IPROP_READMODE) != 0) {
                if (!ReadInputPages())
                    return 1;
            } else if (Integer(PXPDF_IPROP_INPUTMODE) != 0) {
                if (!OpenInput())
                    return 1;
                if (Integer(PXPDF_IPROP_INPUTMODE) == 1) {
                    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*FInput).getAllPages())
                        FPdf->addPage(page.getObjectHandle(), false);
                } else {
                    MakeInputWatermarks();
                }
            }
        }
    } catch (const std::exception& e) {
        Error(2, e.what());
        FPdf.reset();
        return 1;
    }
    FOpen = true;
    return 0;
}

bool TPdfDocument::OpenInput()
{
    const std::string& name = Text(PXPDF_SPROP_INPUTFILE);
    FInput = std::make_unique<QPDF>();
    FInput->setSuppressWarnings(true);
    FInput->processFile(name.c_str());
    // Every page's content decoded once: a file qpdf reads only by mending it, or
    // a page it cannot decode, is reported.
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*FInput).getAllPages();
    Pl_Discard discard;
    for (QPDFPageObjectHelper& page : pages)
        page.pipeContents(&discard);
    if (pages.empty() || FInput->anyWarnings()) {
        Error(2, "Cannot read " + name);
        FInput.reset();
        return false;
    }
    FInputPages = static_cast<int>(pages.size());
    if (FCallback)
        FCallback(FComponent, 2, FInputPages, nullptr);
    return true;
}

void TPdfDocument::MakeInputWatermarks()
{
    int number = 0;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*FInput).getAllPages())
        FWatermarks["inpage" + std::to_string(++number)] =
                FPdf->copyForeignObject(page.getFormXObjectForPage());
}

int64_t TPdfDocument::EndDocument()
{
    while (!FSurfaces.empty())
        CloseSurface();
    try {
        PlaceMetafilePages();
        if (QPDFPageDocumentHelper(*FPdf).getAllPages().empty())
            AddBlankPage();
        BuildOutlines();
        BuildCatalogue();
        AddThumbnails();
        if (Integer(PXPDF_IPROP_ERRORMESSAGES))
            ReportFonts();
        Serialise();
    } catch (const std::exception& e) {
        Error(3, e.what());
        return 1;
    }
    FFinished = true;
    FOpen = false;
    return 0;
}

std::FILE* TPdfDocument::FinishedFile()
{
    if (!FFinishedFile) {
        std::string problem;
        if (!FTargetPath.empty())
            FPending = TPendingFile::Beside(FTargetPath, problem);
        const int descriptor = FPending ? ::dup(FPending->Descriptor()) : ScratchFile();
        FFinishedFile = descriptor < 0 ? nullptr : ::fdopen(descriptor, "w+b");
        if (!FFinishedFile) {
            if (descriptor >= 0)
                ::close(descriptor);
            throw std::runtime_error("No room for the finished PDF" +
                                     (problem.empty() ? "" : ": " + problem));
        }
    }
    std::rewind(FFinishedFile);
    if (::ftruncate(fileno(FFinishedFile), 0) != 0)
        throw std::runtime_error("No room for the finished PDF");
    return FFinishedFile;
}

std::string TPdfDocument::DescriptorPath(std::FILE* File)
{
    return "/proc/self/fd/" + std::to_string(fileno(File));
}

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

int64_t TPdfDocument::WriteFile(const char* FileName)
{
    if (!FFinished || !FileName || !*FileName)
        return 1;
    const TOutputTarget target = OutputTarget(FileName);
    std::string failure = target.Problem;
    if (failure.empty() && FPending && target.Path == FTargetPath) {
        // Written where it was to go: it takes its place.
        failure = FPending->Commit();
        FPending.reset();
    } else if (failure.empty()) {
        std::unique_ptr<TPendingFile> copy = TPendingFile::Beside(target.Path, failure);
        if (copy) {
            failure = CopyFinished(copy->Descriptor()) ? copy->Commit() : std::strerror(errno ? errno : EIO);
        }
    }
    if (!failure.empty()) {
        Error(4, std::string("Cannot write ") + FileName + ": " + failure);
        return 1;
    }
    return 0;
}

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
    FImages.clear();
    FOutlines.clear();
    FDestinations.clear();
    FLastPage = QPDFObjectHandle();
    FLastPageHeightPt = 0;
    FThumbnailPages.clear();
    FPageSetup = {};
    FPendingForms.clear();
    FStoredImages.clear();
    FMetafilePainter.reset();
    FMetafileWriter.reset();
    FPdf.reset();
    FMetafileContents.reset();
    FMetafileText.reset();
    FMetafilePdf.reset();
    FMetafileFile.reset();
    FMetafilePages = 0;
    FSpool.reset();
    FInput.reset();
    FInputPages = 0;
    FNames = 0;
}

bool TPdfDocument::CopyFinished(int Descriptor) const
{
    std::rewind(FFinishedFile);
    char buffer[64 * 1024];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, FFinishedFile)) > 0;)
        for (size_t done = 0; done < n;) {
            const ssize_t written = ::write(Descriptor, buffer + done, n - done);
            if (written <= 0)
                return false;
            done += static_cast<size_t>(written);
        }
    return !std::ferror(FFinishedFile);
}

void TPdfDocument::StartPage(const TPXPDF_InitRec& Page)
{
    if (!FOpen)
        return;
    while (!FSurfaces.empty())
        CloseSurface();
    FPageSetup = Page;
    TSurface page;
    page.ResolutionX = Resolution(Page.ResolutionX);
    page.ResolutionY = Resolution(Page.ResolutionY);
    page.WidthPt = ToPoints(Page.Width, page.ResolutionX);
    page.HeightPt = ToPoints(Page.Height, page.ResolutionY);
    page.Page = FPdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
    page.Page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.Page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                              0, 0, page.WidthPt, page.HeightPt)));
    const int rotation = (Page.Rotation % 360 + 360) % 360;
    if (rotation % 90 == 0 && rotation != 0)
        page.Page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotation));
    if (Page.CreateThumbnails)
        FThumbnailPages.insert(page.Page.getObjGen());
    OpenSurface(std::move(page));
}

void TPdfDocument::OpenSurface(TSurface Surface)
{
    Surface.XObjects = QPDFObjectHandle::newDictionary();
    FSurfaces.push_back(std::move(Surface));
}

void TPdfDocument::CloseSurface()
{
    TSurface surface = std::move(FSurfaces.back());
    FSurfaces.pop_back();
    const std::string content = surface.Underlay + surface.Content;
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", surface.XObjects);
    if (!surface.Page.isInitialized()) {
        // A watermark becomes a form of its size.
        QPDFObjectHandle form = SpooledStream(content, QPDFObjectHandle::newNull());
        QPDFObjectHandle dict = form.getDict();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        dict.replaceKey("/BBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, surface.WidthPt,
                                                                                        surface.HeightPt)));
        dict.replaceKey("/Resources", resources);
        FWatermarks[surface.WatermarkName] = form;
        return;
    }
    surface.Page.replaceKey("/Resources", resources);
    surface.Page.replaceKey("/Contents", SpooledStream(content, QPDFObjectHandle::newNull()));
    FPdf->addPage(surface.Page, false);
    FLastPage = surface.Page;
    FLastPageHeightPt = surface.HeightPt;
}

TPdfDocument::TSurface* TPdfDocument::Drawing() { return FSurfaces.empty() ? nullptr : &FSurfaces.back(); }

QPDFObjectHandle TPdfDocument::CurrentPage()
{
    for (auto surface = FSurfaces.rbegin(); surface != FSurfaces.rend(); ++surface)
        if (surface->Page.isInitialized())
            return surface->Page;
    return FLastPage;
}

double TPdfDocument::PageHeightPt()
{
    for (auto surface = FSurfaces.rbegin(); surface != FSurfaces.rend(); ++surface)
        if (surface->Page.isInitialized())
            return surface->HeightPt;
    return FLastPageHeightPt;
}

int32_t TPdfDocument::XPos(int32_t Position) const
{
    const int resolution =
            FSurfaces.empty() ? Resolution(FPageSetup.ResolutionX) : FSurfaces.back().ResolutionX;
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
    return ToPoints(Units, FSurfaces.empty() ? 72 : FSurfaces.back().ResolutionX);
}

double TPdfDocument::ToPtY(int32_t Units) const
{
    return ToPoints(Units, FSurfaces.empty() ? 72 : FSurfaces.back().ResolutionY);
}

double TPdfDocument::EnginePt(int32_t Units) { return Units / UnitsPerPoint; }

std::string TPdfDocument::PlaceXObject(TSurface& Surface, QPDFObjectHandle XObject, const std::string& Prefix)
{
    const std::string name = "/" + Prefix + std::to_string(++FNames);
    Surface.XObjects.replaceKey(name, XObject);
    return name;
}

std::string TPdfDocument::Placement(const std::string& Name, double Left, double Bottom, double Width,
                                    double Height)
{
    return "q " + PdfNumber(Width) + " 0 0 " + PdfNumber(Height) + " " + PdfNumber(Left) + " " +
           PdfNumber(Bottom) + " cm " + Name + " Do Q\n";
}

QPDFObjectHandle TPdfDocument::SpooledStream(const std::string& Data, QPDFObjectHandle Filter)
{
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(FPdf.get());
    FSpool->Keep(stream, Data, Filter);
    return stream;
}

void TPdfDocument::AddBlankPage()
{
    QPDFObjectHandle page = FPdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(0, 0, 612, 792)));
    page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
    page.replaceKey("/Contents", SpooledStream(std::string(), QPDFObjectHandle::newNull()));
    FPdf->addPage(page, false);
}
