/*
 * Reads back the page tree of a PDF open on a descriptor, without a full parser. The first
 * constructor finds the last startxref in the file's final 1024 bytes, reads either a classic
 * cross-reference table or an unfiltered cross-reference stream into FRead, follows /Root to
 * /Pages and flattens the tree into FPages in page order; the second constructor starts from
 * offsets it is given. Object text is cut at its "stream" or "endobj" keyword, and references are
 * found by a small tokenizer that serves AddPages, Closure and Extract. ShowOnly rewrites the
 * file's own tail to show only chosen pages, while Extract writes chosen pages, renumbered, to
 * another descriptor. Any read or format problem throws through Fail.
 */
#include "platform/pdf/engine/pageview.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

// Every problem, whether in reading or in the format, raises this same runtime_error.
void Fail() { throw std::runtime_error("The pages cannot be read back"); }

bool IsDelimiter(char C) { return std::strchr("()<>[]{}/%", C) != nullptr; }

// These are the PDF whitespace characters, NUL included.
bool IsSpace(char C) { return C == ' ' || C == '\n' || C == '\r' || C == '\t' || C == '\f' || C == '\0'; }

// Where the name or keyword Key is in Text as a whole; npos when it is not.
size_t KeyAt(const std::string& Text, const std::string& Key)
{
    // Only the character after a match is checked: a match counts when the text ends there or a
    // space or delimiter follows, so /Root does not match /RootX.
    for (size_t at = Text.find(Key); at != std::string::npos; at = Text.find(Key, at + 1)) {
        const size_t end = at + Key.size();
        if (end == Text.size() || IsSpace(Text[end]) || IsDelimiter(Text[end]))
            return at;
    }
    return std::string::npos;
}

// The integer after Key in Text (a key's direct value, or a reference's number); -1 when none.
long long IntegerAfter(const std::string& Text, const std::string& Key)
{
    const size_t at = KeyAt(Text, Key);
    if (at == std::string::npos)
        return -1;
    size_t i = at + Key.size();
    while (i < Text.size() && IsSpace(Text[i]))
        ++i;
    if (i >= Text.size() || !std::isdigit(static_cast<unsigned char>(Text[i])))
        return -1;
    // stoll stops at the first non-digit, so for "/Root 12 0 R" the result is 12, and at most 19
    // characters are read.
    return std::stoll(Text.substr(i, 19));
}

}  // namespace

TPageView::TPageView(int Descriptor) : FDescriptor(Descriptor)
{
    const int64_t end = Size();
    // The tail is the last 1024 bytes, or the whole file when it is smaller. rfind takes the last
    // startxref, which belongs to the latest section.
    const std::string tail = Read(std::max<int64_t>(0, end - 1024), 1024);
    const size_t startxref = tail.rfind("startxref");
    if (startxref == std::string::npos)
        Fail();
    const int64_t xref = IntegerAfter(tail.substr(startxref), "startxref");
    // The offset must be positive and lie inside the file.
    if (xref <= 0 || xref >= end)
        Fail();
    // The keyword "xref" at the offset means a classic table; anything else is read as a
    // cross-reference stream. Both return the dictionary text that holds /Root.
    const std::string trailer = Read(xref, 4) == "xref" ? ReadTable(xref, end) : ReadStream(xref);
    const long long root = IntegerAfter(trailer, "/Root");
    const long long pages = root > 0 ? IntegerAfter(ObjectText(static_cast<int>(root)), "/Pages") : -1;
    // A missing /Root or /Pages, or one that is not a plain number, gives -1 here and fails.
    if (pages <= 0)
        Fail();
    AddPages(static_cast<int>(pages), 0);
}

TPageView::TPageView(int Descriptor, const TScratchArray<int64_t>& Offsets, int Size, int PageTree)
    : FDescriptor(Descriptor), FSize(Size), FOffsets(&Offsets)
{
    AddPages(PageTree, 0);
}

