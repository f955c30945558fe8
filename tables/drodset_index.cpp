// Index files and tags, the active order, and the index definitions.

#include "platform/rtl/fileops.h"
#include "platform/rtl/strutils.h"
#include "platform/xbengine/xbe50.h"
#include "tables/drodset.h"
#include "tables/droerror.h"

namespace {
// Manages index files, tags and the active order of the table's work area, and rebuilds the data
// set's index definitions from the engine. FIndexName names the active order; CheckOrder raises
// when it is empty, so the key, condition, type and flip queries need an order. Creating, opening
// or closing an index ends in RefreshIndexes, which forces FIndexDefs to rebuild and flags the
// record count, followed by a resync or GoTop. UpdateIndexDefs visits the orders by making each
// one active and puts back the order that was active. On ttSXNTX tables, names are index file
// names and are compared by file name.
constexpr const char* NoOrderText = "This operation requires an active index order";
constexpr const char* MissingExpression = "Missing Parameter to Index or IndexTag Method: Index Expression";

String TextOf(const char* Text) { return Text ? Text : ""; }
// A null argument for an empty text: the engine then takes "none".
const char* OrNull(const String& Text) { return Text.empty() ? nullptr : Text.c_str(); }
}  // namespace

void TDaroruTable::CheckOrder() const
{
    if (FIndexName.empty())
        Raise(NoOrderText);
}

// Needs no FIndexName, so unlike the key and type queries it can be called with no order active.
int TDaroruTable::IndexOrd()
{
    CheckOpen();
    Select();
    return cs_IndexOrd();
}

String TDaroruTable::IndexKey()
{
    CheckOpen();
    CheckOrder();
    Select();
    return TextOf(cs_IndexKey());
}

String TDaroruTable::IndexKeyField()
{
    CheckOpen();
    CheckOrder();
    Select();
    return TextOf(cs_IndexKeyField());
}

String TDaroruTable::IndexConditionText()
{
    CheckOpen();
    CheckOrder();
    Select();
    return TextOf(cs_IndexCondition());
}

int TDaroruTable::IndexType()
{
    CheckOpen();
    CheckOrder();
    Select();
    return cs_IndexType();
}

String TDaroruTable::IndexFileName(int Order)
{
    CheckOpen();
    Select();
    return TextOf(cs_IndexName(static_cast<XBSHORT>(Order)));
}

int TDaroruTable::TagArea(const String& Tag) { return Select() ? cs_TagArea(Tag.c_str()) : 0; }

String TDaroruTable::TagName(int Order)
{
    return Select() ? TextOf(cs_TagName(static_cast<XBSHORT>(Order))) : String();
}

// Updated must be cleared first, because UpdateIndexDefs returns at once while the definitions are
// marked updated.
void TDaroruTable::RefreshIndexes()
{
    FIndexDefs.SetUpdated(false);
    UpdateIndexDefs();
    FCountNeedsRefresh = true;
}

// Shared by IndexClose and CloseIndexes: FIndexName is cleared and the definitions and buffers are
// rebuilt for the engine's remaining state.
void TDaroruTable::AfterIndexesClosed()
{
    FIndexName.clear();
    RefreshIndexes();
    Resync({});
}

void TDaroruTable::IndexClose()
{
    if (!Select())
        return;
    cs_IndexClose();
    AfterIndexesClosed();
}

void TDaroruTable::CloseIndexes()
{
    if (!Select())
        return;
    cs_CloseIndexes();
    AfterIndexesClosed();
}

void TDaroruTable::Reindex()
{
    CheckOpen();
    Select();
    CheckWrite(cs_Reindex(), "rebuild the indexes");
    Resync({});
}

// The flag is set only for the length of Open and is cleared whether Open returns or throws.
void TDaroruTable::OpenToRebuildIndex()
{
    FOpeningToRebuildIndex = true;
    try {
        Open();
    } catch (...) {
        FOpeningToRebuildIndex = false;
        throw;
    }
    FOpeningToRebuildIndex = false;
}

// Once the engine accepts the new-index property, the same steps run as after closing indexes: no
// order is named, and definitions and buffers are rebuilt.
void TDaroruTable::StartIndexAnew()
{
    CheckOpen();
    Select();
    CheckWrite(cs_SysProp(XBE_PROP_NEW_INDEX, 0) != 0, "make the index anew");
    FIndexName.clear();
    RefreshIndexes();
    Resync({});
}

