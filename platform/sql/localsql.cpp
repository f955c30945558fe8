#include "platform/sql/localsql.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/rtl/datetime.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/floattext.h"
#include "platform/rtl/strutils.h"
#include "platform/sql/collationguard.h"
#include "platform/sql/sqlstatement.h"
#include "platform/sql/sqlvalues.h"
#include "platform/sql/xbasetable.h"
#include "platform/xbengine/xbe50.h"
#include "platform/xbengine/xbe_functions.h"

namespace localsql {

namespace {

// The engine-wide state a statement changes while it runs, restored when it
// ends: the selected work area, and the Deleted setting, which is off inside so
// that the statement's own setting decides which records take part.
class TEngineScope {
public:
    explicit TEngineScope(const TXbeFunctions& F)
        : FF(F), FDeleted(F.xb_SysProp(XBE_PROP_SET_DELETED, 0)), FArea(F.xb_Select(0))
    {
        F.xb_Select(FArea);
    }
    ~TEngineScope()
    {
        FF.xb_Select(FArea);
        FF.xb_SysProp(XBE_PROP_SET_DELETED, FDeleted);
    }
    TEngineScope(const TEngineScope&) = delete;
    TEngineScope& operator=(const TEngineScope&) = delete;

private:
    const TXbeFunctions& FF;
    XBPROP FDeleted;
    XBSHORT FArea;
};

std::atomic<int> AliasCounter {0};

String Hex8(Int64 Value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(Value));
    return text;
}

String ErrorText(sqlite3* Db)
{
    const char* text = sqlite3_errmsg(Db);
    return FromSqlText(text, std::strlen(text));
}

void WriteText(TStream& Stream, const String& Text) { Stream.Write(Text.data(), Int64(Text.size())); }

// Whether a statement's text can run: SQLite reads it up to its first NUL, so a text holding one is
// refused, not run cut short.
bool WholeSqlText(const String& Sql, String& Message)
{
    const size_t nul = Sql.find('\0');
    if (nul == String::npos)
        return true;
    Message = "The SQL text holds a NUL at character " + IntToStr(Int64(nul + 1)) +
              ", which would end the statement there: " + Sql.substr(0, nul);
    return false;
}

// One SQL value of a result row.
struct TValue {
    int Type = SQLITE_NULL;
    sqlite3_int64 Integer = 0;
    double Real = 0;
    String Text;      // text and blobs
    int32_t Day = 0;  // of a text that is a date, once a date column has checked it
};

// The values of a result, row after row.
struct TValues {
    size_t Columns = 0;
    std::vector<TValue> Values;

