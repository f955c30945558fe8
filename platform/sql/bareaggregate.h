#pragma once
// The statements "SELECT COUNT(*) FROM table", "SELECT COUNT(field) FROM table
// [WHERE condition]" and "SELECT MIN(field) FROM table [WHERE condition]" (or
// MAX()), recognised before SQLite compiles them. SQLite steps a virtual table
// through every record to count them, where the engine knows the count at
// once; it reads each record for the field COUNT() asks of, where a character
// field (never NULL) needs none; it asks a virtual table for the order of
// MIN() only when the field cannot be NULL, where a blank date or number is
// NULL here; and it tells a virtual table of no LIMIT for either, so that a
// condition on another field decides the walk. Only those shapes are
// recognised, followed by nothing but an ORDER BY 1, comments and a ';' (a
// condition is taken as it stands when its parentheses pair up, for its
// caller to compile); anything else is SQLite's to run.

#include "platform/rtl/types.h"

namespace localsql {

struct TBareAggregate {
    enum TKind { Count, Minimum, Maximum };
    TKind Kind = Count;
    String Table;   // as the statement names it
    String Field;   // MIN()'s, MAX()'s or COUNT()'s field, as the statement names it; empty for COUNT(*)
    String Where;   // its condition as written, without a closing ';'; empty when it has none
    String Column;  // the result column's name, as SQLite names it: the aggregate's text as written
};

// Whether Sql is such a statement, and what it asks.
bool IsBareAggregate(const String& Sql, TBareAggregate& Aggregate);

// Whether two names are one to SQLite: equal but for the case of ASCII letters.
bool SameSqlName(const String& A, const String& B);

}  // namespace localsql
