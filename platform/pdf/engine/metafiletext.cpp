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
#include <QTextBoundaryFinder>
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

std::string Hex4(uint32_t Value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", Value & 0xFFFF);
    return text;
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

// A font Qt's writer leaves blank: its glyphs are pictures in colour.
bool ColourFont(const QRawFont& Font)
{
    return !Font.fontTable("CBDT").isEmpty() || !Font.fontTable("sbix").isEmpty() ||
           !Font.fontTable("COLR").isEmpty();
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
        bool fresh = false;  // a character new to the font
        for (const char32_t character : drawn.toUcs4()) {
            if (character < 0x20 || !checked->second.insert(character).second)
                continue;
            fresh = true;
            if (QChar::isSpace(character))
                continue;
            // The glyph the character gets in the font, or in the font Qt falls back on.
            QTextLayout layout(QString::fromUcs4(&character, 1), readFont());
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            const QList<QGlyphRun> runs = layout.glyphRuns();
            if ((runs.isEmpty() || runs[0].glyphIndexes().isEmpty() || runs[0].glyphIndexes()[0] == 0 ||
                 ColourFont(runs[0].rawFont())) &&
                FUndrawable.insert(character).second)
                Undrawable(character);
        }
        // A text of characters all seen in its font before draws no glyph new to the subsets.
        if (fresh)
            FollowSubsets(drawn, readFont());
    }
}

void TMetafileText::FollowSubsets(const QString& Text, const QFont& Font)
{
    QTextLayout layout(Text, Font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // The glyphs drawn for Length code units from From, each as its subset and
    // its glyph in the font; colour fonts, which the writer leaves blank, left out.
    struct TDrawnGlyph {
        TSubset* Subset;
        uint32_t Glyph;
    };
    const auto glyphsOf = [this, &layout](int From, int Length) {
        std::vector<TDrawnGlyph> glyphs;
        for (const QGlyphRun& run : layout.glyphRuns(From, Length)) {
            const QRawFont font = run.rawFont();
            if (ColourFont(font))
                continue;
            TSubset& subset = FSubsets[PostScriptName(font.fontTable("name"))];
            if (!subset.Font.isValid())
                subset.Font = font;
            for (const quint32 glyph : run.glyphIndexes())
                glyphs.push_back({&subset, glyph});
        }
        return glyphs;
    };
    // Glyphs new to their subset take its next numbers, in the order drawn.
    for (const auto& [subset, glyph] : glyphsOf(-1, -1))
        if (glyph != 0 && subset->Number.emplace(glyph, subset->Glyphs.size() + 1).second) {
            subset->Glyphs.push_back(glyph);
            subset->Drawn.emplace_back();
        }
    // A grapheme's characters go to its glyphs: each to the glyph the font's
    // character map gives it, else (a joiner, a selector, what a ligature took in)
    // to the glyph of the character before it, or to the first glyph without any.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, Text);
    for (qsizetype from = 0; from < Text.size();) {
        qsizetype to = graphemes.toNextBoundary();
        if (to <= from)
            to = Text.size();
        const std::vector<TDrawnGlyph> glyphs = glyphsOf(static_cast<int>(from), static_cast<int>(to - from));
        std::vector<std::u32string> drawn(glyphs.size());
        std::u32string before;  // characters before any glyph's own
        int last = -1;
        for (const char32_t character : Text.mid(from, to - from).toUcs4()) {
            const QString single = QString::fromUcs4(&character, 1);
            int owner = -1;
            for (size_t g = 0; g < glyphs.size() && owner < 0; ++g) {
                const QList<quint32> own = glyphs[g].Subset->Font.glyphIndexesForString(single);
                if (drawn[g].empty() && own.size() == 1 && own[0] == glyphs[g].Glyph)
                    owner = static_cast<int>(g);
            }
            if (owner >= 0)
                last = owner;
            (last >= 0 ? drawn[static_cast<size_t>(last)] : before) += character;
        }
        if (!before.empty() && !glyphs.empty()) {
            const auto empty =
                    std::find_if(drawn.begin(), drawn.end(), [](const auto& d) { return d.empty(); });
            std::u32string& first = empty != drawn.end() ? *empty : drawn.front();
            first.insert(0, before);
        }
        for (size_t g = 0; g < glyphs.size(); ++g) {
            const auto& [subset, glyph] = glyphs[g];
            const auto number = subset->Number.find(glyph);
            if (number != subset->Number.end() && subset->Drawn[number->second - 1].empty())
                subset->Drawn[number->second - 1] = drawn[g];
        }
        from = to;
    }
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
        QPDFObjectHandle file = descendants.getArrayItem(0).getKey("/FontDescriptor");
        file = file.isDictionary() ? file.getKey("/FontFile2") : QPDFObjectHandle();
        if (found == FSubsets.end() || !file.isInitialized() || !file.isStream())
            continue;
        const TSubset& subset = found->second;
        const std::shared_ptr<Buffer> program = file.getStreamData();
        const uint32_t glyphs = GlyphCount(QByteArray(reinterpret_cast<const char*>(program->getBuffer()),
                                                      static_cast<qsizetype>(program->getSize())));
        const std::shared_ptr<Buffer> old = toUnicode.getStreamData();
        std::map<uint32_t, std::u16string> unicode =
                UnicodeOf(std::string(reinterpret_cast<const char*>(old->getBuffer()), old->getSize()));
        // The numbering followed is the writer's only where the subset holds as many
        // glyphs at least, and each character the writer's map gives is one the
        // font's own character map sends to the glyph of that number.
        bool followed = glyphs > subset.Glyphs.size();
        for (const auto& [number, text] : unicode) {
            if (!followed || number == 0 || number > subset.Glyphs.size() || text.empty() || text[0] < 0x20 ||
                QChar::isSurrogate(text[0]))
                continue;
            const QList<quint32> indexes = subset.Font.glyphIndexesForString(QString(QChar(text[0])));
            followed = indexes.size() == 1 && indexes[0] == subset.Glyphs[number - 1];
        }
        if (!followed)
            continue;
        // What was drawn replaces what the writer's map lacks, a control character and
        // what it leaves out beyond U+FFFF.
        bool changed = false;
        for (size_t number = 1; number <= subset.Drawn.size(); ++number) {
            const std::u32string& drawn = subset.Drawn[number - 1];
            std::u16string& text = unicode[static_cast<uint32_t>(number)];
            const bool wide = std::any_of(drawn.begin(), drawn.end(), [](char32_t c) { return c > 0xFFFF; });
            if (!drawn.empty() && (text.empty() || text[0] < 0x20 || wide)) {
                text = QString::fromStdU32String(drawn).toStdU16String();
                changed = true;
            }
            if (text.empty())
                unicode.erase(static_cast<uint32_t>(number));
        }
        if (changed)
            toUnicode.replaceStreamData(CMapOf(unicode), QPDFObjectHandle::newNull(),
                                        QPDFObjectHandle::newNull());
    }
}
