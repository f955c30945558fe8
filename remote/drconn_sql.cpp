// The SQL requests of the connection: on the local SQL engine through the
// local SQL library, or on the server (0800-0809).

#include <algorithm>

#include "platform/rtl/fileops.h"
#include "platform/rtl/strutils.h"
#include "remote/drconn_requests.h"
#include "remote/drotables.h"
#include "remote/drsqlobj.h"
#include "tables/datapath.h"

using namespace Wire;
using C = TDaroruServerConnection;

namespace {

// The width Fixed gives each parameter's name inside its record.
constexpr int ParamNameWidth = 20;

// Handles, counts and offsets in this file's requests travel as eight hex digits.
String H8(Int64 Value) { return Hex(Value, 8); }

// The statement's parameters as the server's parameter records.
String ParameterRecords(const TParams& Params)
{
    // Each record is the data length, the data type and parameter type (two hex digits each), the
    // fixed-width name, then the raw data. For example, a parameter with 4 data bytes takes
    // 8+2+2+20+4 = 36 characters.
    String block;
    for (int i = 0; i < Params.Count(); ++i) {
        const TParam& param = Params.Items(i);
        block += H8(Int64(param.Data().size())) + Hex(param.DataType(), 2) + Hex(param.ParamType(), 2) +
                 Fixed(param.Name(), ParamNameWidth) + param.Data();
    }
    return block;
}

// Runs Request; any exception is reported under the request's name.
template<class F> void Guarded(C& Connection, const char* Name, F Request)
{
    // Any std::exception is reported, including the EConvertError raised for a short reply. The
    // caller then returns whatever its result already held, such as 0 or nullptr.
    try {
        Request();
    } catch (const std::exception&) {
        Connection.ClientError(String("DaroruConnection.sql_") + Name, String("sql_") + Name);
    }
}

}  // namespace

String DirectoryFromCurrent(const String& Path)
{
    // A blank path means the current directory. The expanded result always ends in a path
    // delimiter.
    const String path = Trim(Path);
    return IncludeTrailingPathDelimiter(ExpandFileName(path.empty() ? String(".") : path));
}

String C::PathFromAlias() const
{
    // A database name that is itself a path wins; otherwise the data path last stored is used.
    const String& name = DatabaseName();
    return DirectoryFromCurrent(NamesPath(name) ? name : FDataPath);
}

TSQLObj* C::FindSQL(int Number) const
{
    // The search runs from the newest statement, so if two shared a number, the one added last
    // would be found.
    for (auto it = FSQLs.rbegin(); it != FSQLs.rend(); ++it)
        if ((*it)->Number == Number)
            return it->get();
    return nullptr;
}

void C::FreeSQLs()
{
    // Popping from the back destroys the statements newest first.
    while (!FSQLs.empty())
        FSQLs.pop_back();
}

