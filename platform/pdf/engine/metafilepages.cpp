/*
 * Reads a PDF through its file descriptor using pread only, so the file offset is never used or
 * moved. The constructor finds the last startxref in the final 1024 bytes, loads the classic
 * cross-reference table into FOffsets, follows the trailer's /Root to its /Pages, and walks the
 * page tree so that FPages lists leaf pages in order. ShowOnly then follows references outward
 * from a run of those pages. It cuts the file back to its original end and writes a new
 * cross-reference section and trailer there. Any failure throws std::runtime_error through Fail,
 * so a constructed object always has a usable table and page list.
 */
#include "platform/pdf/engine/metafilepages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <set>
#include <stdexcept>

namespace {

void Fail() { throw std::runtime_error("The metafiles' pages cannot be read back"); }

bool IsDelimiter(char C) { return std::strchr("()<>[]{}/%", C) != nullptr; }

// A NUL byte counts as white space, as PDF syntax treats it.
bool IsSpace(char C) { return C == ' ' || C == '\n' || C == '\r' || C == '\t' || C == '\f' || C == '\0'; }

// The integer after Key in Text (a key's direct value, or a reference's number); -1 when none.
long long IntegerAfter(const std::string& Text, const std::string& Key)
{
    const size_t at = Text.find(Key);
    if (at == std::string::npos)
        return -1;
    size_t i = at + Key.size();
    while (i < Text.size() && IsSpace(Text[i]))
        ++i;
    if (i >= Text.size() || !std::isdigit(static_cast<unsigned char>(Text[i])))
        return -1;
    // Takes at most 19 characters, enough for any offset, and stoll stops at the first non-digit:
    // "startxref\n1234\n%%EOF" gives 1234.
    return std::stoll(Text.substr(i, 19));
}

}  // namespace

TMetafilePages::TMetafilePages(int Descriptor) : FDescriptor(Descriptor)
{
    struct stat status { };
    if (::fstat(FDescriptor, &status) != 0)
        Fail();
    FEnd = status.st_size;
    // Read returns fewer bytes when the file is shorter: for a 500-byte file this reads from
    // offset 0 and gets all 500 bytes.
    const std::string tail = Read(std::max<int64_t>(0, FEnd - 1024), 1024);
    const size_t startxref = tail.rfind("startxref");
    if (startxref == std::string::npos)
        Fail();
    FXref = IntegerAfter(tail.substr(startxref), "startxref");
    // The table's offset must point inside the file.
    if (FXref <= 0 || FXref >= FEnd)
        Fail();
    // The table: subsections of a first number and a count, then 20-byte entries.
    const std::string table = Read(FXref, static_cast<size_t>(FEnd - FXref));
    // Skips the blanks after the four-character keyword; the keyword itself is checked on the next
    // line.
    size_t at = table.find_first_not_of(" \r\n", 4);
    if (table.compare(0, 4, "xref") != 0)
        Fail();
    while (at < table.size() && std::isdigit(static_cast<unsigned char>(table[at]))) {
        char* end = nullptr;
        const long first = std::strtol(table.c_str() + at, &end, 10);
        const long count = std::strtol(end, &end, 10);
        // strtol has moved end past both numbers; at follows it so the next scan starts after the
        // count.
        at = static_cast<size_t>(end - table.c_str());
        at = table.find_first_not_of(" \r\n", at);
        // Each entry is 20 bytes, so first 0 with count 3 needs 60 bytes from at.
        if (first < 0 || count < 0 || at == std::string::npos ||
            at + static_cast<size_t>(count) * 20 > table.size())
            Fail();
        for (long i = 0; i < count; ++i, at += 20)
            if (table[at + 17] == 'n')
                FOffsets.Set(static_cast<uint64_t>(first + i), std::stoll(table.substr(at, 10)));
        // FSize ends up one past the highest object number any subsection covers.
        FSize = std::max(FSize, static_cast<int>(first + count));
        at = table.find_first_not_of(" \r\n", at);
    }
    const size_t trailer = table.find("trailer", at == std::string::npos ? 0 : at);
    if (trailer == std::string::npos)
        Fail();
    FRoot = static_cast<int>(IntegerAfter(table.substr(trailer), "/Root"));
    // ObjectText gives an empty text for an unknown number, so IntegerAfter returns -1 and the
    // next check fails.
    const long long pages = FRoot > 0 ? IntegerAfter(ObjectText(FRoot), "/Pages") : -1;
    if (pages <= 0)
        Fail();
    AddPages(static_cast<int>(pages), 0);
}

