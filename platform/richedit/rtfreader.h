#pragma once
// Reads RTF into a QTextDocument: the fonts, sizes, styles, colours, paragraph measures,
// tabs, lists, tables (merged cells too), fields and PNG or JPEG pictures of the subset the
// rich edit writes, and of what word processors commonly write. Unknown control words are
// skipped, as the RTF standard asks. What the editor cannot show is kept byte for byte in
// its place, to be written back: footnotes, headers and footers, annotations, bookmarks,
// fields without a result, other destinations, the settings of later sections and the page
// numbers and dates other readers fill in (on a character that shows nothing), the settings
// of the document and its first section (on the document), words of paragraphs (on them),
// and OLE objects, shapes and pictures we cannot show (on the result they offer readers that
// do not know them). A hard page break and a section's end stay on their paragraph's mark.
// Groups nest as deep as the input goes. Damaged input gives the document read so far,
// never a crash.

#include <QByteArray>
#include <QString>

class QTextCursor;

namespace rtf {

struct ReadOptions {
    // Reads no further than this many bytes (0: all), closing what is open there: the
    // beginning of a long document.
    qsizetype ByteLimit = 0;
    // Whole-document reads drop the paragraph mark after the last paragraph, as the
    // document already ends in one.
    bool WholeDocument = true;
};

struct ReadResult {
    // What was wrong with the input; empty for sound RTF. The document holds what could
    // be read either way.
    QString Damage;
};

// The text begins as RTF does ("{\rtf").
bool LooksLikeRtf(const QByteArray& Data);

// Reads Data at the cursor, replacing its selection. Data must look like RTF.
ReadResult ReadRtf(const QByteArray& Data, QTextCursor& Cursor, const ReadOptions& Options = {});

}  // namespace rtf