    size_t Rows() const { return Columns ? Values.size() / Columns : 0; }
    const TValue& At(size_t Row, size_t Column) const { return Values[Row * Columns + Column]; }
    TValue& At(size_t Row, size_t Column) { return Values[Row * Columns + Column]; }
};

void ReadValue(sqlite3_stmt* Statement, int Column, TValue& v)
{
    // The column's value is read where it stands: the statement's connection is this thread's alone.
    sqlite3_value* value = sqlite3_column_value(Statement, Column);
    v.Type = sqlite3_value_type(value);
    switch (v.Type) {
    case SQLITE_INTEGER: v.Integer = sqlite3_value_int64(value); break;
    case SQLITE_FLOAT: v.Real = sqlite3_value_double(value); break;
    case SQLITE_TEXT:
        v.Text = FromSqlText(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                             size_t(sqlite3_value_bytes(value)));
        break;
    case SQLITE_BLOB:
        v.Text.assign(static_cast<const char*>(sqlite3_value_blob(value)),
                      size_t(sqlite3_value_bytes(value)));
        break;
    default: break;
    }
}

// From this width on, a field without decimals may hold whole numbers no double holds exactly
// (2^53 has 16 digits): its column is a 64-bit integer one.
constexpr int LargeintWidth = 16;

// The field type of a column declared by a table of the statement; false for a
// computed column, whose type its values decide.
bool DeclaredColumn(const char* DeclType, TFieldType& Type, int& Size)
{
    if (!DeclType)
        return false;
    const std::string_view decl = DeclType;
    // The width a type with a size declares ("CHAR(10)", "NUMERIC(12,0)"), or -1 for another type.
    const auto width = [&](std::string_view Name) {
        int value = -1;
        if (decl.starts_with(Name) && decl.size() > Name.size() && decl[Name.size()] == '(')
            std::from_chars(decl.data() + Name.size() + 1, decl.data() + decl.size(), value);
        return value;
    };
    if (const int chars = width("CHAR"); chars >= 0) {
        Type = ftString;
        Size = chars;
    } else if (const int digits = width("NUMERIC"); digits >= 0) {
        // Whole numbers: 32-bit ones, those a double holds exactly, and 64-bit ones.
        Type = digits <= 9 ? ftInteger : digits < LargeintWidth ? ftFloat : ftLargeint;
    } else if (width("REAL") >= 0) {
        Type = ftFloat;
    } else if (decl == "DATE") {
        Type = ftDate;
    } else if (decl == "LOGICAL") {
        Type = ftBoolean;
    } else if (decl == "MEMO") {
        Type = ftMemo;
    } else if (decl == "BLOB") {
        Type = ftBlob;
    } else {
        return false;
    }
    return true;
}

// Whether a text holds a NUL, which a string column's record image would end its value at.
bool HoldsNul(const TValue& V) { return V.Type == SQLITE_TEXT && V.Text.find('\0') != String::npos; }

bool IsInt32(const TValue& V)
{
    return V.Type == SQLITE_INTEGER && V.Integer >= INT32_MIN && V.Integer <= INT32_MAX;
}

// The framework's day number of an 'YYYY-MM-DD' text; 0 (no date) for any other.
Integer FrameworkDay(const String& Iso)
{
    int year = 0, month = 0, day = 0;
    TDateTime date = 0;
    if (!ParseIsoDate(Iso, year, month, day) || !TryEncodeDate(year, month, day, date))
        return 0;
    return Integer(date) + DateDelta;
}

// Whether a value keeps its meaning in a column of the type: a compound
// SELECT's column is declared by its first SELECT, but its values come from all.
bool ValueFits(TFieldType Type, TValue& V)
{
    if (V.Type == SQLITE_NULL)
        return true;
    switch (Type) {
    case ftString: return V.Type != SQLITE_BLOB && !HoldsNul(V);
    case ftInteger: return IsInt32(V);
    case ftFloat: return V.Type == SQLITE_INTEGER || V.Type == SQLITE_FLOAT;
    case ftLargeint: return V.Type == SQLITE_INTEGER;
    case ftDate: return V.Type == SQLITE_TEXT && (V.Day = FrameworkDay(V.Text)) != 0;
    case ftBoolean: return V.Type == SQLITE_INTEGER && (V.Integer == 0 || V.Integer == 1);
    case ftMemo: return V.Type == SQLITE_TEXT;
    default: return true;
    }
}

// A value as the text SQLite makes of it; a real's is the one WriteRealsAsText kept.
String TextOf(const TValue& V)
{
    switch (V.Type) {
    case SQLITE_INTEGER: return IntToStr(V.Integer);
    case SQLITE_NULL: return String();
    default: return V.Text;
    }
}

// Keeps with each real of a column the text the running SQLite writes for it (as CAST(x AS TEXT):
// 5.0, 1.0e+20), whose digits differ between releases: 15 in 3.40, as many as the value needs later.
void WriteRealsAsText(sqlite3* Db, TValues& Rows, size_t Column)
{
    SqlStatement cast;
    for (size_t r = 0; r < Rows.Rows(); ++r) {
        TValue& v = Rows.At(r, Column);
        if (v.Type != SQLITE_FLOAT)
            continue;
        if (!cast)
            cast = PrepareSql(Db, "SELECT CAST(?1 AS TEXT)");
        sqlite3_reset(cast.get());
        sqlite3_bind_double(cast.get(), 1, v.Real);
        if (sqlite3_step(cast.get()) == SQLITE_ROW)
            v.Text.assign(reinterpret_cast<const char*>(sqlite3_column_text(cast.get(), 0)),
                          size_t(sqlite3_column_bytes(cast.get(), 0)));
    }
}

// The width a value takes as text in a string column.
size_t TextWidth(const TValue& V) { return V.Type == SQLITE_TEXT ? V.Text.size() : TextOf(V).size(); }

// The field type of a column from the values it took: text that is a date
// wherever it is not NULL (MAX of a date field, date()) makes a date column,
// whole numbers beyond 32 bits a 64-bit one, and text holding a NUL a memo
// column, which hands each value over whole.
void InferredColumn(TValues& Rows, size_t Column, TFieldType& Type)
{
    bool integer = false, real = false, text = false, blob = false, nul = false, int32 = true, dates = true;
    for (size_t r = 0; r < Rows.Rows(); ++r) {
        TValue& v = Rows.At(r, Column);
        integer = integer || v.Type == SQLITE_INTEGER;
        real = real || v.Type == SQLITE_FLOAT;
        text = text || v.Type == SQLITE_TEXT;
        blob = blob || v.Type == SQLITE_BLOB;
        nul = nul || HoldsNul(v);
        int32 = int32 && (v.Type != SQLITE_INTEGER || IsInt32(v));
        dates = dates &&
                (v.Type == SQLITE_NULL || (v.Type == SQLITE_TEXT && (v.Day = FrameworkDay(v.Text)) != 0));
    }
    if (blob)
        Type = ftBlob;
    else if (nul)
        Type = ftMemo;
    else if (text && dates)
        Type = ftDate;
    else if (text || !(integer || real))
        Type = ftString;
    else
        Type = real ? ftFloat : int32 ? ftInteger : ftLargeint;
}

int ImageSize(const TColumn& Column);

// The column's field type and size: as its table declares it when every value
// fits that, else as its values are; a string column is as wide as its longest value.
// A column that hands its values over as text takes its reals' text from Db.
void ResultColumn(sqlite3* Db, const char* DeclType, TValues& Rows, size_t Column, TColumn& Result)
{
    int declaredSize = 0;
    bool declared = DeclaredColumn(DeclType, Result.Type, declaredSize);
    for (size_t r = 0; declared && r < Rows.Rows(); ++r)
        declared = ValueFits(Result.Type, Rows.At(r, Column));
    if (!declared)
        InferredColumn(Rows, Column, Result.Type);
    if (Result.Type == ftString || ImageSize(Result) == 0)
        WriteRealsAsText(Db, Rows, Column);
    Result.Size = 0;
    if (Result.Type != ftString)
        return;
    size_t longest = std::max(declaredSize, 1);
    for (size_t r = 0; r < Rows.Rows(); ++r)
        longest = std::max(longest, TextWidth(Rows.At(r, Column)));
    Result.Size = int(longest);
}

int ImageSize(const TColumn& Column)
{
    switch (Column.Type) {
    case ftString: return Column.Size + 1;
    case ftBoolean: return 2;
    case ftInteger:
    case ftDate: return 4;
    case ftFloat:
    case ftLargeint: return 8;
    default: return 0;
    }
}

double AsReal(const TValue& V)
{
    if (V.Type == SQLITE_INTEGER)
        return double(V.Integer);
    if (V.Type == SQLITE_FLOAT)
        return V.Real;
    return StrToFloatDef(V.Text, 0);
}

void PutValue(char* Image, const TColumn& Column, const TValue& V)
{
    char* at = Image + Column.Offset;
    if (V.Type == SQLITE_NULL)
        return;
    switch (Column.Type) {
    case ftString: {
        const String number = V.Type == SQLITE_TEXT ? String() : TextOf(V);
        const String& text = V.Type == SQLITE_TEXT ? V.Text : number;
        std::memcpy(at, text.data(), std::min(text.size(), size_t(Column.Size)));
        break;
    }
    case ftInteger: {
        const int32_t value = int32_t(V.Type == SQLITE_INTEGER ? V.Integer : sqlite3_int64(AsReal(V)));
        std::memcpy(at, &value, sizeof value);
        break;
    }
    case ftFloat: {
        const double value = AsReal(V);
        std::memcpy(at, &value, sizeof value);
        break;
    }
    case ftLargeint: {
        const Int64 value = V.Integer;
        std::memcpy(at, &value, sizeof value);
        break;
    }
    case ftBoolean: {
        const int16_t value = AsReal(V) != 0 ? -1 : 0;
        std::memcpy(at, &value, sizeof value);
        break;
    }
    case ftDate: {
        const Integer value = V.Day;
        std::memcpy(at, &value, sizeof value);
        break;
    }
    default: break;
    }
}

}  // namespace