std::string TPageView::ReadTable(int64_t Xref, int64_t End)
{
    // Subsections of a first number and a count, then 20-byte entries, read a
    // block at a time.
    int64_t at = Xref + 4;
    for (;;) {
        // Each subsection opens with "first count". Parsing stops at the first text that does not
        // begin with a digit, which is normally the "trailer" keyword.
        const std::string head = Read(at, 64);
        const size_t digits = head.find_first_not_of(" \r\n");
        if (digits == std::string::npos || !std::isdigit(static_cast<unsigned char>(head[digits])))
            break;
        char* next = nullptr;
        const long first = std::strtol(head.c_str() + digits, &next, 10);
        const long count = std::strtol(next, &next, 10);
        // This is where the subsection's first entry begins, past the header and its line end.
        const size_t entries = head.find_first_not_of(" \r\n", static_cast<size_t>(next - head.c_str()));
        if (first < 0 || count < 0 || entries == std::string::npos)
            Fail();
        at += static_cast<int64_t>(entries);
        constexpr long PerBlock = 4096;
        // Entries are read 4096 at a time (81920 bytes), so memory stays bounded. A count of 10000
        // takes reads of 4096, 4096 and 1808 entries.
        for (long done = 0; done < count; done += PerBlock) {
            const long n = std::min(PerBlock, count - done);
            const std::string block = Read(at, static_cast<size_t>(n) * 20);
            if (block.size() != static_cast<size_t>(n) * 20)
                Fail();
            // Each 20-byte entry holds a 10-digit offset, a space, a 5-digit generation, a space,
            // the type, and two bytes of line end. Byte 17 is the type, and only in-use ('n')
            // entries are recorded; a later subsection listing the same number overwrites the
            // earlier one.
            for (long i = 0; i < n; ++i)
                if (block[static_cast<size_t>(i) * 20 + 17] == 'n')
                    FRead.Set(static_cast<uint64_t>(first + done + i),
                              std::stoll(block.substr(static_cast<size_t>(i) * 20, 10)));
            at += n * 20;
        }
        // FSize becomes one past the highest number any subsection covers; it bounds ObjectText
        // and Closure.
        FSize = std::max(FSize, static_cast<int>(first + count));
    }
    // The trailer is taken from at most the 4096 bytes after the last entry and must contain the
    // keyword.
    const std::string trailer = Read(at, static_cast<size_t>(std::min<int64_t>(End - at, 4096)));
    if (trailer.find("trailer") == std::string::npos)
        Fail();
    return trailer;
}

