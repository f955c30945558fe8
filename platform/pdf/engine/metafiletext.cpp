#include "platform/pdf/engine/metafiletext.h"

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

#include <qpdf/Buffer.hh>

namespace {

// A text a picture draws: its UTF-16 code units, big-endian, and the font asked
// for, as a data stream of the version given holds it.
struct TText {
    QByteArray Utf16;
    QByteArray Font;
    int Version = QDataStream::Qt_DefaultCompiledVersion;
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
                             version});
        }
        at += length;
    }
    return false;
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
        // Macintosh names are bytes; Windows names UTF-16, here ASCII.
        std::string name;
        for (uint32_t at = platform == 3 ? 1 : 0; at < length; at += platform == 3 ? 2 : 1)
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

// The character identifiers a ToUnicode map gives Unicode to.
std::set<uint32_t> Mapped(const std::string& Map)
{
    std::set<uint32_t> mapped;
    static const std::regex block("begin(bfchar|bfrange)([^]*?)end\\1");
    static const std::regex code("<([0-9A-Fa-f]+)>\\s*(<([0-9A-Fa-f]+)>)?");
    for (std::sregex_iterator b(Map.begin(), Map.end(), block), e; b != e; ++b) {
        const bool range = (*b)[1] == "bfrange";
        const std::string body = (*b)[2];
        // Each line's first code, and a range's last.
        for (size_t at = 0; at < body.size();) {
            const size_t end = std::min(body.find('\n', at), body.size());
            std::smatch m;
            const std::string line = body.substr(at, end - at);
            if (std::regex_search(line, m, code)) {
                const uint32_t first = static_cast<uint32_t>(std::stoul(m[1], nullptr, 16));
                const uint32_t last =
                        range && m[3].matched ? static_cast<uint32_t>(std::stoul(m[3], nullptr, 16)) : first;
                for (uint32_t c = first; c <= last && c - first < 0x10000; ++c)
                    mapped.insert(c);
            }
            at = end + 1;
        }
    }
    return mapped;
}

// A font Qt's writer leaves blank: its glyphs are pictures in colour.
bool ColourFont(const QRawFont& Font)
{
    return !Font.fontTable("CBDT").isEmpty() || !Font.fontTable("sbix").isEmpty() ||
           !Font.fontTable("COLR").isEmpty();
}

std::string Hex4(uint32_t Value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", Value & 0xFFFF);
    return text;
}

}  // namespace

void TMetafileText::Scan(const QPicture& Picture, const std::function<void(uint32_t Character)>& Undrawable)
{
    std::vector<TText> texts;
    TTextRecorder recorder;
    if (!RecordedTexts(Picture, texts)) {
        {
            QPainter painter(&recorder);
            painter.drawPicture(0, 0, Picture);
        }
        texts = std::move(recorder.Texts);
    }
    for (const TText& text : texts) {
        auto checked = FChecked.find(text.Font);
        if (checked == FChecked.end())
            checked = FChecked.emplace(QByteArray(text.Font.constData(), text.Font.size()),
                                       std::set<uint32_t>())
                              .first;
        std::optional<QFont> font;  // read when a character is new to it
        for (qsizetype i = 0; i + 1 < text.Utf16.size(); i += 2) {
            uint32_t character = BigEndian(text.Utf16.constData() + i, 2);
            if (QChar::isHighSurrogate(character) && i + 3 < text.Utf16.size()) {
                const uint32_t low = BigEndian(text.Utf16.constData() + i + 2, 2);
                if (QChar::isLowSurrogate(low)) {
                    character = QChar::surrogateToUcs4(static_cast<char16_t>(character),
                                                       static_cast<char16_t>(low));
                    i += 2;
                }
            }
            if (character < 0x20 || QChar::isSpace(character) || !checked->second.insert(character).second)
                continue;
            if (!font) {
                QDataStream stream(text.Font);
                stream.setVersion(text.Version);
                stream >> font.emplace();
            }
            const char32_t ucs4 = character;
            // The glyph the character gets in the font, or in the font Qt falls back on.
            QTextLayout layout(QString::fromUcs4(&ucs4, 1), *font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            if (runs.isEmpty() || runs[0].glyphIndexes().isEmpty() || runs[0].glyphIndexes()[0] == 0 ||
                ColourFont(runs[0].rawFont())) {
                if (FUndrawable.insert(character).second)
                    Undrawable(character);
            } else if (character > 0xFFFF) {
                std::vector<uint32_t>& wide = FWide[PostScriptName(runs[0].rawFont().fontTable("name"))];
                if (std::find(wide.begin(), wide.end(), character) == wide.end())
                    wide.push_back(character);
            }
        }
    }
}

void TMetafileText::CompleteUnicode(QPDFObjectHandle Resources)
{
    if (FWide.empty() || !Resources.isDictionary() || !Resources.getKey("/Font").isDictionary())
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
        const std::string baseFont = name.getName().substr(name.getName().find('+') + 1);
        const auto wide = FWide.find(baseFont);
        QPDFObjectHandle file = descendants.getArrayItem(0).getKey("/FontDescriptor");
        file = file.isDictionary() ? file.getKey("/FontFile2") : QPDFObjectHandle();
        if (wide == FWide.end() || !file.isInitialized() || !file.isStream())
            continue;
        const std::shared_ptr<Buffer> program = file.getStreamData();
        const uint32_t glyphs = GlyphCount(QByteArray(reinterpret_cast<const char*>(program->getBuffer()),
                                                      static_cast<qsizetype>(program->getSize())));
        const std::shared_ptr<Buffer> old = toUnicode.getStreamData();
        std::string map(reinterpret_cast<const char*>(old->getBuffer()), old->getSize());
        const std::set<uint32_t> mapped = Mapped(map);
        std::vector<uint32_t> unmapped;
        for (uint32_t glyph = 1; glyph < glyphs; ++glyph)
            if (!mapped.count(glyph))
                unmapped.push_back(glyph);
        const size_t end = map.rfind("endcmap");
        // Only where the glyphs left out are as many as the characters.
        if (unmapped.size() != wide->second.size() || end == std::string::npos)
            continue;
        // A map's blocks hold at most 100 entries.
        std::string blocks;
        for (size_t first = 0; first < unmapped.size(); first += 100) {
            const size_t last = std::min(unmapped.size(), first + 100);
            blocks += std::to_string(last - first) + " beginbfchar\n";
            for (size_t i = first; i < last; ++i) {
                const uint32_t above = wide->second[i] - 0x10000;
                blocks += "<" + Hex4(unmapped[i]) + "> <" + Hex4(0xD800 + (above >> 10)) +
                          Hex4(0xDC00 + (above & 0x3FF)) + ">\n";
            }
            blocks += "endbfchar\n";
        }
        map.insert(end, blocks);
        toUnicode.replaceStreamData(map, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
}
