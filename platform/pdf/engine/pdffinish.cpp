// The end of a document: outlines, destinations, page mode and information,
// thumbnails, the streams' filters, and the file with its encryption.

#include <algorithm>
#include <random>
#include <set>
#include <stdexcept>

#include <unistd.h>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "platform/pdf/engine/outputfile.h"
#include "platform/pdf/engine/passwords.h"
#include "platform/pdf/engine/pdfdocument.h"
#include "platform/pdf/engine/streamfilters.h"
#include "platform/rtl/cp1252.h"
#include "platform/rtl/scopeexit.h"

namespace {

// The longer side of a thumbnail, in pixels.
constexpr int ThumbnailSize = 106;

// A password nobody knows, so that the permissions hold when no owner password is given.
std::string RandomPassword()
{
    std::random_device random;
    std::string password;
    for (int i = 0; i < 32; ++i)
        password += "0123456789abcdef"[random() % 16];
    return password;
}

}  // namespace

void TPdfDocument::BuildOutlines()
{
    if (FOutlines.empty())
        return;
    std::vector<QPDFObjectHandle> items;
    for (TOutlineEntry& entry : FOutlines) {
        QPDFObjectHandle item = FPdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
        item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(entry.Title));
        if (entry.Page.isInitialized()) {
            QPDFObjectHandle destination = QPDFObjectHandle::newArray();
            destination.appendItem(entry.Page);
            destination.appendItem(QPDFObjectHandle::newName("/XYZ"));
            destination.appendItem(QPDFObjectHandle::newReal(entry.XPt, 4));
            destination.appendItem(QPDFObjectHandle::newReal(entry.YPt, 4));
            destination.appendItem(QPDFObjectHandle::newNull());
            item.replaceKey("/Dest", destination);
        }
        items.push_back(item);
    }
    QPDFObjectHandle root = FPdf->makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
    // Entry n's children, in the order they came; 0 is the top.
    std::vector<std::vector<int>> children(items.size() + 1);
    for (size_t i = 0; i < FOutlines.size(); ++i)
        children[static_cast<size_t>(FOutlines[i].Parent)].push_back(static_cast<int>(i) + 1);
    for (size_t parent = 0; parent < children.size(); ++parent) {
        const std::vector<int>& kids = children[parent];
        if (kids.empty())
            continue;
        QPDFObjectHandle parentItem = parent == 0 ? root : items[parent - 1];
        for (size_t k = 0; k < kids.size(); ++k) {
            QPDFObjectHandle item = items[static_cast<size_t>(kids[k]) - 1];
            item.replaceKey("/Parent", parentItem);
            if (k > 0)
                item.replaceKey("/Prev", items[static_cast<size_t>(kids[k - 1]) - 1]);
            if (k + 1 < kids.size())
                item.replaceKey("/Next", items[static_cast<size_t>(kids[k + 1]) - 1]);
        }
        parentItem.replaceKey("/First", items[static_cast<size_t>(kids.front()) - 1]);
        parentItem.replaceKey("/Last", items[static_cast<size_t>(kids.back()) - 1]);
        parentItem.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(kids.size())));
    }
    FPdf->getRoot().replaceKey("/Outlines", root);
}

void TPdfDocument::BuildCatalogue()
{
    QPDFObjectHandle catalogue = FPdf->getRoot();
    static const char* const modes[] = {"/UseNone", "/UseOutlines", "/UseThumbs", "/FullScreen"};
    const int mode = Integer(PXPDF_IPROP_PAGEMODE);
    if (mode > 0 && mode < 4)
        catalogue.replaceKey("/PageMode", QPDFObjectHandle::newName(modes[mode]));
    if (!FDestinations.empty()) {
        QPDFObjectHandle destinations = QPDFObjectHandle::newDictionary();
        for (const auto& [name, destination] : FDestinations)
            destinations.replaceKey("/" + name, destination);
        catalogue.replaceKey("/Dests", FPdf->makeIndirectObject(destinations));
    }
    static const std::pair<int32_t, const char*> fields[] = {
            {PXPDF_SPROP_AUTHOR, "/Author"},     {PXPDF_SPROP_CREATIONDATE, "/CreationDate"},
            {PXPDF_SPROP_MODDATE, "/ModDate"},   {PXPDF_SPROP_PRODUCER, "/Producer"},
            {PXPDF_SPROP_TITLE, "/Title"},       {PXPDF_SPROP_SUBJECT, "/Subject"},
            {PXPDF_SPROP_KEYWORDS, "/Keywords"},
    };
    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    for (const auto& [property, key] : fields)
        if (!Text(property).empty())
            info.replaceKey(key, QPDFObjectHandle::newUnicodeString(Cp1252ToUtf8(Text(property))));
    FPdf->getTrailer().replaceKey("/Info", FPdf->makeIndirectObject(info));
}

