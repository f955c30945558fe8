#include "platform/sql/tablechanges.h"

#include <sqlite3.h>

#include "platform/rtl/strutils.h"
#include "platform/sql/xbasetable.h"
#include "platform/xbengine/xbe50.h"
#include "platform/xbengine/xbe_functions.h"

namespace localsql {

namespace {

// The engine's codes for the kind of value xb_Replace is given.
constexpr XBSHORT ReplaceDouble = 8;
constexpr XBSHORT ReplaceMemoText = 3072;

}  // namespace

String TTableChanges::EngineError() const
{
    String text = FEngine.LastErrorText ? FEngine.LastErrorText() : String();
    return text.empty() ? String("the engine refused the operation") : text;
}

int TTableChanges::Lock(XBLONG RecNo, String& Message)
{
    const TXbeFunctions& f = *FEngine.Functions;
    f.xb_Select(FTable.Area);
    // The group begins before the record is read: its beginning settles the table first.
    Group();
    f.xb_Go(RecNo);
    if (f.xb_Rlock(RecNo))
        return SQLITE_OK;
    Message = "Record " + IntToStr(RecNo) + " of " + FTable.Alias +
              " is locked by another user: " + EngineError();
    return SQLITE_BUSY;
}

void TTableChanges::Group()
{
    if (FGrouped)
        return;
    FEngine.Functions->xb_SysProp(XBE_PROP_BEGIN_GROUP, 0);
    FGrouped = true;
}

void TTableChanges::EndGroup(bool Keep)
{
    if (!FGrouped)
        return;
    const TXbeFunctions& f = *FEngine.Functions;
    f.xb_Select(FTable.Area);
    f.xb_SysProp(Keep ? XBE_PROP_END_GROUP : XBE_PROP_ABANDON_GROUP, 0);
    FGrouped = false;
}

// Writes the values into the current record, which is locked: the bytes laid
// into the image first, then the numbers and memos through the engine.
int TTableChanges::Write(XBLONG RecNo, const std::vector<TStoredValue>& Values, String& Message)
{
    const TXbeFunctions& f = *FEngine.Functions;
    String image(size_t(FTable.RecordSize), ' ');
    bool laid = false;
    bool done = f.xb_GetRecord(image.data()) > 0;
    for (size_t i = 0; done && i < Values.size(); ++i)
        if (Values[i].Kind == TStoredValue::AsBytes) {
            const TFieldInfo& field = FTable.Fields[i];
            image.replace(size_t(field.Offset), size_t(field.Width), Values[i].Text);
            laid = true;
        }
    done = done && (!laid || f.xb_PutRecord(image.data()));
    for (size_t i = 0; done && i < Values.size(); ++i) {
        const char* name = FTable.Fields[i].Name.c_str();
        if (Values[i].Kind == TStoredValue::AsNumber)
            done = f.xb_Replace(name, ReplaceDouble, &Values[i].Number);
        else if (Values[i].Kind == TStoredValue::AsMemo)
            done = f.xb_Replace(name, ReplaceMemoText, Values[i].Text.c_str());
    }
    if (done && f.xb_Commit())
        return SQLITE_OK;
    Message = "Record " + IntToStr(RecNo) + " of " + FTable.Alias + " was not written: " + EngineError();
    return SQLITE_ERROR;
}

int TTableChanges::Update(XBLONG RecNo, const std::vector<TStoredValue>& Values, String& Message)
{
    if (int rc = Lock(RecNo, Message); rc != SQLITE_OK)
        return rc;
    const TXbeFunctions& f = *FEngine.Functions;
    TKept kept;
    kept.RecNo = RecNo;
    kept.Image.assign(size_t(FTable.RecordSize), ' ');
    int rc = f.xb_GetRecord(kept.Image.data()) > 0 ? SQLITE_OK : SQLITE_ERROR;
    for (size_t i = 0; rc == SQLITE_OK && i < Values.size(); ++i) {
        if (Values[i].Kind != TStoredValue::AsMemo)
            continue;
        char* memo = f.xb_GetMemo(FTable.Fields[i].Name.c_str(), 0);
        if (!memo) {
            rc = SQLITE_ERROR;
            break;
        }
        kept.Memos.emplace_back(i, String(memo));
        f.xb_MemDealloc(memo);
    }
    if (rc != SQLITE_OK)
        Message = "Record " + IntToStr(RecNo) + " of " + FTable.Alias + " cannot be read: " + EngineError();
    else {
        kept.Change = FChanges++;
        FKept.push_back(std::move(kept));
        rc = Write(RecNo, Values, Message);
    }
    f.xb_Unlock(RecNo);
    return rc;
}

int TTableChanges::Delete(XBLONG RecNo, String& Message)
{
    if (int rc = Lock(RecNo, Message); rc != SQLITE_OK)
        return rc;
    const TXbeFunctions& f = *FEngine.Functions;
    TKept kept;
    kept.RecNo = RecNo;
    kept.Image.assign(size_t(FTable.RecordSize), ' ');
    int rc = SQLITE_OK;
    if (f.xb_GetRecord(kept.Image.data()) <= 0 || !f.xb_Delete() || !f.xb_Commit()) {
        Message = "Record " + IntToStr(RecNo) + " of " + FTable.Alias + " was not deleted: " + EngineError();
        rc = SQLITE_ERROR;
    }
    kept.Change = FChanges++;
    FKept.push_back(std::move(kept));
    f.xb_Unlock(RecNo);
    return rc;
}

XBLONG TTableChanges::Insert(std::vector<TStoredValue> Values)
{
    FInserts.push_back(TInsert {std::move(Values), FChanges++});
    if (FInserts.size() <= FFreed.size())
        return FFreed[FInserts.size() - 1];
    const TXbeFunctions& f = *FEngine.Functions;
    f.xb_Select(FTable.Area);
    return f.xb_RecCount() + XBLONG(FInserts.size() - FFreed.size());
}

int TTableChanges::Append(String& Message)
{
    const TXbeFunctions& f = *FEngine.Functions;
    f.xb_Select(FTable.Area);
    std::vector<TInsert> inserts;
    inserts.swap(FInserts);
    for (const TInsert& insert : inserts) {
        // A record this transaction appended and gave up again is taken first, as SQLite would take
        // its number again.
        const XBLONG freed = FFreed.empty() ? 0 : FFreed.front();
        if (freed) {
            FFreed.erase(FFreed.begin());
            if (int rc = Lock(freed, Message); rc != SQLITE_OK)
                return rc;
            f.xb_Recall();
        } else {
            Group();
            if (!f.xb_AppendBlank()) {
                Message = "No record could be added to " + FTable.Alias + ": " + EngineError();
                return SQLITE_ERROR;
            }
        }
        const XBLONG recno = f.xb_RecNo();
        FKept.push_back(TKept {recno, String(), {}, insert.Change});
        const int rc = Write(recno, insert.Values, Message);
        f.xb_Unlock(recno);
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

// Writes a kept image back; a record this transaction appended is blanked and deleted, until
// CutFreed takes it out of the file.
int TTableChanges::Restore(const TKept& Kept, String& Message)
{
    if (int rc = Lock(Kept.RecNo, Message); rc != SQLITE_OK)
        return rc;
    const TXbeFunctions& f = *FEngine.Functions;
    const String image = Kept.Image.empty() ? "*" + String(size_t(FTable.RecordSize - 1), ' ') : Kept.Image;
    bool done = f.xb_PutRecord(image.data());
    for (const auto& [field, text] : Kept.Memos)
        done = done && f.xb_Replace(FTable.Fields[field].Name.c_str(), ReplaceMemoText, text.c_str());
    done = done && f.xb_Commit();
    f.xb_Unlock(Kept.RecNo);
    if (done)
        return SQLITE_OK;
    Message = "Record " + IntToStr(Kept.RecNo) + " of " + FTable.Alias +
              " could not be put back as it was: " + EngineError();
    return SQLITE_ERROR;
}

int TTableChanges::Undo(Int64 From, String& Message)
{
    // Every record to be put back is locked first: one that another user holds leaves them all as
    // they are, for the rollback to be tried again.
    const TXbeFunctions& f = *FEngine.Functions;
    std::vector<XBLONG> locked;
    for (const TKept& kept : FKept) {
        if (kept.Change < From)
            continue;
        if (int rc = Lock(kept.RecNo, Message); rc != SQLITE_OK) {
            for (XBLONG recno : locked)
                f.xb_Unlock(recno);
            return rc;
        }
        locked.push_back(kept.RecNo);
    }
    int result = SQLITE_OK;
    std::erase_if(FInserts, [From](const TInsert& Insert) { return Insert.Change >= From; });
    // Records appended for inserts made before From come after earlier changes, but are kept.
    for (size_t i = FKept.size(); i-- > 0;) {
        if (FKept[i].Change < From)
            continue;
        String problem;
        if (int rc = Restore(FKept[i], problem); rc != SQLITE_OK && result == SQLITE_OK) {
            result = rc;
            Message = problem;
        } else if (rc == SQLITE_OK && FKept[i].Image.empty()) {
            FFreed.insert(std::lower_bound(FFreed.begin(), FFreed.end(), FKept[i].RecNo), FKept[i].RecNo);
        }
        FKept.erase(FKept.begin() + std::ptrdiff_t(i));
    }
    CutFreed();
    return result;
}

void TTableChanges::CutFreed()
{
    const TXbeFunctions& f = *FEngine.Functions;
    f.xb_Select(FTable.Area);
    XBLONG records = f.xb_RecCount();
    size_t cut = FFreed.size();
    for (; cut > 0 && FFreed[cut - 1] == records; --cut)
        --records;
    if (cut < FFreed.size() && f.xb_SysProp(XBE_PROP_CUT_BACK, XBPROP(records)))
        FFreed.resize(cut);
}

void TTableChanges::Savepoint(int Level)
{
    // Levels this table was not part of yet hold nothing it changed: their rollback undoes it all.
    FMarks.resize(size_t(std::max(Level, 0)), 0);
    FMarks.push_back(FChanges);
}

void TTableChanges::Release(int Level)
{
    if (size_t(Level) < FMarks.size())
        FMarks.resize(size_t(std::max(Level, 0)));
}

int TTableChanges::RollBackTo(int Level, String& Message)
{
    if (size_t(Level) >= FMarks.size() && Level >= 0)
        return SQLITE_OK;  // nothing was changed after the mark
    // Below every mark lies the savepoint that opened the transaction: back to its beginning.
    if (Level < 0)
        FMarks.clear();
    return Undo(Level < 0 ? 0 : FMarks[size_t(Level)], Message);
}

void TTableChanges::Commit()
{
    // A cut the undo could not make (the header was locked) is tried once more.
    CutFreed();
    FFreed.clear();
    // A transaction whose every change was undone leaves the files as they were.
    EndGroup(!FKept.empty());
    FKept.clear();
    FInserts.clear();
    FMarks.clear();
}

int TTableChanges::RollBack(String& Message)
{
    FFreed.clear();
    FMarks.clear();
    if (!FGrouped)
        return Undo(0, Message);
    FInserts.clear();
    EndGroup(false);
    FKept.clear();
    return SQLITE_OK;
}

}  // namespace localsql
