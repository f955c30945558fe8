#include "platform/sql/nestedextreme.h"

#include <algorithm>

#include "platform/sql/bareaggregate.h"
#include "platform/sql/sqltokens.h"
#include "platform/sql/sqlvalues.h"
#include "platform/sql/xbasetable.h"

namespace localsql {

namespace {

String Span(const String& Sql, const std::vector<TToken>& T, size_t First, size_t Last)
{
    return First < Last ? Sql.substr(T[First].Begin, T[Last - 1].End - T[First].Begin) : String();
}

bool IsFieldOf(const TOpenTable& Table, const String& Name)
{
    for (const TFieldInfo& field : Table.Fields)
        if (SameSqlName(field.Name, Name))
            return true;
    return false;
}

// Whether the subquery whose "(" is token Open stands for one value: not a table (after FROM, JOIN,
// AS of a WITH, or a comma of a FROM list) nor a set (after IN or EXISTS), where one row of NULL and
// none differ.
bool IsScalarPlace(const std::vector<TToken>& T, size_t Open)
{
    size_t before = Open - 1;
    for (const char* word : {"FROM", "JOIN", "AS", "IN", "EXISTS", "UNION", "INTERSECT", "EXCEPT", "ALL"})
        if (Is(T, before, word))
            return false;
    if (T[before].Value != ",")
        return true;
    // After a comma: the clause the comma is in.
    while (before > 0 && T[before].Depth >= T[Open].Depth) {
        --before;
        if (T[before].Depth == T[Open].Depth && (Is(T, before, "FROM") || Is(T, before, "JOIN")))
            return false;
        if (T[before].Depth == T[Open].Depth &&
            (Is(T, before, "SELECT") || Is(T, before, "WHERE") || Is(T, before, "ON") || Is(T, before, "BY")))
            return true;
    }
    return true;
}

// The subquery whose "(" is token Open, asked through the field's order; empty where it has not
// the shape. Close is left at its ")".
String AskedThroughOrder(const String& Sql, const std::vector<TToken>& T, size_t Open,
                         const std::vector<TOpenTable>& Tables, size_t& Close)
{
    const int depth = T[Open].Depth;
    if (Open == 0 || !IsScalarPlace(T, Open) || !Is(T, Open + 1, "SELECT") || !Is(T, Open + 2, "MIN") ||
        Open + 4 >= T.size() || T[Open + 3].Value != "(")
        return {};
    const size_t field = Open + 4;
    const bool qualified = field + 2 < T.size() && T[field + 1].Value == ".";
    const size_t fieldEnd = qualified ? field + 3 : field + 1;
    if (fieldEnd + 2 >= T.size() || T[field].Kind != TToken::Word || T[fieldEnd - 1].Kind != TToken::Word ||
        T[fieldEnd].Value != ")" || !Is(T, fieldEnd + 1, "FROM") || T[fieldEnd + 2].Kind != TToken::Word)
        return {};
    const size_t table = fieldEnd + 2;
    const TOpenTable* open = nullptr;
    for (const TOpenTable& candidate : Tables)
        if (SameSqlName(candidate.Alias, T[table].Value))
            open = &candidate;
    if (!open || !IsFieldOf(*open, T[fieldEnd - 1].Value))
        return {};
    // The table's alias, if it has one, and the condition up to the subquery's ")".
    size_t at = table + 1;
    if (Is(T, at, "AS"))
        ++at;
    String alias = T[table].Value;
    if (at < T.size() && T[at].Kind == TToken::Word && !Is(T, at, "WHERE")) {
        alias = T[at].Value;
        ++at;
    } else if (Is(T, at - 1, "AS")) {
        return {};
    }
    if (qualified && !SameSqlName(T[field].Value, alias))
        return {};
    size_t where = 0;
    if (Is(T, at, "WHERE"))
        where = at++;
    while (where && at < T.size() && T[at].Depth > depth) {
        if (T[at].Depth == depth + 1)
            for (const char* word : {"GROUP", "HAVING", "ORDER", "LIMIT", "UNION", "INTERSECT", "EXCEPT",
                                     "WINDOW", "FROM", "JOIN", ","})
                if (Is(T, at, word) || T[at].Value == word)
                    return {};
        ++at;
    }
    if (at >= T.size() || T[at].Value != ")" || T[at].Depth != depth)
        return {};
    Close = at;
    const String name = Span(Sql, T, field, fieldEnd);
    return "(SELECT " + name + " FROM " + Span(Sql, T, table, where ? where : at) + " WHERE " +
           (where ? "(" + Span(Sql, T, where + 1, at) + ") AND " : String()) + name +
           " IS NOT NULL ORDER BY " + name + " LIMIT 1)";
}

// Text that takes the place of Sql's bytes Begin .. End - 1 (none, where it is put in).
struct TEdit {
    size_t Begin = 0, End = 0;
    String Text;
};

// Whether the result column of tokens First .. Last - 1 is given a name: with AS, or a name after a
// parenthesis. (A name after anything else is taken for none: the AS then put in does not compile,
// and the statement is run as written.)
bool IsNamed(const std::vector<TToken>& T, size_t First, size_t Last)
{
    return Last - First >= 2 && T[Last - 1].Kind == TToken::Word &&
           (Is(T, Last - 2, "AS") ||
            (T[Last - 2].Value == ")" && !Is(T, Last - 1, "ISNULL") && !Is(T, Last - 1, "NOTNULL")));
}

}  // namespace

String NestedMinimaFromOrders(const String& Sql, const std::vector<TOpenTable>& Tables)
{
    std::vector<TToken> t;
    if (!Tokens(Sql, t))
        return Sql;
    // The subqueries asked otherwise, and the result columns that hold one.
    std::vector<TEdit> edits;
    for (size_t i = 1; i < t.size(); ++i) {
        size_t close = 0;
        if (t[i].Value != "(")
            continue;
        String asked = AskedThroughOrder(Sql, t, i, Tables, close);
        if (asked.empty())
            continue;
        edits.push_back({t[i].Begin, t[close].End, std::move(asked)});
        i = close;
    }
    if (edits.empty())
        return Sql;
    // A column of a result is named by its text as written, unless it is given a name.
    for (size_t i = 0; i < t.size(); ++i) {
        if (!Is(t, i, "SELECT"))
            continue;
        const int depth = t[i].Depth;
        size_t first = Is(t, i + 1, "DISTINCT") || Is(t, i + 1, "ALL") ? i + 2 : i + 1;
        for (size_t last = first; first < t.size(); ++last) {
            const bool ends = last == t.size() || t[last].Depth < depth ||
                              (t[last].Depth == depth &&
                               (t[last].Value == "," || t[last].Value == ";" || Is(t, last, "FROM") ||
                                Is(t, last, "UNION") || Is(t, last, "EXCEPT") || Is(t, last, "INTERSECT")));
            if (!ends)
                continue;
            const bool changed = std::any_of(edits.begin(), edits.end(), [&](const TEdit& Edit) {
                return Edit.Begin < Edit.End && Edit.Begin >= t[first].Begin && Edit.End <= t[last - 1].End;
            });
            if (first < last && changed && !IsNamed(t, first, last))
                edits.push_back(
                        {t[last - 1].End, t[last - 1].End, " AS " + QuotedName(Span(Sql, t, first, last))});
            if (last == t.size() || t[last].Value != ",")
                break;
            first = last + 1;
        }
    }
    std::sort(edits.begin(), edits.end(), [](const TEdit& A, const TEdit& B) { return A.Begin < B.Begin; });
    String out;
    size_t copied = 0;
    for (const TEdit& edit : edits) {
        if (edit.Begin < copied)
            continue;  // inside a subquery asked otherwise, whose text is new
        out += Sql.substr(copied, edit.Begin - copied) + edit.Text;
        copied = edit.End;
    }
    return out + Sql.substr(copied);
}

}  // namespace localsql
