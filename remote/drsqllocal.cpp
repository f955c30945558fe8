/*
 * Plugs the local SQL engine into the connection's table of SQL functions. LocalSqlLibrary returns
 * one shared TSqlFunctions whose entries act on a TSQLObj. Prepare parses the table list, turns
 * the parameters into variants, loads the xBase library and stores the prepared engine statement
 * and its settings in the TSQLObj. Every later call reaches that statement through Of: it reports
 * "not prepared" or does nothing when there is none. Failures come back as a nonzero code and a
 * message, not as exceptions.
 */
#include "remote/drsqllocal.h"

#include "platform/rtl/datetime.h"
#include "remote/drotables.h"
#include "remote/drsqlobj.h"
#include "remote/params.h"

// A null parameter becomes a null variant whatever its type. Integer-like types become integers,
// float, currency and BCD become floats, and date types become date variants. Any other type is
// passed as its string form.
Variant SqlParamValue(const TParam& Param)
{
    if (Param.IsNull())
        return Variant::Null();
    switch (Param.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: return Variant(Param.AsInteger());
    case ftBoolean: return Variant(Param.AsBoolean());
    case ftFloat:
    case ftCurrency:
    case ftBCD: return Variant(Param.AsFloat());
    case ftDate:
    case ftDateTime: return Variant::FromDate(Param.AsDateTime());
    default: return Variant(Param.AsString());
    }
}

namespace {

// Returns 1 on success. On failure it returns 0 with Code set to 1. A table-list parse error puts
// the exception text in Msg, a failed library load its failure text, and a failed engine prepare
// whatever the engine wrote to Msg.
int Prepare(TDaroruConnection*, TSQLObj* Statement, const String& TableList, const String& Path, bool Deleted,
            bool Century, int MemoBlockSize, int DateFormat, const TParams* Params, int& Code, String& Msg)
{
    Code = 0;
    std::vector<localsql::TTableRef> tables;
    try {
        tables = ParseTableList(TableList);
    } catch (const std::exception& e) {
        Code = 1;
        Msg = e.what();
        return 0;
    }
    localsql::TParams values;
    if (Params)
        for (int i = 0; i < Params->Count(); ++i)
            values.emplace_back(Params->Items(i).Name(), SqlParamValue(Params->Items(i)));
    LoadDLL();
    if (!XbeLoaded()) {
        Code = 1;
        Msg = XbeLoadFailureText;
        return 0;
    }
    localsql::TSettings settings;
    // Only Deleted reaches the engine, as HideDeleted. Century, DateFormat and MemoBlockSize are
    // kept only in the TSQLObj settings.
    settings.HideDeleted = Deleted;
    auto prepared = localsql::TStatement::Prepare({&Xbe(), XbeLastErrorText, XbeCollect}, Path, tables,
                                                  settings, std::move(values), Msg);
    if (!prepared) {
        Code = 1;
        return 0;
    }
    Statement->Settings = TSQLSettings {Deleted, Century, DateFormat, MemoBlockSize};
    Statement->SetStatement(std::move(prepared));
    Statement->Prepared = true;
    return 1;
}

// The engine statement of a prepared TSQLObj, or null.
localsql::TStatement* Of(TSQLObj* Statement) { return Statement ? Statement->Statement() : nullptr; }

void OpenSQL(TSQLObj* Statement, const String& Sql, int& V1, int& V2, int& V3, int& V4, String& Msg)
{
    V1 = V2 = V3 = V4 = 0;
    localsql::TStatement* s = Of(Statement);
    if (!s) {
        V1 = 1;
        Msg = "The statement is not prepared";
        return;
    }
    // V1 is the engine's code: 0 means the open succeeded. Only then are V2 to V4 filled with the
    // record count, record size and column count.
    V1 = s->Open(Sql, Msg);
    if (V1 == 0) {
        V2 = s->RecordCount();
        V3 = s->RecordSize();
        V4 = static_cast<int>(s->Columns().size());
    }
}

void GetStructure(TSQLObj* Statement, TStream& Stream)
{
    if (localsql::TStatement* s = Of(Statement))
        s->WriteStructure(Stream);
}

void GetRecord(TSQLObj* Statement, int First, int Count, TStream& Stream)
{
    if (localsql::TStatement* s = Of(Statement))
        s->WriteRows(First, Count, Stream);
}

void ExecSQL(TSQLObj* Statement, const String& Sql, int& Code, String& Msg)
{
    localsql::TStatement* s = Of(Statement);
    // Code is 1 without a prepared statement, otherwise the engine's result.
    Code = s ? s->Exec(Sql, Msg) : 1;
    if (!s)
        Msg = "The statement is not prepared";
}

void CloseSQL(TSQLObj* Statement)
{
    if (localsql::TStatement* s = Of(Statement))
        s->Close();
}

void ReadBlobData(TSQLObj* Statement, int Field, int Row, TStream& Stream)
{
    if (localsql::TStatement* s = Of(Statement))
        s->WriteBlob(Field, Row, Stream);
}

int RecCount(TSQLObj* Statement)
{
    localsql::TStatement* s = Of(Statement);
    return s ? s->RecordCount() : 0;
}

void Refresh(TSQLObj* Statement)
{
    String message;
    // The engine's refresh message is discarded.
    if (localsql::TStatement* s = Of(Statement))
        s->Refresh(message);
}

}  // namespace

const TSqlFunctions& LocalSqlLibrary()
{
    // Aggregate initialisation fills TSqlFunctions in member order, so this list must follow that
    // struct's declaration order. The static is built on the first call and shared by all callers.
    static const TSqlFunctions library {Prepare,  OpenSQL,      GetStructure, GetRecord, ExecSQL,
                                        CloseSQL, ReadBlobData, RecCount,     Refresh};
    return library;
}
