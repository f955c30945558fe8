// Navigation, posting and deletion.

#include <cmath>
#include <cstring>

#include "platform/db/dberror.h"
#include "platform/rtl/strutils.h"
#include "platform/xbengine/xbe50.h"
#include "tables/drodset.h"
#include "tables/droerror.h"

namespace {
// Fetches records into data-set buffers, positions the cursor, compares bookmarks, and posts and
// deletes on the engine work area, with speed-mode navigation that calls the engine directly.
// GetRecord, or ServerFetch for an uncached server table, moves the engine, copies the record into
// a buffer through TakeRecord and applies the filter, repeating until a record is accepted or an
// end is reached. FAtFirst and FAtLast, set by InternalFirst and InternalLast, make the next fetch
// start at the top or bottom. Record numbers live in each buffer's record info and serve as
// four-byte bookmarks; NoRecord marks a buffer with no stored record.
constexpr std::uint32_t NoRecord = 0xFFFFFFFF;
}

// Loops while TakeRecord rejects records and the result is still grOK, so filtered-out records are
// passed over in GetMode's direction.
TGetResult TDaroruTable::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck)
{
    cs_Select(FWorkArea);
    TGetResult result = grOK;
    bool accepted = false;
    do {
        if (FAccessMethod == amServer && !FCachedUpdates) {
            result = ServerFetch(Buffer, GetMode, accepted);
            continue;
        }
        // prev is 0 after InternalFirst or InternalLast because the engine then sits outside the
        // records; otherwise it catches a skip that did not move.
        const XBLONG prev = FAtFirst || FAtLast ? 0 : cs_RecNo();
        result = grOK;
        switch (GetMode) {
        case gmCurrent:
            if (cs_Bof() && cs_Eof())
                result = grEOF;
            else if (cs_Eof() && FEOFAction == eaMoveLast) {
                cs_GoBottom();
                if (cs_Eof())
                    result = grEOF;
            }
            break;
        case gmNext:
            if (FAtFirst)
                cs_GoTop();
            else
                cs_Skip(1);
            // A skip that stays on the same record number counts as the end, as does Eof; the
            // engine is then put back on the last record.
            if (cs_Eof() || cs_RecNo() == prev) {
                cs_GoBottom();
                result = grEOF;
            }
            break;
        case gmPrior:
            if (FAtLast)
                cs_GoBottom();
            else
                cs_Skip(-1);
            if (cs_Bof() || cs_RecNo() == prev) {
                cs_GoTop();
                result = grBOF;
            }
            break;
        }
        // The number is taken even at an end, so the buffer's record info always holds the
        // engine's current record.
        FCurrentRecNo = static_cast<std::uint32_t>(cs_RecNo());
        InternalInitRecord(Buffer);
        if (result == grOK) {
            cs_GetRecord(FScratch.data());
            accepted = TakeRecord(Buffer);
            // A rejected record: the current one is gone; otherwise read on in the same direction.
            if (!accepted && GetMode == gmCurrent)
                result = grEOF;
        }
        if (result == grError && DoCheck)
            Raise(drotext::EmptyTable);
        // The start flags apply to a single fetch only.
        FAtFirst = FAtLast = false;
    } while (!accepted && result == grOK);
    return result;
}

// The server moves and fills FScratch in one call and reports the record number through recNo. The
// same filter and current-record rules as in GetRecord apply, and GetRecord repeats the call while
// records are rejected.
TGetResult TDaroruTable::ServerFetch(TRecordBuffer Buffer, TGetMode GetMode, bool& Accepted)
{
    XBLONG recNo = 0;
    TGetResult result = ServerConnection()->ap_TraverseTable(FAtFirst, FAtLast, FEOFAction == eaMoveLast,
                                                             GetMode, recNo, FScratch.data(), FRecordSize);
    // A connection that is gone has been reported once; the table just ends.
    if (result == grError && !ServerConnection()->Connected())
        result = GetMode == gmPrior ? grBOF : grEOF;
    FCurrentRecNo = static_cast<std::uint32_t>(recNo);
    InternalInitRecord(Buffer);
    Accepted = false;
    if (result == grOK) {
        Accepted = TakeRecord(Buffer);
        if (!Accepted && GetMode == gmCurrent)
            result = grEOF;
    }
    FAtFirst = FAtLast = false;
    return result;
}