// Answers the new statement's handle, or 0 on any failure. Locally, the handle is a TSQLObj kept
// in FSQLs. On the server, it is the number the 0800 reply names.
int C::ap_sql_Prepare(TAccessMethod Method, const String& DatabaseName, const TDaroruTables& Tables,
                      WordBool Century, int DateFormat, WordBool Deleted, int MemoBlockSize,
                      const TParams& Params, bool ReadOnly, TDaroruTableType TableType, int& Code,
                      String& Msg)
{
    int result = 0;
    Guarded(*this, "Prepare", [&] {
        int count = 0;
        String list;
        try {
            list = TableListText(Tables, count);
        } catch (const EDaroruRequestError& e) {
            // A table list that cannot be encoded is returned in Code and Msg, not through
            // ClientError.
            Code = 1;
            Msg = e.Message();
            return;
        }
        if (Method == amLocal) {
            // When the library fails to load, the answer is 0 and Code and Msg are left as they
            // were.
            if (!LoadSQLDLL())
                return;
            const String path = PathFromAlias();
            if (!DirectoryExists(path)) {
                Msg = "No such DataBaseName: " + path;
                return;
            }
            // Storing the path here means PathFromAlias falls back to it later.
            FDataPath = path;
            auto statement = std::make_unique<TSQLObj>(this);
            // The counter is raised before preparing, so the library sees the statement's number.
            // When preparation answers below 1, the counter is lowered again and the next
            // statement reuses the number.
            statement->Number = ++FSQLCounter;
            statement->TableType = TableType;
            // The library receives the table list prefixed by its count in eight hex digits.
            if (SqlFunctions().dll_sql_Prepare(this, statement.get(), H8(count) + list, path, Deleted != 0,
                                               Century != 0, MemoBlockSize, DateFormat, &Params, Code,
                                               Msg) < 1) {
                --FSQLCounter;
                return;
            }
            result = statement->Number;
            FSQLs.push_back(std::move(statement));
            return;
        }
        String payload;
        try {
            // The layout is the name fixed to 255 characters, Y/N flags and eight-digit numbers
            // for the settings, the list's length and table count, the list, and then the
            // parameter records.
            payload = Fixed(DatabaseName, 255) + BoolToYN(Century != 0) + H8(DateFormat) +
                      BoolToYN(Deleted != 0) + BoolToYN(ReadOnly) + H8(MemoBlockSize) +
                      H8(Int64(list.size())) + H8(count) + list + ParameterRecords(Params);
        } catch (const EDaroruRequestError& e) {
            ClientError("DaroruConnection.sql_Prepare", e.Message());
            return;
        }
        // The send stream is cleared before and after the exchange, so this payload is never sent
        // with a later request.
        FSendStream.Clear();
        FSendStream.WriteBuffer(payload.data(), Int64(payload.size()));
        TStream* reply = ClientStreamSendReceive("0800");
        FSendStream.Clear();
        if (!reply)
            return;
        const String text = ReadPayload();
        // The reply is the handle in eight hex digits, then the code in eight, then the message.
        // For example, "0000000300000000" gives handle 3, code 0 and an empty message. A reply of
        // fewer than 16 characters throws, which Guarded reports, and the result stays 0.
        if (text.size() < 16)
            throw EConvertError("short reply");
        result = ParseHex(text.substr(0, 8));
        Code = ParseHex(text.substr(8, 8));
        Msg = text.substr(16);
    });
    return result;
}

void C::ap_sql_UnPrepare(TAccessMethod Method, SmallInt Handle)
{
    Guarded(*this, "UnPrepare", [&] {
        if (Method == amServer) {
            ClientXmit("0801", H8(Handle), true);
            return;
        }
        // Erasing the owning pointer frees the local statement. An unknown handle is ignored.
        auto it =
                std::find_if(FSQLs.begin(), FSQLs.end(), [&](const auto& s) { return s->Number == Handle; });
        if (it != FSQLs.end())
            FSQLs.erase(it);
    });
}

void C::ap_sql_OpenSQL(TAccessMethod Method, SmallInt Handle, const String& SQL, int& V1, int& V2, int& V3,
                       int& V4, String& Msg)
{
    Guarded(*this, "OpenSQL", [&] {
        if (Method == amLocal) {
            if (TSQLObj* statement = FindSQL(Handle))
                SqlFunctions().dll_sql_OpenSQL(statement, SQL, V1, V2, V3, V4, Msg);
            return;
        }
        // Until a whole reply says otherwise, the statement did not run.
        V1 = 1;
        const String reply = ClientXmit("0802", H8(Handle) + Trim(SQL), true);
        if (FLastRequestFailed)
            return;
        if (reply.size() < 32)
            throw EConvertError("short reply");
        // The reply holds four eight-digit fields: an error value, then three counts, with the
        // message after them. The counts are parsed before V1 is assigned, so a bad count leaves
        // V1 at 1, which OpenTable reads as failure.
        const int counts[] = {ParseHex(reply.substr(8, 8)), ParseHex(reply.substr(16, 8)),
                              ParseHex(reply.substr(24, 8))};
        V1 = ParseHex(reply.substr(0, 8));
        V2 = counts[0];
        V3 = counts[1];
        V4 = counts[2];
        Msg = reply.substr(32);
    });
}

