/*
 * Renders a read QTextDocument as text for tests to compare. Describe writes the document
 * settings, then a line for each cell and paragraph, indented two spaces per table depth, and a
 * line for each fragment with its character format. LabelledLines gives each paragraph's plain
 * text, prefixed with its list label when it is in a list. Both walk the document through Walker,
 * which hands each block and each cell to callbacks in reading order. List labels come from one
 * rtf::ListNumbering per call, so they depend on the order in which paragraphs are visited.
 */
#include "tests/richedit/rtfdescribe.h"

#include <QCryptographicHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <functional>

#include "platform/richedit/rtfformat.h"

namespace rtftest {

// Selects from the cell's first to its last cursor position and returns that selection as plain
// text, so a cell holding several paragraphs gives one string.
QString CellText(const QTextTable& Table, int Row, int Column)
{
    const QTextTableCell cell = Table.cellAt(Row, Column);
    QTextCursor range = cell.firstCursorPosition();
    range.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return range.selection().toPlainText();
}

namespace {

// Shortens binary data such as kept groups and pictures to the first 12 hex digits of its MD5, so
// descriptions stay short yet change when the bytes do.
QString Hash(const QByteArray& Bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(Bytes, QCryptographicHash::Md5).toHex().left(12));
}

QString CharacterFormat(const QTextCharFormat& F)
{
    // The fixed fields always appear, empty where a flag is off, so each one keeps its position.
    // The optional ones below are appended only when their property is present.
    QStringList parts {F.fontFamilies().toStringList().join('|'),
                       QString::number(F.fontPointSize()),
                       QString::number(F.fontWeight()),
                       F.fontItalic() ? "i" : "",
                       F.fontUnderline() ? "u" : "",
                       F.fontStrikeOut() ? "s" : "",
                       QString::number(F.verticalAlignment()),
                       QString::number(F.fontCapitalization()),
                       F.boolProperty(rtf::HiddenText) ? "hidden" : "",
                       QString::number(F.intProperty(rtf::FontCharset))};
    if (F.boolProperty(rtf::SymbolUnicodeText))
        parts << "unicode form";
    if (F.hasProperty(QTextFormat::ForegroundBrush))
        parts << "fg" + F.foreground().color().name();
    if (F.hasProperty(QTextFormat::BackgroundBrush))
        parts << "bg" + F.background().color().name();
    if (F.isAnchor())
        parts << "href=" + F.anchorHref();
    if (F.hasProperty(rtf::FieldInstruction))
        parts << "field=" + F.stringProperty(rtf::FieldInstruction);
    if (F.hasProperty(rtf::FieldOuterInstructions))
        parts << "in fields=" + F.property(rtf::FieldOuterInstructions).toStringList().join('|');
    if (F.hasProperty(rtf::KeptGroup))
        parts << "kept=" + Hash(F.property(rtf::KeptGroup).toByteArray());
    if (F.isImageFormat())
        parts << QStringLiteral("picture %1x%2 %3")
                         .arg(F.toImageFormat().width())
                         .arg(F.toImageFormat().height())
                         .arg(Hash(F.property(rtf::PictureData).toByteArray()));
    return parts.join(',');
}

QString ParagraphFormat(const QTextBlockFormat& F)
{
    // Only the horizontal alignment bits are kept. The integer properties that follow read as 0
    // when absent, so an unset indent and a zero indent print alike.
    QStringList parts {QString::number(F.alignment() & Qt::AlignHorizontal_Mask)};
    for (const int property : {rtf::LeftIndent, rtf::RightIndent, rtf::FirstLineIndent, rtf::SpaceBefore,
                               rtf::SpaceAfter, rtf::LineSpacing, rtf::LineSpacingMultiple})
        parts << QString::number(F.intProperty(property));
    // Each tab stop is printed as "tab" followed by its position, for example "tab720".
    for (const int tab : rtf::TabStopTwips(F))
        parts << "tab" + QString::number(tab);
    if (F.pageBreakPolicy() != QTextFormat::PageBreak_Auto)
        parts << "page break " + QString::number(F.pageBreakPolicy());
    if (F.boolProperty(rtf::EndsSection))
        parts << "ends section";
    if (F.hasProperty(rtf::KeptParagraphWords))
        parts << "kept " + QString::fromLatin1(F.property(rtf::KeptParagraphWords).toByteArray());
    return parts.join(',');
}

// Characters below code 9 become the digits '0' to '8', so code 2 becomes '2'. This lets control
// characters in a list level's text print readably.
QString Visible(QString Text)
{
    for (QChar& c : Text)
        if (c.unicode() < 9)
            c = QChar('0' + c.unicode());
    return Text;
}

// Walks the document in reading order, tables cell by cell.
class Walker {
public:
    std::function<void(const QTextBlock&, int Depth)> OnBlock;
    std::function<void(const QTextTable&, int Row, int Column, int Depth)> OnCell;

