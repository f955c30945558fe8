/*
 * TDaroruQuery is a dataset over one SQL statement's result, run either locally through the SQL
 * library or on the server through the connection. Opening prepares and runs the statement, reads
 * a five-line description per field from the structure stream, then keeps a list of rows whose
 * record images are fetched in batches only when a row is first read. Every record buffer holds
 * the result's image, a trailer of two row numbers and a bookmark flag, one null-flag byte per
 * field, and the calculated fields. Posting, inserting and deleting change only this in-memory
 * list. Written blobs wait in FPendingBlobs until a post moves them into the row's Blobs map.
 */
#include "remote/droqset.h"

#include <algorithm>
#include <cstring>

#include "platform/db/fieldkinds.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/strutils.h"
#include "platform/sql/localsql.h"
#include "remote/wire.h"
#include "tables/datapath.h"
#include "tables/droenv.h"
#include "tables/droerror.h"
#include "tables/drosearch.h"

namespace {

// Description lines past this many fields are ignored, and OpenTable refuses a larger field count.
constexpr int MaxFields = 256;
// The largest record image a result may have (a table record is at most 64 KiB;
// a result's native layout is larger, but not by this much).
constexpr Int64 MaxImageSize = Int64(1) << 20;

// The field types a result may carry, and whether they live in the record image.
bool KnownType(Integer Type)
{
    switch (Type) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftLargeint:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo: return true;
    default: return false;
    }
}

// Being noreturn lets HexOf end its catch without returning a value.
[[noreturn]] void QueryError(const String& Message) { throw EDaroruQueryError(Message); }

// Reads exactly Count bytes, or raises "Error while reading stream".
String Take(TStream& Stream, Int64 Count)
{
    // The length is checked before allocating. For example, asking for 8 bytes with 5 left raises
    // the error and reads nothing.
    if (Count < 0 || Stream.Size() - Stream.Position() < Count)
        QueryError("Error while reading stream");
    String bytes(static_cast<size_t>(Count), '\0');
    Stream.ReadBuffer(bytes.data(), Count);
    return bytes;
}

Integer HexOf(const String& Text)
{
    // Any parse failure becomes the same error as a short stream, so a bad number in a reply is
    // reported like a truncated one.
    try {
        return Wire::ParseHex(Trim(Text));
    } catch (const std::exception&) {
        QueryError("Error while reading stream");
    }
}

// The fifth line of a field's description is read only where the server says
// that the record image carries the field's NULL flag: NullFlagTag and the
// flag's offset. Any other line is not read, and the field is never NULL.
Integer NullFlagOffset(const String& Line)
{
    // A line shorter than the tag fails the comparison, giving -1 (no flag). A negative offset
    // after the tag is refused.
    const String tag = localsql::NullFlagTag;
    if (Line.compare(0, tag.size(), tag) != 0)
        return -1;
    const Integer offset = HexOf(Line.substr(tag.size()));
    if (offset < 0)
        QueryError("Error while reading stream");
    return offset;
}

}  // namespace

// A memo or blob of the active record: the value written in memory, else the
// result's; a stream opened for writing gives its bytes to the record when freed.
class TDaroruQueryBlobStream : public TMemoryStream {
public:
    TDaroruQueryBlobStream(TDaroruQuery& Query, TField* Field, TBlobStreamMode Mode)
        : FQuery(Query), FField(Field), FMode(Mode)
    {
        // A write stream starts empty; any other mode starts from the value already written in
        // memory, or else the result's.
        if (Mode == bmWrite)
            return;
        String value;
        if (!Query.StoredBlob(Field, value))
            value = Query.ReadBlobData(Field);
        WriteBuffer(value.data(), Int64(value.size()));
        SetPosition(0);
    }
    ~TDaroruQueryBlobStream() override
    {
        // A stream opened for writing or read-write stores its bytes as the field's pending value,
        // marks the field NULL when no bytes were written, and signals a field change.
        if (FMode == bmRead)
            return;
        FQuery.FPendingBlobs[FField->FieldNo()] =
                String(reinterpret_cast<const char*>(Memory()), static_cast<size_t>(Size()));
        FQuery.NullFlags(FQuery.ActiveBuffer())[FField->FieldNo() - 1] = Size() == 0;
        FQuery.DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(FField));
    }

private:
    TDaroruQuery& FQuery;
    TField* FField;
    TBlobStreamMode FMode;
};

TDaroruQuery::TDaroruQuery(TComponent* AOwner) : TDataSet(AOwner) { }