void C::ap_sql_ExecSQL(TAccessMethod Method, SmallInt Handle, const String& SQL, int& Code, String& Msg)
{
    Guarded(*this, "ExecSQL", [&] {
        if (Method == amLocal) {
            if (TSQLObj* statement = FindSQL(Handle))
                SqlFunctions().dll_sql_ExecSQL(statement, SQL, Code, Msg);
            return;
        }
        const String reply = ClientXmit("0803", H8(Handle) + Trim(SQL), true);
        if (FLastRequestFailed)
            return;
        if (reply.size() < 8)
            throw EConvertError("short reply");
        Code = ParseHex(reply.substr(0, 8));
        Msg = reply.substr(8);
    });
}

void C::ap_sql_CloseSQL(TAccessMethod Method, SmallInt Handle)
{
    Guarded(*this, "CloseSQL", [&] {
        if (Method == amServer)
            ClientXmit("0804", H8(Handle), true);
        else if (TSQLObj* statement = FindSQL(Handle))
            SqlFunctions().dll_sql_CloseSQL(statement);
    });
}

int C::ap_sql_RecCount(TAccessMethod Method, SmallInt Handle)
{
    int count = 0;
    Guarded(*this, "RecCount", [&] {
        if (Method == amLocal) {
            if (TSQLObj* statement = FindSQL(Handle))
                count = SqlFunctions().dll_sql_RecCount(statement);
            return;
        }
        const String reply = ClientXmit("0805", H8(Handle), true);
        // A failed exchange leaves the count at 0.
        if (!FLastRequestFailed)
            count = ParseHex(Trim(reply));
    });
    return count;
}

namespace {
// The local library's answer in the read stream, at position 0.
template<class F> TStream* LocalStream(TMemoryStream& Stream, TSQLObj* Statement, F Fill)
{
    // The stream is cleared even when the handle names no statement, so an unknown local handle
    // yields an empty stream at position 0, not nullptr.
    Stream.Clear();
    if (Statement)
        Fill(*Statement, Stream);
    Stream.SetPosition(0);
    return &Stream;
}
}  // namespace

TStream* C::ap_sql_GetStructure(TAccessMethod Method, SmallInt Handle)
{
    TStream* result = nullptr;
    Guarded(*this, "GetStructure", [&] {
        if (Method == amLocal)
            result = LocalStream(FReadStream, FindSQL(Handle), [&](TSQLObj& Statement, TStream& S) {
                SqlFunctions().dll_sql_GetStructure(&Statement, S);
            });
        else if ((result = ClientStreamReceive("0806", H8(Handle))))
            result->SetPosition(0);
    });
    return result;
}

TStream* C::ap_sql_GetRecord(TAccessMethod Method, SmallInt Handle, int First, int Count, int Total)
{
    // The count is cut to the rows left from First. For example, First 5, Total 10 and Count 20
    // give Count 6, which covers rows 5 to 10.
    if (Count > Total - First)
        Count = Total - First + 1;
    TStream* result = nullptr;
    Guarded(*this, "GetRecord", [&] {
        if (Method == amLocal)
            result = LocalStream(FReadStream, FindSQL(Handle), [&](TSQLObj& Statement, TStream& S) {
                SqlFunctions().dll_sql_GetRecord(&Statement, First, Count, S);
            });
        else if ((result = ClientStreamReceive("0807", H8(Handle) + H8(First) + H8(Count))))
            result->SetPosition(0);
    });
    return result;
}

TStream* C::ap_sql_ReadBlobData(TAccessMethod Method, int Handle, int Field, int Row)
{
    TStream* result = nullptr;
    Guarded(*this, "ReadBlobData", [&] {
        if (Method == amLocal)
            result = LocalStream(FReadStream, FindSQL(Handle), [&](TSQLObj& Statement, TStream& S) {
                SqlFunctions().dll_sql_ReadBlobData(&Statement, Field, Row, S);
            });
        else if ((result = ClientStreamReceive("0808", H8(Handle) + H8(Field) + H8(Row))))
            result->SetPosition(0);
    });
    return result;
}

void C::ap_sql_Refresh(TAccessMethod Method, SmallInt Handle)
{
    Guarded(*this, "Refresh", [&] {
        if (Method == amServer)
            ClientXmit("0809", H8(Handle), true);
        else if (TSQLObj* statement = FindSQL(Handle))
            SqlFunctions().dll_sql_Refresh(statement);
    });
}
