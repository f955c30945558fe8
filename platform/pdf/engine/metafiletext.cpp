#include "platform/pdf/engine/metafiletext.h"
#include "platform/pdf/engine/monochromefont.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <regex>

#include <QDataStream>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QRawFont>
#include <QTextLayout>

#include <QTextOption>

#include <qpdf/Buffer.hh>

namespace {

// A text a picture draws: its UTF-16 code units, big-endian, and the font asked
// for, as a data stream of the version given holds it.
struct TText {
    QByteArray Utf16;
    QByteArray Font;
    int Version = QDataStream::Qt_DefaultCompiledVersion;
    // Read from a record: where its record begins, its data and the data's length.
    uint32_t Record = 0, DataAt = 0, Length = 0;
};

// A device that only takes note of the text drawn on it.
class TTextRecorder : public QPaintDevice, QPaintEngine {
public:
    std::vector<TText> Texts;

    TTextRecorder() : QPaintEngine(AllFeatures) { }
    QPaintEngine* paintEngine() const override { return const_cast<TTextRecorder*>(this); }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override { }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    Type type() const override { return User; }
    void drawTextItem(const QPointF&, const QTextItem& Item) override
    {
        TText text;
        for (const QChar unit : Item.text()) {
            text.Utf16 += static_cast<char>(unit.unicode() >> 8);
            text.Utf16 += static_cast<char>(unit.unicode() & 0xFF);
        }
        QDataStream font(&text.Font, QIODevice::WriteOnly);
        font << Item.font();
        Texts.push_back(std::move(text));
    }

protected:
    int metric(PaintDeviceMetric Metric) const override
    {
        switch (Metric) {
        case PdmWidth:
        case PdmHeight: return 10000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }
};

uint32_t BigEndian(const char* At, int Bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < Bytes; ++i)
        value = value << 8 | static_cast<unsigned char>(At[i]);
    return value;
}

// Qt's record of a drawing: a header, then records of a command byte, a length
// byte (255: a 32-bit length follows) and the command's data, at the data
// stream version of the record's format. Its texts are read straight from it
// (a text item: a point, the text, the font), which is much quicker than drawing
// it again; false for a record of another make, whose texts are then taken by
// drawing it.
bool RecordedTexts(const QPicture& Picture, std::vector<TText>& Texts)
{
    enum : uint8_t {
        Begin = 30,
        End = 31,
        TextItem = 21,
        Text = 15,
        TextFormatted = 16,
        Text2 = 19,
        Text2Formatted = 20
    };
    const char* data = Picture.data();
    const uint32_t size = Picture.size();
    // "QPIC", checksum, format major and minor, the begin command, its bounds and record count.
    constexpr uint32_t Header = 4 + 2 + 2 + 2 + 2 + 16 + 4;
    if (size < Header || std::memcmp(data, "QPIC", 4) != 0 || static_cast<uint8_t>(data[10]) != Begin)
        return false;
    const int version = static_cast<int>(BigEndian(data + 6, 2));
    if (version < QDataStream::Qt_4_0 || version > QDataStream::Qt_DefaultCompiledVersion)
        return false;
    for (uint32_t at = Header; at + 2 <= size;) {
        const uint32_t record = at;
        const uint8_t command = static_cast<uint8_t>(data[at]);
        uint32_t length = static_cast<uint8_t>(data[at + 1]);
        at += 2;
        if (length == 255) {
            if (at + 4 > size)
                return false;
            length = BigEndian(data + at, 4);
            at += 4;
        }
        if (command == End)
            return true;
        if (command == Text || command == TextFormatted || command == Text2 || command == Text2Formatted ||
            length > size - at)
            return false;
        if (command == TextItem) {
            // The point (two doubles), then the text's length in bytes and its code units.
            const uint32_t textLength = length >= 20 ? BigEndian(data + at + 16, 4) : 0xFFFFFFFF;
            if (textLength == 0xFFFFFFFF || textLength > length - 20)
                return false;
            Texts.push_back({QByteArray::fromRawData(data + at + 20, textLength),
                             QByteArray::fromRawData(data + at + 20 + textLength, length - 20 - textLength),
                             version, record, at, length});
        }
        at += length;
    }
    return false;
}

// The texts a picture draws: read from its record, or (Recorded false, a record
// of another make) taken by drawing it.
std::vector<TText> TextsOf(const QPicture& Picture, bool& Recorded)
{
    std::vector<TText> texts;
    Recorded = RecordedTexts(Picture, texts);
    if (!Recorded) {
        TTextRecorder recorder;
        {
            QPainter painter(&recorder);
            painter.drawPicture(0, 0, Picture);
        }
        texts = std::move(recorder.Texts);
    }
    return texts;
}

// The PostScript name a font's name table gives it.
std::string PostScriptName(const QByteArray& Names)
{
    if (Names.size() < 6)
        return std::string();
    const uint32_t count = BigEndian(Names.constData() + 2, 2), strings = BigEndian(Names.constData() + 4, 2);
    for (uint32_t i = 0; i < count && 6 + 12 * (i + 1) <= static_cast<uint32_t>(Names.size()); ++i) {
        const char* record = Names.constData() + 6 + 12 * i;
        const uint32_t platform = BigEndian(record, 2), id = BigEndian(record + 6, 2);
        const uint32_t length = BigEndian(record + 8, 2), offset = strings + BigEndian(record + 10, 2);
        if (id != 6 || offset + length > static_cast<uint32_t>(Names.size()))
            continue;
        // Macintosh names are bytes; Unicode and Windows names UTF-16, here ASCII.
        const uint32_t step = platform == 0 || platform == 3 ? 2 : 1;
        std::string name;
        for (uint32_t at = step - 1; at < length; at += step)
            name += Names[offset + at];
        return name;
    }
    return std::string();
}

// The glyphs of a TrueType font file, as its glyph locations count them.
uint32_t GlyphCount(const QByteArray& Font)
{
    if (Font.size() < 12)
        return 0;
    const uint32_t tables = BigEndian(Font.constData() + 4, 2);
    uint32_t head = 0, loca = 0, locaLength = 0;
    for (uint32_t i = 0; i < tables && 12 + 16 * (i + 1) <= static_cast<uint32_t>(Font.size()); ++i) {
        const char* record = Font.constData() + 12 + 16 * i;
        const std::string tag(record, 4);
        if (tag == "head")
            head = BigEndian(record + 8, 4);
        else if (tag == "loca")
            std::tie(loca, locaLength) = std::pair(BigEndian(record + 8, 4), BigEndian(record + 12, 4));
    }
    if (!loca || head + 54 > static_cast<uint32_t>(Font.size()))
        return 0;
    const uint32_t entry = BigEndian(Font.constData() + head + 50, 2) == 1 ? 4 : 2;
    return locaLength / entry > 0 ? locaLength / entry - 1 : 0;
}

// The UTF-16 a ToUnicode map gives each character identifier.
std::map<uint32_t, std::u16string> UnicodeOf(const std::string& Map)
{
    const auto units = [](const std::string& Hex) {
        std::u16string text;
        for (size_t at = 0; at + 4 <= Hex.size(); at += 4)
            text += static_cast<char16_t>(std::stoul(Hex.substr(at, 4), nullptr, 16));
        return text;
    };
    std::map<uint32_t, std::u16string> unicode;
    static const std::regex token("<([0-9A-Fa-f]*)>|\\[|\\]|[A-Za-z]+");
    enum { None, Chars, Ranges } block = None;
    std::vector<std::string> operands;  // the hex strings of an entry so far
    std::vector<std::u16string> array;  // a range's destinations, one a character
    bool inArray = false;
    for (std::sregex_iterator t(Map.begin(), Map.end(), token), e; t != e; ++t) {
        const std::string word = (*t)[0];
        if (word == "beginbfchar" || word == "beginbfrange" || word.rfind("end", 0) == 0) {
            block = word == "beginbfchar" ? Chars : word == "beginbfrange" ? Ranges : None;
            operands.clear();
        } else if (word == "[") {
            inArray = true;
            array.clear();
        } else if (word == "]" && inArray && block == Ranges && operands.size() == 2) {
            inArray = false;
            const uint32_t first = static_cast<uint32_t>(std::stoul(operands[0], nullptr, 16));
            for (size_t i = 0; i < array.size(); ++i)
                unicode[first + static_cast<uint32_t>(i)] = array[i];
            operands.clear();
        } else if (word[0] == '<' && inArray) {
            array.push_back(units((*t)[1]));
        } else if (word[0] == '<' && block != None && !(*t)[1].str().empty()) {
            operands.push_back((*t)[1]);
            if (block == Chars && operands.size() == 2) {
                unicode[static_cast<uint32_t>(std::stoul(operands[0], nullptr, 16))] = units(operands[1]);
                operands.clear();
            } else if (block == Ranges && operands.size() == 3) {
                const uint32_t first = static_cast<uint32_t>(std::stoul(operands[0], nullptr, 16));
                const uint32_t last = static_cast<uint32_t>(std::stoul(operands[1], nullptr, 16));
                std::u16string text = units(operands[2]);
                for (uint32_t c = first; c <= last && c - first < 0x10000 && !text.empty();
                     ++c, ++text.back())
                    unicode[c] = text;
                operands.clear();
            }
        }
    }
    return unicode;
}

// A ToUnicode map of two-byte character identifiers, in blocks of at most 100 entries.
std::string CMapOf(const std::map<uint32_t, std::u16string>& Unicode)
{
    std::string map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    auto entry = Unicode.begin();
    for (size_t left = Unicode.size(); left > 0;) {
        const size_t count = std::min<size_t>(left, 100);
        map += std::to_string(count) + " beginbfchar\n";
        for (size_t i = 0; i < count; ++i, ++entry) {
            map += "<" + Hex4(entry->first) + "> <";
            for (const char16_t unit : entry->second)
                map += Hex4(unit);
            map += ">\n";
        }
        map += "endbfchar\n";
        left -= count;
    }
    return map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// Characters that draw nothing of their own: joiners, selectors, tags.
bool Ignorable(char32_t Character)
{
    return (Character >= 0x200B && Character <= 0x200F) || (Character >= 0x2060 && Character <= 0x2064) ||
           (Character >= 0xFE00 && Character <= 0xFE0F) || (Character >= 0xE0000 && Character <= 0xE0FFF);
}

// A picture's data with the fonts of some of its texts replaced (each text as
// read from the data, with the font to take its place, in the order of the data).
QByteArray WithFonts(const QPicture& Picture, const std::vector<std::pair<const TText*, QFont>>& Fonts)
{
    const char* data = Picture.data();
    const uint32_t size = Picture.size();
    constexpr uint32_t Header = 32, ChecksumAt = 4, Checked = 6;
    QByteArray out(data, Header);
    uint32_t copied = Header;
    for (const auto& [text, font] : Fonts) {
        // The old font's length, read from its stream; what follows it is kept.
        QDataStream old(text->Font);
        old.setVersion(text->Version);
        QFont read;
        old >> read;
        const uint32_t fontAt = text->DataAt + 20 + static_cast<uint32_t>(text->Utf16.size());
        const uint32_t after = fontAt + static_cast<uint32_t>(old.device()->pos());
        QByteArray record(data + text->DataAt, static_cast<qsizetype>(fontAt - text->DataAt));
        QDataStream replaced(&record, QIODevice::Append);
        replaced.setVersion(text->Version);
        replaced << font;
        record.append(data + after, static_cast<qsizetype>(text->DataAt + text->Length - after));
        out.append(data + copied, static_cast<qsizetype>(text->Record + 1 - copied));  // up to its command
        const auto length = static_cast<uint32_t>(record.size());
        if (length < 255)
            out += static_cast<char>(length);
        else {
            out += static_cast<char>(255);
            for (int shift = 24; shift >= 0; shift -= 8)
                out += static_cast<char>(length >> shift & 0xFF);
        }
        out += record;
        copied = text->DataAt + text->Length;
    }
    out.append(data + copied, static_cast<qsizetype>(size - copied));
    const quint16 checksum = qChecksum(QByteArrayView(out.constData() + Checked, out.size() - Checked));
    out[ChecksumAt] = static_cast<char>(checksum >> 8);
    out[ChecksumAt + 1] = static_cast<char>(checksum & 0xFF);
    return out;
}

// The characters of a cluster shared out among its glyphs (in the order drawn)
// so that the glyphs read in that order give them in theirs: each glyph the
// characters from its own (the one the font maps to it) to the next glyph's
// where they come in order; else one each to the last glyphs and the rest to
// the first, which reads a glyph drawn before the glyphs of characters
// before it (a vowel sign drawn first) in the text's order.
std::vector<std::u32string> ShareOut(const std::u32string& Characters, const std::vector<uint32_t>& Glyphs,
                                     const QRawFont& Font)
{
    const size_t count = Glyphs.size(), length = Characters.size();
    std::vector<std::u32string> pieces(count);
    std::vector<size_t> own;
    for (size_t g = 0, next = 0; g < count; ++g)
        for (size_t c = next; c < length; ++c) {
            const QList<quint32> glyph = Font.glyphIndexesForString(QString::fromUcs4(&Characters[c], 1));
            if (glyph.size() == 1 && glyph[0] == Glyphs[g]) {
                own.push_back(c);
                next = c + 1;
                break;
            }
        }
    if (own.size() == count) {
        for (size_t g = 0; g < count; ++g) {
            const size_t from = g == 0 ? 0 : own[g];
            pieces[g] = Characters.substr(from, (g + 1 < count ? own[g + 1] : length) - from);
        }
    } else if (length >= count) {
        pieces[0] = Characters.substr(0, length - count + 1);
        for (size_t g = 1; g < count; ++g)
            pieces[g] = Characters.substr(length - count + g, 1);
    } else {
        for (size_t g = 0; g < length; ++g)
            pieces[g] = Characters.substr(g, 1);
    }
    return pieces;
}

// The width a CID font gives a character identifier, by its /W array or else its /DW.
int WidthOf(QPDFObjectHandle Font, uint32_t Id)
{
    QPDFObjectHandle dw = Font.getKey("/DW");
    const int fallback = dw.isNumber() ? static_cast<int>(dw.getNumericValue()) : 1000;
    QPDFObjectHandle w = Font.getKey("/W");
    const int items = w.isArray() ? w.getArrayNItems() : 0;
    for (int i = 0; i + 1 < items;) {
        QPDFObjectHandle first = w.getArrayItem(i), next = w.getArrayItem(i + 1);
        if (!first.isNumber())
            return fallback;
        const auto from = static_cast<uint32_t>(first.getNumericValue());
        if (next.isArray()) {
            if (Id >= from && Id - from < static_cast<uint32_t>(next.getArrayNItems()))
                return static_cast<int>(next.getArrayItem(static_cast<int>(Id - from)).getNumericValue());
            i += 2;
        } else if (i + 2 < items && next.isNumber()) {
            if (Id >= from && Id <= static_cast<uint32_t>(next.getNumericValue()))
                return static_cast<int>(w.getArrayItem(i + 2).getNumericValue());
            i += 3;
        } else
            return fallback;
    }
    return fallback;
}

}  // namespace

QStringList TMetafileText::MonochromeFamilies(const QByteArray& FontKey, const QString& Text,
                                              const std::function<const QFont&()>& Font, bool Steerable,
                                              const std::function<void(uint32_t Character)>& Undrawable)
{
    auto families = FMonochrome.find(FontKey);
    if (families == FMonochrome.end())
        families = FMonochrome
                           .emplace(QByteArray(FontKey.constData(), FontKey.size()),
                                    std::map<uint32_t, std::optional<QString>>())
                           .first;
    // Each character a font in colour would draw (or none) goes to a monochrome
    // font that has it, in place of the colour one; none having it, it is told.
    QStringList monochrome;
    for (const char32_t character : Text.toUcs4()) {
        if (character < 0x20 || QChar::isSpace(character) || Ignorable(character))
            continue;
        auto [family, fresh] = families->second.emplace(character, std::nullopt);
        if (fresh) {
            // The glyph the character gets in the font, or in the font Qt falls back on.
            QTextLayout layout(QString::fromUcs4(&character, 1), Font());
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            if (runs.isEmpty() || runs[0].glyphIndexes().isEmpty() || runs[0].glyphIndexes()[0] == 0 ||
                ColourFont(runs[0].rawFont()))
                family->second = MonochromeFamily(Font().family(), character);
        }
        // A picture of another make keeps its fonts: what a colour font draws in it stays blank.
        if (family->second && (family->second->isEmpty() || !Steerable)) {
            if (FUndrawable.insert(character).second)
                Undrawable(character);
        } else if (family->second && !monochrome.contains(*family->second))
            monochrome += *family->second;
    }
    return monochrome;
}

void TMetafileText::Scan(QPicture& Picture, uint64_t Page,
                         const std::function<void(uint32_t Character)>& Undrawable)
{
    if (FPages)
        FPages->Set(Page, TPageRecord());
    TPageFonts fonts;  // what the page draws in each font
    bool copied = false;
    bool recorded = false;
    const std::vector<TText> texts = TextsOf(Picture, recorded);
    std::vector<std::pair<const TText*, QFont>> steered;  // the texts given monochrome fonts
    for (const TText& text : texts) {
        std::optional<QFont> font;  // read when a character is new to it
        const auto readFont = [&font, &text]() -> const QFont& {
            if (!font) {
                QDataStream stream(text.Font);
                stream.setVersion(text.Version);
                stream >> font.emplace();
            }
            return *font;
        };
        QString drawn(static_cast<qsizetype>(text.Utf16.size() / 2), QChar());
        for (qsizetype i = 0; i < drawn.size(); ++i)
            drawn[i] = QChar(static_cast<char16_t>(BigEndian(text.Utf16.constData() + 2 * i, 2)));
        const QStringList monochrome = MonochromeFamilies(text.Font, drawn, readFont, recorded, Undrawable);
        QByteArray key = text.Font;
        if (!monochrome.isEmpty()) {
            // Before the font asked for where that is in colour, else after it.
            QFont replaced = readFont();
            const QStringList asked =
                    replaced.families().isEmpty() ? QStringList {replaced.family()} : replaced.families();
            replaced.setFamilies(ColourFont(QRawFont::fromFont(replaced)) ? monochrome + asked
                                                                          : asked + monochrome);
            font = replaced;
            steered.emplace_back(&text, replaced);
            key.clear();
            QDataStream stream(&key, QIODevice::WriteOnly);
            stream << replaced;
        }
        key += text.Utf16;
        auto followed = FFollowed.find(key);
        const TFollowed& glyphs =
                followed != FFollowed.end() ? followed->second : Follow(drawn, readFont(), key);
        copied = AddDrawn(glyphs, fonts) || copied;
    }
    if (copied)
        KeepPage(Page, fonts);
    if (!steered.empty()) {
        const QByteArray data = WithFonts(Picture, steered);
        Picture.setData(data.constData(), static_cast<uint>(data.size()));
    }
}

bool TMetafileText::AddDrawn(const TFollowed& Glyphs, TPageFonts& Fonts)
{
    bool rewritten = false;
    for (const auto& [subset, glyph] : Glyphs) {
        TFontDrawing& font = Fonts[subset->Name];
        if (glyph.Copy) {
            font.Copies.emplace_back(font.Count, glyph.Copy);
            rewritten = true;
        }
        if (glyph.Cluster) {
            font.Clusters.push_back({font.Count, glyph.Cluster, glyph.Quiet, glyph.Characters});
            rewritten = true;
        }
        font.Hash = NextGlyphHash(font.Hash, glyph.Number);
        ++font.Count;
    }
    return rewritten;
}

const TMetafileText::TFollowed& TMetafileText::Follow(const QString& Text, const QFont& Font,
                                                      const QByteArray& Key)
{
    // Laid out as the picture replays it: left to right as the base direction.
    QTextLayout layout(Text, Font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const std::vector<TPlaced> glyphs = Placed(layout, -1, -1);
    // Glyphs new to their subset take its next numbers, in the order drawn.
    for (const TPlaced& glyph : glyphs)
        if (glyph.Glyph != 0 &&
            glyph.Subset->Number.emplace(glyph.Glyph, glyph.Subset->Glyphs.size() + 1).second) {
            glyph.Subset->Glyphs.push_back(glyph.Glyph);
            glyph.Subset->Drawn.emplace_back();
        }
    std::vector<int> clusterOf(glyphs.size(), -1);
    const std::vector<TShaped> clusters = Shaped(Text, layout, glyphs, clusterOf);
    // Each glyph the characters it stands for here: those of its cluster, shared
    // out so that its glyphs, read in the order drawn, give them in their order.
    std::vector<std::u32string> standsFor(glyphs.size());
    for (const TShaped& cluster : clusters) {
        if (cluster.Glyphs.empty())
            continue;
        std::vector<uint32_t> clusterGlyphs;
        for (const size_t g : cluster.Glyphs)
            clusterGlyphs.push_back(glyphs[g].Glyph);
        const std::vector<std::u32string> pieces =
                ShareOut(Text.mid(cluster.From, cluster.To - cluster.From).toStdU32String(), clusterGlyphs,
                         glyphs[cluster.Glyphs[0]].Subset->Font);
        for (size_t i = 0; i < pieces.size(); ++i)
            standsFor[cluster.Glyphs[i]] = pieces[i];
    }
    TFollowed followed;
    for (size_t g = 0; g < glyphs.size(); ++g)
        followed.emplace_back(
                glyphs[g].Subset,
                Drawn(Text, glyphs, clusterOf[g] < 0 ? nullptr : &clusters[clusterOf[g]], g, standsFor[g]));
    if (FFollowed.size() >= 4096)
        FFollowed.clear();
    return FFollowed[Key] = std::move(followed);
}

std::vector<TMetafileText::TPlaced> TMetafileText::Placed(const QTextLayout& Layout, int From, int Length)
{
    std::vector<TPlaced> glyphs;
    for (const QGlyphRun& run : Layout.glyphRuns(From, Length)) {
        const QRawFont font = run.rawFont();
        if (ColourFont(font))
            continue;
        const std::string name = PostScriptName(font.fontTable("name"));
        TSubset& subset = FSubsets[name];
        if (!subset.Font.isValid())
            std::tie(subset.Font, subset.Name) = std::pair(font, name);
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        const QList<QPointF> advances = font.advancesForGlyphIndexes(indexes);
        for (qsizetype i = 0; i < indexes.size(); ++i)
            glyphs.push_back({&subset, indexes[i], positions.value(i),
                              positions.value(i).x() + advances.value(i).x(), run.isRightToLeft()});
    }
    return glyphs;
}

std::vector<TMetafileText::TShaped> TMetafileText::Shaped(const QString& Text, const QTextLayout& Layout,
                                                          const std::vector<TPlaced>& Glyphs,
                                                          std::vector<int>& ClusterOf)
{
    std::vector<TShaped> clusters;
    // Most texts draw each character with the glyph the font's character map gives
    // it, in order; each is then a cluster of its own, found without asking the
    // layout character by character. Not so a text with marks, even where each
    // keeps its own glyph: the layout clusters a mark with its letter (a virama
    // with the consonants it joins), and the cluster's text is to be marked, or
    // poppler takes a letter drawn less than a tenth of an em past a mark of no
    // width for a duplicate of the mark and sets a blank between them.
    const QList<quint32> mapped =
            Glyphs.empty() ? QList<quint32>() : Glyphs[0].Subset->Font.glyphIndexesForString(Text);
    const QList<uint> characters = Text.toUcs4();
    bool plain = !Glyphs.empty() && static_cast<size_t>(mapped.size()) == Glyphs.size() &&
                 static_cast<size_t>(characters.size()) == Glyphs.size() &&
                 std::none_of(characters.begin(), characters.end(), [](uint c) { return QChar::isMark(c); });
    for (size_t g = 0; plain && g < Glyphs.size(); ++g)
        plain = Glyphs[g].Subset == Glyphs[0].Subset && !Glyphs[g].RightToLeft &&
                Glyphs[g].Glyph == mapped[g];
    size_t character = 0;
    for (qsizetype at = 0; at < Text.size(); ++character) {
        const qsizetype width = Text[at].isHighSurrogate() && at + 1 < Text.size() ? 2 : 1;
        std::vector<size_t> own;
        if (plain)
            own.push_back(character);
        else
            for (const TPlaced& glyph : Placed(Layout, static_cast<int>(at), static_cast<int>(width)))
                for (size_t g = 0; g < Glyphs.size(); ++g)
                    if (Glyphs[g] == glyph)
                        own.push_back(g);
        int into = -1;
        for (const size_t g : own)
            into = std::max(into, ClusterOf[g]);
        // A character without glyphs of its own (a joiner) belongs to the cluster before it.
        if (into < 0 && own.empty() && !clusters.empty())
            into = static_cast<int>(clusters.size()) - 1;
        if (into < 0) {
            into = static_cast<int>(clusters.size());
            clusters.push_back({at, at, {}});
        }
        clusters[static_cast<size_t>(into)].To = at + width;
        for (const size_t g : own)
            if (ClusterOf[g] < 0) {
                ClusterOf[g] = into;
                clusters[static_cast<size_t>(into)].Glyphs.push_back(g);
            }
        at += width;
    }
    for (TShaped& cluster : clusters)
        std::sort(cluster.Glyphs.begin(), cluster.Glyphs.end());
    return clusters;
}

TMetafileText::TDrawnGlyph TMetafileText::Drawn(const QString& Text, const std::vector<TPlaced>& Glyphs,
                                                const TShaped* Cluster, size_t G,
                                                const std::u32string& StandsFor)
{
    TSubset& subset = *Glyphs[G].Subset;
    const auto number = subset.Number.find(Glyphs[G].Glyph);
    if (number == subset.Number.end())
        return TDrawnGlyph();  // the font's own glyph 0
    TDrawnGlyph drawn;
    drawn.Number = static_cast<uint32_t>(number->second);
    // A cluster of glyphs drawn one after another in one font, left to right
    // (readers set a right-to-left text's characters in their own order).
    const size_t count = Cluster ? Cluster->Glyphs.size() : 0;
    if (count > 1 && !Glyphs[G].RightToLeft && Cluster->Glyphs.front() == G &&
        Cluster->Glyphs.back() == G + count - 1 &&
        std::all_of(Cluster->Glyphs.begin(), Cluster->Glyphs.end(),
                    [&](size_t c) { return Glyphs[c].Subset == &subset; })) {
        const auto furthest =
                std::max_element(Cluster->Glyphs.begin(), Cluster->Glyphs.end(),
                                 [&](size_t a, size_t b) { return Glyphs[a].End < Glyphs[b].End; });
        drawn.Cluster = static_cast<uint32_t>(furthest - Cluster->Glyphs.begin() + 1);
        drawn.Quiet = static_cast<uint32_t>(count) - drawn.Cluster;
        drawn.Characters = Text.mid(Cluster->From, Cluster->To - Cluster->From).toStdU32String();
    }
    // A glyph's characters where it was first drawn are its own; elsewhere other
    // characters make a copy of it.
    std::u32string& own = subset.Drawn[drawn.Number - 1];
    if (own.empty())
        own = StandsFor;
    else if (!StandsFor.empty() && StandsFor != own) {
        const auto [copy, added] = subset.CopyIndex.emplace(std::pair(drawn.Number, StandsFor),
                                                            static_cast<uint32_t>(subset.Copies.size()));
        if (added)
            subset.Copies.emplace_back(drawn.Number, StandsFor);
        drawn.Copy = copy->second + 1;
    }
    return drawn;
}

void TMetafileText::CompletePage(uint64_t Page, QPDFPageObjectHelper PageObject)
{
    CompleteUnicode(PageObject.getAttribute("/Resources", false));
    const TPageFonts fonts = KeptPage(Page);
    if (!fonts.empty())
        RewriteContent(fonts, PageObject);
}

namespace {

template<class T> void Put(std::string& Record, const T& Value)
{
    Record.append(reinterpret_cast<const char*>(&Value), sizeof Value);
}

template<class T> T Take(const std::string& Record, size_t& At)
{
    T value {};
    if (At + sizeof value <= Record.size())
        std::memcpy(&value, Record.data() + At, sizeof value);
    At += sizeof value;
    return value;
}

}  // namespace

void TMetafileText::KeepPage(uint64_t Page, const TPageFonts& Fonts)
{
    std::string record;
    for (const auto& [name, font] : Fonts) {
        Put(record, static_cast<uint32_t>(name.size()));
        record += name;
        Put(record, font.Count);
        Put(record, font.Hash);
        Put(record, static_cast<uint32_t>(font.Copies.size()));
        for (const auto& [place, copy] : font.Copies) {
            Put(record, place);
            Put(record, copy);
        }
        Put(record, static_cast<uint32_t>(font.Clusters.size()));
        for (const TGlyphCluster& cluster : font.Clusters) {
            Put(record, cluster.First);
            Put(record, cluster.Count);
            Put(record, cluster.Quiet);
            Put(record, static_cast<uint32_t>(cluster.Characters.size()));
            record.append(reinterpret_cast<const char*>(cluster.Characters.data()),
                          cluster.Characters.size() * sizeof(char32_t));
        }
    }
    if (!FPages) {
        FPageBytes = std::make_unique<TScratchBytes>();
        FPages = std::make_unique<TScratchArray<TPageRecord>>();
    }
    FPageBytes->Write(FPageBytesEnd, record.data(), record.size());
    FPages->Set(Page, {FPageBytesEnd, record.size()});
    FPageBytesEnd += record.size();
}

TMetafileText::TPageFonts TMetafileText::KeptPage(uint64_t Page) const
{
    TPageFonts fonts;
    const TPageRecord kept = FPages ? FPages->Get(Page) : TPageRecord();
    std::string record(kept.Size, '\0');
    if (kept.Size)
        FPageBytes->Read(kept.At, record.data(), record.size());
    for (size_t at = 0; at < record.size();) {
        const auto length = Take<uint32_t>(record, at);
        TFontDrawing& font = fonts[record.substr(std::min(at, record.size()), length)];
        at += length;
        font.Count = Take<uint64_t>(record, at);
        font.Hash = Take<uint64_t>(record, at);
        for (auto copies = Take<uint32_t>(record, at); copies > 0 && at < record.size(); --copies) {
            const auto place = Take<uint64_t>(record, at);
            font.Copies.emplace_back(place, Take<uint32_t>(record, at));
        }
        for (auto clusters = Take<uint32_t>(record, at); clusters > 0 && at < record.size(); --clusters) {
            TGlyphCluster& cluster = font.Clusters.emplace_back();
            cluster.First = Take<uint64_t>(record, at);
            cluster.Count = Take<uint32_t>(record, at);
            cluster.Quiet = Take<uint32_t>(record, at);
            for (auto characters = Take<uint32_t>(record, at); characters > 0 && at < record.size();
                 --characters)
                cluster.Characters += Take<char32_t>(record, at);
        }
    }
    return fonts;
}

void TMetafileText::CompleteUnicode(QPDFObjectHandle Resources)
{
    if (FSubsets.empty() || !Resources.isDictionary() || !Resources.getKey("/Font").isDictionary())
        return;
    for (auto& [key, font] : Resources.getKey("/Font").getDictAsMap()) {
        if (!font.isDictionary() || !FCompleted.insert(font.getObjGen()).second)
            continue;
        QPDFObjectHandle toUnicode = font.getKey("/ToUnicode");
        QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
        QPDFObjectHandle name = font.getKey("/BaseFont");
        if (!toUnicode.isStream() || !descendants.isArray() || descendants.getArrayNItems() < 1 ||
            !name.isName())
            continue;
        const auto found = FSubsets.find(name.getName().substr(name.getName().find('+') + 1));
        QPDFObjectHandle descendant = descendants.getArrayItem(0);
        QPDFObjectHandle file = descendant.getKey("/FontDescriptor");
        file = file.isDictionary() ? file.getKey("/FontFile2") : QPDFObjectHandle();
        if (found == FSubsets.end() || !file.isInitialized() || !file.isStream())
            continue;
        TSubset& subset = found->second;
        const std::shared_ptr<Buffer> program = file.getStreamData();
        const uint32_t glyphs = GlyphCount(QByteArray(reinterpret_cast<const char*>(program->getBuffer()),
                                                      static_cast<qsizetype>(program->getSize())));
        const std::shared_ptr<Buffer> old = toUnicode.getStreamData();
        TUnicode unicode =
                UnicodeOf(std::string(reinterpret_cast<const char*>(old->getBuffer()), old->getSize()));
        if (!NumberingFollowed(subset, glyphs, unicode))
            continue;
        PutDrawn(subset, unicode);
        if (!subset.Copies.empty() && glyphs + subset.Copies.size() <= 0x10000 &&
            descendant.getKey("/CIDToGIDMap").isNameAndEquals("/Identity"))
            AddCopies(subset, glyphs, descendant, file.getOwningQPDF(), unicode);
        toUnicode.replaceStreamData(CMapOf(unicode), QPDFObjectHandle::newNull(),
                                    QPDFObjectHandle::newNull());
    }
}

bool TMetafileText::NumberingFollowed(const TSubset& Subset, uint32_t Glyphs, const TUnicode& Unicode)
{
    // The numbering followed is the writer's only where the subset holds as many
    // glyphs at least, and each character the writer's map gives is one the
    // font's own character map sends to the glyph of that number.
    if (Glyphs <= Subset.Glyphs.size())
        return false;
    for (const auto& [number, text] : Unicode) {
        if (number == 0 || number > Subset.Glyphs.size() || text.empty() || text[0] < 0x20 ||
            QChar::isSurrogate(text[0]))
            continue;
        const QList<quint32> indexes = Subset.Font.glyphIndexesForString(QString(QChar(text[0])));
        if (indexes.size() != 1 || indexes[0] != Subset.Glyphs[number - 1])
            return false;
    }
    return true;
}

void TMetafileText::PutDrawn(const TSubset& Subset, TUnicode& Unicode)
{
    // What was drawn replaces what the writer's map gives, which is the first
    // character the font maps to a glyph (or a control character), not the text's.
    for (size_t number = 1; number <= Subset.Drawn.size(); ++number) {
        const std::u32string& drawn = Subset.Drawn[number - 1];
        std::u16string& text = Unicode[static_cast<uint32_t>(number)];
        if (!drawn.empty())
            text = QString::fromStdU32String(drawn).toStdU16String();
        if (text.empty())
            Unicode.erase(static_cast<uint32_t>(number));
    }
}

void TMetafileText::AddCopies(TSubset& Subset, uint32_t Glyphs, QPDFObjectHandle Descendant, QPDF* Pdf,
                              TUnicode& Unicode)
{
    // The copies follow the font's own glyphs, each with its glyph's width.
    Subset.FirstCopy = Glyphs;
    std::string map(2 * (Glyphs + Subset.Copies.size()), '\0');
    for (uint32_t id = 0; id < Glyphs + Subset.Copies.size(); ++id) {
        const uint32_t glyph = id < Glyphs ? id : Subset.Copies[id - Glyphs].first;
        map[2 * id] = static_cast<char>(glyph >> 8);
        map[2 * id + 1] = static_cast<char>(glyph & 0xFF);
    }
    std::string widths = "[";
    for (uint32_t copy = 0; copy < Subset.Copies.size(); ++copy) {
        const auto& [number, text] = Subset.Copies[copy];
        Unicode[Glyphs + copy] = QString::fromStdU32String(text).toStdU16String();
        widths += " " + std::to_string(WidthOf(Descendant, number));
    }
    QPDFObjectHandle w = Descendant.getKey("/W");
    if (!w.isArray()) {
        w = QPDFObjectHandle::newArray();
        Descendant.replaceKey("/W", w);
    }
    w.appendItem(QPDFObjectHandle::newInteger(Glyphs));
    w.appendItem(QPDFObjectHandle::parse(widths + " ]"));
    Descendant.replaceKey("/CIDToGIDMap", QPDFObjectHandle::newStream(Pdf, map));
}

void TMetafileText::RewriteContent(const TPageFonts& Fonts, QPDFPageObjectHelper& PageObject)
{
    QPDFObjectHandle resources = PageObject.getAttribute("/Resources", false);
    if (!resources.isDictionary() || !resources.getKey("/Font").isDictionary())
        return;
    // The page's font resources by name, each as what the page draws in it and its copies.
    std::map<std::string, TFontRewrite> byResource;
    for (auto& [key, font] : resources.getKey("/Font").getDictAsMap()) {
        QPDFObjectHandle name = font.isDictionary() ? font.getKey("/BaseFont") : QPDFObjectHandle();
        if (!name.isInitialized() || !name.isName())
            continue;
        const std::string postScript = name.getName().substr(name.getName().find('+') + 1);
        const auto subset = FSubsets.find(postScript);
        const auto drawn = Fonts.find(postScript);
        if (subset != FSubsets.end() && drawn != Fonts.end())
            byResource.emplace(key, TFontRewrite {&drawn->second, subset->second.FirstCopy});
    }
    RewriteTextContent(PageObject.getObjectHandle().getKey("/Contents"), byResource);
}
