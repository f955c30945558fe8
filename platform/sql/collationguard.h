#pragma once
// SQLite 3.40 loses the collation of a condition on a column that a join makes equal to another,
// in two optimizer steps that a connection of the local SQL engine turns off; the switches are
// SQLite's test controls, whose numbers are its own, so the engine is linked with the SQLite they
// were read from, and each connection checks that it answers those cases right.

#include <sqlite3.h>

#include "platform/rtl/types.h"

namespace localsql {

// Turns off the steps on Db and checks it: false, with the reason in Message, when Db still
// answers a case of either step wrong (a SQLite other than the one built with, or one whose test
// controls do nothing).
bool KeepCollationsThroughJoins(sqlite3* Db, String& Message);

// Whether Db answers right the cases the two steps answer wrong; the reason in Message when not.
bool AnswersCollationCasesRight(sqlite3* Db, String& Message);

}  // namespace localsql
