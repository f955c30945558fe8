// What the engine draws and places on a page or a named watermark.

#include <algorithm>
#include <tuple>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFMatrix.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "platform/pdf/engine/contenthashes.h"
#include "platform/pdf/engine/metafiletext.h"
#include "platform/pdf/engine/objectcopier.h"
#include "platform/pdf/engine/outputfile.h"
#include "platform/pdf/engine/pageview.h"
#include "platform/pdf/engine/pdfdocument.h"
#include "platform/pdf/engine/pdfnumbers.h"
#include "platform/rtl/cp1252.h"

namespace {

// Qt's writer draws at this many units per inch.
constexpr int QtResolution = 1440;

// A name field whose first byte is its length and whose bytes follow, as a string: {3, 'A', 'B',
// 'C'} gives "ABC", and a first byte of 0 gives an empty string, which the callers reject.
std::string NameOf(const uint8_t* Field)
{
    return std::string(reinterpret_cast<const char*>(Field) + 1, Field[0]);
}

QByteArray Bytes(const void* Data, size_t Size)
{
    return QByteArray(static_cast<const char*>(Data), static_cast<qsizetype>(Size));
}

// A device-independent bitmap as a BMP file, for Qt's reader.
QImage FromDib(const uint8_t* Info, const uint8_t* Bits)
{
    // Reads the little-endian 32-bit field at a byte offset of the BITMAPINFOHEADER.
    const auto u32 = [Info](int At) {
        return uint32_t(Info[At]) | uint32_t(Info[At + 1]) << 8 | uint32_t(Info[At + 2]) << 16 |
               uint32_t(Info[At + 3]) << 24;
    };
    const uint32_t headerSize = u32(0);
    const int32_t width = static_cast<int32_t>(u32(4));
    const int32_t height = static_cast<int32_t>(u32(8));
    const int bitCount = Info[14] | Info[15] << 8;
    const uint32_t compression = u32(16);
    // Only headers of at least the 40 bytes of a BITMAPINFOHEADER are read; a negative height,
    // rows stored top down, is kept, and zero or negative widths give a null image.
    if (headerSize < 40 || width <= 0 || height == 0 || bitCount <= 0 || bitCount > 32)
        return QImage();
    // The palette's entries: the header's count when set, else 2 to the bit count for up to 8 bits
    // (256 for 8), else none.
    const uint32_t colours = u32(32) ? u32(32) : (bitCount <= 8 ? 1u << bitCount : 0);
    // Compression 3 (bit fields) with the 40-byte header keeps its three 4-byte masks after the
    // header, so they are copied with it.
    const uint32_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
    const uint32_t infoSize = headerSize + masks + colours * 4;
    // The header's image size when set, else rows padded to 4 bytes: 10 pixels of 24 bits take
    // (240 + 31) / 32 * 4 = 32 bytes a row, times the rows.
    const uint32_t bitsSize = u32(20) ? u32(20)
                                      : static_cast<uint32_t>((width * bitCount + 31) / 32 * 4) *
                                                static_cast<uint32_t>(std::abs(height));
    QByteArray file("BM");
    const auto put32 = [&file](uint32_t Value) {
        for (int i = 0; i < 4; ++i)
            file += static_cast<char>(Value >> (8 * i) & 0xFF);
    };
    // The 14-byte file header: the whole file's size, a reserved zero, and the offset of the bits,
    // just past the header and palette.
    put32(14 + infoSize + bitsSize);
    put32(0);
    put32(14 + infoSize);
    file += Bytes(Info, infoSize);
    file += Bytes(Bits, bitsSize);
    return QImage::fromData(file, "BMP");
}

}  // namespace