// The record is converted, stamped with its number and given its calculated fields before
// filtering, so the filter sees complete values. The filter runs in dsFilter state against
// FFilterBuffer. An exception from the handler is swallowed and leaves the record accepted, and
// state and buffer pointer are restored either way.
bool TDaroruTable::TakeRecord(TRecordBuffer Buffer)
{
    ReadXBEToNative(Buffer);
    SetRecordInfo(Buffer, FCurrentRecNo, bfCurrent);
    GetCalcFields(Buffer);
    if (!FiltersRecords())
        return true;
    bool accepted = true;
    const TDataSetState saved = SetTempState(dsFilter);
    FFilterBuffer = Buffer;
    try {
        accepted = AcceptRecord();
    } catch (...) {
    }
    RestoreState(saved);
    FFilterBuffer = nullptr;
    return accepted;
}

bool TDaroruTable::AcceptRecord()
{
    // Starts at true, so a handler that sets nothing accepts the record.
    bool accepted = true;
    OnFilterRecord(this, accepted);
    return accepted;
}

// Leaves the engine before the first record; FAtFirst makes the next gmNext start with GoTop
// rather than a skip.
void TDaroruTable::InternalFirst()
{
    if (Select()) {
        cs_GoTop();
        cs_Skip(-1);
    }
    FAtFirst = true;
}

// Leaves the engine past the last record; FAtLast makes the next gmPrior start with GoBottom.
void TDaroruTable::InternalLast()
{
    if (Select()) {
        cs_GoBottom();
        cs_Skip(1);
    }
    FAtLast = true;
}

void TDaroruTable::InternalSetToRecord(TRecordBuffer Buffer)
{
    cs_Select(FWorkArea);
    cs_Go(static_cast<XBLONG>(RecNoOf(Buffer)));
}

void TDaroruTable::InternalGotoBookmark(const void* Bookmark)
{
    std::uint32_t recno = 0;
    // The first four bytes are the record number; memcpy reads them without needing an aligned
    // bookmark.
    std::memcpy(&recno, Bookmark, sizeof recno);
    // The resync that follows starts from the active buffer's record.
    SetRecordInfo(ActiveBuffer(), recno, bfCurrent);
    cs_Select(FWorkArea);
    cs_Go(static_cast<XBLONG>(recno));
}

// A bookmark shorter than four bytes gives 2. Otherwise the record numbers compare as unsigned
// values; for example, 5 against 9 gives -1.
int TDaroruTable::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2)
{
    if (Bookmark1.size() < 4 || Bookmark2.size() < 4)
        return 2;
    std::uint32_t a = 0, b = 0;
    std::memcpy(&a, Bookmark1.data(), 4);
    std::memcpy(&b, Bookmark2.data(), 4);
    return a == b ? 0 : a < b ? -1 : 1;
}

// Outside speed mode the engine is first put on GetSXRecno() so that the inherited resync reads
// from that record.
void TDaroruTable::Resync(TResyncMode Mode)
{
    if (FCursorOpen && !FSpeedMode) {
        cs_Select(FWorkArea);
        cs_Go(GetSXRecno());
    }
    TDataSet::Resync(Mode);
}

void TDaroruTable::InternalRefresh() { Resync({}); }

// -1 means never counted, and FCountNeedsRefresh marks the count stale after posts, deletes and
// order changes.
int TDaroruTable::GetRecordCount()
{
    if (FCountNeedsRefresh || FCachedCount == -1)
        RefreshCount();
    return FCachedCount;
}

int TDaroruTable::GetRecNo()
{
    if (FWorkArea <= 0 || !FCursorOpen)
        return 0;
    cs_Select(FWorkArea);
    UpdateCursorPos();
    // With cached updates, no order or ttSXNTX, the physical record number is returned. Otherwise
    // the position is the engine's fraction through the order times the count; 0.25 of 40 records
    // gives 10.
    if (FCachedUpdates || cs_IndexOrd() == 0 || FTableType == ttSXNTX)
        return cs_RecNo();
    if (FCountNeedsRefresh || FCachedCount == -1)
        RefreshCount();
    // Rounded: the product of a fraction and the count is rarely a whole number.
    return static_cast<int>(std::lround(cs_OrderPosGet() * FCachedCount));
}

