// The text layer of the PDF export component's metafiles in the scripts a page may
// hold, read back by two readers independent of our engine: poppler (pdftotext)
// and mupdf (its text output and its search). Each line must read as it was
// drawn (compared in NFC): in a script that shapes its glyphs (a glyph standing
// for different characters in different clusters), through a font's
// compatibility and presentation forms, through ligatures, marks stacked over a
// vowel and emoji with their selectors. The fonts are pinned: the build runs
// these tests over a fontconfig of its own (fonts scripts/setup-deps.sh installs).

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <QString>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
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

struct TLine {
    const char* Script;
    const char* Family;
    std::u32string Text;
    // Whether the readers keep marks drawn as glyphs of their own with their
    // letters: poppler sets such a mark before its letter in right-to-left text
    // (then it is asked for the characters only), and mupdf, which does not take
    // the text a PDF gives a cluster of glyphs, puts a blank before two marks
    // stacked on a letter (then it is asked for the text without blanks).
    bool PopplerKeepsMarks = true;
    bool MupdfKeepsMarks = true;
};

// Each line in a font of its script, as the words of the line; a glyph that
// serves two clusters (Devanagari), characters a font also maps from their
// compatibility forms (CJK) or shapes into presentation forms (Arabic).
const TLine Lines[] = {
        {"Latin", "Noto Sans", U"Grüße aus Köln, façade Øre"},
        {"Greek", "Noto Sans", U"Καλημέρα κόσμε ΰ"},
        {"Cyrillic", "Noto Sans", U"Съешь же ещё этих булок"},
        {"Hebrew with points", "Noto Sans Hebrew", U"שָׁלוֹם עוֹלָם", false, true},
        {"Arabic", "Noto Sans Arabic", U"مرحبا بالعالم"},
        {"CJK", "Noto Sans CJK SC", U"中文 汉字 文字"},
        {"Japanese", "Noto Sans CJK JP", U"日本語のテキスト"},
        {"Korean", "Noto Sans CJK KR", U"한국어 텍스트"},
        {"Thai", "Noto Sans Thai", U"ที่นี่ ภาษาไทย"},
        {"Devanagari", "Noto Sans Devanagari", U"पत्रिका किताब"},
        {"combining marks", "Noto Sans", U"q\u0307\u0323 x\u0301 e\u0301te\u0300", true, false},
        {"ligatures", "Noto Serif", U"office affluent fjord"},
        {"emoji", "Noto Sans", U"\U0001F44D \u2764\uFE0F \u263A"},
        {"emoji in the colour font", "Noto Color Emoji", U"\U0001F600"},
};

std::string Utf8(const std::u32string& Text) { return QString::fromStdU32String(Text).toStdString(); }

// The text in NFC with each run of blanks one space and none at either end, and
// without the marks of direction poppler puts around right-to-left text.
std::string Normal(const std::string& Text)
{
    QString nfc = QString::fromStdString(Text).normalized(QString::NormalizationForm_C);
    nfc.remove(QRegularExpression(QStringLiteral("[\\x{202A}-\\x{202E}]")));
    return nfc.simplified().toStdString();
}

// The characters of a text, blanks left out, in the order of their code points.
std::u32string Characters(const std::string& Text)
{
    std::u32string characters =
            QString::fromStdString(Text).remove(QRegularExpression("\\s")).toStdU32String();
    std::sort(characters.begin(), characters.end());
    return characters;
}

// The metafile's lines, one at a baseline each, twice over (the second time the
// glyphs are already in the fonts' subsets).
constexpr int Baseline = 250, Leading = 100;