// A SELECT compiled for an Open, kept for the next Open of the same text while the facts its plan
// rests on hold (see TPlanFact): a statement's rows are read again, its text seldom changes.
struct TCompiled {
    String Sql;
    SqlStatement Statement;
    std::vector<TPlanFact> Facts;
};

struct TStatement::TImpl {
    TEngine Engine;
    TSettings Settings;
    TParams Params;
    std::vector<TOpenTable> Tables;
    TModuleContext Context;
    TNumericReader Numbers;
    sqlite3* Db = nullptr;
    String Refusal;  // why the statement being compiled was refused, when it asks what cannot be done
    std::vector<std::unique_ptr<TCompiled>> Compiled;  // the SELECTs kept, the one used last at the end
    static constexpr size_t MostCompiled = 16;

    // Refuses what the tables cannot do, naming the reason: dropping a table,
    // which would leave its file, and writing the deletion mark.
    static int Authorize(void* Impl, int Action, const char* First, const char* Second, const char*,
                         const char*)
    {
        String& refusal = static_cast<TImpl*>(Impl)->Refusal;
        const String table = First ? FromSqlText(First, std::strlen(First)) : String();
        if (Action == SQLITE_DROP_VTABLE) {
            refusal = "DROP TABLE cannot remove " + table + ": its table file stays";
            return SQLITE_DENY;
        }
        if (Action == SQLITE_UPDATE && Second && sqlite3_stricmp(Second, "_deleted") == 0) {
            refusal = "_deleted of " + table + " cannot be written: DELETE marks a record deleted";
            return SQLITE_DENY;
        }
        return SQLITE_OK;
    }

