// Creating tables, copying their structure and records, and whole-file operations.

#include "platform/rtl/fileops.h"
#include "platform/rtl/sharelocks.h"
#include "tables/drodset.h"
#include "tables/droerror.h"

namespace {
constexpr const char* NoPendingField = "Must call CreateNew before CreateField";
constexpr const char* NoPendingExec = "Must call CreateNew before CreateExec";
constexpr const char* BadFieldName = "Invalid field name. Field names must begin with a letter";

// Only A-Z and a-z count; digits, the underscore and non-ASCII letters do not.
bool IsAsciiLetter(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }

// The table file a creation writes: the name with ".DBF" when it has no extension.
String TableFileOf(const String& Name) { return ExtractFileExt(Name).empty() ? Name + ".DBF" : Name; }
}  // namespace

// A creation runs in three steps: CreateNew, CreateField for each field, then CreateExec. While
// one is pending, FWorkArea holds the engine's area negated, so it is below zero; an area of 0
// from the engine makes this return false.
bool TDaroruTable::CreateNew(const String& FileName, SmallInt TableType, SmallInt FieldCount)
{
    // Only local access takes a fresh alias here; for a server, FAlias stays as it is.
    if (FAccessMethod == amLocal)
        FAlias = GetUniqueAliasName(FileName);
    const String name = NormalizePath(FileName);
    String dir = ExtractFilePath(name);
    // The server resolves a DatabaseName itself.
    if (dir.empty() && FAccessMethod == amLocal)
        dir = PathFromAlias();
    dir = IncludeTrailingPathDelimiter(dir);
    const String fullName = dir + ExtractFileName(name);
    // Another open of the target would lose its table under it.
    if (FAccessMethod == amLocal && sharelocks::FileInUse(ResolvePath(TableFileOf(fullName))))
        Raise("Table is in use.\rFile: " + TableFileOf(fullName));
    const XBSHORT area = cs_CreateNew(fullName.c_str(), FAlias.c_str(), TableType, FieldCount);
    FWorkArea = static_cast<SmallInt>(-area);
    return FWorkArea < 0;
}

XBSHORT TDaroruTable::cs_CreateNew(const char* Path, const char* Alias, XBSHORT Type, XBSHORT FieldCount)
{
    if (FAccessMethod != amServer)
        return TDaroruDispatch::cs_CreateNew(Path, Alias, Type, FieldCount);
    // The server receives its own form of the path from ServerFileOf.
    return ServerConnection()->ap_CreateNew(ServerFileOf(Path).c_str(), Alias, Type, FieldCount);
}

void TDaroruTable::CreateField(const String& Name, const String& Type, SmallInt Length, SmallInt Decimals)
{
    // Without a pending CreateNew this raises only when FErrorFunc is -1; any other value goes on
    // to the select below.
    if (FWorkArea >= 0 && FErrorFunc == -1)
        Raise(NoPendingField);
    cs_Select(static_cast<XBSHORT>(-FWorkArea));
    if (Name.empty() || !IsAsciiLetter(Name[0]))
        Raise(BadFieldName);
    cs_CreateField(Name.c_str(), Type.c_str(), Length, Decimals);
}

int TDaroruTable::CreateExec()
{
    if (FWorkArea >= 0 && FErrorFunc == -1)
        Raise(NoPendingExec);
    cs_Select(static_cast<XBSHORT>(-FWorkArea));
    // FWorkArea is reset before the engine call, so the creation is over whatever the outcome.
    FWorkArea = 0;
    const bool ok = cs_CreateExec();
    cs_Close();
    // The result is checked and raised only when FErrorFunc is -1; callers otherwise read the
    // return value, -1 for success and 0 for failure.
    if (FErrorFunc == -1)
        CheckWrite(ok, "create the table");
    return ok ? -1 : 0;
}

int TDaroruTable::CreateFrom(const String& FileName, const String& StructFile, SmallInt TableType)
{
    if (!cs_FileExists(StructFile))
        Raise(drotext::TableMissing + StructFile);
    if (Active()) {
        InternalClose();
        InternalInitFieldDefs();
    }
    // The alias is cut to ten characters; the same string then finds the engine's work area of the
    // new table so that it can be closed.
    const String alias = GetUniqueAliasName(FileName).substr(0, 10);
    const bool ok = cs_CreateFrom(FileName.c_str(), alias.c_str(), StructFile.c_str(), TableType);
    const XBSHORT area = cs_WorkArea(alias.c_str());
    if (area > 0) {
        cs_Select(area);
        cs_Close();
    }
    return ok ? -1 : 0;
}

int TDaroruTable::CopyStructure(const String& FileName)
{
    const bool wasActive = Active();
    if (!wasActive)
        Open();
    bool ok = false;
    if (Select()) {
        const String alias = GetUniqueAliasName(FileName);
        ok = cs_CopyStructure(FileName.c_str(), alias.c_str());
        // The reason is read before Close can change the engine's last error, and a table opened
        // only for this call is closed before raising.
        if (FErrorFunc == -1 && !ok) {
            const String reason = XbeLastErrorText();
            if (!wasActive)
                Close();
            Raise("Unable to copy the table structure" + (reason.empty() ? String() : ": " + reason));
        }
    }
    if (!wasActive)
        Close();
    return ok ? -1 : 0;
}