// The lines of a text, each Normal, empty ones left out.
std::vector<std::string> LinesOf(const std::string& Text)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < Text.size();) {
        const size_t end = std::min(Text.find_first_of("\n\f", at), Text.size());
        const std::string line = Normal(Text.substr(at, end - at));
        if (!line.empty())
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// What mupdf's search finds of each needle on the first page: a line per needle,
// the number of hits.
std::vector<int> MupdfHits(const std::string& Pdf, const std::vector<std::string>& Needles,
                           const std::string& Script)
{
    std::ofstream js(Script);
    js << "var page = new Document(scriptArgs[0]).loadPage(0);\n"
          "var needles = [";
    for (const std::string& needle : Needles) {
        js << "\"";
        for (const char c : needle)
            js << (c == '"' || c == '\\' ? "\\" : "") << c;
        js << "\",";
    }
    js << "];\nfor (var i = 0; i < needles.length; ++i) print(page.search(needles[i]).length);\n";
    js.close();
    std::vector<int> hits;
    const std::string said =
            poppler::Run("mutool run " + poppler::Quoted(Script) + " " + poppler::Quoted(Pdf));
    for (size_t at = 0; at < said.size();) {
        const size_t end = std::min(said.find('\n', at), said.size());
        hits.push_back(std::atoi(said.substr(at, end - at).c_str()));
        at = end + 1;
    }
    return hits;
}

class PdfScriptsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* set = std::getenv("PDF_TEST_FONT_SET");
        if (!set || std::string(set) != "scripts")
            GTEST_SKIP() << "runs over the build's own fonts (ctest pdf_scripts)";
        EnsureQApplication();
        for (const TLine& line : Lines)
            ASSERT_EQ(QFontInfo(QFont(line.Family)).family().toStdString(), line.Family)
                    << "font missing (scripts/setup-deps.sh installs it)";
    }

    TempDir Dir;
};

}  // namespace

TEST_F(PdfScriptsTest, EveryLineReadsBackAsDrawn)
{
    // The ligatures are drawn as ligatures, or the line shows nothing.
    {
        QTextLayout layout(QStringLiteral("office"), QFont(QStringLiteral("Noto Serif")));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        ASSERT_LT(layout.glyphRuns().at(0).glyphIndexes().size(), 6);
    }
    TMetafile metafile;
    metafile.SetWidth(2550);
    metafile.SetHeight(3300);
    std::vector<std::string> expected;
    {
        TMetafileCanvas canvas(&metafile);
        int at = Baseline;
        for (int pass = 0; pass < 2; ++pass)
            for (const TLine& line : Lines) {
                QFont font(QString::fromUtf8(line.Family));
                font.setPixelSize(50);
                canvas.Painter()->setFont(font);
                canvas.Painter()->drawText(300, at, QString::fromStdU32String(line.Text));
                expected.push_back(Normal(Utf8(line.Text)));
                at += Leading;
            }
    }
    const String pdf = Dir / "scripts.PDF";
    const std::multiset<std::string> messages = pdfcheck::MetafilePdf(pdf, {&metafile});
    KeepCopy(pdf, TOTAMUND_ARTIFACT_DIR "/pdf", "scripts.PDF");
    EXPECT_TRUE(pdfcheck::Checks(pdf));
    EXPECT_TRUE(messages.empty()) << *messages.begin();

    const std::vector<std::string> poppler =
            LinesOf(poppler::Run("pdftotext " + poppler::Quoted(pdf) + " -"));
    const std::vector<std::string> mupdf =
            LinesOf(poppler::Run("mutool draw -N -F txt -o - " + poppler::Quoted(pdf)));
    // Each line is on the page twice, and found twice.
    const std::vector<std::string> needles(expected.begin(), expected.begin() + std::size(Lines));
    const std::vector<int> hits = MupdfHits(pdf, needles, Dir / "search.js");
    const std::set<std::string> drawn(expected.begin(), expected.end());
    size_t popplerAt = 0, mupdfAt = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const TLine& line = Lines[i % std::size(Lines)];
        SCOPED_TRACE(line.Script);
        const auto readAs = [&](const std::vector<std::string>& Read, size_t& At) {
            // The lines read of the one drawn: it, or those up to a line read as drawn.
            if (At < Read.size() && Read[At] == expected[i])
                return Read[At++];
            std::string read;
            for (; At < Read.size() && (read.empty() || !drawn.count(Read[At])); ++At)
                read += (read.empty() ? "" : "\n") + Read[At];
            return read;
        };
        const std::string byMupdf = readAs(mupdf, mupdfAt), byPoppler = readAs(poppler, popplerAt);
        const auto withoutBlanks = [](const std::string& Text) {
            return QString::fromStdString(Text).remove(QLatin1Char(' ')).toStdString();
        };
        if (line.MupdfKeepsMarks) {
            EXPECT_EQ(byMupdf, expected[i]) << "mutool draw";
        } else {
            EXPECT_EQ(withoutBlanks(byMupdf), withoutBlanks(expected[i])) << "mutool draw";
        }
        if (line.PopplerKeepsMarks) {
            EXPECT_EQ(byPoppler, expected[i]) << "pdftotext";
        } else {
            EXPECT_EQ(Characters(byPoppler), Characters(expected[i])) << "pdftotext: " << byPoppler;
        }
        if (i < needles.size() && line.MupdfKeepsMarks) {
            EXPECT_EQ(i < hits.size() ? hits[i] : 0, 2) << "mupdf's search for " << needles[i];
        }
    }
}

