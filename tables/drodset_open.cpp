// Opening and closing the work area, and the field definitions.

#include <fstream>

#include "platform/db/fieldkinds.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/filenames.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/twodigityear.h"
#include "platform/xbengine/xbe50.h"
#include "tables/drodset.h"
#include "tables/droenv.h"
#include "tables/droerror.h"
#include "tables/drosearch.h"

namespace {

// The text-to-date window that places two-digit years in [Epoch, Epoch + 99].
int TableTwoDigitYearWindow(int CurrentYear, int Epoch)
{
    // Example: year 2024 with Epoch 1980 gives 44. When the epoch is this year or later, the
    // window is zero or negative, and TableCenturyWindow supplies the answer instead.
    const int window = CurrentYear - Epoch;
    return window > 0 ? window : TableCenturyWindow(CurrentYear, Epoch);
}

// Turns the engine's last error after xb_Use into the failure kind that EDaroruOpenError carries.
// Lock and in-use both report InUse, header and record damage both report Damaged, and every other
// code reports Other.
TDaroruOpenFailure OpenFailureOf(int EngineCode)
{
    switch (EngineCode) {
    case XBE_E_IN_USE:
    case XBE_E_LOCK: return TDaroruOpenFailure::InUse;
    case XBE_E_BAD_HEADER:
    case XBE_E_CORRUPT_DATA: return TDaroruOpenFailure::Damaged;
    case XBE_E_CORRUPT_INDEX: return TDaroruOpenFailure::IndexDamaged;
    default: return TDaroruOpenFailure::Other;
    }
}

}  // namespace

// Returns false and selects nothing while the table holds no work area.
bool TDaroruTable::Select()
{
    if (FWorkArea <= 0)
        return false;
    cs_Select(FWorkArea);
    return true;
}

void TDaroruTable::CheckOpen() const
{
    if (FWorkArea <= 0)
        Raise(drotext::ClosedTable);
}

// Reads only the file's first byte to pick FTableType and the memo extension that type expects. A
// file that cannot be opened, an empty file, or an unlisted byte leaves FTableType unchanged and
// raises nothing.
void TDaroruTable::CheckTableType()
{
    GetDataPath();
    const String file = GetFullTableName();
    std::ifstream in(ToSystemName(ResolvePath(file)), std::ios::binary);
    char version = 0;
    if (!in || !in.get(version))
        return;
    const auto byte = static_cast<unsigned char>(version);
    String memoExt;
    switch (byte) {
    case 0x83:
    case 0x86:
        FTableType = ttSXNTX;
        memoExt = ".DBT";
        break;
    case 0xF5:
    case 0xF6:
    case 0x30:
        FTableType = ttSXFOX;
        memoExt = ".FPT";
        break;
    case 0xE5:
    case 0xE6:
        FTableType = ttSXNSX;
        memoExt = ".SMT";
        break;
    default: return;
    }
    const String memo = ChangeFileExt(file, memoExt);
    // Every listed type except the one with header byte 0x30 needs a memo file of the same name
    // with that extension. Its absence raises before the engine is asked to open the table.
    if (byte != 0x30 && !FileExists(memo))
        Raise("Associated MEMO file does not exist.\rFile: " + UpperCase(memo));
}

// Copies the first TDaroruEnv found into this table's settings, then pushes them. With no such
// component, the table keeps its own values and nothing is pushed.
void TDaroruTable::SetToDaroruEnv()
{
    TDaroruSearchObject search;
    auto* env = dynamic_cast<TDaroruEnv*>(search.SearchFirstComponent("TDaroruEnv"));
    if (!env)
        return;
    FEpoch = env->Epoch();
    FErrorLevel = env->GetErrorLevel();
    FCountNeedsRefresh = env->CountNeedsRefresh() != 0;
    FErrorFunc = env->ErrorFunc();
    FCentury = env->Century();
    TDaroruConnection* server = env->DaroruConnection();
    // Only when ApplyTo is exactly {atServer} and the server is connected do the settings go to
    // the server, and then the local engine is left alone. A set holding both atLocal and atServer
    // pushes nothing here.
    if (env->ApplyTo() == TDaroruApplyTo {atServer} && server && server->Connected()) {
        server->ap_EnvSettings(env->Epoch(), env->DateFormat(), env->MemoBlockSize(), env->Deleted() != 0,
                               env->Century() != 0, env->SoftSeek() != 0, env->Exact() != 0);
        return;
    }
    if (env->ApplyTo() != TDaroruApplyTo {atLocal})
        return;
    LoadDLL();
    // Indexed by DateFormat, so its entries must follow the order of TDaroruDateFrmt.
    static constexpr XBSHORT DateCodes[] = {0, 1, 2, 3, 4, 5, 6, 99};
    XBE_CALL(xb_SetDeleted, env->Deleted());
    XBE_CALL(xb_SetDateFormat, DateCodes[env->DateFormat()]);
    XBE_CALL(xb_SetEpoch, static_cast<XBWORD>(env->Epoch()));
    XBE_CALL(xb_SetCentury, env->Century());
    XBE_CALL(xb_SetSoftSeek, env->SoftSeek());
    XBE_CALL(xb_SetExact, env->Exact());
    XBE_CALL(xb_SetMemoBlockSize, static_cast<XBWORD>(env->MemoBlockSize()));
    XBE_CALL(xb_ErrorLevel, static_cast<XBSHORT>(env->GetErrorLevel()));
}