void TPdfDocument::TagSubsetFonts(QPDFObjectHandle Resources)
{
    // A missing or non-dictionary /Font leaves the resources as they are.
    QPDFObjectHandle fonts = Resources.isDictionary() ? Resources.getKey("/Font") : QPDFObjectHandle();
    if (!fonts.isInitialized() || !fonts.isDictionary())
        return;
    std::vector<QPDFObjectHandle> all;
    // The fonts the resources name, and for a composite font its descendant fonts too, as each of
    // those has a descriptor of its own.
    for (auto& [key, font] : fonts.getDictAsMap()) {
        all.push_back(font);
        QPDFObjectHandle descendants =
                font.isDictionary() ? font.getKey("/DescendantFonts") : QPDFObjectHandle();
        if (descendants.isInitialized() && descendants.isArray())
            for (QPDFObjectHandle& descendant : descendants.getArrayAsVector())
                all.push_back(descendant);
    }
    for (QPDFObjectHandle& font : all) {
        // Only a descriptor whose /FontName carries the tag renames a font; fonts without one keep
        // their /BaseFont.
        QPDFObjectHandle descriptor = FontDescriptorOf(font);
        QPDFObjectHandle name =
                descriptor.isInitialized() ? descriptor.getKey("/FontName") : QPDFObjectHandle();
        // A tag is six capitals and "+".
        if (name.isInitialized() && name.isName() && name.getName().size() > 8 && name.getName()[7] == '+')
            font.replaceKey("/BaseFont", name);
    }
}

std::string TPdfDocument::FormPlacement(const std::string& Name, const TForm& Form, double Left,
                                        double Bottom, double Width, double Height)
{
    const QPDFObjectHandle::Rectangle& box = Form.Box;
    const double boxWidth = box.urx - box.llx;
    const double boxHeight = box.ury - box.lly;
    // An empty or inverted box would divide by zero; nothing is drawn for it.
    if (boxWidth <= 0 || boxHeight <= 0)
        return std::string();
    const double sx = Width / boxWidth;
    const double sy = Height / boxHeight;
    return "q " + PdfNumber(sx) + " 0 0 " + PdfNumber(sy) + " " + PdfNumber(Left - box.llx * sx) + " " +
           PdfNumber(Bottom - box.lly * sy) + " cm " + Name + " Do Q\n";
}