// The reverse of GetRecNo: with an order, the value becomes a fraction of the count, so 10 of 40
// sets 0.25, and an empty ordered table does not move. The record reached is written to the active
// buffer before the resync.
void TDaroruTable::SetRecNo(int Value)
{
    if (FWorkArea <= 0 || !FCursorOpen)
        return;
    CheckBrowseMode();
    cs_Select(FWorkArea);
    if (FCachedUpdates || cs_IndexOrd() == 0)
        cs_Go(Value);
    else if (GetRecordCount() > 0)
        cs_OrderPosSet(static_cast<double>(Value) / FCachedCount);
    SetRecordInfo(ActiveBuffer(), static_cast<std::uint32_t>(cs_RecNo()), bfCurrent);
    Resync({});
}

bool TDaroruTable::IsSequenced() const { return FTableType != ttSXNTX && FSequenced; }

// In speed mode the engine's BOF answers first; GetEOF asks the engine in every mode whenever a
// work area exists.
bool TDaroruTable::GetBOF()
{
    if (FSpeedMode && FWorkArea > 0) {
        cs_Select(FWorkArea);
        if (cs_Bof())
            return true;
    }
    return TDataSet::GetBOF();
}

bool TDaroruTable::GetEOF()
{
    if (FWorkArea > 0) {
        cs_Select(FWorkArea);
        if (cs_Eof())
            return true;
    }
    return TDataSet::GetEOF();
}

// Outside speed mode these defer to GetBOF and GetEOF, which also consult the data set.
bool TDaroruTable::GetDaroruBOF()
{
    if (FWorkArea <= 0)
        return false;
    if (!FSpeedMode)
        return GetBOF();
    cs_Select(FWorkArea);
    return cs_Bof();
}

bool TDaroruTable::GetDaroruEOF()
{
    if (FWorkArea <= 0)
        return false;
    if (!FSpeedMode)
        return GetEOF();
    cs_Select(FWorkArea);
    return cs_Eof();
}

void TDaroruTable::DaroruGetRecord(char* Buffer)
{
    if (Select())
        cs_GetRecord(Buffer);
}

// Outside speed mode, and except in dsCalcFields state, the cursor is moved to the active record
// so the engine call that follows reads that record.
bool TDaroruTable::SelectForSxCall()
{
    if (!Select())
        return false;
    if (!FSpeedMode && State() != dsCalcFields && FCursorOpen) {
        CursorPosChanged();
        UpdateCursorPos();
    }
    return true;
}

// Speed mode skips the data-set checks and scroll events; otherwise CheckBrowseMode finishes a
// pending edit before the before-scroll event.
void TDaroruTable::BeginScroll()
{
    if (FSpeedMode)
        return;
    CheckBrowseMode();
    DoBeforeScroll();
}

void TDaroruTable::EndScroll()
{
    if (!FSpeedMode)
        DoAfterScroll();
}

void TDaroruTable::Go(int RecordNumber)
{
    if (FWorkArea <= 0)
        return;
    if (FSpeedMode) {
        cs_Select(FWorkArea);
        cs_Go(RecordNumber);
        return;
    }
    BeginScroll();
    // The record number goes into the active buffer, so the resync, which starts from that buffer,
    // fetches that record.
    SetRecordInfo(ActiveBuffer(), static_cast<std::uint32_t>(RecordNumber), bfCurrent);
    Resync({});
    EndScroll();
}

void TDaroruTable::GoTop()
{
    if (FWorkArea <= 0)
        return;
    if (!FSpeedMode) {
        First();
        return;
    }
    cs_Select(FWorkArea);
    cs_GoTop();
}

void TDaroruTable::GoBottom()
{
    if (FWorkArea <= 0)
        return;
    if (!FSpeedMode) {
        Last();
        return;
    }
    cs_Select(FWorkArea);
    cs_GoBottom();
}

void TDaroruTable::Skip(int Count)
{
    if (FWorkArea <= 0)
        return;
    if (!FSpeedMode) {
        MoveBy(Count);
        return;
    }
    cs_Select(FWorkArea);
    cs_Skip(Count);
}

// In speed mode the requested distance is returned as moved, whether or not the engine reached an
// end.
int TDaroruTable::MoveBy(int Distance)
{
    if (!FSpeedMode)
        return TDataSet::MoveBy(Distance);
    Skip(Distance);
    return Distance;
}

void TDaroruTable::Next()
{
    if (FSpeedMode)
        Skip(1);
    else
        TDataSet::Next();
}

