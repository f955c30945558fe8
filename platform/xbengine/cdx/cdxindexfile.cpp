/*
 * Keeps a compound index file: page 0 is the file header, held in FHeader, and heads the directory
 * tree whose keys are tag names and whose record numbers are tag header offsets. Each tag has a
 * header page, an expression page and its own tree. Pages go through an LRU cache that can also
 * keep each page's decoded node, and every write goes to both the store and the cache. Free pages
 * form a chain whose head is at header byte 4. The change counter at bytes 8 to 11 rises at most
 * once per hold, and Refresh compares the stored header with FHeader to notice other writers.
 */
#include "platform/xbengine/cdx/cdxindexfile.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/xbengine/cdx/cdxcursor.h"
#include "platform/xbengine/cdx/cdxerror.h"

namespace {

// Each header takes two pages, a header page and the page after it for the expression texts, so
// the tag area starts two pages in.
constexpr std::uint32_t HeaderBytes = 2 * CdxPageSize;
constexpr int TagNameLength = 10;

// Only ASCII letters change, so "cust_1" becomes "CUST_1" and other bytes pass through unchanged.
String UpperName(const String& name)
{
    String upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return upper;
}

// Accepts 1 to 10 characters, beginning with an ASCII letter and followed by letters, digits or
// underscores: "A_1" passes, "2ND" and "" fail.
bool ValidTagName(const String& name)
{
    if (name.empty() || name.size() > std::size_t(TagNameLength))
        return false;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(name[0]))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

String DirectoryKey(const String& name) { return CdxCharacterKey(UpperName(name), TagNameLength); }

// The memory a cached page takes, with the cache's own bookkeeping of it:
// its links, its place in the lookup table and the page's decoded node's handle.
constexpr std::size_t CachedPageBytes = CdxPageSize + 64;

// The memory a decoded node takes beside its page, with room for keyBytes
// of keys and for numbers record numbers and children.
std::size_t DecodedBytes(std::size_t keyBytes, std::size_t numbers)
{
    return sizeof(CdxNode) + 32 + keyBytes + numbers * sizeof(std::uint32_t);
}

std::size_t DecodedBytes(const CdxNode& node)
{
    // Capacities rather than sizes, since the allocated memory is what the cache limit is meant to
    // bound.
    return DecodedBytes(node.Keys.capacity(), node.RecNos.capacity() + node.Children.capacity());
}

// Fields not written here keep what head already holds, so callers pass a zeroed page; the free
// list head at byte 4 and the change counter at bytes 8 to 11 stay zero.
void PutHeader(Byte* head, std::uint32_t root, int keyLength, Byte options, bool descending,
               std::size_t keyExprBytes, std::size_t forExprBytes)
{
    CdxPutLE32(head, root);
    CdxPutLE16(head + 12, std::uint16_t(keyLength));
    head[14] = options;
    head[15] = 1;
    CdxPutLE16(head + 502, descending ? 1 : 0);
    CdxPutLE16(head + 504, std::uint16_t(keyExprBytes));
    CdxPutLE16(head + 506, std::uint16_t(forExprBytes));
    CdxPutLE16(head + 508, 0);
    CdxPutLE16(head + 510, std::uint16_t(keyExprBytes));
}

}  // namespace

CdxIndexFile::CdxIndexFile(std::unique_ptr<CdxPageStore> store) : FStore(std::move(store)) { }

std::unique_ptr<CdxIndexFile> CdxIndexFile::Create(std::unique_ptr<CdxPageStore> store)
{
    std::unique_ptr<CdxIndexFile> file(new CdxIndexFile(std::move(store)));
    // The store is cleared and laid out before the file is handed back, whatever the store held.
    file->MakeEmpty();
    return file;
}

void CdxIndexFile::MakeEmpty()
{
    FStore->SetLength(0);
    FCache.Clear();
    // Raising the generation tells holders of earlier reads that those reads are stale.
    ++FGeneration;
    std::fill(std::begin(FHeader), std::end(FHeader), Byte(0));
    // The directory has no expressions: an empty key text and an empty FOR text.
    PutHeader(FHeader, HeaderBytes, TagNameLength, CdxOptionCompact | CdxOptionCompound | CdxOptionDirectory,
              false, 1, 1);
    WriteHeaderPage();
    // The directory's expression page stays all zeros, so both texts are just their terminating
    // zero, matching the lengths of 1 given above.
    Byte pool[CdxPageSize] = {};
    WritePage(CdxPageSize, pool);
    WriteEmptyRoot(HeaderBytes, TagNameLength, CdxFillByte(CdxKeyType::Character));
    // FEnd is not set by the writes above; Load takes it from the store's length, now three pages.
    Load();
}

