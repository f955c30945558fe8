// What we write, LibreOffice shows alike: each written file (of every RTF fixture and of
// generated documents) is converted to text by LibreOffice, and its lines (list items
// with their numbers, table cells one by one) are the lines of our own document; and
// LibreOffice lays each fixture out on as many pages after our save as before it.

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

TEST(RtfToLibreOffice, EveryWrittenFileShowsOurTextListNumbersCellsAndPages)
{
    if (!rtftest::HasLibreOffice())
        GTEST_SKIP() << "LibreOffice is not installed";
    const TempDir scratch("rtf-libreoffice");
    const QDir home(QString::fromStdString(scratch.Root()));
    std::vector<std::pair<QString, QStringList>> expected;
    QStringList fixtures;  // the originals of the fixtures, as original-<name>.rtf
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
        const QString name = QFileInfo(path).dir().dirName() + '-' + QFileInfo(path).completeBaseName();
        const QByteArray original = file.readAll();
        keep(name, original);
        rtftest::WriteFile(home.filePath("original-" + name + ".rtf"), original);
        fixtures << name;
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

    QStringList drawn;
    for (const QString& name : fixtures)
        drawn << home.filePath(name + ".rtf") << home.filePath("original-" + name + ".rtf");
    rtftest::ConvertWithLibreOffice(home.path(), drawn, "pdf", home.filePath("pdf"));
    for (const QString& name : fixtures) {
        SCOPED_TRACE(name.toStdString());
        const int pages = rtftest::PdfPages(home.filePath("pdf/original-" + name + ".pdf"));
        ASSERT_GT(pages, 0) << "LibreOffice drew no PDF";
        EXPECT_EQ(rtftest::PdfPages(home.filePath("pdf/" + name + ".pdf")), pages);
    }
}

}  // namespace
