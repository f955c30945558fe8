#pragma once
// The changes a transaction makes to one table, kept so that a statement that
// fails leaves the table, its memos and its index keys as they were. The
// transaction's writes are one group of the engine's journal: a rollback gives
// the group up, which puts the files back byte for byte, and so does a commit
// of a transaction whose writes were all undone. Within the transaction, a
// savepoint's rollback writes back the images kept before each record was
// first changed (and the text of a memo about to be replaced). Inserted
// records wait until the table is read or the transaction commits, so a
// refused INSERT appends nothing. Each change is numbered as it is made; a
// savepoint marks the number the next change takes, and its rollback undoes
// the changes numbered from there, an insert made before it kept wherever its
// record was appended; records appended for the inserts it undoes are the
// table's last (the group keeps other writers out), and go from the file again.
// A rollback locks every record it puts back before it
// writes any: one that another user holds fails it with nothing changed.

#include <utility>
#include <vector>

#include "platform/rtl/types.h"
#include "platform/sql/sqlvalues.h"
#include "platform/xbengine/xbe_types.h"

namespace localsql {

struct TEngine;
struct TOpenTable;

class TTableChanges {
public:
    TTableChanges(const TEngine& Engine, const TOpenTable& Table) : FEngine(Engine), FTable(Table) { }

    // Each gives SQLITE_OK, or an SQLite result code with the reason in Message.
    // Values hold one entry per field, checked already.
    int Update(XBLONG RecNo, const std::vector<TStoredValue>& Values, String& Message);
    int Delete(XBLONG RecNo, String& Message);
    // Keeps the record for Append; the number it will have.
    XBLONG Insert(std::vector<TStoredValue> Values);
    // Appends the records inserted so far.
    int Append(String& Message);

    // Statement levels inside a transaction: Savepoint(N) marks level N, Release(N) drops marks from
    // N on, RollBackTo(N) undoes what came after mark N; level -1 is the transaction's beginning
    // (a ROLLBACK TO the savepoint that opened it), which keeps the transaction open.
    void Savepoint(int Level);
    void Release(int Level);
    int RollBackTo(int Level, String& Message);
    // The transaction's end: Commit forgets the kept images, RollBack writes them back.
    void Commit();
    int RollBack(String& Message);

private:
    struct TKept {
        XBLONG RecNo = 0;
        String Image;                                  // empty for a record this transaction appended
        std::vector<std::pair<size_t, String>> Memos;  // field index and old text
        Int64 Change = 0;                              // its number; an appended record's is its INSERT's
    };
    struct TInsert {
        std::vector<TStoredValue> Values;
        Int64 Change = 0;
    };

    int Lock(XBLONG RecNo, String& Message);
    // Makes the writes from here to the transaction's end one group of the engine's journal.
    void Group();
    // Ends the group: written out, or given up.
    void EndGroup(bool Keep);
    int Write(XBLONG RecNo, const std::vector<TStoredValue>& Values, String& Message);
    int Restore(const TKept& Kept, String& Message);
    // Undoes the changes numbered From on, the latest first.
    int Undo(Int64 From, String& Message);
    // Takes the freed records that are the table's last out of the file (their keys with them), as
    // SQLite's table never held them; the group's journal keeps the cut with the transaction's
    // other writes. Records the engine cannot cut (the header locked by another user) stay freed.
    void CutFreed();
    String EngineError() const;

    const TEngine& FEngine;
    const TOpenTable& FTable;
    std::vector<TKept> FKept;
    std::vector<TInsert> FInserts;
    std::vector<Int64> FMarks;  // per level, the number of the first change after it
    Int64 FChanges = 0;         // the changes made so far
    // Records this transaction appended whose inserts were undone and that are not cut from the
    // file yet (blank and deleted), in order: the next inserts take them.
    std::vector<XBLONG> FFreed;
    bool FGrouped = false;
};

}  // namespace localsql
