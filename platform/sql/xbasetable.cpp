#include "platform/sql/xbasetable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/rtl/strutils.h"
#include "platform/sql/indexscope.h"
#include "platform/sql/sqlvalues.h"
#include "platform/sql/tablechanges.h"
#include "platform/xbengine/xbe50.h"
#include "platform/xbengine/xbe_functions.h"

namespace localsql {

namespace {

struct TXbaseTable : sqlite3_vtab {
    TXbaseTable(TModuleContext* C, TOpenTable* T) : Context(C), Table(T), Changes(*C->Engine, *T) { }

    TModuleContext* Context;
    TOpenTable* Table;
    TTableChanges Changes;
    Int64 Writes = 0;  // the statement's writes and rollbacks of the table, which outdate a lookup index

    const TXbeFunctions& F() const { return *Context->Engine->Functions; }
    // Makes the table's work area the engine's current one.
    void Select() const { F().xb_Select(Table->Area); }
    // The text of the engine's last error; empty when its last call succeeded.
    String EngineErrorIfAny() const
    {
        return Context->Engine->LastErrorText ? Context->Engine->LastErrorText() : String();
    }
    String EngineError() const
    {
        String text = EngineErrorIfAny();
        return text.empty() ? String("the engine refused the operation") : text;
    }
};

// The plan a BestIndex chose and Filter follows, as SQLite hands it over: idxNum holds the field
// (1-based) whose order is walked, 0 for a walk by record number, and the flags below; idxStr the
// arguments Filter takes (see TPlanArgument).
constexpr int PlanFieldBits = 0xFFFF;
// Added to idxNum when the walk gives the ORDER BY, in the direction of DescendingPlan, ties by
// record number in the other direction where TiesReversedPlan.
constexpr int OrderedPlan = 1 << 17;
constexpr int DescendingPlan = 1 << 18;
constexpr int TiesReversedPlan = 1 << 19;
// Added to idxNum when the statement needs no field of the rows beyond the conditions the walk's
// scope settles exactly: the walk then reads no record.
constexpr int KeysOnlyPlan = 1 << 20;
// Added to idxNum (with the field, 1-based) for an equality on an untagged character field with a
// value known only as the statement runs, a join's column: the walk looks the value up in a
// temporary index, built at its first look-up.
constexpr int LookedUpPlan = 1 << 21;

// What Filter does with one of its arguments. Condition, as NarrowScope takes it for the walked
// field: 'E' equal, 'I' IS (equal, or NULL where the value is NULL), 'X' equal to a text the walk
// checks on each record itself, 'L' lower bound, 'A' lower bound the field is above, 'H' upper
// bound, 'B' upper bound the field is below, 'N' is NULL, 'V' is not NULL, 'C' a comparison of a
// field tested for NULL (no record passes both), 'M' an IN list it is equal to one of; 'e', 'l', 'h'
// on the record number; 'O' the statement's OFFSET, which the walk skips, 'T' its LIMIT; and of
// another Field: 'Q' an IN list it is equal to one of, whose order the walk may take instead, 'P' a
// number it is compared with by Op, which the walk checks itself, 'S' an IN list an untagged
// numeric or character field is equal to one of, which the walk checks against the list's values,
// 'R' a bound (Op) of the range of Field that a walk of the statement's order turns to (see
// TXbaseCursor::RangeField).
struct TPlanArgument {
    char Condition = 0;
    unsigned char Op = 0;
    int Field = -1;
};

// The plan's arguments as idxStr holds them: a NUL first, so that whatever shows idxStr as text
// (EXPLAIN) shows nothing, then their count, the rows a walk of the order gives before it turns to
// a range ('R'), and the arguments.
struct TStoredPlan {
    char Nul = 0;
    size_t Count = 0;
    Int64 RowsBeforeRange = 0;
};

int StorePlan(sqlite3_index_info* Info, const std::vector<TPlanArgument>& Arguments, Int64 RowsBeforeRange)
{
    const size_t size = sizeof(TStoredPlan) + Arguments.size() * sizeof(TPlanArgument);
    char* stored = static_cast<char*>(sqlite3_malloc64(size));
    if (!stored)
        return SQLITE_NOMEM;
    const TStoredPlan head {0, Arguments.size(), RowsBeforeRange};
    std::memcpy(stored, &head, sizeof head);
    if (!Arguments.empty())
        std::memcpy(stored + sizeof head, Arguments.data(), Arguments.size() * sizeof(TPlanArgument));
    Info->idxStr = stored;
    Info->needToFreeIdxStr = 1;
    return SQLITE_OK;
}

TStoredPlan StoredHead(const char* IdxStr)
{
    TStoredPlan head;
    if (IdxStr)
        std::memcpy(&head, IdxStr, sizeof head);
    return head;
}

std::vector<TPlanArgument> StoredArguments(const char* IdxStr)
{
    if (!IdxStr)
        return {};
    const TStoredPlan head = StoredHead(IdxStr);
    std::vector<TPlanArgument> arguments(head.Count);
    if (head.Count)
        std::memcpy(arguments.data(), IdxStr + sizeof head, head.Count * sizeof(TPlanArgument));
    return arguments;
}

// A temporary index of a character field: the record numbers of each of its values as SQL reads
// them, in record order, and the count of the table's writes it was built after.
struct TLookupIndex {
    int Field = -1;
    Int64 Writes = -1;
    std::unordered_map<std::string, std::vector<XBLONG>> Records;
};

// A comparison of a numeric field with a number that the walk checks on each
// record, so that the records failing it never reach SQL (which checks those
// that pass again). Long double holds every 64-bit integer and every double,
// so the comparison is as exact as SQLite's.
struct TNumberTest {
    int Field = 0;
    unsigned char Op = 0;
    long double Value = 0;
    // For an IN list: the list's numbers, one of which the field must equal (Op is then equality);
    // for a character field, its texts as the field holds them.
    std::shared_ptr<const std::unordered_set<long double>> Among;
    std::shared_ptr<const std::unordered_set<std::string>> AmongTexts;
};

// A record of a character order given apart from its key's place: its text as SQL reads it (UTF-8)
// and its record number.
using TPlacedRecord = std::pair<std::string, XBLONG>;

// Which of two such records SQL gives first in a walk's order: by text, descending or not, ties by
// record number downward or up.
struct TSqlPlace {
    bool Descending = false;
    bool RecNosDown = false;
    bool operator()(const TPlacedRecord& A, const TPlacedRecord& B) const
    {
        if (A.first != B.first)
            return Descending ? B.first < A.first : A.first < B.first;
        return RecNosDown ? B.second < A.second : A.second < B.second;
    }
};

// A walk over the records a condition selected: record numbers First to Last,
// or the record numbers of an order within a scope, collected in batches as
// the walk goes on, so that a statement that stops early reads little.
struct TXbaseCursor : sqlite3_vtab_cursor {
    bool Descending = false;
    // Walk by record number.
    XBLONG First = 1, Last = 0;
    // Walk in an order.
    XBSHORT Order = 0;
    int OrderField = 0;  // the field whose order is walked
    TScope Scope;
    std::vector<XBLONG> Batch;
    XBLONG WalkedTo = 0;   // the batch's last record in the order, where the next batch goes on
    XBLONG BatchFrom = 0;  // in a walk by record number, the batch's first record
    // A character order's records that its keys place apart from SQL's order: the walk passes over
    // them and gives those the statement's texts take where SQL places them. Either they are known
    // before the walk (KnownList, the table's; Known, those the texts take in the walk's order,
    // KnownTaken of them given), or an ascending walk sets them aside as it meets them
    // (SetAsideField, the walked field, into SetAside): SQL never places one before its key, since
    // every record its key places below it holds a text SQL orders below its own (or, for a pad of
    // NULs, equal).
    std::shared_ptr<const TOutOfOrder> KnownList;
    std::vector<const TPlacedRecord*> Known;
    size_t KnownTaken = 0;
    int SetAsideField = -1;
    std::set<TPlacedRecord, TSqlPlace> SetAside;
    std::vector<std::pair<char, std::string>> TextTests;  // the walked field's comparisons with texts
    bool OnOutOfOrder = false;                            // the cursor's record is the next of them
    // A walk down a character order finds them before it gives each record, among the keys below
    // that record's (see FindPlacedBefore), ProbesLeft more times at most: after that it reads which
    // they are (KnownList) and walks again to the row it had come to (RowIndex, from 0).
    bool Probing = false;
    size_t ProbesLeft = 0;
    std::optional<String> LastProbed;       // the text whose keys below were searched last
    std::unordered_set<XBLONG> TakenApart;  // records found so, which the walk passes over
    std::unordered_set<XBLONG> Met;         // records the cursor has been on
    Int64 RowIndex = 0;
    // The scopes of an IN list's values, walked one after another from the second on; and the
    // records given, where there are several (a record may lie in two values' scopes, which may hold
    // more keys than their values).
    std::vector<TScope> Scopes;
    size_t NextScope = 0;
    std::unordered_set<XBLONG> Given;
    // Walk of the records a lookup index gives (none: nullptr).
    const std::vector<XBLONG>* Listed = nullptr;
    TLookupIndex Lookup;
    size_t BatchSize = 0;
    Int64 Skip = 0;   // rows the walk passes over before its first: the OFFSET
    Int64 Limit = 0;  // rows the statement takes at most, when it says
    bool OrderDone = false;
    // The order's runs of equal keys are put in SQL's order (see KeysMayMisorderRuns): a batch
    // ends before a run it may not hold whole.
    bool SortRuns = false;
    bool TiesReversed = false;  // equal values come in the other direction of record numbers
    bool KeysOnly = false;      // the rows' records are read only if a field is asked for
    // A walk in no order that needs no record only seeks whether its scope holds a key; once SQLite
    // passes a row without asking for its number or a field (COUNT(*) does), it counts the scope's
    // keys (Counted, -1 until then). A row's number or field asked for makes it a walk from the row
    // it had come to.
    bool Counting = false;
    Int64 Counted = -1, Passed = 0;
    size_t Position = 0;
    std::vector<TNumberTest> Tests;
    // A character field that must hold Text exactly, as SQL reads it (trimmed of blanks and NULs):
    // the scope takes every key that may, and the walk passes over the others.
    int TextField = -1;
    String Text;
    // A numeric order walked whole for the ORDER BY: its blank records key as 0 but are NULL to
    // SQL, which come before every number. They are walked apart, within the keys of 0: first
    // when ascending, last when descending; the other walk passes over them.
    int BlankField = -1;
    bool BlankWalk = false;   // the walk of the blank records is under way
    bool SecondWalk = false;  // the other walk is still to come
    TScope WholeScope;

    // A walk of the statement's order that may serve an extreme (MAX() or MIN(), which SQLite asks as
    // the order with no LIMIT and stops at the first row that passes) beside a range of another
    // field: once the walk has given RowsBeforeRange rows it turns to the records of that range
    // (RangeField within RangeScope), read in one pass and put in SQL's order, and gives those after
    // its last row. A statement that takes every row so reads the range and a few rows more.
    int RangeField = -1;
    TScope RangeScope;
    Int64 RowsBeforeRange = 0;

    // The images of the batch's records, read as the walk passed them; empty when they could not be.
    String BatchImages;

    XBLONG RecNo = 0;
    bool AtEnd = true;
    const char* Image = nullptr;  // the record's image once read: in Record or BatchImages
    String Record;