void TPdfDocument::AddThumbnails()
{
    if (FThumbnailPages.empty())
        return;
    // Read from the document as it stands, written where the finished PDF will be.
    std::FILE* file = FinishedFile();
    WriteDecoded(DescriptorPath(file), false);
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(DescriptorPath(file)));
    if (!document)
        return;
    poppler::page_renderer renderer;
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(*FPdf).getAllPages();
    for (size_t i = 0; i < pages.size() && static_cast<int>(i) < document->pages(); ++i) {
        QPDFObjectHandle page = pages[i].getObjectHandle();
        if (!FThumbnailPages.count(page.getObjGen()))
            continue;
        std::unique_ptr<poppler::page> read(document->create_page(static_cast<int>(i)));
        const poppler::rectf box = read->page_rect(poppler::media_box);
        const double dpi = 72.0 * ThumbnailSize / std::max({box.width(), box.height(), 1.0});
        poppler::image picture = renderer.render_page(read.get(), dpi, dpi);
        if (!picture.is_valid() || picture.format() != poppler::image::format_argb32)
            continue;
        std::string pixels;
        for (int y = 0; y < picture.height(); ++y) {
            const auto* line =
                    reinterpret_cast<const uint32_t*>(picture.const_data() + y * picture.bytes_per_row());
            for (int x = 0; x < picture.width(); ++x)
                for (int shift : {16, 8, 0})
                    pixels += static_cast<char>(line[x] >> shift & 0xFF);
        }
        page.replaceKey("/Thumb", NewImage(pixels, picture.width(), picture.height(), false,
                                           QPDFObjectHandle::newNull()));
    }
}

