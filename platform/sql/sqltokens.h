#pragma once
// A statement's text as tokens, for the few statement shapes the engine rewrites before SQLite
// compiles them.

#include <vector>

#include "platform/rtl/types.h"

namespace localsql {

struct TToken {
    enum TKind { Word, Text, Other } Kind = Other;
    String Value;  // a word as it names something (without its quotes), else the token's text
    size_t Begin = 0, End = 0;
    int Depth = 0;  // of parentheses around it
};

// The statement's tokens; false for a text with a comment or a quote left open, which is left alone.
bool Tokens(const String& Sql, std::vector<TToken>& Out);

// Whether token At is the keyword or name Word (SQL's names ignore the case of ASCII letters).
bool Is(const std::vector<TToken>& T, size_t At, const char* Word);

}  // namespace localsql
