// The end of a document: outlines, destinations, page mode and information,
// the page tree, thumbnails; and the document's encryption.

#include <algorithm>
#include <map>
#include <tuple>

#include <unistd.h>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include "platform/pdf/engine/outputfile.h"
#include "platform/pdf/engine/pageview.h"
#include "platform/pdf/engine/passwords.h"
#include "platform/pdf/engine/pdfdocument.h"
#include "platform/pdf/engine/pdfnumbers.h"
#include "platform/pdf/engine/scratchsort.h"
#include "platform/rtl/cp1252.h"
#include "platform/rtl/scopeexit.h"

namespace {

// The longer side of a thumbnail, in pixels.
constexpr int ThumbnailSize = 106;

// The pages rendered at a time: poppler keeps every page it reads.
constexpr uint64_t ThumbnailsAtATime = 100;

// An indirect reference at generation 0, the only generation this code writes.
std::string Reference(int Number) { return std::to_string(Number) + " 0 R"; }

}  // namespace

// Returns null unless bit 1 of the encryption property is set. Bits 2, 4, 8 and 16 grant printing,
// changing, copying and forms. For example, 11 means encrypted, with printing and copying granted.
std::unique_ptr<TPdfEncryption> TPdfDocument::Encryption() const
{
    const int encryption = Integer(PXPDF_IPROP_ENCRYPTION);
    if (!(encryption & 1))
        return nullptr;
    return std::make_unique<TPdfEncryption>(Text(PXPDF_SPROP_USERPASSWORD), Text(PXPDF_SPROP_OWNERPASSWORD),
                                            TPdfEncryption::TPermissions {.Printing = (encryption & 2) != 0,
                                                                          .Changing = (encryption & 4) != 0,
                                                                          .Copying = (encryption & 8) != 0,
                                                                          .Forms = (encryption & 16) != 0});
}

// Relies on every entry's Parent index being smaller than its own. Index 0, the root, is never
// visited. For example, a root with child A (index 1) whose children are at indexes 2 and 3:
// entries 3 and 2 give A a count of 2, then A gives the root 3. Counts are only added to, so this
// runs once per document.
void TPdfDocument::CountOutlineDescendants()
{
    // A parent comes before its children: from the last entry back, each
    // entry's count is whole when it is added to its parent's.
    TScratchArray<TOutlineEntry>& outlines = FLedger->Outlines;
    for (uint64_t n = outlines.Size(); n-- > 1;) {
        const TOutlineEntry entry = outlines.Get(n);
        TOutlineEntry parent = outlines.Get(static_cast<uint64_t>(entry.Parent));
        parent.Count += 1 + entry.Count;
        outlines.Set(static_cast<uint64_t>(entry.Parent), parent);
    }
}

int TPdfDocument::BuildOutlines()
{
    const TScratchArray<TOutlineEntry>& outlines = FLedger->Outlines;
    // Entry 0 is the root itself. With no entry under it there is no outline, and the 0 returned
    // tells BuildCatalogue to leave /Outlines out.
    if (outlines.Size() < 2)
        return 0;
    CountOutlineDescendants();
    // The root, then the entries in order, numbered in a row.
    const int root = FWriter->Reserve();
    const int first = FWriter->Reserve();
    for (uint64_t n = 2; n < outlines.Size(); ++n)
        FWriter->Reserve();
    const auto item = [first](int Entry) { return Reference(first + Entry - 1); };
    const auto children = [&item](const TOutlineEntry& Entry) {
        // First being 0 means no children, since index 0, the root, is never anyone's child.
        return Entry.First ? " /First " + item(Entry.First) + " /Last " + item(Entry.Last) + " /Count " +
                                     std::to_string(Entry.Count)
                           : std::string();
    };
    FWriter->Object(root, "<< /Type /Outlines" + children(outlines.Get(0)) + " >>");
    for (uint64_t n = 1; n < outlines.Size(); ++n) {
        const TOutlineEntry entry = outlines.Get(n);
        std::string title(entry.TitleSize, '\0');
        // Titles are stored apart, as bytes at TitleAt in OutlineTitles.
        FLedger->OutlineTitles.Read(entry.TitleAt, title.data(), title.size());
        std::string dictionary = "<< /Title " + FWriter->Unicode(title) + " /Parent " +
                                 (entry.Parent ? item(entry.Parent) : Reference(root)) + children(entry);
        if (entry.Prev)
            dictionary += " /Prev " + item(entry.Prev);
        if (entry.Next)
            dictionary += " /Next " + item(entry.Next);
        // Page holds a page's object number, and 0 means no destination. /XYZ places the view at
        // XPt, YPt, and null keeps the reader's zoom.
        if (entry.Page)
            dictionary += " /Dest [" + Reference(entry.Page) + " /XYZ " + PdfNumber(entry.XPt) + " " +
                          PdfNumber(entry.YPt) + " null]";
        FWriter->Object(first + static_cast<int>(n) - 1, dictionary + " >>");
    }
    return root;
}