void TDaroruTable::OpenTable()
{
    // The work area is reset first, so every failure below leaves the table closed.
    FWorkArea = 0;
    // A missing TableName raises only while no error function is installed (FErrorFunc is -1).
    if (FTableName.empty() && FErrorFunc == -1)
        Raise(Name() + " : " + "Missing TableName property");
    if (FAccessMethod == amLocal)
        LoadDLL();
    FAlias = GetUniqueAliasName(FTableName);
    if (FAccessMethod == amLocal)
        CheckTableType();
    const XBSHORT type = static_cast<XBSHORT>(DaroruTableType(FTableType));
    // Exclusive wins over read-only: 2, then 1, else 0 for shared.
    const XBSHORT mode = FExclusive ? 2 : FReadOnly ? 1 : 0;
    // Runs before the steps below because it refreshes FEpoch, FCentury, FErrorFunc and
    // FErrorLevel, which they read.
    SetToDaroruEnv();
    const String fullName = GetFullTableName();
    if (FAccessMethod == amLocal) {
        if (!GetExists() && FErrorFunc == -1)
            throw EDaroruOpenError(drotext::TableMissing + fullName, TDaroruOpenFailure::Missing, fullName,
                                   String());
        // The table's own century and epoch are set on the engine just before the open.
        XBE_CALL(xb_SetCentury, FCentury);
        XBE_CALL(xb_SetEpoch, static_cast<XBWORD>(FEpoch));
    }
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    // The process-wide text-to-date window follows this table's epoch from each open on.
    TwoDigitYearCenturyWindow = TableTwoDigitYearWindow(year, FEpoch);
    int engineCode = 0;
    String engineReason;
    if (FAccessMethod == amLocal) {
        // Without an error function, the engine's level is dropped to 0 for xb_Use. The table's
        // level is restored right after, whether or not the open worked.
        if (FErrorFunc == -1)
            XBE_CALL(xb_ErrorLevel, 0);
        FWorkArea = XBE_CALL(xb_Use, (GetDataPath() + ExtractFileName(NormalizePath(FTableName))).c_str(),
                             FAlias.c_str(), mode, type);
        engineCode = XbeLastError();
        engineReason = XbeLastErrorText();
        XBE_CALL(xb_ErrorLevel, static_cast<XBSHORT>(FErrorLevel));
        // The engine opens a table whose structural index it could not open and
        // warns; every change written then would miss the index, so the table
        // stays shut until the index is rebuilt (or free again). So does a
        // table whose damage the engine found and could not put right (a
        // record count the file does not hold, a change it could not roll back).
        // An open to build the index again keeps the table over a damaged index,
        // and, exclusive, over damaged records for the reindex that mends them.
        FRecordsDamagedAtOpen = FOpeningToRebuildIndex && engineCode == XBE_E_CORRUPT_DATA && FExclusive;
        // An in-use warning closes the returned area in every case. Resetting FWorkArea to 0 sends
        // the open into the failure path with the engine's code.
        if (FWorkArea > 0 &&
            ((engineCode == XBE_E_CORRUPT_INDEX && !FOpeningToRebuildIndex) || engineCode == XBE_E_IN_USE ||
             (engineCode == XBE_E_CORRUPT_DATA && !FRecordsDamagedAtOpen))) {
            cs_Select(FWorkArea);
            cs_Close();
            FWorkArea = 0;
        }
    } else {
        // The server names the work area itself, by the same rule.
        FWorkArea = ServerConnection()->ap_Use(ServerFileOf(FTableName).c_str(), FAlias.c_str(), mode, type);
    }
    // With an error function installed, the open ends quietly with FWorkArea 0, and InternalOpen
    // checks for that. Otherwise a local open throws with the engine's reason on a second line
    // when there is one. A server open complains first about a connection whose user name or
    // password is empty.
    if (FWorkArea <= 0) {
        FWorkArea = 0;
        if (FErrorFunc != -1)
            return;
        if (FAccessMethod == amLocal)
            throw EDaroruOpenError("Unable to open table.\rFile: " + fullName +
                                           (engineReason.empty() ? String() : "\r" + engineReason),
                                   OpenFailureOf(engineCode), fullName, engineReason);
        if (FDaroruConnection &&
            (FDaroruConnection->UserName().empty() || FDaroruConnection->Password().empty()))
            Raise("Must include User Name and Password to open table through the Daroru Database Server");
        Raise("Unable to open table.\rFile: " + fullName);
    }
    cs_Select(FWorkArea);
    FFieldCount = cs_FieldCount();
    FEncrypted = cs_IsEncrypted(1);
    if (!FPassword.empty())
        cs_SetPassword(FPassword.c_str());
    cs_SetTurboRead(FTurboRead);
    // The stored name is cleared and then set again, so it passes through SetIndexName against the
    // work area that is now open.
    if (!FIndexName.empty()) {
        const String name = FIndexName;
        FIndexName.clear();
        SetIndexName(name);
    }
    ActivateIndexes();
    FIndexDefs.SetUpdated(false);
    UpdateIndexDefs();
    // Marks the record count and the lock list as stale, so later reads ask the engine again.
    FCountNeedsRefresh = true;
    FLockListStale = true;
    FRecordSize = cs_RecSize();
    // The engine's own answers: with CachedUpdates the table's would come from the store.
    FCachedCount = TDaroruDispatch::cs_RecCount();
    SetLenCachedItem(FCachedCount);
    // A null condition from the engine becomes an empty string.
    const char* condition = TDaroruDispatch::cs_IndexCondition();
    FIndexCondition = condition ? condition : "";
}

