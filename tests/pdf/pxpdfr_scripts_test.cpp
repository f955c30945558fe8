// The text layer of the PDF export component's metafiles in the scripts a page may
// hold, read back by two readers independent of our engine: poppler (pdftotext)
// and mupdf (its text output and its search). Each line must read as it was
// drawn (compared in NFC): in a script that shapes its glyphs (a glyph standing
// for different characters in different clusters), through a font's
// compatibility and presentation forms, through ligatures, marks stacked over a
// vowel and emoji with their selectors; mupdf's search finds each word. Where
// a reader misreads marks or a reph however a file writes them (the smallest
// files that show it are read here too), that misreading alone is forgiven.
// The fonts are pinned: the build runs these tests over a fontconfig of its own
// (fonts scripts/setup-deps.sh installs).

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

// What a reader misreads of a line however the file writes it (the smallest
// files that show it are in MisreadMarksHoweverTheFileWritesThem): the
// line is then asked for the text with that misreading undone, and nothing more.
enum class TMisread {
    None,
    // poppler sets each point before its letter in right-to-left text: it orders
    // the characters by where their glyphs are drawn, a point's origin lies right
    // of its letter's, and it turns the text a cluster's span gives around too.
    PopplerPointsBeforeLetters,
    // mupdf 1.21 puts a blank before a mark whose origin lies past the end of its
    // letter's advance (in the font program, whatever the PDF's widths say): it
    // takes neither the text a span gives nor any order of the glyphs that keeps
    // the mark after its letter without that gap.
    MupdfBlankBeforeMarks,
    // mupdf 1.21 puts a blank after a consonant with a reph drawn back over it
    // (its pen stays at the reph's origin, more than a seventh of an em short of
    // the next letter): it takes no span's text, and a reph shown before its
    // consonant lies as far past the end of the letter before.
    MupdfBlankAfterReph,
};

struct TLine {
    const char* Script;
    const char* Family;
    std::u32string Text;
    TMisread Misread = TMisread::None;
};