int TPdfDocument::BuildDestinations()
{
    const TScratchArray<TDestination>& destinations = FLedger->Destinations;
    if (destinations.Size() == 0)
        return 0;
    // In the order of their names' keys, those of one key together as named;
    // among them (as good as always of one name) each name leads where it was
    // named last.
    const auto before = [](const TDestination& A, const TDestination& B) {
        // Names that share a key and a length compare equal, so they arrive together and form one
        // group.
        return std::tie(A.Key[0], A.Key[1], A.NameSize) < std::tie(B.Key[0], B.Key[1], B.NameSize);
    };
    const int number = FWriter->Reserve();
    FWriter->Begin(number);
    FWriter->Append("<<");
    std::string entries;
    // Within a group each later visit of a name overwrites the earlier one. Iterating the map
    // writes the names in byte order.
    std::map<std::string, TDestination> group;  // the names of one key, each as named last
    const auto write = [&] {
        for (const auto& [name, destination] : group)
            entries += " " + TPdfWriter::Name(name) + " [" + Reference(destination.Page) + " /XYZ " +
                       PdfNumber(destination.XPt) + " " + PdfNumber(destination.YPt) + " null]\n";
        group.clear();
        // Output goes out in pieces of at least 64 KiB, so a large name tree is never held whole.
        if (entries.size() >= 64 * 1024) {
            FWriter->Append(entries);
            entries.clear();
        }
    };
    TDestination last;
    VisitSorted(destinations, before, [&](const TDestination& Destination) {
        // A new group starts only when this destination sorts strictly after the last; equal
        // tuples stay in the group being gathered.
        if (!group.empty() && before(last, Destination))
            write();
        std::string name(Destination.NameSize, '\0');
        FLedger->DestinationNames.Read(Destination.NameAt, name.data(), name.size());
        group[name] = Destination;
        last = Destination;
    });
    // Writes the last group, which no later destination closes.
    write();
    FWriter->Append(entries + ">>");
    FWriter->End();
    return number;
}

int TPdfDocument::BuildCatalogue()
{
    // FPageTree was reserved earlier; the page tree itself is written by BuildPageTree.
    std::string catalogue = "<< /Type /Catalog /Pages " + Reference(FPageTree);
    if (const int outlines = BuildOutlines())
        catalogue += " /Outlines " + Reference(outlines);
    static const char* const modes[] = {"/UseNone", "/UseOutlines", "/UseThumbs", "/FullScreen"};
    const int mode = Integer(PXPDF_IPROP_PAGEMODE);
    // Mode 0 (/UseNone) is the default and is left out. Values outside 0 to 3 are ignored.
    if (mode > 0 && mode < 4)
        catalogue += std::string(" /PageMode ") + modes[mode];
    if (const int destinations = BuildDestinations())
        catalogue += " /Dests " + Reference(destinations);
    // AES-256 is an extension of PDF 1.7.
    if (FWriter->Encrypted())
        catalogue += " /Extensions << /ADBE << /BaseVersion /1.7 /ExtensionLevel 8 >> >>";
    // Reserved last, after the outlines and destinations have reserved and written their own
    // objects.
    const int number = FWriter->Reserve();
    FWriter->Object(number, catalogue + " >>");
    return number;
}

int TPdfDocument::BuildInformation()
{
    static const std::pair<int32_t, const char*> fields[] = {
            {PXPDF_SPROP_AUTHOR, "/Author"},     {PXPDF_SPROP_CREATIONDATE, "/CreationDate"},
            {PXPDF_SPROP_MODDATE, "/ModDate"},   {PXPDF_SPROP_PRODUCER, "/Producer"},
            {PXPDF_SPROP_TITLE, "/Title"},       {PXPDF_SPROP_SUBJECT, "/Subject"},
            {PXPDF_SPROP_KEYWORDS, "/Keywords"},
    };
    std::string information = "<<";
    // Empty properties are left out, so a document without any gets "<< >>". The text is taken as
    // Windows-1252, then Unicode encodes it and encrypts it when needed.
    for (const auto& [property, key] : fields)
        if (!Text(property).empty())
            information += std::string(" ") + key + " " + FWriter->Unicode(Cp1252ToUtf8(Text(property)));
    const int number = FWriter->Reserve();
    FWriter->Object(number, information + " >>");
    return number;
}

void TPdfDocument::BuildPageTree()
{
    FWriter->Begin(FPageTree);
    // One flat Pages node: every page is a direct kid, and /Count is their number.
    FWriter->Append("<< /Type /Pages /Count " + std::to_string(FLedger->Kids.Size()) + " /Kids [");
    std::string kids;
    for (uint64_t i = 0; i < FLedger->Kids.Size(); ++i) {
        // A line break every tenth reference keeps the lines short.
        kids += (i % 10 ? " " : "\n") + Reference(FLedger->Kids.Get(i));
        // Flushed in pieces of at least 64 KiB, as in BuildDestinations.
        if (kids.size() >= 64 * 1024) {
            FWriter->Append(kids);
            kids.clear();
        }
    }
    FWriter->Append(kids + " ] >>");
    FWriter->End();
}