TDaroruQuery::~TDaroruQuery()
{
    // Close comes first so that InternalClose releases the result's handle; the separate exec
    // handle is released next, while the connection is still referenced.
    Close();
    if (FConnection && FExecHandle)
        UnPrepare();
    SetDaroruConnection(nullptr);
}

bool TDaroruQuery::InheritsFrom(const String& name) const
{
    return SameText(name, "TDaroruQuery") || TDataSet::InheritsFrom(name);
}

void TDaroruQuery::Loaded()
{
    if (FConnection)
        FConnection->SetDatabaseName(FDatabaseName);
    TDataSet::Loaded();
}

// When the connection is removed, both handles are dropped without any request, since there is no
// connection left to send one on.
void TDaroruQuery::Notification(TComponent* AComponent, TOperation Operation)
{
    TDataSet::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FConnection) {
        FConnection = nullptr;
        FHandle = FExecHandle = 0;
    }
    if (AComponent == FDatabase)
        FDatabase = nullptr;
}

void TDaroruQuery::SetDaroruConnection(TDaroruServerConnection* Value)
{
    SetConnectionReference(this, FConnection, Value);
}

void TDaroruQuery::SetAccessMethod(TAccessMethod Value)
{
    // The access method cannot change while open, because the open handle belongs to the method it
    // was made with.
    if (Value == FAccessMethod)
        return;
    if (Active())
        throw EDaroruError(drotext::AccessWhileActive);
    FAccessMethod = Value;
}

void TDaroruQuery::SetDatabaseName(const String& Value)
{
    FDatabaseName = Value;
    // Clearing the cached database makes GetDatabase look the alias up again.
    FDatabase = nullptr;
    if (!FConnection)
        return;
    FConnection->SetDatabaseName(Value);
    if (FAccessMethod == amLocal)
        FConnection->SetDataPath(PathFromAlias());
}

void TDaroruQuery::SetSQL(const TStrings& Lines)
{
    // Closing first ensures the open result never belongs to other text.
    Close();
    FSQL.Assign(Lines);
}

void TDaroruQuery::SetSQLText(const String& Text)
{
    Close();
    FSQL.SetText(Text);
}

String TDaroruQuery::Version() const { return "DaroruQuery 5.1.3.0, " + DateToStr(EncodeDate(2000, 5, 15)); }

TDaroruServerConnection& TDaroruQuery::Connection()
{
    if (!FConnection)
        throw EDaroruError(drotext::NoConnection);
    return *FConnection;
}

TDaroruDatabase* TDaroruQuery::GetDatabase()
{
    if (FDatabase)
        return FDatabase;
    // FreeNotification makes Notification clear the cached pointer when the database is removed.
    FDatabase = FindDatabaseByAlias(FDatabaseName);
    if (FDatabase)
        FDatabase->FreeNotification(this);
    return FDatabase;
}

String TDaroruQuery::PathFromAlias()
{
    // A name that is no path is the alias of a database, which holds the path.
    TDaroruDatabase* database = NamesPath(FDatabaseName) ? nullptr : GetDatabase();
    // The fallback order is the name when it is a path, then the alias database's data path, then
    // the current directory for an empty name. The result is also stored in FDataPath.
    FDataPath = DirectoryFromCurrent(NamesPath(FDatabaseName) ? FDatabaseName
                                     : database               ? database->DataPath()
                                                              : String());
    return FDataPath;
}

void TDaroruQuery::SetToDaroruEnv()
{
    TDaroruSearchObject search;
    // Only the first TDaroruEnv found is used; without one, the current settings stay.
    if (auto* env = dynamic_cast<TDaroruEnv*>(search.SearchFirstComponent("TDaroruEnv"))) {
        FCentury = env->Century();
        FDateFormat = env->DateFormat();
        FDeleted = env->Deleted();
        FMemoBlockSize = env->MemoBlockSize();
    }
}

// ---- opening and closing

