// Emoji and other characters in the metafiles of the PDF export component, where
// a font of colour pictures is installed: each character is drawn, its Unicode in
// the text layer, or it is told through OnError once a document. A character
// only fonts in colour have (their glyphs cannot go into a PDF) is told; one a
// monochrome font has is drawn, in that font where Qt would give it a colour one.
// Which case holds for a character is asked of fontconfig (fc-list, and fc-match
// for the face of each family a regular text is drawn in), so the tests hold
// over any set of installed fonts (the build runs them again over sets of
// its own: with and without a font that maps a control character to a glyph it
// draws, and with the fonts of many scripts);
// the PDF is judged by qpdf, pdftotext, pdffonts and
// pdftoppm's rendering.

#include <gtest/gtest.h>

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/pdf/pxpdfr2.h"
#include "platform/vcl/graphics/metafile.h"
#include "platform/vcl/qt/qapp.h"
#include "tests/pdf/metafilepdf.h"
#include "tests/pdf/pdfreaders.h"
#include "tests/support/keepcopy.h"
#include "tests/support/tempdir.h"

namespace {

// What fc-list lists of the fonts matching Pattern, one font a line ("" for none).
std::string FontsListed(const std::string& Pattern, const std::string& Elements = "family")
{
    return poppler::Run("fc-list " + poppler::Quoted(Pattern) + " " + Elements);
}

std::string Hex(char32_t Character)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(Character));
    return hex;
}

std::string Utf8(char32_t Character) { return QString::fromUcs4(&Character, 1).toStdString(); }

std::string Told(char32_t Character) { return "No installed font can draw U+" + Hex(Character); }

// Joiners and presentation selectors, which have no glyph of their own to draw.
bool Invisible(char32_t Character)
{
    return Character == 0x200D || Character == 0xFE0E || Character == 0xFE0F;
}

// The characters of a charset as fontconfig formats it (hexadecimal ranges).
void AddCharset(const std::string& Charset, std::set<char32_t>& Characters)
{
    static const std::regex range("([0-9a-f]+)(-([0-9a-f]+))?");
    for (std::sregex_iterator it(Charset.begin(), Charset.end(), range), end; it != end; ++it) {
        const char32_t first = static_cast<char32_t>(std::stoul((*it)[1], nullptr, 16));
        const char32_t last =
                (*it)[3].matched ? static_cast<char32_t>(std::stoul((*it)[3], nullptr, 16)) : first;
        for (char32_t c = first; c <= last; ++c)
            Characters.insert(c);
    }
}

// Every character some installed monochrome family has in the face a text of
// the tests' style (regular, upright) is drawn in: the face fontconfig matches
// for the family in that style, as Qt takes it (a character only the family's
// bold face has is not drawn in a regular text).
const std::set<char32_t>& CharactersOfMonochromeFonts()
{
    static const std::set<char32_t> characters = [] {
        std::set<char32_t> all;
        std::set<std::string> families;
        const std::string listed = poppler::Run("fc-list :color=false --format='%{family[0]}\\n'");
        for (size_t at = 0; at < listed.size();) {
            const size_t end = std::min(listed.find('\n', at), listed.size());
            families.insert(listed.substr(at, end - at));
            at = end + 1;
        }
        for (const std::string& family : families) {
            std::string pattern;
            for (const char c : family)
                pattern += std::string(c == '-' || c == ':' || c == ',' || c == '\\' ? "\\" : "") + c;
            const std::string face =
                    poppler::Run("fc-match " + poppler::Quoted(pattern + ":weight=regular:slant=roman") +
                                 " --format='%{family[0]}\\n%{color}\\n%{charset}'");
            if (!family.empty() && face.rfind(family + "\nFalse\n", 0) == 0)
                AddCharset(face.substr(family.size() + 7), all);
        }
        return all;
    }();
    return characters;
}

enum class TCase { Drawn, Colour, Missing };

// How Character comes out: drawn by a monochrome font that has it (in place of
// a colour one Qt may give it, whose glyphs cannot go into a PDF), left to a font
// in colour, or had by no font at all.
TCase CaseOf(char32_t Character)
{
    if (CharactersOfMonochromeFonts().count(Character))
        return TCase::Drawn;
    return FontsListed(":color=true:charset=" + Hex(Character)).empty() ? TCase::Missing : TCase::Colour;
}