    const TXbeFunctions& F() const { return *Engine.Functions; }
    String EngineError() const { return Engine.LastErrorText ? Engine.LastErrorText() : String(); }

    ~TImpl()
    {
        TEngineScope scope(F());
        Compiled.clear();
        Numbers.Close();
        if (Db)
            sqlite3_close(Db);
        for (const TOpenTable& table : Tables) {
            F().xb_Select(table.Area);
            F().xb_Close();
        }
    }

    bool OpenTable(const String& Directory, const TTableRef& Ref, String& Message);
    void ReadOrders(TOpenTable& Table);
    // Prepares Sql with the parameters bound; nullptr with the reason in Message.
    SqlStatement Compile(const String& Sql, const char*& Tail, String& Message);
    // The SELECT Sql compiled: kept from an earlier Open while its plan's facts hold, else compiled
    // now and kept; nullptr with the reason in Message when it does not compile.
    TCompiled* CompiledSelect(const String& Sql, String& Message);
    // Runs the compiled SELECT to its end: its columns' names and declared types, and its rows; false
    // with the reason in Message. A statement that failed or wrote is no longer kept: it is handed
    // to Dropped, with which its declared types live.
    bool RunSelect(TCompiled& Select, std::vector<String>& Names, std::vector<const char*>& Declared,
                   TValues& Rows, String& Message, std::unique_ptr<TCompiled>& Dropped);
};

TCompiled* TStatement::TImpl::CompiledSelect(const String& Sql, String& Message)
{
    for (auto kept = Compiled.begin(); kept != Compiled.end(); ++kept) {
        if ((*kept)->Sql != Sql)
            continue;
        if (!PlanFactsHold(Context, (*kept)->Facts)) {
            Compiled.erase(kept);
            break;
        }
        std::rotate(kept, kept + 1, Compiled.end());
        return Compiled.back().get();
    }
    auto compiled = std::make_unique<TCompiled>();
    compiled->Sql = Sql;
    Context.PlanFacts = &compiled->Facts;
    const std::string text = ToSqlText(Sql);
    const char* tail = text.c_str();
    compiled->Statement = Compile(Sql, tail, Message);
    if (!compiled->Statement && Message.empty())
        Message = "There is no SQL statement";
    Context.PlanFacts = nullptr;
    if (!compiled->Statement)
        return nullptr;
    if (Compiled.size() >= MostCompiled)
        Compiled.erase(Compiled.begin());
    Compiled.push_back(std::move(compiled));
    return Compiled.back().get();
}