    TXbaseTable& Owner() const { return *static_cast<TXbaseTable*>(pVtab); }
};

void SetError(sqlite3_vtab* Table, const String& Message)
{
    sqlite3_free(Table->zErrMsg);
    Table->zErrMsg = sqlite3_mprintf("%s", ToSqlText(Message).c_str());
}

int Connect(sqlite3* Db, void* Aux, int Argc, const char* const* Argv, sqlite3_vtab** Out, char** Error)
{
    auto* context = static_cast<TModuleContext*>(Aux);
    size_t index = 0;
    if (Argc < 4 || std::from_chars(Argv[3], Argv[3] + std::strlen(Argv[3]), index).ec != std::errc() ||
        index >= context->Tables->size()) {
        *Error = sqlite3_mprintf("xbase: no such table of the statement");
        return SQLITE_ERROR;
    }
    TOpenTable& table = (*context->Tables)[index];
    String schema = "CREATE TABLE x(";
    for (const TFieldInfo& field : table.Fields)
        // A character field is never NULL, which lets SQLite take MIN() from the field's order too.
        schema += QuotedName(field.Name) + " " + DeclaredType(field) +
                  (field.Type == 'C' ? " NOT NULL" : "") + ", ";
    schema += "_deleted LOGICAL HIDDEN)";
    if (int rc = sqlite3_declare_vtab(Db, ToSqlText(schema).c_str()); rc != SQLITE_OK)
        return rc;
    // A value that does not fit is refused before anything is written, so the statement's conflict
    // clause (OR IGNORE, OR FAIL, OR ROLLBACK, OR ABORT) decides what becomes of it.
    sqlite3_vtab_config(Db, SQLITE_VTAB_CONSTRAINT_SUPPORT, 1);
    *Out = new TXbaseTable(context, &table);
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* Table)
{
    delete static_cast<TXbaseTable*>(Table);
    return SQLITE_OK;
}

bool IsLowerBound(unsigned char Op)
{
    return Op == SQLITE_INDEX_CONSTRAINT_GT || Op == SQLITE_INDEX_CONSTRAINT_GE;
}
bool IsUpperBound(unsigned char Op)
{
    return Op == SQLITE_INDEX_CONSTRAINT_LT || Op == SQLITE_INDEX_CONSTRAINT_LE;
}
bool IsNumberTest(unsigned char Op)
{
    return Op == SQLITE_INDEX_CONSTRAINT_EQ || IsLowerBound(Op) || IsUpperBound(Op);
}
bool IsLimitOrOffset(unsigned char Op)
{
    return Op == SQLITE_INDEX_CONSTRAINT_LIMIT || Op == SQLITE_INDEX_CONSTRAINT_OFFSET;
}

// Whether a character field's key places its record where SQLite places the field's text among
// the others: the key is the text padded with blanks in Windows-1252, SQL's value the text without
// trailing blanks and NULs in UTF-8. The two agree where every byte of the text is a printable ASCII
// character or one of 0xA0-0xFF (whose UTF-8 follows their order, above ASCII), since the blank then
// pads below every character. A control character (a NUL within the text included) or one of
// 0x80-0x9F (whose characters lie far above 0xFF) breaks the agreement; so does a pad of NULs, which
// keys the text below its equals padded with blanks, records of other texts between them.
bool KeyPlacesAsText(const char* Bytes, int Width)
{
    int end = Width;
    while (end > 0 && (Bytes[end - 1] == ' ' || Bytes[end - 1] == '\0'))
        --end;
    if (std::memchr(Bytes + end, '\0', size_t(Width - end)))
        return false;
    for (int i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(Bytes[i]);
        if (c < 0x20 || (c >= 0x80 && c < 0xA0))
            return false;
    }
    return true;
}

bool IsNumeric(const TFieldInfo& Field) { return Field.Type == 'N' || Field.Type == 'F'; }

// The text of a character field as SQL reads it (without trailing blanks and NULs), in the code page.
std::string_view FieldText(const TFieldInfo& Field, const char* Image)
{
    const char* bytes = Image + Field.Offset;
    size_t end = size_t(Field.Width);
    while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0'))
        --end;
    return {bytes, end};
}

// The records of a character field its key places apart from SQL's order (see TOutOfOrder), read
// from the whole table once a walk asks, in batches. An SQLite result code.
int ReadOutOfOrder(TXbaseTable& Owner, int Field)
{
    TOpenTable& table = *Owner.Table;
    table.OutOfOrder.resize(table.Fields.size());
    if (table.OutOfOrder[size_t(Field)])
        return SQLITE_OK;
    const TXbeFunctions& f = Owner.F();
    const TFieldInfo& field = table.Fields[size_t(Field)];
    auto read = std::make_shared<TOutOfOrder>();
    Owner.Select();
    const XBLONG count = f.xb_RecCount();
    const size_t size = size_t(table.RecordSize);
    std::vector<XBLONG> recnos(4096);
    String images(recnos.size() * size, ' ');
    for (XBLONG next = 1; next <= count;) {
        f.xb_Go(next);
        const XBLONG got = f.xb_RecNo() == next ? Owner.Context->Engine->Collect(XBLONG(recnos.size()), true,
                                                                                 recnos.data(), images.data())
                                                : 0;
        if (got <= 0) {
            SetError(&Owner, "Record " + IntToStr(next) + " of " + table.Alias +
                                     " cannot be read: " + Owner.EngineError());
            return SQLITE_ERROR;
        }
        for (XBLONG i = 0; i < got; ++i) {
            const char* image = images.data() + size_t(i) * size;
            if (!KeyPlacesAsText(image + field.Offset, field.Width))
                read->Records.emplace_back(ToSqlText(String(FieldText(field, image))), recnos[size_t(i)]);
        }
        Owner.Context->Counters->RecordsRead += got;
        next = recnos[size_t(got - 1)] + 1;
    }
    std::sort(read->Records.begin(), read->Records.end());
    for (const auto& record : read->Records)
        read->RecNos.push_back(record.second);
    std::sort(read->RecNos.begin(), read->RecNos.end());
    table.OutOfOrder[size_t(Field)] = std::move(read);
    return SQLITE_OK;
}

// Whether walking the order of a field gives the rows in SQLite's order of its values: dates, whose
// blank (NULL) keys come first as NULL does; numbers, whose blanks (NULL) key as 0 and are walked
// apart, and whose keys (doubles) may hold distinct values of 16 digits and more as one, which the
// walk puts in order (see TXbaseCursor); text, whose records that order otherwise the walk gives
// where SQL places them (an order on UPPER() never). Nothing of the table is read here: an ascending
// walk sets those records aside as it meets them, a descending one finds them below each record it
// gives (see TXbaseCursor).
bool OrderIsSqlOrder(const TOpenTable& Table, int Field)
{
    if (Field < 0 || !Table.Orders[size_t(Field)].Order || Table.Orders[size_t(Field)].Upper)
        return false;
    const TFieldInfo& field = Table.Fields[size_t(Field)];
    return field.Type == 'C' || field.Type == 'D' || IsNumeric(field);
}

// Whether a walk of a field's order must put runs of equal keys in order itself: a number's key
// may hold several values.
bool KeysMayMisorderRuns(const TOpenTable& Table, int Field)
{
    const TFieldInfo& field = Table.Fields[size_t(Field)];
    return IsNumeric(field) && !KeysHoldValues(field);
}

// The ORDER BY the walk can give: a field's order, or the record numbers
// (-1), in one direction, with ties in record number order, in that direction
// or (TiesReversed) the other; -2 when none.
int OrderedBy(const TOpenTable& Table, const sqlite3_index_info* Info, bool& Descending, bool& TiesReversed)
{
    if (Info->nOrderBy < 1 || Info->nOrderBy > 2)
        return -2;
    const auto& first = Info->aOrderBy[0];
    Descending = first.desc;
    TiesReversed = Info->nOrderBy == 2 && Info->aOrderBy[1].desc != first.desc;
    if (Info->nOrderBy == 2 && (first.iColumn < 0 || Info->aOrderBy[1].iColumn != -1))
        return -2;
    if (first.iColumn == -1 || OrderIsSqlOrder(Table, first.iColumn))
        return first.iColumn;
    return -2;
}

// Whether a condition on a field compares as the field's order keys are ordered: a character or
// date field's keys are in the order of their bytes, which is SQLite's BINARY collation; under any
// other (NOCASE, RTRIM, one of the statement's own) the condition takes keys the scope would leave
// out (a date equals its text followed by blanks under RTRIM).
bool ComparesAsKeys(const TOpenTable& Table, sqlite3_index_info* Info, int Constraint)
{
    const int column = Info->aConstraint[Constraint].iColumn;
    if (column < 0 || (Table.Fields[size_t(column)].Type != 'C' && Table.Fields[size_t(column)].Type != 'D'))
        return true;
    const char* collation = sqlite3_vtab_collation(Info, Constraint);
    return !collation || sqlite3_stricmp(collation, "BINARY") == 0;
}

// Whether an equality on a character field's own order compares with a text
// that the walk can settle alone: SQL's value of the field is its bytes
// trimmed of blanks and NULs, so the text must be one the code page holds,
// without a blank at its end (which no field's value has).
bool IsExactText(const TOpenTable& Table, int Field, sqlite3_index_info* Info, int Constraint)
{
    const TFieldInfo& field = Table.Fields[size_t(Field)];
    sqlite3_value* value = nullptr;
    String text;
    return field.Type == 'C' && !Table.Orders[size_t(Field)].Upper &&
           sqlite3_vtab_rhs_value(Info, Constraint, &value) == SQLITE_OK &&
           sqlite3_value_type(value) == SQLITE_TEXT &&
           FromSqlTextExactly(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                              size_t(sqlite3_value_bytes(value)), text) &&
           (text.empty() || text.back() != ' ');
}

// How many record numbers the statement's constant bounds on the record number leave of Records,
// so that SQLite weighs a walk of a few record numbers as the few reads it is; a quarter of them
// when the bounds are known only as the statement runs.
double RecordNumberSpan(sqlite3_index_info* Info, double Records, TNumericReader& Numbers)
{
    double low = 1, high = Records;
    bool known = false;
    for (int i = 0; i < Info->nConstraint; ++i) {
        const auto& c = Info->aConstraint[i];
        sqlite3_value* value = nullptr;
        if (!c.usable || c.iColumn != -1 || !(IsLowerBound(c.op) || IsUpperBound(c.op)) ||
            sqlite3_vtab_rhs_value(Info, i, &value) != SQLITE_OK)
            continue;
        const TValueCopy number = Numbers.Read(value);
        const int type = number ? sqlite3_value_type(number.get()) : SQLITE_NULL;
        if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
            continue;
        const double bound = sqlite3_value_double(number.get());
        (IsLowerBound(c.op) ? low : high) = IsLowerBound(c.op) ? std::max(low, bound) : std::min(high, bound);
        known = true;
    }
    return known ? std::clamp(high - low + 1, 1.0, Records) : Records / 4;
}

// 'N' for a date or numeric field tested for NULL, 'V' for a date tested for a value (not NULL), 0
// for any other constraint: a date is NULL exactly where it keys as blank (an invalid date keys so
// too), a number where it keys as 0 and its field is blank.
char IsNullTest(const TOpenTable& Table, const sqlite3_index_info::sqlite3_index_constraint& C)
{
    if (C.iColumn < 0)
        return 0;
    const TFieldInfo& field = Table.Fields[size_t(C.iColumn)];
    if (IsNumeric(field))
        return C.op == SQLITE_INDEX_CONSTRAINT_ISNULL ? 'N' : 0;
    if (field.Type != 'D')
        return 0;
    return C.op == SQLITE_INDEX_CONSTRAINT_ISNULL ? 'N' : C.op == SQLITE_INDEX_CONSTRAINT_ISNOTNULL ? 'V' : 0;
}

// Whether the scope of a date or character field's own order compared with a text by Op takes the
// keys of exactly the values the comparison takes.
bool ScopeOfTextIsExact(const TFieldInfo& Field, sqlite3_value* Text, unsigned char Op)
{
    const String text(reinterpret_cast<const char*>(sqlite3_value_text(Text)),
                      size_t(sqlite3_value_bytes(Text)));
    return Field.Type == 'D' ? DateScopeIsExact(text, Op) : TextScopeIsExact(Field, text, Op);
}

// Of a field's constant lower (or upper) bounds that its keys can bound, the one that leaves the fewest
// values: the greatest lower bound, the least upper one; -1 where a bound is known only as the
// statement runs or two do not compare, and the first then leads.
int TightestBound(const TOpenTable& Table, sqlite3_index_info* Info, int Field, bool Lower,
                  TNumericReader& Numbers)
{
    int tightest = -1;
    sqlite3_value* tightestValue = nullptr;
    for (int i = 0; i < Info->nConstraint; ++i) {
        const auto& c = Info->aConstraint[i];
        if (!c.usable || c.iColumn != Field || !(Lower ? IsLowerBound(c.op) : IsUpperBound(c.op)) ||
            !ComparesAsKeys(Table, Info, i))
            continue;
        sqlite3_value* value = nullptr;
        int order = 0;
        if (sqlite3_vtab_rhs_value(Info, i, &value) != SQLITE_OK ||
            (tightestValue &&
             !CompareBounds(Table.Fields[size_t(Field)], value, tightestValue, Numbers, order)))
            return -1;
        if (!tightestValue || (Lower ? order > 0 : order < 0))
            tightest = i, tightestValue = value;
    }
    return tightest;
}

// Whether a comparison is false (or NULL) wherever the field is NULL, whatever it is compared with.
bool FailsOnNull(unsigned char Op)
{
    return Op == SQLITE_INDEX_CONSTRAINT_EQ || IsLowerBound(Op) || IsUpperBound(Op) ||
           Op == SQLITE_INDEX_CONSTRAINT_NE || Op == SQLITE_INDEX_CONSTRAINT_LIKE ||
           Op == SQLITE_INDEX_CONSTRAINT_GLOB;
}

// Whether a constraint is an equality the field's order can seek: = or IS.
bool IsEquality(unsigned char Op)
{
    return Op == SQLITE_INDEX_CONSTRAINT_EQ || Op == SQLITE_INDEX_CONSTRAINT_IS;
}

// Whether the conditions on a field that its scope settles (omitted) leave 0 out.
bool LeavesOutZero(sqlite3_index_info* Info, int Field)
{
    bool leavesOut = false;
    for (int i = 0; i < Info->nConstraint; ++i) {
        const auto& c = Info->aConstraint[i];
        sqlite3_value* value = nullptr;
        if (c.iColumn != Field || !Info->aConstraintUsage[i].omit ||
            sqlite3_vtab_rhs_value(Info, i, &value) != SQLITE_OK)
            continue;
        const double bound = sqlite3_value_double(value);
        leavesOut = leavesOut || (c.op == SQLITE_INDEX_CONSTRAINT_EQ && bound != 0) ||
                    (c.op == SQLITE_INDEX_CONSTRAINT_GE && bound > 0) ||
                    (c.op == SQLITE_INDEX_CONSTRAINT_GT && bound >= 0) ||
                    (c.op == SQLITE_INDEX_CONSTRAINT_LE && bound < 0) ||
                    (c.op == SQLITE_INDEX_CONSTRAINT_LT && bound <= 0);
    }
    return leavesOut;
}

// The condition a field IS Value sets on its scope: IS NULL where the value is NULL and the field
// can be (a character field never is), else equality.
char IsTestOf(const TFieldInfo& Field, sqlite3_value* Value)
{
    return sqlite3_value_type(Value) == SQLITE_NULL && Field.Type != 'C' ? 'N' : 'E';
}

// How many keys of a field's order the scope holds that a walk of it would take for the
// statement's constant conditions on the field (an equality when Equal, else its bounds); -1 when a
// value is known only as the statement runs.
Int64 KeysInScope(TXbaseTable& Owner, int Field, bool Equal, sqlite3_index_info* Info)
{
    const TOpenTable& table = *Owner.Table;
    const TFieldInfo& field = table.Fields[size_t(Field)];
    const TOrderInfo& order = table.Orders[size_t(Field)];
    TScope scope;
    bool low = false, high = false;
    for (int i = 0; i < Info->nConstraint && !scope.Empty; ++i) {
        const auto& c = Info->aConstraint[i];
        if (!c.usable || c.iColumn != Field || !ComparesAsKeys(table, Info, i))
            continue;
        const char nullTest = IsNullTest(table, c);
        char condition = 0;
        if (Equal && (IsEquality(c.op) || nullTest == 'N'))
            condition = nullTest ? nullTest : 'E';
        else if (!Equal && IsLowerBound(c.op) && !low)
            condition = c.op == SQLITE_INDEX_CONSTRAINT_GT ? 'A' : 'L', low = true;
        else if (!Equal && IsUpperBound(c.op) && !high)
            condition = c.op == SQLITE_INDEX_CONSTRAINT_LT ? 'B' : 'H', high = true;
        if (!condition)
            continue;
        sqlite3_value* value = nullptr;
        if (!nullTest && sqlite3_vtab_rhs_value(Info, i, &value) != SQLITE_OK)
            return -1;
        if (c.op == SQLITE_INDEX_CONSTRAINT_IS)
            condition = IsTestOf(field, value);
        NarrowScope(field, order.Upper, condition, value, *Owner.Context->Numbers, scope);
        if (Equal)
            break;
    }
    if (scope.Empty)
        return 0;
    if (scope.Low.empty() && scope.High.empty())
        return table.RecordCount;
    const TXbeFunctions& f = Owner.F();
    Owner.Select();
    f.xb_SetOrder(order.Order);
    f.xb_SetScope(scope.Low.c_str(), scope.High.c_str());
    const Int64 keys = f.xb_Count();
    f.xb_SetScope("", "");
    f.xb_SetOrder(0);
    return keys;
}

// Whether some key of a numeric field's order is 0, as its blank records' are.
bool HasZeroKeys(const TXbeFunctions& F, const TOpenTable& Table, int Field)
{
    const TScope zero = BlankNumberScope(Table.Fields[size_t(Field)]);
    F.xb_Select(Table.Area);
    F.xb_SetOrder(Table.Orders[size_t(Field)].Order);
    F.xb_SetScope(zero.Low.c_str(), zero.High.c_str());
    // The first key of the scope, sought, tells; counting them would pass every one.
    F.xb_GoTop();
    const bool some = !F.xb_Eof();
    F.xb_SetScope("", "");
    F.xb_SetOrder(0);
    return some;
}

// HasZeroKeys for a plan, which rests on its answer: noted where the statement keeps the plan.
bool PlanHasZeroKeys(TXbaseTable& Owner, int Field)
{
    const bool some = HasZeroKeys(Owner.F(), *Owner.Table, Field);
    if (std::vector<TPlanFact>* facts = Owner.Context->PlanFacts)
        facts->push_back({size_t(Owner.Table - Owner.Context->Tables->data()), Field, some});
    return some;
}

// Whether the value of the first equality (= or IS) on a field that its order can seek is known
// while the plan is made.
bool EqualityKnown(const TOpenTable& Table, sqlite3_index_info* Info, int Field)
{
    for (int i = 0; i < Info->nConstraint; ++i) {
        const auto& c = Info->aConstraint[i];
        sqlite3_value* value = nullptr;
        if (c.usable && c.iColumn == Field && IsEquality(c.op) && ComparesAsKeys(Table, Info, i))
            return sqlite3_vtab_rhs_value(Info, i, &value) == SQLITE_OK;
    }
    return true;
}

// Whether the statement says a LIMIT, known or not.
bool HasLimit(const sqlite3_index_info* Info)
{
    for (int i = 0; i < Info->nConstraint; ++i)
        if (Info->aConstraint[i].op == SQLITE_INDEX_CONSTRAINT_LIMIT)
            return true;
    return false;
}

// The statement's LIMIT, when it says one and its value is known; -1 otherwise.
Int64 LimitOf(sqlite3_index_info* Info)
{
    for (int i = 0; i < Info->nConstraint; ++i) {
        sqlite3_value* value = nullptr;
        if (Info->aConstraint[i].op == SQLITE_INDEX_CONSTRAINT_LIMIT &&
            sqlite3_vtab_rhs_value(Info, i, &value) == SQLITE_OK &&
            sqlite3_value_type(value) == SQLITE_INTEGER)
            return std::max<Int64>(sqlite3_value_int64(value), 0);
    }
    return -1;
}

int BestIndex(sqlite3_vtab* Vtab, sqlite3_index_info* Info)
{
    const TOpenTable& table = *static_cast<TXbaseTable*>(Vtab)->Table;
    const double records = std::max<double>(table.RecordCount, 1);
    // The best condition: on the record number, then equality on a field with
    // an order, then a range on the record number, then a range on a field.
    TXbaseTable& owner = *static_cast<TXbaseTable*>(Vtab);
    int bestField = -2, bestRank = 0;
    Int64 bestKeys = -2;  // the keys in its scope, -2 until counted
    for (int i = 0; i < Info->nConstraint; ++i) {
        const auto& c = Info->aConstraint[i];
        if (!c.usable || c.iColumn >= int(table.Fields.size()) || !ComparesAsKeys(table, Info, i))
            continue;
        const bool equal = IsEquality(c.op);
        const bool range = IsLowerBound(c.op) || IsUpperBound(c.op);
        int rank = 0;
        if (c.iColumn < 0)
            rank = equal ? 4 : range ? 2 : 0;
        else if (const TOrderInfo& order = table.Orders[size_t(c.iColumn)]; order.Order)
            rank = equal || IsNullTest(table, c) == 'N'              ? 3
                   : (range || IsNullTest(table, c)) && !order.Upper ? 1
                                                                     : 0;
        if (rank > bestRank) {
            bestField = c.iColumn, bestRank = rank, bestKeys = -2;
        } else if (rank == bestRank && (rank == 1 || rank == 3) && c.iColumn != bestField) {
            // Of two fields alike, the one whose scope holds fewer keys.
            if (bestKeys == -2)
                bestKeys = KeysInScope(owner, bestField, rank == 3, Info);
            const Int64 keys = KeysInScope(owner, c.iColumn, rank == 3, Info);
            if (keys >= 0 && (bestKeys < 0 || keys < bestKeys))
                bestField = c.iColumn, bestKeys = keys;
        }
    }
    // With nothing else to narrow the walk, an equality on an untagged character field whose value
    // is known only as the statement runs (a join's column) is looked up in a temporary index, which
    // SQLite weighs as a tag (it checks each row again).
    for (int i = 0; bestRank == 0 && i < Info->nConstraint; ++i) {
        const auto& c = Info->aConstraint[i];
        sqlite3_value* value = nullptr;
        // An IN list that comes whole is checked against the set of its values instead (see below).
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ || c.iColumn < 0 ||
            sqlite3_vtab_in(Info, i, -1) || c.iColumn >= int(table.Fields.size()) ||
            table.Fields[size_t(c.iColumn)].Type != 'C' || !ComparesAsKeys(table, Info, i) ||
            sqlite3_vtab_rhs_value(Info, i, &value) == SQLITE_OK)
            continue;
        Info->aConstraintUsage[i].argvIndex = 1;
        Info->idxNum = LookedUpPlan | (c.iColumn + 1);
        Info->estimatedCost = 10 + std::log2(records);
        Info->estimatedRows = 10;
        return SQLITE_OK;
    }
    bool descending = false, tiesReversed = false;
    const int ordered = OrderedBy(table, Info, descending, tiesReversed);
    // The keys the condition's scope holds, where its values are known: what the walk reads. Counted
    // for a range, whose size weighs joins, and where a LIMIT asks which walk leads; an equality takes
    // a few keys.
    const Int64 limit = LimitOf(Info);
    const bool weighed =
            bestRank == 1 || (bestRank == 3 && ordered >= 0 && ordered != bestField && limit >= 0);
    const Int64 inScope = !weighed         ? -1
                          : bestKeys != -2 ? bestKeys
                                           : KeysInScope(owner, bestField, bestRank == 3, Info);
    // With no condition an order that gives the ORDER BY is walked whole; so it is when the statement
    // takes its first rows (a LIMIT), which a walk of the order comes to sooner, where the records
    // pass the condition evenly, than the condition's scope ends. SQLite tells no LIMIT for MIN() and
    // MAX(), which stop at their first row: where a range holds more than a quarter of the table, its
    // order is walked too, reading at most four times the range where every row is taken.
    const bool firstRowsSooner =
            limit >= 0 ? double(limit) * records < double(inScope) * double(inScope)
                       : bestRank == 1 && Info->nOrderBy == 1 && double(inScope) * 4 > records;
    // Without a LIMIT, SQLite may stop at the first row all the same: it asks MAX() and MIN() so. Where
    // the range holds too few keys for the order to be walked until its condition ends, but enough
    // that a row passing it comes soon in the order, where the records pass it evenly, the order is
    // walked for as many rows as a quarter of the range, and then the range read and put in order.
    int rangeBounds[2] = {-1, -1};  // its tightest lower and upper bound
    bool turnsToRange = ordered >= 0 && bestRank == 1 && ordered != bestField && inScope >= 0 &&
                        !firstRowsSooner && !HasLimit(Info) &&
                        double(inScope) * double(inScope) > 4 * records;
    if (turnsToRange) {
        rangeBounds[0] = TightestBound(table, Info, bestField, true, *owner.Context->Numbers);
        rangeBounds[1] = TightestBound(table, Info, bestField, false, *owner.Context->Numbers);
        turnsToRange = rangeBounds[0] >= 0 || rangeBounds[1] >= 0;
    }
    const int rangeField = turnsToRange ? bestField : -1;
    if (ordered >= 0 && (bestRank == 0 || turnsToRange ||
                         (ordered != bestField && bestRank != 4 && inScope >= 0 && firstRowsSooner)))
        bestField = ordered, bestRank = -1;
    const bool byRecNo = bestRank == 0 || bestField == -1;
    // Beside an equality that leads whose value is known only as the statement runs (an IN list, a
    // join's column), the IN lists on other fields with an order: each is handed to the walk whole,
    // which then counts the keys of every such field's values and walks the field with the fewest (in
    // no particular order). A known value's keys are counted here already, and its walk, which may
    // find nothing, spares SQLite the lists.
    std::vector<int> alternatives;
    for (int i = 0; bestRank == 3 && !EqualityKnown(table, Info, bestField) && i < Info->nConstraint; ++i) {
        const auto& c = Info->aConstraint[i];
        if (c.usable && c.op == SQLITE_INDEX_CONSTRAINT_EQ && c.iColumn >= 0 && c.iColumn != bestField &&
            c.iColumn < int(table.Fields.size()) && table.Orders[size_t(c.iColumn)].Order &&
            ComparesAsKeys(table, Info, i) && sqlite3_vtab_in(Info, i, -1) &&
            std::none_of(alternatives.begin(), alternatives.end(),
                         [&](int Other) { return Info->aConstraint[Other].iColumn == c.iColumn; }))
            alternatives.push_back(i);
    }
    const bool consumed = alternatives.empty() && ordered == (byRecNo ? -1 : bestField);
    std::vector<TPlanArgument> plan;
    bool haveLow = false, haveHigh = false;
    const int lowest = byRecNo || bestRank <= 0
                               ? -1
                               : TightestBound(table, Info, bestField, true, *owner.Context->Numbers);
    const int highest = byRecNo || bestRank <= 0
                                ? -1
                                : TightestBound(table, Info, bestField, false, *owner.Context->Numbers);
    // A field tested for NULL that is compared with a value too is neither: the comparisons go to the
    // walk ('C'), which then reads nothing.
    bool nullLeads = false;
    for (int i = 0; bestRank >= 3 && !byRecNo && i < Info->nConstraint; ++i) {
        const auto& c = Info->aConstraint[i];
        if (c.usable && c.iColumn == bestField && ComparesAsKeys(table, Info, i) &&
            (IsEquality(c.op) || IsNullTest(table, c) == 'N')) {
            nullLeads = IsNullTest(table, c) == 'N';
            break;
        }
    }
    sqlite3_uint64 settled = 0;  // columns whose every condition the scope settles exactly
    bool leadingList = false;    // the leading equality is an IN list, walked once per value
    for (int i = 0; bestRank > 0 && i < Info->nConstraint; ++i) {
        const auto& c = Info->aConstraint[i];
        if (!c.usable || c.iColumn != bestField || !ComparesAsKeys(table, Info, i))
            continue;
        char letter = 0;
        const char nullTest = IsNullTest(table, c);
        if (bestRank >= 3 && (IsEquality(c.op) || nullTest == 'N') && plan.empty())
            letter = nullTest ? nullTest : c.op == SQLITE_INDEX_CONSTRAINT_IS ? 'I' : 'E';
        else if (nullLeads && FailsOnNull(c.op))
            letter = 'C';
        else if (bestRank < 3 && nullTest == 'V')
            letter = 'V';  // narrows no bound that leaves the blank keys out already
        else if (bestRank < 3 && IsLowerBound(c.op) && !haveLow && (lowest < 0 || i == lowest))
            letter = c.op == SQLITE_INDEX_CONSTRAINT_GT && !byRecNo ? 'A' : 'L', haveLow = true;
        else if (bestRank < 3 && IsUpperBound(c.op) && !haveHigh && (highest < 0 || i == highest))
            letter = c.op == SQLITE_INDEX_CONSTRAINT_LT && !byRecNo ? 'B' : 'H', haveHigh = true;
        if (!letter)
            continue;
        // With alternatives the walk may leave the field, which SQL then checks: an IN list of its own
        // is handed over whole too ('M').
        if (letter == 'E' && !alternatives.empty() && sqlite3_vtab_in(Info, i, 1))
            letter = 'M';
        leadingList = leadingList || ((letter == 'E' || letter == 'M') && sqlite3_vtab_in(Info, i, -1));
        const bool exactText =
                letter == 'E' && !byRecNo && alternatives.empty() && IsExactText(table, bestField, Info, i);
        // A record number is never NULL: IS takes it as = does.
        plan.push_back({byRecNo     ? char(AnsiLowerChar(letter == 'I' ? 'E' : letter))
                        : exactText ? 'X'
                                    : letter});
        Info->aConstraintUsage[i].argvIndex = int(plan.size());
        if (letter == 'C')
            continue;
        if (exactText) {
            Info->aConstraintUsage[i].omit = 1;
            continue;
        }
        // Keys and record ranges can be coarser than SQL's comparison: SQL checks again, but for a
        // record number at least, at most or equal to a number, and for a date compared with a text
        // whose keys the scope takes exactly (see DateScopeIsExact); blank dates (NULL) key below
        // every date, and only a lower bound leaves them out.
        sqlite3_value* value = nullptr;
        const bool inclusive = c.op != SQLITE_INDEX_CONSTRAINT_GT && c.op != SQLITE_INDEX_CONSTRAINT_LT;
        const int type = sqlite3_vtab_rhs_value(Info, i, &value) == SQLITE_OK ? sqlite3_value_type(value)
                                                                              : SQLITE_NULL;
        const bool number = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
        const TFieldInfo* field = byRecNo ? nullptr : &table.Fields[size_t(bestField)];
        const bool exact = letter == 'I' || !alternatives.empty() || (nullTest && IsNumeric(*field)) ? false
                           : nullTest || byRecNo ? nullTest || (inclusive && number)
                           : field->Type == 'D' || field->Type == 'C'
                                   ? type == SQLITE_TEXT && !table.Orders[size_t(bestField)].Upper &&
                                             ScopeOfTextIsExact(*field, value, c.op)
                                   : number && IsExactNumberBound(*field, sqlite3_value_double(value));
        Info->aConstraintUsage[i].omit = exact;
        settled |= exact && !byRecNo ? sqlite3_uint64(1) << std::min(bestField, 63) : 0;
    }
    // A numeric scope takes the blank records (NULL to SQL), which key as 0, unless its bounds leave 0
    // out or no key is 0: else SQL checks every bound again.
    if (!byRecNo && bestRank > 0 && IsNumeric(table.Fields[size_t(bestField)]) &&
        !LeavesOutZero(Info, bestField) && PlanHasZeroKeys(owner, bestField))
        for (int i = 0; i < Info->nConstraint; ++i)
            if (Info->aConstraint[i].iColumn == bestField && !IsLimitOrOffset(Info->aConstraint[i].op))
                Info->aConstraintUsage[i].omit = 0;
    for (int i = 0; i < Info->nConstraint; ++i) {
        const auto& c = Info->aConstraint[i];
        if (c.iColumn == bestField && !Info->aConstraintUsage[i].omit && !IsLimitOrOffset(c.op))
            settled = 0;
    }
    // The bounds of the range the walk of the order turns to ('R'), which SQL checks on each row.
    for (const int bound : rangeBounds) {
        if (bound < 0)
            continue;
        plan.push_back({'R', Info->aConstraint[bound].op, rangeField});
        Info->aConstraintUsage[bound].argvIndex = int(plan.size());
    }
    // After the leading field's arguments, its alternatives' ('Q').
    for (int i : alternatives) {
        plan.push_back({'Q', 0, Info->aConstraint[i].iColumn});
        Info->aConstraintUsage[i].argvIndex = int(plan.size());
        sqlite3_vtab_in(Info, i, 1);
    }
    bool tests = !alternatives.empty();
    // Comparisons of numeric fields the walk does not seek by are checked as it reads each record.
    for (int i = 0; i < Info->nConstraint; ++i) {
        const auto& c = Info->aConstraint[i];
        if (!c.usable || c.iColumn < 0 || c.iColumn >= int(table.Fields.size()) || !IsNumberTest(c.op) ||
            Info->aConstraintUsage[i].argvIndex > 0)
            continue;
        const char type = table.Fields[size_t(c.iColumn)].Type;
        // An IN list comes whole, so that one pass checks the records against all its values; a
        // character field's only under BINARY, which compares the texts as they are.
        const bool list = c.op == SQLITE_INDEX_CONSTRAINT_EQ && sqlite3_vtab_in(Info, i, -1);
        if (type != 'N' && type != 'F' && !(type == 'C' && list && ComparesAsKeys(table, Info, i)))
            continue;
        if (list)
            sqlite3_vtab_in(Info, i, 1);
        plan.push_back({list ? 'S' : 'P', c.op, c.iColumn});
        Info->aConstraintUsage[i].argvIndex = int(plan.size());
        Info->aConstraintUsage[i].omit = 0;
        tests = true;
    }
    // With no condition left for SQL to check on its rows (every other one the scope settles), the
    // walk gives the rows the OFFSET passes over itself, and stops at the LIMIT; SQLite offers them
    // only then, and the rows in its order. A numeric order walked whole passes over its blank
    // records where it meets them, a character order over those it gives elsewhere.
    bool conditions =
            consumed && !byRecNo &&
            (IsNumeric(table.Fields[size_t(bestField)]) || table.Fields[size_t(bestField)].Type == 'C');
    for (int i = 0; i < Info->nConstraint; ++i)
        conditions =
                conditions || (!IsLimitOrOffset(Info->aConstraint[i].op) && !Info->aConstraintUsage[i].omit);
    for (int i = 0; !conditions && (consumed || Info->nOrderBy == 0) && i < Info->nConstraint; ++i) {
        const auto& c = Info->aConstraint[i];
        if (!c.usable || !IsLimitOrOffset(c.op))
            continue;
        const bool offset = c.op == SQLITE_INDEX_CONSTRAINT_OFFSET;
        plan.push_back({offset ? 'O' : 'T'});
        Info->aConstraintUsage[i].argvIndex = int(plan.size());
        Info->aConstraintUsage[i].omit = offset;
    }
    // Else, with every condition an argument and no OFFSET, the LIMIT still tells the walk how many
    // rows its first batch takes (SQLite keeps a plan that uses a LIMIT only so).
    bool allArguments = conditions && (consumed || Info->nOrderBy == 0);
    for (int i = 0; allArguments && i < Info->nConstraint; ++i)
        allArguments = Info->aConstraint[i].op == SQLITE_INDEX_CONSTRAINT_LIMIT ||
                       (Info->aConstraint[i].op != SQLITE_INDEX_CONSTRAINT_OFFSET &&
                        Info->aConstraintUsage[i].argvIndex > 0);
    for (int i = 0; allArguments && i < Info->nConstraint; ++i) {
        if (Info->aConstraint[i].op != SQLITE_INDEX_CONSTRAINT_LIMIT || !Info->aConstraint[i].usable)
            continue;
        plan.push_back({'T'});
        Info->aConstraintUsage[i].argvIndex = int(plan.size());
    }
    Info->orderByConsumed = consumed;
    Info->idxNum = (byRecNo ? 0 : bestField + 1) | (consumed ? OrderedPlan : 0) |
                   (consumed && descending ? DescendingPlan : 0) |
                   (consumed && tiesReversed ? TiesReversedPlan : 0);
    const bool exactText =
            std::any_of(plan.begin(), plan.end(), [](const TPlanArgument& A) { return A.Condition == 'X'; });
    if (!byRecNo && bestRank > 0 && (Info->colUsed & ~settled) == 0 && !tests && !exactText)
        Info->idxNum |= KeysOnlyPlan;
    if (int rc = StorePlan(Info, plan, turnsToRange ? inScope / 4 + 1 : 0); rc != SQLITE_OK)
        return rc;
    switch (bestRank) {
    case 4:
        Info->estimatedCost = 1;
        Info->estimatedRows = 1;
        Info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
        break;
    case 3: {
        // SQLite tells no IN list's length as the plan is made; it weighs a list it cannot count
        // (a subquery's) as 25 values, and so does the plan here, with each one another seek.
        const double values = leadingList ? 25 : 1;
        Info->estimatedCost = values * ((inScope >= 0 ? double(inScope) : 10) + std::log2(records));
        Info->estimatedRows = sqlite3_int64(values * (inScope >= 0 ? double(inScope) : 10));
        break;
    }
    case 2: {
        const double span = RecordNumberSpan(Info, records, *owner.Context->Numbers);
        Info->estimatedCost = span;
        Info->estimatedRows = sqlite3_int64(span);
        break;
    }
    case 1:
        Info->estimatedCost = inScope >= 0 ? double(inScope) + std::log2(records) : records / 2;
        Info->estimatedRows = inScope >= 0 ? inScope : sqlite3_int64(records / 4);
        break;
    case -1:
        // A walk that turns to a range reads at most the range and a quarter of it more.
        Info->estimatedCost = turnsToRange ? double(inScope) * 1.25 + std::log2(records) : records * 1.5;
        Info->estimatedRows = turnsToRange ? inScope : sqlite3_int64(records);
        break;
    default:
        Info->estimatedCost = records;
        Info->estimatedRows = sqlite3_int64(records);
        break;
    }
    return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** Out)
{
    *Out = new TXbaseCursor();
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* Cursor)
{
    delete static_cast<TXbaseCursor*>(Cursor);
    return SQLITE_OK;
}

// Reads the record at the cursor into its image, unless its batch holds it.
int Load(TXbaseCursor& Cursor)
{
    TXbaseTable& table = Cursor.Owner();
    ++table.Context->Counters->RecordsRead;
    // A walk that read no record is asked for a field: its batches from the next on hold the records.
    Cursor.KeysOnly = false;
    const size_t size = size_t(table.Table->RecordSize);
    if (Cursor.Order && !Cursor.OnOutOfOrder && !Cursor.BatchImages.empty()) {
        Cursor.Image = Cursor.BatchImages.data() + Cursor.Position * size;
        return SQLITE_OK;
    }
    const TXbeFunctions& f = table.F();
    table.Select();
    // A walk by record number reads the records ahead in batches, the engine passing from each to the
    // next in one call.
    if (!Cursor.Order && !Cursor.Listed) {
        Int64 along = Cursor.Descending ? Int64(Cursor.BatchFrom) - Cursor.RecNo
                                        : Int64(Cursor.RecNo) - Cursor.BatchFrom;
        if (Cursor.Batch.empty() || along < 0 || along >= Int64(Cursor.Batch.size())) {
            const Int64 left = Cursor.Descending ? Int64(Cursor.RecNo) - Cursor.First + 1
                                                 : Int64(Cursor.Last) - Cursor.RecNo + 1;
            Cursor.BatchSize = std::clamp<size_t>(Cursor.BatchSize * 2, 16, 4096);
            Cursor.Batch.resize(size_t(std::clamp<Int64>(left, 1, Int64(Cursor.BatchSize))));
            Cursor.BatchImages.resize(Cursor.Batch.size() * size);
            f.xb_Go(Cursor.RecNo);
            const XBLONG collected =
                    f.xb_RecNo() == Cursor.RecNo
                            ? table.Context->Engine->Collect(XBLONG(Cursor.Batch.size()), !Cursor.Descending,
                                                             Cursor.Batch.data(), Cursor.BatchImages.data())
                            : 0;
            Cursor.Batch.resize(size_t(std::max<XBLONG>(collected, 0)));
            Cursor.BatchFrom = Cursor.RecNo;
            along = 0;
        }
        if (along < Int64(Cursor.Batch.size()) && Cursor.Batch[size_t(along)] == Cursor.RecNo) {
            Cursor.Image = Cursor.BatchImages.data() + size_t(along) * size;
            return SQLITE_OK;
        }
    }
    Cursor.Record.resize(size);
    f.xb_Go(Cursor.RecNo);
    if (f.xb_GetRecord(Cursor.Record.data()) <= 0) {
        SetError(&table, "Record " + IntToStr(Cursor.RecNo) + " of " + table.Table->Alias +
                                 " cannot be read: " + table.EngineError());
        return SQLITE_ERROR;
    }
    Cursor.Image = Cursor.Record.data();
    return SQLITE_OK;
}

// The value of the walked field in the batch's record At, in the order SQL gives it: a number
// exactly (blank as 0, where it keys), any other field as its bytes (a text as SQL reads it); and
// the key its run shares.
struct TRunValue {
    long double Number = 0;
    double Key = 0;
    std::string_view Text;
};

TRunValue RunValueAt(const TXbaseCursor& Cursor, size_t At)
{
    const TOpenTable& table = *Cursor.Owner().Table;
    const TFieldInfo& field = table.Fields[size_t(Cursor.OrderField)];
    const char* image = Cursor.BatchImages.data() + At * size_t(table.RecordSize);
    TRunValue value;
    if (!IsNumeric(field)) {
        value.Text = FieldText(field, image);
        return value;
    }
    TFieldNumber number;
    if (FieldNumber(field, image + field.Offset, number))
        value.Number =
                number.Integer ? static_cast<long double>(number.Int) : static_cast<long double>(number.Real);
    // The key is the value rounded to the nearest double, as the engine reads the field's digits.
    value.Key = static_cast<double>(value.Number);
    return value;
}

bool SameRun(const TRunValue& A, const TRunValue& B) { return A.Key == B.Key && A.Text == B.Text; }

// Where the run of the batch's record Count - 1 begins among the first Count records.
size_t LastRunStart(const TXbaseCursor& Cursor, size_t Count)
{
    const TRunValue last = RunValueAt(Cursor, Count - 1);
    size_t start = Count - 1;
    while (start > 0 && SameRun(RunValueAt(Cursor, start - 1), last))
        --start;
    return start;
}

// Puts each run of equal keys of the batch in SQL's order: by value, reversed in a descending walk,
// ties by record number in the walk's direction or (TiesReversed) the other.
void SortRuns(TXbaseCursor& Cursor)
{
    const size_t size = size_t(Cursor.Owner().Table->RecordSize);
    for (size_t start = 0; start < Cursor.Batch.size();) {
        const TRunValue first = RunValueAt(Cursor, start);
        size_t end = start + 1;
        while (end < Cursor.Batch.size() && SameRun(RunValueAt(Cursor, end), first))
            ++end;
        if (end - start > 1) {
            std::vector<std::pair<long double, XBLONG>> keys;
            std::vector<size_t> places(end - start);
            for (size_t i = start; i < end; ++i)
                keys.emplace_back(RunValueAt(Cursor, i).Number, Cursor.Batch[i]);
            std::iota(places.begin(), places.end(), size_t(0));
            const bool recNosDown = Cursor.Descending != Cursor.TiesReversed;
            std::sort(places.begin(), places.end(), [&](size_t a, size_t b) {
                if (keys[a].first != keys[b].first)
                    return Cursor.Descending ? keys[b].first < keys[a].first : keys[a].first < keys[b].first;
                return recNosDown ? keys[b].second < keys[a].second : keys[a].second < keys[b].second;
            });
            const String images = Cursor.BatchImages.substr(start * size, (end - start) * size);
            for (size_t i = 0; i < places.size(); ++i) {
                Cursor.Batch[start + i] = keys[places[i]].second;
                std::memcpy(Cursor.BatchImages.data() + (start + i) * size, images.data() + places[i] * size,
                            size);
            }
        }
        start = end;
    }
}

// How many keys of the cursor's numeric order share the key of its batch's first record: at least
// those of the scope of that key (which may hold a neighbouring key too). The order is the engine's.
size_t RunKeys(const TXbaseCursor& Cursor, const TFieldInfo& Field)
{
    const TXbeFunctions& f = Cursor.Owner().F();
    const TScope run = NumberKeyScope(Field, RunValueAt(Cursor, 0).Key);
    f.xb_SetScope(run.Low.c_str(), run.High.c_str());
    const XBLONG keys = f.xb_Count();
    f.xb_SetScope(Cursor.Scope.Low.c_str(), Cursor.Scope.High.c_str());
    return size_t(std::max<XBLONG>(keys, 0));
}

// Collects the next batch of record numbers of the cursor's order, going on
// from the last record of the batch before.
int NextBatch(TXbaseCursor& Cursor)
{
    TXbaseTable& table = Cursor.Owner();
    const TXbeFunctions& f = table.F();
    const XBLONG last = Cursor.Batch.empty() ? 0 : Cursor.WalkedTo;
    Cursor.Batch.clear();
    Cursor.BatchImages.clear();
    Cursor.Position = 0;
    if (Cursor.OrderDone)
        return SQLITE_OK;
    // The first batch holds what the LIMIT takes, when the statement says.
    Cursor.BatchSize = Cursor.BatchSize ? std::clamp<size_t>(Cursor.BatchSize * 2, 16, 4096)
                       : Cursor.Limit   ? std::clamp<size_t>(size_t(Cursor.Limit), 1, 4096)
                                        : 16;
    table.Select();
    f.xb_SetOrder(Cursor.Order);
    f.xb_SetScope(Cursor.Scope.Low.c_str(), Cursor.Scope.High.c_str());
    const XBLONG step = Cursor.Descending ? -1 : 1;
    // A move that meets a damaged index ends at the end of the file: what it reported is kept, so
    // that the walk fails rather than stops short.
    String problem;
    const auto moved = [&] {
        if (problem.empty())
            problem = table.EngineErrorIfAny();
    };
    const size_t size = size_t(table.Table->RecordSize);
    XBLONG collected = 0;
    for (;;) {
        if (collected > 0) {
            // The batch so far is one run of equal keys, which may go on: it goes on from its last record.
            f.xb_Go(Cursor.Batch[size_t(collected - 1)]);
            f.xb_Skip(step);
            moved();
        } else if (last == 0) {
            // The engine passes over the OFFSET's keys in one step, hiding the deleted records as the
            // statement does.
            const bool hideDeleted = table.Context->Settings->HideDeleted && Cursor.Skip > 0;
            if (hideDeleted)
                f.xb_SysProp(XBE_PROP_SET_DELETED, 1);
            if (Cursor.Descending)
                f.xb_GoBottom();
            else
                f.xb_GoTop();
            moved();
            if (Cursor.Skip > 0 && !f.xb_Eof() && !f.xb_Bof()) {
                f.xb_Skip(XBLONG(std::min<Int64>(Cursor.Skip, INT32_MAX)) * step);
                moved();
            }
            if (hideDeleted)
                f.xb_SysProp(XBE_PROP_SET_DELETED, 0);
        } else {
            f.xb_Go(last);
            f.xb_Skip(step);
            moved();
        }
        // The engine walks the order for the batch at once, reading each record's image as it passes
        // unless the rows need none: the images are kept for the rows to come.
        Cursor.Batch.resize(Cursor.BatchSize);
        Cursor.BatchImages.resize(Cursor.KeysOnly ? 0 : Cursor.BatchSize * size);
        const XBLONG got =
                !problem.empty() || f.xb_Eof() || f.xb_Bof()
                        ? 0
                        : table.Context->Engine->Collect(XBLONG(Cursor.BatchSize) - collected,
                                                         !Cursor.Descending, Cursor.Batch.data() + collected,
                                                         Cursor.KeysOnly ? nullptr
                                                                         : Cursor.BatchImages.data() +
                                                                                   size_t(collected) * size);
        collected += std::max<XBLONG>(got, 0);
        // A batch that is one run of equal keys is made to hold the whole run and the key after it, where
        // the run's keys are numbers, which can be counted; else twice as large.
        if (got <= 0 || !Cursor.SortRuns || collected < XBLONG(Cursor.BatchSize) ||
            LastRunStart(Cursor, size_t(collected)) > 0)
            break;
        const TFieldInfo& field = table.Table->Fields[size_t(Cursor.OrderField)];
        Cursor.BatchSize = IsNumeric(field) ? std::max(Cursor.BatchSize, RunKeys(Cursor, field)) + 1
                                            : Cursor.BatchSize * 2;
    }
    if (collected <= 0 && problem.empty())
        problem = table.EngineErrorIfAny();
    Cursor.Skip = 0;
    f.xb_SetScope("", "");
    f.xb_SetOrder(0);
    Cursor.Batch.resize(size_t(std::max<XBLONG>(collected, 0)));
    Cursor.OrderDone = Cursor.Batch.size() < Cursor.BatchSize;
    // The batch's last run, which may go on beyond it, is left to the next batch, which begins there.
    if (Cursor.SortRuns && !Cursor.OrderDone)
        Cursor.Batch.resize(LastRunStart(Cursor, Cursor.Batch.size()));
    Cursor.BatchImages.resize(Cursor.KeysOnly ? 0 : Cursor.Batch.size() * size);
    Cursor.WalkedTo = Cursor.Batch.empty() ? 0 : Cursor.Batch.back();
    if (Cursor.SortRuns)
        SortRuns(Cursor);
    table.Context->Counters->IndexedReads += collected;
    if (!problem.empty()) {
        SetError(&table, "The order of " + table.Table->Alias + " cannot be read: " + problem);
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

// Whether the record at the cursor passes the cursor's number tests; a blank
// number is NULL to SQL, which no comparison passes.
bool PassesTests(const TXbaseCursor& Cursor)
{
    const std::vector<TFieldInfo>& fields = Cursor.Owner().Table->Fields;
    for (const TNumberTest& test : Cursor.Tests) {
        const TFieldInfo& field = fields[size_t(test.Field)];
        if (test.AmongTexts) {
            if (!test.AmongTexts->count(std::string(FieldText(field, Cursor.Image))))
                return false;
            continue;
        }
        TFieldNumber number;
        if (!FieldNumber(field, Cursor.Image + field.Offset, number))
            return false;
        const long double value =
                number.Integer ? static_cast<long double>(number.Int) : static_cast<long double>(number.Real);
        const bool passes = test.Among                              ? test.Among->count(value) > 0
                            : test.Op == SQLITE_INDEX_CONSTRAINT_EQ ? value == test.Value
                            : test.Op == SQLITE_INDEX_CONSTRAINT_GT ? value > test.Value
                            : test.Op == SQLITE_INDEX_CONSTRAINT_GE ? value >= test.Value
                            : test.Op == SQLITE_INDEX_CONSTRAINT_LT ? value < test.Value
                                                                    : value <= test.Value;
        if (!passes)
            return false;
    }
    return true;
}

// Whether the record at the cursor holds the text of the cursor's equality, as SQL reads the field.
bool HoldsText(const TXbaseCursor& Cursor)
{
    if (Cursor.TextField < 0)
        return true;
    return FieldText(Cursor.Owner().Table->Fields[size_t(Cursor.TextField)], Cursor.Image) == Cursor.Text;
}

// Narrows the walk to the keys of a character field equal to Value, whose text (with no blank at
// its end) is the scope's low side; the records among them that hold other bytes below the blank
// after it the walk passes over. False when the value cannot narrow the scope.
bool NarrowToText(TXbaseCursor& Cursor, int Field, sqlite3_value* Value)
{
    const TOpenTable& table = *Cursor.Owner().Table;
    if (!NarrowScope(table.Fields[size_t(Field)], false, 'E', Value, *Cursor.Owner().Context->Numbers,
                     Cursor.Scope))
        return false;
    Cursor.Text = Cursor.Scope.Low;
    Cursor.TextField = Field;
    return true;
}

// Whether the record at the cursor belongs to the walk under way: a blank number to the walk of
// the blanks, any other to the other.
bool InItsWalk(const TXbaseCursor& Cursor)
{
    if (Cursor.BlankField < 0)
        return true;
    const TFieldInfo& field = Cursor.Owner().Table->Fields[size_t(Cursor.BlankField)];
    TFieldNumber number;
    return FieldNumber(field, Cursor.Image + field.Offset, number) != Cursor.BlankWalk;
}

// Walks the cursor's order anew, within Scope.
int WalkScope(TXbaseCursor& Cursor, const TScope& Scope)
{
    Cursor.Scope = Scope;
    Cursor.Batch.clear();
    Cursor.BatchImages.clear();
    Cursor.BatchSize = 0;
    Cursor.OrderDone = false;
    Cursor.Position = 0;
    return NextBatch(Cursor);
}

// Turns from the one walk of a numeric order to the other.
int StartSecondWalk(TXbaseCursor& Cursor)
{
    Cursor.SecondWalk = false;
    Cursor.BlankWalk = !Cursor.BlankWalk;
    const TFieldInfo& field = Cursor.Owner().Table->Fields[size_t(Cursor.BlankField)];
    return WalkScope(Cursor, Cursor.BlankWalk ? BlankNumberScope(field) : Cursor.WholeScope);
}

// The next record the walk gives apart from its order, or nullptr when none is left.
const TPlacedRecord* NextApart(const TXbaseCursor& Cursor)
{
    if (Cursor.KnownTaken < Cursor.Known.size())
        return Cursor.Known[Cursor.KnownTaken];
    return Cursor.SetAside.empty() ? nullptr : &*Cursor.SetAside.begin();
}

// Makes the next record given apart the cursor's record when SQL places it before the order's
// record at the cursor (or the order is at its end).
int MergeOutOfOrder(TXbaseCursor& Cursor)
{
    const TPlacedRecord* next = NextApart(Cursor);
    if (!next)
        return SQLITE_OK;
    bool first = Cursor.AtEnd;
    if (!first) {
        if (int rc = Cursor.Image ? SQLITE_OK : Load(Cursor); rc != SQLITE_OK)
            return rc;
        const TFieldInfo& field = Cursor.Owner().Table->Fields[size_t(Cursor.OrderField)];
        first = Cursor.SetAside.key_comp()(*next,
                                           {ToSqlText(String(FieldText(field, Cursor.Image))), Cursor.RecNo});
    }
    if (first) {
        Cursor.OnOutOfOrder = true;
        Cursor.AtEnd = false;
        Cursor.RecNo = next->second;
        Cursor.Image = nullptr;
    }
    return SQLITE_OK;
}

bool IsAscii(const std::string& Text)
{
    return std::all_of(Text.begin(), Text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether a text SQL compares with bytes as Op ('E' equal, 'I' IS, 'X' equal, 'L' at least, 'A'
// above, 'H' at most, 'B' below) passes, under BINARY: the bytes of the UTF-8, then the length.
bool TextPasses(const std::string& Text, char Op, const std::string& Value)
{
    const int order = Text.compare(Value);
    switch (Op) {
    case 'L': return order >= 0;
    case 'A': return order > 0;
    case 'H': return order <= 0;
    case 'B': return order < 0;
    case 'E':
    case 'I':
    case 'X': return order == 0;
    default: return true;
    }
}

// Whether the walked field's comparisons with texts take a text.
bool TextTestsTake(const TXbaseCursor& Cursor, const std::string& Text)
{
    return std::all_of(Cursor.TextTests.begin(), Cursor.TextTests.end(),
                       [&](const auto& Test) { return TextPasses(Text, Test.first, Test.second); });
}

// Sets the cursor to give a character order's records out of sequence apart, those of them its
// comparisons with texts take; the walk passes over all of them. The list is in SQL's order up, ties
// up: the walk's order is it, its reverse, or either with its runs of equal texts reversed.
void GiveOutOfOrderApart(TXbaseCursor& Cursor, std::shared_ptr<const TOutOfOrder> List)
{
    for (const TPlacedRecord& record : List->Records)
        if (TextTestsTake(Cursor, record.first))
            Cursor.Known.push_back(&record);
    const TSqlPlace& place = Cursor.SetAside.key_comp();
    if (place.Descending)
        std::reverse(Cursor.Known.begin(), Cursor.Known.end());
    for (auto run = Cursor.Known.begin();
         place.Descending != place.RecNosDown && run != Cursor.Known.end();) {
        const auto end = std::find_if(run, Cursor.Known.end(),
                                      [&](const TPlacedRecord* R) { return R->first != (*run)->first; });
        std::reverse(run, end);
        run = end;
    }
    Cursor.KnownList = std::move(List);
}

// Whether the walk passes over the record at the cursor's place in its batch, setting it aside where
// the walk sets aside the records of its field out of order as it meets them (see TXbaseCursor).
int PassedOver(TXbaseCursor& Cursor, bool& Passed)
{
    const XBLONG recno = Cursor.Batch[Cursor.Position];
    Passed = (Cursor.KnownList &&
              std::binary_search(Cursor.KnownList->RecNos.begin(), Cursor.KnownList->RecNos.end(), recno)) ||
             Cursor.TakenApart.count(recno) > 0;
    if (Passed || Cursor.SetAsideField < 0)
        return SQLITE_OK;
    Cursor.RecNo = recno;
    if (int rc = Load(Cursor); rc != SQLITE_OK)
        return rc;
    const TFieldInfo& field = Cursor.Owner().Table->Fields[size_t(Cursor.SetAsideField)];
    Passed = !KeyPlacesAsText(Cursor.Image + field.Offset, field.Width);
    if (Passed) {
        std::string text = ToSqlText(String(FieldText(field, Cursor.Image)));
        if (TextTestsTake(Cursor, text))
            Cursor.SetAside.emplace(std::move(text), recno);
        Cursor.Image = nullptr;
    }
    return SQLITE_OK;
}

// How many records a walk down a character order searches the keys below for, before it reads
// which records of the table its keys place apart instead.
constexpr size_t MostProbes = 64;

// Sets aside the records a walk down a character order has not met yet that SQL places before a
// record whose field holds Text (trimmed, in the code page), though their keys lie below its own.
// They part from Text where their key continues Text (after blanks or NULs) with a byte below the
// blank, a control character or a NUL, which SQL reads as more text; or where, against a character
// of 0x80-0xFF of Text, they hold one of 0x80-0x9F below it, whose character may lie above it. The
// keys of both are searched (a few more, which do no harm: they are given in SQL's order too). A
// record below the walk's place that SQL places before it is always one of them.
int FindPlacedBefore(TXbaseCursor& Cursor, const String& Text)
{
    TXbaseTable& table = Cursor.Owner();
    const TFieldInfo& field = table.Table->Fields[size_t(Cursor.OrderField)];
    --Cursor.ProbesLeft;
    Cursor.LastProbed = Text;
    std::vector<TScope> scopes;
    if (int(Text.size()) < field.Width)
        scopes.push_back({Text, Text + String(size_t(field.Width) - Text.size() - 1, ' ') + '\x1F'});
    for (size_t k = 0; k < Text.size(); ++k)
        if (const auto c = static_cast<unsigned char>(Text[k]); c > 0x80)
            scopes.push_back({Text.substr(0, k) + '\x80', Text.substr(0, k) + char(std::min(c - 1, 0x9F))});
    const TXbeFunctions& f = table.F();
    table.Select();
    f.xb_SetOrder(Cursor.Order);
    String image(size_t(table.Table->RecordSize), ' ');
    String problem;
    for (const TScope& scope : scopes) {
        f.xb_SetScope(scope.Low.c_str(), scope.High.c_str());
        for (f.xb_GoTop(); problem.empty() && !f.xb_Eof(); f.xb_Skip(1)) {
            const XBLONG recno = f.xb_RecNo();
            // The walk's own record, and those it has been on, are the walk's.
            if (recno == Cursor.RecNo || Cursor.Met.count(recno) || !Cursor.TakenApart.insert(recno).second)
                continue;
            if (f.xb_GetRecord(image.data()) <= 0) {
                problem = "Record " + IntToStr(recno) + " of " + table.Table->Alias +
                          " cannot be read: " + table.EngineError();
                break;
            }
            ++table.Context->Counters->RecordsRead;
            std::string text = ToSqlText(String(FieldText(field, image.data())));
            if (TextTestsTake(Cursor, text))
                Cursor.SetAside.emplace(std::move(text), recno);
        }
        if (problem.empty())
            problem = table.EngineErrorIfAny();
    }
    f.xb_SetScope("", "");
    f.xb_SetOrder(0);
    if (!problem.empty()) {
        SetError(&table, "The order of " + table.Table->Alias + " cannot be read: " + problem);
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

// In a walk down a character order: makes the next record SQL gives the cursor's record, of the
// walk's record (once the keys below it are searched) and those set aside. Exhausted tells that the
// walk has searched as often as it may.
int MergeFound(TXbaseCursor& Cursor, bool& Exhausted)
{
    if (!Cursor.AtEnd) {
        if (int rc = Cursor.Image ? SQLITE_OK : Load(Cursor); rc != SQLITE_OK)
            return rc;
        const TFieldInfo& field = Cursor.Owner().Table->Fields[size_t(Cursor.OrderField)];
        const String text(FieldText(field, Cursor.Image));
        if (text != Cursor.LastProbed) {
            Exhausted = Cursor.ProbesLeft == 0;
            if (Exhausted)
                return SQLITE_OK;
            if (int rc = FindPlacedBefore(Cursor, text); rc != SQLITE_OK)
                return rc;
        }
    }
    const XBLONG walked = Cursor.RecNo;
    if (int rc = MergeOutOfOrder(Cursor); rc != SQLITE_OK)
        return rc;
    if (!Cursor.AtEnd)
        Cursor.Met.insert(Cursor.OnOutOfOrder ? Cursor.RecNo : walked);
    return SQLITE_OK;
}

int Step(TXbaseCursor& Cursor, bool Advance);

// Counts the keys of the scope of a walk that needs no record (see TXbaseCursor::Counting).
void CountScope(TXbaseCursor& Cursor)
{
    TXbaseTable& table = Cursor.Owner();
    const TXbeFunctions& f = table.F();
    table.Select();
    f.xb_SetOrder(Cursor.Order);
    f.xb_SetScope(Cursor.Scope.Low.c_str(), Cursor.Scope.High.c_str());
    Cursor.Counted = f.xb_Count();
    f.xb_SetScope("", "");
    f.xb_SetOrder(0);
    table.Context->Counters->IndexedReads += Cursor.Counted;
}

// Turns a walk down a character order that has searched as often as it may into one that knows
// which records its keys place apart, walked again to the row it had come to.
int WalkWithKnown(TXbaseCursor& Cursor)
{
    if (int rc = ReadOutOfOrder(Cursor.Owner(), Cursor.OrderField); rc != SQLITE_OK)
        return rc;
    Cursor.Probing = false;
    Cursor.TakenApart.clear();
    Cursor.Met.clear();
    Cursor.SetAside.clear();
    Cursor.OnOutOfOrder = false;
    GiveOutOfOrderApart(Cursor, Cursor.Owner().Table->OutOfOrder[size_t(Cursor.OrderField)]);
    Cursor.Batch.clear();
    Cursor.BatchImages.clear();
    Cursor.BatchSize = 0;
    Cursor.OrderDone = false;
    Cursor.Position = 0;
    int rc = Step(Cursor, false);
    for (Int64 row = 0; rc == SQLITE_OK && !Cursor.AtEnd && row < Cursor.RowIndex; ++row)
        rc = Step(Cursor, true);
    return rc;
}

// Moves to the first record from the cursor's place on (Advance: the one
// after it) that the statement sees and that passes its number tests; deleted
// records are passed over when the statement hides them.
int Step(TXbaseCursor& Cursor, bool Advance)
{
    if (Cursor.Counting) {
        if (Cursor.Counted < 0)
            CountScope(Cursor);
        Cursor.Passed += Advance;
        Cursor.AtEnd = Cursor.Passed >= Cursor.Counted;
        return SQLITE_OK;
    }
    TXbaseTable& table = Cursor.Owner();
    const bool hideDeleted = table.Context->Settings->HideDeleted;
    for (;; Advance = true) {
        Cursor.Image = nullptr;
        if (Cursor.Order) {
            if (Advance && Cursor.OnOutOfOrder && Cursor.KnownTaken < Cursor.Known.size())
                ++Cursor.KnownTaken;
            else if (Advance && Cursor.OnOutOfOrder)
                Cursor.SetAside.erase(Cursor.SetAside.begin());
            else if (Advance)
                ++Cursor.Position;
            Cursor.OnOutOfOrder = false;
            for (;; ++Cursor.Position) {
                if (Cursor.Position >= Cursor.Batch.size())
                    if (int rc = NextBatch(Cursor); rc != SQLITE_OK)
                        return rc;
                if (Cursor.Position >= Cursor.Batch.size() && Cursor.SecondWalk)
                    if (int rc = StartSecondWalk(Cursor); rc != SQLITE_OK)
                        return rc;
                while (Cursor.Position >= Cursor.Batch.size() && Cursor.NextScope < Cursor.Scopes.size())
                    if (int rc = WalkScope(Cursor, Cursor.Scopes[Cursor.NextScope++]); rc != SQLITE_OK)
                        return rc;
                if (Cursor.Position >= Cursor.Batch.size())
                    break;
                bool passed = false;
                if (int rc = PassedOver(Cursor, passed); rc != SQLITE_OK)
                    return rc;
                if (!passed &&
                    (Cursor.Scopes.size() < 2 || Cursor.Given.insert(Cursor.Batch[Cursor.Position]).second))
                    break;
            }
            Cursor.AtEnd = Cursor.Position >= Cursor.Batch.size();
            if (!Cursor.AtEnd)
                Cursor.RecNo = Cursor.Batch[Cursor.Position];
            bool exhausted = false;
            if (int rc = Cursor.Probing ? MergeFound(Cursor, exhausted) : MergeOutOfOrder(Cursor);
                rc != SQLITE_OK)
                return rc;
            if (exhausted)
                return WalkWithKnown(Cursor);
        } else if (Cursor.Listed) {
            Cursor.Position += Advance;
            Cursor.AtEnd = Cursor.Position >= Cursor.Listed->size();
            if (!Cursor.AtEnd)
                Cursor.RecNo = (*Cursor.Listed)[Cursor.Position];
        } else {
            if (Advance)
                Cursor.RecNo += Cursor.Descending ? -1 : 1;
            Cursor.AtEnd = Cursor.RecNo < Cursor.First || Cursor.RecNo > Cursor.Last;
        }
        if (Cursor.AtEnd ||
            (!hideDeleted && Cursor.Tests.empty() && Cursor.TextField < 0 && Cursor.BlankField < 0))
            return SQLITE_OK;
        if (int rc = Cursor.Image ? SQLITE_OK : Load(Cursor); rc != SQLITE_OK)
            return rc;
        if ((!hideDeleted || Cursor.Image[0] != '*') && PassesTests(Cursor) && HoldsText(Cursor) &&
            InItsWalk(Cursor))
            return SQLITE_OK;
    }
}

// Narrows the record numbers First to Last by a bound on the record number; an SQLite result code.
int NarrowRecNos(TXbaseCursor& Cursor, char Condition, sqlite3_value* Value)
{
    const TValueCopy number = Cursor.Owner().Context->Numbers->Read(Value);
    if (!number)
        return SQLITE_NOMEM;
    const int type = sqlite3_value_type(number.get());
    if (type == SQLITE_NULL) {
        Cursor.Last = 0;
        return SQLITE_OK;
    }
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
        // A record number is below every text and blob: none is at least or equal to one.
        if (Condition != 'h')
            Cursor.Last = 0;
        return SQLITE_OK;
    }
    const double value = std::clamp(sqlite3_value_double(number.get()), -1.0, double(Cursor.Last) + 1);
    if (Condition != 'h')
        Cursor.First = std::max(Cursor.First, XBLONG(std::ceil(value)));
    if (Condition != 'l')
        Cursor.Last = std::min(Cursor.Last, XBLONG(std::floor(value)));
    return SQLITE_OK;
}

// Walks the records whose field holds Value, from the cursor's lookup index, which is built (or
// built again after the statement wrote the table) by reading every record once. A value that is
// no text is compared by SQL with every record.
int FilterByLookup(TXbaseCursor& Cursor, int Field, sqlite3_value* Value)
{
    TXbaseTable& table = Cursor.Owner();
    TLookupIndex& lookup = Cursor.Lookup;
    const TFieldInfo& field = table.Table->Fields[size_t(Field)];
    if (sqlite3_value_type(Value) != SQLITE_TEXT) {
        Cursor.RecNo = Cursor.First;
        return Step(Cursor, false);
    }
    if (lookup.Field != Field || lookup.Writes != table.Writes) {
        const TXbeFunctions& f = table.F();
        lookup = TLookupIndex {Field, table.Writes, {}};
        table.Select();
        String image(size_t(table.Table->RecordSize), ' ');
        for (XBLONG recno = 1; recno <= Cursor.Last; ++recno) {
            f.xb_Go(recno);
            if (f.xb_GetRecord(image.data()) <= 0) {
                lookup.Field = -1;
                SetError(&table, "Record " + IntToStr(recno) + " of " + table.Table->Alias +
                                         " cannot be read: " + table.EngineError());
                return SQLITE_ERROR;
            }
            lookup.Records[std::string(FieldText(field, image.data()))].push_back(recno);
        }
        table.Context->Counters->RecordsRead += Cursor.Last;
    }
    static const std::vector<XBLONG> none;
    String text;
    const bool held = FromSqlTextExactly(reinterpret_cast<const char*>(sqlite3_value_text(Value)),
                                         size_t(sqlite3_value_bytes(Value)), text);
    const auto found = held ? lookup.Records.find(text) : lookup.Records.end();
    Cursor.Listed = found == lookup.Records.end() ? &none : &found->second;
    Cursor.Position = 0;
    return Step(Cursor, false);
}

// The scopes of a field's order that hold the keys equal to the values of an IN list handed over
// whole, but for values no key can equal; Narrowed false when a value narrows nothing.
int ScopesOfList(const TOpenTable& Table, int Field, sqlite3_value* List, TNumericReader& Numbers,
                 std::vector<TScope>& Scopes, bool& Narrowed)
{
    Narrowed = true;
    sqlite3_value* value = nullptr;
    int rc = sqlite3_vtab_in_first(List, &value);
    for (; rc == SQLITE_OK && value && Narrowed; rc = sqlite3_vtab_in_next(List, &value)) {
        TScope scope;
        Narrowed = NarrowScope(Table.Fields[size_t(Field)], Table.Orders[size_t(Field)].Upper, 'E', value,
                               Numbers, scope);
        if (!scope.Empty)
            Scopes.push_back(std::move(scope));
    }
    return rc == SQLITE_DONE || rc == SQLITE_OK ? SQLITE_OK : rc;
}

// How many keys of a field's order its scopes hold, counted until they are more than Most.
Int64 KeysInScopes(TXbaseTable& Owner, int Field, const std::vector<TScope>& Scopes, Int64 Most)
{
    const TXbeFunctions& f = Owner.F();
    Owner.Select();
    f.xb_SetOrder(Owner.Table->Orders[size_t(Field)].Order);
    Int64 keys = 0;
    for (size_t i = 0; i < Scopes.size() && keys <= Most; ++i) {
        f.xb_SetScope(Scopes[i].Low.c_str(), Scopes[i].High.c_str());
        keys += f.xb_Count();
    }
    f.xb_SetScope("", "");
    f.xb_SetOrder(0);
    return keys;
}

// The test a plan's argument asks of the walk: its field and operator, the value to come.
TNumberTest TestOf(const TPlanArgument& Argument)
{
    TNumberTest test;
    test.Field = Argument.Field;
    test.Op = Argument.Op;
    return test;
}

// The texts of an IN list handed over whole that a character field may equal, in the code page, when
// every value is a text or NULL: a number may make SQL compare the field's values as numbers, and
// the list then checks nothing here. A text the code page cannot hold equals no value of the field.
int TextsOfList(sqlite3_value* List, TNumberTest& Test)
{
    auto texts = std::make_shared<std::unordered_set<std::string>>();
    sqlite3_value* value = nullptr;
    int rc = sqlite3_vtab_in_first(List, &value);
    bool allTexts = true;
    for (; rc == SQLITE_OK && value && allTexts; rc = sqlite3_vtab_in_next(List, &value)) {
        const int type = sqlite3_value_type(value);
        allTexts = type == SQLITE_TEXT || type == SQLITE_NULL;
        String text;
        if (type == SQLITE_TEXT &&
            FromSqlTextExactly(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                               size_t(sqlite3_value_bytes(value)), text))
            texts->insert(std::string(text));
    }
    Test.Op = SQLITE_INDEX_CONSTRAINT_EQ;
    if (allTexts)
        Test.AmongTexts = std::move(texts);
    return rc == SQLITE_DONE || rc == SQLITE_OK ? SQLITE_OK : rc;
}

// The numbers of an IN list handed over whole that a numeric field may equal: as the field's NUMERIC
// or REAL affinity makes them, a text that reads as a number that number; no other value equals a
// number.
int NumbersOfList(sqlite3_value* List, TNumericReader& Numbers, TNumberTest& Test)
{
    auto numbers = std::make_shared<std::unordered_set<long double>>();
    sqlite3_value* value = nullptr;
    int rc = sqlite3_vtab_in_first(List, &value);
    for (; rc == SQLITE_OK && value; rc = sqlite3_vtab_in_next(List, &value)) {
        const TValueCopy copy = Numbers.Read(value);
        if (!copy)
            return SQLITE_NOMEM;
        const int type = sqlite3_value_type(copy.get());
        if (type == SQLITE_INTEGER)
            numbers->insert(static_cast<long double>(sqlite3_value_int64(copy.get())));
        else if (type == SQLITE_FLOAT)
            numbers->insert(static_cast<long double>(sqlite3_value_double(copy.get())));
    }
    Test.Op = SQLITE_INDEX_CONSTRAINT_EQ;
    Test.Among = std::move(numbers);
    return rc == SQLITE_DONE || rc == SQLITE_OK ? SQLITE_OK : rc;
}

// Leaves the cursor with one walk of its order, in its batches alone: no walk of the blanks apart or
// of further scopes, and no records given apart or passed over.
void ForgetWalkApart(TXbaseCursor& Cursor)
{
    Cursor.BlankField = -1;
    Cursor.BlankWalk = Cursor.SecondWalk = false;
    Cursor.Scopes.clear();
    Cursor.NextScope = 0;
    Cursor.Given.clear();
    Cursor.KnownList.reset();
    Cursor.Known.clear();
    Cursor.KnownTaken = 0;
    Cursor.SetAsideField = -1;
    Cursor.SetAside.clear();
    Cursor.Probing = false;
    Cursor.TakenApart.clear();
    Cursor.Met.clear();
    Cursor.OnOutOfOrder = false;
}

int Filter(sqlite3_vtab_cursor* Base, int IdxNum, const char* IdxStr, int Argc, sqlite3_value** Argv)
{
    auto& cursor = *static_cast<TXbaseCursor*>(Base);
    TXbaseTable& table = cursor.Owner();
    TNumericReader& numbers = *table.Context->Numbers;
    cursor.KeysOnly = (IdxNum & KeysOnlyPlan) != 0 && !table.Context->Settings->HideDeleted;
    const bool ordered = (IdxNum & OrderedPlan) != 0, lookedUp = (IdxNum & LookedUpPlan) != 0;
    const bool tiesReversed = (IdxNum & TiesReversedPlan) != 0;
    cursor.Descending = (IdxNum & DescendingPlan) != 0;
    IdxNum &= PlanFieldBits;
    const std::vector<TPlanArgument> plan = StoredArguments(IdxStr);
    // Records inserted earlier in the transaction are appended before they are looked for.
    String message;
    if (int rc = table.Changes.Append(message); rc != SQLITE_OK) {
        SetError(&table, message);
        return rc;
    }
    table.Select();
    cursor.First = 1;
    // The record count bounds a walk by record number, which a walk of an order does without.
    const bool byRecNos = IdxNum == 0 || lookedUp;
    cursor.Last = byRecNos ? table.F().xb_RecCount() : 0;
    cursor.Order = 0;
    cursor.Scope = TScope {};
    cursor.Batch.clear();
    cursor.BatchImages.clear();
    cursor.BatchSize = 0;
    cursor.OrderDone = false;
    cursor.Position = 0;
    cursor.Skip = 0;
    cursor.Limit = 0;
    cursor.Tests.clear();
    cursor.TextField = -1;
    ForgetWalkApart(cursor);
    cursor.Counting = false;
    cursor.Listed = nullptr;
    cursor.ProbesLeft = MostProbes;
    cursor.LastProbed.reset();
    cursor.RowIndex = 0;
    cursor.RangeField = -1;
    cursor.RangeScope = TScope {};
    cursor.RowsBeforeRange = StoredHead(IdxStr).RowsBeforeRange;
    if (lookedUp)
        return FilterByLookup(cursor, IdxNum - 1, Argv[0]);
    // The walked character field's comparisons with texts (UTF-8), which its records out of order
    // are checked by; and whether the walk gives those records apart from its scope.
    std::vector<std::pair<char, std::string>> textTests;
    bool outOfOrderApart = false;
    // The fields whose order the walk may take instead, with the scopes of their values.
    std::vector<std::pair<int, std::vector<TScope>>> alternatives;
    sqlite3_value *low = nullptr,
                  *high = nullptr;  // the field's bounds, and whether the field is beyond them
    bool lowStrict = false, highStrict = false;
    bool blanksOnly = false;  // the field is tested for NULL
    bool compared = false;    // the field is compared with a value, which no NULL passes
    // The order is walked when a value narrowed its scope or its sequence is the ORDER BY; a value
    // it cannot seek leaves that side of the scope open.
    bool useOrder = IdxNum > 0 && ordered;
    for (int i = 0; i < Argc && size_t(i) < plan.size(); ++i) {
        const char condition = plan[size_t(i)].Condition;
        if (condition == 'P') {
            // Only a number compares as a number: SQL decides on other values alone.
            TNumberTest test = TestOf(plan[size_t(i)]);
            const int type = sqlite3_value_type(Argv[i]);
            test.Value = type == SQLITE_INTEGER ? static_cast<long double>(sqlite3_value_int64(Argv[i]))
                                                : static_cast<long double>(sqlite3_value_double(Argv[i]));
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
                cursor.Tests.push_back(test);
        } else if (condition == 'S') {
            TNumberTest test = TestOf(plan[size_t(i)]);
            const bool text = table.Table->Fields[size_t(test.Field)].Type == 'C';
            if (int rc = text ? TextsOfList(Argv[i], test) : NumbersOfList(Argv[i], numbers, test);
                rc != SQLITE_OK)
                return rc;
            if (!text || test.AmongTexts)
                cursor.Tests.push_back(std::move(test));
        } else if (condition == 'R') {
            const int field = plan[size_t(i)].Field;
            const unsigned char op = plan[size_t(i)].Op;
            const char bound = op == SQLITE_INDEX_CONSTRAINT_GT   ? 'A'
                               : op == SQLITE_INDEX_CONSTRAINT_GE ? 'L'
                               : op == SQLITE_INDEX_CONSTRAINT_LT ? 'B'
                                                                  : 'H';
            cursor.RangeField = field;
            NarrowScope(table.Table->Fields[size_t(field)], false, bound, Argv[i], numbers,
                        cursor.RangeScope);
        } else if (condition == 'O' || condition == 'T')
            (condition == 'O' ? cursor.Skip : cursor.Limit) =
                    std::max<Int64>(sqlite3_value_int64(Argv[i]), 0);
        else if (IdxNum == 0) {
            if (int rc = NarrowRecNos(cursor, condition, Argv[i]); rc != SQLITE_OK)
                return rc;
        } else if (condition == 'C')
            compared = true;
        else if (condition == 'X')
            useOrder = NarrowToText(cursor, IdxNum - 1, Argv[i]) || useOrder;
        else if (condition == 'Q' || condition == 'M') {
            const int field = condition == 'Q' ? plan[size_t(i)].Field : IdxNum - 1;
            std::vector<TScope> scopes;
            bool narrowed = false;
            if (int rc = ScopesOfList(*table.Table, field, Argv[i], numbers, scopes, narrowed);
                rc != SQLITE_OK)
                return rc;
            if (condition == 'M' && narrowed)
                cursor.Scopes = std::move(scopes), cursor.Scope.Empty = cursor.Scopes.empty(),
                useOrder = true;
            else if (narrowed)
                alternatives.emplace_back(field, std::move(scopes));
        } else if (const TFieldInfo& field = table.Table->Fields[size_t(IdxNum - 1)]; true) {
            const char test = condition == 'I' ? IsTestOf(field, Argv[i]) : condition;
            blanksOnly = blanksOnly || test == 'N';
            compared = compared || (test != 'N' && test != 'V');
            const bool upper = table.Table->Orders[size_t(IdxNum - 1)].Upper;
            const bool text = field.Type == 'C' && !upper && sqlite3_value_type(Argv[i]) == SQLITE_TEXT;
            if (text)
                textTests.emplace_back(test,
                                       std::string(reinterpret_cast<const char*>(sqlite3_value_text(Argv[i])),
                                                   size_t(sqlite3_value_bytes(Argv[i]))));
            // A text lower bound beyond ASCII narrows the walk, which then gives the records out of
            // order apart. (An upper one takes most keys, which a walk by record number reads sooner.)
            const bool apart = text && (test == 'L' || test == 'A') && !IsAscii(textTests.back().second);
            if (int rc = apart ? ReadOutOfOrder(table, IdxNum - 1) : SQLITE_OK; rc != SQLITE_OK)
                return rc;
            outOfOrderApart = outOfOrderApart || apart;
            useOrder = NarrowScope(field, upper, test, Argv[i], numbers, cursor.Scope, apart) || useOrder;
            if (test == 'L' || test == 'A')
                low = Argv[i], lowStrict = test == 'A';
            else if (test == 'H' || test == 'B')
                high = Argv[i], highStrict = test == 'B';
        }
    }
    // A field both NULL and compared with a value, or between bounds that leave no value between
    // them, leaves no record to read.
    if ((blanksOnly && compared) || (low && high &&
                                     BoundsLeaveNothing(table.Table->Fields[size_t(IdxNum - 1)], low,
                                                        lowStrict, high, highStrict, numbers)))
        cursor.Scope.Empty = true;
    // Of the leading field and its alternatives, the walk takes the field whose values hold the fewest
    // keys, counted from the field of the fewest values on, each up to the fewest keys counted yet.
    int walked = IdxNum - 1;
    if (!alternatives.empty() && !cursor.Scope.Empty) {
        if (useOrder)
            alternatives.emplace_back(walked, cursor.Scopes.empty() ? std::vector<TScope> {cursor.Scope}
                                                                    : std::move(cursor.Scopes));
        std::stable_sort(alternatives.begin(), alternatives.end(),
                         [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
        Int64 fewest = INT64_MAX;
        for (auto& [field, scopes] : alternatives)
            if (const Int64 keys = KeysInScopes(table, field, scopes, fewest); keys < fewest) {
                fewest = keys, walked = field, useOrder = true;
                cursor.Scopes = std::move(scopes);
            }
        cursor.Scope.Empty = cursor.Scopes.empty();
    }
    if (!cursor.Scope.Empty && !cursor.Scopes.empty())
        cursor.Scope = cursor.Scopes.front();
    cursor.NextScope = 1;
    if (cursor.Scope.Empty)
        cursor.Last = 0;
    else if (useOrder)
        cursor.Order = table.Table->Orders[size_t(walked)].Order;
    else if (!byRecNos)
        cursor.Last = table.F().xb_RecCount();
    cursor.OrderField = walked;
    // A character order walked for the ORDER BY, or within a scope that leaves them out, gives its
    // records out of sequence where SQL places them: those its text comparisons take. A walk within
    // such a scope, or down the order, reads which they are first; a walk up the order sets them
    // aside as it meets them, and so reads every record it passes.
    cursor.TextTests = std::move(textTests);
    cursor.SetAside = std::set<TPlacedRecord, TSqlPlace>(
            TSqlPlace {cursor.Descending, cursor.Descending != tiesReversed});
    const bool textOrder = cursor.Order && ordered && walked == IdxNum - 1 &&
                           table.Table->Fields[size_t(walked)].Type == 'C';
    if (cursor.Order && outOfOrderApart) {
        if (int rc = ReadOutOfOrder(table, IdxNum - 1); rc != SQLITE_OK)
            return rc;
        GiveOutOfOrderApart(cursor, table.Table->OutOfOrder[size_t(IdxNum - 1)]);
    } else if (textOrder) {
        cursor.Probing = cursor.Descending;
        cursor.SetAsideField = cursor.Descending ? -1 : walked;
        cursor.KeysOnly = false;
    }
    // A walk that puts runs of keys in order reads their records, and passes over the OFFSET's rows
    // itself, in SQL's order.
    cursor.SortRuns =
            cursor.Order && ordered && (tiesReversed || KeysMayMisorderRuns(*table.Table, IdxNum - 1));
    cursor.TiesReversed = tiesReversed;
    cursor.KeysOnly = cursor.KeysOnly && !cursor.SortRuns;
    // A numeric order walked whole gives the ORDER BY in two walks; within a scope the blank records
    // are NULL to the comparison that made it, which SQL checks on each row.
    if (const TFieldInfo* field = IdxNum > 0 ? &table.Table->Fields[size_t(IdxNum - 1)] : nullptr;
        cursor.Order && ordered && field && (field->Type == 'N' || field->Type == 'F')) {
        cursor.BlankField = IdxNum - 1;
        // A comparison of the field takes no blank record: the walk of the blanks is then left out.
        const bool tested =
                compared || std::any_of(cursor.Tests.begin(), cursor.Tests.end(),
                                        [&](const TNumberTest& Test) { return Test.Field == IdxNum - 1; });
        if (blanksOnly) {
            cursor.BlankWalk = true;  // the walk of the blank records is the whole walk
        } else if (cursor.Scope.Low.empty() && cursor.Scope.High.empty() && !tested) {
            cursor.SecondWalk = true;
            cursor.BlankWalk = !cursor.Descending;
            cursor.WholeScope = cursor.Scope;
            if (cursor.BlankWalk)
                cursor.Scope = BlankNumberScope(*field);
        }
    }
    cursor.RecNo = cursor.Descending ? cursor.Last : cursor.First;
    // A walk that gives the statement's order may be stopped early (at a LIMIT SQLite keeps to
    // itself): only a walk in no order counts its keys.
    if (cursor.Order && cursor.KeysOnly && cursor.BlankField < 0 && !cursor.KnownList && cursor.Skip == 0 &&
        !ordered) {
        const TXbeFunctions& f = table.F();
        f.xb_SetOrder(cursor.Order);
        f.xb_SetScope(cursor.Scope.Low.c_str(), cursor.Scope.High.c_str());
        f.xb_GoTop();
        cursor.AtEnd = f.xb_Eof() != 0;
        f.xb_SetScope("", "");
        f.xb_SetOrder(0);
        cursor.Counting = true;
        cursor.Counted = -1;
        cursor.Passed = 0;
        return SQLITE_OK;
    }
    if ((cursor.Order && !cursor.SortRuns) || cursor.Skip == 0)
        return Step(cursor, false);
    // A walk by record number passes over the OFFSET's records; hidden ones are not counted.
    if (!cursor.Order && !table.Context->Settings->HideDeleted) {
        const Int64 skip = std::min<Int64>(cursor.Skip, Int64(cursor.Last) + 1);
        cursor.RecNo = XBLONG(cursor.RecNo + (cursor.Descending ? -skip : skip));
        return Step(cursor, false);
    }
    Int64 skip = std::exchange(cursor.Skip, 0);
    int rc = Step(cursor, false);
    for (; rc == SQLITE_OK && !cursor.AtEnd && skip > 0; --skip)
        rc = Step(cursor, true);
    return rc;
}

// The records of a field's order within Scope, with their images; an SQLite result code.
int ReadScope(TXbaseTable& Owner, int Field, const TScope& Scope, std::vector<XBLONG>& RecNos, String& Images)
{
    RecNos.clear();
    Images.clear();
    if (Scope.Empty)
        return SQLITE_OK;
    const TXbeFunctions& f = Owner.F();
    const size_t size = size_t(Owner.Table->RecordSize);
    Owner.Select();
    f.xb_SetOrder(Owner.Table->Orders[size_t(Field)].Order);
    f.xb_SetScope(Scope.Low.c_str(), Scope.High.c_str());
    f.xb_GoTop();
    String problem = Owner.EngineErrorIfAny();
    for (XBLONG got = 4096; problem.empty() && got == 4096 && !f.xb_Eof();) {
        const size_t at = RecNos.size();
        RecNos.resize(at + 4096);
        Images.resize(RecNos.size() * size);
        got = std::max<XBLONG>(
                Owner.Context->Engine->Collect(4096, true, RecNos.data() + at, Images.data() + at * size), 0);
        RecNos.resize(at + size_t(got));
        problem = Owner.EngineErrorIfAny();
        if (got == 4096) {
            f.xb_Go(RecNos.back());
            f.xb_Skip(1);
        }
    }
    f.xb_SetScope("", "");
    f.xb_SetOrder(0);
    Images.resize(RecNos.size() * size);
    Owner.Context->Counters->IndexedReads += Int64(RecNos.size());
    if (!problem.empty()) {
        SetError(&Owner, "The order of " + Owner.Table->Alias + " cannot be read: " + problem);
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

// Turns a walk of the statement's order to the records of its range (see TXbaseCursor::RangeField):
// those SQL places after the cursor's record, in SQL's order, ties by record number as the walk
// gives them.
int TurnToRange(TXbaseCursor& Cursor)
{
    TXbaseTable& table = Cursor.Owner();
    const TFieldInfo& field = table.Table->Fields[size_t(Cursor.OrderField)];
    if (int rc = Cursor.Image ? SQLITE_OK : Load(Cursor); rc != SQLITE_OK)
        return rc;
    struct TPlaced {
        TOrderValue Value;
        XBLONG RecNo;
        size_t At;
    };
    const bool recNosDown = Cursor.Descending != Cursor.TiesReversed;
    const auto before = [&](const TPlaced& A, const TPlaced& B) {
        if (const int order = CompareOrderValues(A.Value, B.Value); order != 0)
            return Cursor.Descending ? order > 0 : order < 0;
        return recNosDown ? A.RecNo > B.RecNo : A.RecNo < B.RecNo;
    };
    const TPlaced last {OrderValueOfField(field, Cursor.Image + field.Offset), Cursor.RecNo, 0};
    std::vector<XBLONG> recnos;
    String images;
    if (int rc = ReadScope(table, Cursor.RangeField, Cursor.RangeScope, recnos, images); rc != SQLITE_OK)
        return rc;
    const size_t size = size_t(table.Table->RecordSize);
    std::vector<TPlaced> after;
    for (size_t i = 0; i < recnos.size(); ++i)
        if (TPlaced placed {OrderValueOfField(field, images.data() + i * size + field.Offset), recnos[i], i};
            before(last, placed))
            after.push_back(std::move(placed));
    std::sort(after.begin(), after.end(), before);
    Cursor.Batch.clear();
    Cursor.BatchImages.clear();
    for (const TPlaced& placed : after) {
        Cursor.Batch.push_back(placed.RecNo);
        Cursor.BatchImages.append(images.data() + placed.At * size, size);
    }
    // The records given from here on are counted as they are given.
    table.Context->Counters->RecordsRead += Int64(recnos.size() - after.size());
    // The list is the rest of the walk: nothing of the order's own walk is left to merge or pass over.
    Cursor.RangeField = -1;
    Cursor.OrderDone = true;
    Cursor.Position = 0;
    Cursor.SortRuns = false;
    ForgetWalkApart(Cursor);
    return Step(Cursor, false);
}

int Next(sqlite3_vtab_cursor* Base)
{
    auto& cursor = *static_cast<TXbaseCursor*>(Base);
    ++cursor.RowIndex;
    if (cursor.RangeField >= 0 && cursor.Order && cursor.RowIndex >= cursor.RowsBeforeRange)
        return TurnToRange(cursor);
    return Step(cursor, true);
}

// A counting walk asked for a row: it walks to the row it had come to.
int StopCounting(TXbaseCursor& Cursor)
{
    if (!Cursor.Counting)
        return SQLITE_OK;
    Cursor.Counting = false;
    Cursor.Skip = Cursor.Passed;
    return Step(Cursor, false);
}

int Eof(sqlite3_vtab_cursor* Base) { return static_cast<TXbaseCursor*>(Base)->AtEnd; }

int Column(sqlite3_vtab_cursor* Base, sqlite3_context* Result, int Index)
{
    auto& cursor = *static_cast<TXbaseCursor*>(Base);
    // An UPDATE that does not set the column leaves it alone unread.
    if (sqlite3_vtab_nochange(Result))
        return SQLITE_OK;
    if (int rc = StopCounting(cursor); rc != SQLITE_OK)
        return rc;
    if (!cursor.Image)
        if (int rc = Load(cursor); rc != SQLITE_OK)
            return rc;
    TXbaseTable& table = cursor.Owner();
    const std::vector<TFieldInfo>& fields = table.Table->Fields;
    if (Index < 0 || size_t(Index) >= fields.size()) {
        sqlite3_result_int(Result, cursor.Image[0] == '*');
        return SQLITE_OK;
    }
    const TFieldInfo& field = fields[size_t(Index)];
    if (field.Type != 'M') {
        ResultFromField(Result, field, cursor.Image + field.Offset);
        return SQLITE_OK;
    }
    const TXbeFunctions& f = table.F();
    table.Select();
    f.xb_Go(cursor.RecNo);
    char* memo = f.xb_GetMemo(field.Name.c_str(), 0);
    if (!memo) {
        SetError(&table, "The memo " + field.Name + " of record " + IntToStr(cursor.RecNo) +
                                 " cannot be read: " + table.EngineError());
        return SQLITE_ERROR;
    }
    const std::string text = ToSqlText(memo);
    f.xb_MemDealloc(memo);
    sqlite3_result_text(Result, text.data(), int(text.size()), SQLITE_TRANSIENT);
    return SQLITE_OK;
}

int Rowid(sqlite3_vtab_cursor* Base, sqlite3_int64* Out)
{
    auto& cursor = *static_cast<TXbaseCursor*>(Base);
    const int rc = StopCounting(cursor);
    *Out = cursor.RecNo;
    return rc;
}

// The values for a record's fields, every one checked before any is written.
int CheckedValues(TXbaseTable& Table, const String& Record, int Argc, sqlite3_value** Argv,
                  std::vector<TStoredValue>& Values)
{
    const std::vector<TFieldInfo>& fields = Table.Table->Fields;
    Values.assign(fields.size(), TStoredValue {});
    for (size_t i = 0; i < fields.size() && int(i) + 2 < Argc; ++i) {
        sqlite3_value* value = Argv[i + 2];
        if (sqlite3_value_nochange(value))
            continue;
        String problem;
        if (!StoredValue(fields[i], value, *Table.Context->Numbers, Values[i], problem)) {
            SetError(&Table, Record + " of " + Table.Table->Alias + ": " + problem);
            return SQLITE_CONSTRAINT;
        }
        // A character field written is read again for its records out of SQL's order when a walk
        // asks for them.
        if (fields[i].Type == 'C' && i < Table.Table->OutOfOrder.size())
            Table.Table->OutOfOrder[i].reset();
    }
    return SQLITE_OK;
}

int Update(sqlite3_vtab* Vtab, int Argc, sqlite3_value** Argv, sqlite3_int64* RowidOut)
{
    auto& table = *static_cast<TXbaseTable*>(Vtab);
    ++table.Writes;
    if (table.Context->Settings->ReadOnly) {
        SetError(Vtab, "The statement is read-only: " + table.Table->Alias + " cannot be changed");
        return SQLITE_READONLY;
    }
    String message;
    int rc = SQLITE_OK;
    std::vector<TStoredValue> values;
    if (Argc > 1 && sqlite3_value_type(Argv[0]) == SQLITE_NULL) {
        if (sqlite3_value_type(Argv[1]) != SQLITE_NULL) {
            SetError(Vtab, "A record's number is given by the table: " + table.Table->Alias);
            return SQLITE_CONSTRAINT;
        }
        if ((rc = CheckedValues(table, "A new record", Argc, Argv, values)) != SQLITE_OK)
            return rc;
        if (Argc > int(table.Table->Fields.size()) + 2 &&
            sqlite3_value_type(Argv[table.Table->Fields.size() + 2]) != SQLITE_NULL) {
            SetError(Vtab, "A new record of " + table.Table->Alias +
                                   " cannot be given _deleted, the table's own deletion mark");
            return SQLITE_ERROR;
        }
        if (Argc > int(table.Table->Fields.size()) + 2 &&
            sqlite3_value_type(Argv[table.Table->Fields.size() + 2]) != SQLITE_NULL) {
            SetError(Vtab, "A new record of " + table.Table->Alias +
                                   " cannot be made deleted: _deleted is "
                                   "the table's own mark");
            return SQLITE_ERROR;
        }
        *RowidOut = table.Changes.Insert(std::move(values));
        return SQLITE_OK;
    }
    const XBLONG recno = XBLONG(sqlite3_value_int64(Argv[0]));
    if (Argc == 1) {
        rc = table.Changes.Delete(recno, message);
    } else if (sqlite3_value_int64(Argv[1]) != recno) {
        message = "A record's number cannot be changed: " + table.Table->Alias;
        rc = SQLITE_CONSTRAINT;
    } else if ((rc = CheckedValues(table, "Record " + IntToStr(recno), Argc, Argv, values)) == SQLITE_OK) {
        rc = table.Changes.Update(recno, values, message);
    }
    if (rc != SQLITE_OK && !message.empty())
        SetError(Vtab, message);
    return rc;
}

// Nothing to do, but SQLite calls a table's Sync, Commit and Rollback only when it has a Begin.
int Begin(sqlite3_vtab*) { return SQLITE_OK; }

// The first step of a commit: records inserted wait no longer; a failure here rolls back.
int Sync(sqlite3_vtab* Vtab)
{
    auto& table = *static_cast<TXbaseTable*>(Vtab);
    String message;
    const int rc = table.Changes.Append(message);
    if (rc != SQLITE_OK)
        SetError(Vtab, message);
    return rc;
}

int Commit(sqlite3_vtab* Vtab)
{
    static_cast<TXbaseTable*>(Vtab)->Changes.Commit();
    return SQLITE_OK;
}

// Notes why a rollback failed, for the statement's message.
int RollbackResult(sqlite3_vtab* Vtab, int Rc, const String& Message)
{
    if (Rc != SQLITE_OK) {
        SetError(Vtab, Message);
        static_cast<TXbaseTable*>(Vtab)->Context->RollbackProblem = Message;
    }
    return Rc;
}

int Rollback(sqlite3_vtab* Vtab)
{
    ++static_cast<TXbaseTable*>(Vtab)->Writes;
    String message;
    return RollbackResult(Vtab, static_cast<TXbaseTable*>(Vtab)->Changes.RollBack(message), message);
}

int Savepoint(sqlite3_vtab* Vtab, int Level)
{
    static_cast<TXbaseTable*>(Vtab)->Changes.Savepoint(Level);
    return SQLITE_OK;
}

int Release(sqlite3_vtab* Vtab, int Level)
{
    static_cast<TXbaseTable*>(Vtab)->Changes.Release(Level);
    return SQLITE_OK;
}

int RollbackTo(sqlite3_vtab* Vtab, int Level)
{
    ++static_cast<TXbaseTable*>(Vtab)->Writes;
    String message;
    return RollbackResult(Vtab, static_cast<TXbaseTable*>(Vtab)->Changes.RollBackTo(Level, message), message);
}

const sqlite3_module XbaseModule = {
        .iVersion = 2,
        .xCreate = Connect,
        .xConnect = Connect,
        .xBestIndex = BestIndex,
        .xDisconnect = Disconnect,
        .xDestroy = Disconnect,
        .xOpen = Open,
        .xClose = Close,
        .xFilter = Filter,
        .xNext = Next,
        .xEof = Eof,
        .xColumn = Column,
        .xRowid = Rowid,
        .xUpdate = Update,
        .xBegin = Begin,
        .xSync = Sync,
        .xCommit = Commit,
        .xRollback = Rollback,
        .xFindFunction = nullptr,
        .xRename = nullptr,
        .xSavepoint = Savepoint,
        .xRelease = Release,
        .xRollbackTo = RollbackTo,
        .xShadowName = nullptr,
};

}  // namespace

bool KeysHoldValues(const TFieldInfo& Field)
{
    const int digits = Field.Width - (Field.Decimals > 0 ? 1 : 0);
    return Field.Type == 'D' || ((Field.Type == 'N' || Field.Type == 'F') && digits <= 15);
}

String DeclaredType(const TFieldInfo& Field)
{
    switch (Field.Type) {
    case 'C': return "CHAR(" + IntToStr(Field.Width) + ")";
    case 'N':
    case 'F':
        // A field with decimals holds money and measures, which divide as real numbers whatever they hold.
        return String(Field.Decimals > 0 ? "REAL(" : "NUMERIC(") + IntToStr(Field.Width) + "," +
               IntToStr(Field.Decimals) + ")";
    case 'D': return "DATE";
    case 'L': return "LOGICAL";
    case 'M': return "MEMO";
    default: return "BLOB";
    }
}

bool PlanFactsHold(const TModuleContext& Context, const std::vector<TPlanFact>& Facts)
{
    return std::all_of(Facts.begin(), Facts.end(), [&](const TPlanFact& Fact) {
        return HasZeroKeys(*Context.Engine->Functions, (*Context.Tables)[Fact.Table], Fact.Field) ==
               Fact.ZeroKeys;
    });
}

int RegisterXbaseModule(sqlite3* Db, TModuleContext* Context)
{
    if (int rc = Context->Numbers->Open(Db); rc != SQLITE_OK)
        return rc;
    return sqlite3_create_module_v2(Db, "xbase", &XbaseModule, Context, nullptr);
}

}  // namespace localsql