// The dark pixels of Image in a box of points, rendered at Dpi.
int Ink(const QImage& Image, int Dpi, double Left, double Top, double Right, double Bottom)
{
    int ink = 0;
    for (int y = static_cast<int>(Top * Dpi / 72); y < static_cast<int>(Bottom * Dpi / 72); ++y)
        for (int x = static_cast<int>(Left * Dpi / 72); x < static_cast<int>(Right * Dpi / 72); ++x)
            ink += qGray(Image.pixel(x, y)) < 128;
    return ink;
}

// The text of the words pdftotext places on Page across a box of points (a word
// may join the glyphs of neighbouring boxes).
std::string TextIn(const std::vector<poppler::Word>& Words, int Page, double Left, double Top, double Right,
                   double Bottom)
{
    std::string text;
    for (const poppler::Word& word : Words) {
        const double y = (word.YMin + word.YMax) / 2;
        if (word.Page == Page && word.XMin < Right && word.XMax > Left && y > Top && y < Bottom)
            text += word.Text;
    }
    return text;
}

class PdfEmojiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQApplication();
        const std::string colourFonts = FontsListed(":color=true:charset=1F44D");
        ASSERT_FALSE(colourFonts.empty())
                << "no colour emoji font installed (scripts/setup-deps.sh installs one)";
        Colour = colourFonts.substr(0, colourFonts.find_first_of(",\n"));
        // Over the fonts of the build's own set with Symbola, Symbola is among them.
        const char* set = std::getenv("PDF_TEST_FONT_SET");
        if (set && std::string(set) == "symbola") {
            ASSERT_FALSE(FontsListed(":family=Symbola").empty()) << "Symbola missing (scripts/setup-deps.sh)";
        }
    }

    std::string Colour;  // a family of colour emoji
    TempDir Dir;
};

}  // namespace

