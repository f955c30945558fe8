#pragma once
// The statements "SELECT COUNT(*) FROM table" and "SELECT MIN(field) FROM
// table [WHERE condition]", recognised before SQLite compiles them. SQLite
// steps a virtual table through every record to count them, where the engine
// knows the count at once; and it asks a virtual table for the order of MIN()
// only when the field cannot be NULL, where a blank date or number is NULL
// here. Only those shapes alone, with no comment or other clause (a MIN()'s
// condition is taken as it stands when its parentheses pair up, for its caller
// to compile), are recognised; anything else is SQLite's to run.

#include "platform/rtl/types.h"

namespace localsql {

struct TBareAggregate {
    enum TKind { Count, Minimum };
    TKind Kind = Count;
    String Table;   // as the statement names it
    String Field;   // MIN()'s field, as the statement names it
    String Where;   // MIN()'s condition as written, without a closing ';'; empty when it has none
    String Column;  // the result column's name, as SQLite names it: the aggregate's text as written
};

// Whether Sql is such a statement, and what it asks.
bool IsBareAggregate(const String& Sql, TBareAggregate& Aggregate);

// Whether two names are one to SQLite: equal but for the case of ASCII letters.
bool SameSqlName(const String& A, const String& B);

}  // namespace localsql
