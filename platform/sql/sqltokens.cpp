/*
 * Splits a statement into tokens, each with its byte span, its kind and the count of parentheses
 * open around it, and Is tests one token against a keyword or name. Tokens fails on a comment, an
 * unclosed quote or parentheses that do not balance, so callers leave such text alone.
 */
#include "platform/sql/sqltokens.h"

#include <cstring>

#include "platform/sql/bareaggregate.h"

namespace localsql {

namespace {

bool IsWordByte(char C)
{
    // Bytes of 0x80 and above count as word bytes, so a non-ASCII letter stays inside its name.
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_' ||
           (static_cast<unsigned char>(C) & 0x80);
}

}  // namespace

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
            // Steps past a doubled quote, whose two quotes stay in Value. Brackets have no
            // doubling.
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
            // A run that begins with a digit is a number, never a name.
            token.Kind = c >= '0' && c <= '9' ? TToken::Other : TToken::Word;
            token.Value = Sql.substr(i, end - i);
            i = end;
        } else {
            token.Value = String(1, c);
            ++i;
        }
        token.End = i;
        // Both parentheses of a pair share the outer depth: in "f(a)" they are at 0 and a is at 1.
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
    // A quoted string never matches, but a quoted name such as "FROM" is a Word and does.
    return At < T.size() && T[At].Kind != TToken::Text && SameSqlName(T[At].Value, Word);
}

}  // namespace localsql