TEST_F(PdfEmojiTest, EachCharacterIsDrawnWithItsUnicodeOrToldOnce)
{
    // Each text on its own line, twice a page, on two pages: in the colour font
    // itself, which lacks letters, and in an ordinary family that falls back on
    // other fonts; sequences of emoji with joiners, modifiers and selectors.
    const struct {
        std::string Family;
        std::u32string Text;
    } lines[] = {
            {Colour, U"\U0001F600"},
            {Colour, U"1"},
            {Colour, U"\U0001F44D"},
            {Colour, U"A"},
            {Colour, U"\u2764\uFE0F"},
            {Colour, U"\U0010FFFD"},
            {Colour, U"\U0001F468\u200D\U0001F469\u200D\U0001F467"},
            {"Liberation Sans", U"\U0001F600"},
            {"Liberation Sans", U"\U0001F44D"},
            {"Liberation Sans", U"\u2764\uFE0F"},
            {"Liberation Sans", U"\U0001F44D\U0001F3FD"},
            {"Liberation Sans", U"1\uFE0F\u20E3"},
            {"Liberation Sans", U"\U0001F1FA\U0001F1F8"},
            {"Liberation Sans", U"\U0001F468\u200D\U0001F469\u200D\U0001F467"},
            {"Liberation Sans", U"\u263A"},
            {"Liberation Sans", U"\U0001D400"},
            {"Liberation Sans", U"\U0010FFFD"},
    };
    // A line's baseline, in the metafile's pixels and in points; each line twice, at
    // three and at five inches from the left.
    const auto baseline = [](size_t Line) { return 300 + 150 * static_cast<int>(Line); };
    const auto baselinePt = [&baseline](size_t Line) { return baseline(Line) * 72.0 / 300; };
    const double columnsPt[] = {216, 360};

    TMetafile metafile;
    metafile.SetWidth(2550);
    metafile.SetHeight(3300);
    std::set<std::string> toldOnce;
    std::vector<std::vector<char32_t>> drawn(std::size(lines));
    std::vector<bool> blank(std::size(lines), true);  // every character given to a colour font
    {
        TMetafileCanvas canvas(&metafile);
        for (size_t line = 0; line < std::size(lines); ++line) {
            QFont font(QString::fromStdString(lines[line].Family));
            font.setPixelSize(80);
            canvas.Painter()->setFont(font);
            for (const double column : columnsPt)
                canvas.Painter()->drawText(static_cast<int>(column * 300 / 72), baseline(line),
                                           QString::fromStdU32String(lines[line].Text));
            for (const char32_t character : lines[line].Text) {
                if (Invisible(character))
                    continue;
                const TCase how = CaseOf(character);
                if (how == TCase::Drawn)
                    drawn[line].push_back(character);
                else
                    toldOnce.insert(Told(character));
                blank[line] = blank[line] && how == TCase::Colour;
            }
        }
    }
    // Characters are drawn, whatever the monochrome fonts (which may leave none blank).
    ASSERT_NE(std::count_if(drawn.begin(), drawn.end(), [](const auto& d) { return !d.empty(); }), 0);

    const String pdf = Dir / "emoji.PDF";
    const std::multiset<std::string> messages = pdfcheck::MetafilePdf(pdf, {&metafile, &metafile});
    KeepCopy(pdf, TOTAMUND_ARTIFACT_DIR "/pdf", "emoji.PDF");
    EXPECT_TRUE(pdfcheck::Checks(pdf));
    EXPECT_EQ(pdfcheck::PageCount(pdf), 2);
    // Each character no font draws is told once in the document, and nothing else is.
    EXPECT_EQ(messages, std::multiset<std::string>(toldOnce.begin(), toldOnce.end()));

    // A line is inked where a character of it is drawn, blank where all were given
    // to a colour font; pdftotext gives back the characters drawn.
    const std::vector<poppler::Word> words = poppler::Words(pdf);
    for (int page = 1; page <= 2; ++page) {
        const String png = Dir / ("emoji-" + std::to_string(page) + ".png");
        const QImage image = poppler::Render(pdf, page, 72, png);
        ASSERT_FALSE(image.isNull());
        if (page == 1)
            KeepCopy(png, TOTAMUND_SCREENSHOT_DIR "/pdf", "emoji.png");
        for (size_t line = 0; line < std::size(lines); ++line)
            for (const double column : columnsPt) {
                const double top = baselinePt(line) - 20, bottom = baselinePt(line) + 8;
                const std::string where = "page " + std::to_string(page) + ", line " + std::to_string(line) +
                                          " at " + std::to_string(static_cast<int>(column));
                const int ink = Ink(image, 72, column - 4, top, column + 100, bottom);
                if (!drawn[line].empty()) {
                    EXPECT_GT(ink, 0) << where;
                }
                if (blank[line]) {
                    EXPECT_EQ(ink, 0) << where;
                }
                const std::string text = TextIn(words, page, column - 4, top, column + 100, bottom);
                for (const char32_t character : drawn[line])
                    EXPECT_NE(text.find(Utf8(character)), std::string::npos)
                            << where << ": U+" << Hex(character) << " in \"" << text << "\"";
            }
    }

    // pdffonts: every font, the colour one too, embedded as a subset with a ToUnicode map.
    const std::string fonts = poppler::Run("pdffonts " + poppler::Quoted(pdf));
    const std::regex font(R"(\n\S+ +CID TrueType +Identity-H +(\w+) +(\w+) +(\w+) )");
    int listed = 0;
    for (std::sregex_iterator it(fonts.begin(), fonts.end(), font), end; it != end; ++it, ++listed)
        EXPECT_EQ((*it)[1].str() + (*it)[2].str() + (*it)[3].str(), "yesyesyes") << fonts;
    EXPECT_GE(listed, 2) << fonts;
}

