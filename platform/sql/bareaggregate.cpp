#include "platform/sql/bareaggregate.h"

#include <sqlite3.h>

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

}  // namespace

bool IsBareAggregate(const String& Sql, TBareAggregate& Aggregate)
{
    TTokens tokens(Sql);
    if (!tokens.Take("SELECT") || tokens.AtEnd())
        return false;
    const size_t first = tokens.Position();
    if (tokens.Take("COUNT")) {
        Aggregate.Kind = TBareAggregate::Count;
        Aggregate.Field.clear();
        if (!tokens.Take("(") || !tokens.Take("*") || !tokens.Take(")"))
            return false;
    } else if (tokens.Take("MIN")) {
        Aggregate.Kind = TBareAggregate::Minimum;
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
    if (Aggregate.Kind == TBareAggregate::Minimum && tokens.Take("WHERE")) {
        Aggregate.Where = TrimRight(Sql.substr(tokens.Position()));
        if (!Aggregate.Where.empty() && Aggregate.Where.back() == ';')
            Aggregate.Where.pop_back();
        return !Trim(Aggregate.Where).empty() && PairsUp(Aggregate.Where);
    }
    tokens.Take(";");
    return tokens.AtEnd();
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
