/*
 * Sorts each word of a row definition into the row's kept words or the current cell's, and turns
 * the words Qt can show into a row alignment, a title-row flag and a cell format. Take is called
 * once for each word, in order. FSide is set by a side word such as \clbrdrt or a \trbrdr word,
 * and it sends the \brdr words that follow to that side until some other word ends the run.
 * TakeCell hands over a cell's words at its \cellx, and StartRow clears this state at \trowd.
 * WordsWithColours later turns the kept "#rrggbb" colours into indexes of the colour table being
 * written.
 */
#include "platform/richedit/rtftablewords.h"

#include <QTextFrameFormat>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/richedit/rtfformat.h"

namespace rtf {

namespace {

// substr clamps the count to Name's length, so a name shorter than Prefix simply compares unequal.
bool StartsWith(std::string_view Name, std::string_view Prefix)
{
    return Name.substr(0, Prefix.size()) == Prefix;
}

// Words that name an index of the colour table.
bool IsColourWord(std::string_view Name)
{
    static constexpr std::array<std::string_view, 5> words {"brdrcf", "clcbpat", "clcfpat", "trcbpat",
                                                            "trcfpat"};
    for (const std::string_view word : words)
        if (Name == word)
            return true;
    return false;
}

// Gives the word as it appears in the data, so "brdrs" becomes "\brdrs"; Take appends any
// parameter.
QByteArray Spelled(std::string_view Name)
{
    return '\\' + QByteArray(Name.data(), static_cast<qsizetype>(Name.size()));
}

// What Qt draws for a border kind; false for words that are no kind.
bool BorderStyleOf(std::string_view Name, QTextFrameFormat::BorderStyle& Style)
{
    // Style is left untouched whenever false is returned.
    if (Name == "brdrs" || Name == "brdrth" || Name == "brdrsh" || Name == "brdrhair")
        Style = QTextFrameFormat::BorderStyle_Solid;
    else if (Name == "brdrdb" || Name == "brdrtriple")
        Style = QTextFrameFormat::BorderStyle_Double;
    else if (Name == "brdrdot")
        Style = QTextFrameFormat::BorderStyle_Dotted;
    else if (Name == "brdrdash" || Name == "brdrdashsm" || Name == "brdrdashd")
        Style = QTextFrameFormat::BorderStyle_Dashed;
    else if (Name == "brdrdashdd")
        Style = QTextFrameFormat::BorderStyle_DotDotDash;
    else if (Name == "brdrnone" || Name == "brdrnil")
        Style = QTextFrameFormat::BorderStyle_None;
    else
        return false;
    return true;
}

}  // namespace

bool TableWordReader::Take(std::string_view Name, bool HasParameter, int Value, RowWords& Row,
                           const ColourOf& Colour)
{
    const bool rowWord = StartsWith(Name, "tr") || StartsWith(Name, "tbl");
    const bool cellWord = StartsWith(Name, "cl");
    // \brdr words and \brsp are taken only after a side word has set FSide; with no side set they
    // are refused.
    const bool borderWord = (StartsWith(Name, "brdr") || Name == "brsp") && FSide != Side::None;
    if (!rowWord && !cellWord && !borderWord)
        return false;
    QByteArray spelled = Spelled(Name);
    // A colour word keeps the colour itself, so \clcbpat2 with index 2 red is kept as
    // "\clcbpat#ff0000"; an index with no valid colour keeps its number.
    const QColor colour = IsColourWord(Name) && HasParameter ? Colour(Value) : QColor();
    if (colour.isValid())
        spelled += '#' + colour.name().mid(1).toLatin1();
    else if (HasParameter)
        spelled += QByteArray::number(Value);
    // The test for borderWord used FSide as it was before this word, so any word that is neither a
    // side word nor a \brdr word ends the run; a \brdrs after \clvertalc is then refused.
    if (StartsWith(Name, "trbrdr"))
        FSide = Side::Row;
    else if (Name == "clbrdrt")
        FSide = Side::Top;
    else if (Name == "clbrdrl")
        FSide = Side::Left;
    else if (Name == "clbrdrb")
        FSide = Side::Bottom;
    else if (Name == "clbrdrr")
        FSide = Side::Right;
    else if (!borderWord)
        FSide = Side::None;
    // Row words and the borders following a \trbrdr word go with the row. The kept text stops
    // growing once it holds 4096 bytes, but alignment and title row are still taken.
    if (rowWord || FSide == Side::Row) {
        if (Row.Words.size() < 4096)
            Row.Words += spelled;
        if (Name == "trqc")
            Row.Alignment = Qt::AlignHCenter;
        else if (Name == "trqr")
            Row.Alignment = Qt::AlignRight;
        else if (Name == "trql")
            Row.Alignment = Qt::AlignLeft;
        else if (Name == "trhdr")
            Row.Header = true;
        return true;
    }
    // Every other word belongs to the cell being defined, up to its \cellx.
    if (FCell.Words.size() < 4096)
        FCell.Words += spelled;
    if (borderWord)
        ShowBorder(Name, HasParameter, Value, colour);
    else if (Name == "clvertalt")
        FCell.Look.setVerticalAlignment(QTextCharFormat::AlignTop);
    else if (Name == "clvertalc")
        FCell.Look.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    else if (Name == "clvertalb")
        FCell.Look.setVerticalAlignment(QTextCharFormat::AlignBottom);
    else if (Name == "clcbpat" && colour.isValid())
        FCell.Look.setBackground(colour);
    return true;
}

void TableWordReader::ShowBorder(std::string_view Name, bool HasParameter, int Value, const QColor& Colour)
{
    // Width, Style and Brush are the setters for one side of the cell format, called through
    // member pointers so that one lambda serves all four sides.
    const auto set = [&](auto Width, auto Style, auto Brush) {
        QTextFrameFormat::BorderStyle style;
        // A kind word resets the width to one pixel (zero for none), so \brdrw counts only when it
        // follows the kind; \brdrw itself is floored at one pixel.
        if (BorderStyleOf(Name, style)) {
            // A pixel wide until a width follows.
            (FCell.Look.*Style)(style);
            (FCell.Look.*Width)(style == QTextFrameFormat::BorderStyle_None ? 0.0 : 1.0);
        } else if (Name == "brdrw" && HasParameter)
            (FCell.Look.*Width)(std::max(TwipsToPixels(Value), 1.0));
        else if (Name == "brdrcf" && Colour.isValid())
            (FCell.Look.*Brush)(Colour);
    };
    // Row and None have no cell side to draw; Take routes row borders away before calling this.
    switch (FSide) {
    case Side::Top:
        set(&QTextTableCellFormat::setTopBorder, &QTextTableCellFormat::setTopBorderStyle,
            &QTextTableCellFormat::setTopBorderBrush);
        break;
    case Side::Left:
        set(&QTextTableCellFormat::setLeftBorder, &QTextTableCellFormat::setLeftBorderStyle,
            &QTextTableCellFormat::setLeftBorderBrush);
        break;
    case Side::Bottom:
        set(&QTextTableCellFormat::setBottomBorder, &QTextTableCellFormat::setBottomBorderStyle,
            &QTextTableCellFormat::setBottomBorderBrush);
        break;
    case Side::Right:
        set(&QTextTableCellFormat::setRightBorder, &QTextTableCellFormat::setRightBorderStyle,
            &QTextTableCellFormat::setRightBorderBrush);
        break;
    default: break;
    }
}

// Clearing the side stops \brdr words that come after \cellx from being applied to the next cell.
CellWords TableWordReader::TakeCell()
{
    FSide = Side::None;
    return std::exchange(FCell, CellWords {});
}

void TableWordReader::StartRow()
{
    FSide = Side::None;
    FCell = {};
}

QByteArray WordsWithColours(const QByteArray& Kept, const std::function<int(const QColor&)>& IndexOf)
{
    QByteArray out;
    qsizetype from = 0;
    // Each '#' starts seven bytes, '#' plus six hex digits; with IndexOf giving 3,
    // "\brdrcf#00ff00\brdrs" becomes "\brdrcf3\brdrs".
    for (qsizetype at = Kept.indexOf('#'); at >= 0; at = Kept.indexOf('#', from)) {
        out += Kept.mid(from, at - from);
        const QColor colour(QString::fromLatin1('#' + Kept.mid(at + 1, 6)));
        // Digits that make no valid colour are written as index 0.
        out += QByteArray::number(colour.isValid() ? IndexOf(colour) : 0);
        from = at + 7;
    }
    return out + Kept.mid(from);
}

// Columns come first: a cell two to the right of and one row below the merge's first cell has the
// key "2,1".
QString CoveredKey(int Columns, int Rows) { return QStringLiteral("%1,%2").arg(Columns).arg(Rows); }

}  // namespace rtf