// The buffers are resynced because the flip changes the order the records are read in.
bool TDaroruTable::IndexFlip()
{
    CheckOpen();
    CheckOrder();
    Select();
    const bool result = cs_IndexFlip();
    Resync({});
    return result;
}

// Run before creating an index so that a bad expression raises here instead of reaching the
// engine's create call.
void TDaroruTable::CheckIndexExpression(const String& Expression)
{
    if (cs_EvalTest(Expression.c_str()) == 0)
        Raise("Invalid index expression [" + Expression + "]");
}

void TDaroruTable::AfterIndexCreated(const String& Name, int Order, const String& Condition)
{
    // With no engine error function the engine is silent: a failed creation must not pass.
    if (FErrorFunc == -1)
        CheckWrite(Order > 0, "create the index");
    // A conditional index may not hold the current record, so the table goes to the top; otherwise
    // a resync keeps the current record.
    FIndexName = Name;
    RefreshIndexes();
    if (!Condition.empty())
        GoTop();
    else
        Resync({});
}

// Tag and expression are required only when FErrorFunc is -1; otherwise empty values go on to
// CheckIndexExpression and the engine. OrNull passes an empty File or Condition as null.
// Descending is passed as -1 and ascending as 0.
int TDaroruTable::IndexTag(const String& File, const String& Tag, const String& Expression, SmallInt Option,
                           bool Descending, const String& Condition)
{
    CheckOpen();
    Select();
    if (Tag.empty() && FErrorFunc == -1)
        Raise("Missing Parameter to IndexTag Method: Index Tag Name");
    if (Expression.empty() && FErrorFunc == -1)
        Raise(MissingExpression);
    CheckIndexExpression(Expression);
    const int order = cs_IndexTag(OrNull(File), Tag.c_str(), Expression.c_str(), Option,
                                  Descending ? XBSHORT(-1) : XBSHORT(0), OrNull(Condition));
    AfterIndexCreated(Tag, order, Condition);
    return order;
}

// Unlike IndexTag, an empty file name or expression raises here whatever FErrorFunc holds.
int TDaroruTable::Index(const String& File, const String& Expression, SmallInt Option, bool Descending,
                        const String& Condition)
{
    CheckOpen();
    if (File.empty())
        Raise("Missing Parameter to Index Method: Index File Name");
    if (Expression.empty())
        Raise(MissingExpression);
    Select();
    CheckIndexExpression(Expression);
    const int order = cs_Index(File.c_str(), Expression.c_str(), Option,
                               Descending ? XBSHORT(-1) : XBSHORT(0), OrNull(Condition));
    AfterIndexCreated(File, order, Condition);
    return order;
}

// The existence check runs before CheckOpen and raises only when FErrorFunc is -1; otherwise a
// missing file still reaches cs_IndexOpen.
int TDaroruTable::IndexOpen(const String& File)
{
    if (!cs_FileExists(File) && FErrorFunc == -1)
        Raise("Index file does not exist.\rFile: " + File);
    CheckOpen();
    Select();
    const XBSHORT order = cs_IndexOpen(File.c_str());
    RefreshIndexes();
    Select();
    // A compound file opens its tags and leaves the order alone.
    if (FTableType == ttSXNTX || UpperCase(File).find(".IDX") != String::npos) {
        // The order returned by the open becomes active, FIndexName names the file, and the master
        // range and buffers are brought up to date for it.
        cs_SetOrder(order);
        FIndexName = File;
        FCountNeedsRefresh = true;
        CheckMasterRange();
        Resync({});
        Select();
    }
    return cs_IndexOrd();
}

// Order 0 has no name. ttSXNTX uses the order's file name and other types use its tag name,
// matching the names UpdateIndexDefs stores.
String TDaroruTable::OrderName(int Order)
{
    if (Order == 0)
        return String();
    return TextOf(FTableType == ttSXNTX ? cs_IndexName(static_cast<XBSHORT>(Order))
                                        : cs_TagName(static_cast<XBSHORT>(Order)));
}

// The record number is read before the order changes, so Go can return to the same record under
// the new order; CheckBrowseMode first finishes any pending edit.
int TDaroruTable::SetOrder(int Order)
{
    CheckOpen();
    if (Active())
        CheckBrowseMode();
    const int recno = GetSXRecno();
    Select();
    const int result = cs_SetOrder(static_cast<XBSHORT>(Order));
    FIndexName = OrderName(Order);
    FCountNeedsRefresh = true;
    if (Active())
        Go(recno);
    return result;
}