void TDaroruTable::InternalOpen()
{
    ClearCachedItem();
    if (Active())
        Close();
    if (FAccessMethod == amServer) {
        if (!ServerConnection()->Connected()) {
            FWorkArea = 0;
            Raise("Not connected");
        }
    }
    // FOpening stays true across InternalInitFieldDefs, so that method keeps the freshly opened
    // work area instead of closing it. It is reset on every exit, including when an exception is
    // rethrown.
    FOpening = true;
    try {
        InternalInitFieldDefs();
    } catch (...) {
        FOpening = false;
        throw;
    }
    if (FWorkArea <= 0) {
        FOpening = false;
        return;  // an installed error function heard about it: the open ends quietly
    }
    if (DefaultFields())
        CreateFields();
    BindFields(true);
    FCurrentRecNo = 0;

    // Record buffer: the fields, the calculated fields, the blob entries, the record information.
    FBlobIndex.assign(FFieldInfos.size(), -1);
    int offset = 0;
    FBlobCount = 0;
    for (TField* field : Fields()) {
        if (field->FieldNo() <= 0)
            continue;
        TFieldInfo& info = InfoOf(field);
        info.BufferOffset = offset;
        // Each field takes one byte ahead of its data. Example: fields of DataSize 10 and 8 get
        // offsets 0 and 11, and the field area is 20.
        offset += 1 + field->DataSize();
        if (field->IsBlob())
            FBlobIndex[field->FieldNo() - 1] = FBlobCount++;
    }
    FFieldAreaSize = offset;
    // Blob entries start at the field area plus the calculated fields, rounded up to a multiple of
    // 8. Example: 20 + 5 = 25 rounds up to 32. The record information follows the FBlobCount
    // entries.
    const int blobStart = (FFieldAreaSize + CalcFieldsSize() + 7) / 8 * 8;
    FRecInfoOffset = blobStart + FBlobCount * static_cast<int>(sizeof(TDrBlobEntry));
    // The scratch buffer is never empty: a record size of zero still gives one space.
    FScratch.assign(static_cast<size_t>(FRecordSize > 0 ? FRecordSize : 1), ' ');
    FCursorOpen = true;
    SetBookmarkSize(4);

    cs_Select(FWorkArea);
    if (Filtered())
        cs_Query(Filter().c_str());
    ApplyMasterScope();
    // Selected again so GoTop acts on this table, whatever area ApplyMasterScope left current.
    cs_Select(FWorkArea);
    cs_GoTop();
    FAtFirst = true;
    RefreshDataSources();
    FOpening = false;
}