std::string TPageView::ReadStream(int64_t Xref)
{
    // Its dictionary, up to the data; no filter, fields of the widths /W gives,
    // for the subsections /Index lists.
    std::string dictionary;
    size_t data = std::string::npos;
    // The dictionary is read in 4096-byte pieces until the exact sequence ">>\nstream\n" appears,
    // giving up after 1 MiB.
    while (data == std::string::npos && dictionary.size() < (1u << 20)) {
        const std::string more = Read(Xref + static_cast<int64_t>(dictionary.size()), 4096);
        if (more.empty())
            Fail();
        dictionary += more;
        data = dictionary.find(">>\nstream\n");
    }
    if (data == std::string::npos)
        Fail();
    // The text is kept through ">>", dropping "\nstream\n" and the data.
    dictionary.resize(data + 2);
    std::smatch match;
    static const std::regex widths("/W\\s*\\[\\s*(\\d+)\\s+(\\d+)\\s+(\\d+)\\s*\\]");
    static const std::regex index("/Index\\s*\\[([\\d\\s]*)\\]");
    // The data is read raw, so the object must be of type /XRef, carry no /Filter, and give three
    // /W widths.
    if (KeyAt(dictionary, "/XRef") == std::string::npos ||
        KeyAt(dictionary, "/Filter") != std::string::npos || !std::regex_search(dictionary, match, widths))
        Fail();
    const size_t width[3] = {std::stoul(match[1]), std::stoul(match[2]), std::stoul(match[3])};
    const size_t entrySize = width[0] + width[1] + width[2];
    // The type field must be 1 byte and the offset field 1 to 8 bytes so that it fits an int64_t,
    // with a whole entry of at most 16 bytes. The third field is skipped.
    if (width[0] != 1 || width[1] < 1 || width[1] > 8 || entrySize > 16)
        Fail();
    std::vector<long long> subsections;
    if (std::regex_search(dictionary, match, index)) {
        std::istringstream numbers(match[1]);
        for (long long n; numbers >> n;)
            subsections.push_back(n);
    } else {
        // Without /Index there is one subsection, from 0, of /Size entries. A missing /Size gives
        // a count of -1, which fails below.
        subsections = {0, IntegerAfter(dictionary, "/Size")};
    }
    if (subsections.size() % 2 != 0)
        Fail();
    // The data starts 10 bytes past the match: ">>" is 2 bytes and "\nstream\n" is 8.
    int64_t at = Xref + static_cast<int64_t>(data + 10);
    constexpr long long PerBlock = 4096;
    for (size_t s = 0; s < subsections.size(); s += 2) {
        const long long first = subsections[s], count = subsections[s + 1];
        if (first < 0 || count < 0)
            Fail();
        for (long long done = 0; done < count; done += PerBlock) {
            const long long n = std::min(PerBlock, count - done);
            const std::string block = Read(at, static_cast<size_t>(n) * entrySize);
            if (block.size() != static_cast<size_t>(n) * entrySize)
                Fail();
            for (long long i = 0; i < n; ++i) {
                const char* entry = block.data() + i * static_cast<long long>(entrySize);
                int64_t offset = 0;
                // The offset is big-endian. With a 2-byte field the bytes 0x01 0x2C give 300.
                for (size_t byte = 0; byte < width[1]; ++byte)
                    offset = offset << 8 | static_cast<unsigned char>(entry[1 + byte]);
                // Only type 1 entries (objects stored at an offset) are recorded. Free entries and
                // objects inside object streams are left out, so ObjectText gives empty text for
                // them.
                if (entry[0] == 1)
                    FRead.Set(static_cast<uint64_t>(first + done + i), offset);
            }
            at += n * static_cast<long long>(entrySize);
        }
        FSize = std::max(FSize, static_cast<int>(first + count));
    }
    return dictionary;
}