// On ttSXNTX, values naming the same file with a different path or case count as equal; for
// example, orders.ntx and C:\DATA\ORDERS.NTX compare as the same. Other types compare the text
// exactly.
void TDaroruTable::SetIndexName(const String& Value)
{
    const bool same = FTableType == ttSXNTX ? SameText(ExtractFileName(NormalizePath(Value)),
                                                       ExtractFileName(NormalizePath(FIndexName)))
                                            : Value == FIndexName;
    if (same)
        return;
    const String previous = FIndexName;
    // Set before the work-area test, so the value is kept even when no work area is open.
    FIndexName = Value;
    if (FWorkArea <= 0)
        return;
    Select();
    if (Active())
        CheckBrowseMode();
    int order = 0;
    if (!Value.empty()) {
        // Other types look the tag up by name. ttSXNTX opens the file, adding the data path when
        // the value has none and .NTX when it has no extension; a missing file leaves the order at
        // 0.
        if (FTableType != ttSXNTX) {
            order = cs_TagArea(Value.c_str());
        } else {
            String file = NormalizePath(Value);
            if (ExtractFilePath(file).empty())
                file = GetDataPath() + file;
            if (ExtractFileExt(file).empty())
                file += ".NTX";
            if (cs_FileExists(file)) {
                order = cs_IndexOpen(file.c_str());
                RefreshIndexes();
                Select();
            }
        }
    }
    // A name that found no order restores the previous FIndexName before raising. On an inactive
    // table, or when FErrorFunc is not -1 and the access method is not amServer, an unknown name
    // just selects order 0.
    if (Active() && order == 0 && !Value.empty() && (FErrorFunc == -1 || FAccessMethod == amServer)) {
        FIndexName = previous;
        Raise("Invalid IndexName value : " + Value);
    }
    cs_SetOrder(static_cast<XBSHORT>(order));
    FCountNeedsRefresh = true;
    if (Active()) {
        cs_Go(GetSXRecno());
        // The detail's scope belongs to its order, on the server as well.
        CheckMasterRange();
        Resync({});
    }
}

void TDaroruTable::UpdateIndexDefs()
{
    // Returns at once while the definitions are current; RefreshIndexes and GetIndexNames clear
    // the flag to force a rebuild.
    if (FWorkArea <= 0 || FIndexDefs.Updated())
        return;
    Select();
    cs_SetStringType(1);
    const int count = static_cast<int>(cs_SysProp(XBE_PROP_ORDER_COUNT, 0));
    FIndexDefs.Clear();
    const XBSHORT active = cs_IndexOrd();
    const String tableBase = IndexFileBaseName(GetFullTableName());
    // Each order is made active in turn because the key, type, key-field and descending queries
    // all read the active order.
    for (int n = 1; n <= count; ++n) {
        const auto order = static_cast<XBSHORT>(n);
        const String file = TextOf(cs_IndexName(order));
        if (FTableType == ttSXNTX && file.empty())
            continue;
        cs_SetOrder(order);
        const String key = UpperCase(TextOf(cs_IndexKey()));
        const String name = FTableType == ttSXNTX ? file : TextOf(cs_TagName(order));
        // The order that was active is put back before raising, so a bad index does not leave the
        // engine on it.
        if (name.empty() || key.empty()) {
            cs_SetOrder(active);
            Raise("Invalid Index File or Tag");
        }
        TIndexOptions options;
        // Orders from ttSXNTX files, or from a file whose base name differs from the table's, are
        // marked non-maintained.
        if (FTableType == ttSXNTX || IndexFileBaseName(file) != tableBase)
            options.Include(ixNonMaintained);
        const int type = cs_IndexType();
        // The engine's index type codes 2 and 4 are the ones taken as unique.
        if (type == 2 || type == 4)
            options.Include(ixUnique);
        if (key.find("UPPER(") != String::npos)
            options.Include(ixCaseInsensitive);
        if (cs_SysProp(XBE_PROP_ORDER_DESCENDING, 0) != 0)
            options.Include(ixDescending);
        // A key without + takes its field from the engine's key field; a compound key is split by
        // GetFieldsFromExpression. When the field list differs from the key, the index is an
        // expression index and keeps the key: LAST+FIRST gives LAST;FIRST and stores the
        // expression.
        const String fields = key.find('+') == String::npos ? UpperCase(TextOf(cs_IndexKeyField()))
                                                            : GetFieldsFromExpression(key);
        if (fields != key)
            options.Include(ixExpression);
        TIndexDef* def = FIndexDefs.Add(name, fields, options);
        if (fields != key)
            def->SetExpression(key);
    }
    cs_SetOrder(active);
    FIndexDefs.SetUpdated(true);
}

