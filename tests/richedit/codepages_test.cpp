// The code pages of RTF text: the user-defined ranges of the Far East pages read as the
// private use characters Windows maps them to and are written back as the same bytes;
// control characters are never written as a page's bytes.

#include <gtest/gtest.h>
#include <iconv.h>

#include <QTextBlock>
#include <QTextDocument>

#include <array>
#include <string>

#include "platform/richedit/codepages.h"
#include "platform/richedit/rtfwriter.h"
#include "tests/richedit/rtffixture.h"

namespace {

// iconv's own conversion of Bytes in one call, ended by its final call (which gives the
// letter a page holds back for a combining mark); empty when a byte is no character.
QString WholeConversion(const char* Page, QByteArray Bytes)
{
    const iconv_t handle = iconv_open("UTF-16LE", Page);
    if (handle == reinterpret_cast<iconv_t>(-1))
        return QString();
    std::array<char, 8192> buffer {};
    char* in = Bytes.data();
    char* out = buffer.data();
    size_t inLeft = static_cast<size_t>(Bytes.size()), outLeft = buffer.size();
    const bool whole = iconv(handle, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) &&
                       iconv(handle, nullptr, nullptr, &out, &outLeft) != static_cast<size_t>(-1);
    iconv_close(handle);
    return whole ? QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()),
                                      static_cast<qsizetype>(buffer.size() - outLeft) / 2)
                 : QString();
}

// The characters of a page that iconv reads as printable, as bytes: each byte from 0xA0
// that is one, and for the pages of two bytes a pair for each lead byte.
QList<QByteArray> PrintableCharacters(const char* Page)
{
    QList<QByteArray> characters;
    for (int lead = 0xA0; lead <= 0xFF; ++lead) {
        for (const QByteArray& candidate : {QByteArray(1, char(lead)), QByteArray(1, char(lead)) + '\xA1'}) {
            const QString text = WholeConversion(Page, candidate);
            if (text.size() == 1 && text[0].isPrint() && !text[0].isSpace()) {
                characters << candidate;
                break;
            }
        }
    }
    return characters;
}

QByteArray Escaped(const QByteArray& Bytes)
{
    QByteArray rtf;
    for (const char byte : Bytes)
        rtf += "\\'" + QByteArray(1, byte).toHex();
    return rtf;
}

TEST(RtfCodePages, UserDefinedRangesReadAndWriteAsWindowsMapsThem)
{
    const struct {
        int CodePage;
        const char* Bytes;
        char16_t Character;
    } cases[] = {
            {950, "\xfa\x40", 0xE000},
            {950, "\xfe\xfe", 0xE310},
            {950, "\x8e\x40", 0xE311},
            {950, "\xa0\xfe", 0xEEB7},
            {950, "\x81\x40", 0xEEB8},
            {950, "\x84\x68", 0xF0B7},
            {950, "\x8d\xfe", 0xF6B0},
            {950, "\xc6\xa1", 0xF6B1},
            {936, "\xaa\xa1", 0xE000},
            {936, "\xaf\xfe", 0xE233},
            {936, "\xf8\xa1", 0xE234},
            {936, "\xfe\xfe", 0xE4C5},
            {936, "\xa1\x40", 0xE4C6},
            {936, "\xa1\x80", 0xE4C6 + 63},
            {936, "\xa7\xa0", 0xE765},
            {949, "\xc9\xa1", 0xE000},
            {949, "\xfe\xfe", 0xE0BB},
            {932, "\xf0\x40", 0xE000},
            // The Mac page of the same script maps alike.
            {10002, "\x84\x68", 0xF0B7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.CodePage << " U+" << std::hex << int(c.Character));
        const QByteArray bytes(c.Bytes, 2);
        EXPECT_EQ(rtf::DecodeCodePage("a" + bytes + "b", c.CodePage),
                  QStringLiteral("a") + QChar(c.Character) + QStringLiteral("b"));
        rtf::CodePageEncoder encoder(c.CodePage);
        EXPECT_EQ(encoder.Encode(c.Character).toHex(), bytes.toHex());
    }
}

TEST(RtfCodePages, ControlCharactersAreNoBytesOfAnyPage)
{
    for (const int codePage : {1252, 1250, 10000, 437, 932}) {
        rtf::CodePageEncoder encoder(codePage);
        for (const char32_t c : {U'\u0081', U'\u008D', U'\u009D'})
            EXPECT_TRUE(encoder.Encode(c).isEmpty()) << codePage << ' ' << int(c);
    }
    // The byte reads as the control character of its value, as Windows reads it.
    EXPECT_EQ(rtf::DecodeCodePage("\x9d", 1252), QString(QChar(0x9D)));
}

}  // namespace