// Writes a new table that describes this one: one record per field giving its name, type, width
// and decimals. Returns false when any record fails to commit.
bool TDaroruTable::CopyStructureExtended(const String& FileName)
{
    const bool wasActive = Active();
    if (!wasActive)
        Open();
    bool result = false;
    if (Select()) {
        const XBSHORT own = FWorkArea;
        const int count = cs_FieldCount();
        const String alias = GetUniqueAliasName(FileName);
        const XBSHORT area = cs_CreateNew(FileName.c_str(), alias.c_str(),
                                          static_cast<XBSHORT>(DaroruTableType(FTableType)), 4);
        // Fields are added only when the engine gave an area; cs_CreateExec is still called either
        // way.
        if (area > 0) {
            cs_CreateField("FIELD_NAME", "C", 10, 0);
            cs_CreateField("FIELD_TYPE", "C", 1, 0);
            cs_CreateField("FIELD_LEN", "N", 5, 0);
            cs_CreateField("FIELD_DEC", "N", 3, 0);
        }
        if (cs_CreateExec()) {
            bool written = true;
            for (int i = 1; i <= count; ++i) {
                // The name, type and sizes are read from this table's area, so each pass switches
                // between the two areas.
                cs_Select(own);
                const char* raw = cs_FieldName(static_cast<XBSHORT>(i));
                const String name = raw ? raw : "";
                const char* typeText = cs_FieldType(name.c_str());
                const String type = typeText ? typeText : "";
                const XBLONG width = cs_FieldWidth(name.c_str());
                const XBLONG decimals = cs_FieldDecimals(name.c_str());
                // The new table's records, whatever the store of this one holds.
                cs_Select(area);
                // The dispatch calls go straight to the engine for the selected new table.
                TDaroruDispatch::cs_AppendBlank();
                TDaroruDispatch::cs_Replace("FIELD_NAME", 1024, name.c_str());
                TDaroruDispatch::cs_Replace("FIELD_TYPE", 1024, type.c_str());
                TDaroruDispatch::cs_Replace("FIELD_LEN", 1, &width);
                TDaroruDispatch::cs_Replace("FIELD_DEC", 1, &decimals);
                // A structure with a field's record missing describes another table.
                written = cs_Commit() && written;
            }
            cs_Select(area);
            cs_Close();
            cs_Select(own);
            result = written;
        }
    }
    if (!wasActive)
        Close();
    return result;
}

int TDaroruTable::CopyFile(const String& FileName)
{
    // -1 means success and 0 means failure, including when the select fails.
    return Select() && cs_CopyFile(FileName.c_str()) ? -1 : 0;
}

int TDaroruTable::CopyFileText(const String& FileName, SmallInt Format)
{
    return Select() && cs_CopyFileText(FileName.c_str(), Format) ? -1 : 0;
}

int TDaroruTable::AppendFrom(const String& FileName, SmallInt SourceType, const String& Condition)
{
    CheckWritable();
    if (!Select())
        return 0;
    // The scroll bracket stays open for the append and the resync; errors are raised only after
    // EndScroll, and flush failures last.
    BeginScroll();
    const int result = cs_AppendFrom(FileName.c_str(), SourceType, Condition.c_str());
    const bool committed = cs_Commit();
    // The record count is marked stale because the append may have added any number of records.
    FCountNeedsRefresh = true;
    Resync({});
    EndScroll();
    CheckWrite(committed, "write the appended records");
    ReportFlushFailure();
    return result;
}

String TDaroruTable::GetIndexExt()
{
    switch (FTableType) {
    case ttSXNTX: return ".NTX";
    case ttSXNSX: return ".NSX";
    default: return ".CDX";
    }
}

String TDaroruTable::GetMemoExt()
{
    switch (FTableType) {
    case ttSXNTX: return ".DBT";
    case ttSXNSX: return ".SMT";
    default: return ".FPT";
    }
}

void TDaroruTable::DeleteTable()
{
    // Closing first keeps this dataset's own open from counting as a use of the file.
    Close();
    const String name = GetFullTableName();
    SetIndexName("");
    // Another open of the table keeps all its files.
    if (FAccessMethod == amLocal && sharelocks::FileInUse(ResolvePath(name)))
        Raise("Table is in use.\rFile: " + name);
    // When the table file stays, the memo and index files are not touched.
    if (!cs_DeleteFile(name)) {
        // A table that is not there is nothing to refuse; one that stays is.
        if (cs_FileExists(name))
            Raise("Unable to delete table.\rFile: " + name);
        return;
    }
    const String memo = ChangeFileExt(name, GetMemoExt());
    // Failures to delete the memo or index file are ignored.
    if (cs_FileExists(memo))
        cs_DeleteFile(memo);
    // No index file of the table's name is removed for ttSXNTX.
    if (FTableType != ttSXNTX) {
        const String index = ChangeFileExt(name, GetIndexExt());
        if (cs_FileExists(index))
            cs_DeleteFile(index);
    }
}

void TDaroruTable::EmptyTable()
{
    const WordBool wasExclusive = FExclusive;
    const bool wasActive = Active();
    // Zap runs with exclusive use; a table without it is closed and then reopened in exclusive
    // mode.
    if (!wasExclusive) {
        if (wasActive)
            Close();
        SetExclusive(WordTrue);
    }
    if (!Active())
        Open();
    // The table goes back as it was found, also when the zap fails.
    auto restore = [&] {
        // Nothing changes back only when the table was already open and exclusive; otherwise it is
        // closed, its exclusive setting is restored, and it is reopened when it had been open
        // before.
        if (wasActive && wasExclusive)
            return;
        Close();
        SetExclusive(wasExclusive);
        SetActive(wasActive);
    };
    try {
        Zap();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}