std::unique_ptr<CdxIndexFile> CdxIndexFile::Open(std::unique_ptr<CdxPageStore> store)
{
    std::unique_ptr<CdxIndexFile> file(new CdxIndexFile(std::move(store)));
    file->Load();
    return file;
}

void CdxIndexFile::Load()
{
    // Every write of the file is of whole pages: a file that ends inside a
    // page was cut short, and the page's missing bytes would read as zeros.
    if (FStore->Length() % CdxPageSize != 0)
        throw ECdxCorrupt("Index file is cut short: its " + std::to_string(FStore->Length()) +
                          " bytes end inside its last page");
    FEnd = FStore->Length();
    // Offsets are 32 bits, so no page beyond that range could be addressed.
    if (FEnd > 0xFFFFFFFFull)
        throw ECdxCorrupt("Index file is larger than its offsets reach");
    FStore->ReadPage(0, FHeader);
    // A key length of 10 and the directory flag mark a compound file's header.
    if (CdxGetLE16(FHeader + 12) != TagNameLength || !(FHeader[14] & CdxOptionDirectory))
        throw ECdxCorrupt("Not a compound index file");
    // The directory tag is read through the file header at offset 0.
    FDirectory = std::make_unique<CdxTag>(*this, "", 0, CdxKeyType::Character);
    FTags.clear();
    CdxCursor cursor(*FDirectory);
    for (bool more = cursor.First(); more; more = cursor.Next()) {
        std::uint32_t offset = cursor.RecNo();
        // The offset must be page-aligned, lie past the file header pair and leave room for the
        // tag's own two header pages.
        if (offset % CdxPageSize != 0 || offset < HeaderBytes || offset + std::uint64_t(HeaderBytes) > FEnd)
            throw ECdxCorrupt("Index tag header outside the file");
        String name = cursor.Key();
        // Directory keys are padded to the key length, so trailing spaces are cut to recover the
        // name.
        name.erase(name.find_last_not_of(' ') + 1);
        auto tag = std::make_unique<CdxTag>(*this, name, offset, CdxKeyType::Character);
        tag->ReadNode(tag->FRoot);
        FTags.push_back(std::move(tag));
    }
    // Tag headers come only from Grow, which always appends, so header offset order is creation
    // order.
    std::sort(FTags.begin(), FTags.end(),
              [](const auto& a, const auto& b) { return a->HeaderOffset() < b->HeaderOffset(); });
}

std::vector<CdxTag*> CdxIndexFile::Tags() const
{
    std::vector<CdxTag*> tags;
    for (const auto& tag : FTags)
        tags.push_back(tag.get());
    return tags;
}

CdxTag* CdxIndexFile::FindTag(const String& name) const
{
    String upper = UpperName(name);
    for (const auto& tag : FTags)
        if (tag->Name() == upper)
            return tag.get();
    return nullptr;
}