void TDaroruTable::Prior()
{
    if (FSpeedMode)
        Skip(-1);
    else
        TDataSet::Prior();
}

void TDaroruTable::DoBeforeEdit()
{
    TDataSet::DoBeforeEdit();
    if (!Select())
        return;
    // In speed mode the engine's record is the one edited; otherwise it is the active buffer's
    // record. The lock on it is taken before any reread.
    const std::uint32_t recno = FSpeedMode ? static_cast<std::uint32_t>(cs_RecNo()) : RecNoOf(ActiveBuffer());
    FCurrentRecNo = recno;
    if (!cs_Rlock(static_cast<XBLONG>(recno)) && FErrorFunc == -1) {
        // A server connection that is gone was reported when it went: the edit
        // fails for that reason, not for a lock nobody refused.
        if (FAccessMethod == amServer && !ServerConnection()->Connected() &&
            !ServerConnection()->LastError().empty())
            Raise(ServerConnection()->LastError());
        Raise("Record Lock Failure. May be locked by another user or task.");
    }
    // A buffer marked NoRecord has no stored record to reread.
    if (recno == NoRecord)
        return;
    // Editing starts from the record as it is now stored.
    cs_Go(static_cast<XBLONG>(recno));
    cs_GetRecord(FScratch.data());
    ReadXBEToNative(ActiveBuffer());
}

void TDaroruTable::DoBeforeInsert()
{
    TDataSet::DoBeforeInsert();
    // Saved so DoAfterCancel can return to this record; with no buffered records 0 is saved.
    if (Select())
        FSavedRecNo = BufferedRecordCount() > 0 ? RecNoOf(ActiveBuffer()) : 0;
}

void TDaroruTable::DoAfterInsert()
{
    if (State() == dsInsert) {
        cs_Select(FWorkArea);
        // The new row gets NoRecord and bfEOF, since the engine holds no record for it yet.
        SetRecordInfo(ActiveBuffer(), NoRecord, bfEOF);
    }
    TDataSet::DoAfterInsert();
}

// Releases a lock left on the engine's record by a cancelled edit, then returns to the record
// saved before an insert; 0 and NoRecord mean there is nothing to return to.
void TDaroruTable::DoAfterCancel()
{
    if (Select()) {
        if (cs_Locked(cs_RecNo()))
            cs_Unlock(0);
        if (FSavedRecNo > 0 && FSavedRecNo != NoRecord) {
            SetRecordInfo(ActiveBuffer(), FSavedRecNo, bfCurrent);
            FSavedRecNo = 0;
            Resync({});
        }
    }
    TDataSet::DoAfterCancel();
}

void TDaroruTable::DoAfterPost()
{
    TDataSet::DoAfterPost();
    ReportFlushFailure();
}

void TDaroruTable::DoAfterScroll()
{
    if (FCursorOpen && FWorkArea > 0 && BufferedRecordCount() > 0) {
        CursorPosChanged();
        UpdateCursorPos();
    }
    TDataSet::DoAfterScroll();
}

// Only entries whose Modified holds 0xFF are written: memos through cs_Replace checked by
// CheckWrite, other blobs through cs_PutBlob, whose result must equal the entry's length. A null
// data pointer is written as empty text.
void TDaroruTable::WriteBlobs()
{
    for (TField* field : Fields()) {
        TDrBlobEntry* entry = field->IsBlob() ? GetBlobData(field) : nullptr;
        if (!entry || entry->Modified != 0xFF)
            continue;
        const String name = field->FieldName();
        const char* data = entry->Data ? entry->Data : "";
        if (field->DataType() == ftMemo)
            CheckWrite(cs_Replace(name.c_str(), 0x0C00, data), "write the memo");
        else if (cs_PutBlob(name.c_str(), data, entry->Length) != entry->Length)
            Raise("Blob Write Error");
    }
}

// Finds each blob field's entry in the buffer through FBlobIndex at field number minus one, and
// stops at the first entry with Modified at 0xFF.
bool TDaroruTable::BlobsModified(TRecordBuffer Buffer)
{
    for (TField* field : Fields()) {
        const TDrBlobEntry* entry =
                field->IsBlob() ? &BlobEntries(Buffer)[FBlobIndex[field->FieldNo() - 1]] : nullptr;
        if (entry && entry->Modified == 0xFF)
            return true;
    }
    return false;
}

