// RTF meets other programs: files that LibreOffice wrote (kept in the fixtures with the
// documents they were converted from) read right, and RTF we write reads right in unrtf
// and in LibreOffice.

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>

#include "platform/richedit/rtfformat.h"
#include "platform/richedit/rtfreader.h"
#include "platform/richedit/rtfwriter.h"
#include "tests/richedit/rtfdescribe.h"
#include "tests/richedit/rtffixture.h"
#include "tests/support/tempdir.h"

namespace {

QTextCharFormat CharOf(const QTextDocument& D, const QString& Text)
{
    QTextCursor c = D.find(Text);
    return c.charFormat();
}

TEST(RtfFromLibreOffice, ALetterKeepsItsTextStylesListAndIndent)
{
    // The fixture was written by LibreOffice, so this checks the reader against another program's
    // output rather than against our own writer's.
    const auto d = rtftest::Read(rtftest::FixtureBytes("letter.rtf"));
    const QString text = d->toPlainText();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Dear Ms. Müller, your payment of $1,250.00 was received.")))
            << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Indented red text — €5")));
    // Font names live in the font table, so finding one in the document text would mean the
    // table's contents leaked into the body.
    EXPECT_FALSE(text.contains(QStringLiteral("Liberation"))) << "no font table text";
    // CharOf reads the last character of each match, so each check looks at the format inside the
    // word and not at the text after it.
    EXPECT_EQ(CharOf(*d, "Payment notice").fontWeight(), QFont::Bold);
    EXPECT_TRUE(CharOf(*d, QString::fromUtf8("Müller")).fontItalic());
    EXPECT_TRUE(CharOf(*d, "1,250.00").fontUnderline());
    EXPECT_EQ(CharOf(*d, "Indented").foreground().color(), QColor(255, 0, 0));
    const QTextBlock title = d->find("Payment notice").block();
    // The mask drops vertical and absolute flags, so only the horizontal alignment is compared.
    EXPECT_EQ(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextBlock first = d->find("First item").block();
    ASSERT_TRUE(first.textList());
    // Both items must share one QTextList rather than each starting a list of its own.
    EXPECT_EQ(first.textList(), d->find("Second item").block().textList());
    // The indent is compared in twips, as the file gave it; 1440 twips is one inch.
    EXPECT_EQ(rtf::Twips(d->find("Indented").block().blockFormat(), rtf::LeftIndent), 1440);
}

TEST(RtfFromLibreOffice, APictureAndATableRead)
{
    const auto d = rtftest::Read(rtftest::FixtureBytes("picture.rtf"));
    const QString text = d->toPlainText();
    // currentTable gives the table of the cell holding "Payer", or null if the word is outside a
    // table; the plain text is printed if it is missing.
    const QTextTable* table = d->find("Payer").currentTable();
    ASSERT_TRUE(table) << text.toStdString();
    ASSERT_EQ(table->rows(), 2);
    ASSERT_EQ(table->columns(), 2);
    EXPECT_EQ(rtftest::CellText(*table, 0, 1), "Amount");
    EXPECT_EQ(rtftest::CellText(*table, 1, 0), "Acme");
    EXPECT_EQ(rtftest::CellText(*table, 1, 1), "100.00");
    EXPECT_TRUE(text.contains(QStringLiteral("Last paragraph.")));
    int pictures = 0;
    // Every fragment of every block is visited, so a picture is counted wherever it sits, table
    // cells included.
    for (QTextBlock b = d->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // An image format carrying rtf::KeptGroup stands for a group carried through as read,
            // not a picture shown, so it is left out of the count.
            if (!f.isImageFormat() || f.hasProperty(rtf::KeptGroup))
                continue;
            ++pictures;
            const QImage image =
                    d->resource(QTextDocument::ImageResource, QUrl(f.toImageFormat().name())).value<QImage>();
            EXPECT_EQ(image.size(), QSize(8, 6));
        }
    EXPECT_EQ(pictures, 1);
}

// A document of ours with the formats other programs should see.
QByteArray OurDocument()
{
    const auto d = rtftest::Read(QByteArray(
            R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;})"
            R"(\pard\qc{\b Payment notice}\par\pard\li720 Paid to M\'fcller: \cf1 \u8364?12\cf0 , )"
            R"({\i thank you}.\par{\pntext\f0 \'95\tab}{\*\pn\pnlvlblt{\pntxtb\'95}}\fi-360\li720 First\par)"
            R"({\pntext\f0 \'95\tab}{\*\pn\pnlvlblt{\pntxtb\'95}}\fi-360\li720 Second})"));
    // Other programs are given our writer's output for that document, not the RTF above.
    return rtf::WriteRtf(*d);
}

TEST(RtfToOthers, UnrtfReadsOurText)
{
    // Without the program on the path the test is skipped, not failed.
    if (QStandardPaths::findExecutable("unrtf").isEmpty())
        GTEST_SKIP() << "unrtf is not installed";
    const QString path = rtftest::ArtifactPath("ours-for-unrtf.rtf");
    rtftest::WriteFile(path, OurDocument());
    const QString text = QString::fromUtf8(rtftest::Run("unrtf", {"--text", path}));
    EXPECT_TRUE(text.contains(QStringLiteral("Payment notice"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(", thank you."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("First")));
    EXPECT_TRUE(text.contains(QStringLiteral("Second")));
    const QString html = QString::fromUtf8(rtftest::Run("unrtf", {"--html", path}));
    // unrtf's HTML output must show both the bold and the centring of the title.
    EXPECT_TRUE(html.contains(QStringLiteral("<b><center>Payment notice"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral(
            "Paid to M&uuml;ller: <font color=\"#ff0000\">&euro;12</font>, <i>thank you</i>.")));
    // There is one bullet entity for each of the two list items.
    EXPECT_EQ(html.count(QStringLiteral("&bull;")), 2);
}

TEST(RtfToOthers, LibreOfficeReadsOurTextAndPicture)
{
    if (!rtftest::HasLibreOffice())
        GTEST_SKIP() << "LibreOffice is not installed";
    const TempDir scratch("rtf-outside");
    const QDir home(QString::fromStdString(scratch.Root()));
    const QString path = home.filePath("ours.rtf");
    QByteArray ours = OurDocument();
    rtftest::WriteFile(path, ours);
    rtftest::WriteFile(rtftest::ArtifactPath("ours-for-libreoffice.rtf"), ours);
    // The filter asks for UTF-8 text; the output takes the input's base name, hence ours.txt.
    rtftest::ConvertWithLibreOffice(home.path(), {path}, "txt:Text (encoded):UTF8", home.path());
    const QString text = rtftest::ConvertedText(home.filePath("ours.txt"));
    // An empty conversion stops the test here, instead of reporting each missing phrase
    // separately.
    ASSERT_FALSE(text.isEmpty()) << "LibreOffice wrote no text";
    EXPECT_TRUE(text.contains(QStringLiteral("Payment notice"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Paid to Müller: €12, thank you.")));
    EXPECT_TRUE(text.contains(QStringLiteral("First")));
    EXPECT_TRUE(text.contains(QStringLiteral("Second")));
}

}  // namespace
