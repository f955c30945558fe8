#pragma once
// The local SQL engine: SQL statements over xBase tables, run in this process.
// Each table of a statement's table list is seen as an SQL table by its alias;
// SELECT runs to its end when the statement is opened, so that its rows, their
// count and their layout are known at once, and its rows are handed out as
// record images in the data-set framework's field layouts. INSERT, UPDATE and
// DELETE write through the engine with its record locks and index upkeep.
//
// The dialect is SQLite's, and so are its answers on the tables' values:
// - Character fields keep their xBase meaning: a field is its text padded with
//   blanks, so SQL sees it without trailing blanks ("AB" and "AB  " are one
//   value), a blank field is '' (never NULL), and NULL or '' written blanks it.
// - A blank number, date or logical is NULL, and NULL written blanks the field.
//   A number field with decimals is REAL, whole values included (12.00 is 12.0,
//   so amounts divide as real numbers); one without is INTEGER, exact to 64
//   bits (from 16 digits wide its result column is ftLargeint). A whole number
//   is written digit for digit; a real one is rounded to the field's decimals;
//   one beyond 64 bits for a field without decimals is refused, naming it.
// - Dates are 'YYYY-MM-DD' text; logical fields are 1 and 0; memos are text.
// - Text is Windows-1252 in the tables and UTF-8 inside SQL; a value holding a
//   NUL or a character the code page lacks is refused, naming the field. A
//   result's character the code page lacks reads '?', and bytes that form no
//   character (printf's precision counts bytes and may cut one in two) are
//   left out. A statement's text holding a NUL is refused.
// - The tables are the main schema's ("main.ALIAS" names one, as in SQLite).
// - Each statement is all or nothing: when it fails (or its transaction rolls
//   back), the tables, memos and indexes are byte for byte as they were before
//   it, and a refused INSERT appends nothing. A write changes only the fields
//   the statement sets. A value that does not fit its field (too long, not a
//   number or date, too wide) is a constraint, which the statement's conflict
//   clause decides on: OR IGNORE passes over the row (which takes no record
//   number, where SQLite's own tables would spend one), OR FAIL keeps the rows
//   before it, OR ABORT, OR ROLLBACK and OR REPLACE (as SQLite for a CHECK)
//   undo the statement or the transaction. Savepoints, ROLLBACK TO and
//   RELEASE undo and keep what SQLite's own tables would, whether SAVEPOINT or
//   BEGIN opened the transaction.
// - DROP TABLE and writes of the hidden column _deleted (the deletion mark) are
//   refused with their reason; DELETE marks a record deleted.
// - A result's NULL reaches its record image as a NULL byte per column (see
//   WriteStructure); a computed column whose values are all dates is a date
//   column, one of whole numbers beyond 32 bits a 64-bit integer column, and
//   one any of whose texts holds a NUL a memo column, which hands each value
//   over whole. A number in a string column reads as SQLite's text of it
//   (5.0, 1.0e+20).
// ":Name" parameters are bound as values.

#include <memory>
#include <utility>
#include <vector>

#include "platform/db/dbtypes.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/types.h"
#include "platform/rtl/variant.h"
#include "platform/xbengine/xbe_types.h"

struct TXbeFunctions;

namespace localsql {

// The engine the statements run on: its bound functions, the text of its last error, and its
// collection of the records a walk of an order comes to (xbx_Collect).
struct TEngine {
    const TXbeFunctions* Functions = nullptr;
    String (*LastErrorText)() = nullptr;
    XBLONG (*Collect)(XBLONG Max, XBBOOL Forward, XBLONG* RecNos, char* Images) = nullptr;
};

// One table of a statement: its file (made absolute from the statement's
// directory when relative), the alias it is known by, its engine table type
// (1 NTX, 2 CDX, 3 NSX), and index files opened beside its own.
struct TTableRef {
    String FileName;
    String Alias;
    int TableType = 2;
    std::vector<String> ExtraIndexes;
};

struct TSettings {
    bool HideDeleted = false;  // deleted records take no part
    bool ReadOnly = false;     // INSERT, UPDATE and DELETE are refused
};

using TParams = std::vector<std::pair<String, Variant>>;

// How the fifth line of a column's description begins when the record image
// carries a byte that is 1 where the column's value is NULL; the byte's offset
// follows in 8 hexadecimal digits.
constexpr const char* NullFlagTag = "NULL ";

// A column of an opened result, in the framework's terms; Offset is its place in
// the record image, NullOffset that of the byte that is 1 where the value is
// NULL. Memo and blob columns take no room in the image but their NULL byte.
struct TColumn {
    String Name;
    TFieldType Type = ftString;
    int Size = 0;
    int Offset = 0;
    int NullOffset = 0;
};

// What the statement has done to the tables: records read from them, and how
// many of those reads came through an index.
struct TCounters {
    Int64 RecordsRead = 0;
    Int64 IndexedReads = 0;
};

class TStatement {
public:
    // Opens the tables for statements over them. A table that cannot be opened
    // gives nullptr and its reason in Message.
    static std::unique_ptr<TStatement> Prepare(const TEngine& Engine, const String& Directory,
                                               const std::vector<TTableRef>& Tables,
                                               const TSettings& Settings, TParams Params, String& Message);
    ~TStatement();

    // Runs a SELECT to its end; 0, or an error code with Message. The compiled SELECT is kept for
    // the next Open of the same text (a Refresh) while the tables' keys it was planned on hold;
    // Exec forgets what was kept.
    int Open(const String& Sql, String& Message);
    // Runs a statement without a result; 0, or an error code with Message.
    int Exec(const String& Sql, String& Message);
    // Forgets the opened result.
    void Close();
    // Runs the opened SELECT again.
    int Refresh(String& Message);

    int RecordCount() const { return FRowCount; }
    int RecordSize() const { return FRecordSize; }
    const std::vector<TColumn>& Columns() const { return FColumns; }
    const TCounters& Counters() const { return FCounters; }

    // Five lines per column: name, field type, size, offset (in hexadecimal) and
    // NullFlagTag followed by the offset of its NULL byte, which tells a reader
    // that the result carries NULL flags and where.
    void WriteStructure(TStream& Stream) const;
    // Rows First .. First + Count - 1 (1-based, cut at the last): their number as
    // 8 hexadecimal digits, then per row its number in the result (8 hexadecimal
    // digits) and its record image.
    void WriteRows(int First, int Count, TStream& Stream) const;
    // The memo or blob value of a column (0-based) of a row (1-based); nothing for
    // a column or row that is not there.
    void WriteBlob(int Column, int Row, TStream& Stream) const;

private:
    struct TImpl;
    explicit TStatement(std::unique_ptr<TImpl> Impl);

    std::unique_ptr<TImpl> FImpl;
    String FSql;
    std::vector<TColumn> FColumns;
    int FRecordSize = 0;
    int FRowCount = 0;
    String FImages;              // the rows' record images, one after another
    std::vector<String> FBlobs;  // the rows' memo and blob values, row after row, in column order
    TCounters FCounters;
};

}  // namespace localsql