QPainter* TPdfDocument::MetafilePage(double WidthPt, double HeightPt)
{
    const QPageSize size(QSizeF(WidthPt / 72, HeightPt / 72), QPageSize::Inch, QString(),
                         QPageSize::ExactMatch);
    // Each later metafile takes a new page of the same writer, so that all of them share its
    // fonts.
    if (FMetafilePainter) {
        // The size set before the page starts is the new page's.
        FMetafileWriter->setPageSize(size);
        FMetafileWriter->newPage();
    } else {
        // On the first metafile, the scratch file is opened on its descriptor, which the QFile
        // closes with itself; if it cannot be opened, the descriptor is closed here.
        const int scratch = ScratchFile();
        FMetafileFile = std::make_unique<QFile>();
        if (scratch < 0 ||
            !FMetafileFile->open(scratch, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            if (scratch >= 0)
                ::close(scratch);
            return nullptr;
        }
        FMetafileWriter = std::make_unique<QPdfWriter>(FMetafileFile.get());
        // At 1440 units an inch, a point is 20 units; zero margins put the painter's origin at the
        // page's corner.
        FMetafileWriter->setResolution(QtResolution);
        FMetafileWriter->setPageMargins(QMarginsF(0, 0, 0, 0));
        FMetafileWriter->setPageSize(size);
        FMetafileWriter->setPageMargins(QMarginsF(0, 0, 0, 0));
        auto painter = std::make_unique<QPainter>();
        if (!painter->begin(FMetafileWriter.get()))
            return nullptr;
        FMetafilePainter = std::move(painter);
    }
    return FMetafilePainter.get();
}

int64_t TPdfDocument::DrawMetafile(const TPXPDF_Metafile& Metafile, const TPXPDF_Command& Command)
{
    TSurface* surface = Drawing();
    if (!surface || !Metafile.Data || Metafile.Width <= 0 || Metafile.Height <= 0)
        return -1;
    // QPicture replays text through Qt's fonts, which need a GUI application; without one the
    // metafile is refused.
    if (!QGuiApplication::instance()) {
        Error(5, "Metafiles are drawn only in a program with a GUI application");
        return -1;
    }
    QPicture picture;
    picture.setData(Metafile.Data, Metafile.Size);
    if (!FMetafileText)
        FMetafileText = std::make_unique<TMetafileText>();
    // The scan is given the index this metafile's page will have, the count of pending forms so
    // far, since each metafile adds one of them below; characters no font can draw are reported
    // through Error.
    FMetafileText->Scan(picture, FLedger->PendingForms.Size(), [this](uint32_t Character) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", Character);
        Error(7, std::string("No installed font can draw ") + code);
    });

    // The metafile is drawn on a page of the surface's size, which becomes a form
    // laid over the whole surface when the document ends.
    QPainter* painter = MetafilePage(surface->WidthPt, surface->HeightPt);
    if (!painter) {
        Error(5, "The metafile could not be drawn");
        return -1;
    }
    // The box in Qt units, measured from the top, as the surface's Y is. Without a width or height
    // in the command, the metafile's own size at its resolution is used: 2880 units at 1440 a inch
    // make 2880 Qt units, two inches, 144 points.
    const double perPoint = QtResolution / 72.0;
    const int resolutionX = Command.ResolutionX > 0 ? Command.ResolutionX : Metafile.Resolution;
    const int resolutionY = Command.ResolutionY > 0 ? Command.ResolutionY : Metafile.Resolution;
    const QRectF box(ToPtX(Command.X) * perPoint, ToPtY(Command.Y) * perPoint,
                     Command.Width > 0 ? ToPtX(Command.Width) * perPoint
                                       : Metafile.Width * double(QtResolution) / std::max(1, resolutionX),
                     Command.Height > 0 ? ToPtY(Command.Height) * perPoint
                                        : Metafile.Height * double(QtResolution) / std::max(1, resolutionY));
    painter->save();
    // Bit 2 of the graphic driver setting clips the drawing to its box.
    if (Integer(PXPDF_IPROP_GRAPHICDRIVER) & 2)
        painter->setClipRect(box);
    painter->translate(box.topLeft());
    // A recording replays enlarged by the device's resolution over its own.
    painter->scale(
            double(picture.logicalDpiX()) / FMetafileWriter->logicalDpiX() * box.width() / Metafile.Width,
            double(picture.logicalDpiY()) / FMetafileWriter->logicalDpiY() * box.height() / Metafile.Height);
    painter->drawPicture(0, 0, picture);
    painter->restore();

    // The form is written when the document ends; the page refers to it meanwhile.
    const int form = FWriter->Reserve();
    FLedger->PendingForms.Append({form, surface->WidthPt, surface->HeightPt});
    // Placed with no matrix: the form's own /Matrix stretches it over the whole surface.
    surface->Content += "q " + PlaceXObject(*surface, form, "Fm") + " Do Q\n";
    return 0;
}

namespace {

// The metafile writer's pages read at a time.
constexpr uint64_t PagesAtATime = 500;

}  // namespace