bool TStatement::TImpl::RunSelect(TCompiled& Select, std::vector<String>& Names,
                                  std::vector<const char*>& Declared, TValues& Rows, String& Message,
                                  std::unique_ptr<TCompiled>& Dropped)
{
    sqlite3_stmt* statement = Select.Statement.get();
    const int columns = sqlite3_column_count(statement);
    int rc = SQLITE_DONE;
    if (columns == 0) {
        Message = "The statement gives no rows: " + Select.Sql;
    } else {
        Rows.Columns = size_t(columns);
        // A plan made again as the statement runs (SQLite recompiles one whose schema changed) notes
        // its facts too.
        Context.PlanFacts = &Select.Facts;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            for (int c = 0; c < columns; ++c)
                ReadValue(statement, c, Rows.Values.emplace_back());
        Context.PlanFacts = nullptr;
        if (rc != SQLITE_DONE)
            Message = ErrorText(Db);
    }
    sqlite3_reset(statement);
    if (columns == 0 || rc != SQLITE_DONE || !sqlite3_stmt_readonly(statement)) {
        const auto kept = std::find_if(Compiled.begin(), Compiled.end(),
                                       [&](const auto& Kept) { return Kept.get() == &Select; });
        Dropped = std::move(*kept);
        Compiled.erase(kept);
    }
    if (columns == 0 || rc != SQLITE_DONE)
        return false;
    for (int c = 0; c < columns; ++c) {
        const char* name = sqlite3_column_name(statement, c);
        Names.push_back(FromSqlText(name, std::strlen(name)));
        Declared.push_back(sqlite3_column_decltype(statement, c));
    }
    return true;
}

bool TStatement::TImpl::OpenTable(const String& Directory, const TTableRef& Ref, String& Message)
{
    const TXbeFunctions& f = F();
    const String path = Ref.FileName.starts_with("/") ? Ref.FileName : Directory + Ref.FileName;
    const String alias = "SQL" + IntToStr(++AliasCounter);
    const XBSHORT area =
            f.xb_Use(path.c_str(), alias.c_str(), Settings.ReadOnly ? 1 : 0, XBSHORT(Ref.TableType));
    if (area <= 0) {
        Message = "Unable to open table " + path + ": " + EngineError();
        return false;
    }
    TOpenTable table;
    table.Alias = Ref.Alias;
    table.Area = area;
    Tables.push_back(table);
    TOpenTable& open = Tables.back();
    for (const String& index : Ref.ExtraIndexes) {
        const String indexPath = index.starts_with("/") ? index : Directory + index;
        if (f.xb_IndexOpen(indexPath.c_str()) <= 0 && !EngineError().empty()) {
            Message = "Unable to open index " + indexPath + ": " + EngineError();
            return false;
        }
    }
    open.RecordSize = f.xb_RecSize();
    open.RecordCount = f.xb_RecCount();
    const int count = f.xb_FieldCount();
    for (int i = 1; i <= count; ++i) {
        TFieldInfo field;
        field.Name = f.xb_FieldName(XBSHORT(i));
        const String type = f.xb_FieldType(field.Name.c_str());
        field.Type = type.empty() ? 'C' : type[0];
        field.Width = f.xb_FieldWidth(field.Name.c_str());
        field.Decimals = f.xb_FieldDecimals(field.Name.c_str());
        field.Offset = f.xb_FieldOffset(field.Name.c_str()) - 1;
        open.Fields.push_back(field);
    }
    ReadOrders(open);
    return true;
}

// Finds, for each field, an order whose key is that field alone (or its upper
// case, for a character field) and which has no condition.
void TStatement::TImpl::ReadOrders(TOpenTable& Table)
{
    const TXbeFunctions& f = F();
    Table.Orders.assign(Table.Fields.size(), TOrderInfo {});
    const XBSHORT count = XBSHORT(f.xb_SysProp(XBE_PROP_ORDER_COUNT, 0));
    for (XBSHORT order = 1; order <= count; ++order) {
        f.xb_SetOrder(order);
        if (!Trim(f.xb_IndexCondition()).empty())
            continue;
        const String key = UpperCase(Trim(f.xb_IndexKey()));
        for (size_t i = 0; i < Table.Fields.size(); ++i) {
            const TFieldInfo& field = Table.Fields[i];
            TOrderInfo& serving = Table.Orders[i];
            if (key == field.Name && (!serving.Order || serving.Upper))
                serving = TOrderInfo {order, false};
            else if (field.Type == 'C' && key == "UPPER(" + field.Name + ")" && !serving.Order)
                serving = TOrderInfo {order, true};
        }
    }
    f.xb_SetOrder(0);
}