TEST_F(PdfScriptsTest, GeneratedSyllablesReadBackAsDrawn)
{
    // Lines of words of random syllables, on two pages: Devanagari consonants with
    // conjuncts and vowel signs (a glyph serves many clusters, a vowel sign is
    // drawn before its consonants), Thai consonants with upper vowels and tone
    // marks (a tone mark raised over a vowel is a glyph no character maps to).
    struct TScript {
        const char* Family;
        std::u32string Consonants, Signs, Marks;  // marks only after a consonant and a sign
        char32_t Joiner;                          // joins two consonants, or 0
    };
    const TScript scripts[] = {
            {"Noto Sans Devanagari", U"कखगचजटडतदनपबमयरलवसह", U"ािीुूेैोौ", U"", U'\u094D'},
            {"Noto Sans Thai", U"กขคงจชดตทนบปผพมยรลวสหอ", U"ิีึื", U"่้๊๋", 0},
    };
    std::mt19937 random(20261214);
    const auto pick = [&random](const std::u32string& From) {
        return From[std::uniform_int_distribution<size_t>(0, From.size() - 1)(random)];
    };
    const auto chance = [&random](int Percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < Percent;
    };
    TMetafile pages[2];
    std::vector<std::string> expected;
    for (TMetafile& page : pages) {
        page.SetWidth(2550);
        page.SetHeight(3300);
        TMetafileCanvas canvas(&page);
        int at = Baseline;
        for (int line = 0; line < 24; ++line) {
            const TScript& script = scripts[line % std::size(scripts)];
            std::u32string text;
            for (int word = 0; word < 5; ++word) {
                if (word > 0)
                    text += U' ';
                for (int syllable = 1 + static_cast<int>(random() % 3); syllable > 0; --syllable) {
                    text += pick(script.Consonants);
                    if (script.Joiner && chance(30))
                        text += std::u32string {script.Joiner, pick(script.Consonants)};
                    if (chance(60)) {
                        text += pick(script.Signs);
                        if (!script.Marks.empty() && chance(60))
                            text += pick(script.Marks);
                    }
                }
            }
            QFont font(QString::fromUtf8(script.Family));
            font.setPixelSize(50);
            canvas.Painter()->setFont(font);
            canvas.Painter()->drawText(300, at, QString::fromStdU32String(text));
            expected.push_back(Normal(Utf8(text)));
            at += Leading;
        }
    }
    const String pdf = Dir / "syllables.PDF";
    const std::multiset<std::string> messages = pdfcheck::MetafilePdf(pdf, {&pages[0], &pages[1]});
    KeepCopy(pdf, TOTAMUND_ARTIFACT_DIR "/pdf", "syllables.PDF");
    EXPECT_TRUE(pdfcheck::Checks(pdf));
    EXPECT_TRUE(messages.empty()) << *messages.begin();
    const std::vector<std::string> mupdf =
            LinesOf(poppler::Run("mutool draw -N -F txt -o - " + poppler::Quoted(pdf)));
    const std::vector<std::string> poppler =
            LinesOf(poppler::Run("pdftotext " + poppler::Quoted(pdf) + " -"));
    // Each line's characters in their order; the blanks are the readers' guess
    // from the gaps between glyphs (mupdf sees one after a mark drawn back over
    // its letter, poppler may see none between narrow letters).
    const auto withoutBlanks = [](std::string Text) {
        Text.erase(std::remove(Text.begin(), Text.end(), ' '), Text.end());
        return Text;
    };
    ASSERT_EQ(mupdf.size(), expected.size());
    ASSERT_EQ(poppler.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(withoutBlanks(mupdf[i]), withoutBlanks(expected[i])) << "mutool draw";
        EXPECT_EQ(withoutBlanks(poppler[i]), withoutBlanks(expected[i])) << "pdftotext";
    }
}