std::string TPageView::Read(int64_t Offset, size_t Size) const
{
    std::string data(Size, '\0');
    size_t done = 0;
    // pread is repeated until Size bytes have been read; the result is shorter only at the end of
    // the file, and an error fails.
    while (done < Size) {
        const ssize_t n =
                ::pread(FDescriptor, data.data() + done, Size - done, static_cast<off_t>(Offset) + done);
        if (n < 0)
            Fail();
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    data.resize(done);
    return data;
}

std::string TPageView::ObjectText(int Number) const
{
    // A number out of range, or one without a recorded offset, gives empty text.
    const int64_t offset = Number > 0 && Number < FSize ? FOffsets->Get(static_cast<uint64_t>(Number)) : 0;
    if (offset <= 0)
        return std::string();
    std::string text;
    for (size_t searched = 0;;) {
        const std::string more = Read(offset + static_cast<int64_t>(text.size()), 4096);
        if (more.empty())
            Fail();
        text += more;
        // The keyword ending the object's own text, a whole word.
        for (size_t at = searched; at < text.size(); ++at) {
            for (const char* keyword : {"stream", "endobj"}) {
                const size_t length = std::strlen(keyword);
                // A keyword counts only as a whole word: preceded by a space or '>' and followed
                // by a space or delimiter. The text is cut there, so it holds "n g obj" and the
                // object's own value but never stream data.
                if (text.compare(at, length, keyword) == 0 && at > 0 &&
                    (IsSpace(text[at - 1]) || text[at - 1] == '>') && at + length < text.size() &&
                    (IsSpace(text[at + length]) || IsDelimiter(text[at + length]))) {
                    text.resize(at);
                    return text;
                }
            }
        }
        // The next pass starts 8 bytes before the old end, so a keyword split between two reads is
        // still found. A keyword at the very end waits for more text because the character after
        // it must be seen.
        searched = text.size() > 8 ? text.size() - 8 : 0;
    }
}

void TPageView::References(const std::string& Text, const TReferenceVisitor& Visit)
{
    // The last tokens and where they start: a reference is two numbers and R.
    std::string tokens[3];
    size_t starts[3] = {0, 0, 0};
    const auto number = [](const std::string& Token) {
        return !Token.empty() && Token.find_first_not_of("0123456789") == std::string::npos;
    };
    size_t i = 0;
    while (i < Text.size()) {
        const char c = Text[i];
        if (IsSpace(c)) {
            ++i;
            continue;
        }
        const size_t start = i;
        std::string token;
        if (c == '(') {
            // A string, skipped whole.
            for (int depth = 0; i < Text.size(); ++i) {
                if (Text[i] == '\\')
                    ++i;
                else if (Text[i] == '(')
                    ++depth;
                else if (Text[i] == ')' && --depth == 0)
                    break;
            }
            ++i;
            token = "()";
        } else if (Text.compare(i, 2, "<<") == 0 || Text.compare(i, 2, ">>") == 0) {
            token = Text.substr(i, 2);
            i += 2;
        } else if (c == '<') {
            i = Text.find('>', i);
            i = i == std::string::npos ? Text.size() : i + 1;
            token = "<>";
        } else if (IsDelimiter(c) && c != '/') {
            token = std::string(1, c);
            ++i;
        } else {
            ++i;
            while (i < Text.size() && !IsSpace(Text[i]) && !IsDelimiter(Text[i]))
                ++i;
            token = Text.substr(start, i - start);
        }
        // For "/Parent 5 0 R", Visit receives 5, the start of "5", the position after R, and true.
        // An object number of 10 or more digits is ignored, which keeps stoi within int.
        if (token == "R" && number(tokens[1]) && number(tokens[2]) && tokens[1].size() < 10)
            Visit(std::stoi(tokens[1]), starts[1], i, tokens[0] == "/Parent");
        tokens[0] = std::move(tokens[1]);
        tokens[1] = std::move(tokens[2]);
        tokens[2] = std::move(token);
        starts[0] = starts[1];
        starts[1] = starts[2];
        starts[2] = start;
    }
}

std::set<int> TPageView::Closure(std::vector<int> Objects) const
{
    std::set<int> all;
    while (!Objects.empty()) {
        const int object = Objects.back();
        Objects.pop_back();
        // Numbers out of range, without an offset, or already seen are skipped, so cycles end. The
        // walk uses a stack, depth first.
        if (object <= 0 || object >= FSize || !FOffsets->Get(static_cast<uint64_t>(object)) ||
            !all.insert(object).second)
            continue;
        References(ObjectText(object), [&Objects](int Number, size_t, size_t, bool Parent) {
            // /Parent references are not followed, so a page does not pull in its tree and its
            // siblings.
            if (!Parent)
                Objects.push_back(Number);
        });
    }
    return all;
}

void TPageView::AddPages(int Node, int Depth)
{
    const std::string text = ObjectText(Node);
    const size_t kids = KeyAt(text, "/Kids");
    // A node without /Kids is taken as a page; its /Type is not checked.
    if (kids == std::string::npos) {
        FPages.Append(Node);
        return;
    }
    const size_t open = text.find('[', kids);
    const size_t close = text.find(']', open);
    // The kids lie between the first '[' after /Kids and the first ']' after that. A depth over 32
    // fails, which stops a tree that loops back on itself.
    if (open == std::string::npos || close == std::string::npos || Depth > 32)
        Fail();
    std::vector<int> children;
    References(text.substr(open + 1, close - open - 1),
               [&children](int Number, size_t, size_t, bool) { children.push_back(Number); });
    for (int child : children)
        AddPages(child, Depth + 1);
}

int64_t TPageView::Size() const
{
    struct stat status { };
    if (::fstat(FDescriptor, &status) != 0)
        Fail();
    return status.st_size;
}

void TPageView::ShowOnly(const std::vector<uint64_t>& Pages)
{
    // The file's end before the first call is remembered. Each call truncates back to it and
    // writes a fresh section, so repeated calls replace the shown pages instead of adding
    // sections.
    if (FShownAt < 0)
        FShownAt = Size();
    // A catalogue and a page tree of the pages shown, numbered after the file's objects.
    const int catalogue = FSize, tree = FSize + 1;
    std::vector<int> pages;
    std::string kids;
    for (uint64_t page : Pages) {
        pages.push_back(Page(page));
        kids += " " + std::to_string(pages.back()) + " 0 R";
    }
    const std::string catalogueText = std::to_string(catalogue) + " 0 obj\n<< /Type /Catalog /Pages " +
                                      std::to_string(tree) + " 0 R >>\nendobj\n";
    const std::string treeText = std::to_string(tree) + " 0 obj\n<< /Type /Pages /Count " +
                                 std::to_string(Pages.size()) + " /Kids [" + kids + " ] >>\nendobj\n";
    // After object 0, each object gets a one-entry subsection of its own, so the numbers need not
    // be contiguous. Object 12 at offset 1234 gives "12 1" followed by "0000001234 00000 n ".
    std::string section = catalogueText + treeText + "xref\n0 1\n0000000000 65535 f \n";
    char entry[48];
    const auto list = [&section, &entry](int Number, int64_t Offset) {
        std::snprintf(entry, sizeof entry, "%d 1\n%010lld 00000 n \n", Number,
                      static_cast<long long>(Offset));
        section += entry;
    };
    // Closure lists every object the pages reach, so the new table lists only what those pages
    // need.
    for (int number : Closure(pages))
        list(number, FOffsets->Get(static_cast<uint64_t>(number)));
    list(catalogue, FShownAt);
    list(tree, FShownAt + static_cast<int64_t>(catalogueText.size()));
    const int64_t xref = FShownAt + static_cast<int64_t>(catalogueText.size() + treeText.size());
    // The trailer carries no /Prev, so a reader takes this table alone and sees only the new
    // catalogue's pages.
    section += "trailer\n<< /Size " + std::to_string(tree + 1) + " /Root " + std::to_string(catalogue) +
               " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    // The file is truncated first, so a section from an earlier call that was longer leaves
    // nothing behind.
    if (::ftruncate(FDescriptor, FShownAt) != 0 ||
        ::pwrite(FDescriptor, section.data(), section.size(), static_cast<off_t>(FShownAt)) !=
                static_cast<ssize_t>(section.size()))
        Fail();
}

void TPageView::Extract(const std::vector<uint64_t>& Pages, const std::string& Trailer, int Descriptor) const
{
    std::vector<int> roots;
    for (uint64_t page : Pages)
        roots.push_back(Page(page));
    // References in Trailer, such as an information dictionary, are roots too, so they are copied
    // and can be renumbered in the new trailer.
    References(Trailer, [&roots](int Number, size_t, size_t, bool) { roots.push_back(Number); });
    const std::set<int> objects = Closure(roots);
    // Numbered from 1 in the order of their numbers; the catalogue and the page tree after them.
    std::map<int, int> numbers;
    // The new numbers run from 1 in the order of the old ones, because the set is sorted.
    for (int object : objects)
        numbers.emplace(object, static_cast<int>(numbers.size()) + 1);
    const int tree = static_cast<int>(numbers.size()) + 1, catalogue = tree + 1;
    const auto renumbered = [&numbers, tree](const std::string& Text) {
        std::string out;
        size_t done = 0;
        // A /Parent reference is pointed at the new flat tree, and a reference to an object that
        // was not copied becomes null. With 7 mapped to 2, "/Parent 3 0 R /Contents 7 0 R" becomes
        // "/Parent tree 0 R /Contents 2 0 R".
        References(Text, [&](int Number, size_t Begin, size_t End, bool Parent) {
            const auto found = numbers.find(Number);
            out += Text.substr(done, Begin - done);
            out += Parent                   ? std::to_string(tree) + " 0 R"
                   : found == numbers.end() ? std::string("null")
                                            : std::to_string(found->second) + " 0 R";
            done = End;
        });
        return out + Text.substr(done);
    };
    int64_t written = 0;
    std::vector<int64_t> offsets;
    // The data is written in sequence from offset 0 of Descriptor, and any short write fails.
    const auto put = [Descriptor, &written](const std::string& Data) {
        if (::pwrite(Descriptor, Data.data(), Data.size(), static_cast<off_t>(written)) !=
            static_cast<ssize_t>(Data.size()))
            Fail();
        written += static_cast<int64_t>(Data.size());
    };
    put("%PDF-1.7\n");
    for (const auto& [object, number] : numbers) {
        offsets.push_back(written);
        const std::string text = ObjectText(object);
        const size_t body = text.find("obj") + 3;
        // The old "n g obj" header is replaced by the new number, and the rest of the object's
        // text is renumbered.
        put(std::to_string(number) + " 0 obj" + renumbered(text.substr(body)));
        // ObjectText cut the text right at the keyword, so the object's offset plus the text's
        // length is where "stream" would begin.
        const int64_t keyword =
                FOffsets->Get(static_cast<uint64_t>(object)) + static_cast<int64_t>(text.size());
        const std::string after = Read(keyword, 8);
        if (after.compare(0, 6, "stream") == 0) {
            // The data as it is, of the length the dictionary gives.
            long long length = IntegerAfter(text, "/Length");
            // Given by another object, "n 0 R".
            std::smatch reference;
            const std::string afterKey = text.substr(KeyAt(text, "/Length") + 7, 40);
            // An indirect /Length ("n g R", with R ending the token) is read as the integer after
            // "obj" in that object.
            if (std::regex_search(afterKey, reference,
                                  std::regex("^\\s*(\\d+)\\s+\\d+\\s+R(?![^\\s/<>\\[\\]()])")))
                length = IntegerAfter(ObjectText(std::stoi(reference[1])), "obj");
            if (length < 0)
                Fail();
            int64_t data = keyword + 6;
            // The data starts after "stream" and its line end: 2 bytes for CR LF, 1 byte for LF or
            // a lone CR.
            data += after[6] == '\r' ? (after[7] == '\n' ? 2 : 1) : 1;
            put("stream\n");
            // The data is copied in 64 KiB pieces; reaching the end of the file before length
            // bytes fails.
            for (long long copied = 0; copied < length;) {
                const std::string part = Read(
                        data + copied, static_cast<size_t>(std::min<long long>(length - copied, 1 << 16)));
                if (part.empty())
                    Fail();
                put(part);
                copied += static_cast<long long>(part.size());
            }
            put("\nendstream");
        }
        put("\nendobj\n");
    }
    std::string kids;
    // The first Pages.size() roots are the pages, in the order given, so the new tree keeps that
    // order.
    for (size_t i = 0; i < Pages.size(); ++i)
        kids += " " + std::to_string(numbers.at(roots[i])) + " 0 R";
    offsets.push_back(written);
    put(std::to_string(tree) + " 0 obj\n<< /Type /Pages /Count " + std::to_string(Pages.size()) + " /Kids [" +
        kids + " ] >>\nendobj\n");
    offsets.push_back(written);
    put(std::to_string(catalogue) + " 0 obj\n<< /Type /Catalog /Pages " + std::to_string(tree) +
        " 0 R >>\nendobj\n");
    const int64_t xref = written;
    // The table is one subsection from 0, and its entries follow the map's ascending order with
    // the tree and catalogue after, so entry i belongs to object i.
    std::string table = "xref\n0 " + std::to_string(catalogue + 1) + "\n0000000000 65535 f \n";
    char entry[24];
    for (int64_t offset : offsets) {
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offset));
        table += entry;
    }
    // Trailer is put in as dictionary entries after /Size and /Root, with its references
    // renumbered.
    put(table + "trailer\n<< /Size " + std::to_string(catalogue + 1) + " /Root " + std::to_string(catalogue) +
        " 0 R" + renumbered(Trailer) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    // Anything the descriptor held past what was written here is cut off.
    if (::ftruncate(Descriptor, written) != 0)
        Fail();
}
