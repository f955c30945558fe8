// What we write, LibreOffice shows alike: each written file (of every RTF fixture and of
// generated documents) is converted to text by LibreOffice, and its lines (list items
// with their numbers, table cells one by one) are the lines of our own document.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <random>

#include "platform/richedit/rtfwriter.h"
#include "tests/richedit/rtfdescribe.h"
#include "tests/richedit/rtffixture.h"
#include "tests/richedit/rtfgenerator.h"
#include "tests/support/tempdir.h"

namespace {

TEST(RtfToLibreOffice, EveryWrittenFileShowsOurTextListNumbersAndCells)
{
    if (!rtftest::HasLibreOffice())
        GTEST_SKIP() << "LibreOffice is not installed";
    const TempDir scratch("rtf-libreoffice");
    const QDir home(QString::fromStdString(scratch.Root()));
    std::vector<std::pair<QString, QStringList>> expected;
    const auto keep = [&](const QString& Name, const QByteArray& Rtf) {
        const auto document = rtftest::Read(Rtf);
        const QByteArray written = rtf::WriteRtf(*document);
        rtftest::WriteFile(home.filePath(Name + ".rtf"), written);
        rtftest::WriteFile(rtftest::ArtifactPath("libreoffice-" + Name + ".rtf"), written);
        expected.emplace_back(Name, rtftest::ComparableLines(rtftest::LabelledLines(*document)));
    };
    QDirIterator files(QStringLiteral(TOTAMUND_FIXTURES "/richedit"), {QStringLiteral("*.rtf")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // Those keep what the editor does not show (notes, fields LibreOffice computes):
        // rtf_kept_test compares LibreOffice's reading of them before and after a save.
        if (QFileInfo(path).dir().dirName() == QLatin1String("kept"))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        keep(QFileInfo(path).dir().dirName() + '-' + QFileInfo(path).completeBaseName(), file.readAll());
    }
    std::mt19937 random(1099);
    for (int i = 0; i < 12; ++i)
        keep(QStringLiteral("generated-%1").arg(i), rtftest::GeneratedRtf(random, 25));

    QStringList written;
    for (const auto& [name, lines] : expected)
        written << home.filePath(name + ".rtf");
    rtftest::ConvertWithLibreOffice(home.path(), written, "txt:Text (encoded):UTF8", home.filePath("text"));
    for (const auto& [name, lines] : expected) {
        SCOPED_TRACE(name.toStdString());
        const QString text = rtftest::ConvertedText(home.filePath("text/" + name + ".txt"));
        ASSERT_FALSE(text.isEmpty()) << "LibreOffice wrote no text";
        EXPECT_EQ(rtftest::ComparableLines(text.split('\n')).join('\n').toStdString(),
                  lines.join('\n').toStdString());
    }
}

}  // namespace
