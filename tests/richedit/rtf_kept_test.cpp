// What other programs show of a document stays through a save. Each file of
// tests/fixtures/richedit/kept/ is read and written by us, and LibreOffice converts the
// originals and the saved files side by side (one run to text, one to HTML, one to its flat
// document, one to PDF): the saved file's text (list labels and cells included) and its notes,
// headers and footers, links, bookmarks, comments, merged cells, pictures, hidden and raised
// text, form fields, frames, paragraph directions and pages are the original's; where the
// case says so, LibreOffice draws the saved file in the original's fonts.
// Where LibreOffice misreads the original itself (numbers of a list the file does not
// define, lone surrogates, stray cell marks), the saved file shows what the original says.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTextFrame>
#include <QTextTable>
#include <map>

#include "platform/richedit/rtfformat.h"
#include "platform/richedit/rtfwriter.h"
#include "tests/richedit/rtfdescribe.h"
#include "tests/richedit/rtffixture.h"
#include "tests/support/tempdir.h"

namespace {

// Text of an HTML fragment: tags gone, entities that LibreOffice writes read, spaces run
// together.
QString HtmlText(QString Html)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    Html.remove(tag);
    Html.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    Html.replace(QLatin1String("&quot;"), QLatin1String("\""));
    Html.replace(QLatin1String("&lt;"), QLatin1String("<"));
    Html.replace(QLatin1String("&gt;"), QLatin1String(">"));
    Html.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return Html.simplified();
}

// What LibreOffice's HTML of a document shows beside its text, a line a thing.
QStringList HtmlParts(const QString& Html)
{
    static const std::vector<std::pair<QString, QRegularExpression>> parts = {
            {"header", QRegularExpression(QStringLiteral("<div title=\"header\">(.*?)</div>"))},
            {"footer", QRegularExpression(QStringLiteral("<div title=\"footer\">(.*?)</div>"))},
            {"note", QRegularExpression(QStringLiteral("<div id=\"sd(?:foot|end)note\\d+\">(.*?)</div>"))},
            {"comment", QRegularExpression(QStringLiteral("<!--(.*?)-->"))},
            {"link", QRegularExpression(QStringLiteral("<a href=\"([^\"]*)\">(.*?)</a>"))},
            {"bookmark", QRegularExpression(QStringLiteral("<a name=\"((?!sd)[^\"]*)\">"))},
            {"cell", QRegularExpression(QStringLiteral("<td[^>]*?((?: (?:col|row)span=\"\\d+\")*)[^>]*>"))},
            {"picture", QRegularExpression(QStringLiteral("<img()"))},
            {"hidden", QRegularExpression(QStringLiteral("<span style=\"display: none\">(.*?)</span>"))},
            {"raised", QRegularExpression(QStringLiteral("<sup>(.*?)</sup>"))},
            {"lowered", QRegularExpression(QStringLiteral("<sub>(.*?)</sub>"))},
            {"capitals", QRegularExpression(QStringLiteral("text-transform: uppercase\">(.*?)</span>"))},
            {"small capitals", QRegularExpression(QStringLiteral("font-variant: small-caps\">(.*?)</span>"))},
    };
    QString html = Html.mid(Html.indexOf(QLatin1String("<body")));
    html.replace('\n', ' ');
    html.remove(QRegularExpression(QStringLiteral("</?font[^>]*>")));
    QStringList out;
    for (const auto& [kind, pattern] : parts)
        for (auto it = pattern.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            QStringList values;
            for (int group = 1; group <= match.lastCapturedIndex(); ++group)
                values << HtmlText(match.captured(group));
            out << kind + ": " + values.join(" | ");
        }
    return out;
}

// The form fields of LibreOffice's flat document, a line a field: its kind, its name (where
// the file gives one) and its data.
QStringList FormFields(const QString& Document)
{
    static const QRegularExpression field(
            QStringLiteral("<field:fieldmark(?:-start)?((?: [^>/]*)?)(?:/>|>(.*?)</field:fieldmark>)"));
    static const QRegularExpression attribute(QStringLiteral("(text:name|field:type)=\"([^\"]*)\""));
    static const QRegularExpression parameter(
            QStringLiteral("<field:param field:name=\"([^\"]*)\" field:value=\"([^\"]*)\"/>"));
    QStringList out;
    for (auto it = field.globalMatch(Document); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QStringList parts;
        for (auto each = attribute.globalMatch(match.captured(1)); each.hasNext();) {
            const QRegularExpressionMatch named = each.next();
            // (LibreOffice names a field the file leaves unnamed by where it stands.)
            if (!named.captured(2).startsWith(QLatin1String("__Fieldmark__")))
                parts << named.captured(2);
        }
        for (auto each = parameter.globalMatch(match.captured(2)); each.hasNext();) {
            const QRegularExpressionMatch param = each.next();
            parts << param.captured(1) + '=' + param.captured(2);
        }
        out << parts.join(" | ");
    }
    return out;
}