// Each line in a font of its script, as the words of the line; a glyph that
// serves two clusters (Devanagari), marks drawn in the glyphs their characters
// map to (a virama where the font has no conjunct), characters a font also maps
// from their compatibility forms (CJK) or shapes into presentation forms (Arabic).
const TLine Lines[] = {
        {"Latin", "Noto Sans", U"Grüße aus Köln, façade Øre"},
        {"Greek", "Noto Sans", U"Καλημέρα κόσμε ΰ"},
        {"Cyrillic", "Noto Sans", U"Съешь же ещё этих булок"},
        {"Hebrew with points", "Noto Sans Hebrew", U"שָׁלוֹם עוֹלָם", TMisread::PopplerPointsBeforeLetters},
        {"Arabic", "Noto Sans Arabic", U"مرحبا بالعالم"},
        {"CJK", "Noto Sans CJK SC", U"中文 汉字 文字"},
        {"Japanese", "Noto Sans CJK JP", U"日本語のテキスト"},
        {"Korean", "Noto Sans CJK KR", U"한국어 텍스트"},
        {"Thai", "Noto Sans Thai", U"ที่นี่ ภาษาไทย"},
        {"Devanagari", "Noto Sans Devanagari", U"पत्रिका किताब"},
        {"Devanagari, a reph", "Noto Sans Devanagari", U"कर्कश तर्क", TMisread::MupdfBlankAfterReph},
        {"Devanagari, marks in glyphs of their own", "Noto Sans Devanagari", U"लड्कय टुट्बट"},
        {"combining marks", "Noto Sans", U"q\u0307\u0323 x\u0301 e\u0301te\u0300",
         TMisread::MupdfBlankBeforeMarks},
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

bool IsMark(char32_t Character)
{
    const QChar::Category category = QChar::category(Character);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// Text with each run of marks set after the letter that follows it, in NFC.
std::string PointsAfterLetters(const std::string& Text)
{
    std::u32string moved, marks;
    for (const char32_t character : QString::fromStdString(Text).toStdU32String())
        if (IsMark(character))
            marks += character;
        else {
            moved += character;
            moved += marks;
            marks.clear();
        }
    return Normal(Utf8(moved + marks));
}

// Text without the blanks right before a mark, and with After those right after one too.
std::string WithoutBlanksAtMarks(const std::string& Text, bool After)
{
    const std::u32string text = QString::fromStdString(Text).toStdU32String();
    std::u32string kept;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != U' ' ||
            !((i + 1 < text.size() && IsMark(text[i + 1])) || (After && i > 0 && IsMark(text[i - 1]))))
            kept += text[i];
    return Utf8(kept);
}

// A reph's consonant: a ra and a virama, then the consonant, which mupdf reads
// with a blank after it however the cluster is written
// (MisreadMarksHoweverTheFileWritesThem shows it).
const QString RephConsonant = QStringLiteral("\\x{0930}\\x{094D}[\\x{0915}-\\x{0939}]");

// Text without the blanks right after a reph's consonant.
std::string WithoutBlanksAfterReph(const std::string& Text)
{
    static const QRegularExpression blank(QStringLiteral("(?<=%1) ").arg(RephConsonant));
    return QString::fromStdString(Text).remove(blank).toStdString();
}

// The metafile's lines, one at a baseline each, twice over (the second time the
// glyphs are already in the fonts' subsets).
constexpr int Baseline = 250, Leading = 90;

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
    // Each word of the lines as drawn, found as often as the lines hold it (each
    // line is on the page twice); in a line mupdf reads with a blank before its
    // marks, the words without marks, and with a blank after a reph's consonant,
    // the words that do not go on after one.
    std::vector<QString> words;
    for (const TLine& line : Lines)
        for (const QString& word : QString::fromStdU32String(line.Text).split(QLatin1Char(' '))) {
            const std::u32string characters = word.toStdU32String();
            if ((line.Misread != TMisread::MupdfBlankBeforeMarks ||
                 std::none_of(characters.begin(), characters.end(), IsMark)) &&
                (line.Misread != TMisread::MupdfBlankAfterReph ||
                 !word.contains(QRegularExpression(RephConsonant + QLatin1Char('.')))))
                words.push_back(word);
        }
    std::vector<std::string> needles;
    for (const QString& word : words)
        needles.push_back(word.toStdString());
    const std::vector<int> hits = MupdfHits(pdf, needles, Dir / "search.js");
    for (size_t w = 0; w < words.size(); ++w) {
        qsizetype held = 0;
        for (const TLine& line : Lines)
            held += 2 * QString::fromStdU32String(line.Text).count(words[w]);
        EXPECT_EQ(w < hits.size() ? hits[w] : 0, held) << "mupdf's search for " << needles[w];
    }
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
        const std::string mupdfForgiven =
                line.Misread == TMisread::MupdfBlankBeforeMarks ? WithoutBlanksAtMarks(byMupdf, false)
                : line.Misread == TMisread::MupdfBlankAfterReph ? WithoutBlanksAfterReph(byMupdf)
                                                                : byMupdf;
        EXPECT_EQ(mupdfForgiven, line.Misread == TMisread::MupdfBlankAfterReph
                                         ? WithoutBlanksAfterReph(expected[i])
                                         : expected[i])
                << "mutool draw: " << byMupdf;
        EXPECT_EQ(line.Misread == TMisread::PopplerPointsBeforeLetters ? PointsAfterLetters(byPoppler)
                                                                       : byPoppler,
                  expected[i])
                << "pdftotext: " << byPoppler;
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
    // Each line as drawn; by mupdf but for the blanks it guesses from gaps next to
    // a mark or a reph drawn back over its letter (its pen stays at the glyph's
    // origin; MisreadMarksHoweverTheFileWritesThem shows it).
    ASSERT_EQ(mupdf.size(), expected.size());
    ASSERT_EQ(poppler.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(WithoutBlanksAtMarks(WithoutBlanksAfterReph(mupdf[i]), true),
                  WithoutBlanksAtMarks(WithoutBlanksAfterReph(expected[i]), true))
                << "mutool draw: " << mupdf[i];
        EXPECT_EQ(poppler[i], expected[i]) << "pdftotext";
    }
}

namespace {

// A glyph of the smallest file: the characters its code stands for, its width in
// thousandths of the font size and where on the baseline it is drawn.
struct TBareGlyph {
    std::u32string Characters;
    int Width;
    double At;
};

std::string Utf16Hex(const std::u32string& Text)
{
    std::string hex;
    char unit[8];
    for (const char16_t code : QString::fromStdU32String(Text).toStdU16String()) {
        std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(code));
        hex += unit;
    }
    return hex;
}

