/*
 * Implements the RTF test helpers. Read feeds bytes through rtf::ReadRtf into a new document. The
 * fixture and artifact helpers join names to directories fixed at build time. Run drives outside
 * programs such as LibreOffice and pdfinfo, and any failure comes back as an empty result.
 * ComparableLines brings both sides of a comparison to the same plain lines, and a global gtest
 * environment makes the Qt application before the tests run.
 */
#include "tests/richedit/rtffixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextCursor>

#include "platform/richedit/rtfreader.h"

namespace rtftest {

std::unique_ptr<QTextDocument> Read(const QByteArray& Rtf)
{
    auto document = std::make_unique<QTextDocument>();
    // The cursor starts at the start of the empty document, so what ReadRtf inserts becomes the
    // whole document.
    QTextCursor cursor(document.get());
    rtf::ReadRtf(Rtf, cursor);
    return document;
}

QByteArray FixtureBytes(const QString& Name)
{
    QFile file(QStringLiteral(TOTAMUND_FIXTURES "/richedit/") + Name);
    // A fixture that is missing or cannot be opened gives empty bytes rather than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString ArtifactPath(const QString& Name)
{
    const QString dir = QStringLiteral(TOTAMUND_ARTIFACT_DIR "/richedit");
    // Called on every use so that no test has to make the directory first.
    QDir().mkpath(dir);
    return dir + '/' + Name;
}

void WriteFile(const QString& Path, const QByteArray& Bytes)
{
    QFile file(Path);
    // When the file cannot be opened nothing is written, and no error reaches the caller.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(Bytes);
}

QByteArray Run(const QString& Program, const QStringList& Args, int TimeoutMs)
{
    QProcess process;
    process.start(Program, Args);
    // A timeout, a crash or a nonzero exit code all give empty bytes; the kill and the second wait
    // make sure the program has ended before the QProcess is destroyed.
    if (!process.waitForFinished(TimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

bool HasLibreOffice() { return !QStandardPaths::findExecutable("soffice").isEmpty(); }

void ConvertWithLibreOffice(const QString& Home, const QStringList& Files, const QString& Filter,
                            const QString& OutDir)
{
    // The profile is passed as a file URL under Home, so runs with different Home directories
    // never share a LibreOffice profile.
    QStringList args = {"-env:UserInstallation=file://" + Home + "/libreoffice-profile",
                        "--headless",
                        "--convert-to",
                        Filter,
                        "--outdir",
                        OutDir};
    // Allows five minutes for a whole batch; the output is dropped, and callers look for the
    // converted files in OutDir.
    Run("soffice", args + Files, 300000);
}

QString ConvertedText(const QString& Path)
{
    QFile converted(Path);
    if (!converted.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(converted.readAll());
    // U+FEFF at the start is a byte order mark, not text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

int PdfPages(const QString& Pdf)
{
    // A line "Pages:   3" gives 3 from what follows the first colon; when pdfinfo fails, Run gives
    // empty output, no line matches and the result is 0.
    for (const QString& line : QString::fromUtf8(Run("pdfinfo", {Pdf})).split('\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.section(':', 1).trimmed().toInt();
    return 0;
}

QStringList ComparableLines(const QStringList& Lines)
{
    // A date such as 3/14/2021 becomes "<date>" on both sides.
    static const QRegularExpression date(QStringLiteral("\\b\\d{1,2}/\\d{1,2}/\\d{4}\\b"));
    QStringList out;
    // Joining and then splitting on line feed and U+2028 gives each line break inside a paragraph
    // its own line.
    for (QString text : Lines.join('\n').split(QRegularExpression(QStringLiteral("[\n\u2028]")))) {
        text.replace(date, QStringLiteral("<date>"));
        // U+00AD is the soft hyphen.
        text.remove(QChar(0x00AD));
        text.remove(QChar(QChar::ObjectReplacementCharacter));
        text = text.simplified();
        // U+25E6 is the white bullet.
        if (text.startsWith(QChar(0x25E6)))
            text[0] = 'o';
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

}  // namespace rtftest

#include <gtest/gtest.h>

#include "platform/vcl/qt/qapp.h"

namespace {

// Fonts and pictures need the application object.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { EnsureQApplication(); }
};
// Registered while statics are initialised, before main runs the tests; gtest takes ownership of
// the environment.
[[maybe_unused]] ::testing::Environment* const Qt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
