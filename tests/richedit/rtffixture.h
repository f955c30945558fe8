#pragma once
// Reading and writing RTF in the tests: documents from bytes, files of the fixtures,
// outside programs run on files.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <memory>

namespace rtftest {

// A document read from Rtf.
std::unique_ptr<QTextDocument> Read(const QByteArray& Rtf);
QByteArray FixtureBytes(const QString& Name);
// Where a test keeps what it wrote: build/artifacts/richedit/.
QString ArtifactPath(const QString& Name);
void WriteFile(const QString& Path, const QByteArray& Bytes);
// Runs Program with Args and returns what it wrote to its standard output; "" when it
// could not run or failed.
QByteArray Run(const QString& Program, const QStringList& Args, int TimeoutMs = 60000);

// Whether LibreOffice is installed.
bool HasLibreOffice();
// Converts Files with LibreOffice in one run, with a profile of its own under Home (runs
// side by side do not meet), into OutDir: Filter as --convert-to takes it
// ("txt:Text (encoded):UTF8", "html").
void ConvertWithLibreOffice(const QString& Home, const QStringList& Files, const QString& Filter,
                            const QString& OutDir);
// The text of a file LibreOffice wrote, without its byte order mark; "" when there is none.
QString ConvertedText(const QString& Path);
// How many pages a PDF file has (as poppler's pdfinfo reads it); 0 when there is none.
int PdfPages(const QString& Pdf);
// Lines of text as compared with what LibreOffice shows: spaces run together, empty lines
// gone (an empty paragraph and the paragraph that stands before a table show alike). A
// line break inside a paragraph starts a line too; a picture and the optional hyphen do not
// show in text; LibreOffice draws a bullet "o" as a white bullet, and shows a DATE field
// as the day it converts the file, not as the result the file keeps.
QStringList ComparableLines(const QStringList& Lines);

}  // namespace rtftest
