#pragma once
// The scope an index order is walked within, made from the SQL values a
// statement compares a field with. A scope may hold more keys than the
// condition takes (SQL checks each row again), never fewer.

#include <sqlite3.h>

#include "platform/rtl/types.h"
#include "platform/sql/numericreading.h"

namespace localsql {

struct TFieldInfo;

struct TScope {
    String Low, High;    // the engine's scope texts; empty: that side is open
    bool Empty = false;  // no key can satisfy the condition
};

// Narrows Scope by a condition on Field, whose order keys on the field itself
// or (Upper) its upper case: Condition 'E' equal, 'L' at least, 'A' above,
// 'H' at most, 'B' below; 'N' NULL for a date or number, and for a date 'V' not NULL (Value unused).
// False when the value cannot narrow the scope; the walk then takes every key. A text bound
// narrows by its characters of 0xA0-0xFF too where the walk gives the records whose bytes do not
// order as their text apart (OutOfOrderApart). Numbers reads a value compared with a date or number.
bool NarrowScope(const TFieldInfo& Field, bool Upper, char Condition, sqlite3_value* Value,
                 TNumericReader& Numbers, TScope& Scope, bool OutOfOrderApart = false);

// Whether the scope NarrowScope makes of a date field compared with Text by SQLite's operator Op
// takes the keys of exactly the dates the comparison takes (blank dates, NULL to SQL, key below
// every date and are left out): an equality, and any bound that is a whole date, or one followed
// by more (which every value of that day is below).
bool DateScopeIsExact(const String& Text, unsigned char Op);

// Whether the scope NarrowScope makes of a character field's own order compared with Text by
// SQLite's operator Op (under BINARY) takes the keys of exactly the values the comparison takes: a
// lower bound of printable ASCII characters that the field is at least, ending in no blank and no
// longer than the field (the keys are padded with blanks, so "AB" and "AB " key alike, though SQL
// has "AB" below "AB ").
bool TextScopeIsExact(const TFieldInfo& Field, const String& Text, unsigned char Op);

// Whether a numeric field's scope bounds its keys exactly by a number SQL compares it with: where
// the keys hold the field's values exactly (see KeysHoldValues), a double that stands for itself
// (below 2^53). Blank numbers (NULL) key as 0, which the bounds may take too.
bool IsExactNumberBound(const TFieldInfo& Field, double Value);

// How two bounds of Field compare as SQL compares them with the field (Order below, at or above 0):
// two numbers, or two texts for a character or date field, where a character field's TEXT affinity
// makes a number its text first, and a date field's NUMERIC affinity a text that reads as a number
// that number (Numbers reads it), below every text; false for others.
bool CompareBounds(const TFieldInfo& Field, sqlite3_value* A, sqlite3_value* B, TNumericReader& Numbers,
                   int& Order);

// Whether no value of Field lies between a lower bound Low (that it is above where LowStrict) and an
// upper bound High (below where HighStrict), as CompareBounds compares them.
bool BoundsLeaveNothing(const TFieldInfo& Field, sqlite3_value* Low, bool LowStrict, sqlite3_value* High,
                        bool HighStrict, TNumericReader& Numbers);

// The scope of a numeric field's order that holds the keys equal to Key (and, past what the keys
// hold exactly, may hold its neighbours).
TScope NumberKeyScope(const TFieldInfo& Field, double Key);

// The scope of a numeric field's order that holds the keys of its blank values, which key as 0.
TScope BlankNumberScope(const TFieldInfo& Field);

}  // namespace localsql