// Ends the Qt writer, which completes its file and fonts, then copies each of its pages as the
// form reserved for it, in batches of PagesAtATime so that qpdf reads only a batch's pages at a
// time.
void TPdfDocument::PlaceMetafilePages()
{
    // No metafile was drawn: there is nothing to place.
    if (!FMetafilePainter)
        return;
    FMetafilePainter->end();
    FMetafilePainter.reset();
    FMetafileWriter.reset();
    FMetafileFile->flush();
    const std::string file = DescriptorPath(FMetafileFile->handle());
    TPageView pages(FMetafileFile->handle());
    // The smaller of the two counts, so neither the pages nor the pending forms are read past
    // their end.
    const uint64_t forms = std::min(pages.Count(), FLedger->PendingForms.Size());
    // The writer gives each page resources of its own, mostly alike: alike ones are written once.
    std::map<std::string, int> resourcesWritten;
    for (uint64_t first = 0; first < forms; first += PagesAtATime) {
        std::vector<uint64_t> shown;
        for (uint64_t i = first; i < std::min(forms, first + PagesAtATime); ++i)
            shown.push_back(i);
        // The view shows qpdf only this batch's pages, which are then read from the file by its
        // path.
        pages.ShowOnly(shown);
        QPDF pdf;
        pdf.processFile(file.c_str());
        // A copier for each batch: objects the page refers to are copied into the document, their
        // numbers kept in MetafileCopies, and fonts already embedded are recorded in
        // FEmbeddedFonts.
        TObjectCopier copier(*FWriter, FLedger->MetafileCopies, FEmbeddedFonts);
        for (uint64_t i = first; i < std::min(forms, first + PagesAtATime); ++i) {
            const TPendingForm pending = FLedger->PendingForms.Get(i);
            QPDFPageObjectHelper page(pdf.getObjectByID(pages.Page(i), 0));
            QPDFObjectHandle pageResources = page.getAttribute("/Resources", false);
            TagSubsetFonts(pageResources);
            FMetafileText->CompletePage(i, page);
            // The resources' copied entries as text are the key to those already written; a page
            // without a resource dictionary gets an empty one.
            const std::string text =
                    pageResources.isDictionary() ? "<<" + copier.Entries(pageResources, {}) + " >>" : "<< >>";
            const auto written = resourcesWritten.find(text);
            int resources = written == resourcesWritten.end() ? 0 : written->second;
            if (!resources) {
                // At most 64 are remembered; after they are cleared, resources alike to earlier
                // ones are only written again, never wrong.
                if (resourcesWritten.size() >= 64)
                    resourcesWritten.clear();
                resources = FWriter->Reserve();
                FWriter->Object(resources, text);
                resourcesWritten.emplace(text, resources);
            }
            // The page's box stretched over the surface, as its page was made to be.
            const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
            // The matrix maps the media box onto the surface's size: a box [0 0 612 792] for a
            // surface of 612 by 792 points is the identity; an empty box keeps a scale of 1.
            const double sx = box.urx > box.llx ? pending.WidthPt / (box.urx - box.llx) : 1;
            const double sy = box.ury > box.lly ? pending.HeightPt / (box.ury - box.lly) : 1;
            const std::string entries =
                    "/Type /XObject /Subtype /Form /BBox [" + PdfNumber(box.llx) + " " + PdfNumber(box.lly) +
                    " " + PdfNumber(box.urx) + " " + PdfNumber(box.ury) + "] /Matrix [" + PdfNumber(sx) +
                    " 0 0 " + PdfNumber(sy) + " " + PdfNumber(-box.llx * sx) + " " +
                    PdfNumber(-box.lly * sy) + "] /Resources " + std::to_string(resources) + " 0 R";
            QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
            // A single contents stream is copied with its filters as they are.
            if (contents.isStream()) {
                auto [data, filters] = copier.StreamData(contents);
                FWriter->Stream(pending.Number, entries, std::move(data), filters);
            } else {
                // Several contents streams are decoded and joined, a newline after each, so that
                // the last token of one does not run into the first of the next; pages with no
                // contents give an empty form.
                std::string data;
                for (QPDFObjectHandle& stream :
                     contents.isArray() ? contents.getArrayAsVector() : std::vector<QPDFObjectHandle>()) {
                    const std::shared_ptr<Buffer> part = stream.getStreamData(qpdf_dl_generalized);
                    data.append(reinterpret_cast<const char*>(part->getBuffer()), part->getSize());
                    data += '\n';
                }
                FWriter->Stream(pending.Number, entries, std::move(data));
            }
            // What the page's copy refers to is written before the next page.
            copier.Flush();
        }
    }
}