// The one-byte code of glyph Index of the smallest file, as a hex string.
std::string CodeOf(size_t Index)
{
    char code[24];
    std::snprintf(code, sizeof code, "<%02zX>", Index + 1);
    return code;
}

// The smallest PDF that shows Content in a Type 3 font of glyphs that draw
// nothing, code n + 1 standing for Glyphs[n] (its characters and width).
std::string BarePdf(const std::vector<TBareGlyph>& Glyphs, const std::string& Content)
{
    std::string map = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /U def "
                      "/CMapType 2 def 1 begincodespacerange <00> <FF> endcodespacerange " +
                      std::to_string(Glyphs.size()) + " beginbfchar";
    std::string procs, names, widths;
    for (size_t g = 0; g < Glyphs.size(); ++g) {
        const std::string code = std::to_string(g + 1);
        map += " " + CodeOf(g) + " <" + Utf16Hex(Glyphs[g].Characters) + ">";
        procs += " /g" + code + " 7 0 R";
        names += " /g" + code;
        widths += " " + std::to_string(Glyphs[g].Width);
    }
    map += " endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
    const auto stream = [](const std::string& Data) {
        return "<< /Length " + std::to_string(Data.size()) + " >>\nstream\n" + Data + "\nendstream";
    };
    const std::string objects[] = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1000 300] /Resources << /Font << /F1 4 0 R >> >> "
            "/Contents 5 0 R >>",
            "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
            "/CharProcs <<" +
                    procs + " >> /Encoding << /Type /Encoding /Differences [1" + names +
                    "] >> /FirstChar 1 /LastChar " + std::to_string(Glyphs.size()) + " /Widths [" + widths +
                    " ] /ToUnicode 6 0 R >>",
            stream(Content),
            stream(map),
            stream("0 0 0 0 0 0 d1"),
    };
    std::string pdf = "%PDF-1.7\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < std::size(objects); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    return pdf + "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
}

// A way to write a cluster of a letter and its marks: the marks shown
// after or before their letter, and what a span around some of them says.
struct TWriting {
    const char* Name;
    bool MarksFirst;
    enum { NoSpan, ClusterInSpan, LetterForAllMarksSilent, ClusterToFurthestInSpan } Span;
};

const TWriting Writings[] = {
        {"as laid out", false, TWriting::NoSpan},
        {"with the cluster's characters as a span's ActualText", false, TWriting::ClusterInSpan},
        {"with the marks shown before their letter", true, TWriting::NoSpan},
        {"with the letter standing for the cluster, its marks in a span of no text", false,
         TWriting::LetterForAllMarksSilent},
};

// As the text layer writes a cluster: the cluster's characters as the ActualText
// of a span around its glyphs up to the one whose advance reaches furthest, those
// after it in a span of no text.
const TWriting TextLayerWriting = {"as the text layer writes it", false, TWriting::ClusterToFurthestInSpan};