void TDaroruTable::InternalClose()
{
    FDataPath.clear();
    FCursorOpen = false;
    // Fields are unbound before any default fields are destroyed. The engine area is closed last,
    // and only if one is held.
    BindFields(false);
    FScratch.clear();
    if (DefaultFields())
        DestroyFields();
    FFieldInfos.clear();
    FBlobIndex.clear();
    if (FWorkArea > 0) {
        cs_Select(FWorkArea);
        cs_Close();
        FWorkArea = 0;
    }
}

void TDaroruTable::InternalInitFieldDefs()
{
    // Opens the table when it is closed, and returns with no definitions when that open ended
    // quietly.
    if (FWorkArea <= 0)
        OpenTable();
    if (FWorkArea <= 0)
        return;
    FFieldInfos.clear();
    FieldDefs()->Clear();
    cs_Select(FWorkArea);
    const int count = cs_FieldCount();
    for (int i = 1; i <= count; ++i) {
        const char* fieldName = cs_FieldName(i);
        const String name = fieldName ? fieldName : "";
        const char* typeText = cs_FieldType(name.c_str());
        const char letter = typeText && *typeText ? typeText[0] : ' ';
        // Every engine field gets an info entry, even one of unknown type, so FFieldInfos stays
        // indexed by FieldNo - 1 for InfoOf. A field of unknown type gets no field definition.
        auto info = std::make_unique<TFieldInfo>();
        // The engine's field offset counts from 1, so one is taken off to make it count from 0.
        info->RecordOffset = cs_FieldOffset(name.c_str()) - 1;
        info->Width = cs_FieldWidth(name.c_str());
        info->Decimals = cs_FieldDecimals(name.c_str());
        TFieldType type = ftUnknown;
        int size = 0;
        switch (letter) {
        case 'C':
            type = ftString;
            size = info->Width;
            break;
        case 'D': type = ftDate; break;
        case 'I': type = ftInteger; break;
        case 'L': type = ftBoolean; break;
        case 'M': type = ftMemo; break;
        // Example: N(4,0) becomes Smallint, while N(5,0) and N(3,1) become Float.
        case 'N': type = info->Decimals <= 0 && info->Width <= 4 ? ftSmallint : ftFloat; break;
        case 'B':
        case 'G':
        case 'P': type = ftBlob; break;
        default: break;
        }
        FFieldInfos.push_back(std::move(info));
        if (type != ftUnknown)
            FieldDefs()->Add(name, type, size, false)->SetFieldNo(i);
    }
    // Outside an open, where no cursor is open and FOpening is false, the work area is closed
    // again, so reading the field definitions leaves the table shut.
    if (!FCursorOpen && !FOpening) {
        cs_Select(FWorkArea);
        cs_Close();
        FWorkArea = 0;
    }
}

void TDaroruTable::CreateFields()
{
    if (FWorkArea <= 0)
        return;
    cs_Select(FWorkArea);
    TDataSet::CreateFields();
    for (TField* field : Fields()) {
        auto* number = dynamic_cast<TFloatField*>(field);
        if (!number || field->FieldNo() <= 0)
            continue;
        const TFieldInfo& info = InfoOf(field);
        // Example: 2 decimals give the format "0.00", and a width of 10 gives precision 11.
        String format = "0";
        if (info.Decimals > 0)
            format += "." + String(static_cast<size_t>(info.Decimals), '0');
        number->SetDisplayFormat(format);
        number->SetPrecision(info.Width + 1);
    }
}

// FieldNo is the 1-based engine field number, so the field must have a positive FieldNo and
// FFieldInfos must already be filled.
TFieldInfo& TDaroruTable::InfoOf(const TField* Field) const { return *FFieldInfos[Field->FieldNo() - 1]; }