void TDaroruQuery::InternalOpen()
{
    // Resetting the counts and handle first means a failing open leaves nothing from an earlier
    // result, and every open prepares afresh.
    FResultCount = FFieldCount = FImageSize = 0;
    FHandle = 0;
    if (Trim(FSQL.Text()).empty())
        QueryError("No SQL statement available");
    TDaroruServerConnection& connection = Connection();
    if (FAccessMethod == amServer && !connection.Connected())
        throw EDaroruError("Not connected");
    // This prepares and runs the statement through OpenTable when there is no handle. A zero
    // handle afterwards leaves the cursor unopened.
    InternalInitFieldDefs();
    if (!FHandle)
        return;
    if (DefaultFields())
        CreateFields();
    BindFields(true);
    FCursorOpen = true;
    FCurrent = 0;
    SetBookmarkSize(sizeof(Integer));
    // A buffer is the image, the trailer, one null byte per field, then the calculated fields. For
    // example, image 100, 3 fields and 16 calculated bytes give 100 + TrailerSize + 3 + 16.
    FRecordSize = FImageSize + TrailerSize + FFieldCount + CalcFieldsSize();
    // The count is the server's word: a list it would take more than a gigabyte to
    // keep is refused before anything is allocated.
    constexpr size_t MaxRows = (size_t(1) << 30) / sizeof(TRow);
    // A result with no fields gets no rows, and a negative count is taken as none.
    const size_t rows = Fields().Count() ? size_t(std::max(FResultCount, 0)) : 0;
    if (rows > MaxRows)
        QueryError("Out of memory while expanding dynamic array");
    try {
        FRows.assign(rows, TRow {});
    } catch (const std::bad_alloc&) {
        QueryError("Out of memory while expanding dynamic array");
    }
    // Result rows are numbered from 1 in order. The number stays with its row when rows are
    // inserted or deleted in front of it, so fetching finds the row by ResultRow, not by position.
    for (int i = 0; i < RowCount(); ++i)
        FRows[size_t(i)].ResultRow = i + 1;
}

void TDaroruQuery::OpenTable()
{
    if (FTableNames.Count() == 0)
        QueryError("No TableNames have been defined");
    TDaroruServerConnection& connection = Connection();
    if (FAccessMethod == amLocal) {
        if (!LoadSQLDLL())
            QueryError(SqlLoadFailureText);
        connection.SetDatabaseName(FDatabaseName);
        connection.SetDataPath(PathFromAlias());
    }
    SetToDaroruEnv();
    int code = 0;
    String message;
    // Preparation's code is not examined; only the handle and the message decide success.
    FHandle = connection.ap_sql_Prepare(FAccessMethod, FDatabaseName, FTableNames, FCentury, FDateFormat,
                                        FDeleted, FMemoBlockSize, FParams, FReadOnly, FTableType, code,
                                        message);
    if (FHandle < 1) {
        FHandle = 0;
        QueryError(message);
    }
    int error = 0;
    message.clear();
    connection.ap_sql_OpenSQL(FAccessMethod, SmallInt(FHandle), FSQL.Text(), error, FResultCount, FImageSize,
                              FFieldCount, message);
    // These counts come from the server and size later allocations and copies. Any that is out of
    // range unprepares the handle so it is not left open on the connection.
    if (error > 0 || FResultCount < 0 || FImageSize < 0 || FImageSize > MaxImageSize || FFieldCount < 0 ||
        FFieldCount > MaxFields) {
        connection.ap_sql_UnPrepare(FAccessMethod, SmallInt(FHandle));
        FHandle = 0;
        QueryError("Unable to execute SQL statement:\r\r" + (message.empty() ? FSQL.Text() : message));
    }
}

void TDaroruQuery::InternalInitFieldDefs()
{
    if (!FHandle)
        OpenTable();
    if (!FHandle)
        return;
    TStream* stream = Connection().ap_sql_GetStructure(FAccessMethod, SmallInt(FHandle));
    TStringList lines;
    if (stream) {
        stream->SetPosition(0);
        lines.SetText(Take(*stream, stream->Size()));
    }
    FieldDefs()->Clear();
    FOffsets.clear();
    FNullOffsets.clear();
    // Each field takes five lines (name, type, size, offset, null-flag line), and a trailing group
    // of fewer than five is ignored. For example, 12 lines give 2 fields.
    const int fields = std::min(lines.Count() / 5, MaxFields);
    for (int i = 0; i < fields; ++i) {
        const String name = Trim(lines[i * 5]);
        const Integer type = HexOf(lines[i * 5 + 1]);
        const Integer size = HexOf(lines[i * 5 + 2]);
        const Integer offset = HexOf(lines[i * 5 + 3]);
        // The field must lie inside the record image: summed in 64 bits, so that
        // no offset near the top of the 32-bit range wraps round to pass.
        if (!KnownType(type) || size < 0 || size > 65535 || offset < 0 ||
            Int64(offset) + Int64(NativeDataSize(TFieldType(type), size)) > Int64(FImageSize))
            QueryError("Error while reading stream");
        const Integer nullOffset = NullFlagOffset(lines[i * 5 + 4]);
        // A field without a flag (-1) passes; any other flag offset must lie inside the image.
        if (nullOffset >= FImageSize)
            QueryError("Error while reading stream");
        // Only strings carry a size in their definition; every other type gets 0.
        FieldDefs()->Add(name, TFieldType(type), type == ftString ? size : 0, false);
        FOffsets.push_back(offset);
        FNullOffsets.push_back(nullOffset);
    }
    // The field count becomes the number of fields actually described, which can be smaller than
    // the server's count.
    FFieldCount = fields;
}

