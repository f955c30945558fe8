#include "platform/sql/nullsorder.h"

#include "platform/rtl/strutils.h"
#include "platform/sql/bareaggregate.h"
#include "platform/sql/sqltokens.h"
#include "platform/sql/xbasetable.h"

namespace localsql {

namespace {

// The text of tokens First .. Last - 1 as the statement writes them.
String Span(const String& Sql, const std::vector<TToken>& T, size_t First, size_t Last)
{
    return First < Last ? Sql.substr(T[First].Begin, T[Last - 1].End - T[First].Begin) : String();
}

bool IsWholeNumber(const std::vector<TToken>& T, size_t At)
{
    return At < T.size() && T[At].Kind == TToken::Other && !T[At].Value.empty() &&
           T[At].Value.find_first_not_of("0123456789") == String::npos && T[At].Value.size() < 10;
}

// Whether the result list (tokens 1 .. From - 1) reads each row alone and names its columns apart, so
// that the rows of two walks, one after the other, are the statement's and a query over them keeps
// its columns' names: no DISTINCT, aggregate or window; each column "*" alone, a field, an
// expression ending in a parenthesis, or one named with AS; no two of one name.
bool ListReadsRowsAlone(const String& Sql, const std::vector<TToken>& T, size_t From)
{
    if (Is(T, 1, "DISTINCT"))
        return false;
    for (size_t i = 1; i < From; ++i) {
        for (const char* word : {"COUNT", "MIN", "MAX", "SUM", "TOTAL", "AVG", "GROUP_CONCAT", "OVER"})
            if (Is(T, i, word))
                return false;
    }
    std::vector<String> names;
    for (size_t first = Is(T, 1, "ALL") ? 2 : 1; first < From;) {
        size_t last = first;
        while (last < From && !(T[last].Depth == 0 && T[last].Value == ","))
            ++last;
        const size_t count = last - first;
        String name;
        if (count >= 3 && Is(T, last - 2, "AS") && T[last - 1].Kind == TToken::Word)
            name = T[last - 1].Value;
        else if ((count == 1 && T[first].Kind == TToken::Word) ||
                 (count == 3 && T[first].Kind == TToken::Word && T[first + 1].Value == "." &&
                  T[last - 1].Kind == TToken::Word))
            name = T[last - 1].Value;
        else if (count > 1 && T[last - 1].Value == ")")
            name = Span(Sql, T, first, last);
        else if (!(count == 1 && T[first].Value == "*" && From == 2))
            return false;
        for (const String& other : names)
            if (SameSqlName(other, name))
                return false;
        names.push_back(name);
        first = last + 1;
    }
    return true;
}

}  // namespace

String NullsPlacedForTags(const String& Sql, const std::vector<TOpenTable>& Tables)
{
    std::vector<TToken> t;
    if (!Tokens(Sql, t) || !Is(t, 0, "SELECT"))
        return Sql;
    size_t from = 1, order = 0, where = 0;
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
        if (Is(t, i, "WHERE"))
            where = i;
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
    if (!info)
        return Sql;
    size_t nulls = field + 1;
    const bool descending = Is(t, nulls, "DESC");
    if (Is(t, nulls, "ASC") || descending)
        ++nulls;
    if (!Is(t, nulls, "NULLS") || !(Is(t, nulls + 1, "FIRST") || Is(t, nulls + 1, "LAST")))
        return Sql;
    // Ties may go by record number.
    size_t after = nulls + 2;
    const size_t tie = after;
    if (after + 1 < t.size() && t[after].Value == "," && Is(t, after + 1, "rowid"))
        after += Is(t, after + 2, "ASC") || Is(t, after + 2, "DESC") ? 3 : 2;
    if (!(after == t.size() || Is(t, after, "LIMIT") || t[after].Value == ";"))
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
    // A character field is never NULL: the placing changes nothing.
    if (info->Type == 'C')
        return Sql.substr(0, t[nulls].Begin) + Sql.substr(t[nulls + 1].End);
    // SQLite's default places NULL first ascending and last descending, an order it hands the table.
    if (!Is(t, nulls + 1, descending ? "FIRST" : "LAST"))
        return Sql;
    // Else two walks of the field's order, the values' and the blanks', one after the other, each
    // taking at most the rows the LIMIT and OFFSET may need.
    size_t end = after;
    String inner, outer;
    if (Is(t, end, "LIMIT")) {
        if (!IsWholeNumber(t, end + 1))
            return Sql;
        const Int64 limit = Int64(StrToInt(t[end + 1].Value));
        Int64 offset = 0;
        end += 2;
        if (Is(t, end, "OFFSET")) {
            if (!IsWholeNumber(t, end + 1))
                return Sql;
            offset = Int64(StrToInt(t[end + 1].Value));
            end += 2;
        }
        inner = " LIMIT " + IntToStr(limit + offset);
        outer = " LIMIT " + IntToStr(limit) + " OFFSET " + IntToStr(offset);
    }
    if (end < t.size() && t[end].Value == ";")
        ++end;
    if (end != t.size() || !ListReadsRowsAlone(Sql, t, from))
        return Sql;
    const String head = Span(Sql, t, 0, table + 1) + " WHERE " +
                        (where ? "(" + Span(Sql, t, where + 1, order - 2) + ") AND " : String());
    const String fieldName = Span(Sql, t, order, field + 1), ties = Span(Sql, t, tie + 1, after);
    const String values = "SELECT * FROM (" + head + fieldName + " IS NOT NULL ORDER BY " +
                          Span(Sql, t, order, nulls) + (ties.empty() ? "" : ", " + ties) + inner + ")";
    const String blanks = "SELECT * FROM (" + head + fieldName + " IS NULL" +
                          (ties.empty() ? "" : " ORDER BY " + ties) + inner + ")";
    return (descending ? blanks + " UNION ALL " + values : values + " UNION ALL " + blanks) + outer;
}

}  // namespace localsql
