// The code pages of RTF text: the user-defined ranges of the Far East pages read as the
// private use characters Windows maps them to and are written back as the same bytes;
// control characters are never written as a page's bytes.

#include <gtest/gtest.h>

#include "platform/richedit/codepages.h"

namespace {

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