void TDaroruQuery::InternalClose()
{
    if (FHandle && FConnection) {
        // The statement is closed before it is unprepared.
        FConnection->ap_sql_CloseSQL(FAccessMethod, SmallInt(FHandle));
        FConnection->ap_sql_UnPrepare(FAccessMethod, SmallInt(FHandle));
    }
    FHandle = 0;
    FRows.clear();
    FPendingBlobs.clear();
    FCursorOpen = false;
    BindFields(false);
    if (DefaultFields())
        DestroyFields();
}

// ---- statements without a result

void TDaroruQuery::Prepare()
{
    // Without a connection, or with a disconnected server, nothing is prepared, and ExecSQL then
    // returns without running or raising.
    if (!FConnection || (FAccessMethod == amServer && !FConnection->Connected()))
        return;
    SetToDaroruEnv();
    int code = 0;
    String message;
    FExecHandle = FConnection->ap_sql_Prepare(FAccessMethod, FDatabaseName, FTableNames, FCentury,
                                              FDateFormat, FDeleted, FMemoBlockSize, FParams, FReadOnly,
                                              FTableType, code, message);
    if (FExecHandle < 1) {
        FExecHandle = 0;
        QueryError(message);
    }
}

void TDaroruQuery::UnPrepare()
{
    if (FExecHandle && FConnection)
        FConnection->ap_sql_UnPrepare(FAccessMethod, SmallInt(FExecHandle));
    FExecHandle = 0;
}

void TDaroruQuery::ExecSQL()
{
    if (FAccessMethod == amLocal && FConnection) {
        FConnection->SetDatabaseName(FDatabaseName);
        FConnection->SetDataPath(PathFromAlias());
    }
    // A statement prepared beforehand stays prepared. One prepared here is unprepared right after
    // running, before the result code is checked, so the handle is released even when execution
    // fails.
    const bool prepared = FExecHandle != 0;
    if (!prepared)
        Prepare();
    if (!FExecHandle)
        return;
    int code = 0;
    String message;
    FConnection->ap_sql_ExecSQL(FAccessMethod, SmallInt(FExecHandle), FSQL.Text(), code, message);
    if (!prepared)
        UnPrepare();
    if (code > 0)
        QueryError("Unable to execute SQL statement:\r\r" + (message.empty() ? FSQL.Text() : message));
}

// ---- rows

void TDaroruQuery::FetchRecord(int Row)
{
    // A row that is out of range or already fetched sends no request.
    if (Row < 1 || Row > RowCount() || FRows[size_t(Row - 1)].Fetched)
        return;
    const int first = FRows[size_t(Row - 1)].ResultRow;
    TStream* stream =
            Connection().ap_sql_GetRecord(FAccessMethod, SmallInt(FHandle), first, FFetchCount, FResultCount);
    if (!stream || stream->Size() == 0)
        QueryError("NIL stream");
    stream->SetPosition(0);
    // The reply is a row count in eight hex digits, then for each row an eight-digit number
    // (parsed only as a check) followed by an image of FImageSize bytes.
    const Integer count = HexOf(Take(*stream, 8));
    // The count may not exceed the rows left from first. For example, first 95 of 100 allows at
    // most 6.
    if (count < 0 || count > FResultCount - first + 1)
        QueryError("Error while reading stream");
    int at = Row - 1;
    for (Integer i = 0; i < count; ++i) {
        HexOf(Take(*stream, 8));
        String image = Take(*stream, FImageSize);
        // The walk moves forward past inserted rows and rows earlier in the result, and stops at
        // the match or at a later row. A row deleted from the list therefore has its image
        // skipped.
        while (at < RowCount() && FRows[size_t(at)].ResultRow != first + i &&
               (FRows[size_t(at)].ResultRow == 0 || FRows[size_t(at)].ResultRow < first + i))
            ++at;
        if (at >= RowCount() || FRows[size_t(at)].ResultRow != first + i)
            continue;
        TRow& row = FRows[size_t(at)];
        // An already-fetched row is left alone, so values posted in memory are not overwritten by
        // a later batch.
        if (!row.Fetched) {
            row.Nulls.assign(size_t(FFieldCount), 0);
            // Flags are read from the image bytes the structure named; fields without a flag stay
            // not NULL.
            for (int f = 0; f < FFieldCount; ++f)
                if (const int at = FNullOffsets[size_t(f)]; at >= 0)
                    row.Nulls[size_t(f)] = image[size_t(at)] != 0;
            row.Image = std::move(image);
            row.Fetched = true;
        }
    }
    // The row asked for must be among those returned, or the read fails.
    if (!FRows[size_t(Row - 1)].Fetched)
        QueryError("Error while reading stream");
}

