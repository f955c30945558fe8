#pragma once
// An order that places NULL against SQLite's default (NULLS LAST ascending,
// NULLS FIRST descending) is one SQLite hands a virtual table no order for, nor
// its LIMIT: it reads and sorts every row. On a character field, which is never
// NULL, the placing changes nothing, and the statement without it is the same
// question, whose order the field's tag can give. On a date or number field the
// statement is asked as two walks of the field's order, one after the other:
// the rows whose field is not NULL in its order, and those whose field is NULL,
// each up to the rows the LIMIT and OFFSET may need (SQLite gives the rows of
// UNION ALL in the order of its parts). Only the plain shape is rewritten:
// "SELECT list FROM table [WHERE condition] ORDER BY field ... [, rowid ...]
// [LIMIT ...]" with that order, no comment, and the field named in the list,
// if at all, as a column of its own (never a name another column is given);
// for two walks, a LIMIT of whole numbers and a list that reads each row alone
// (no DISTINCT, aggregate or window) and names its columns apart.

#include <vector>

#include "platform/rtl/types.h"

namespace localsql {

struct TOpenTable;

// Sql asked so that the tags of Tables can give its order where its one order term (with ties by
// record number) places NULL against SQLite's default and the statement has the plain shape; Sql
// itself otherwise.
String NullsPlacedForTags(const String& Sql, const std::vector<TOpenTable>& Tables);

}  // namespace localsql
