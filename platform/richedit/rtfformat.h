#pragma once
// How rich text keeps what RTF says in a QTextDocument: paragraph measures stay in twips
// in user properties (so they come back exactly as they were read), and the layout
// values Qt draws with are derived from them.

#include <QHash>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextListFormat>
#include <QVector>

#include <array>
#include <limits>

namespace rtf {

constexpr int TwipsPerInch = 1440;
// Layout pixels: the document is laid out at 96 dots per inch.
constexpr double TwipsPerPixel = 15.0;

// Paragraph properties, in twips unless said otherwise.
enum BlockProperty {
    LeftIndent = QTextFormat::UserProperty + 1,  // \li: every line
    RightIndent,                                 // \ri
    FirstLineIndent,                             // \fi: the first line, from LeftIndent
    SpaceBefore,                                 // \sb
    SpaceAfter,                                  // \sa
    LineSpacing,                                 // \sl: > 0 at least, < 0 exactly, 0 single
    LineSpacingMultiple,                         // \slmult: 1 when LineSpacing is 240ths of a line
    TabStops,                                    // \tx: QVector<int> in twips, ascending
    // Words of the paragraph the editor has no use for (\keepn, \widctlpar), as read
    // (QByteArray). (A page break before it, \pagebb, is Qt's page break policy.)
    KeptParagraphWords,
    // The paragraph's mark ends a section (\sect). (A hard page break, \page, after it is
    // Qt's page break policy.)
    EndsSection,
};

// Character properties.
enum CharProperty {
    FontCharset = QTextFormat::UserProperty + 20,  // the font's \fcharset
    // A group kept byte for byte (an OLE object, a picture kind we cannot show): the
    // characters carrying it stand for it, and the writer writes the group in their place
    // (an object whose result is tables carries it on their table formats).
    KeptGroup,
    KeptGroupId,
    // The fonts the kept group names, as the table it was read with has them: a
    // QVariantList of [number, family, charset], and [number, family, charset, true] for
    // the default font where the group goes back to it.
    KeptGroupFonts,
    PictureData,  // the picture's file bytes as read (QByteArray)
    PictureKind,  // "pngblip" or "jpegblip"
    // The characters of a field's result: its instruction as read, and which field they
    // belong to (fields side by side stay apart). An instruction that holds fields is its
    // group's RTF, as Latin-1 after RawInstructionMark.
    FieldInstruction,
    FieldId,
    // The fields whose results hold that field, outermost first: their ids (QList<int>) and
    // instructions (QStringList).
    FieldOuterIds,
    FieldOuterInstructions,
    // Hidden text (\v): kept and written as hidden, though the editor shows it.
    HiddenText,
    // Text in a symbol font the file gave in its Unicode form (\u): written so again, with
    // the font's byte as the fallback (other readers take a bare byte as the font's own
    // private use character).
    SymbolUnicodeText,
    // On the characters of an object's result kept as read: the format around the object
    // (QTextFormat), written before its group (its first characters may be in another).
    KeptGroupAround,
    // On a character of a symbol font given in its Unicode form: the byte the file gave for
    // readers without Unicode (int), written with it again.
    SymbolFallbackByte,
};

constexpr QChar RawInstructionMark(1);
// Font numbers above this in a kept group are not kept (the table would grow without need).
constexpr int MaxKeptFontNumber = 4095;

// A list level, on the QTextListFormat of the items at that level. Lists of one identity
// count on through all their levels: a deeper level starts again after each item above it.
enum ListProperty {
    ListIdentity = QTextFormat::UserProperty + 40,  // > 0; the order in which lists first appear
    ListLevel,                                      // 0 to 8
    ListNumberStyle,                                // ListStyles below
    ListStartAt,
    // The label: QChar(0) to QChar(8) stand for the numbers of those levels.
    ListLevelText,
    ListLevelFont,         // the label's font family, when it has one of its own
    ListLevelFontCharset,  // and that font's charset
    // How each level of the list numbers (QList<int> of ListStyles), for the labels that
    // show the numbers of the levels above.
    ListLevelStyles,
};

// How a list level numbers its items.
enum ListStyles {
    NumberDecimal = 0,
    NumberUpperRoman = 1,
    NumberLowerRoman = 2,
    NumberUpperLetter = 3,
    NumberLowerLetter = 4,
    NumberBullet = 23,
    NumberNone = 255,
};

// The document's own settings, on its root frame.
enum DocumentProperty {
    // The settings of the document and its first section the editor has no use for (how
    // notes number, the page, its margins and numbers): their words as read (QByteArray).
    DocumentSettings = QTextFormat::UserProperty + 80,
};

// A table cell: the right edge it had in its row (\cellx, twips from the row's left), or
// that the row had no such cell (the table is as wide as its widest row).
enum CellProperty {
    CellRightEdge = QTextFormat::UserProperty + 60,
    CellPadding,
    // A cell merged with those beside it: the right edge of each column it spans
    // (QList<int>), as its row had them.
    CellMergedEdges,
    // A cell that starts (1) or goes on with (2) a merge with the cells below it.
    CellVerticalMerge,
    // A cell merged with those below it: the right edges the rows it covers gave it, a row
    // after the other (QList<int>, as many a row as columns it spans).
    CellCoveredEdges,
    // On the paragraphs of a merged cell that a cell the merge covers held: that cell, as a
    // QPoint of columns to the right and rows down from the merged cell's first.
    CellCoveredAt,
    // On the cells of a row whose definition before its cells gave other right edges (or
    // none, or more) than its cells have: those (QList<int>), written there again; keyed by
    // the row's number below the cell's first (QVariantMap), as a merge may cover the row.
    CellRowDefinedAtOpen,
    // A merged cell that is one cell of its row, over columns of the rows above: written as
    // one, at the right edge of the last.
    CellSpansColumns,
    // The words of the cell's definition beside its edge and merges (QByteArray, see
    // rtftablewords.h), keyed by CoveredKey: those of the cells a merge covers are the
    // merged cell's.
    CellKeptWords,
    // On a row's first cell: the words of the row's own definition, keyed by CoveredKey(0,
    // rows below the cell's first); a row without them was not read and is written as new.
    CellRowKeptWords,
};
// The width of a cell whose row does not say.
constexpr int DefaultCellTwips = 1800;
// The right edge of a cell of no width of its own after one ending at Edge (at most the
// furthest edge a file can give).
constexpr int NextCellEdge(int Edge)
{
    return Edge > std::numeric_limits<int>::max() - DefaultCellTwips ? std::numeric_limits<int>::max()
                                                                     : Edge + DefaultCellTwips;
}

// The target of a HYPERLINK field's instruction ("#name" for a place in the document);
// empty for other fields.
QString HyperlinkTarget(const QString& Instruction);

// What a list level says, from its format; lists made in the editor get the defaults of
// their Qt style.
struct ListLevelDefinition {
    int Level = 0;
    int Style = NumberBullet;
    int StartAt = 1;
    // As the level's font has it (a symbol font's bullet is its own character).
    QString Text;
    QString Font;
    int FontCharset = 0;
    QList<int> LevelStyles;
};
// Text in a symbol font as it shows: its bullets are the bullet character.
QString FromSymbolFont(QString Text);
// The most characters a level's text has: its length is written in one byte.
constexpr qsizetype MaxLevelTextLength = 255;
ListLevelDefinition ListLevelOf(const QTextListFormat& Format);
// The Qt format that shows a level as it numbers.
QTextListFormat ListFormatOf(const ListLevelDefinition& Level, int Identity);

// Counts list items in document order and gives each its label ("10.", "(b)", "1.2").
class ListNumbering {
public:
    QString Next(qint64 List, const ListLevelDefinition& Level);

private:
    struct Counters {
        std::array<int, 9> Number {};
        std::array<bool, 9> Started {};
        std::array<int, 9> Style {};
    };
    QHash<qint64, Counters> FLists;
};

inline int Twips(const QTextFormat& Format, int Property) { return Format.intProperty(Property); }
inline double TwipsToPixels(int Twips) { return Twips / TwipsPerPixel; }

// The tab stops of a paragraph, in twips.
QVector<int> TabStopTwips(const QTextBlockFormat& Format);

// Sets the twips properties that Values holds and derives Qt's layout values from all of
// the paragraph's twips.
void SetParagraphTwips(QTextBlockFormat& Format, int Property, int Value);
void SetTabStopTwips(QTextBlockFormat& Format, const QVector<int>& Twips);
void ApplyLayout(QTextBlockFormat& Format);

}  // namespace rtf
