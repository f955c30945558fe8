// The reader and writer over a table of formats: each case's RTF reads to the format it
// names, writes as its golden file (tests/fixtures/richedit/golden/), and the golden file
// reads to the same format and writes back byte for byte.
// TOTAMUND_UPDATE_GOLDEN=1 writes the golden files anew.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <functional>
#include <random>

#include "platform/richedit/rtfformat.h"
#include "platform/richedit/rtfreader.h"
#include "platform/richedit/rtfwriter.h"
#include "tests/richedit/rtfdescribe.h"
#include "tests/richedit/rtffixture.h"
#include "tests/richedit/rtfgenerator.h"

namespace {

using rtftest::Read;

// The character format at a text position (the character after it).
QTextCharFormat CharAt(const QTextDocument& D, int Position)
{
    // QTextCursor only takes a non-const document; the cursor here only reads.
    QTextCursor c(const_cast<QTextDocument*>(&D));
    // charFormat reports the character before the cursor, so one is added: in "serif sans",
    // CharAt(d, 6) sets the cursor to 7 and reads the "s" at index 6. A Position of -1 puts the
    // cursor at 0, where Qt reports the block's first character instead.
    c.setPosition(Position + 1);
    return c.charFormat();
}
// Blocks are numbered from 0; a number past the end yields an invalid block and so a default
// format.
QTextBlockFormat Block(const QTextDocument& D, int Number)
{
    return D.findBlockByNumber(Number).blockFormat();
}

// Name names the case in failure traces and its golden file, golden/<Name>.rtf. A null Rtf makes
// CaseRtf build the input. Check runs on both the first read and the re-read of the written bytes,
// so it must hold for both.
struct FormatCase {
    const char* Name;
    const char* Rtf;
    std::function<void(const QTextDocument&)> Check;
};

// The table is built once, on first call, and the round-trip test walks it in this order.
const std::vector<FormatCase>& Cases()
{
    static const std::vector<FormatCase> cases = {
            {"fonts",
             R"({\rtf1\ansi\deff0{\fonttbl{\f0\fnil Arial;}{\f1\froman\fcharset0 Times New Roman;}}\f1 serif \f0 sans})",
             [](const QTextDocument& d) {
                 EXPECT_EQ(d.toPlainText(), "serif sans");
                 // Times New Roman comes first in the text although it is \f1, so fonts are looked
                 // up by number, not by table order.
                 EXPECT_EQ(CharAt(d, 0).fontFamilies().toStringList(), QStringList {"Times New Roman"});
                 EXPECT_EQ(CharAt(d, 6).fontFamilies().toStringList(), QStringList {"Arial"});
             }},
            {"sizes", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\fs16 small \fs48 large})",
             [](const QTextDocument& d) {
                 // \fs counts half points: \fs16 is 8 points and \fs48 is 24.
                 EXPECT_EQ(CharAt(d, 0).fontPointSize(), 8);
                 EXPECT_EQ(CharAt(d, 6).fontPointSize(), 24);
             }},
            {"styles",
             R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\b bold}{\i italic}{\ul under}{\strike gone}\b0 plain})",
             [](const QTextDocument& d) {
                 // Group braces add no text, so the five words run together.
                 EXPECT_EQ(d.toPlainText(), "bolditalicundergoneplain");
                 EXPECT_EQ(CharAt(d, 0).fontWeight(), QFont::Bold);
                 EXPECT_TRUE(CharAt(d, 4).fontItalic());
                 EXPECT_TRUE(CharAt(d, 10).fontUnderline());
                 EXPECT_TRUE(CharAt(d, 15).fontStrikeOut());
                 // Index 19 is the "p" of "plain": bold covers 0 to 3, italic 4 to 9, under 10 to
                 // 14 and gone 15 to 18. None of the group formats may leak past its closing
                 // brace.
                 const QTextCharFormat plain = CharAt(d, 19);
                 EXPECT_FALSE(plain.fontWeight() == QFont::Bold || plain.fontItalic() ||
                              plain.fontUnderline() || plain.fontStrikeOut());
             }},
            {"colours",
             R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}\cf1 red \highlight2 marked})",
             [](const QTextDocument& d) {
                 EXPECT_EQ(CharAt(d, 0).foreground().color(), QColor(255, 0, 0));
                 // \cf1 sets only the text colour; the red run must carry no background at all.
                 EXPECT_FALSE(CharAt(d, 0).hasProperty(QTextFormat::BackgroundBrush));
                 // \highlight2 takes colour table entry 2. Entry 0 is the empty one before the
                 // first semicolon, so entry 2 is blue.
                 EXPECT_EQ(CharAt(d, 4).background().color(), QColor(0, 0, 255));
             }},
            {"alignment",
             R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\pard\qc centre\par\pard\qr right\par\pard\qj justified\par\pard left})",
             [](const QTextDocument& d) {
                 // Three \par make four blocks; the last has no \q word and so is left aligned.
                 ASSERT_EQ(d.blockCount(), 4);
                 EXPECT_EQ(Block(d, 0).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
                 EXPECT_EQ(Block(d, 1).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
                 EXPECT_EQ(Block(d, 2).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
                 EXPECT_EQ(Block(d, 3).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
             }},
            {"indents", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\pard\li1440\ri720\fi-360 hanging})",
             [](const QTextDocument& d) {
                 EXPECT_EQ(rtf::Twips(Block(d, 0), rtf::LeftIndent), 1440);
                 EXPECT_EQ(rtf::Twips(Block(d, 0), rtf::RightIndent), 720);
                 EXPECT_EQ(rtf::Twips(Block(d, 0), rtf::FirstLineIndent), -360);
                 // 1440 twips is one inch, which at 96 pixels an inch gives the left margin of 96.
                 EXPECT_EQ(Block(d, 0).leftMargin(), 96);
             }},
            {"tabs", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\pard\tx720\tx2880\tx1440 a\tab b\tab c})",
             [](const QTextDocument& d) {
                 EXPECT_EQ(d.toPlainText(), "a\tb\tc");
                 // The stops were given as 720, 2880, 1440 and come back sorted.
                 EXPECT_EQ(rtf::TabStopTwips(Block(d, 0)), (QVector<int> {720, 1440, 2880}));
                 EXPECT_EQ(Block(d, 0).tabPositions().size(), 3);
             }},
            {"spacing",
             R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\pard\sb120\sa240\sl360\slmult1 one and a half\par\pard\sl-300\slmult0 exactly})",
             [](const QTextDocument& d) {
                 EXPECT_EQ(rtf::Twips(Block(d, 0), rtf::SpaceBefore), 120);
                 EXPECT_EQ(rtf::Twips(Block(d, 0), rtf::SpaceAfter), 240);
                 // \slmult1 makes \sl a multiple of single spacing at 240 twips, so 360 is 1.5
                 // lines, held as 150 percent.
                 EXPECT_EQ(Block(d, 0).lineHeight(), 150);
                 EXPECT_EQ(Block(d, 1).lineHeightType(), QTextBlockFormat::FixedHeight);
                 // With \slmult0, a negative \sl means exactly that height: -300 gives fixed
                 // 300-twip lines, and the signed value is kept for writing back.
                 EXPECT_EQ(rtf::Twips(Block(d, 1), rtf::LineSpacing), -300);
             }},
            {"bullets",
             R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\pard{\pntext\f0 \'95\tab}{\*\pn\pnlvlblt\pnf0\pnindent0{\pntxtb\'95}}\fi-360\li720 one\par{\pntext\f0 \'95\tab}{\*\pn\pnlvlblt{\pntxtb\'95}}\fi-360\li720 two\par\pard after})",
             [](const QTextDocument& d) {
                 // The \pntext groups hold the bullet for readers that do not know \pn and add no
                 // text. The \pard before "after" ends the list.
                 EXPECT_EQ(d.toPlainText(), "one\ntwo\nafter");
                 ASSERT_TRUE(d.findBlockByNumber(0).textList());
                 EXPECT_EQ(d.findBlockByNumber(0).textList(), d.findBlockByNumber(1).textList());
                 EXPECT_EQ(d.findBlockByNumber(0).textList()->format().style(), QTextListFormat::ListDisc);
                 EXPECT_FALSE(d.findBlockByNumber(2).textList());
             }},
            {"characters",
             R"({\rtf1\ansi\ansicpg1252\uc1{\fonttbl{\f0 Arial;}}caf\'e9 \u8364? \u-3913? \{\}\\ a\line b})",
             [](const QTextDocument& d) {
                 EXPECT_EQ(d.toRawText(), QString::fromUtf8("café € \uF0B7 {}\\ a\u2028b"));
             }},
            {"codepage", R"({\rtf1\ansi{\fonttbl{\f0\fcharset204 Arial;}}\f0 \'cf\'f0\'e8\'e2\'e5\'f2})",
             [](const QTextDocument& d) { EXPECT_EQ(d.toPlainText(), QString::fromUtf8("Привет")); }},
            {"picture", nullptr,
             [](const QTextDocument& d) {
                 // "a " comes first, so the picture is the character at index 2.
                 const QTextCharFormat f = CharAt(d, 2);
                 ASSERT_TRUE(f.isImageFormat());
                 const QImage image = d.resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name()))
                                              .value<QImage>();
                 EXPECT_EQ(image.size(), QSize(8, 6));
                 EXPECT_EQ(image.pixelColor(3, 3), QColor(255, 0, 0));
                 // \picwgoal720 is 720 twips; at 15 twips a pixel that is 48 pixels wide.
                 EXPECT_EQ(f.toImageFormat().width(), 48);
             }},
            {"object",
             R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}before {\object\objemb{\*\objclass Paint.Picture}{\*\objdata 0105}{\result shown}} after})",
             [](const QTextDocument& d) {
                 // Only the object's \result shows; its class and data add no text.
                 EXPECT_EQ(d.toPlainText(), "before shown after");
                 // Index 8 lies inside "shown", which carries the kept group so the object can be
                 // written back.
                 EXPECT_TRUE(CharAt(d, 8).hasProperty(rtf::KeptGroup));
             }},
    };
    return cases;
}