int TPdfDocument::NewImage(std::string Data, int Width, int Height, bool Grey, const std::string& Filter,
                           int Mask)
{
    // The image is numbered before it is written, so that a sample mask's number, already written,
    // can be referred to by /SMask.
    const int image = FWriter->Reserve();
    FWriter->Stream(image,
                    "/Type /XObject /Subtype /Image /Width " + std::to_string(Width) + " /Height " +
                            std::to_string(Height) + " /ColorSpace " + (Grey ? "/DeviceGray" : "/DeviceRGB") +
                            " /BitsPerComponent 8" + (Mask ? " /SMask " + std::to_string(Mask) + " 0 R" : ""),
                    std::move(Data),
                    Filter.empty() ? std::vector<TPdfWriter::TFilter>()
                                   : std::vector<TPdfWriter::TFilter> {{Filter, ""}},
                    true);
    return image;
}

int TPdfDocument::StoredImage(const QImage& Source)
{
    // The JPEG quality setting, 0 to 5 after clamping, picks a quality: 3 gives 50; 0 stores the
    // samples instead of JPEG data.
    static constexpr int Qualities[] = {0, 10, 25, 50, 75, 100};
    const int quality = Qualities[std::clamp(Integer(PXPDF_IPROP_JPEGQUALITY), 0, 5)];
    if (quality > 0) {
        const QImage rgb = Source.convertToFormat(QImage::Format_RGB888);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(quality);
        // If JPEG coding fails, the samples are stored as below.
        if (writer.write(rgb))
            return NewImage(buffer.data().toStdString(), rgb.width(), rgb.height(), false, "/DCTDecode");
    }
    // Whether the picture lets anything through and whether it is grey (a
    // report page, most often, which then takes a third of the bytes), in a
    // pass the compiler runs over many pixels at once; then its samples. A mask
    // only for a picture that lets anything through.
    const QImage argb = Source.convertToFormat(QImage::Format_ARGB32);
    const int width = argb.width(), height = argb.height();
    // Starting with the alpha bits set, the and keeps them all only if every pixel is fully
    // opaque; one alpha of 0xFE leaves 0xFE000000 and the picture is see-through.
    QRgb opaque = 0xFF000000;  // the alpha of every pixel, anded
    QRgb coloured = 0;         // where any pixel's red, green and blue differ
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            opaque &= line[x];
            // Blue against green in the low 8 bits and green against red in the next 8: 0xFF808080
            // gives 0, grey, while 0xFF808081 gives 1, coloured.
            coloured |= (line[x] ^ line[x] >> 8) & 0xFFFF;
        }
    }
    const bool seeThrough = opaque != 0xFF000000;
    std::string samples(static_cast<size_t>(width) * height * (coloured ? 3 : 1), '\0');
    auto* sample = reinterpret_cast<uint8_t*>(samples.data());
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        if (coloured) {
            for (int x = 0; x < width; ++x, sample += 3) {
                sample[0] = static_cast<uint8_t>(qRed(line[x]));
                sample[1] = static_cast<uint8_t>(qGreen(line[x]));
                sample[2] = static_cast<uint8_t>(qBlue(line[x]));
            }
        } else {
            // For a grey picture red, green and blue are equal, so the blue sample stands for all
            // three.
            for (int x = 0; x < width; ++x)
                *sample++ = static_cast<uint8_t>(qBlue(line[x]));
        }
    }
    int mask = 0;
    // The alphas become a grey image of their own, referred to by the picture as its /SMask.
    if (seeThrough) {
        std::string alphas(static_cast<size_t>(width) * height, '\0');
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            std::transform(line, line + width, alphas.begin() + static_cast<ptrdiff_t>(y) * width,
                           [](QRgb Pixel) { return static_cast<char>(qAlpha(Pixel)); });
        }
        mask = NewImage(std::move(alphas), width, height, true, "");
    }
    return NewImage(std::move(samples), width, height, !coloured, "", mask);
}

