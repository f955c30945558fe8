#include "platform/sql/nullsorder.h"

#include <cstring>

#include "platform/sql/bareaggregate.h"
#include "platform/sql/xbasetable.h"

namespace localsql {

namespace {

struct TToken {
    enum TKind { Word, Text, Other } Kind = Other;
    String Value;  // a word as it names something (without its quotes), else the token's text
    size_t Begin = 0, End = 0;
    int Depth = 0;  // of parentheses around it
};

bool IsWordByte(char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_' ||
           (static_cast<unsigned char>(C) & 0x80);
}

// The statement's tokens; false for a text with a comment or a quote left open, which is left alone.
bool Tokens(const String& Sql, std::vector<TToken>& Out)
{
    int depth = 0;
    for (size_t i = 0; i < Sql.size();) {
        const char c = Sql[i];
        if (std::strchr(" \t\r\n\f", c)) {
            ++i;
            continue;
        }
        if ((c == '-' && i + 1 < Sql.size() && Sql[i + 1] == '-') ||
            (c == '/' && i + 1 < Sql.size() && Sql[i + 1] == '*'))
            return false;
        TToken token;
        token.Begin = i;
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            // A doubled quote stands for the quote itself.
            size_t end = i + 1;
            for (;; end += 2) {
                end = Sql.find(close, end);
                if (end == String::npos)
                    return false;
                if (close == ']' || end + 1 >= Sql.size() || Sql[end + 1] != close)
                    break;
            }
            token.Kind = c == '\'' ? TToken::Text : TToken::Word;
            token.Value = Sql.substr(i + 1, end - i - 1);
            i = end + 1;
        } else if (IsWordByte(c)) {
            size_t end = i;
            while (end < Sql.size() && IsWordByte(Sql[end]))
                ++end;
            token.Kind = c >= '0' && c <= '9' ? TToken::Other : TToken::Word;
            token.Value = Sql.substr(i, end - i);
            i = end;
        } else {
            token.Value = String(1, c);
            ++i;
        }
        token.End = i;
        if (c == ')')
            --depth;
        token.Depth = depth;
        if (c == '(')
            ++depth;
        Out.push_back(token);
    }
    return depth == 0;
}

bool Is(const std::vector<TToken>& T, size_t At, const char* Word)
{
    return At < T.size() && T[At].Kind != TToken::Text && SameSqlName(T[At].Value, Word);
}

}  // namespace

String WithoutNeedlessNullsPlacing(const String& Sql, const std::vector<TOpenTable>& Tables)
{
    std::vector<TToken> t;
    if (!Tokens(Sql, t) || !Is(t, 0, "SELECT"))
        return Sql;
    size_t from = 1, order = 0;
    while (from < t.size() && !(t[from].Depth == 0 && Is(t, from, "FROM")))
        ++from;
    const size_t table = from + 1;
    if (table >= t.size() || t[table].Kind != TToken::Word ||
        !(Is(t, table + 1, "WHERE") || Is(t, table + 1, "ORDER")))
        return Sql;
    // One table, one query: no compound, grouping, window or second statement.
    for (size_t i = table + 1; i < t.size(); ++i) {
        if (t[i].Depth > 0)
            continue;
        for (const char* word : {"UNION", "INTERSECT", "EXCEPT", "GROUP", "HAVING", "WINDOW"})
            if (Is(t, i, word))
                return Sql;
        if (t[i].Value == ";" && i + 1 < t.size())
            return Sql;
        if (Is(t, i, "ORDER") && Is(t, i + 1, "BY"))
            order = i + 2;
    }
    if (order == 0)
        return Sql;
    const TOpenTable* open = nullptr;
    for (const TOpenTable& candidate : Tables)
        if (SameSqlName(candidate.Alias, t[table].Value))
            open = &candidate;
    size_t field = order;
    if (Is(t, field + 1, ".") && open && SameSqlName(t[field].Value, open->Alias))
        field += 2;
    const TFieldInfo* info = nullptr;
    for (size_t i = 0; open && i < open->Fields.size() && field < t.size(); ++i)
        if (t[field].Kind == TToken::Word && SameSqlName(open->Fields[i].Name, t[field].Value))
            info = &open->Fields[i];
    if (!info || info->Type != 'C')
        return Sql;
    size_t nulls = field + 1;
    if (Is(t, nulls, "ASC") || Is(t, nulls, "DESC"))
        ++nulls;
    const size_t after = nulls + 2;
    if (!Is(t, nulls, "NULLS") || !(Is(t, nulls + 1, "FIRST") || Is(t, nulls + 1, "LAST")) ||
        !(after == t.size() || Is(t, after, "LIMIT") || t[after].Value == ";"))
        return Sql;
    // The order names the field, not a result column named so: the list names the field only as a
    // column of its own.
    for (size_t i = 1; i < from; ++i) {
        if (t[i].Depth > 0 || t[i].Kind != TToken::Word || !SameSqlName(t[i].Value, info->Name))
            continue;
        const bool qualified = t[i - 1].Value == "." && i >= 2 && SameSqlName(t[i - 2].Value, open->Alias);
        const bool alone = qualified || t[i - 1].Value == "," || Is(t, i - 1, "SELECT") ||
                           Is(t, i - 1, "DISTINCT") || Is(t, i - 1, "ALL");
        if (!alone || !(t[i + 1].Value == "," || i + 1 == from))
            return Sql;
    }
    return Sql.substr(0, t[nulls].Begin) + Sql.substr(t[nulls + 1].End);
}

}  // namespace localsql