    // Non-table frames are walked at the same depth. Tables are visited row by row, then column by
    // column. Plain blocks go to OnBlock.
    void Frame(QTextFrame::iterator Begin, const QTextFrame::iterator& End, int Depth)
    {
        for (auto it = Begin; it != End; ++it) {
            if (QTextFrame* frame = it.currentFrame()) {
                auto* table = qobject_cast<QTextTable*>(frame);
                if (!table) {
                    Frame(frame->begin(), frame->end(), Depth);
                    continue;
                }
                for (int row = 0; row < table->rows(); ++row)
                    for (int column = 0; column < table->columns(); ++column) {
                        const QTextTableCell cell = table->cellAt(row, column);
                        if (cell.row() != row || cell.column() != column)
                            continue;  // merged into the cell before or above
                        // OnCell runs before the cell's contents, with Depth + 1, so a cell and
                        // its paragraphs indent one step deeper than the table's surroundings.
                        if (OnCell)
                            OnCell(*table, row, column, Depth + 1);
                        Frame(cell.begin(), cell.end(), Depth + 1);
                    }
            } else if (OnBlock)
                OnBlock(it.currentBlock(), Depth);
        }
    }
};

}  // namespace

QString Describe(const QTextDocument& Document)
{
    // The settings line always comes first: the raw settings bytes, read as Latin-1.
    QString out = "settings " +
                  QString::fromLatin1(
                          Document.rootFrame()->frameFormat().property(rtf::DocumentSettings).toByteArray()) +
                  '\n';
    rtf::ListNumbering numbering;
    Walker walker;
    walker.OnCell = [&](const QTextTable& Table, int Row, int Column, int Depth) {
        const QTextCharFormat cell = Table.cellAt(Row, Column).format();
        const QTextTableCell spanning = Table.cellAt(Row, Column);
        QString merged;
        // A span is printed only when it is larger than one cell. The cell's merged edges are then
        // appended one by one.
        if (spanning.rowSpan() > 1 || spanning.columnSpan() > 1)
            merged = QStringLiteral(" spans %1x%2").arg(spanning.rowSpan()).arg(spanning.columnSpan());
        for (const int edge : cell.property(rtf::CellMergedEdges).value<QList<int>>())
            merged += QStringLiteral(" %1").arg(edge);
        // For a cell at depth 1, row 0, column 1 of a 2x2 table with right edge 2000, this gives "
        // cell 0,1 of 2x2 edge 2000". " padding" is added when that flag is set, followed by the
        // merge text.
        out += QStringLiteral("%1cell %2,%3 of %4x%5 edge %6%7%8\n")
                       .arg(QString(Depth * 2, ' '))
                       .arg(Row)
                       .arg(Column)
                       .arg(Table.rows())
                       .arg(Table.columns())
                       .arg(cell.intProperty(rtf::CellRightEdge))
                       .arg(cell.boolProperty(rtf::CellPadding) ? " padding" : "", merged);
    };
    walker.OnBlock = [&](const QTextBlock& Block, int Depth) {
        out += QString(Depth * 2, ' ') + "P " + ParagraphFormat(Block.blockFormat());
        if (const QTextList* list = Block.textList()) {
            const rtf::ListLevelDefinition level = rtf::ListLevelOf(list->format());
            const int identity = list->format().intProperty(rtf::ListIdentity);
            // Next is called once for each list paragraph in walk order, so each label advances
            // the count for its list identity and level.
            out += QStringLiteral(" list %1 level %2 style %3 from %4 text '%5' font '%6' label '%7'")
                           .arg(identity)
                           .arg(level.Level)
                           .arg(level.Style)
                           .arg(level.StartAt)
                           .arg(Visible(level.Text), level.Font, numbering.Next(identity, level));
        }
        out += '\n';
        // Each fragment is indented one step deeper than its paragraph, with its text in brackets
        // and then its character format.
        for (auto it = Block.begin(); !it.atEnd(); ++it)
            out += QString(Depth * 2 + 2, ' ') + '[' + it.fragment().text() + "] " +
                   CharacterFormat(it.fragment().charFormat()) + '\n';
    };
    walker.Frame(Document.rootFrame()->begin(), Document.rootFrame()->end(), 0);
    return out;
}

QStringList LabelledLines(const QTextDocument& Document)
{
    QStringList lines;
    rtf::ListNumbering numbering;
    Walker walker;
    // Depth is ignored here, so paragraphs inside tables appear in the flat list in reading order.
    walker.OnBlock = [&](const QTextBlock& Block, int) {
        QString line = Block.text();
        if (const QTextList* list = Block.textList()) {
            const rtf::ListLevelDefinition level = rtf::ListLevelOf(list->format());
            const QString label = numbering.Next(list->format().intProperty(rtf::ListIdentity), level);
            line = label + ' ' + line;
        }
        lines << line;
    };
    walker.Frame(Document.rootFrame()->begin(), Document.rootFrame()->end(), 0);
    return lines;
}

}  // namespace rtftest