void TDaroruTable::InternalPost()
{
    if (!Select())
        return;
    TRecordBuffer buffer = ActiveBuffer();
    // FBlankAppended means a speed-mode Append already made the blank, so an insert writes into it
    // instead of appending again.
    const bool inserting = State() == dsInsert && !FBlankAppended;
    if (inserting) {
        // Convert first: a value that cannot be stored must not leave a blank record.
        String probe = FScratch;
        NativeToImage(buffer, probe);
    }
    // The record and its memos are one change: a post that fails leaves the
    // table as before it, the typing stays in the form, and posting it
    // again writes it once.
    const bool grouped = !FCachedUpdates && FWriteGroups == 0 && BlobsModified(buffer);
    if (grouped)
        CheckWrite(cs_SysProp(XBE_PROP_BEGIN_GROUP, 0) != 0, "write the record");
    try {
        if (inserting)
            CheckWrite(cs_AppendBlank(), "append a record");
        WriteNativeToXBE(buffer);
        WriteBlobs();
    } catch (...) {
        // On failure an open group is abandoned, or without a group an appended blank is deleted;
        // the lock is then released and the exception passes on.
        if (grouped)
            cs_SysProp(XBE_PROP_ABANDON_GROUP, 0);
        else if (inserting)
            cs_Delete();
        cs_Unlock(0);
        throw;
    }
    if (grouped)
        CheckWrite(cs_SysProp(XBE_PROP_END_GROUP, 0) != 0, "write the record");
    FBlankAppended = false;
    cs_Unlock(0);
    if (!FSpeedMode) {
        // The engine finds the record where its order puts it now; a cached record keeps its position.
        if (!FCachedUpdates) {
            cs_Skip(-1);
            if (!cs_Bof())
                cs_Skip(1);
        }
        // The buffer takes the engine's record number, with bfEOF when the engine is past the end.
        SetRecordInfo(buffer, static_cast<std::uint32_t>(cs_RecNo()), cs_Eof() ? bfEOF : bfCurrent);
    }
    FSavedRecNo = 0;
    FCountNeedsRefresh = true;
}

void TDaroruTable::InternalAddRecord(TRecordBuffer Buffer, bool /*Append*/)
{
    if (FReadOnly && FErrorFunc == -1)
        Raise(dbtext::DataSetReadOnly);
    if (!Select())
        return;
    // A trial conversion into a copy of FScratch runs before the blank is appended, then the
    // record is written and committed.
    String probe = FScratch;
    NativeToImage(Buffer, probe);
    CheckWrite(cs_AppendBlank(), "append a record");
    WriteNativeToXBE(Buffer);
    CheckWrite(cs_Commit(), "write the record");
    ReportFlushFailure();
}

void TDaroruTable::InternalDelete()
{
    if (FReadOnly && FErrorFunc == -1)
        Raise(dbtext::DataSetReadOnly);
    if (IsEmpty() && FErrorFunc == -1)
        Raise(drotext::EmptyTable);
    if (!SelectForSxCall())
        return;
    // When the active order hides deleted records, through a DELETED() condition or the engine's
    // deleted property, the next record number is found first, the current record is deleted, and
    // the engine moves to that next record, or to the bottom when there is none.
    const char* condition = cs_IndexCondition();
    const bool vanishes = Pos("DELETED()", UpperCase(condition ? condition : "")) > 0 ||
                          cs_SysProp(XBE_PROP_DELETED, 0) != 0;
    if (vanishes) {
        const XBLONG n = cs_RecNo();
        cs_Skip(1);
        const XBLONG next = cs_Eof() ? 0 : cs_RecNo();
        cs_Go(n);
        CheckWrite(cs_Delete(), "delete the record");
        if (next > 0)
            cs_Go(next);
        else
            cs_GoBottom();
    } else {
        CheckWrite(cs_Delete(), "delete the record");
    }
    if (!FSpeedMode)
        SetRecordInfo(ActiveBuffer(), static_cast<std::uint32_t>(cs_RecNo()), cs_Eof() ? bfEOF : bfCurrent);
    // The count is marked stale, and the resync refills the buffers around the engine's new
    // position.
    FCountNeedsRefresh = true;
    Resync({});
}

void TDaroruTable::Delete()
{
    // A pending edit is posted first; an insert is only cancelled, as for any data set.
    if (Active() && State() == dsEdit)
        CheckBrowseMode();
    TDataSet::Delete();
}