// Forces a rebuild so the list covers indexes opened or closed since the last one; definitions
// with empty names are left out.
void TDaroruTable::GetIndexNames(TStrings* List)
{
    FIndexDefs.SetUpdated(false);
    UpdateIndexDefs();
    List->BeginUpdate();
    List->Clear();
    for (int i = 0; i < FIndexDefs.Count(); ++i)
        if (!FIndexDefs[i]->Name().empty())
            List->Add(FIndexDefs[i]->Name());
    List->EndUpdate();
}

// Splits an index expression into field names joined by semicolons. An opening parenthesis drops
// the function name before it, a closing one ends the argument, + and - end a token, a comma ends
// one only inside parentheses, and spaces vanish. Tokens with = < > $ # or a leading digit are
// dropped. A + is appended so the last token ends. For example, UPPER(LAST)+STR(AGE,3) keeps LAST,
// keeps AGE at the comma, drops 3, and gives LAST;AGE.
String GetFieldsFromExpression(const String& Expression)
{
    String result;
    String token;
    bool inside = false;
    auto endToken = [&] {
        const bool keep = !token.empty() && token.find_first_of("=<>$#") == String::npos &&
                          !(token[0] >= '0' && token[0] <= '9');
        if (keep)
            result += token + ";";
        token.clear();
    };
    for (const char c : Expression + "+") {
        switch (c) {
        case '(':
            token.clear();
            inside = true;
            break;
        case ')':
            inside = false;
            endToken();
            break;
        case '+':
        case '-': endToken(); break;
        case ',':
            if (inside)
                endToken();
            else
                token += c;
            break;
        case ' ': break;
        default: token += c;
        }
    }
    // Removes the trailing separator; an expression with no fields gives an empty result.
    if (!result.empty())
        result.pop_back();
    return result;
}

// Assigning the list to itself does nothing. Otherwise the active order is cleared before the new
// list is taken, and the files are opened only when a work area exists.
void TDaroruTable::SetExtraIndexes(const TStrings& Value)
{
    if (&Value == &FExtraIndexes)
        return;
    SetIndexName("");
    FExtraIndexes.Assign(Value);
    if (FWorkArea > 0) {
        ActivateIndexes();
        RefreshIndexes();
    }
}

void TDaroruTable::ExtraIndexesChanged() { RefreshIndexes(); }

// A line without a path gets the data path, and one without an extension gets .NTX, .NSX or
// otherwise .IDX, by table type.
String TDaroruTable::ExtraIndexFile(const String& Line)
{
    String file = NormalizePath(Line);
    if (ExtractFilePath(file).empty())
        file = GetDataPath() + file;
    if (ExtractFileExt(file).empty())
        file += FTableType == ttSXNTX ? ".NTX" : FTableType == ttSXNSX ? ".NSX" : ".IDX";
    return file;
}

// The active order is read before all indexes close. If it was 0, the first file that opens
// becomes the order and its line becomes FIndexName. A missing file raises only when FErrorFunc is
// -1; otherwise cs_IndexOpen is still called for it.
void TDaroruTable::ActivateIndexes()
{
    if (FExtraIndexes.Count() == 0 || !Select())
        return;
    XBSHORT order = cs_IndexOrd();
    cs_CloseIndexes();
    cs_SetOrder(0);
    for (int i = 0; i < FExtraIndexes.Count(); ++i) {
        const String line = Trim(FExtraIndexes[i]);
        if (line.empty())
            continue;
        const String file = ExtraIndexFile(line);
        if (!cs_FileExists(file) && FErrorFunc == -1)
            Raise("Invalid IndexName value : " + line);
        const XBSHORT opened = cs_IndexOpen(file.c_str());
        if (order == 0 && opened > 0) {
            order = opened;
            FIndexName = line;
        }
    }
    cs_SetOrder(order);
    RefreshIndexes();
    // Outside speed mode the buffers are resynced; in speed mode only the engine is moved back to
    // GetSXRecno().
    if (!FSpeedMode)
        Resync({});
    else
        cs_Go(GetSXRecno());
}
