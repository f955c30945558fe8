#include "platform/richedit/rtfrowsahead.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace rtf {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Words that put something in the text where they stand: outside a table paragraph they
// would end the table. (In order, to be searched.)
bool IsContentWord(std::string_view Word)
{
    static constexpr std::array<std::string_view, 30> words {
            "bullet",  "cell",    "chdate",  "chdpa",  "chdpl",     "chpgn",   "chtime",    "emdash",
            "emspace", "endash",  "enspace", "field",  "ldblquote", "line",    "lquote",    "nestcell",
            "nestrow", "object",  "page",    "par",    "pict",      "qmspace", "rdblquote", "rquote",
            "sect",    "sectnum", "shp",     "shpgrp", "tab",       "u"};
    static_assert(std::is_sorted(words.begin(), words.end()));
    return std::binary_search(words.begin(), words.end(), Word);
}

// Where the group whose brace stands at Start ends (after its closing brace); -1 when the
// data ends inside it or binary data stands in it.
qsizetype GroupEnd(QByteArrayView Data, qsizetype Start)
{
    int depth = 0;
    for (qsizetype at = Start; at < Data.size(); ++at) {
        const char c = Data[at];
        if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            return at + 1;
        else if (c == '\\' && Data.sliced(at + 1).startsWith("bin"))
            return -1;
        else if (c == '\\')
            ++at;  // the character after it is no brace
    }
    return -1;
}

// The reading of the data after From, as far as it tells which paragraphs are in the table.
class RowCount {
public:
    RowCount(QByteArrayView Data, const std::vector<TableGroup>& Groups) : FData(Data)
    {
        for (const TableGroup& group : Groups)
            FGroups.push_back({group.InTable, group.RowDefined ? 0 : -1, std::max<size_t>(group.Count, 1)});
    }

    int From(qsizetype At)
    {
        while (!FGroups.empty() && At < FData.size() && Step(At))
            ;
        return FRows;
    }

private:
    // Reads what stands at At and moves past it; false where the count ends.
    bool Step(qsizetype& At)
    {
        const char c = FData[At];
        if (c == '{') {
            // A group that the document keeps as it is or leaves out holds nothing of the
            // table's paragraphs; outside them it is kept in the text.
            if (FData.sliced(At + 1).startsWith("\\*")) {
                At = InTable() ? GroupEnd(FData, At) : -1;
                return At >= 0;
            }
            Open();
            ++At;
            return true;
        }
        if (c == '}') {
            ++At;
            return Close();
        }
        if (c == '\\')
            return ControlWord(At);
        if (c == '\r' || c == '\n') {
            ++At;
            return true;
        }
        // Text, taken in one run.
        if (!InTable())
            return false;
        while (At < FData.size() && FData[At] != '{' && FData[At] != '}' && FData[At] != '\\')
            ++At;
        return true;
    }

    bool ControlWord(qsizetype& At)
    {
        const qsizetype start = ++At;
        if (At >= FData.size())
            return false;
        if (!IsLetter(FData[At])) {
            ++At;
            if (FData[start] == '\'')
                At += 2;
            return FData[start] == '*' || InTable();
        }
        while (At < FData.size() && IsLetter(FData[At]))
            ++At;
        const std::string_view word(FData.data() + start, static_cast<size_t>(At - start));
        if (At < FData.size() && FData[At] == '-')
            ++At;
        long long parameter = 0;
        while (At < FData.size() && FData[At] >= '0' && FData[At] <= '9')
            parameter = std::min<long long>(parameter * 10 + (FData[At++] - '0'), 1 << 20);
        if (At < FData.size() && FData[At] == ' ')
            ++At;
        if (word == "row")
            ++FRows;  // (a row defined before it defines none after it)
        else if (word == "cellx")
            Own().DefinedAt = FRows;
        else if (word == "intbl")
            Own().InTable = true;
        else if (word == "itap")
            Own().InTable = parameter > 0;
        else if (word == "pard")
            Own().InTable = false;
        else if (word == "bin")
            return false;
        else if (IsContentWord(word))
            return InTable();
        return true;
    }

    // Whether what comes now is in the table: text and marks elsewhere end it.
    bool InTable() const { return FGroups.back().InTable || FGroups.back().DefinedAt == FRows; }

    void Open() { ++FGroups.back().Count; }

    // A group closes: its paragraphs are again those of the group around it. False when
    // the data's outermost group closes.
    bool Close()
    {
        if (--FGroups.back().Count > 0)
            return true;
        FGroups.pop_back();
        return !FGroups.empty();
    }

    // Groups alike as the count reads them. DefinedAt: the rows counted when a row was
    // defined in them (-1: none).
    struct Group {
        bool InTable = false;
        int DefinedAt = -1;
        size_t Count = 1;
    };

    // The innermost group, to change: its own entry.
    Group& Own()
    {
        if (FGroups.back().Count > 1) {
            --FGroups.back().Count;
            FGroups.push_back({FGroups.back().InTable, FGroups.back().DefinedAt, 1});
        }
        return FGroups.back();
    }

    QByteArrayView FData;
    std::vector<Group> FGroups;
    int FRows = 0;
};

}  // namespace

int OuterRowsAhead(QByteArrayView Data, qsizetype From, const std::vector<TableGroup>& Groups)
{
    return RowCount(Data, Groups).From(From);
}

}  // namespace rtf