// Text in each code page reads as iconv converts its bytes whole, to the last letter of each
// run and of the font's name (the pages of combining marks hold a letter back until the
// text ends), and three saves later it reads the same.
TEST(RtfCodePages, EveryPageReadsItsRunsWholeThroughThreeSaves)
{
    const struct {
        int CodePage;
        const char* Iconv;
    } pages[] = {
            {874, "CP874"},   {932, "CP932"},   {936, "CP936"},   {949, "CP949"},   {950, "CP950"},
            {1250, "CP1250"}, {1251, "CP1251"}, {1252, "CP1252"}, {1253, "CP1253"}, {1254, "CP1254"},
            {1255, "CP1255"}, {1256, "CP1256"}, {1257, "CP1257"}, {1258, "CP1258"}, {10000, "MACINTOSH"},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.CodePage);
        const QList<QByteArray> characters = PrintableCharacters(page.Iconv);
        ASSERT_GE(characters.size(), 40);
        // Runs that end in a letter: the whole page's characters, a bold run of the last of
        // them, and a font name ending in it.
        const QByteArray bytes = characters.join(), last = characters.last();
        const QString expected = WholeConversion(page.Iconv, bytes) + WholeConversion(page.Iconv, last);
        const QString fontName = "Font" + WholeConversion(page.Iconv, last);
        const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(page.CodePage) +
                               "{\\fonttbl{\\f0\\fnil\\fcharset" +
                               QByteArray::number(rtf::CharsetOfCodePage(page.CodePage)) + " Font" +
                               Escaped(last) + ";}}\\f0 " + Escaped(bytes) + "{\\b " + Escaped(last) +
                               "}\\par}";
        auto document = rtftest::Read(rtf);
        for (int save = 0; save <= 3; ++save) {
            SCOPED_TRACE(save);
            const QTextBlock block = document->firstBlock();
            EXPECT_EQ(block.text().toStdU32String(), expected.toStdU32String());
            ASSERT_TRUE(block.begin() != block.end());
            EXPECT_EQ(block.begin()
                              .fragment()
                              .charFormat()
                              .fontFamilies()
                              .toStringList()
                              .value(0)
                              .toStdU32String(),
                      fontName.toStdU32String());
            document = rtftest::Read(rtf::WriteRtf(*document));
        }
    }
}

// A letter and a mark read in runs of their own stay two characters through saves, though
// the page's bytes for them together read as one.
TEST(RtfCodePages, ALetterAndAMarkReadApartStayApart)
{
    const struct {
        int Charset;
        const char* Text;
        const char16_t Expected[3];
    } cases[] = {
            {177, "\\'e0{\\'c8}", {0x05D0, 0x05B8, 0}},
            {163, "a{\\'ec}", {'a', 0x0301, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const QString expected = QString::fromUtf16(c.Expected);
        auto document =
                rtftest::Read("{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset" + QByteArray::number(c.Charset) +
                              " Font;}}\\f0 " + QByteArray(c.Text) + "\\par}");
        for (int save = 0; save <= 3; ++save) {
            EXPECT_EQ(document->firstBlock().text().toStdU16String(), expected.toStdU16String()) << save;
            document = rtftest::Read(rtf::WriteRtf(*document));
        }
    }
}

// The EBCDIC pages, of Latin and of the Far East, give control characters for bytes from
// 0x20: they are no text, as the bytes below 0x20 are none, and a save reads back as it was
// written.
TEST(RtfCodePages, EbcdicPagesGiveNoControlCharactersAndSaveAsTheyRead)
{
    QByteArray bytes;
    for (int byte = 0x20; byte <= 0xFF; ++byte)
        bytes += char(byte);
    for (const int codePage : {500, 1047, 1140, 930, 933, 935, 937, 939, 1364, 1390, 1399}) {
        SCOPED_TRACE(codePage);
        auto document = rtftest::Read("{\\rtf1\\ansi\\ansicpg" + QByteArray::number(codePage) +
                                      "{\\fonttbl{\\f0\\fnil\\fcharset1 Font;}}\\f0 \\'c1" + Escaped(bytes) +
                                      "\\'c2\\par}");
        const QString text = document->firstBlock().text();
        // Read in the page: its letters where ASCII has others.
        EXPECT_TRUE(text.startsWith(QLatin1Char('A')) && text.endsWith(QLatin1Char('B')));
        EXPECT_EQ(document->blockCount(), 1);
        for (const QChar c : text)
            EXPECT_TRUE(c.unicode() >= 0x20 || c == QLatin1Char('\t')) << int(c.unicode());
        const QByteArray written = rtf::WriteRtf(*document);
        const auto again = rtftest::Read(written);
        EXPECT_EQ(again->toPlainText().toStdU16String(), document->toPlainText().toStdU16String());
        EXPECT_EQ(rtf::WriteRtf(*again), written);
    }
}