QByteArray CaseRtf(const FormatCase& Case)
{
    // Only the picture case has a null Rtf; it embeds the red.png fixture as hex, with \picw8 and
    // \pich6 matching the 8 by 6 size its check expects.
    if (Case.Rtf)
        return Case.Rtf;
    const QByteArray png = rtftest::FixtureBytes("red.png");
    return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}a "
           "{\\pict\\pngblip\\picw8\\pich6\\picwgoal720\\pichgoal540 " +
           png.toHex() + "} b}";
}

TEST(RtfRoundTrip, EachFormatReadsWritesItsGoldenFileAndReadsBack)
{
    for (const FormatCase& c : Cases()) {
        // Each failure inside the loop is labelled with the case name.
        SCOPED_TRACE(c.Name);
        const auto read = Read(CaseRtf(c));
        c.Check(*read);
        const QByteArray written = rtf::WriteRtf(*read);
        const QString golden = QStringLiteral("golden/%1.rtf").arg(c.Name);
        // With the variable set, the golden file is rewritten from this run before the comparison,
        // so the comparison then passes against the new file.
        if (qEnvironmentVariableIsSet("TOTAMUND_UPDATE_GOLDEN"))
            rtftest::WriteFile(QStringLiteral(TOTAMUND_FIXTURES "/richedit/") + golden, written);
        EXPECT_EQ(QString::fromLatin1(written), QString::fromLatin1(rtftest::FixtureBytes(golden)));
        // The written bytes must read to the same formats and write back byte for byte.
        const auto again = Read(written);
        c.Check(*again);
        EXPECT_EQ(rtf::WriteRtf(*again), written);
    }
}

TEST(RtfRoundTrip, ASelectionWritesOnlyItsTextAndFormats)
{
    // Position 6 starts "bold"; 14 stops after "tai" of "tail", so the selection stays inside the
    // first paragraph.
    const auto d = Read(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}plain {\b bold} tail\par second})");
    QTextCursor selection(d.get());
    selection.setPosition(6);
    selection.setPosition(14, QTextCursor::KeepAnchor);  // "bold tai"
    const auto part = Read(rtf::WriteRtf(selection));
    EXPECT_EQ(part->toPlainText(), "bold tai");
    // In the result, "bold " takes indexes 0 to 4, so index 5 is the "t" of "tai" and must not be
    // bold.
    EXPECT_EQ(CharAt(*part, 0).fontWeight(), QFont::Bold);
    EXPECT_NE(CharAt(*part, 5).fontWeight(), QFont::Bold);
}

TEST(RtfRoundTrip, ASelectionOverATableCopiesItAndOneInsideACellCopiesItsText)
{
    const auto d = Read(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}before\par\trowd\cellx900\cellx1800)"
                        R"(\pard\intbl alpha\cell beta\cell\row\pard after})");
    QTextCursor all(d.get());
    // Position 2 falls inside "before", so the selection starts with "fore" and runs over the
    // whole table to the end.
    all.setPosition(2);
    all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    const auto whole = Read(rtf::WriteRtf(all));
    const QTextTable* table = whole->find("beta").currentTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(rtftest::CellText(*table, 0, 0), "alpha");
    // The part of "before" left of the selection is not written.
    EXPECT_EQ(whole->toPlainText().left(4), "fore");
    const int alphaEnd = d->find("alpha").selectionEnd();
    QTextCursor inside(d.get());
    // The last three letters of "alpha" lie in one cell, so only text is written, with no table
    // around it.
    inside.setPosition(alphaEnd - 3);
    inside.setPosition(alphaEnd, QTextCursor::KeepAnchor);  // "pha"
    const auto part = Read(rtf::WriteRtf(inside));
    EXPECT_EQ(part->toPlainText(), "pha");
    EXPECT_FALSE(part->find("pha").currentTable());
}

TEST(RtfRoundTrip, ReadingIntoASelectionReplacesIt)
{
    auto d = Read(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}keep REPLACE keep})");
    QTextCursor selection(d.get());
    selection.setPosition(5);
    selection.setPosition(12, QTextCursor::KeepAnchor);
    // The reader replaces the selected "REPLACE" (positions 5 to 11) with the italic "new",
    // leaving the spaces on both sides.
    rtf::ReadRtf(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\i new}})", selection, {0, false});
    EXPECT_EQ(d->toPlainText(), "keep new keep");
    EXPECT_TRUE(CharAt(*d, 5).fontItalic());
}