void TPdfDocument::AddThumbnails()
{
    if (FLedger->Thumbnails.Size() == 0)
        return;
    // Rendered from the pages as written, a few at a time taken out of the file,
    // and written before its cross-reference stream, which lists them with the rest.
    const std::string user = PreparedForAes256(Text(PXPDF_SPROP_USERPASSWORD));
    // Drains the pending streams and flushes, so the file holds every object listed in the
    // returned offsets.
    const TScratchArray<int64_t>& written = FWriter->Written();
    TPageView view(fileno(FFinishedFile), written, FWriter->NextNumber(), FPageTree);
    const int scratch = ScratchFile();
    if (scratch < 0)
        throw std::runtime_error("No room for the document's pages");
    // Closes the scratch file on every way out, including the throws below.
    const ScopeExit closeScratch([scratch] { ::close(scratch); });
    poppler::page_renderer renderer;
    // Batches of at most 100 pages. For 250 thumbnails: 0 to 99, 100 to 199, then 200 to 249.
    for (uint64_t first = 0; first < FLedger->Thumbnails.Size(); first += ThumbnailsAtATime) {
        std::vector<TThumbnail> thumbnails;
        std::vector<uint64_t> pages;
        for (uint64_t i = first; i < std::min(FLedger->Thumbnails.Size(), first + ThumbnailsAtATime); ++i) {
            thumbnails.push_back(FLedger->Thumbnails.Get(i));
            pages.push_back(static_cast<uint64_t>(thumbnails.back().PageIndex));
        }
        // The previous batch's thumbnails may still be pending. This drains and flushes them
        // before the view reads the file again.
        FWriter->Written();  // all the view may read whole on the file
        // The pages are copied into the scratch file with the writer's /ID and /Encrypt entries,
        // so the same key decrypts them.
        view.Extract(pages, FWriter->Identity(), scratch);
        std::vector<poppler::image> rendered;
        {
            // Scoped so poppler's document, with every page it has read, is freed before the
            // batch's thumbnails are written.
            std::unique_ptr<poppler::document> document(
                    poppler::document::load_from_file(DescriptorPath(scratch), std::string(), user));
            // The page count must equal the batch, so rendered[i] belongs to thumbnails[i].
            if (!document || document->is_locked() || document->pages() != static_cast<int>(pages.size()))
                throw std::runtime_error("The thumbnails cannot be made");
            for (int i = 0; i < document->pages(); ++i) {
                std::unique_ptr<poppler::page> page(document->create_page(i));
                if (!page)
                    throw std::runtime_error("The thumbnails cannot be made");
                const poppler::rectf box = page->page_rect(poppler::media_box);
                // Sets the resolution so the longer side becomes 106 pixels. A 612 by 792 point
                // page gives about 9.64 dpi, and so 82 by 106 pixels. The 1.0 keeps an empty box
                // from dividing by zero.
                const double dpi = 72.0 * ThumbnailSize / std::max({box.width(), box.height(), 1.0});
                rendered.push_back(renderer.render_page(page.get(), dpi, dpi));
            }
        }
        for (size_t i = 0; i < rendered.size(); ++i) {
            const poppler::image& picture = rendered[i];
            // Only 32-bit ARGB is unpacked below.
            if (!picture.is_valid() || picture.format() != poppler::image::format_argb32)
                throw std::runtime_error("The thumbnails cannot be made");
            std::string pixels;
            pixels.reserve(static_cast<size_t>(picture.width()) * picture.height() * 3);
            for (int y = 0; y < picture.height(); ++y) {
                // Rows are bytes_per_row apart, which may exceed four bytes times the width.
                const auto* line =
                        reinterpret_cast<const uint32_t*>(picture.const_data() + y * picture.bytes_per_row());
                for (int x = 0; x < picture.width(); ++x)
                    for (int shift : {16, 8, 0})
                        pixels += static_cast<char>(line[x] >> shift & 0xFF);
            }
            // The object number was reserved when the thumbnail was recorded. No filters of its
            // own and Samples true let the writer code the pixels on its worker.
            FWriter->Stream(thumbnails[i].Number,
                            "/Width " + std::to_string(picture.width()) + " /Height " +
                                    std::to_string(picture.height()) +
                                    " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                            std::move(pixels), {}, true);
        }
    }
}

void TPdfDocument::ReportFonts()
{
    // Each embedded font's name goes to Error with code 0.
    for (const std::string& font : FEmbeddedFonts)
        Error(0, "Embedded font " + font);
}