CdxTag& CdxIndexFile::CreateTag(const CdxTagDefinition& definition)
{
    if (!ValidTagName(definition.Name))
        throw ERangeError("Invalid index tag name \"" + definition.Name + "\"");
    // The stored key length follows from the key type and the requested length; it must fit 1 to
    // CdxMaxKeyLength.
    const int keyLength = CdxKeyLength(definition.KeyType, definition.KeyLength);
    if (keyLength < 1 || keyLength > CdxMaxKeyLength)
        throw ERangeError("Index key length " + std::to_string(keyLength) + " is out of range");
    // Each expression is stored with a terminating zero, so both texts plus their terminators must
    // share one page, and an embedded zero would cut a text short.
    const std::size_t keyBytes = definition.KeyExpression.size() + 1,
                      forBytes = definition.ForExpression.size() + 1;
    if (definition.KeyExpression.empty() || keyBytes + forBytes > CdxPageSize ||
        definition.KeyExpression.find('\0') != String::npos ||
        definition.ForExpression.find('\0') != String::npos)
        throw ERangeError("Invalid index expression");
    // The old tag goes only after the definition is checked, so a bad definition leaves it in
    // place.
    DropTag(definition.Name);

    // The header pair is always taken at the end of the file, because it needs two adjoining
    // pages, which the free list cannot promise; the root may reuse a freed page.
    const std::uint32_t headerOffset = Grow(HeaderBytes);
    const std::uint32_t root = AllocatePage();
    WriteEmptyRoot(root, keyLength, CdxFillByte(definition.KeyType));
    Byte head[CdxPageSize] = {};
    Byte options = CdxOptionCompact | CdxOptionCompound;
    if (definition.Unique)
        options |= CdxOptionUnique;
    if (definition.Candidate)
        options |= CdxOptionCandidate;
    if (!definition.ForExpression.empty())
        options |= CdxOptionFor;
    PutHeader(head, root, keyLength, options, definition.Descending, keyBytes, forBytes);
    Byte pool[CdxPageSize] = {};
    // The FOR text starts right after the key text's terminator; the zeroed page supplies both
    // terminators.
    std::copy(definition.KeyExpression.begin(), definition.KeyExpression.end(), pool);
    std::copy(definition.ForExpression.begin(), definition.ForExpression.end(), pool + keyBytes);
    WritePage(headerOffset, head);
    WritePage(headerOffset + CdxPageSize, pool);

    String name = UpperName(definition.Name);
    auto tag = std::make_unique<CdxTag>(*this, name, headerOffset, definition.KeyType);
    FDirectory->Insert(DirectoryKey(name), headerOffset);
    FTags.push_back(std::move(tag));
    return *FTags.back();
}

bool CdxIndexFile::DropTag(const String& name)
{
    auto it = std::find_if(FTags.begin(), FTags.end(),
                           [&](const auto& tag) { return tag->Name() == UpperName(name); });
    if (it == FTags.end())
        return false;
    CdxTag& tag = **it;
    // The directory entry goes first, so no directory key points at the freed header.
    FDirectory->Delete(DirectoryKey(tag.Name()), tag.HeaderOffset());
    try {
        FreePages(tag.TreePages());
    } catch (const ECdxCorrupt&) {
        // A broken tree's pages are left unused rather than freed twice.
    }
    // The header pair goes onto the free list as two single pages, which later reuse hands out
    // separately.
    FreePage(tag.HeaderOffset());
    FreePage(tag.HeaderOffset() + CdxPageSize);
    FTags.erase(it);
    Changed();
    return true;
}

// Reading page 0 straight from the store bypasses the cache, so another process's write is seen.
void CdxIndexFile::Refresh(bool always)
{
    // A new hold begins: its first change raises the change counter again.
    FCounterRaised = false;
    Byte head[CdxPageSize];
    FStore->ReadPage(0, head);
    // The file grows only in changes, which all change the header.
    if (!always && std::equal(head, head + CdxPageSize, FHeader))
        return;
    // Rounds up to a whole page: a store one byte past three pages counts as four pages.
    FEnd = (FStore->Length() + CdxPageSize - 1) / CdxPageSize * CdxPageSize;
    std::copy(head, head + CdxPageSize, FHeader);
    // Every cached page and decoded node may now be stale, so all are dropped and the generation
    // rises.
    FCache.Clear();
    ++FGeneration;
    FDirectory->ReadHeader();
    for (const auto& tag : FTags)
        tag->ReadHeader();
}

bool CdxIndexFile::HeaderUnchanged() { return FStore->FirstPageIs(FHeader); }

void CdxIndexFile::MarkChanged()
{
    if (FBatchDepth > 0)
        FBatchChanged = true;
    else
        Changed();
}

std::uint32_t CdxIndexFile::ChangeCounter() const
{
    // Stored big-endian, as other writers of the format keep it.
    return std::uint32_t(FHeader[8]) << 24 | std::uint32_t(FHeader[9]) << 16 |
           std::uint32_t(FHeader[10]) << 8 | FHeader[11];
}

void CdxIndexFile::Changed()
{
    if (FBatchDepth > 0) {
        FBatchChanged = true;
        return;
    }
    // Within one hold the counter rises only once, however many changes follow.
    if (FCounterRaised)
        return;
    FCounterRaised = true;
    // Unsigned arithmetic wraps all ones back to 0.
    std::uint32_t counter = ChangeCounter() + 1;
    FHeader[8] = Byte(counter >> 24);
    FHeader[9] = Byte(counter >> 16);
    FHeader[10] = Byte(counter >> 8);
    FHeader[11] = Byte(counter);
    WriteHeaderPage();
}