// Reads Rtf, writes it, reads that: the second document is the first, and writing it
// again gives the same bytes.
void ExpectFixedPoint(const QByteArray& Rtf)
{
    const auto first = Read(Rtf);
    const QByteArray written = rtf::WriteRtf(*first);
    const auto second = Read(written);
    EXPECT_EQ(rtftest::Describe(*second).toStdString(), rtftest::Describe(*first).toStdString());
    EXPECT_EQ(QString::fromLatin1(rtf::WriteRtf(*second)).toStdString(),
              QString::fromLatin1(written).toStdString());
}

TEST(RtfRoundTrip, EveryFixtureAndGeneratedDocumentIsAFixedPointAfterTheFirstSave)
{
    // Golden files in subfolders are read too, since the search goes down into subdirectories.
    QDirIterator files(QStringLiteral(TOTAMUND_FIXTURES "/richedit"), {QStringLiteral("*.rtf")}, QDir::Files,
                       QDirIterator::Subdirectories);
    int fixtures = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ExpectFixedPoint(file.readAll());
        ++fixtures;
    }
    // An empty or missing fixture folder would otherwise let the loop pass without checking
    // anything.
    EXPECT_GT(fixtures, 0) << "no RTF fixtures found";
    // A fixed seed makes the same 60 generated documents on every run.
    std::mt19937 random(58);
    for (int document = 0; document < 60; ++document) {
        // The second argument cycles from 5 to 44 as document rises.
        const QByteArray rtf = rtftest::GeneratedRtf(random, 5 + document % 40);
        // The whole generated RTF goes into the trace, so a failing document can be reproduced.
        SCOPED_TRACE(rtf.toStdString());
        ExpectFixedPoint(rtf);
    }
}

