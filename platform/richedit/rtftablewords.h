#pragma once
// The words of a table row's definition beside its cells' edges and merges: the row's own
// (gap, indent, alignment, height, title row, padding, borders) and each cell's (borders
// with their kind, width and colour, padding, vertical alignment, shading). They are kept
// as read, to be written back with the row, and what Qt's tables can show of them is shown.

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QTextTableCellFormat>

#include <functional>
#include <string_view>

namespace rtf {

// A row's own words as read and what the table shows of them.
struct RowWords {
    QByteArray Words;
    Qt::Alignment Alignment = Qt::AlignLeft;
    bool Header = false;  // \trhdr: repeated at the top of each page
    bool operator==(const RowWords&) const = default;
};

// A cell's words as read (before its \cellx) and the cell format that shows them.
struct CellWords {
    QByteArray Words;
    QTextTableCellFormat Look;
    bool operator==(const CellWords&) const = default;
};

// Reads the words of row definitions, one row at a time.
class TableWordReader {
public:
    // The colour of an index of the document's colour table (invalid: none).
    using ColourOf = std::function<QColor(int)>;

    // Takes a word of the row being defined (Row) or of its cell being defined; false when
    // Name is neither's.
    bool Take(std::string_view Name, bool HasParameter, int Value, RowWords& Row, const ColourOf& Colour);
    // The words of the cell whose \cellx came, and none for the next one.
    CellWords TakeCell();
    // \trowd: no cell is being defined.
    void StartRow();

private:
    enum class Side { None, Row, Top, Left, Bottom, Right };
    void ShowBorder(std::string_view Name, bool HasParameter, int Value, const QColor& Colour);

    CellWords FCell;
    // Where the border kind words (\brdr...) that come go.
    Side FSide = Side::None;
};

// A colour word's index is kept as the colour's own value (a document written has a colour
// table of its own): "#rrggbb" after the word. Gives the words with those written as
// indexes of the written table.
QByteArray WordsWithColours(const QByteArray& Kept, const std::function<int(const QColor&)>& IndexOf);

// The key of a row's or cell's kept words in a cell over several (CellRowWords, CellWords):
// columns to the right of and rows below its first.
QString CoveredKey(int Columns, int Rows);

}  // namespace rtf
