#pragma once
// Values between the engine's fields and SQL: a field's stored bytes as an SQL
// value, an SQL value as what the engine stores in a field, parameters, and
// text between the tables' code page (Windows-1252) and SQLite's UTF-8.

#include <sqlite3.h>

#include <string>

#include "platform/rtl/types.h"
#include "platform/rtl/variant.h"
#include "platform/sql/numericreading.h"

namespace localsql {

struct TFieldInfo;

// Table text as SQLite's UTF-8.
std::string ToSqlText(const String& Text);
// SQLite's UTF-8 as table text; characters the code page cannot hold become '?', and bytes that form
// no whole character (a character printf's byte count cut in two) are left out.
String FromSqlText(const char* Utf8, size_t Bytes);
// SQLite's UTF-8 as table text; false when a character is a NUL or one the code page cannot hold.
bool FromSqlTextExactly(const char* Utf8, size_t Bytes, String& Text);

// A name as SQL reads it whatever it holds: in double quotes, its own doubled.
String QuotedName(const String& Name);

// The field's stored bytes (Field.Width of them) as the SQL value SQLite would
// hold for them: character text without trailing blanks (xBase compares
// character fields padded with blanks, so "AB" and "AB  " are one value), a
// number of a field with decimals as a real, one of a field without as an
// exact 64-bit integer,
// 'YYYY-MM-DD' dates, logicals as 1 or 0, and NULL for a blank number, date
// or logical.
void ResultFromField(sqlite3_context* Result, const TFieldInfo& Field, const char* Bytes);

// The value ResultFromField hands SQLite for a character, date or numeric field, as SQLite orders
// a column's values under BINARY: NULL first, then numbers by value (a long double holds every
// 64-bit integer and every double exactly), then texts by their UTF-8 bytes.
struct TOrderValue {
    enum TClass { NullValue, NumberValue, TextValue } Class = NullValue;
    long double Number = 0;
    std::string Text;
};
TOrderValue OrderValueOfField(const TFieldInfo& Field, const char* Bytes);
// Below 0, 0 or above 0 as SQLite orders A before B, with it or after it.
int CompareOrderValues(const TOrderValue& A, const TOrderValue& B);

// A numeric field's stored bytes as the number ResultFromField hands SQLite; false for a blank or
// anything else it hands over as NULL.
struct TFieldNumber {
    bool Integer = false;
    sqlite3_int64 Int = 0;
    double Real = 0;
};
bool FieldNumber(const TFieldInfo& Field, const char* Bytes, TFieldNumber& Number);

// 'YYYY-MM-DD' as its year, month and day; false for any other text or a day no calendar has.
bool ParseIsoDate(const String& Iso, int& Year, int& Month, int& Day);

// 'YYYY-MM-DD' as the engine's key text of a date, "YYYYMMDD"; false for any other text.
bool IsoDateToDtos(const String& Iso, String& Dtos);

// What a field is to receive: bytes laid into the record as they stand (text
// padded with blanks, "YYYYMMDD" dates, logicals, whole numbers' digits, and
// blanks for NULL), a real number the engine writes in the field's own form,
// or a memo's text.
struct TStoredValue {
    enum TKind { Unchanged, AsBytes, AsNumber, AsMemo } Kind = Unchanged;
    String Text;
    double Number = 0;
};

// The value for the field, checked against its type and width; false with the
// reason, naming the field, when it cannot be stored there. Numbers reads a value for a number.
bool StoredValue(const TFieldInfo& Field, sqlite3_value* Value, TNumericReader& Numbers, TStoredValue& Stored,
                 String& Problem);

// Binds a parameter value: numbers and text as they are, dates as 'YYYY-MM-DD'
// text, booleans as 1 or 0, null and empty as NULL.
int BindVariant(sqlite3_stmt* Statement, int Index, const Variant& Value);

}  // namespace localsql
