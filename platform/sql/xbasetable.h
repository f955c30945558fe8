#pragma once
// The SQL tables over the engine's tables: a virtual-table module "xbase" whose
// tables are work areas the statement opened. Reads walk the records in
// natural order (in batches), a range of record numbers, or a single-field
// index for equality (= and IS) and range conditions on that field (text
// conditions only under SQLite's BINARY collation, which is the keys' order),
// in either direction when that gives the order the statement asks for, ties
// by record number in either direction: a date field's order always; a
// numeric field's, whose runs of one key (a double, which may hold several
// values from 16 digits on) the walk puts in order of value; a character
// field's with the records whose key places them otherwise than SQL places
// their text (a control character, one of 0x80-0x9F, a pad of NULs) given
// apart where SQL places them: set aside as a walk up the order meets them,
// found among the keys below each record a walk down it gives (until it has
// given many, when it reads which they are), and read first where a text
// lower bound beyond ASCII narrows the walk; nothing of the table is read to
// plan the walk. Of
// several conditions the one whose scope holds the fewest keys leads (IN lists
// whose values come only as the statement runs are counted then), and a LIMIT makes
// the walk of the ORDER BY lead where it reaches its rows sooner. SQLite hands
// a virtual table no order for MIN() of a field that may be NULL (a date, a
// number), nor for an order placing NULL against its default: it reads those
// whole and sorts them itself. A date's and a number's tag also serve IS NULL (a
// blank date keys as blank, a blank number as 0), a date's IS NOT NULL, and a
// text's upper bound stops before the keys that begin with it and hold more. Of a field's
// constant bounds the tightest bounds the walk; bounds that cross, or a field tested for NULL and
// compared with a value, leave nothing to read. A walk
// in no particular order whose rows need no field only counts its keys. A
// statement's OFFSET and LIMIT are the walk's own when no condition is left
// for SQL to check. Writes go through the engine under a record lock, as one
// group of its journal per transaction, and a statement that fails is undone.

#include <sqlite3.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/types.h"
#include "platform/sql/localsql.h"
#include "platform/sql/numericreading.h"
#include "platform/xbengine/xbe_types.h"

namespace localsql {

// A field of an open table as the module sees it.
struct TFieldInfo {
    String Name;
    char Type = 'C';
    int Width = 0;
    int Decimals = 0;
    int Offset = 0;  // in the record image, whose first byte is the deletion flag
};

// An index order usable for a field: its number, and whether its keys are the
// field's text in upper case (then only equality can use it).
struct TOrderInfo {
    XBSHORT Order = 0;
    bool Upper = false;
};

// The records of a character field whose key places them apart from SQL's order of their text:
// their text (UTF-8) and record number, in SQL's order (ties by record number), and their record
// numbers sorted.
struct TOutOfOrder {
    std::vector<std::pair<std::string, XBLONG>> Records;
    std::vector<XBLONG> RecNos;
};

// A table the statement opened: its engine work area and what the module needs of it.
struct TOpenTable {
    String Alias;
    XBSHORT Area = 0;
    int RecordSize = 0;
    XBLONG RecordCount = 0;  // when opened: what a plan's cost is judged by
    std::vector<TFieldInfo> Fields;
    std::vector<TOrderInfo> Orders;  // per field; Order 0 when none serves it
    // Per character field with an order, the records its keys place apart from SQL's order of their
    // text (see KeyPlacesAsText in xbasetable.cpp), which a long walk down the order or a text bound
    // beyond ASCII asks for: read once then, kept while the table is open, and let go (to the
    // walks that hold it) when the statement writes the field; nullptr until read.
    std::vector<std::shared_ptr<const TOutOfOrder>> OutOfOrder;
};

// A fact about a table's keys that a plan was made on and that a write may change: whether some key
// of a numeric field's order is 0 (Table indexes the statement's tables).
struct TPlanFact {
    size_t Table = 0;
    int Field = 0;
    bool ZeroKeys = false;
};

// What the module's tables share with their statement.
struct TModuleContext {
    const TEngine* Engine = nullptr;
    const TSettings* Settings = nullptr;
    std::vector<TOpenTable>* Tables = nullptr;
    TCounters* Counters = nullptr;
    // Why a rollback could not put the tables back, which SQLite reports by its code alone.
    String RollbackProblem;
    // Where the plans being made note the facts they rest on; nullptr when nobody keeps them.
    std::vector<TPlanFact>* PlanFacts = nullptr;
    // How the connection reads a value as a number; readied by RegisterXbaseModule.
    TNumericReader* Numbers = nullptr;
};

// Whether the facts a plan was made on hold still.
bool PlanFactsHold(const TModuleContext& Context, const std::vector<TPlanFact>& Facts);

// Registers the module on Db, and readies Context's Numbers there; its tables are made with
// CREATE VIRTUAL TABLE temp."alias" USING xbase(<index into Tables>).
int RegisterXbaseModule(sqlite3* Db, TModuleContext* Context);

// Whether an order on a date or numeric field keys its values in SQL's order and distinct values
// apart: dates, and numbers of at most 15 digits, which the keys (doubles) hold exactly.
bool KeysHoldValues(const TFieldInfo& Field);

// The declared SQL type of a field, from which a result column's field type is read back.
String DeclaredType(const TFieldInfo& Field);

}  // namespace localsql
