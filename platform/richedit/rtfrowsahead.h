#pragma once
// How many rows of an outer table the data holds ahead of the reader, found before they are
// read so that the table is made as large as it will be: Qt adds rows to a table at a cost
// that grows with the table, and makes a table of any size at once.

#include <QByteArrayView>

#include <vector>

namespace rtf {

// What a group open where the count begins says of its paragraphs: whether they are in a
// table (\intbl, \itap), and whether a row was defined (\cellx) since the last row ended, which
// puts them in the table too. Count alike groups nest in each other.
struct TableGroup {
    bool InTable = false;
    bool RowDefined = false;
    size_t Count = 1;
};

// The rows of the outer table that end (\row) in Data from From on before anything that could
// end the table: text, a paragraph mark or a group to keep outside a table paragraph, binary
// data, the end of the outermost group. Groups: those open at From, outermost first. The count
// may fall short of the rows read, as it stops at what it cannot judge; it exceeds them only
// where a row holds no cells, or a group it reads as text (a picture, a header) is none.
int OuterRowsAhead(QByteArrayView Data, qsizetype From, const std::vector<TableGroup>& Groups);

}  // namespace rtf