std::string TMetafilePages::Read(int64_t Offset, size_t Size) const
{
    std::string data(Size, '\0');
    size_t done = 0;
    while (done < Size) {
        const ssize_t n =
                ::pread(FDescriptor, data.data() + done, Size - done, static_cast<off_t>(Offset) + done);
        if (n < 0)
            Fail();
        // A zero-byte read means end of file, so the result can be shorter than Size; callers
        // treat empty as nothing left.
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    data.resize(done);
    return data;
}

std::string TMetafilePages::ObjectText(int Number) const
{
    // Numbers outside 1 to FSize - 1, and numbers with no in-use entry, give an empty text.
    const int64_t offset = Number > 0 && Number < FSize ? FOffsets.Get(static_cast<uint64_t>(Number)) : 0;
    if (offset <= 0)
        return std::string();
    std::string text;
    for (size_t searched = 0;;) {
        // Reads the object in 4096-byte chunks until an ending keyword turns up. Reaching end of
        // file first throws.
        const std::string more = Read(offset + static_cast<int64_t>(text.size()), 4096);
        if (more.empty())
            Fail();
        text += more;
        // The keyword ending the object's own text, a whole word.
        for (size_t at = searched; at < text.size(); ++at) {
            for (const char* keyword : {"stream", "endobj"}) {
                const size_t length = std::strlen(keyword);
                // The keyword must follow white space or '>' (as in ">>stream") and be followed by
                // white space or a delimiter. If the next byte has not been read yet, the match
                // waits for the next chunk.
                if (text.compare(at, length, keyword) == 0 && at > 0 &&
                    (IsSpace(text[at - 1]) || text[at - 1] == '>') && at + length < text.size() &&
                    (IsSpace(text[at + length]) || IsDelimiter(text[at + length]))) {
                    text.resize(at);
                    return text;
                }
            }
        }
        // The next pass rescans the last 8 bytes, so a keyword split across two chunks is still
        // found.
        searched = text.size() > 8 ? text.size() - 8 : 0;
    }
}

void TMetafilePages::References(const std::string& Text, std::vector<int>& Numbers)
{
    // The last tokens: a reference is two numbers and R; a page's parent is not followed.
    std::string tokens[3];
    size_t i = 0;
    while (i < Text.size()) {
        const char c = Text[i];
        if (IsSpace(c)) {
            ++i;
            continue;
        }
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
            const size_t start = i++;
            while (i < Text.size() && !IsSpace(Text[i]) && !IsDelimiter(Text[i]))
                ++i;
            token = Text.substr(start, i - start);
        }
        if (token == "R" && !tokens[1].empty() && !tokens[2].empty() &&
            tokens[1].find_first_not_of("0123456789") == std::string::npos &&
            tokens[2].find_first_not_of("0123456789") == std::string::npos && tokens[0] != "/Parent")
            Numbers.push_back(std::stoi(tokens[1]));
        tokens[0] = tokens[1];
        tokens[1] = tokens[2];
        tokens[2] = token;
    }
}

void TMetafilePages::AddPages(int Node, int Depth)
{
    const std::string text = ObjectText(Node);
    const size_t kids = text.find("/Kids");
    if (kids == std::string::npos) {
        FPages.Append(Node);
        return;
    }
    const size_t open = text.find('[', kids);
    const size_t close = text.find(']', open);
    // More than 32 levels of page-tree nesting throws, which bounds the recursion.
    if (open == std::string::npos || close == std::string::npos || Depth > 32)
        Fail();
    std::vector<int> children;
    References(text.substr(open + 1, close - open - 1), children);
    for (int child : children)
        AddPages(child, Depth + 1);
}

void TMetafilePages::ShowOnly(uint64_t First, uint64_t Count)
{
    // The catalogue is listed but marked as already seen, so its own references are never
    // followed.
    std::set<int> shown = {FRoot};
    std::vector<int> next;
    // The range is clipped to the page count: with 500 pages, First 400 and Count 300 give pages
    // 400 to 499.
    for (uint64_t i = First; i < std::min(this->Count(), First + Count); ++i)
        next.push_back(Page(i));
    while (!next.empty()) {
        const int number = next.back();
        next.pop_back();
        // Already-seen or out-of-range numbers are skipped, so reference cycles end.
        if (number <= 0 || number >= FSize || !shown.insert(number).second)
            continue;
        References(ObjectText(number), next);
    }
    std::string section = "xref\n0 1\n0000000000 65535 f \n";
    char entry[48];
    // std::set iterates in ascending order, and each object gets a one-entry subsection of its
    // own.
    for (int number : shown) {
        const int64_t offset = FOffsets.Get(static_cast<uint64_t>(number));
        if (offset <= 0)
            continue;
        std::snprintf(entry, sizeof entry, "%d 1\n%010lld 00000 n \n", number,
                      static_cast<long long>(offset));
        section += entry;
    }
    // /Size is one past the highest listed number, and startxref points at FEnd, where this
    // section is written.
    section += "trailer\n<< /Size " + std::to_string(*shown.rbegin() + 1) + " /Root " +
               std::to_string(FRoot) + " 0 R >>\nstartxref\n" + std::to_string(FEnd) + "\n%%EOF\n";
    // Truncating to FEnd first drops any section an earlier call appended, so only the newest
    // section follows the original end. A short write throws.
    if (::ftruncate(FDescriptor, FEnd) != 0 ||
        ::pwrite(FDescriptor, section.data(), section.size(), static_cast<off_t>(FEnd)) !=
                static_cast<ssize_t>(section.size()))
        Fail();
}
