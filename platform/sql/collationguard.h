#pragma once
// Some SQLite releases lose the collation of a condition on a column that a join makes equal to
// another, in two optimizer steps. Each connection of the local SQL engine is asked the cases of
// both steps when it opens: a SQLite that answers them right is used as it is; one that answers
// them wrong has the two steps turned off, where its release's switches for them are known, and is
// asked again; one still wrong is refused. The decision rests on the answers, not on the release.

#include <sqlite3.h>

#include <functional>

#include "platform/rtl/types.h"

namespace localsql {

// Whether Db answers right the cases the two steps answer wrong; when not, Reason tells which step
// went wrong, on which statement, and what it gave.
bool AnswersCollationCasesRight(sqlite3* Db, String& Reason);

using TCollationProbe = std::function<bool(sqlite3* Db, String& Reason)>;

// How a connection came to keep its collations through joins, or that it cannot.
enum class TCollationsKept { No, AsOpened, WithStepsOff };

// Asks Db the cases through Probe and, when it answers wrong on a release (in SQLite's own
// numbering, as sqlite3_libversion_number gives it) whose switches are known, turns the steps off
// and asks again. No: Db still answers wrong, and Message says so for the user.
TCollationsKept KeepCollationsThroughJoins(sqlite3* Db, String& Message,
                                           const TCollationProbe& Probe = AnswersCollationCasesRight,
                                           int Release = sqlite3_libversion_number());

}  // namespace localsql