// Where the paragraphs of LibreOffice's flat document stand: each frame's place and width,
// and each paragraph's direction where its style gives one, a line a thing.
QStringList Layout(const QString& Document)
{
    static const QRegularExpression frame(QStringLiteral("<draw:frame ([^>]*)>"));
    static const QRegularExpression place(
            QStringLiteral("(text:anchor-type|svg:x|svg:y|svg:width)=\"([^\"]*)\""));
    static const QRegularExpression style(
            QStringLiteral("<style:style style:name=\"([^\"]*)\" "
                           "style:family=\"paragraph\"[^>]*>(.*?)</style:style>"),
            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression mode(QStringLiteral("style:writing-mode=\"([^\"]*)\""));
    static const QRegularExpression paragraph(QStringLiteral("<text:[ph] text:style-name=\"([^\"]*)\""));
    QStringList out;
    for (auto it = frame.globalMatch(Document); it.hasNext();) {
        QStringList parts;
        for (auto each = place.globalMatch(it.next().captured(1)); each.hasNext();) {
            const QRegularExpressionMatch attribute = each.next();
            parts << attribute.captured(1) + '=' + attribute.captured(2);
        }
        out << "frame: " + parts.join(' ');
    }
    QHash<QString, QString> modes;
    for (auto it = style.globalMatch(Document); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        modes.insert(match.captured(1), mode.match(match.captured(2)).captured(1));
    }
    const QString body = Document.mid(Document.indexOf(QLatin1String("<office:body>")));
    for (auto it = paragraph.globalMatch(body); it.hasNext();)
        if (const QString direction = modes.value(it.next().captured(1)); !direction.isEmpty())
            out << "direction: " + direction;
    return out;
}

// How LibreOffice's flat document draws tables and empty paragraphs, a line a thing: each
// table's place and width, each row's height, each cell's span, borders, padding, alignment
// and shading, and each empty paragraph's character size and line height.
QStringList Looks(const QString& Document)
{
    static const QRegularExpression style(
            QStringLiteral("<style:style style:name=\"([^\"]*)\" "
                           "style:family=\"(?:table[^\"]*|paragraph)\"[^>]*>(.*?)</style:style>"),
            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression attribute(
            QStringLiteral("(table:align|fo:margin-left|style:width|style:(?:min-)?row-height|"
                           "style:vertical-align|fo:background-color|fo:padding[a-z-]*|fo:border[a-z-]*|"
                           "style:border-line-width[a-z-]*|fo:font-size|fo:line-height|"
                           "style:line-height-at-least)=\"([^\"]*)\""));
    static const QRegularExpression part(QStringLiteral("<(table:table|table:table-row|table:table-cell|text:"
                                                        "p) [^>]*?table:style-name=\"([^\"]*)\"([^>]*)>|"
                                                        "<text:p text:style-name=\"([^\"]*)\"/>"));
    static const QRegularExpression span(QStringLiteral("table:number-(?:columns|rows)-spanned=\"\\d+\""));
    QHash<QString, QString> properties;
    for (auto it = style.globalMatch(Document); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QStringList values;
        for (auto each = attribute.globalMatch(match.captured(2)); each.hasNext();) {
            const QRegularExpressionMatch named = each.next();
            values << named.captured(1) + '=' + named.captured(2);
        }
        values.sort();
        properties.insert(match.captured(1), values.join(' '));
    }
    QStringList out;
    const QString body = Document.mid(Document.indexOf(QLatin1String("<office:body>")));
    for (auto it = part.globalMatch(body); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (!match.captured(4).isEmpty()) {
            out << "empty paragraph: " + properties.value(match.captured(4));
            continue;
        }
        QStringList spans;
        for (auto each = span.globalMatch(match.captured(3)); each.hasNext();)
            spans << each.next().captured(0);
        out << match.captured(1).section(':', 1) + ": " + spans.join(' ') + ' ' +
                        properties.value(match.captured(2));
    }
    return out;
}

// The cells of the document's tables as HtmlParts gives LibreOffice's, a line a cell: how
// many columns and rows it covers where more than one.
QStringList OwnCells(const QTextDocument& Document)
{
    QStringList out;
    for (QTextFrame* frame : Document.rootFrame()->childFrames()) {
        const auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        for (int row = 0; row < table->rows(); ++row)
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                if (cell.row() != row || cell.column() != column ||
                    (cell.format().boolProperty(rtf::CellPadding) &&
                     cell.firstPosition() == cell.lastPosition()))
                    continue;
                QStringList spans;
                if (cell.columnSpan() > 1)
                    spans << QStringLiteral("colspan=\"%1\"").arg(cell.columnSpan());
                if (cell.rowSpan() > 1)
                    spans << QStringLiteral("rowspan=\"%1\"").arg(cell.rowSpan());
                out << "cell: " + spans.join(' ');
            }
    }
    return out;
}

// The fonts LibreOffice draws a document with (it puts its own for those it lacks).
QStringList DrawnFonts(const QString& Pdf)
{
    QStringList fonts;
    const QStringList lines =
            QString::fromUtf8(rtftest::Run("pdffonts", {Pdf})).split('\n', Qt::SkipEmptyParts).mid(2);
    for (const QString& line : lines)
        fonts << line.section(' ', 0, 0).section('+', -1);
    fonts.sort();
    fonts.removeDuplicates();
    return fonts;
}

struct KeptCase {
    const char* Name;
    // What the saved file shows as text, where LibreOffice misreads the original; empty:
    // what LibreOffice shows of the original.
    QStringList Text;
    // The saved file is drawn in the original's fonts (fonts of labels, of text in two
    // forms, of the scripts of a font pair).
    bool Fonts = false;
    // The saved file's pages show the original's text (headers and page numbers too).
    bool PageText = false;
    // The editor shows the original's table cells, each over the columns LibreOffice shows
    // it over.
    bool Cells = false;
};

const std::vector<KeptCase>& Cases()
{
    static const std::vector<KeptCase> cases = {
            {"superscript", {}},
            {"notes", {}},
            // Notes numbered from where the document says.
            {"notenumbers", {}},
            {"shapes", {}},
            // A picture only for readers without shapes, and one that repeats a shape's.
            {"nonshppict", {}},
            // An object and a shape whose results are tables.
            {"tables", {}},
            {"merged", {}},
            // Rows whose paragraphs do not say they are in a table, and text before a
            // row's first cell mark.
            {"rows", {}},
            {"covered", {}},
            {"fields", {}},
            // Page numbers, dates and times other readers put in, in the text and in a cell.
            {"pagefields", {}},
            // Form fields with their names, entries and defaults.
            {"formfields", {}},
            // List bullets in fonts of symbols.
            {"symbolbullets", {}, true},
            // The labels the file gives, which LibreOffice ignores where the file names no
            // list it defines.
            {"lists",
             {"Steps named by the file's own labels:", "1. Collect the W-9.", "2. Enter the payments.",
              "3. Print the forms.", "Numbered the older way, naming an override the file does not have:",
              "a) first letter", "b) second letter", "A list of its own:", "IV. fourth", "V. fifth",
              "Bullets:", QString::fromUtf8("• one bullet"), QString::fromUtf8("• another bullet"),
              "After the lists."}},
            // Lists that start again where their override says, items of the older form
            // counting on over a paragraph that goes on with them, and a list the file does
            // not have, which numbers nothing. LibreOffice counts the override and the older
            // form on from the list before them.
            {"listnumbers",
             {"A list:", "1. first", "A list that starts again at five:", "5. fifth", "6. sixth",
              "Numbered the older way, over a paragraph that goes on with the list:", "1. one", "more of one",
              "2. two", "A paragraph naming a list the file does not have:", "no label", "After the lists."}},
            // A lone surrogate is no character: the replacement character stands for it. A
            // cell mark outside a table parts the text.
            // Code pages as the file gives them: Mac Roman, the PC pages, a Far East page for
            // fonts that name no charset, the user-defined ranges as Windows maps them, and
            // a control character written as itself. LibreOffice reads a font of the default
            // charset (1) in a code page of its own choosing.
            {"mac",
             {QString::fromUtf8("It’s a café on the “corner” – open daily…"),
              QString::fromUtf8("Naïve résumé, 30° and † dagger")}},
            {"dos", {}},
            {"fareast",
             {QString::fromUtf8("テスト (test)"), QString::fromUtf8("日本語 and 一"),
              QString::fromUtf8("Café in the Latin font")}},
            {"charsets",
             {QString::fromUtf8("x†y and “quoted”"), QString::fromUtf8("a control \u009Dcharacter"),
              QString::fromUtf8("user \uF0B7 and \uE000 and 中"), QString::fromUtf8("user \uE000 and 가"),
              QString::fromUtf8("user \uE000 and あ")}},
            {"odd",
             {"Before the nesting deep text after it.",
              QString::fromUtf8("A face 😊 paired, a lone high \uFFFD"),
              QString::fromUtf8("\uFFFD a lone low at the start of a line."), "Name Amount",
              "Stray cell marks part the text."}},
            // Words and links of character styles (\*\cs), and destinations no reader
            // knows, kept as read (one of them in a group whose text before it shows).
            {"ignorable", {}, true},
            // A font table and text in two forms: the Unicode form is the one read.
            // LibreOffice shows both forms of the text.
            {"unicodeforms",
             {"Serif text, monospaced text and sans text.",
              QString::fromUtf8("Greek in two forms: [Γ] and on.")},
             true},
            // Levels an override formats itself: where they start, a bullet in a font of
            // symbols.
            {"overrideformats", {}, true},
            // Kept groups after a row's last cell, between cells and after a row.
            {"endofcell", {}},
            // Bullets of the older form in their own font's code page, in paragraphs of a Far
            // East font. (LibreOffice draws the original's bullet in a font of its choosing,
            // not in the one the file names.)
            {"oldbullets",
             {"Bullets of the older form in a font of symbols, in text of a Far East font:",
              QString::fromUtf8("• first item"), QString::fromUtf8("• second item"), "After the list."}},
            // Latin letters, other letters and Far East scripts each in their own font.
            {"fontpairs", {}, true},
            // Hard page breaks, sections that begin on odd pages with headers of their own,
            // page numbers restarted in Roman figures, a paragraph kept with the next and
            // one with a page break before it.
            {"pages", {}, false, true},
            // Hebrew and Vietnamese runs, each ending in a letter a combining mark could
            // follow, and a font named in Hebrew letters.
            {"letterruns", {}, true},
            // List labels and bookmarks before a table's first paragraph, of a list the file
            // defines and of one known by its labels alone: they are the cell's. (LibreOffice
            // ignores the labels of a list the file does not define.)
            // Paragraphs in frames placed on the page and at a margin.
            {"frames", {}},
            // A right-to-left paragraph of Hebrew and Latin runs between left-to-right ones.
            {"direction", {}},
            // Objects whose results are a link and text going back to the first font by a
            // bare word, and a field holding only a kept group at the start of a row's cell.
            {"keptinresults", {}},
            // Characters of a symbol font in their Unicode form (a field's result among them)
            // and as the font's own bytes.
            {"symbolfont", {}},
            // Rows whose cells cover several columns of the rows above.
            {"spanning", {}, false, false, true},
            // Rows of their own borders (kinds, widths, colours), padding, heights, gaps,
            // alignments and shading, a title row and a table of no borders.
            {"rowlooks", {}},
            // Rows whose cells end at one edge, under rows of more columns.
            {"sameedges", {}, false, false, true},
            // A title row over rows that part its columns further, each part of the one above.
            {"titlerow", {}, false, false, true},
            // A title row of cells merged down into a row of nothing else.
            {"vmergehead", {}},
            // A list of the older form counting on over a table between its items.
            {"listpast", {}},
            // Empty paragraphs of tiny and large characters and of line spacings of their own.
            {"emptyparagraphs", {}},
            {"tablelabels",
             {"Steps, one of them in a table:", "1. Collect the W-9.", "2. Enter the payments.", "3. SCOPE",
              "Who files", "4. Print the forms.", "Labels only, before a table:", "a) first letter", "beside",
              "b) second letter", "After the lists."}},
    };
    return cases;
}

TEST(RtfKeptThroughSave, LibreOfficeShowsTheSavedFileAsTheOriginal)
{
    if (!rtftest::HasLibreOffice())
        GTEST_SKIP() << "LibreOffice is not installed";
    const TempDir scratch("rtf-kept");
    const QDir home(QString::fromStdString(scratch.Root()));
    QStringList files;
    std::map<std::string, QStringList> ownCells;
    for (const KeptCase& c : Cases()) {
        const QByteArray original = rtftest::FixtureBytes(QStringLiteral("kept/%1.rtf").arg(c.Name));
        ASSERT_FALSE(original.isEmpty()) << c.Name;
        const auto document = rtftest::Read(original);
        // The editor shows what the original says, as the saved file does.
        if (!c.Text.isEmpty()) {
            EXPECT_EQ(rtftest::ComparableLines(rtftest::LabelledLines(*document)).join('\n').toStdString(),
                      c.Text.join('\n').toStdString())
                    << c.Name;
        }
        ownCells[c.Name] = OwnCells(*document);
        const QByteArray saved = rtf::WriteRtf(*document);
        rtftest::WriteFile(home.filePath(QStringLiteral("%1.rtf").arg(c.Name)), original);
        rtftest::WriteFile(home.filePath(QStringLiteral("saved-%1.rtf").arg(c.Name)), saved);
        rtftest::WriteFile(rtftest::ArtifactPath(QStringLiteral("kept-saved-%1.rtf").arg(c.Name)), saved);
        files << home.filePath(QStringLiteral("%1.rtf").arg(c.Name))
              << home.filePath(QStringLiteral("saved-%1.rtf").arg(c.Name));
    }
    rtftest::ConvertWithLibreOffice(home.path(), files, "txt:Text (encoded):UTF8", home.filePath("text"));
    rtftest::ConvertWithLibreOffice(home.path(), files, "html", home.filePath("html"));
    rtftest::ConvertWithLibreOffice(home.path(), files, "fodt", home.filePath("fodt"));
    rtftest::ConvertWithLibreOffice(home.path(), files, "pdf", home.filePath("pdf"));
    for (const KeptCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        const auto converted = [&](const QString& Directory, const QString& Prefix,
                                   const QString& Extension) {
            return rtftest::ConvertedText(
                    home.filePath(QStringLiteral("%1/%2%3.%4").arg(Directory, Prefix, c.Name, Extension)));
        };
        const QString originalText = converted("text", "", "txt"),
                      savedText = converted("text", "saved-", "txt");
        ASSERT_FALSE(savedText.isEmpty()) << "LibreOffice wrote no text";
        const QStringList expected =
                c.Text.isEmpty() ? rtftest::ComparableLines(originalText.split('\n')) : c.Text;
        EXPECT_EQ(rtftest::ComparableLines(savedText.split('\n')).join('\n').toStdString(),
                  expected.join('\n').toStdString());
        const QString originalHtml = converted("html", "", "html"),
                      savedHtml = converted("html", "saved-", "html");
        ASSERT_FALSE(savedHtml.isEmpty()) << "LibreOffice wrote no HTML";
        EXPECT_EQ(HtmlParts(savedHtml).join('\n').toStdString(),
                  HtmlParts(originalHtml).join('\n').toStdString());
        if (c.Cells) {
            const QStringList cells =
                    HtmlParts(originalHtml).filter(QRegularExpression(QStringLiteral("^cell:")));
            EXPECT_EQ(ownCells[c.Name].join('\n').toStdString(), cells.join('\n').toStdString());
        }
        const QString originalDocument = converted("fodt", "", "fodt"),
                      savedDocument = converted("fodt", "saved-", "fodt");
        ASSERT_FALSE(savedDocument.isEmpty()) << "LibreOffice wrote no document";
        EXPECT_EQ(FormFields(savedDocument).join('\n').toStdString(),
                  FormFields(originalDocument).join('\n').toStdString());
        EXPECT_EQ(Layout(savedDocument).join('\n').toStdString(),
                  Layout(originalDocument).join('\n').toStdString());
        EXPECT_EQ(Looks(savedDocument).join('\n').toStdString(),
                  Looks(originalDocument).join('\n').toStdString());
        const QString originalPdf = home.filePath(QStringLiteral("pdf/%1.pdf").arg(c.Name)),
                      savedPdf = home.filePath(QStringLiteral("pdf/saved-%1.pdf").arg(c.Name));
        ASSERT_GT(rtftest::PdfPages(originalPdf), 0) << "LibreOffice drew no PDF";
        EXPECT_EQ(rtftest::PdfPages(savedPdf), rtftest::PdfPages(originalPdf));
        if (c.PageText) {
            const auto drawnText = [](const QString& Pdf) {
                return rtftest::ComparableLines(
                               QString::fromUtf8(rtftest::Run("pdftotext", {Pdf, "-"})).split('\n'))
                        .join('\n')
                        .toStdString();
            };
            EXPECT_EQ(drawnText(savedPdf), drawnText(originalPdf));
        }
        if (c.Fonts) {
            EXPECT_EQ(DrawnFonts(savedPdf).join(", ").toStdString(),
                      DrawnFonts(originalPdf).join(", ").toStdString());
        }
    }
}

}  // namespace
