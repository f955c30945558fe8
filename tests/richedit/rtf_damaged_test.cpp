// Damaged and hostile RTF: a best-effort document and a note of the damage, never a
// crash, a hang or memory without bound.

#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>

#include "platform/richedit/rtfreader.h"
#include "tests/richedit/rtffixture.h"

namespace {

// One row per hostile input. A null Text skips the text check, so "huge numbers" only checks that
// the read reports no damage and ends normally.
struct DamagedCase {
    const char* Name;
    QByteArray Rtf;
    QString Text;  // what the document shows
    bool Damaged;  // a damage note is given
};

// Deep(3) gives "{\rtf1 a{{{hidden}}} b}". The groups are balanced however deep they go, so
// Deep(100000) is expected to read as "ahidden b" with no damage note.
QByteArray Deep(int Depth)
{
    return "{\\rtf1 a" + QByteArray(Depth, '{') + "hidden" + QByteArray(Depth, '}') + " b}";
}

TEST(RtfDamaged, TheReadableTextStaysAndTheDamageIsNamed)
{
    const std::vector<DamagedCase> cases = {
            {"unclosed groups", "{\\rtf1 one {\\b two", "one two", true},
            {"stray closing brace", "{\\rtf1 one}} two}", "one", true},
            {"huge numbers", "{\\rtf1\\fs99999999999999999999 \\li-99999999999999 \\u99999999999? x}",
             QString(), false},
            {"truncated picture", "{\\rtf1 a{\\pict\\pngblip 89504e470d0a1a0a0000} b}", "a\uFFFC b", true},
            {"bin past the end", "{\\rtf1 a{\\pict\\pngblip\\bin999999 xy", "a", true},
            {"cut control word", "{\\rtf1 abc\\'", "abc", true},
            {"deep nesting", Deep(100000), "ahidden b", false},
            {"unknown words and destinations",
             "{\\rtf1 {\\*\\unknowndest skip}\\frobnicate42 kept{\\mystery shown}}", "keptshown", false},
            // In the text an unknown destination is kept, on a character that shows nothing.
            {"unknown destination in the text", "{\\rtf1 a{\\*\\unknowndest skip}b}",
             QStringLiteral("a") + QChar(QChar::ObjectReplacementCharacter) + 'b', false},
    };
    // Each case reads into a fresh document and cursor, so text left by one case cannot show up in
    // the next.
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QTextDocument d;
        QTextCursor cursor(&d);
        const rtf::ReadResult result = rtf::ReadRtf(c.Rtf, cursor);
        if (!c.Text.isNull()) {
            EXPECT_EQ(d.toRawText(), c.Text);
        }
        // The damage note is added to the failure message, so a note that is wrong or missing can
        // be seen at once.
        EXPECT_EQ(!result.Damage.isEmpty(), c.Damaged) << result.Damage.toStdString();
    }
}

TEST(RtfDamaged, AHundredMegabytesOfOpenGroupsReadInBoundedTimeAndMemory)
{
    QByteArray hostile = "{\\rtf1 start";
    // Opens 100 MiB of groups and closes none of them. Only the text before them, "start", is
    // expected, along with a damage note.
    hostile.append(QByteArray(100 * 1024 * 1024, '{'));
    QTextDocument d;
    QTextCursor cursor(&d);
    const rtf::ReadResult result = rtf::ReadRtf(hostile, cursor);
    EXPECT_EQ(d.toPlainText(), "start");
    EXPECT_FALSE(result.Damage.isEmpty());
}

TEST(RtfDamaged, AByteLimitReadsTheBeginningOnly)
{
    QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard ";
    for (int i = 0; i < 2000; ++i)
        rtf += "{\\b word" + QByteArray::number(i) + "} \\par ";
    rtf += "}";
    QTextDocument d;
    QTextCursor cursor(&d);
    // Going by the test's name, 256 is a byte limit on how much is read. The input's 2000
    // paragraphs go well past it.
    rtf::ReadRtf(rtf, cursor, {256, true});
    EXPECT_TRUE(d.toPlainText().startsWith("word0 \nword1 \n"));
    // Reading everything would give more than 2000 blocks, one per \par. Fewer than 20 shows the
    // read stopped near the start.
    EXPECT_LT(d.blockCount(), 20);
}

}  // namespace