void CdxIndexFile::EndChanges()
{
    // An EndChanges without a BeginChanges is ignored, inner EndChanges calls only count down, and
    // the outermost call raises the counter only when something changed.
    if (FBatchDepth == 0 || --FBatchDepth > 0 || !FBatchChanged)
        return;
    FBatchChanged = false;
    Changed();
}

void CdxIndexFile::WriteHeaderPage() { FStore->WritePage(0, FHeader); }

void CdxIndexFile::WriteEmptyRoot(std::uint32_t offset, int keyLength, Byte fill)
{
    // A root with no keys, marked both root and leaf, encoded with the key type's fill byte.
    CdxNode root;
    root.Offset = offset;
    root.KeyLength = keyLength;
    root.Attributes = CdxNodeRoot | CdxNodeLeaf;
    Byte page[CdxPageSize];
    CdxEncodeNode(root, fill, page);
    WritePage(offset, page);
}

void CdxIndexFile::ReadPage(std::uint32_t offset, Byte* page)
{
    if (const CachedPage* cached = FCache.Find(offset)) {
        std::copy(cached->Bytes.begin(), cached->Bytes.end(), page);
        return;
    }
    // In cache-only mode a miss raises instead of reading the store.
    if (FCacheOnly)
        throw ECdxCacheMiss("Index page " + std::to_string(offset) + " is not in the cache");
    FStore->ReadPage(offset, page);
    Remember(offset, page);
}

const Byte* CdxIndexFile::PageBytes(std::uint32_t offset, Byte* scratch)
{
    // A cached page is returned in place, sparing the copy into scratch.
    if (const CachedPage* cached = FCache.Find(offset))
        return cached->Bytes.data();
    ReadPage(offset, scratch);
    return scratch;
}

std::shared_ptr<const CdxNode> CdxIndexFile::ReadNode(std::uint32_t offset, int keyLength, Byte fill)
{
    CachedPage* cached = FCache.Find(offset);
    if (!cached) {
        Byte page[CdxPageSize];
        ReadPage(offset, page);
        cached = FCache.Find(offset);
        // Remember never caches page 0, so the header's node is decoded on each read and kept
        // nowhere.
        if (!cached) {  // the file header, which the cache does not keep
            auto node = std::make_shared<CdxNode>();
            CdxDecodeNode(page, offset, keyLength, fill, *node);
            return node;
        }
    }
    // A node decoded for another key length or fill is not reused; it is decoded again and
    // replaces the kept one.
    if (cached->Node && cached->NodeKeyLength == keyLength && cached->NodeFill == fill)
        return cached->Node;
    auto node = std::make_shared<CdxNode>();
    CdxDecodeNode(cached->Bytes.data(), offset, keyLength, fill, *node);
    cached->Node = node;
    cached->NodeKeyLength = keyLength;
    cached->NodeFill = fill;
    // The entry's cost grows from the bare page to the page plus its decoded node.
    FCache.SetCostOfLatest(CachedPageBytes + DecodedBytes(*node));
    return node;
}

void CdxIndexFile::WritePage(std::uint32_t offset, const Byte* page)
{
    // Writes go through to the store; Remember then replaces the cached bytes and drops any stale
    // decoded node.
    FStore->WritePage(offset, page);
    Remember(offset, page);
}

bool CdxIndexFile::HasRoomFor(const CdxNode& node) const
{
    return node.IsLeaf() ? FCache.Cost() + DecodedBytes(node) <= FCache.Limit() : true;
}

// Estimates a leaf before it is built: 50 keys of 8 bytes count 400 key bytes plus 50 record
// numbers.
bool CdxIndexFile::HasRoomForLeaf(std::size_t count, int keyLength) const
{
    return FCache.Cost() + DecodedBytes(count * std::size_t(keyLength), count) <= FCache.Limit();
}

std::shared_ptr<const CdxNode> CdxIndexFile::CachedNode(std::uint32_t offset, int keyLength, Byte fill)
{
    const CachedPage* cached = FCache.Find(offset);
    if (!cached || !cached->Node || cached->NodeKeyLength != keyLength || cached->NodeFill != fill)
        return nullptr;
    return cached->Node;
}

