/*
 * Keeps the CDX index files open for one table and the orders (tags) they hold, and keeps their
 * keys in step with the table's records. Each open file is an IndexFile with its identity, an open
 * lock held while it stays open, and an index lock taken around accesses; Collect flattens the
 * tags of all files into a 1-based order list, with FCurrent naming the active order or 0. KeyInto
 * makes keys from a record image, either by reading a sole field directly or by evaluating the key
 * and FOR expressions, and Update and WriteKeys put them into the tags. Every read or change of
 * the indexes runs inside an Access, whose outermost instance takes the locks in shared mode,
 * opens and ends the indexes' changes, and writes pending keys. In exclusive mode the keys of the
 * last appended record wait in FPendingRecNo and FPendingImage until the next FlushPending.
 */
#include "platform/xbengine/tableorders.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include <strings.h>
#include <sys/stat.h>

#include "platform/rtl/filenames.h"
#include "platform/xbengine/cdx/cdxerror.h"
#include "platform/xbengine/engineerror.h"
#include "platform/xbengine/errorstate.h"
#include "platform/xbengine/expr/datetext.h"
#include "platform/xbengine/expr/numtext.h"
#include "platform/xbengine/indexpagestore.h"
#include "platform/xbengine/journal.h"
#include "platform/xbengine/recordfilter.h"
#include "platform/xbengine/settings.h"
#include "platform/xbengine/table.h"
#include "platform/xbengine/tablepaths.h"
#include "platform/xbengine/xbe50.h"

struct TableOrders::IndexFile {
    String Path;
    // Device and inode let FindFile match an open file by identity, so two spellings of one path
    // find the same entry.
    dev_t Device = 0;
    ino_t Inode = 0;
    bool Structural = false;
    // The page store's descriptor; both locks below are taken on it.
    int Handle = -1;
    std::unique_ptr<CdxIndexFile> Index;
    // Declared after the file, so released before it closes.
    sharelocks::OfdLock OpenLock;
    // Taken around each Access in shared mode, and during OpenFile while the header and tags are
    // first read.
    sharelocks::OfdLock IndexLock;
};