template<class Make> int TPdfDocument::StoredOnce(const TImageKey& Key, const Make& Made)
{
    // The last few kept: a stamp or a logo drawn on every page is among them.
    static constexpr size_t Kept = 16;
    // A hit is moved to the front, so that the images drawn most recently stay among the kept.
    const auto stored = std::find_if(FStoredImages.begin(), FStoredImages.end(),
                                     [&Key](const auto& Image) { return Image.first == Key; });
    if (stored != FStoredImages.end()) {
        const std::pair<TImageKey, int> image = *stored;
        FStoredImages.erase(stored);
        FStoredImages.push_front(image);
        return image.second;
    }
    const int image = Made();
    // A failure, 0, is not kept, so the next draw of the same key tries again.
    if (image) {
        FStoredImages.emplace_front(Key, image);
        if (FStoredImages.size() > Kept)
            FStoredImages.pop_back();
    }
    return image;
}

int TPdfDocument::ImageXObject(const TPXGraphicDef& Graphic)
{
    const int quality = Integer(PXPDF_IPROP_JPEGQUALITY);
    // Kind 2 carries JPEG data. Its key, unlike a bitmap's, starts with -1, a width no bitmap has,
    // and holds the convert flag and the quality, so a change of either stores the data anew.
    if (Graphic.Kind == 2) {
        if (!Graphic.JPEGData || Graphic.JPEGLength < 1)
            return 0;
        const QByteArray jpeg = Bytes(Graphic.JPEGData, static_cast<size_t>(Graphic.JPEGLength));
        const bool convert = Integer(PXPDF_IPROP_CONVERTJPEG);
        const auto [first, second] = ContentHashes(jpeg.constData(), static_cast<size_t>(jpeg.size()));
        return StoredOnce({-1, convert, quality, first, second}, [&]() -> int {
            // Converted, the JPEG is decoded and stored as a bitmap, JPEG coded again if the
            // quality asks.
            if (convert)
                return StoredImage(QImage::fromData(jpeg, "JPEG"));
            QBuffer buffer;
            buffer.setData(jpeg);
            QImageReader reader(&buffer, "jpeg");
            const QSize size = reader.size();
            // Unreadable JPEG data gives 0, which DrawBitmap reports.
            if (!size.isValid())
                return 0;
            // Otherwise the JPEG data is stored as it came, its size and whether it is grey read
            // from its header.
            return NewImage(jpeg.toStdString(), size.width(), size.height(),
                            reader.imageFormat() == QImage::Format_Grayscale8, "/DCTDecode");
        });
    }
    QImage image;
    if (Graphic.Bitmap) {
        const auto& pixels = *static_cast<const TPXPDF_Image*>(Graphic.Bitmap);
        image = QImage(pixels.Bits, pixels.Width, pixels.Height, pixels.BytesPerLine, QImage::Format_ARGB32);
    } else if (Graphic.BitmapInfo && Graphic.Bits) {
        image = FromDib(static_cast<const uint8_t*>(Graphic.BitmapInfo),
                        static_cast<const uint8_t*>(Graphic.Bits));
    } else {
        // A graphic without pixels is one drawn before: its number, given by DrawBitmap, finds the
        // image stored for it; 0 or less finds none.
        return Graphic.Number > 0 ? FLedger->Images.Get(static_cast<uint64_t>(Graphic.Number)) : 0;
    }
    if (image.isNull())
        return 0;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    // Bitmaps are told apart by their ARGB32 pixels, their size and the quality, so the same
    // picture from a DIB and from pixels is stored once.
    const auto [first, second] = ContentHashes(reinterpret_cast<const char*>(pixels.constBits()),
                                               static_cast<size_t>(pixels.sizeInBytes()));
    return StoredOnce({pixels.width(), pixels.height(), quality, first, second},
                      [&] { return StoredImage(pixels); });
}