void TDaroruQuery::FetchAll()
{
    CheckActive();
    for (int row = 1; row <= RowCount(); ++row)
        FetchRecord(row);
}

void TDaroruQuery::EmptyTable()
{
    // Only the in-memory rows are dropped; the server's result is untouched.
    FRows.clear();
    FCurrent = 0;
    if (Active())
        Resync({});
}

// ---- record buffers

TRecordBuffer TDaroruQuery::AllocRecordBuffer()
{
    auto* buffer = new char[size_t(FRecordSize)];
    std::memset(buffer, 0, size_t(FRecordSize));
    return buffer;
}

void TDaroruQuery::FreeRecordBuffer(TRecordBuffer& Buffer)
{
    delete[] Buffer;
    Buffer = nullptr;
}

// Trailer slot 0 (byte 0) holds the row the buffer shows and serves as its bookmark. Slot 1 (byte
// 4) holds the cursor position to return to. Byte 8 holds the bookmark flag.
int TDaroruQuery::TrailerRow(TRecordBuffer Buffer, int Which) const
{
    Integer row;
    std::memcpy(&row, Buffer + FImageSize + Which * 4, sizeof row);
    return row;
}

void TDaroruQuery::SetTrailerRow(TRecordBuffer Buffer, int Which, int Row) const
{
    const Integer row = Row;
    std::memcpy(Buffer + FImageSize + Which * 4, &row, sizeof row);
}

TBookmarkFlag TDaroruQuery::GetBookmarkFlag(TRecordBuffer Buffer)
{
    return static_cast<TBookmarkFlag>(Buffer[FImageSize + 8]);
}

void TDaroruQuery::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value)
{
    Buffer[FImageSize + 8] = static_cast<char>(Value);
}

void TDaroruQuery::GetBookmarkData(TRecordBuffer Buffer, void* Data)
{
    const Integer row = TrailerRow(Buffer, 0);
    std::memcpy(Data, &row, sizeof row);
}

void TDaroruQuery::SetBookmarkData(TRecordBuffer Buffer, const void* Data)
{
    Integer row;
    std::memcpy(&row, Data, sizeof row);
    SetTrailerRow(Buffer, 0, row);
}

void TDaroruQuery::InternalInitRecord(TRecordBuffer Buffer)
{
    std::memset(Buffer, 0, size_t(FRecordSize));
    // A new record starts with every field NULL. Slot 1 remembers the cursor, so
    // InternalSetToRecord and an insert's post return to that position. Pending blobs from an
    // earlier edit are dropped.
    std::memset(NullFlags(Buffer), 1, size_t(FFieldCount));
    SetTrailerRow(Buffer, 1, FCurrent);
    FPendingBlobs.clear();
}

void TDaroruQuery::ClearCalcFields(TRecordBuffer Buffer)
{
    std::memset(Buffer + FImageSize + TrailerSize + FFieldCount, 0, size_t(CalcFieldsSize()));
}

bool TDaroruQuery::RowAccepted(TRecordBuffer Buffer)
{
    if (!Filtered() || !OnFilterRecord)
        return true;
    bool accept = true;
    // In filter state, FieldBuffer answers FFilterBuffer, so the handler reads this row's fields.
    // ScopeExit restores the state even if the handler throws.
    const TDataSetState saved = SetTempState(dsFilter);
    FFilterBuffer = Buffer;
    const ScopeExit restore([&] {
        FFilterBuffer = nullptr;
        RestoreState(saved);
    });
    OnFilterRecord(this, accept);
    return accept;
}

bool TDaroruQuery::ReadRow(int Row, TRecordBuffer Buffer)
{
    FetchRecord(Row);
    const TRow& row = FRows[size_t(Row - 1)];
    std::memcpy(Buffer, row.Image.data(), std::min(row.Image.size(), size_t(FImageSize)));
    if (!row.Nulls.empty())  // a result of no fields has no flags
        std::memcpy(NullFlags(Buffer), row.Nulls.data(), std::min(row.Nulls.size(), size_t(FFieldCount)));
    SetTrailerRow(Buffer, 0, Row);
    SetTrailerRow(Buffer, 1, Row);
    SetBookmarkFlag(Buffer, bfCurrent);
    // Calculated fields are filled before the filter runs, so the filter can read them.
    GetCalcFields(Buffer);
    return RowAccepted(Buffer);
}