// What pdftotext and mutool read of glyphs (at the size of 50) of which the
// one at From and its Marks marks are a cluster written as Writing says, the
// rest letters around it.
std::pair<std::string, std::string> ReadBack(std::vector<TBareGlyph> Glyphs, size_t Marks,
                                             const TWriting& Writing, const std::string& Path,
                                             size_t From = 0)
{
    std::u32string cluster;
    for (size_t g = From; g <= From + Marks; ++g)
        cluster += Glyphs[g].Characters;
    if (Writing.Span == TWriting::LetterForAllMarksSilent)
        Glyphs[From].Characters = cluster;
    std::vector<size_t> order;
    for (size_t g = 0; g < Glyphs.size(); ++g)
        order.push_back(Writing.MarksFirst && g >= From && g <= From + Marks
                                ? From + (g - From + 1) % (Marks + 1)
                                : g);
    // The last glyph of the cluster's span, where a span of no text ends it.
    size_t spanned = From + Marks;
    if (Writing.Span == TWriting::ClusterToFurthestInSpan)
        for (size_t g = From; g <= From + Marks; ++g)
            if (Glyphs[g].At + Glyphs[g].Width / 20.0 > Glyphs[spanned].At + Glyphs[spanned].Width / 20.0)
                spanned = g;
    const bool clusterSpan =
            Writing.Span == TWriting::ClusterInSpan || Writing.Span == TWriting::ClusterToFurthestInSpan;
    std::string content = "BT /F1 50 Tf";
    for (size_t i = 0; i < order.size(); ++i) {
        if ((i == From && clusterSpan) ||
            (i == From + 1 && Writing.Span == TWriting::LetterForAllMarksSilent))
            content += " /Span <</ActualText <FEFF" + (clusterSpan ? Utf16Hex(cluster) : std::string()) +
                       ">>> BDC";
        if (i == spanned + 1 && i <= From + Marks && Writing.Span == TWriting::ClusterToFurthestInSpan)
            content += " EMC /Span <</ActualText <FEFF>>> BDC";
        content += " 1 0 0 1 " + QString::number(Glyphs[order[i]].At).toStdString() + " 100 Tm " +
                   CodeOf(order[i]) + " Tj";
        if (i == From + Marks && Writing.Span != TWriting::NoSpan)
            content += " EMC";
    }
    std::ofstream(Path, std::ios::binary) << BarePdf(Glyphs, content + " ET");
    return {Normal(poppler::Run("pdftotext " + poppler::Quoted(Path) + " -")),
            Normal(poppler::Run("mutool draw -N -F txt -o - " + poppler::Quoted(Path)))};
}

}  // namespace