int64_t TPdfDocument::DrawBitmap(TPXGraphicDef& Graphic)
{
    TSurface* surface = Drawing();
    if (!surface)
        return -1;
    const int image = ImageXObject(Graphic);
    if (!image) {
        Error(6, "The bitmap could not be read");
        return -1;
    }
    // Only a graphic drawn again by its number keeps it; any other gets the next number, from 1,
    // under which its image is kept for later draws.
    const bool repeated = !Graphic.Bitmap && !Graphic.BitmapInfo && Graphic.Kind != 2;
    if (!repeated) {
        Graphic.Number = ++FImageCount;
        FLedger->Images.Set(static_cast<uint64_t>(Graphic.Number), image);
    }
    const std::string name = PlaceXObject(*surface, image, "Im");
    const double height = EnginePt(Graphic.Height);
    // The engine's Y runs down from the top and PDF's up from the bottom: a top of 10 points and a
    // height of 100 on a 792-point page give a bottom of 682.
    surface->Content += Placement(name, EnginePt(Graphic.X), surface->HeightPt - EnginePt(Graphic.Y) - height,
                                  EnginePt(Graphic.Width), height);
    // The number is returned so that the caller can draw the same image again by it.
    return Graphic.Number;
}

int64_t TPdfDocument::BeginWatermark(const TPXPDF_Command& Command)
{
    TSurface watermark;
    // Without a resolution, the size is taken in points: 600 by 300 at a resolution of 300 makes a
    // watermark of 144 by 72 points.
    watermark.ResolutionX = Command.ResolutionX > 0 ? Command.ResolutionX : 72;
    watermark.ResolutionY = Command.ResolutionY > 0 ? Command.ResolutionY : 72;
    watermark.WidthPt = Command.Width * 72.0 / watermark.ResolutionX;
    watermark.HeightPt = Command.Height * 72.0 / watermark.ResolutionY;
    watermark.WatermarkName = NameOf(Command.Name);
    if (watermark.WatermarkName.empty() || watermark.WidthPt <= 0 || watermark.HeightPt <= 0)
        return -1;
    OpenSurface(std::move(watermark));
    return 0;
}

int64_t TPdfDocument::EndWatermark()
{
    // Only a watermark, whose Page is 0, is ended here; a page on top fails.
    if (FSurfaces.empty() || FSurfaces.back().Page)
        return -1;
    CloseSurface();
    return 0;
}

int64_t TPdfDocument::PlaceWatermark(const TPXPDF_Command& Command)
{
    TSurface* surface = Drawing();
    const auto found = FWatermarks.find(NameOf(Command.Name));
    if (!surface || found == FWatermarks.end())
        return -1;
    // Without a size, the watermark covers the whole surface.
    const double width = Command.Width > 0 ? ToPtX(Command.Width) : surface->WidthPt;
    const double height = Command.Height > 0 ? ToPtY(Command.Height) : surface->HeightPt;
    const std::string name = PlaceXObject(*surface, found->second.Number, "Wm");
    const std::string placed = FormPlacement(name, found->second, ToPtX(Command.X),
                                             surface->HeightPt - ToPtY(Command.Y) - height, width, height);
    // A form is drawn where it comes; a watermark goes below everything.
    (Command.ResolutionX == 1 ? surface->Content : surface->Underlay) += placed;
    return 0;
}

int64_t TPdfDocument::LinkArea(const TPXPDF_Command& Command)
{
    const int page = CurrentPage();
    // The second name, when it is not empty, is the target; else the first. Names holding a NUL
    // byte are refused.
    const std::string target = Command.Name2[0] ? NameOf(Command.Name2) : NameOf(Command.Name);
    if (!page || target.empty() || target.find('\0') != std::string::npos)
        return -1;
    const double top = PageHeightPt() - EnginePt(Command.Y);
    std::string link = "<< /Type /Annot /Subtype /Link /Rect [" + PdfNumber(EnginePt(Command.X)) + " " +
                       PdfNumber(top - EnginePt(Command.Height)) + " " +
                       PdfNumber(EnginePt(Command.X) + EnginePt(Command.Width)) + " " + PdfNumber(top) +
                       "] /Border [0 0 0]";
    // A target with "://" or starting with "mailto:" opens as a URI; any other goes to a named
    // destination.
    if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0)
        link += " /A << /S /URI /URI " + FWriter->Text(target) + " >>";
    else  // by its name in the catalogue's /Dests, as Bookmark enters it
        link += " /Dest " + TPdfWriter::Name(target);
    const int annotation = FWriter->Reserve();
    FWriter->Object(annotation, link + " >>");
    // On the page being drawn, else the last ended, whose dictionary is still to be written.
    if (!FSurfaces.empty() && FSurfaces.front().Page)
        FSurfaces.front().Annotations.push_back(annotation);
    else
        FEndedPage.Annotations.push_back(annotation);
    return 0;
}