TGetResult TDaroruQuery::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool /*DoCheck*/)
{
    // The loop skips rows the filter rejects. At 0 the cursor is before the first row, and at
    // RowCount()+1 it is after the last. gmCurrent does not move, so a rejected current row
    // answers grError instead of looping.
    for (;;) {
        if (GetMode == gmNext) {
            if (FCurrent >= RowCount()) {
                FCurrent = RowCount() + 1;
                return grEOF;
            }
            ++FCurrent;
        } else if (GetMode == gmPrior) {
            if (FCurrent <= 1) {
                FCurrent = 0;
                return grBOF;
            }
            --FCurrent;
        } else if (FCurrent < 1 || FCurrent > RowCount()) {
            return FCurrent < 1 ? grBOF : grEOF;
        }
        if (ReadRow(FCurrent, Buffer))
            return grOK;
        if (GetMode == gmCurrent)
            return grError;
    }
}

void TDaroruQuery::InternalSetToRecord(TRecordBuffer Buffer)
{
    switch (GetBookmarkFlag(Buffer)) {
    case bfEOF: FCurrent = RowCount() + 1; break;
    case bfBOF: FCurrent = 0; break;
    default: FCurrent = TrailerRow(Buffer, 1);
    }
}

void TDaroruQuery::InternalGotoBookmark(const void* Bookmark)
{
    Integer row;
    std::memcpy(&row, Bookmark, sizeof row);
    // A bookmark outside the rows leaves the cursor where it was.
    if (row >= 1 && row <= RowCount()) {
        FCurrent = row;
        FetchRecord(row);
    }
}

int TDaroruQuery::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2)
{
    // An empty bookmark sorts before any other, and two empty bookmarks are equal.
    if (Bookmark1.empty() || Bookmark2.empty())
        return Bookmark1.empty() && Bookmark2.empty() ? 0 : (Bookmark1.empty() ? -1 : 1);
    Integer row1, row2;
    std::memcpy(&row1, Bookmark1.data(), sizeof row1);
    std::memcpy(&row2, Bookmark2.data(), sizeof row2);
    return row1 < row2 ? -1 : (row1 > row2 ? 1 : 0);
}

bool TDaroruQuery::BookmarkValid(const TBookmark& Bookmark)
{
    if (Bookmark.size() != sizeof(Integer))
        return false;
    Integer row;
    std::memcpy(&row, Bookmark.data(), sizeof row);
    return row >= 1 && row <= RowCount();
}

// ---- counting

int TDaroruQuery::GetRecordCount()
{
    if (!FiltersRows())
        return RowCount();
    // With a filter, every row is read through the filter, which fetches the whole result from the
    // source.
    std::unique_ptr<char[]> scratch(new char[size_t(FRecordSize)]());
    int count = 0;
    for (int row = 1; row <= RowCount(); ++row)
        count += ReadRow(row, scratch.get());
    return count;
}

int TDaroruQuery::GetRecNo()
{
    if (BufferedRecordCount() == 0)
        return 0;
    const int current = TrailerRow(ActiveBuffer(), 0);
    // Without a filter the record number is the row number. With one, it is the count of accepted
    // rows up to and including the current row.
    if (!FiltersRows())
        return current;
    std::unique_ptr<char[]> scratch(new char[size_t(FRecordSize)]());
    int number = 0;
    for (int row = 1; row <= current && row <= RowCount(); ++row)
        number += ReadRow(row, scratch.get());
    return number;
}

void TDaroruQuery::SetRecNo(int Value)
{
    CheckBrowseMode();
    // Without a filter the value is clamped: 0 gives 1, and 15 with 10 rows gives 10. With a
    // filter, a value beyond the accepted rows leaves the cursor unmoved.
    int target = std::clamp(Value, 1, std::max(1, RowCount()));
    if (FiltersRows()) {
        std::unique_ptr<char[]> scratch(new char[size_t(FRecordSize)]());
        int accepted = 0;
        for (int row = 1; row <= RowCount(); ++row)
            if (ReadRow(row, scratch.get()) && ++accepted == Value) {
                target = row;
                break;
            }
        if (accepted < Value)
            return;
    }
    DoBeforeScroll();
    FCurrent = target;
    Resync({rmCenter});
    DoAfterScroll();
}

// ---- editing