TEST(RtfRoundTrip, SavingAgainAndAgainKeepsEveryParagraph)
{
    // Each case pairs an input with the block texts it must keep after every one of three saves.
    const struct {
        const char* Rtf;
        QStringList Paragraphs;
    } cases[] = {
            {R"({\rtf1 A\par\par\par})", {"A", "", ""}},
            {R"({\rtf1 A\par B})", {"A", "B"}},
            {R"({\rtf1 A\par})", {"A"}},
            {R"({\rtf1 \par})", {""}},
            {R"({\rtf1 })", {""}},
            {R"({\rtf1 \trowd\cellx900\pard\intbl x\cell\row})", {"", "x", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Rtf);
        QByteArray rtf = c.Rtf;
        for (int save = 0; save < 3; ++save) {
            const auto d = Read(rtf);
            QStringList paragraphs;
            for (QTextBlock b = d->begin(); b.isValid(); b = b.next())
                paragraphs << b.text();
            EXPECT_EQ(paragraphs, c.Paragraphs) << "after save " << save;
            // Each round reads the previous round's output, so any drift would show by the third
            // save.
            rtf = rtf::WriteRtf(*d);
        }
    }
}

// Check gets the document read and the bytes written from it, so it can look for words the writer
// must keep.
struct KeptCase {
    const char* Name;
    const char* Rtf;
    // Checks the document read, and what was written of it.
    std::function<void(const QTextDocument&, const QByteArray& Written)> Check;
};

// The expected lines show each list item prefixed with its label, such as "10. ten".
QStringList Lines(const QTextDocument& D) { return rtftest::LabelledLines(D); }

// An item of the older numbering whose text is longer than a list level's can be.
const char* LongBulletText()
{
    // The bytes are static, so the pointer returned stays valid for the case table that keeps it.
    // The 300 x's exceed a level's text; the check expects 255 of them kept.
    static const QByteArray rtf = "{\\rtf1{\\*\\pn\\pnlvlblt{\\pntxtb " + QByteArray(300, 'x') + "}}item}";
    return rtf.constData();
}

// A row that defines a hundred cells and fills two, the second an empty paragraph of its own
// format.
const char* WideRowDefinition()
{
    // Built once and kept static, as the returned pointer must outlive the call.
    static const QByteArray rtf = [] {
        QByteArray row = "{\\rtf1\\trowd";
        // Cell edges run from 1000 to 100000 twips, but only two \cell marks follow.
        for (int cell = 1; cell <= 100; ++cell)
            row += "\\cellx" + QByteArray::number(cell * 1000);
        // The second cell is an empty paragraph, and its \qr must survive even though it has no
        // text.
        return row + "\\pard\\intbl a\\cell\\pard\\intbl\\qr\\cell\\row\\pard after}";
    }();
    return rtf.constData();
}

// A numbered list longer than the editor shows in one list, its items apart.
const char* LongNumberedList()
{
    static const QByteArray rtf = [] {
        // This is one list with one decimal level, whose text is the level-0 number followed by a
        // dot; the override makes it \ls1.
        QByteArray list = "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}"
                          "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}";
        for (int item = 1; item <= 600; ++item)
            list += "\\pard\\ls1 item\\par\\pard between\\par";
        return list + '}';
    }();
    return rtf.constData();
}

const std::vector<KeptCase>& KeptCases()
{
    static const std::vector<KeptCase> cases = {
            {"empty last paragraph", R"({\rtf1 A\par\qc\li720\par})",
             [](const QTextDocument& d, const QByteArray& written) {
                 // The empty final paragraph after \qc\li720 is a block of its own and keeps both
                 // formats.
                 ASSERT_EQ(d.blockCount(), 2);
                 EXPECT_EQ(Block(d, 1).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
                 // The indent is held as 720, in twips.
                 EXPECT_EQ(Block(d, 1).intProperty(rtf::LeftIndent), 720);
                 // The writer must give the empty paragraph its own \pard, its formats and its
                 // \par.
                 EXPECT_TRUE(written.contains("\\pard\\qc\\li720\\par")) << written.constData();
             }},
            // A row's own words and its cells' are shown where Qt can and written back as
            // read, each row its own; a row the editor makes has the usual gap.
            {"row and cell words",
             R"({\rtf1{\colortbl;\red192\green0\blue0;\red217\green217\blue217;})"
             R"(\trowd\trgaph0\trqc\trrh400\trhdr\clvertalc\clbrdrt\brdrs\brdrw30\brdrcf1\clcbpat2\cellx2000)"
             R"(\clvertalb\clbrdrb\brdrdb\brdrw15\clpadl120\clpadfl3\cellx4000\pard\intbl a\cell b\cell\row)"
             R"(\trowd\trgaph108\trrh-600\clbrdrl\brdrdot\brdrw20\cellx2000\cellx4000\pard\intbl c\cell d\cell\row})",
             [](const QTextDocument& d, const QByteArray& written) {
                 const QTextTable* table = d.find("a").currentTable();
                 ASSERT_TRUE(table);
                 // \trqc centres the table, and \trhdr makes the first row a header row.
                 EXPECT_EQ(table->format().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
                 EXPECT_EQ(table->format().headerRowCount(), 1);
                 const QTextTableCellFormat a = table->cellAt(0, 0).format().toTableCellFormat();
                 // \brdrw30 is 30 twips, which at 15 twips a pixel is a 2-pixel border.
                 EXPECT_EQ(a.topBorder(), 2.0);
                 EXPECT_EQ(a.topBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
                 // \brdrcf1 and \clcbpat2 index the colour table: entry 1 is red and entry 2 is
                 // grey.
                 EXPECT_EQ(a.topBorderBrush().color(), QColor(192, 0, 0));
                 EXPECT_EQ(a.background().color(), QColor(217, 217, 217));
                 EXPECT_EQ(a.verticalAlignment(), QTextCharFormat::AlignMiddle);
                 const QTextTableCellFormat b = table->cellAt(0, 1).format().toTableCellFormat();
                 EXPECT_EQ(b.bottomBorderStyle(), QTextFrameFormat::BorderStyle_Double);
                 EXPECT_EQ(b.verticalAlignment(), QTextCharFormat::AlignBottom);
                 EXPECT_EQ(table->cellAt(1, 0).format().toTableCellFormat().leftBorderStyle(),
                           QTextFrameFormat::BorderStyle_Dotted);
                 // Both rows' definitions are written back exactly as read, each ending its line;
                 // the second keeps its own \trgaph108 and negative row height.
                 EXPECT_TRUE(written.contains(
                         "\\trowd\\trgaph0\\trqc\\trrh400\\trhdr\\clvertalc\\clbrdrt\\brdrs"
                         "\\brdrw30\\brdrcf1\\clcbpat2\\cellx2000\\clvertalb\\clbrdrb\\brdrdb"
                         "\\brdrw15\\clpadl120\\clpadfl3\\cellx4000\r\n"))
                         << written.constData();
                 EXPECT_TRUE(
                         written.contains("\\trowd\\trgaph108\\trrh-600\\clbrdrl\\brdrdot\\brdrw20\\cellx2000"
                                          "\\cellx4000\r\n"))
                         << written.constData();
             }},
            // Characters of a symbol font in their Unicode form keep the font's bytes the file
            // gave for readers without Unicode, in the font's range or beyond the page's.
            {"symbol font characters with their bytes",
             R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset2 Symbol;}}{\f1\u945\'61\u946\'62\u8226\'b7} x})",
             [](const QTextDocument& d, const QByteArray& written) {
                 EXPECT_EQ(d.toPlainText(), QString::fromUtf8("αβ• x"));
                 EXPECT_TRUE(written.contains("\\u945\\'61\\u946\\'62\\u8226\\'b7")) << written.constData();
             }},
            {"optional hyphen", R"({\rtf1 opt\-ional})",
             [](const QTextDocument& d, const QByteArray& written) {
                 // \- is read as a soft hyphen, U+00AD, and written back as \-.
                 EXPECT_EQ(d.toPlainText(), QString::fromUtf8("opt\u00ADional"));
                 EXPECT_TRUE(written.contains("opt\\-ional"));
             }},
            {"charsets",
             R"({\rtf1\ansi{\fonttbl{\f0\fcharset222 Tahoma;}{\f1\fcharset77 Geneva;})"
             R"({\f2\fcharset130 Gulim;})"
             R"({\f3\fcharset255 Terminal;}{\f4\fcharset254 Courier;}{\f5\fcharset161 Arial Greek;}})"
             R"(\f0 \'a1\'d2 \u233?\par\f1 \'8a\'a7\par\f2 \'88\'61\par)"
             R"(\f3 \'82\'a4\par\f4 \'e1\par\f5 \'e1})",
             [](const QTextDocument& d, const QByteArray& written) {
                 EXPECT_EQ(d.toPlainText(), QString::fromUtf8("กา é\näß\n가\néñ\nß\nα"));
                 // Each charset's text goes back in its own code page; what the page does
                 // not hold goes as Unicode.
                 for (const char* bytes :
                      {"\\'a1\\'d2 \\u233?", "\\'8a\\'a7", "\\'88\\'61", "\\'82\\'a4", "\\'e1"})
                     EXPECT_TRUE(written.contains(bytes)) << bytes;
                 // The font table keeps these \fcharset numbers as read.
                 for (const char* charset :
                      {"\\fcharset222 ", "\\fcharset77 ", "\\fcharset130 ", "\\fcharset255 "})
                     EXPECT_TRUE(written.contains(charset)) << charset;
             }},
            {"numbered lists",
             R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset2 Symbol;}})"
             R"({\*\listtable{\list{\listlevel\levelnfc0\levelstartat10)"
             R"({\leveltext\'02\'00.;}{\levelnumbers\'01;}})"
             R"({\listlevel\levelnfc4\levelstartat1{\leveltext\'03(\'01);}{\levelnumbers\'02;}}\listid7})"
             R"({\list{\listlevel\levelnfc23{\leveltext\'01\'b7;}\f1}\listid8}})"
             R"({\*\listoverridetable{\listoverride\listid7\ls4}{\listoverride\listid8\ls9}})"
             R"(\pard\ls4{\listtext 10.\tab}ten\par\pard\ls4\ilvl1 sub\par\pard\ls4\ilvl1 sub\par)"
             R"(\pard plain\par\pard\ls4 eleven\par\pard\ls4\ilvl1 again\par\pard\ls9 dot\par)"
             R"(\pard{\*\pn\pnlvlbody\pnucrm\pnstart3{\pntxta )}}old\par)"
             R"(\pard{\*\pn\pnlvlbody\pnucrm\pnstart3{\pntxta )}}form})",
             [](const QTextDocument& d, const QByteArray& written) {
                 // The labels start at 10 from \levelstartat10; sub-levels use letters and restart
                 // after each top-level item. The "plain" paragraph does not restart the count,
                 // and the older \pn items continue in upper roman from \pnstart3.
                 EXPECT_EQ(Lines(d),
                           QStringList({"10. ten", "(a) sub", "(b) sub", "plain", "11. eleven", "(a) again",
                                        QString::fromUtf8("• dot"), "III) old", "IV) form"}));
                 // \levelnfc0 maps to decimal numbering.
                 EXPECT_EQ(d.findBlockByNumber(0).textList()->format().style(), QTextListFormat::ListDecimal);
                 // The symbol font's bullet shows as the bullet character, and keeps its font.
                 EXPECT_EQ(d.findBlockByNumber(6).textList()->format().stringProperty(rtf::ListLevelFont),
                           "Symbol");
                 EXPECT_TRUE(written.contains("\\fcharset2 Symbol;"));
                 // The Symbol bullet level is written with an empty \levelnumbers, since the
                 // bullet holds no number.
                 EXPECT_TRUE(written.contains("{\\leveltext\\'01\\'b7;}{\\levelnumbers;}\\f"));
                 // The label given for other readers is written with \plain\f0, so the text's own
                 // formats do not apply to it.
                 EXPECT_TRUE(written.contains("{\\listtext\\plain\\f0 10.\\tab}"));
                 EXPECT_TRUE(written.contains("\\levelstartat10{\\leveltext\\'02\\'00.;}"));
             }},
            {"tables",
             R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}before\par\trowd\cellx1000\cellx2500)"
             R"(\pard\intbl a\cell\pard\intbl b1\par b2\cell\row\trowd\cellx1200)"
             R"(\pard\intbl in\par\pard\intbl\itap2 n1\nestcell n2\nestcell)"
             R"({\*\nesttableprops\trowd\cellx500\cellx900\nestrow})"
             R"({\nonesttables\par}\pard\intbl\itap1 out\cell\row\pard after})",
             [](const QTextDocument& d, const QByteArray&) {
                 const QTextTable* table = d.find("a").currentTable();
                 ASSERT_TRUE(table);
                 // The second row defines one cell but fills two, so the table has two columns.
                 EXPECT_EQ(table->rows(), 2);
                 EXPECT_EQ(table->columns(), 2);
                 EXPECT_EQ(rtftest::CellText(*table, 0, 1), "b1\nb2");
                 EXPECT_EQ(table->cellAt(0, 1).format().intProperty(rtf::CellRightEdge), 2500);
                 // The cell added to fill out the shorter row is marked rtf::CellPadding.
                 EXPECT_TRUE(table->cellAt(1, 1).format().boolProperty(rtf::CellPadding));
                 // The \itap2 cells make a table nested inside the outer cell, with its own edges
                 // from \nesttableprops. The \nonesttables group is for other readers and adds
                 // nothing.
                 const QTextTable* nested = d.find("n2").currentTable();
                 ASSERT_TRUE(nested);
                 EXPECT_NE(nested, table);
                 EXPECT_EQ(nested->columns(), 2);
                 EXPECT_EQ(nested->cellAt(0, 1).format().intProperty(rtf::CellRightEdge), 900);
                 // \itap1 returns "out" to the outer table.
                 EXPECT_EQ(d.find("out").currentTable(), table);
                 EXPECT_FALSE(d.find("after").currentTable());
             }},
            {"fields",
             R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}see )"
             R"({\field{\*\fldinst HYPERLINK "https://example.org/a b" \\o "tip"})"
             R"({\fldrslt {\ul here}}}{\field{\*\fldinst {HYPERLINK \\l "total"}}{\fldrslt there}} on )"
             R"({\field{\*\fldinst DATE \\@ "M/d/yyyy"}{\fldrslt 12/11/2026}}})",
             [](const QTextDocument& d, const QByteArray& written) {
                 EXPECT_EQ(d.toPlainText(), "see herethere on 12/11/2026");
                 // Index 4 is in the result "here"; the link target keeps its space, and the \o
                 // tip adds no text.
                 EXPECT_EQ(CharAt(d, 4).anchorHref(), "https://example.org/a b");
                 EXPECT_TRUE(CharAt(d, 4).fontUnderline());
                 // \l makes the link a local anchor, so the target is "#total".
                 EXPECT_EQ(CharAt(d, 8).anchorHref(), "#total");
                 EXPECT_FALSE(CharAt(d, 20).isAnchor());
                 // The DATE field is not a link but keeps its instruction, so it can be written
                 // back as a field.
                 EXPECT_EQ(CharAt(d, 20).stringProperty(rtf::FieldInstruction), "DATE \\@ \"M/d/yyyy\"");
                 // Each of the three fields opens its instruction with \plain\f0, so the
                 // instruction text takes no formats from the run around it.
                 EXPECT_EQ(written.count("{\\field{\\*\\fldinst\\plain\\f0 "), 3);
                 EXPECT_TRUE(written.contains(R"(HYPERLINK "https://example.org/a b" \\o "tip")"));
             }},
            // Some readers hold raised text back until it is turned off, and lose it at a \plain.
            {"toggles turned off", R"({\rtf1 x{\super 2}{\sub 3}{\b\caps big}{\scaps small}{\v hid} y})",
             [](const QTextDocument& d, const QByteArray& written) {
                 EXPECT_EQ(d.toPlainText(), "x23bigsmallhid y");
                 // Index 1 is "2", index 3 starts "big", 6 starts "small" and 11 starts "hid".
                 EXPECT_EQ(CharAt(d, 1).verticalAlignment(), QTextCharFormat::AlignSuperScript);
                 EXPECT_EQ(CharAt(d, 3).fontCapitalization(), QFont::AllUppercase);
                 EXPECT_EQ(CharAt(d, 6).fontCapitalization(), QFont::SmallCaps);
                 EXPECT_TRUE(CharAt(d, 11).boolProperty(rtf::HiddenText));
                 // Each toggle is written closed after its text, not left for a closing brace or
                 // \plain to end.
                 for (const char* closed : {"\\super 2\\nosupersub", "\\sub 3\\nosupersub", "big\\b0\\caps0",
                                            "small\\scaps0", "\\v hid\\v0"})
                     EXPECT_TRUE(written.contains(closed)) << closed << '\n' << written.constData();
             }},
            {"field in a field's result",
             R"({\rtf1 see {\field{\*\fldinst HYPERLINK \\l "t"}{\fldrslt {\field{\*\fldinst PAGEREF t}{\fldrslt 4}}}}.})",
             [](const QTextDocument& d, const QByteArray& written) {
                 EXPECT_EQ(d.toPlainText(), "see 4.");
                 // The "4" carries both the outer link's target and the inner PAGEREF's
                 // instruction.
                 EXPECT_EQ(CharAt(d, 4).anchorHref(), "#t");
                 EXPECT_EQ(CharAt(d, 4).stringProperty(rtf::FieldInstruction), "PAGEREF t");
                 // The inner field is written inside the outer one's result.
                 EXPECT_TRUE(written.contains(
                         R"(HYPERLINK \\l "t"}{\fldrslt {\field{\*\fldinst\plain\f0 PAGEREF t})"))
                         << written.constData();
             }},
            {"field in a field's instruction",
             R"({\rtf1 {\field{\*\fldinst {IF }{\field{\*\fldinst MERGEFIELD x}{\fldrslt y}}{ = "y" "1" "2"}}{\fldrslt 1}}})",
             [](const QTextDocument& d, const QByteArray& written) {
                 // The nested instruction adds no text; only the outer result "1" shows.
                 EXPECT_EQ(d.toPlainText(), "1");
                 // An instruction holding a field is written back exactly as read.
                 EXPECT_TRUE(written.contains(
                         R"({\field{\*\fldinst {IF }{\field{\*\fldinst MERGEFIELD x}{\fldrslt y}}{ = "y" "1" "2"}}{\fldrslt )"))
                         << written.constData();
             }},
            // A SYMBOL field shows its character; another without a result shows nothing.
            {"fields without a result and field over paragraphs",
             R"({\rtf1 a{\field{\*\fldinst SYMBOL 74 \\f "Wingdings"}{\fldrslt }}b{\field{\*\fldinst TA \\l "x"}{\fldrslt }})"
             R"(\par{\field{\*\fldinst TOC}{\fldrslt one\par two}}\par})",
             [](const QTextDocument& d, const QByteArray& written) {
                 EXPECT_EQ(d.toPlainText(), "aJb\uFFFC\none\ntwo");
                 // The character shown for the SYMBOL field takes the font its instruction names.
                 EXPECT_EQ(CharAt(d, 1).fontFamilies().toStringList(), QStringList {"Wingdings"});
                 EXPECT_TRUE(
                         written.contains(R"({\field{\*\fldinst SYMBOL 74 \\f "Wingdings"}{\fldrslt }})"));
                 EXPECT_TRUE(written.contains(R"({\field{\*\fldinst TA \\l "x"}{\fldrslt }})"));
                 // The TOC result spans two paragraphs, but its instruction is written only once.
                 EXPECT_EQ(written.count("TOC"), 1) << written.constData();
             }},
            {"lone surrogates and a stray cell mark",
             R"({\rtf1\uc1 \u-10179?\u-8694? \u-10179?\par\u-8694? a\cell b})",
             [](const QTextDocument& d, const QByteArray&) {
                 // -10179 and -8694 become 55357 and 56842 mod 65536, a high and a low surrogate,
                 // which together form one character. Each one alone becomes U+FFFD. The \cell
                 // outside any row reads as a tab.
                 EXPECT_EQ(d.toPlainText(), QString::fromUtf8("😊 \uFFFD\n\uFFFD a\tb"));
                 // The stray cell mark must open no table frame.
                 EXPECT_EQ(d.rootFrame()->childFrames().size(), 0);
             }},
            // An object whose result is a table is kept on the table, and a table right after
            // it is a table of its own; a result with text beside its table is kept as shown.
            {"object showing a table",
             R"({\rtf1 before {\object\objemb{\*\objdata 0105}{\result\trowd\cellx1000\pard\intbl a\cell\row}})"
             R"(\trowd\cellx1000\pard\intbl next\cell\row\pard between\par)"
             R"({\object{\*\objdata 0106}{\result c\par\trowd\cellx1000\pard\intbl d\cell\row}}\pard after})",
             [](const QTextDocument& d, const QByteArray& written) {
                 const QTextTable* kept = d.find("a").currentTable();
                 ASSERT_TRUE(kept);
                 EXPECT_EQ(kept->rows(), 1);
                 // The table shown by the first object keeps the object, so it can be written back
                 // whole.
                 EXPECT_TRUE(kept->format().hasProperty(rtf::KeptGroup));
                 const QTextTable* after = d.find("next").currentTable();
                 ASSERT_TRUE(after);
                 EXPECT_NE(after, kept);
                 EXPECT_TRUE(d.find("d").currentTable());
                 // The first object is written exactly once, as read.
                 EXPECT_EQ(
                         written.count(
                                 R"({\object\objemb{\*\objdata 0105}{\result\trowd\cellx1000\pard\intbl a\cell\row}})"),
                         1)
                         << written.constData();
                 EXPECT_TRUE(written.contains("next\\cell"));
                 // The second object's result has text beside its table, so only what it shows is
                 // kept, and its data is not written.
                 EXPECT_FALSE(written.contains("0106"));
             }},
            {"merged cells",
             R"({\rtf1\trowd\clmgf\cellx1000\clmrg\cellx2000\clvmgf\cellx3000\pard\intbl a\cell\cell b\cell\row)"
             R"(\trowd\cellx1000\cellx2000\clvmrg\cellx3000\pard\intbl c\cell d\cell\cell\row})",
             [](const QTextDocument& d, const QByteArray& written) {
                 const QTextTable* table = d.find("a").currentTable();
                 ASSERT_TRUE(table);
                 // \clmgf with \clmrg makes cell 0 span two columns.
                 EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 2);
                 // \clvmgf over the next row's \clvmrg makes the third cell span two rows.
                 EXPECT_EQ(table->cellAt(0, 2).rowSpan(), 2);
                 // "d" is the second cell of the second row, not shifted by the merge.
                 EXPECT_EQ(rtftest::CellText(*table, 1, 1), "d");
                 EXPECT_TRUE(written.contains("\\clmgf\\cellx1000\\clmrg\\cellx2000\\clvmgf\\cellx3000"));
                 EXPECT_TRUE(written.contains("\\cellx1000\\cellx2000\\clvmrg\\cellx3000"));
             }},
            {"paragraph format set in an inner group", R"({\rtf1\sa120{x\qc}})",
             [](const QTextDocument& d, const QByteArray& written) {
                 // \qc set inside the inner group still applies, since the paragraph ends only
                 // after the group closes.
                 EXPECT_EQ(Block(d, 0).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
                 EXPECT_EQ(Block(d, 0).intProperty(rtf::SpaceAfter), 120);
                 // Both paragraph formats are written on the paragraph's own \pard line.
                 EXPECT_TRUE(written.contains("\\pard\\qc\\sa120")) << written.constData();
             }},
            // A picture kept as read, in a group the data ends inside, with numbering words
            // of its own.
            {"numbering inside a picture", R"({\rtf1\sa1{{\pict{\pn\pnlvl1}})",
             [](const QTextDocument& d, const QByteArray&) {
                 // The data ends inside open groups; the \pn inside the picture must not make a
                 // list.
                 EXPECT_FALSE(d.firstBlock().textList());
                 EXPECT_TRUE(CharAt(d, -1).hasProperty(rtf::KeptGroup));
             }},
            // "\*" marks only the word right after it, not one after a group's end.
            {"ignorable mark before a group's end", R"({\rtf1 a{\*}\par b{\pict\*}\par c})",
             [](const QTextDocument& d, const QByteArray&) {
                 // "\*" followed by a closing brace marks nothing, and the empty picture after "b"
                 // still shows as an object character.
                 EXPECT_EQ(d.toPlainText(), QString::fromUtf8("a\nb\uFFFC\nc"));
             }},
            // The document's own group made a picture after its text, with another inside: not
            // whole from its start, the picture is not kept.
            {"picture inside a picture", R"({\rtf1\{\pict{\pict}})",
             [](const QTextDocument& d, const QByteArray& written) {
                 // \{ is a literal brace and the document's only text.
                 EXPECT_EQ(d.toPlainText(), "{");
                 EXPECT_FALSE(written.contains("\\pict")) << written.constData();
             }},
            // A picture given only for readers without shapes is shown and written back as it
            // was read; one that repeats a shape's picture is not shown twice.
            {"picture for readers without shapes",
             R"({\rtf1 a{\nonshppict{\pict\pngblip\picwgoal120\pichgoal90 )"
             R"(89504e470d0a1a0a0000000d4948445200000008000000060802000000716748ac0000001249444154789c)"
             R"(63f8cfc080156117a593040033282fd1ecc105f90000000049454e44ae426082}}b{\*\shppict{\pict\pngblip )"
             R"(89504e470d0a1a0a0000000d4948445200000008000000060802000000716748ac0000001249444154789c)"
             R"(63f8cfc080156117a593040033282fd1ecc105f90000000049454e44ae426082}}{\nonshppict{\pict}}c})",
             [](const QTextDocument& d, const QByteArray& written) {
                 // The picture for readers without shapes shows after "a" and the shape's picture
                 // after "b". The third group repeats the shape's picture and shows nothing.
                 EXPECT_EQ(d.toPlainText(), QString::fromUtf8("a\uFFFCb\uFFFCc"));
                 ASSERT_TRUE(CharAt(d, 1).isImageFormat());
                 EXPECT_FALSE(CharAt(d, 1).toImageFormat().name().isEmpty());
                 EXPECT_TRUE(written.contains("a{\\nonshppict{\\pict\\pngblip\\picwgoal120"))
                         << written.constData();
                 // Only the first such group is written back.
                 EXPECT_EQ(written.count("nonshppict"), 1) << written.constData();
             }},
            // A picture word in the font table: the entries before it stand.
            {"picture in the font table", R"({\rtf1{\fonttbl{\f0 Serif;}{\f1 Mono;}\pict 0102}\f1 r})",
             [](const QTextDocument& d, const QByteArray&) {
                 EXPECT_EQ(d.toPlainText(), "r");
                 // \f1 still names Mono, since the stray picture word in the font table leaves the
                 // earlier entries in place.
                 EXPECT_EQ(CharAt(d, 0).fontFamilies().toStringList(), QStringList {"Mono"});
             }},
            {"row defining more cells than it has", WideRowDefinition(),
             [](const QTextDocument& d, const QByteArray& written) {
                 const QTextTable* table = d.find("a").currentTable();
                 ASSERT_TRUE(table);
                 EXPECT_EQ(table->rows(), 1);
                 // Only the two cells filled become columns, and only their edges, up to 2000, are
                 // kept and written back.
                 EXPECT_EQ(table->columns(), 2);
                 EXPECT_EQ(table->cellAt(0, 1).format().intProperty(rtf::CellRightEdge), 2000);
                 EXPECT_EQ(table->format().columnWidthConstraints().size(), 2);
                 // The empty second cell keeps its \qr.
                 EXPECT_EQ(table->cellAt(0, 1).firstCursorPosition().blockFormat().alignment() &
                                   Qt::AlignHorizontal_Mask,
                           Qt::AlignRight);
                 EXPECT_TRUE(written.contains("\\trowd\\cellx1000\\cellx2000\r\n")) << written.constData();
             }},
            {"numbered list of many items", LongNumberedList(),
             [](const QTextDocument& d, const QByteArray& written) {
                 const QStringList lines = Lines(d);
                 ASSERT_EQ(lines.size(), 1200);
                 EXPECT_EQ(lines[0], "1. item");
                 // Index 1198 is the 600th item, 2 × 599; its label is written too.
                 EXPECT_EQ(lines[1198], "600. item");
                 EXPECT_TRUE(written.contains("{\\listtext\\plain\\f0 600.\\tab}"));
             }},
            {"bullet text longer than a level holds", LongBulletText(),
             [](const QTextDocument& d, const QByteArray& written) {
                 ASSERT_TRUE(d.firstBlock().textList());
                 // The level's text is cut at 255 characters, and the written length byte is \'ff,
                 // which is 255.
                 EXPECT_EQ(rtf::ListLevelOf(d.firstBlock().textList()->format()).Text, QString(255, 'x'));
                 EXPECT_TRUE(written.contains("{\\leveltext\\'ff"));
             }},
            // What cells merged over held goes back to them: the paragraphs of one covered
            // down two rows, and a table nested in one covered across.
            {"covered cells with paragraphs and a nested table",
             R"({\rtf1\trowd\clvmgf\cellx1000\pard\intbl a\cell\row\trowd\clvmrg\cellx1000\pard\intbl\par\intbl d\cell\row)"
             R"(\trowd\clvmrg\cellx1000\pard\intbl\cell\row\pard between\par)"
             R"(\trowd\clmgf\cellx1000\clmrg\cellx2000\pard\intbl b\cell\pard\intbl\itap2 n\nestcell)"
             R"({\*\nesttableprops\trowd\cellx500\nestrow}{\nonesttables\par}\pard\intbl\cell\row\pard after})",
             [](const QTextDocument& d, const QByteArray& written) {
                 // The empty paragraph and "d" from the rows covered by the vertical merge are
                 // written back in their cells.
                 EXPECT_TRUE(written.contains("\\pard\\intbl\\par\r\n\\pard\\intbl\\plain\\f0\\fs24 d\\cell"))
                         << written.constData();
                 const QTextTable* nested = d.find("n", 0, QTextDocument::FindWholeWords).currentTable();
                 ASSERT_TRUE(nested);
                 // The table nested in a cell covered across stays inside the table holding "b".
                 EXPECT_EQ(nested->parentFrame(),
                           d.find("b", 0, QTextDocument::FindWholeWords).currentTable());
                 EXPECT_TRUE(written.contains("n\\nestcell")) << written.constData();
             }},
            // A shape kept on its result's table: its \plain goes back to the default font it
            // was read with, and an empty paragraph its result begins with stays shown.
            {"shape result going back to the default font",
             R"({\rtf1\deff1{\fonttbl{\f0 Arial;}{\f1 Times New Roman;}}\f0 x\par)"
             R"({\shp{\*\shpinst}{\shprslt\trowd\cellx1000\pard\intbl\plain y\cell\row}}\pard\f0 z\par)"
             R"({\shp{\*\shpinst}{\shprslt\trowd\row\trowd\cellx1000\pard\intbl w\cell\row}}\pard\f0 v})",
             [](const QTextDocument& d, const QByteArray& written) {
                 // \plain inside the first shape's result goes back to \deff1, Times New Roman,
                 // not to the \f0 Arial set before it.
                 EXPECT_EQ(d.find("y", 0, QTextDocument::FindWholeWords)
                                   .charFormat()
                                   .fontFamilies()
                                   .toStringList(),
                           QStringList {"Times New Roman"})
                         << written.constData();
                 ASSERT_TRUE(d.find("y", 0, QTextDocument::FindWholeWords).currentTable());
                 EXPECT_TRUE(d.find("y", 0, QTextDocument::FindWholeWords)
                                     .currentTable()
                                     ->format()
                                     .hasProperty(rtf::KeptGroup));
                 ASSERT_TRUE(d.find("w", 0, QTextDocument::FindWholeWords).currentTable());
                 // The second shape's result begins with an empty row, so its table is shown and
                 // not kept on the shape.
                 EXPECT_FALSE(d.find("w", 0, QTextDocument::FindWholeWords)
                                      .currentTable()
                                      ->format()
                                      .hasProperty(rtf::KeptGroup));
             }},
            // Scaled to part of a twip, a picture is as high as the whole twips it is written in.
            {"picture scaled to part of a twip",
             R"({\rtf1{\pict\pngblip\picscaley6\picwgoal120\pichgoal9 )"
             R"(89504e470d0a1a0a0000000d4948445200000008000000060802000000716748ac0000001249444154789c)"
             R"(63f8cfc080156117a593040033282fd1ecc105f90000000049454e44ae426082}})",
             [](const QTextDocument& d, const QByteArray& written) {
                 ASSERT_TRUE(CharAt(d, 0).isImageFormat());
                 // \picscaley6 scales the 9-twip height to 6 percent, 0.54 twips; it is held as
                 // one whole twip, 1/TwipsPerPixel pixels, and written as \pichgoal1.
                 EXPECT_DOUBLE_EQ(CharAt(d, 0).toImageFormat().height(), 1 / rtf::TwipsPerPixel);
                 EXPECT_TRUE(written.contains("\\picwgoal120\\pichgoal1\r\n")) << written.constData();
             }},
            // "\\*" marks only a destination: a style's word after it is read as usual, in the
            // text and in a link's result; a destination no one knows is kept as read.
            {"a word of the text after \\*",
             R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}\f0 A {\ul \*\cs13 Lost} B {\i c \*\xzdest d}\par )"
             R"({\field{\*\fldinst HYPERLINK "http://example.com/"}{\fldrslt \*\cs13\ul Example}}})",
             [](const QTextDocument& d, const QByteArray& written) {
                 // \*\cs13 is read as a style word, so "Lost" keeps its underline and the link's
                 // result keeps its text.
                 EXPECT_EQ(rtftest::ComparableLines(Lines(d)), QStringList({"A Lost B c", "Example"}));
                 EXPECT_TRUE(d.find("Lost").charFormat().fontUnderline());
                 EXPECT_EQ(d.find("Example").charFormat().anchorHref(), "http://example.com/");
                 // The unknown destination after \* is written back as read, and its "d" adds no
                 // text.
                 EXPECT_TRUE(written.contains("{\\*\\xzdest d}")) << written.constData();
             }},
            // Of text in two forms (a font table too) the Unicode one is read.
            {"text in two forms",
             R"({\rtf1\ansi\deff0{\upr{\fonttbl{\f0\froman Times New Roman;}{\f1\fmodern Courier New;}})"
             R"({\*\ud{\fonttbl{\f0\froman Times New Roman;}{\f1\fmodern Courier New;}}}}\f1 mono )"
             R"({\upr{[G]}{\*\ud{[\uc0\u915]}}}})",
             [](const QTextDocument& d, const QByteArray& written) {
                 EXPECT_EQ(d.toPlainText(), QString::fromUtf8("mono [Γ]"));
                 EXPECT_EQ(CharAt(d, 0).fontFamilies().toStringList(), QStringList {"Courier New"});
                 EXPECT_TRUE(written.contains("Courier New;")) << written.constData();
             }},
            // A level an override formats itself: its start and its bullet stand.
            {"levels of an override's own",
             R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}{\f3\fcharset2 Symbol;}}{\*\listtable)"
             R"({\list{\listlevel\levelnfc0\levelstartat1{\leveltext\'02\'00.;}}\listid10})"
             R"({\list{\listlevel\levelnfc23{\leveltext\'01*;}}\listid20}}{\*\listoverridetable)"
             R"({\listoverride\listid10{\lfolevel\listoverrideformat{\listlevel\levelnfc0\levelstartat2)"
             R"({\leveltext\'02\'00.;}}}\ls1}{\listoverride\listid20{\lfolevel\listoverrideformat)"
             R"({\listlevel\levelnfc23{\leveltext\'01\u-3913 _;}\f3}}\ls2}})"
             R"(\pard\ls1 second\par third\par\pard\ls2 bullet\par\pard after})",
             [](const QTextDocument& d, const QByteArray&) {
                 // The override's own level starts the count at 2, so "third", with no \pard,
                 // continues as 3.
                 EXPECT_EQ(Lines(d),
                           QStringList({"2. second", "3. third", QString::fromUtf8("• bullet"), "after"}));
                 // The override's bullet level keeps its \f3 Symbol font.
                 EXPECT_EQ(rtf::ListLevelOf(d.find("bullet").block().textList()->format()).Font, "Symbol");
             }},
            // A kept group after a row's last cell, or after the row, opens no cell.
            {"kept groups where cells end",
             R"({\rtf1\trowd\cellx2000\cellx4000\pard\intbl A\cell B\cell{\*\abiendcell}\row{\*\xzrow}\pard after})",
             [](const QTextDocument& d, const QByteArray& written) {
                 const QTextTable* table = d.find("A").currentTable();
                 ASSERT_TRUE(table);
                 EXPECT_EQ(table->rows(), 1);
                 EXPECT_EQ(table->columns(), 2);
                 // Only the two cells defined are written; the kept groups open no new cell.
                 EXPECT_EQ(written.count("\\cellx"), 2) << written.constData();
                 // The group after the last cell is written inside that cell, before its \cell,
                 // and the one after the row is written before "after".
                 EXPECT_TRUE(written.contains("B{\\*\\abiendcell}\\cell")) << written.constData();
                 EXPECT_TRUE(written.contains("{\\*\\xzrow}\\plain\\f0\\fs24 after")) << written.constData();
             }},
            // The bullet of the older form is in its own font's code page, not the text's.
            {"an older bullet in the font it names",
             R"({\rtf1\ansi\deff0{\fonttbl{\f0 Times New Roman;}{\f1\fcharset134 SimSun;}{\f3\fcharset2 Symbol;}})"
             R"(\f1 {\*\pn\pnlvlblt\pnf3{\pntxtb\'B7}}Item\par})",
             [](const QTextDocument& d, const QByteArray& written) {
                 // \pnf3 makes the bullet byte read in the Symbol font's page rather than
                 // SimSun's.
                 EXPECT_EQ(Lines(d), QStringList({QString::fromUtf8("• Item")}));
                 EXPECT_FALSE(written.contains("\\u-3?")) << written.constData();
             }},
            // Latin letters in the font \loch gives them, Far East ones in that of \dbch.
            {"font pairs",
             R"({\rtf1\ansi\deff0{\fonttbl{\f0 Times New Roman;}{\f1\fcharset134 SimSun;}})"
             R"(\loch\af0\hich\af0\dbch\f1 Latin text \'b2\'e2\par})",
             [](const QTextDocument& d, const QByteArray& written) {
                 EXPECT_EQ(d.toPlainText(), QString::fromUtf8("Latin text 测"));
                 // Plain text takes the \loch font, \af0 Times New Roman.
                 EXPECT_EQ(CharAt(d, 0).fontFamilies().toStringList(), QStringList {"Times New Roman"});
                 // The Far East character at index 11 takes SimSun from \dbch\f1.
                 EXPECT_EQ(CharAt(d, 11).fontFamilies().toStringList(), QStringList {"SimSun"});
                 EXPECT_TRUE(written.contains("\\dbch\\af")) << written.constData();
             }},
            // A hard page break and a section's end stay on their paragraphs; the settings of
            // the document and its sections, and words of paragraphs, are kept where they stand.
            {"pages and sections",
             R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}\facingp\titlepg\pgnlcrm{\headerl Left}\sectd\sbkodd One\page )"
             R"(Two\sect\sectd\sbkeven\pard\keepn Three\par\pard\pagebb Four\par})",
             [](const QTextDocument& d, const QByteArray& written) {
                 EXPECT_EQ(rtftest::ComparableLines(Lines(d)), QStringList({"One", "Two", "Three", "Four"}));
                 // \page ends "One" with a page break after it, and \sect ends "Two" with a
                 // section's end.
                 EXPECT_EQ(d.find("One").block().blockFormat().pageBreakPolicy(),
                           QTextFormat::PageBreak_AlwaysAfter);
                 EXPECT_TRUE(d.find("Two").block().blockFormat().boolProperty(rtf::EndsSection));
                 // \pagebb puts a break before "Four".
                 EXPECT_EQ(d.find("Four").block().blockFormat().pageBreakPolicy(),
                           QTextFormat::PageBreak_AlwaysBefore);
                 // Document settings, section words and paragraph words are written back where
                 // they stood.
                 for (const char* kept :
                      {"}\\facingp\\titlepg\\pgnlcrm\r\n", "\\sectd \\sbkodd ", "One\\page", "Two\\sect",
                       "\\sectd \\sbkeven ", "\\keepn", "\\pagebb"})
                     EXPECT_TRUE(written.contains(kept)) << kept << '\n' << written.constData();
             }},
    };
    return cases;
}

TEST(RtfRoundTrip, TablesFieldsListsCharsetsAndHyphensAreKept)
{
    // Each kept case is checked on its first read and on the re-read of its written bytes.
    for (const KeptCase& c : KeptCases()) {
        SCOPED_TRACE(c.Name);
        const auto first = Read(c.Rtf);
        const QByteArray written = rtf::WriteRtf(*first);
        c.Check(*first, written);
        const auto second = Read(written);
        // The second check gets that document's own output, so the written words must survive a
        // second save.
        c.Check(*second, rtf::WriteRtf(*second));
        // Both documents must describe the same, so nothing is lost in the round trip that the
        // checks do not look at.
        EXPECT_EQ(rtftest::Describe(*second).toStdString(), rtftest::Describe(*first).toStdString());
    }
}

}  // namespace