int64_t TPdfDocument::Bookmark(const TPXPDF_Command& Command)
{
    const int page = CurrentPage();
    const std::string name = NameOf(Command.Name);
    if (!page || name.empty() || name.find('\0') != std::string::npos)
        return -1;
    TDestination destination;
    // Every naming is kept, the same name again included; its bytes go to the names' scratch file
    // at its end, so NameAt and NameSize find it again.
    std::tie(destination.Key[0], destination.Key[1]) = ContentHashes(name.data(), name.size());
    destination.NameAt = FLedger->DestinationNamesSize;
    destination.NameSize = static_cast<uint32_t>(name.size());
    destination.Page = page;
    destination.XPt = EnginePt(Command.X);
    destination.YPt = PageHeightPt() - EnginePt(Command.Y);
    FLedger->DestinationNames.Write(destination.NameAt, name.data(), name.size());
    FLedger->DestinationNamesSize += name.size();
    FLedger->Destinations.Append(destination);
    return 0;
}

int64_t TPdfDocument::Outline(const TPXPDF_Command& Command)
{
    TScratchArray<TOutlineEntry>& outlines = FLedger->Outlines;
    // The root is entry 0, made with the first entry; entries are numbered from 1 in the order
    // they come.
    if (outlines.Size() == 0)
        outlines.Set(0, {});  // the root
    const int number = static_cast<int>(outlines.Size());
    TOutlineEntry entry;
    // Only kind 5 names a parent, by a number Outline returned before; any other parent, or one
    // not yet made, makes the entry the root's child.
    entry.Parent = Command.OutlineKind == 5 ? Command.OutlineLevel : 0;
    if (entry.Parent < 0 || entry.Parent >= number)
        entry.Parent = 0;
    entry.Page = CurrentPage();
    entry.XPt = EnginePt(Command.X);
    entry.YPt = PageHeightPt() - EnginePt(Command.Y);
    const std::string name = NameOf(Command.Name);
    // A charset setting of 1 takes the title as it comes; otherwise it is read as Windows-1252 and
    // made UTF-8.
    const std::string title = Integer(PXPDF_IPROP_OUTLINECHARSET) == 1 ? name : Cp1252ToUtf8(name);
    entry.TitleAt = FLedger->OutlineTitlesSize;
    entry.TitleSize = static_cast<uint32_t>(title.size());
    FLedger->OutlineTitles.Write(entry.TitleAt, title.data(), title.size());
    FLedger->OutlineTitlesSize += title.size();
    // The last of its parent's children, after the one that was.
    TOutlineEntry parent = outlines.Get(static_cast<uint64_t>(entry.Parent));
    if (parent.Last) {
        TOutlineEntry previous = outlines.Get(static_cast<uint64_t>(parent.Last));
        previous.Next = number;
        outlines.Set(static_cast<uint64_t>(parent.Last), previous);
        entry.Prev = parent.Last;
    } else {
        parent.First = number;
    }
    parent.Last = number;
    // The parent, a number below this entry's, is written before the entry, so neither write
    // undoes the other.
    outlines.Set(static_cast<uint64_t>(entry.Parent), parent);
    outlines.Set(static_cast<uint64_t>(number), entry);
    // The entry's number, to be named as a parent by later entries.
    return number;
}

int64_t TPdfDocument::FreeCommand(intptr_t Mode, const char* Text)
{
    TSurface* surface = Drawing();
    if (!surface || !Text)
        return -1;
    (Mode == 1 ? surface->Underlay : surface->Content) += std::string(Text) + "\n";
    return 0;
}