void TDaroruQuery::InternalPost()
{
    TRecordBuffer buffer = ActiveBuffer();
    int index;
    if (State() == dsEdit) {
        // An edit writes back to the row the buffer shows. An insert places a new row at the
        // remembered cursor position, or at the end for EOF or an out-of-range position. The max
        // turns 0 into 1, so an insert before the first row goes first. For example, with 5 rows
        // and the cursor at 3, the new row becomes row 3 and the old one moves to 4.
        index = TrailerRow(buffer, 0);
    } else {
        index = TrailerRow(buffer, 1);
        if (GetBookmarkFlag(buffer) == bfEOF || index > RowCount() || index < 0)
            index = RowCount() + 1;
        index = std::max(index, 1);
        TRow row;
        row.Fetched = true;
        FRows.insert(FRows.begin() + (index - 1), std::move(row));
        SetBookmarkFlag(buffer, bfCurrent);
    }
    TRow& row = FRows[size_t(index - 1)];
    row.Image.assign(buffer, size_t(FImageSize));
    row.Nulls.assign(NullFlags(buffer), NullFlags(buffer) + FFieldCount);
    // Blobs written since the record was started become part of the row only now.
    for (auto& [field, value] : FPendingBlobs)
        row.Blobs[field] = value;
    FPendingBlobs.clear();
    SetTrailerRow(buffer, 0, index);
    SetTrailerRow(buffer, 1, index);
    FCurrent = index;
}

void TDaroruQuery::InternalDelete()
{
    const int index = TrailerRow(ActiveBuffer(), 0);
    if (index < 1 || index > RowCount())
        DatabaseError(dbtext::RecordNotFound, this);
    // The cursor keeps the same index, which now names the row after the deleted one.
    FRows.erase(FRows.begin() + (index - 1));
    FCurrent = index;
}

// ---- fields

TRecordBuffer TDaroruQuery::FieldBuffer() const
{
    switch (State()) {
    case dsCalcFields: return CalcBuffer();
    case dsFilter: return FFilterBuffer;
    // Outside calculation and filtering, there is a buffer only when a record exists or one is
    // being inserted.
    default: return BufferedRecordCount() > 0 || State() == dsInsert ? ActiveBuffer() : nullptr;
    }
}

bool TDaroruQuery::GetFieldData(TField* Field, void* Buffer)
{
    if (!FCursorOpen)
        throw EDaroruError(drotext::ClosedTable);
    TRecordBuffer record = FieldBuffer();
    if (!record)
        return false;
    if (Field->FieldKind() != fkData) {
        // A calculated slot starts with a byte that is nonzero when it holds a value; the value
        // follows it.
        const char* slot = record + FImageSize + TrailerSize + FFieldCount + Field->Offset();
        if (slot[0] == 0)
            return false;
        if (Buffer)
            std::memcpy(Buffer, slot + 1, size_t(Field->DataSize()));
        return true;
    }
    const int number = Field->FieldNo();
    if (number < 1 || number > FFieldCount || NullFlags(record)[number - 1])
        return false;
    if (Buffer)
        std::memcpy(Buffer, record + FOffsets[size_t(number - 1)], size_t(Field->DataSize()));
    return true;
}

void TDaroruQuery::SetFieldData(TField* Field, const void* Buffer)
{
    if (!FCursorOpen)
        throw EDaroruError(drotext::ClosedTable);
    char* slot;
    char* nullFlag;
    char calcFlag = 0;
    if (Field->FieldKind() == fkData) {
        if (State() != dsEdit && State() != dsInsert)
            DatabaseError(dbtext::NotEditing, this);
        Field->Validate(Buffer);
        const int number = Field->FieldNo();
        // An out-of-range field number writes nothing and signals no change.
        if (number < 1 || number > FFieldCount)
            return;
        slot = ActiveBuffer() + FOffsets[size_t(number - 1)];
        nullFlag = NullFlags(ActiveBuffer()) + (number - 1);
        *nullFlag = Buffer ? 0 : 1;
    } else {
        TRecordBuffer record = State() == dsCalcFields ? CalcBuffer() : ActiveBuffer();
        if (!record)
            return;
        char* at = record + FImageSize + TrailerSize + FFieldCount + Field->Offset();
        // A null Buffer clears the slot's flag byte and zeroes its value; calculated fields have
        // no entry among the data null flags.
        at[0] = Buffer ? 1 : 0;
        slot = at + 1;
        nullFlag = &calcFlag;
    }
    if (Buffer)
        std::memcpy(slot, Buffer, size_t(Field->DataSize()));
    else
        std::memset(slot, 0, size_t(Field->DataSize()));
    // No change event is sent while calculating or filtering.
    if (State() != dsCalcFields && State() != dsFilter)
        DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(Field));
}