namespace {

// Each stream of a document written compressed (WriteDecoded, at the level the
// document asks for) filtered as asked on its way to the file: unless it keeps a
// coding of its own (JPEG and the like), left compressed, or decoded and
// compressed otherwise or not at all; then encoded.
class TFilteredStreams : public QPDFObjectHandle::StreamDataProvider,
                         public std::enable_shared_from_this<TFilteredStreams> {
public:
    TFilteredStreams(QPDF& Source, int Compress, int Encode)
        : FSource(Source), FCompress(Compress), FEncode(Encode)
    {
    }

    void Filter(QPDFObjectHandle Stream)
    {
        QPDFObjectHandle dict = Stream.getDict();
        QPDFObjectHandle filter = dict.getKey("/Filter");
        QPDFObjectHandle parms = dict.getKey("/DecodeParms");
        std::vector<QPDFObjectHandle> filters;
        std::vector<QPDFObjectHandle> parameters;
        if (OwnData(filter, parms)) {
            if (FCompress == 1)
                filters.push_back(QPDFObjectHandle::newName("/FlateDecode"));
            else if (FCompress == 2)
                filters.push_back(QPDFObjectHandle::newName("/RunLengthDecode"));
            parameters.assign(filters.size(), QPDFObjectHandle::newNull());
        } else {
            filters = filter.isArray() ? filter.getArrayAsVector() : std::vector<QPDFObjectHandle> {filter};
            parameters = parms.isArray() ? parms.getArrayAsVector() : std::vector<QPDFObjectHandle> {parms};
            parameters.resize(filters.size(), QPDFObjectHandle::newNull());
        }
        if (FEncode == 1 || FEncode == 2) {
            filters.insert(filters.begin(),
                           QPDFObjectHandle::newName(FEncode == 1 ? "/ASCII85Decode" : "/ASCIIHexDecode"));
            parameters.insert(parameters.begin(), QPDFObjectHandle::newNull());
        }
        const bool anyParameters = std::any_of(parameters.begin(), parameters.end(),
                                               [](QPDFObjectHandle p) { return !p.isNull(); });
        Stream.replaceStreamData(
                shared_from_this(),
                filters.empty() ? QPDFObjectHandle::newNull() : QPDFObjectHandle::newArray(filters),
                anyParameters ? QPDFObjectHandle::newArray(parameters) : QPDFObjectHandle::newNull());
    }

    void provideStreamData(QPDFObjGen const& Object, Pipeline* Output) override
    {
        QPDFObjectHandle original = FSource.getObjectByObjGen(Object);
        const bool own =
                OwnData(original.getDict().getKey("/Filter"), original.getDict().getKey("/DecodeParms"));
        const bool decode = own && FCompress != 1;
        const std::shared_ptr<Buffer> raw =
                decode ? original.getStreamData(qpdf_dl_generalized) : original.getRawStreamData();
        std::string data(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
        if (decode && FCompress == 2)
            data = RunLengthEncoded(data);
        if (FEncode == 1 || FEncode == 2)
            data = FEncode == 1 ? Ascii85Encoded(data) : AsciiHexEncoded(data);
        Output->write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
        Output->finish();
    }

private:
    // Data the writing only compressed, as against a coding of its own.
    static bool OwnData(QPDFObjectHandle Filter, QPDFObjectHandle Parameters)
    {
        if (Filter.isArray() && Filter.getArrayNItems() == 1)
            Filter = Filter.getArrayItem(0);
        return Filter.isNull() || (Filter.isNameAndEquals("/FlateDecode") && Parameters.isNull());
    }

    QPDF& FSource;
    int FCompress;
    int FEncode;
};

void WriteTo(QPDFWriter& Writer, std::FILE* File)
{
    Writer.setOutputFile("PDF", File, false);
    Writer.write();
    if (std::fflush(File) != 0)
        throw std::runtime_error("No room for the finished PDF");
}

}  // namespace

void TPdfDocument::WriteDecoded(const std::string& File, bool Compressed)
{
    QPDFWriter writer(*FPdf);
    writer.setOutputFilename(File.c_str());
    writer.setCompressStreams(Compressed);
    writer.setDecodeLevel(qpdf_dl_specialized);
    writer.write();
}

void TPdfDocument::ReportFonts()
{
    std::set<std::string> fonts;
    for (QPDFObjectHandle& font : FPdf->getAllObjects()) {
        QPDFObjectHandle descriptor = DescriptorOf(font);
        if (descriptor.isInitialized() && font.getKey("/BaseFont").isName() &&
            (descriptor.hasKey("/FontFile") || descriptor.hasKey("/FontFile2") ||
             descriptor.hasKey("/FontFile3")))
            fonts.insert(font.getKey("/BaseFont").getName().substr(1));
    }
    for (const std::string& font : fonts)
        Error(0, "Embedded font " + font);
}

void TPdfDocument::Serialise()
{
    const int compress = Integer(PXPDF_IPROP_COMPRESS);
    const int encode = Integer(PXPDF_IPROP_ENCODE);
    const bool encrypt = Integer(PXPDF_IPROP_ENCRYPTION) & 1;
    if (compress == 0 && encode == 0) {
        QPDFWriter writer(*FPdf);
        writer.setCompressStreams(false);
        writer.setDecodeLevel(qpdf_dl_specialized);
        if (encrypt)
            Encrypt(writer);
        WriteTo(writer, FinishedFile());
        return;
    }
    // Written first, the document's objects let go, then read again and filtered
    // stream by stream as they are written, one at a time.
    const int scratch = ScratchFile();
    if (scratch < 0)
        throw std::runtime_error("No room for the finished PDF");
    const ScopeExit closeScratch([scratch] { ::close(scratch); });
    const std::string decoded = "/proc/self/fd/" + std::to_string(scratch);
    // Compressed as the document asks, which takes no more room than it must and
    // is the compression Flate keeps.
    Pl_Flate::setCompressionLevel(Integer(PXPDF_IPROP_FASTCOMPRESS) ? 1 : -1);
    WriteDecoded(decoded, true);
    DropObjects();
    // Only the streams are read of this one, as each is written.
    QPDF source;
    source.processFile(decoded.c_str());
    QPDF filtered;
    filtered.processFile(decoded.c_str());
    const auto filter = std::make_shared<TFilteredStreams>(source, compress, encode);
    for (QPDFObjectHandle& stream : filtered.getAllObjects())
        if (stream.isStream())
            filter->Filter(stream);
    QPDFWriter writer(filtered);
    writer.setCompressStreams(false);
    writer.setDecodeLevel(qpdf_dl_none);
    if (encrypt)
        Encrypt(writer);
    WriteTo(writer, FinishedFile());
}

void TPdfDocument::Encrypt(QPDFWriter& Writer) const
{
    const int encryption = Integer(PXPDF_IPROP_ENCRYPTION);
    const bool printing = encryption & 2, changing = encryption & 4, copying = encryption & 8,
               forms = encryption & 16;
    const std::string user = PreparedForAes256(Text(PXPDF_SPROP_USERPASSWORD));
    const std::string owner = Text(PXPDF_SPROP_OWNERPASSWORD).empty()
                                      ? RandomPassword()
                                      : PreparedForAes256(Text(PXPDF_SPROP_OWNERPASSWORD));
    Writer.setR6EncryptionParameters(user.c_str(), owner.c_str(), copying, copying, changing,
                                     changing || forms, forms, changing,
                                     printing ? qpdf_r3p_full : qpdf_r3p_none, true);
}