SqlStatement TStatement::TImpl::Compile(const String& Sql, const char*& Tail, String& Message)
{
    sqlite3_stmt* compiled = nullptr;
    Refusal.clear();
    if (sqlite3_prepare_v2(Db, Tail, -1, &compiled, &Tail) != SQLITE_OK) {
        Message = Refusal.empty() ? ErrorText(Db) : Refusal;
        return nullptr;
    }
    SqlStatement statement(compiled);
    if (!statement)
        return nullptr;
    for (int i = 1; i <= sqlite3_bind_parameter_count(statement.get()); ++i) {
        const char* name = sqlite3_bind_parameter_name(statement.get(), i);
        const TParams::value_type* found = nullptr;
        for (const auto& param : Params)
            if (name && SameText(param.first, FromSqlText(name + 1, std::strlen(name + 1))))
                found = &param;
        if (!found) {
            Message = "No value is given for the parameter " +
                      (name ? FromSqlText(name, std::strlen(name)) : "?") + " of: " + Sql;
            return nullptr;
        }
        BindVariant(statement.get(), i, found->second);
    }
    return statement;
}

TStatement::TStatement(std::unique_ptr<TImpl> Impl) : FImpl(std::move(Impl)) { }

TStatement::~TStatement() = default;

std::unique_ptr<TStatement> TStatement::Prepare(const TEngine& Engine, const String& Directory,
                                                const std::vector<TTableRef>& Tables,
                                                const TSettings& Settings, TParams Params, String& Message)
{
    auto impl = std::make_unique<TImpl>();
    impl->Engine = Engine;
    impl->Settings = Settings;
    impl->Params = std::move(Params);
    impl->Tables.reserve(Tables.size());
    TEngineScope scope(impl->F());
    const String directory = Directory.empty() ? Directory : IncludeTrailingPathDelimiter(Directory);
    for (const TTableRef& ref : Tables)
        if (!impl->OpenTable(directory, ref, Message))
            return nullptr;
    // The connection is the statement's alone, used by one thread at a time: it needs no mutex.
    if (sqlite3_open_v2(":memory:", &impl->Db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        Message = "The SQL engine could not start";
        return nullptr;
    }
    if (KeepCollationsThroughJoins(impl->Db, Message) == TCollationsKept::No)
        return nullptr;
    std::unique_ptr<TStatement> statement(new TStatement(std::move(impl)));
    TImpl& self = *statement->FImpl;
    self.Context = TModuleContext {&self.Engine, &self.Settings, &self.Tables, &statement->FCounters,
                                   {},           nullptr,        &self.Numbers};
    if (RegisterXbaseModule(self.Db, &self.Context) != SQLITE_OK) {
        Message = "The SQL engine could not start";
        return nullptr;
    }
    for (size_t i = 0; i < self.Tables.size(); ++i) {
        const String create = "CREATE VIRTUAL TABLE main." + QuotedName(self.Tables[i].Alias) +
                              " USING xbase(" + IntToStr(Int64(i)) + ")";
        char* error = nullptr;
        if (sqlite3_exec(self.Db, ToSqlText(create).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            Message = "The table " + self.Tables[i].Alias +
                      " cannot take part: " + (error ? FromSqlText(error, std::strlen(error)) : String());
            sqlite3_free(error);
            return nullptr;
        }
    }
    sqlite3_set_authorizer(self.Db, TImpl::Authorize, &self);
    return statement;
}

int TStatement::Open(const String& Sql, String& Message)
{
    Close();
    FSql = Sql;
    if (!WholeSqlText(Sql, Message))
        return 1;
    TEngineScope scope(FImpl->F());
    std::unique_ptr<TCompiled> dropped;
    std::vector<String> names;
    std::vector<const char*> declared;
    TValues rows;
    TCompiled* compiled = FImpl->CompiledSelect(Sql, Message);
    if (!compiled || !FImpl->RunSelect(*compiled, names, declared, rows, Message, dropped))
        return 1;
    int offset = 0;
    for (size_t c = 0; c < names.size(); ++c) {
        TColumn column;
        column.Name = names[c];
        ResultColumn(FImpl->Db, declared[c], rows, c, column);
        column.Offset = offset;
        offset += ImageSize(column);
        FColumns.push_back(column);
    }
    // After the values, a byte per column that is 1 where the value is NULL.
    for (TColumn& column : FColumns)
        column.NullOffset = offset++;
    FRecordSize = offset;
    FRowCount = int(rows.Rows());
    FImages.assign(rows.Rows() * size_t(FRecordSize), '\0');
    for (size_t r = 0; r < rows.Rows(); ++r) {
        char* image = FImages.data() + r * size_t(FRecordSize);
        for (size_t c = 0; c < FColumns.size(); ++c) {
            const TValue& value = rows.At(r, c);
            image[FColumns[c].NullOffset] = value.Type == SQLITE_NULL;
            if (ImageSize(FColumns[c]) == 0)
                FBlobs.push_back(value.Type == SQLITE_BLOB ? value.Text : TextOf(value));
            else
                PutValue(image, FColumns[c], value);
        }
    }
    return 0;
}

int TStatement::Exec(const String& Sql, String& Message)
{
    if (!WholeSqlText(Sql, Message))
        return 1;
    TEngineScope scope(FImpl->F());
    // What the statement writes may change the facts a kept SELECT's plan rests on, or the schema.
    FImpl->Compiled.clear();
    const std::string text = ToSqlText(Sql);
    const char* tail = text.c_str();
    while (tail && *tail) {
        const SqlStatement statement = FImpl->Compile(Sql, tail, Message);
        if (!statement) {
            if (!Message.empty())
                return 1;
            continue;  // only blanks or a comment were left
        }
        int rc = SQLITE_ROW;
        FImpl->Context.RollbackProblem.clear();
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) { }
        if (rc != SQLITE_DONE) {
            const String& problem = FImpl->Context.RollbackProblem;
            Message = problem.empty() ? ErrorText(FImpl->Db) : problem;
            return 1;
        }
    }
    return 0;
}

void TStatement::Close()
{
    FColumns.clear();
    FRowCount = 0;
    FImages.clear();
    FBlobs.clear();
    FRecordSize = 0;
}

int TStatement::Refresh(String& Message)
{
    const String sql = FSql;
    return Open(sql, Message);
}

void TStatement::WriteStructure(TStream& Stream) const
{
    for (const TColumn& column : FColumns)
        WriteText(Stream, column.Name + "\r\n" + Hex8(column.Type) + "\r\n" + Hex8(column.Size) + "\r\n" +
                                  Hex8(column.Offset) + "\r\n" + NullFlagTag + Hex8(column.NullOffset) +
                                  "\r\n");
}

void TStatement::WriteRows(int First, int Count, TStream& Stream) const
{
    const int first = std::max(First, 1);
    const int last = std::min(RecordCount(), first + std::max(Count, 0) - 1);
    WriteText(Stream, Hex8(std::max(last - first + 1, 0)));
    for (int row = first; row <= last; ++row) {
        WriteText(Stream, Hex8(row));
        Stream.Write(FImages.data() + size_t(row - 1) * size_t(FRecordSize), FRecordSize);
    }
}

void TStatement::WriteBlob(int Column, int Row, TStream& Stream) const
{
    if (Column < 0 || size_t(Column) >= FColumns.size() || Row < 1 || Row > RecordCount() ||
        ImageSize(FColumns[size_t(Column)]) != 0)
        return;
    size_t blob = 0, blobs = 0;
    for (size_t c = 0; c < FColumns.size(); ++c) {
        blob += int(c) < Column && ImageSize(FColumns[c]) == 0;
        blobs += ImageSize(FColumns[c]) == 0;
    }
    WriteText(Stream, FBlobs[size_t(Row - 1) * blobs + blob]);
}

}  // namespace localsql
