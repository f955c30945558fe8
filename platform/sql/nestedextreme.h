#pragma once
// MIN() of a field in a subquery of a larger statement, "(SELECT MIN(field) FROM table [AS alias]
// [WHERE condition])": SQLite asks a virtual table for the order of MIN() only where the field cannot
// be NULL, and a blank date or number is NULL here, so it reads every record in the condition's range
// for each time the subquery runs. The same value is the field's least that is not NULL, which the
// field's tag gives as the first row of its order: the subquery is asked so, "(SELECT field FROM
// table WHERE (condition) AND field IS NOT NULL ORDER BY field LIMIT 1)", which gives NULL where no
// row is left as MIN() does; only where the subquery stands for one value (not a table in FROM, nor
// the set of IN or EXISTS, where no row and a row of NULL differ). A subquery that is a column of the
// result keeps its name.

#include <vector>

#include "platform/rtl/types.h"

namespace localsql {

struct TOpenTable;

// Sql with each such subquery over one of Tables asked through the field's order; Sql itself where
// it has none.
String NestedMinimaFromOrders(const String& Sql, const std::vector<TOpenTable>& Tables);

}  // namespace localsql