namespace {

// The order in which tag holds the records of entries (given in record
// order), through renumbered (old record number to new, 0 for none): the
// entries' indexes. None where the tag misses a record or holds one twice;
// the build sorts whatever is not in order.
std::vector<std::uint32_t> OrderLikeTag(CdxTag& tag, const std::vector<std::uint32_t>& renumbered,
                                        const CdxKeyList& entries)
{
    // An empty list has no order to keep, and an empty result leaves the build to sort.
    if (entries.Count() == 0)
        return {};
    std::vector<std::uint32_t> held;
    try {
        // A damaged tag gives up on the order, so the build sorts the keys itself.
        held = tag.RecNos();
    } catch (const ECdxCorrupt&) {
        return {};
    }
    constexpr std::uint32_t None = 0xFFFFFFFFu;
    // The entries are in record order, so the last holds the highest record number and sizes the
    // table. For example, records 2, 5 and 7 give a table of 8 slots, with slot 2 holding 0, slot
    // 5 holding 1 and slot 7 holding 2.
    std::vector<std::uint32_t> indexOf(std::size_t(entries.RecNo(entries.Count() - 1)) + 1, None);
    for (std::size_t i = 0; i < entries.Count(); ++i)
        indexOf[entries.RecNo(i)] = std::uint32_t(i);
    std::vector<std::uint32_t> order;
    order.reserve(entries.Count());
    for (std::uint32_t old : held) {
        // An old number outside the map counts as a record that is gone.
        const std::uint32_t recNo = old < renumbered.size() ? renumbered[old] : 0;
        if (recNo == 0 || recNo >= indexOf.size() || indexOf[recNo] == None)
            continue;
        order.push_back(indexOf[recNo]);
        // Clearing the slot skips a second entry for the same record, so a tag that holds a record
        // twice ends up short and is rejected below.
        indexOf[recNo] = None;
    }
    // A record that the tag missed leaves the order short, and the whole order is dropped.
    if (order.size() != entries.Count())
        return {};
    return order;
}

// The widest character key CreateTag accepts.
constexpr int MaxCharacterKey = 240;

CdxKeyType KeyTypeOf(xbexpr::ValueType type)
{
    switch (type) {
    case xbexpr::ValueType::Numeric: return CdxKeyType::Numeric;
    case xbexpr::ValueType::Date: return CdxKeyType::Date;
    case xbexpr::ValueType::Logical: return CdxKeyType::Logical;
    // Every other type, character among them, is kept as a character key.
    default: return CdxKeyType::Character;
    }
}

// A key made of one integer field alone is kept in the four-byte integer form.
CdxKeyType KeyTypeOf(const xbexpr::Expression& key, const AreaContext& context)
{
    String text = key.Text();
    // Blanks around the key are trimmed, so "  ID " is looked up as the field ID.
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    xbexpr::FieldInfo field;
    // Only a field found in area 0 with type 'I' takes the integer form.
    if (context.LookupField({}, text, field) && field.Area == 0 && field.Type == 'I')
        return CdxKeyType::Integer;
    return KeyTypeOf(key.Type());
}

bool Identity(const String& path, dev_t& device, ino_t& inode)
{
    struct stat info;
    if (::stat(ToSystemName(path).c_str(), &info) != 0)
        return false;
    device = info.st_dev;
    inode = info.st_ino;
    return true;
}

String Upper(String text)
{
    // Only ASCII letters change; other bytes pass as they are.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return text;
}

bool ValidTagName(const String& name)
{
    // A name has 1 to 10 characters, begins with a letter, and continues with letters, digits or
    // underscores: "ORD_1" passes, "1ORD" does not.
    if (name.empty() || name.size() > 10 || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

}  // namespace

int TableOrders::Order::ScopeSide(const String& key) const
{
    // Only the bound's own length of the key is compared, so with Low "B" the key "Apple" gives
    // -1, and with High "C" the key "Cz" stays inside (0).
    if (!Low.empty() && key.compare(0, Low.size(), Low) < 0)
        return -1;
    if (!High.empty() && key.compare(0, High.size(), High) > 0)
        return 1;
    return 0;
}

TableOrders::TableOrders(Table& table, AreaContext& context) : FTable(table), FContext(context) { }

TableOrders::~TableOrders()
{
    // A destructor must not throw, so a failure to write the waiting keys is recorded instead.
    try {
        FlushPending();
    } catch (const Exception& error) {
        Errors().Record(XBE_E_IO, "The keys of an appended record were not written: " + error.Message());
    }
}

void TableOrders::Appended(const String& image, Integer recno)
{
    // With no order there are no keys to write.
    if (FOrders.empty())
        return;
    // Keys that are still waiting go in first, so at most one record waits at a time.
    FlushPending();
    if (FTable.Mode() != omExclusive) {
        // In shared mode the keys go in at once; the empty "before" set means nothing is deleted.
        Update(KeySet(FOrders.size()), Keys(image, recno), recno);
        return;
    }
    // In exclusive mode the keys wait until the next FlushPending, which runs in the next
    // Appended, at the start of an outer Access, in Commit and before files open or close.
    FPendingRecNo = recno;
    FPendingImage = image;
}

void TableOrders::FlushPending()
{
    // Update sees the pending record number, clears it and inserts every key without deleting any.
    if (FPendingRecNo != 0)
        Update(KeySet(FOrders.size()), Keys(FPendingImage, FPendingRecNo), FPendingRecNo);
}

TableOrders::IndexFile* TableOrders::StructuralFile() const
{
    // The first structural file found, or null when none is open.
    for (const auto& file : FFiles)
        if (file->Structural)
            return file.get();
    return nullptr;
}

bool TableOrders::SharedViewHeld(std::uint64_t& stamp)
{
    IndexFile* structural = StructuralFile();
    if (!structural)
        return false;
    CdxIndexFile& index = *structural->Index;
    // Inside an access the index was just read again under its lock.
    if (stamp == index.Generation() && (FAccessDepth > 0 || index.HeaderUnchanged()))
        return true;
    // Outside an access, a short read access takes the lock, re-reads the index and releases it
    // again.
    if (FAccessDepth == 0)
        Access reload(*this, false);
    // The caller gets the new generation, and false tells it that what it held is stale.
    stamp = index.Generation();
    return false;
}

void TableOrders::RecordWritten()
{
    IndexFile* structural = StructuralFile();
    if (!structural)
        return;
    // Under the index lock, held already when the record's keys move too.
    Access access(*this, true);
    structural->Index->MarkChanged();
}

void TableOrders::ForgetCaches()
{
    // Every index drops what it caches, and the cursor goes too, since it was built over those
    // caches.
    for (const auto& file : FFiles)
        file->Index->Refresh(true);
    FCursor.reset();
}

TableOrders::IndexFile* TableOrders::FindFile(const String& path) const
{
    dev_t device;
    ino_t inode;
    // A file that cannot be stat'd is not open here.
    if (!Identity(path, device, inode))
        return nullptr;
    for (const auto& file : FFiles)
        if (file->Device == device && file->Inode == inode)
            return file.get();
    return nullptr;
}

TableOrders::IndexFile& TableOrders::OpenFile(const String& path, bool structural, bool create)
{
    // The waiting record's keys go only into the tags that were open when it was appended; after
    // Collect, the new file's tags would otherwise be given them too.
    FlushPending();
    auto file = std::make_unique<IndexFile>();
    file->Path = path;
    file->Structural = structural;
    bool readOnly = FTable.Mode() == omReadOnly;
    struct stat info;
    // Made only when creation is asked for and the file is absent; the journal hears of the file
    // before the store creates it.
    bool made = create && ::stat(ToSystemName(path).c_str(), &info) != 0;
    if (made)
        FTable.ChangeJournal().Creating(path);
    auto mode = made       ? IndexPageStore::Mode::Create
                : readOnly ? IndexPageStore::Mode::OpenReadOnly
                           : IndexPageStore::Mode::Open;
    auto store = std::make_unique<IndexPageStore>(path, mode, &FTable.ChangeJournal());
    file->Handle = store->Handle();
    // An exclusive table holds an exclusive open lock, so no other process may have the file open
    // while it does.
    auto kind = FTable.Mode() == omExclusive ? sharelocks::LockKind::Exclusive : sharelocks::LockKind::Shared;
    if (!file->OpenLock.TryAcquire(file->Handle, sharelocks::OpenModeOffset, kind))
        throw EEngineError(XBE_E_IN_USE, "The index file is in use: " + path);
    Identity(path, file->Device, file->Inode);
    // Another process may be changing a shared index: its header and tags are
    // read under the index lock, as every other read of it is, or a page it is
    // adding could look like damage and the index be left closed.
    if (kind == sharelocks::LockKind::Shared)
        file->IndexLock.Acquire(file->Handle, sharelocks::IndexOffset, kind);
    // With create set on a file that exists, such as a damaged one from OpenForBuild, the file is
    // opened and then made anew as an empty index.
    file->Index = create ? CdxIndexFile::Create(std::move(store)) : CdxIndexFile::Open(std::move(store));
    file->Index->SetCacheBytes(EngineSettings().IndexCacheBytes());
    FFiles.push_back(std::move(file));
    IndexFile& added = *FFiles.back();
    // Collect compiles the new tags against the table; Fill turns a failure there into
    // ECdxCorrupt.
    try {
        Collect();
    } catch (...) {
        // The file is taken back out and the orders collected again from the rest; its locks are
        // released before its handle closes.
        FFiles.pop_back();
        Collect();
        throw;
    }
    // The first read of the header and tags is done, so later reads take the lock through Access.
    added.IndexLock.Release();
    return added;
}

void TableOrders::Fill(Order& order)
{
    CdxTag& tag = *order.Tag;
    try {
        // Errors from compiling are reported as a damaged index, so the open paths handle them
        // like any other damage.
        order.Key = CompileExpression(tag.KeyExpression(), FContext, false);
        if (!tag.ForExpression().empty())
            order.For = CompileExpression(tag.ForExpression(), FContext, true);
    } catch (const EEngineError& error) {
        throw ECdxCorrupt("Index tag " + tag.Name() + " of " + order.File->Path +
                          " does not fit the table: " + error.Message());
    }
    // A type other than character has a fixed length, so the tag must agree with it: a four-byte
    // integer key in a tag of another length is refused.
    CdxKeyType type = KeyTypeOf(*order.Key, FContext);
    if (type != CdxKeyType::Character && CdxKeyLength(type) != tag.KeyLength())
        throw ECdxCorrupt("Index tag " + tag.Name() + " of " + order.File->Path +
                          " has a key length that does not fit its expression");
    // The tag's key type follows its expression as compiled against this table.
    tag.SetKeyType(type);
}

void TableOrders::Collect()
{
    Access access(*this, false);
    // The active order and the scopes stay with tags that are still there.
    const CdxTag* active = FCurrent ? At(FCurrent).Tag : nullptr;
    // If the active tag is gone, no order stays active.
    int current = 0;
    std::vector<std::unique_ptr<Order>> orders;
    for (const auto& file : FFiles)
        for (CdxTag* tag : file->Index->Tags()) {
            auto order = std::make_unique<Order>();
            order->File = file.get();
            order->Tag = tag;
            // Orders are numbered by file, in the order the files were opened, and then by each
            // file's tag order, starting at 1.
            Fill(*order);
            for (const auto& old : FOrders)
                if (old->Tag == tag) {
                    order->Low = old->Low;
                    order->High = old->High;
                    order->LowText = old->LowText;
                    order->HighText = old->HighText;
                }
            orders.push_back(std::move(order));
            if (tag == active)
                current = int(orders.size());
        }
    FOrders = std::move(orders);
    FCurrent = current;
    // The old cursor may point into a tag that is gone.
    FCursor.reset();
}

void TableOrders::OpenStructural()
{
    String path = tablepaths::Sibling(FTable.Path(), ".CDX");
    struct stat info;
    // Only tables of type 2 with the sibling .CDX on disk open a structural index.
    if (FTable.TableType() != 2 || ::stat(ToSystemName(path).c_str(), &info) != 0)
        return;
    try {
        OpenFile(path, true, false);
    } catch (const EEngineError& error) {
        Errors().Warn(error.Code(), error.Message());
    } catch (const Exception& error) {
        Errors().Warn(XBE_E_CORRUPT_INDEX, "The index " + path + " is left closed: " + error.Message());
    }
}

void TableOrders::Open(const String& file)
{
    String path = tablepaths::Resolve(file);
    // A file that is open already, under any path that names it, is left as it is.
    if (FindFile(path))
        return;
    // The extension is checked in upper case, so ".ntx" is refused the same as ".NTX".
    String ext = path.size() >= 4 ? Upper(path.substr(path.size() - 4)) : String();
    if (ext == ".IDX" || ext == ".NTX" || ext == ".NSX")
        throw EEngineError(XBE_E_UNSUPPORTED, "Single-order index files are not supported: " + path);
    struct stat info;
    if (::stat(ToSystemName(path).c_str(), &info) != 0)
        throw EEngineError(XBE_E_NOT_FOUND, "Index file not found: " + path);
    try {
        OpenFile(path, false, false);
    } catch (const ECdxCorrupt& error) {
        throw EEngineError(XBE_E_CORRUPT_INDEX, error.Message());
    }
}

void TableOrders::CreateTag(const String& path, const String& name, const String& key, int option,
                            bool descending, const String& forCondition)
{
    if (FTable.Mode() != omExclusive)
        throw EEngineError(XBE_E_EXCLUSIVE,
                           "Creating an index tag needs the table opened exclusively: " + FTable.Path());
    // Option 0 makes an ordinary tag and option 1 a unique one.
    if (option != 0 && option != 1)
        throw EEngineError(XBE_E_UNSUPPORTED, "Index option " + std::to_string(option) + " is not supported");
    String tagName = Upper(name);
    if (!ValidTagName(tagName))
        throw EEngineError(XBE_E_EXPR, "Invalid index tag name \"" + name + "\"");
    auto keyExpression = CompileExpression(key, FContext, false);
    int keyLength = keyExpression->Width();
    // Other types have fixed key lengths; only a character key's width is checked, against 1 to
    // 240.
    if (keyExpression->Type() == xbexpr::ValueType::Character &&
        (keyLength < 1 || keyLength > MaxCharacterKey))
        throw EEngineError(XBE_E_EXPR, "The index key is " + std::to_string(keyLength) +
                                               " bytes long, not 1 to " + std::to_string(MaxCharacterKey) +
                                               ": " + key);
    bool conditional = forCondition.find_first_not_of(' ') != String::npos;
    if (conditional)
        CompileExpression(forCondition, FContext, true);

    // A blank path means the structural index beside the table.
    bool structural = path.find_first_not_of(' ') == String::npos;
    String target = structural ? tablepaths::Sibling(FTable.Path(), ".CDX") : tablepaths::Resolve(path);
    IndexFile* file = OpenForBuild(target, structural);

    CdxTagDefinition definition;
    definition.Name = tagName;
    definition.KeyExpression = key;
    definition.ForExpression = conditional ? forCondition : String();
    definition.KeyType = KeyTypeOf(*keyExpression, FContext);
    definition.KeyLength = keyLength;
    definition.Unique = option == 1;
    definition.Descending = descending;
    // The tag replaced, if any, leaves with its scope.
    FlushPending();
    // Only a tag with the same name in the target file is replaced.
    if (int replaced = Find(tagName); replaced != 0 && At(replaced).File == file) {
        At(replaced).Low.clear();
        At(replaced).High.clear();
        At(replaced).LowText.clear();
        At(replaced).HighText.clear();
    }
    Access access(*this, true);
    CdxTag* tag = &file->Index->CreateTag(definition);
    Collect();
    // The new tag becomes the active order.
    for (int n = 1; n <= Count(); ++n)
        if (At(n).Tag == tag)
            FCurrent = n;
    Order& order = At(FCurrent);

    CdxKeyList keys(tag->KeyLength());
    String image;
    Integer records = FTable.RecCount();
    keys.Reserve(std::size_t(records));
    for (Integer n = 1; n <= records; ++n) {
        FTable.ReadRecord(n, image);
        // Keys are added in record order; a record whose FOR condition fails has its slot taken
        // back.
        if (!KeyInto(order, image, n, keys.Add(std::uint32_t(n))))
            keys.DropLast();
    }
    tag->Build(keys);
}

TableOrders::IndexFile* TableOrders::OpenForBuild(const String& path, bool structural)
{
    IndexFile* file = FindFile(path);
    if (!file) {
        struct stat info;
        bool exists = ::stat(ToSystemName(path).c_str(), &info) == 0;
        try {
            // An absent file is created; an existing one is opened.
            file = &OpenFile(path, structural, !exists);
        } catch (const ECdxCorrupt&) {
            // A damaged index is made anew.
            file = &OpenFile(path, structural, true);
        }
    }
    // The table is told that its structural index is in use.
    if (file->Structural)
        FTable.MarkStructuralIndex();
    return file;
}

void TableOrders::StartStructuralAnew()
{
    FlushPending();
    IndexFile* file = OpenForBuild(tablepaths::Sibling(FTable.Path(), ".CDX"), true);
    {
        Access access(*this, true);
        // The structural index loses all its tags under the write lock.
        file->Index->MakeEmpty();
    }
    // No order stays active, since the structural tags are gone.
    FCurrent = 0;
    Collect();
}

std::vector<String> TableOrders::OtherFiles() const
{
    std::vector<String> paths;
    for (const auto& file : FFiles)
        if (!file->Structural)
            paths.push_back(file->Path);
    return paths;
}

void TableOrders::DropPending()
{
    FPendingRecNo = 0;
    FPendingImage.clear();
}

void TableOrders::Commit()
{
    FlushPending();
    for (const auto& file : FFiles)
        file->Index->Store().Sync();
}

void TableOrders::CloseOthers()
{
    FlushPending();
    // Destroying a file entry releases its locks and closes it.
    FFiles.erase(
            std::remove_if(FFiles.begin(), FFiles.end(), [](const auto& file) { return !file->Structural; }),
            FFiles.end());
    FCurrent = 0;
    Collect();
}

void TableOrders::CloseActive()
{
    FlushPending();
    // The structural file is never closed here; the active order is cleared either way.
    IndexFile* file = FCurrent ? At(FCurrent).File : nullptr;
    if (file && !file->Structural)
        FFiles.erase(
                std::find_if(FFiles.begin(), FFiles.end(), [&](const auto& f) { return f.get() == file; }));
    FCurrent = 0;
    Collect();
}

void TableOrders::AddKeys(KeyLists& lists, const String& image, Integer recno)
{
    // The lists are made on the first call, or again when the number of orders has changed, each
    // with room for every record.
    if (lists.size() != FOrders.size()) {
        lists.clear();
        for (const auto& order : FOrders) {
            lists.emplace_back(order->Tag->KeyLength());
            lists.back().Reserve(std::size_t(FTable.RecCount()));
        }
    }
    for (std::size_t i = 0; i < FOrders.size(); ++i)
        if (!KeyInto(*FOrders[i], image, recno, lists[i].Add(std::uint32_t(recno))))
            lists[i].DropLast();
}

void TableOrders::Rebuild()
{
    if (FOrders.empty())
        return;
    KeyLists lists;
    String image;
    Integer records = FTable.RecCount();
    for (Integer n = 1; n <= records; ++n) {
        FTable.ReadRecord(n, image);
        AddKeys(lists, image, n);
    }
    // With no records the lists stay empty, and the overload below gives each tag an empty list.
    Rebuild(std::move(lists));
}

void TableOrders::Rebuild(KeyLists lists, const std::vector<std::uint32_t>& renumbered)
{
    FlushPending();
    if (FOrders.empty())
        return;
    Access access(*this, true);
    // Orders without a list are rebuilt from an empty one, which leaves them empty.
    for (std::size_t i = lists.size(); i < FOrders.size(); ++i)
        lists.emplace_back(FOrders[i]->Tag->KeyLength());
    for (std::size_t i = 0; i < FOrders.size(); ++i) {
        std::vector<std::uint32_t> order;
        // After records are renumbered, a tag's current order may be kept so the build need not
        // sort.
        if (!renumbered.empty())
            order = OrderLikeTag(*FOrders[i]->Tag, renumbered, lists[i]);
        FOrders[i]->Tag->Build(lists[i], std::move(order));
    }
}

void TableOrders::Clear()
{
    FlushPending();
    Access access(*this, true);
    // Each tag is rebuilt from no keys at all.
    for (const auto& order : FOrders)
        order->Tag->Build(CdxKeyList(order->Tag->KeyLength()));
}

void TableOrders::SetCurrent(int order)
{
    // 0 means no active order; 1 to Count() names one.
    if (order < 0 || order > Count())
        throw EEngineError(XBE_E_BAD_ORDER, "There is no order " + std::to_string(order));
    // The cursor belongs to the old active order.
    if (order != FCurrent)
        FCursor.reset();
    FCurrent = order;
}

int TableOrders::Find(const String& tag) const
{
    String wanted = tag;
    // Trailing blanks are trimmed and the match ignores case; when tags share a name, the first in
    // order wins.
    while (!wanted.empty() && wanted.back() == ' ')
        wanted.pop_back();
    for (std::size_t i = 0; i < FOrders.size(); ++i)
        if (::strcasecmp(FOrders[i]->Tag->Name().c_str(), wanted.c_str()) == 0)
            return int(i + 1);
    return 0;
}

const String& TableOrders::FileName(int order) const { return FOrders[std::size_t(order - 1)]->File->Path; }

CdxCursor& TableOrders::Cursor()
{
    // Made only when first needed, and rebuilt after any reset.
    if (!FCursor)
        FCursor = std::make_unique<CdxCursor>(*Active()->Tag);
    return *FCursor;
}

std::optional<String> TableOrders::KeyOf(Order& order, const String& image, Integer recno, bool ignoreFor)
{
    // The probe makes the context evaluate fields from this image and record.
    AreaContext::Probe probe(FContext, image, recno);
    // The FOR condition is skipped when ignoreFor is set, so PlaceKeyOf gets a key even for a
    // record the tag leaves out.
    if (order.For && !ignoreFor && !order.For->EvaluateLogical(FContext)) {
        order.For->ClearError();
        return std::nullopt;
    }
    xbexpr::Value value;
    bool evaluated = order.Key->EvaluateKey(FContext, value);
    order.Key->ClearError();
    // If the key fails to evaluate, its error is cleared and a zero, false or empty key takes its
    // place.
    return KeyOfValue(order, evaluated, value);
}

String TableOrders::KeyOfValue(const Order& order, bool evaluated, const xbexpr::Value& value)
{
    switch (order.Tag->KeyType()) {
    case CdxKeyType::Numeric: return CdxNumericKey(evaluated ? value.Number : 0);
    case CdxKeyType::Date: return CdxDateKey(evaluated ? std::int32_t(value.Number) : 0);
    case CdxKeyType::Logical: return CdxLogicalKey(evaluated && value.Logical);
    case CdxKeyType::Integer: return CdxIntegerKey(evaluated ? std::int32_t(value.Number) : 0);
    default: return CdxCharacterKey(evaluated ? value.Text : String(), order.Tag->KeyLength());
    }
}

bool TableOrders::KeyInto(Order& order, const String& image, Integer recno, Byte* out)
{
    // The caller's buffer holds exactly this many bytes.
    const std::size_t length = std::size_t(order.Tag->KeyLength());
    // A tag over one field alone takes the field's value from the image
    // without evaluating an expression.
    const xbexpr::FieldInfo* field = order.For ? nullptr : order.Key->SoleField();
    // The fast path needs a character key and a character tag, and the field must lie within the
    // image.
    if (field && order.Key->Type() == xbexpr::ValueType::Character &&
        order.Tag->KeyType() == CdxKeyType::Character && field->Offset >= 0 &&
        std::size_t(field->Offset) + std::size_t(field->Width) <= image.size()) {
        // The field's bytes, cut or blank-padded to the expression's width
        // and then to the key's, as the expression would give them.
        const std::size_t taken =
                std::min({std::size_t(field->Width), std::size_t(std::max(order.Key->Width(), 0)), length});
        std::memcpy(out, image.data() + field->Offset, taken);
        std::memset(out + taken, ' ', length - taken);
        return true;
    }
    xbexpr::Value value;
    std::optional<String> key;
    // A sole field of another type is read from the image and turned into a key without evaluating
    // the expression.
    if (field && order.Key->Type() != xbexpr::ValueType::Character && order.Key->ReadSoleField(image, value))
        key = KeyOfValue(order, true, value);
    else
        key = KeyOf(order, image, recno);
    // Null only when the FOR condition leaves the record out.
    if (!key)
        return false;
    // The key string holds at least this many bytes.
    std::memcpy(out, key->data(), length);
    return true;
}

String TableOrders::PlaceKeyOf(Order& order, const String& image, Integer recno)
{
    // Without a FOR condition the key is the one the tag holds, made as it was made.
    if (!order.For) {
        String key(std::size_t(order.Tag->KeyLength()), '\0');
        // Without a FOR condition, KeyInto never returns false.
        if (KeyInto(order, image, recno, reinterpret_cast<Byte*>(key.data())))
            return key;
    }
    return *KeyOf(order, image, recno, true);
}

TableOrders::KeySet TableOrders::Keys(const String& image, Integer recno)
{
    KeySet keys;
    keys.reserve(FOrders.size());
    for (const auto& order : FOrders) {
        String key(std::size_t(order->Tag->KeyLength()), '\0');
        // A key the FOR condition leaves out stays null in its slot, so each set lines up with
        // FOrders.
        if (KeyInto(*order, image, recno, reinterpret_cast<Byte*>(key.data())))
            keys.push_back(std::move(key));
        else
            keys.push_back(std::nullopt);
    }
    return keys;
}

void TableOrders::Update(const KeySet& before, const KeySet& after, Integer recno)
{
    if (FOrders.empty())
        return;
    // A record whose keys still wait has none in the tags yet.
    bool waiting = recno == FPendingRecNo;
    if (waiting)
        FPendingRecNo = 0;
    Access access(*this, true);
    WriteKeys(before, after, recno, waiting);
}

void TableOrders::WriteKeys(const KeySet& before, const KeySet& after, Integer recno, bool waiting)
{
    // The loop stops at the shortest of the order list and the two key sets.
    for (std::size_t i = 0; i < FOrders.size() && i < before.size() && i < after.size(); ++i) {
        // Keys that are waiting are inserted even when nothing about them changed.
        if (before[i] == after[i] && !waiting)
            continue;
        CdxTag& tag = *FOrders[i]->Tag;
        // A unique tag holds each key for one record only, so it may miss
        // the record's key, or already hold its new one for another record;
        // any other tag must hold the old key and not yet the new one.
        bool loose = tag.Unique() || tag.Candidate();
        auto damaged = [&](const char* what) {
            return ECdxCorrupt("Index tag " + tag.Name() + " of " + FOrders[i]->File->Path +
                               " is damaged: record " + std::to_string(recno) + what +
                               "; reindex the table to rebuild it");
        };
        // For a waiting record nothing is deleted, because none of its keys are in the tags yet.
        if (before[i] && !waiting && !tag.Delete(*before[i], std::uint32_t(recno)) && !loose)
            throw damaged(" has no key there");
        if (after[i] && !tag.Insert(*after[i], std::uint32_t(recno)) && !loose)
            throw damaged(" has a key there already");
    }
}

String TableOrders::SeekKey(const Order& order, const String& text, bool exact) const
{
    switch (order.Tag->KeyType()) {
    // Numeric and integer seeks convert the text to its value.
    case CdxKeyType::Numeric: return CdxNumericKey(xbexpr::ValOf(text));
    case CdxKeyType::Integer: return CdxIntegerKey(std::int32_t(xbexpr::ValOf(text)));
    case CdxKeyType::Date: {
        std::size_t first = text.find_first_not_of(' ');
        // Blank text seeks the empty date.
        if (first == String::npos)
            return CdxDateKey(0);
        std::int32_t jdn = 0;
        // The text is tried first in DtosToDate's form and then as a date under the area's
        // settings.
        if (!xbexpr::DtosToDate(text.substr(first), jdn))
            jdn = xbexpr::TextToDate(text, FContext.Settings());
        return CdxDateKey(jdn);
    }
    case CdxKeyType::Logical: {
        // Leading blanks and dots are skipped, so ".T." reads as T; T or Y means true and anything
        // else means false.
        std::size_t first = text.find_first_not_of(" .");
        char c = first == String::npos ? 'F' : char(std::toupper(static_cast<unsigned char>(text[first])));
        return CdxLogicalKey(c == 'T' || c == 'Y');
    }
    default:
        // An exact seek pads to the full key, while a partial one keeps the prefix: with a key
        // length of 10, "SMITHSONIANS" seeks "SMITHSONIA".
        return exact ? CdxCharacterKey(text, order.Tag->KeyLength())
                     : text.substr(0, std::size_t(order.Tag->KeyLength()));
    }
}

TableOrders::Access::Access(TableOrders& orders, bool write, bool locklessIfUnchanged)
    : FOrders(orders), FOuter(orders.FAccessDepth == 0)
{
    // Stays set once any access writes.
    orders.FWritten = orders.FWritten || write;
    bool shared = orders.FTable.Mode() != omExclusive;
    // A shared, outermost read may skip the locks when the caller allows it and every index header
    // is unchanged; reads are then served from the cache alone.
    FLockless = shared && FOuter && !write && locklessIfUnchanged &&
                std::all_of(orders.FFiles.begin(), orders.FFiles.end(),
                            [](const auto& file) { return file->Index->HeaderUnchanged(); });
    if (FOuter)
        for (const auto& file : orders.FFiles)
            file->Index->SetCacheOnly(FLockless);
    // The outermost access takes the locks, and a nested write takes them again as exclusive if no
    // write lock is held yet; an exclusive table takes none here.
    if (shared && !FLockless && (FOuter || (write && !orders.FWriteHeld))) {
        auto kind = write ? sharelocks::LockKind::Exclusive : sharelocks::LockKind::Shared;
        for (const auto& file : orders.FFiles) {
            file->IndexLock.Acquire(file->Handle, sharelocks::IndexOffset, kind);
            // Each index is read again once the lock is held, because another process may have
            // changed it.
            file->Index->Refresh();
        }
        orders.FWriteHeld = orders.FWriteHeld || write;
    }
    ++orders.FAccessDepth;
    if (!FOuter)
        return;
    for (const auto& file : orders.FFiles)
        file->Index->BeginChanges();
    // Waiting keys go in inside this access; its nested Update is not outermost.
    if (orders.FPendingRecNo != 0) {
        try {
            orders.FlushPending();
        } catch (...) {
            // A constructor that throws runs no destructor, so the locks and depth are undone
            // here.
            Finish();
            throw;
        }
    }
}

TableOrders::Access::~Access()
{
    // Only the outermost access ends changes and releases the locks.
    if (FOuter)
        Finish();
    else
        --FOrders.FAccessDepth;
}

void TableOrders::Access::Finish()
{
    --FOrders.FAccessDepth;
    for (const auto& file : FOrders.FFiles) {
        try {
            // A failure here is handed to the journal, so the rest of the indexes still end and
            // unlock.
            file->Index->EndChanges();
        } catch (const Exception& error) {
            FOrders.FTable.ChangeJournal().Fail("The index " + file->Path +
                                                " was not written: " + error.Message());
        }
    }
    // What the change wrote into the indexes reaches them before another
    // process may read them. An exclusive open has no such reader: its
    // writes wait for the change's end. A group's wait for its end too
    // (readers see the table as before it until then), and go out under
    // the index lock there.
    try {
        if (FOrders.FTable.Mode() != omExclusive && !FOrders.FTable.InGroup())
            FOrders.FTable.ChangeJournal().Flush();
    } catch (const Exception& error) {
        FOrders.FTable.ChangeJournal().Fail(error.Message());
    }
    // Locks and the cache-only mode end last, after the writes have gone out.
    for (const auto& file : FOrders.FFiles) {
        file->Index->SetCacheOnly(false);
        file->IndexLock.Release();
    }
    FOrders.FWriteHeld = false;
}