void CdxIndexFile::WriteNode(const Byte* page, std::shared_ptr<const CdxNode> node, Byte fill)
{
    const std::uint32_t offset = node->Offset;
    WritePage(offset, page);
    // WritePage has already dropped the old decoded node, so when the header page or a leaf
    // without room is skipped here, the cache holds only the bytes.
    CachedPage* found = offset == 0 || !HasRoomFor(*node) ? nullptr : FCache.Find(offset);
    if (!found)
        return;
    CachedPage& cached = *found;
    cached.NodeKeyLength = node->KeyLength;
    cached.NodeFill = fill;
    cached.Node = std::move(node);
    FCache.SetCostOfLatest(CachedPageBytes + DecodedBytes(*cached.Node));
}

void CdxIndexFile::Remember(std::uint32_t offset, const Byte* page)
{
    if (offset == 0)
        return;  // the file header lives in FHeader
    CachedPage& cached = FCache.Put(offset);
    std::copy(page, page + CdxPageSize, cached.Bytes.begin());
    cached.Node.reset();
    // A freshly stored page costs just its bytes until a node is decoded from it.
    FCache.SetCostOfLatest(CachedPageBytes);
}

void CdxIndexFile::PatchHeader(std::uint32_t headerOffset, std::size_t at, std::uint32_t value)
{
    // Offset 0 is the directory, whose header is FHeader itself; other tag headers are read,
    // patched and rewritten through the cache.
    if (headerOffset == 0) {
        CdxPutLE32(FHeader + at, value);
        WriteHeaderPage();
        return;
    }
    Byte head[CdxPageSize];
    ReadPage(headerOffset, head);
    CdxPutLE32(head + at, value);
    WritePage(headerOffset, head);
}

void CdxIndexFile::CheckPage(std::uint32_t offset) const
{
    // Rejects offsets that are unaligned, inside the file header pair, or whose page would end
    // past FEnd.
    if (offset % CdxPageSize != 0 || offset < HeaderBytes || offset + std::uint64_t(CdxPageSize) > FEnd)
        throw ECdxCorrupt("Index node offset " + std::to_string(offset) + " is out of range");
}

std::uint32_t CdxIndexFile::AllocatePage()
{
    // The free list head is at header byte 4; 0 and CdxNone both mean an empty list.
    std::uint32_t head = CdxGetLE32(FHeader + 4);
    if (head != 0 && head != CdxNone) {
        Byte page[CdxPageSize];
        bool usable =
                head % CdxPageSize == 0 && head >= HeaderBytes && head + std::uint64_t(CdxPageSize) <= FEnd;
        if (usable)
            ReadPage(head, page);
        // A broken list is dropped: its pages stay unused, nothing live is handed out.
        CdxPutLE32(FHeader + 4, usable ? CdxGetLE32(page) : 0);
        WriteHeaderPage();
        if (usable)
            return head;
    }
    return Grow(CdxPageSize);
}

std::uint32_t CdxIndexFile::Grow(std::uint32_t bytes)
{
    // Offsets are 32 bits, and all ones means none.
    if (FEnd + bytes >= CdxNone)
        throw ERangeError("Index file has reached its largest size");
    std::uint32_t offset = std::uint32_t(FEnd);
    FEnd += bytes;
    return offset;
}

void CdxIndexFile::FreePages(const std::vector<std::uint32_t>& offsets)
{
    if (offsets.empty())
        return;
    // Each page links to the one freed before it, the first to the old head.
    // The pages are written lowest first, so that neighbours held by the
    // change go out to the file as one write.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> links;
    links.reserve(offsets.size());
    // Freeing A then B over old head H links A to H and B to A, leaving B as the new head; a head
    // of CdxNone is written as 0.
    std::uint32_t head = CdxGetLE32(FHeader + 4);
    for (std::uint32_t offset : offsets) {
        links.emplace_back(offset, head == CdxNone ? 0 : head);
        head = offset;
    }
    std::sort(links.begin(), links.end());
    // The rest of each freed page is zeros; only its first four bytes carry the link.
    Byte page[CdxPageSize] = {};
    for (const auto& [offset, link] : links) {
        CdxPutLE32(page, link);
        WritePage(offset, page);
    }
    CdxPutLE32(FHeader + 4, head);
    WriteHeaderPage();
}