// The misreadings the scripts' lines are forgiven, each shown by the smallest
// file, written in every way open to the text layer: glyphs placed as the
// layout places them (a mark's origin lies where its font's anchors put it);
// and one the text layer's spans mend.
// Should a reader read a cluster right one day, its line is to be compared exactly.
TEST(PdfReadersTest, MisreadMarksHoweverTheFileWritesThem)
{
    TempDir dir;
    // A shin with qamats and shin dot, laid out right to left as Noto Sans Hebrew does.
    const std::vector<TBareGlyph> hebrew = {
            {U"\u05E9", 540, 494}, {U"\u05B8", 0, 520.95}, {U"\u05C1", 0, 505.34}};
    // A q with a dot above (its origin past the q's advance) and a dot below, as Noto Sans lays them out.
    const std::vector<TBareGlyph> latin = {{U"q", 615, 300}, {U"\u0307", 0, 339.2}, {U"\u0323", 0, 315.4}};
    // A ka with the vowel sign ai drawn back over it, then a ta.
    const std::vector<TBareGlyph> devanagari = {
            {U"\u0915", 480, 300}, {U"\u0948", 0, 310}, {U"\u0924", 500, 324}};
    // A da, a virama of no width drawn just short of the ka it joins (a glyph each,
    // as Noto Sans Devanagari lays out a pair it has no conjunct for), then a ya.
    const std::vector<TBareGlyph> virama = {
            {U"\u0921", 577, 300}, {U"\u094D", 0, 325}, {U"\u0915", 762, 329}, {U"\u092F", 580, 367}};
    // A ta, then a ka with a reph (a ra and a virama, drawn over the consonant they
    // precede, after it) over its right side, then a da, as Noto Sans Devanagari
    // lays out तर्कद: the glyphs with their own characters, and with those the text
    // layer shares out so that they read in the order drawn (the ka standing for
    // the ra and the virama, the reph for the ka).
    const std::vector<TBareGlyph> reph = {{U"\u0924", 500, 275},
                                          {U"\u0915", 762, 300},
                                          {U"\u0930\u094D", 0, 327.05},
                                          {U"\u0926", 577, 338}};
    std::vector<TBareGlyph> rephShared = reph;
    std::tie(rephShared[1].Characters, rephShared[2].Characters) = std::pair(U"\u0930\u094D", U"\u0915");
    const std::string rephText = Normal(Utf8(U"\u0924\u0930\u094D\u0915\u0926"));
    const std::string hebrewText = Normal(Utf8(U"\u05E9\u05B8\u05C1")),
                      latinText = Normal(Utf8(U"q\u0307\u0323")),
                      devanagariText = Normal(Utf8(U"\u0915\u0948\u0924")),
                      viramaText = Normal(Utf8(U"\u0921\u094D\u0915\u092F"));
    for (const TWriting& writing : Writings) {
        SCOPED_TRACE(writing.Name);
        const auto [popplerHebrew, mupdfHebrew] = ReadBack(hebrew, 2, writing, dir / "hebrew.pdf");
        EXPECT_NE(popplerHebrew, hebrewText) << "poppler reads Hebrew points in their place";
        const auto [popplerLatin, mupdfLatin] = ReadBack(latin, 2, writing, dir / "latin.pdf");
        EXPECT_NE(mupdfLatin, latinText) << "mupdf reads a mark past its letter's advance without a blank";
        const auto [popplerDevanagari, mupdfDevanagari] =
                ReadBack(devanagari, 1, writing, dir / "devanagari.pdf");
        EXPECT_NE(mupdfDevanagari, devanagariText)
                << "mupdf reads the letter after a mark drawn back without a blank";
        // The files are otherwise read as written: with the letter shown first,
        // poppler misreads no more than the points' place; mupdf takes the Hebrew
        // glyphs as laid out, poppler the Devanagari ones and the Latin cluster's span.
        if (!writing.MarksFirst) {
            EXPECT_EQ(PointsAfterLetters(popplerHebrew), hebrewText) << popplerHebrew;
        }
        if (writing.Span == TWriting::NoSpan && !writing.MarksFirst) {
            EXPECT_EQ(mupdfHebrew, hebrewText);
            EXPECT_EQ(popplerDevanagari, devanagariText);
        }
        if (writing.Span == TWriting::ClusterInSpan) {
            EXPECT_EQ(popplerLatin, latinText);
        }
        // A letter drawn less than a tenth of an em past a mark of no width poppler
        // takes for a duplicate of the mark, and sets a blank between them, unless
        // the cluster's span gives its text (the text layer marks each cluster with
        // a mark so); both readers take the span.
        const auto [popplerVirama, mupdfVirama] = ReadBack(virama, 2, writing, dir / "virama.pdf");
        if (writing.Span == TWriting::NoSpan && !writing.MarksFirst) {
            EXPECT_EQ(popplerVirama, Normal(Utf8(U"\u0921\u094D \u0915\u092F")));
        }
        if (writing.Span == TWriting::ClusterInSpan) {
            EXPECT_EQ(popplerVirama, viramaText);
            EXPECT_EQ(mupdfVirama, viramaText);
        }
    }
    // mupdf never reads the reph's cluster as drawn; where it reads its characters
    // in their order, it sets a blank next to it however it is written: after it
    // where the reph is shown after its consonant (the pen stays at the reph's
    // origin, short of the next letter by more than 0.15 em), before it where the
    // reph is shown first (drawn as far past the end of the letter before).
    const std::string blankBefore = Normal(Utf8(U"\u0924 \u0930\u094D\u0915\u0926")),
                      blankAfter = Normal(Utf8(U"\u0924\u0930\u094D\u0915 \u0926"));
    std::vector<TWriting> rephWritings(std::begin(Writings), std::end(Writings));
    rephWritings.push_back(TextLayerWriting);
    for (const TWriting& writing : rephWritings)
        for (const std::vector<TBareGlyph>& glyphs : {reph, rephShared}) {
            SCOPED_TRACE(writing.Name);
            const std::string mupdfReph = ReadBack(glyphs, 1, writing, dir / "reph.pdf", 1).second;
            EXPECT_NE(mupdfReph, rephText) << "mupdf reads a reph without a blank next to it";
            if (QString::fromStdString(mupdfReph).remove(QLatin1Char(' ')).toStdString() == rephText) {
                EXPECT_TRUE(mupdfReph == blankBefore || mupdfReph == blankAfter) << mupdfReph;
            }
        }
    // As the text layer writes it, poppler reads it as drawn, mupdf with a blank
    // after the reph's consonant alone.
    const auto [popplerReph, mupdfReph] = ReadBack(rephShared, 1, TextLayerWriting, dir / "reph.pdf", 1);
    EXPECT_EQ(popplerReph, rephText);
    EXPECT_EQ(mupdfReph, blankAfter);
    EXPECT_EQ(WithoutBlanksAfterReph(mupdfReph), rephText);
}
