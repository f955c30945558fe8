#pragma once
// An order that places NULL against SQLite's default (NULLS LAST ascending,
// NULLS FIRST descending) is one SQLite hands a virtual table no order for: it
// reads and sorts every row. On a character field, which is never NULL, the
// placing changes nothing, and the statement without it is the same question,
// whose order the field's tag can give. Only the plain shape is rewritten:
// "SELECT list FROM table [WHERE condition] ORDER BY field ... [LIMIT ...]" with
// that one order term, no comment, and the field named in the list, if at all,
// as a column of its own (never a name another column is given).

#include <vector>

#include "platform/rtl/types.h"

namespace localsql {

struct TOpenTable;

// Sql without the NULLS FIRST or NULLS LAST of its one order term where that term is a character
// field of one of Tables and the statement has the plain shape; Sql itself otherwise.
String WithoutNeedlessNullsPlacing(const String& Sql, const std::vector<TOpenTable>& Tables);

}  // namespace localsql
