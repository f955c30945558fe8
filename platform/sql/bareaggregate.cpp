#include "platform/sql/bareaggregate.h"

#include <sqlite3.h>

#include <cctype>
#include <cstring>

#include "platform/rtl/strutils.h"

namespace localsql {

namespace {

// A reader of the statement's text, token by token, in SQLite's terms.
class TTokens {
public:
    explicit TTokens(const String& Text) : FText(Text) { }

    size_t Position() const { return FAt; }
    bool AtEnd()
    {
        SkipBlanks();
        return FAt == FText.size();
    }
    // Whether the next token is Word (a keyword, in any case), taking it if so.
    bool Take(std::string_view Word)
    {
        SkipBlanks();
        const size_t length = Word.size();
        if (FText.size() - FAt < length)
            return false;
        for (size_t i = 0; i < length; ++i)
            if (AsciiUpper(FText[FAt + i]) != Word[i])
                return false;
        if (IsWordChar(Word[0]) && FAt + length < FText.size() && IsWordChar(FText[FAt + length]))
            return false;
        FAt += length;
        return true;
    }
    // A name: a word that is no keyword, or a name in double quotes.
    bool TakeName(String& Name)
    {
        SkipBlanks();
        if (FAt < FText.size() && FText[FAt] == '"') {
            Name.clear();
            for (size_t i = FAt + 1; i < FText.size(); ++i) {
                if (FText[i] != '"') {
                    Name += FText[i];
                } else if (i + 1 < FText.size() && FText[i + 1] == '"') {
                    Name += '"';
                    ++i;
                } else {
                    FAt = i + 1;
                    return !Name.empty();
                }
            }
            return false;
        }
        size_t end = FAt;
        while (end < FText.size() && IsWordChar(FText[end]))
            ++end;
        if (end == FAt || (FText[FAt] >= '0' && FText[FAt] <= '9') ||
            sqlite3_keyword_check(FText.data() + FAt, int(end - FAt)))
            return false;
        Name = FText.substr(FAt, end - FAt);
        FAt = end;
        return true;
    }

private:
    // Only plain ASCII words: a name with other characters is left to SQLite.
    static bool IsWordChar(char C)
    {
        return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_';
    }
    static char AsciiUpper(char C) { return C >= 'a' && C <= 'z' ? char(C - 'a' + 'A') : C; }
    void SkipBlanks()
    {
        while (FAt < FText.size() && (FText[FAt] == ' ' || FText[FAt] == '\t' || FText[FAt] == '\n' ||
                                      FText[FAt] == '\f' || FText[FAt] == '\r'))
            ++FAt;
    }

    const String& FText;
    size_t FAt = 0;
};

bool IsWordByte(char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; }

// Whether a condition's parentheses pair up outside quoted texts and names, with no comment in it:
// in parentheses it is then the one expression it is in the statement.
bool PairsUp(const String& Condition)
{
    int depth = 0;
    for (size_t i = 0; i < Condition.size(); ++i) {
        const char c = Condition[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            // A doubled quote reads as two quoted runs side by side.
            const size_t end = Condition.find(c == '[' ? ']' : c, i + 1);
            if (end == String::npos)
                return false;
            i = end;
        } else if ((c == '-' || c == '/') && i + 1 < Condition.size() &&
                   Condition[i + 1] == (c == '-' ? '-' : '*')) {
            return false;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth < 0) {
            return false;
        }
    }
    return depth == 0;
}

// Where the tail of a statement begins that changes nothing of a one-row aggregate's answer: an
// ORDER BY of its first column, comments and a closing ';', in any mix, up to the end. Text holds
// the statement from its condition (or its FROM clause's end) on; npos when no such tail ends it.
size_t NeutralTail(const String& Text)
{
    int depth = 0;
    size_t i = 0;
    for (; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            const size_t end = Text.find(c == '[' ? ']' : c, i + 1);
            if (end == String::npos)
                return String::npos;
            i = end;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && (c == ';' || ((c == '-' || c == '/') && i + 1 < Text.size() &&
                                               Text[i + 1] == (c == '-' ? '-' : '*')))) {
            break;
        } else if (depth == 0 && (c == 'O' || c == 'o') && (i == 0 || !IsWordByte(Text[i - 1]))) {
            const String from = Text.substr(i);
            if (TTokens(from).Take("ORDER"))
                break;
        }
    }
    // What follows must be the neutral tail alone.
    const String tail = Text.substr(i);
    size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < tail.size() && std::isspace(static_cast<unsigned char>(tail[at])))
            ++at;
    };
    bool ordered = false;
    for (skipBlanks(); at < tail.size(); skipBlanks()) {
        if (tail.compare(at, 2, "--") == 0) {
            const size_t end = tail.find('\n', at);
            at = end == String::npos ? tail.size() : end + 1;
        } else if (tail.compare(at, 2, "/*") == 0) {
            const size_t end = tail.find("*/", at + 2);
            at = end == String::npos ? tail.size() : end + 2;
        } else if (tail[at] == ';') {
            ++at;
        } else {
            const String from = tail.substr(at);
            TTokens order(from);
            if (ordered || !order.Take("ORDER") || !order.Take("BY") || !order.Take("1"))
                return String::npos;
            ordered = true;
            at += order.Position();
        }
    }
    return i;
}
}  // namespace

bool IsBareAggregate(const String& Sql, TBareAggregate& Aggregate)
{
    TTokens tokens(Sql);
    if (!tokens.Take("SELECT") || tokens.AtEnd())
        return false;
    const size_t first = tokens.Position();
    Aggregate.Field.clear();
    if (tokens.Take("COUNT")) {
        Aggregate.Kind = TBareAggregate::Count;
        if (!tokens.Take("(") || !(tokens.Take("*") || tokens.TakeName(Aggregate.Field)) || !tokens.Take(")"))
            return false;
    } else if (const bool minimum = tokens.Take("MIN"); minimum || tokens.Take("MAX")) {
        Aggregate.Kind = minimum ? TBareAggregate::Minimum : TBareAggregate::Maximum;
        if (!tokens.Take("(") || !tokens.TakeName(Aggregate.Field) || !tokens.Take(")"))
            return false;
    } else {
        return false;
    }
    const size_t last = tokens.Position();
    if (!tokens.Take("FROM") || !tokens.TakeName(Aggregate.Table))
        return false;
    Aggregate.Column = Sql.substr(first, last - first);
    Aggregate.Where.clear();
    const bool where =
            (Aggregate.Kind != TBareAggregate::Count || !Aggregate.Field.empty()) && tokens.Take("WHERE");
    const String rest = Sql.substr(tokens.Position());
    const size_t tail = NeutralTail(rest);
    if (tail == String::npos)
        return false;
    if (!where)
        return Trim(rest.substr(0, tail)).empty();
    Aggregate.Where = TrimRight(rest.substr(0, tail));
    return !Trim(Aggregate.Where).empty() && PairsUp(Aggregate.Where);
}

bool SameSqlName(const String& A, const String& B)
{
    if (A.size() != B.size())
        return false;
    for (size_t i = 0; i < A.size(); ++i) {
        const char a = A[i], b = B[i];
        if (a != b && ((a & 0x80) || (b & 0x80) || AnsiLowerChar(a) != AnsiLowerChar(b)))
            return false;
    }
    return true;
}

}  // namespace localsql