bool TDaroruQuery::StoredBlob(TField* Field, String& Value)
{
    // True means Value holds the answer without asking the result: a write pending in this edit, a
    // posted blob, or an out-of-range row. An inserted record also answers true while Value stays
    // untouched, so the blob stream starts empty. False sends ReadBlobData to the result.
    if (State() == dsEdit || State() == dsInsert) {
        auto pending = FPendingBlobs.find(Field->FieldNo());
        if (pending != FPendingBlobs.end()) {
            Value = pending->second;
            return true;
        }
    }
    TRecordBuffer record = FieldBuffer();
    if (!record || State() == dsInsert)
        return State() == dsInsert;
    const int row = TrailerRow(record, 0);
    if (row < 1 || row > RowCount())
        return true;
    const TRow& stored = FRows[size_t(row - 1)];
    auto blob = stored.Blobs.find(Field->FieldNo());
    if (blob != stored.Blobs.end()) {
        Value = blob->second;
        return true;
    }
    return stored.ResultRow == 0;
}

String TDaroruQuery::ReadBlobData(TField* Field)
{
    TRecordBuffer record = FieldBuffer();
    const int row = record ? TrailerRow(record, 0) : 0;
    if (row < 1 || row > RowCount() || !FConnection)
        return String();
    // The request takes the field number counted from 0 and the row's number in the result.
    TStream* stream = FConnection->ap_sql_ReadBlobData(FAccessMethod, FHandle, Field->FieldNo() - 1,
                                                       FRows[size_t(row - 1)].ResultRow);
    if (!stream)
        return String();
    stream->SetPosition(0);
    return Take(*stream, stream->Size());
}

std::unique_ptr<TStream> TDaroruQuery::CreateBlobStream(TField* Field, TBlobStreamMode Mode)
{
    // Only reading is allowed outside edit and insert.
    if (Mode != bmRead && State() != dsEdit && State() != dsInsert)
        DatabaseError(dbtext::NotEditing, this);
    return std::make_unique<TDaroruQueryBlobStream>(*this, Field, Mode);
}

// ---- searching

bool TDaroruQuery::FieldMatches(TField* Field, const Variant& Key, TLocateOptions Options) const
{
    if (Field->DataType() == ftString || Field->DataType() == ftMemo) {
        String text = Field->AsString();
        String key = VarToStr(Key);
        // Without a partial key, lengths must match, so "ab" matches "abc" only with loPartialKey.
        // Case-insensitive matching upper-cases both sides.
        if (!Options.Contains(loPartialKey) && text.size() != key.size())
            return false;
        if (Options.Contains(loCaseInsensitive)) {
            text = UpperCase(text);
            key = UpperCase(key);
        }
        return text.compare(0, key.size(), key) == 0 && text.size() >= key.size();
    }
    // NULL matches only a clear key, and a clear key matches only NULL.
    if (Field->IsNull() || VarIsClear(Key))
        return Field->IsNull() && VarIsClear(Key);
    // Values are compared as numbers, falling back to text when a conversion throws.
    try {
        return Field->AsFloat() == Key.AsFloat();
    } catch (const std::exception&) {
        return Field->AsString() == Key.AsString();
    }
}

bool TDaroruQuery::Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options)
{
    CheckBrowseMode();
    const int saved = RecNo();
    const std::vector<TField*> fields = GetFieldList(KeyFields);
    DisableControls();
    bool found = false;
    try {
        First();
        while (!Eof() && !found) {
            found = true;
            for (size_t i = 0; i < fields.size() && found; ++i)
                found = FieldMatches(
                        fields[i], fields.size() == 1 || !KeyValues.IsArray() ? KeyValues : KeyValues[int(i)],
                        Options);
            if (!found)
                Next();
        }
        // When nothing matches, the record that was current before the search becomes current
        // again.
        if (!found && saved > 0)
            SetRecNo(saved);
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
    return found;
}

bool TDaroruQuery::FindRecord(bool Restart, bool GoForward)
{
    CheckBrowseMode();
    DoBeforeScroll();
    UpdateCursorPos();
    // Restarting puts the cursor just outside the rows, so one step lands on the first or last
    // accepted row.
    if (Restart)
        FCurrent = GoForward ? 0 : RowCount() + 1;
    std::unique_ptr<char[]> scratch(new char[size_t(FRecordSize)]());
    const bool found = GetRecord(scratch.get(), GoForward ? gmNext : gmPrior, false) == grOK;
    if (found) {
        Resync({rmExact, rmCenter});
        DoAfterScroll();
    }
    return found;
}