TEST_F(PdfEmojiTest, NoEmojiIsLeftBlankWithoutAWord)
{
    // Letters, digits, '#' and '*' (which the colour font has, for keycaps), and every
    // character of the blocks of symbols, dingbats and emoji, each in a cell of its
    // own, twenty to a row, in an ordinary family, a fixed-pitch one and the colour
    // one (whose letters fall back on others): a cell without ink is a character
    // told, a character told (blank, or a box) is one no monochrome font has, and a
    // character drawn (not told) is in the text layer there.
    std::vector<char32_t> characters;
    for (const auto& [first, last] : {std::pair<char32_t, char32_t>('#', '#'),
                                      {'*', '*'},
                                      {'0', '9'},
                                      {'A', 'Z'},
                                      {'a', 'z'},
                                      {0x2600, 0x27BF},
                                      {0x1F300, 0x1F64F},
                                      {0x1F680, 0x1F6FF},
                                      {0x1F900, 0x1F9FF}})
        for (char32_t c = first; c <= last; ++c)
            if (QChar::category(c) != QChar::Other_NotAssigned)
                characters.push_back(c);
    constexpr int Columns = 20, Rows = 28, Cell = 100;  // a cell of a third of an inch, at 300 per inch
    constexpr double CellPt = Cell * 72.0 / 300;
    const std::set<char32_t>& covered = CharactersOfMonochromeFonts();
    for (const std::string& family :
         {std::string("Liberation Sans"), std::string("Liberation Mono"), Colour}) {
        SCOPED_TRACE(family);
        std::vector<std::unique_ptr<TMetafile>> pages;
        for (size_t at = 0; at < characters.size(); at += Columns * Rows) {
            auto& metafile = pages.emplace_back(std::make_unique<TMetafile>());
            metafile->SetWidth(2550);
            metafile->SetHeight(3300);
            TMetafileCanvas canvas(metafile.get());
            QFont font(QString::fromStdString(family));
            font.setPixelSize(60);
            canvas.Painter()->setFont(font);
            for (size_t i = at; i < std::min(characters.size(), at + Columns * Rows); ++i) {
                const int cell = static_cast<int>(i - at);
                canvas.Painter()->drawText(200 + Cell * (cell % Columns), 200 + Cell * (cell / Columns + 1),
                                           QString::fromUcs4(&characters[i], 1));
            }
        }
        const String pdf = Dir / "sweep.PDF";
        std::vector<const TMetafile*> drawing;
        for (const auto& page : pages)
            drawing.push_back(page.get());
        const std::multiset<std::string> messages = pdfcheck::MetafilePdf(pdf, drawing);
        std::string kept = "emoji-blocks-" + family;
        kept.erase(std::remove(kept.begin(), kept.end(), ' '), kept.end());
        KeepCopy(pdf, TOTAMUND_ARTIFACT_DIR "/pdf", kept + ".PDF");
        EXPECT_TRUE(pdfcheck::Checks(pdf));

        const std::vector<poppler::Word> words = poppler::Words(pdf);
        int told = 0;
        for (size_t page = 0; page < pages.size(); ++page) {
            const String png = Dir / "sweep.png";
            const QImage image = poppler::Render(pdf, static_cast<int>(page + 1), 150, png);
            ASSERT_FALSE(image.isNull());
            if (page == 0)
                KeepCopy(png, TOTAMUND_SCREENSHOT_DIR "/pdf", kept + ".png");
            for (size_t i = page * Columns * Rows;
                 i < std::min(characters.size(), (page + 1) * Columns * Rows); ++i) {
                const int cell = static_cast<int>(i % (Columns * Rows));
                const double left = (200 + Cell * (cell % Columns)) * 72.0 / 300;
                const double bottom = (200 + Cell * (cell / Columns + 1)) * 72.0 / 300 + CellPt / 4;
                const char32_t character = characters[i];
                const size_t tellings = messages.count(Told(character));
                told += tellings > 0;
                EXPECT_LE(tellings, 1u) << Hex(character);
                const bool blank = Ink(image, 150, left - 2, bottom - CellPt, left + CellPt - 2, bottom) == 0;
                if (blank) {
                    EXPECT_EQ(tellings, 1u) << "U+" << Hex(character) << " is blank without a word";
                }
                if (tellings == 1) {
                    // Told, blank or the box of a font lacking it: no monochrome font has it.
                    EXPECT_EQ(covered.count(character), 0u)
                            << "U+" << Hex(character) << " is told though a monochrome font has it";
                } else if (!blank) {
                    const std::string text = TextIn(words, static_cast<int>(page + 1), left, bottom - CellPt,
                                                    left + CellPt - 4, bottom);
                    EXPECT_NE(text.find(Utf8(character)), std::string::npos)
                            << "U+" << Hex(character) << ": " << text;
                }
            }
        }
        // Some are told, and nothing but characters of the sweep.
        EXPECT_GT(told, 0);
        EXPECT_EQ(messages.size(), static_cast<size_t>(told));
    }
}
