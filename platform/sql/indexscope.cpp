#include "platform/sql/indexscope.h"

#include <cmath>
#include <cstdio>

#include "platform/rtl/datetime.h"
#include "platform/rtl/strutils.h"
#include "platform/sql/sqlvalues.h"
#include "platform/sql/xbasetable.h"

namespace localsql {

namespace {

// The engine reads a numeric scope text as a number of plain digits; a field
// holds numbers of its own decimals, so a bound one unit of the last decimal
// beyond the value keeps every record the value would take.
String NumberBound(double Value, int Decimals, bool Lower)
{
    const double unit = std::pow(10.0, Decimals);
    const double units = Lower ? std::floor(Value * unit) - 1 : std::ceil(Value * unit) + 1;
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", Decimals, units / unit);
    return text;
}

bool NarrowNumber(const TFieldInfo& Field, char Condition, double Value, TScope& Scope)
{
    // Beyond what the field's width can hold the bound is either open or shuts every key out.
    const double limit = std::pow(10.0, Field.Width);
    if (Condition != 'H') {
        if (Value >= limit)
            Scope.Empty = true;
        else if (Value > -limit)
            Scope.Low = NumberBound(Value, Field.Decimals, true);
    }
    if (Condition != 'L') {
        if (Value <= -limit)
            Scope.Empty = true;
        else if (Value < limit)
            Scope.High = NumberBound(Value, Field.Decimals, false);
    }
    return true;
}

// A range bound on a character key must order the same in the key's bytes,
// padded with blanks, as in SQLite's comparison of the trimmed UTF-8 text: so
// it holds only printable ASCII characters.
bool OrdersAlike(const String& Text)
{
    for (char c : Text)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

bool NarrowText(const TFieldInfo& Field, bool Upper, char Condition, sqlite3_value* Value, TScope& Scope)
{
    String text;
    const bool held = FromSqlTextExactly(reinterpret_cast<const char*>(sqlite3_value_text(Value)),
                                         size_t(sqlite3_value_bytes(Value)), text);
    if (Upper)
        text = AnsiUpperCase(text);
    if (Condition == 'E') {
        // SQL's value of a field is its bytes trimmed of blanks and NULs: the keys of an equal one are
        // the text followed by blanks or NULs, which lie from the text to the text padded with blanks.
        if (!held || int(text.size()) > Field.Width) {
            Scope.Empty = true;
        } else {
            Scope.Low = text;
            Scope.High = text + String(size_t(Field.Width) - text.size(), ' ');
        }
        return true;
    }
    if (!held || Upper || !OrdersAlike(text) || text.empty())
        return false;
    (Condition == 'L' ? Scope.Low : Scope.High) = text;
    return true;
}

// Whether the leading Count characters of Text from At are digits; their number in Value.
bool DigitsAt(const String& Text, size_t At, size_t Count, int& Value)
{
    Value = 0;
    for (size_t i = At; i < At + Count; ++i) {
        if (i >= Text.size() || Text[i] < '0' || Text[i] > '9')
            return false;
        Value = Value * 10 + (Text[i] - '0');
    }
    return true;
}

String DtosOf(int Year, int Month, int Day)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", Year, Month, Day);
    return text;
}

// A date field compared with text that is no whole date ('2024-02', '2024-02-30', a time after the
// day): SQLite compares the field's 'YYYY-MM-DD' text with it as text, so a date that takes a
// bound takes it in its year, month and day as far as the text gives them. The scope holds the
// whole dates those admit; without a year in front the text narrows nothing.
bool NarrowDateByText(const String& Text, char Condition, TScope& Scope)
{
    int year = 0, month = 0, day = 0;
    if (!DigitsAt(Text, 0, 4, year) || year < 1)
        return false;
    const bool hasMonth =
            Text.size() > 4 && Text[4] == '-' && DigitsAt(Text, 5, 2, month) && month >= 1 && month <= 12;
    const bool hasDay =
            hasMonth && Text.size() > 7 && Text[7] == '-' && DigitsAt(Text, 8, 2, day) && day >= 1;
    const int last = hasMonth ? DaysInMonth(year, month) : 31;
    if (Condition != 'H') {
        if (!hasMonth)
            Scope.Low = DtosOf(year, 1, 1);
        else if (!hasDay)
            Scope.Low = DtosOf(year, month, 1);
        else if (day <= last)
            Scope.Low = DtosOf(year, month, day);
        else if (month < 12)
            Scope.Low = DtosOf(year, month + 1, 1);  // past the month's last day
        else if (year < 9999)
            Scope.Low = DtosOf(year + 1, 1, 1);
        else
            Scope.Empty = true;
    }
    if (Condition != 'L')
        Scope.High =
                !hasMonth ? DtosOf(year, 12, 31) : DtosOf(year, month, hasDay ? std::min(day, last) : last);
    return true;
}

// A value of another kind than the field's, compared as SQLite compares them: any number is less
// than any text, any text less than any blob. Condition 'L' asks for values above Value, 'H' below,
// 'E' equal; FieldRank and ValueRank are 0 for numbers, 1 for text, 2 for blobs.
bool NarrowByKind(int FieldRank, int ValueRank, char Condition, TScope& Scope)
{
    const bool fieldAbove = FieldRank > ValueRank;
    if (Condition == 'E' || (Condition == 'L') != fieldAbove)
        Scope.Empty = true;  // no value of the field compares so
    return Scope.Empty;      // otherwise every value does: nothing narrows
}

int KindRank(int Type)
{
    return Type == SQLITE_INTEGER || Type == SQLITE_FLOAT ? 0 : Type == SQLITE_TEXT ? 1 : 2;
}

}  // namespace

TScope BlankNumberScope(const TFieldInfo& Field)
{
    TScope scope;
    NarrowNumber(Field, 'E', 0, scope);
    return scope;
}

bool NarrowScope(const TFieldInfo& Field, bool Upper, char Condition, sqlite3_value* Value, TScope& Scope)
{
    const int type = sqlite3_value_type(Value);
    if (type == SQLITE_NULL) {
        Scope.Empty = true;  // a comparison with NULL takes no row
        return true;
    }
    switch (Field.Type) {
    case 'C':
        // The field's TEXT affinity makes a number the text SQLite writes for it.
        if (type == SQLITE_BLOB)
            return NarrowByKind(1, 2, Condition, Scope);
        return NarrowText(Field, Upper, Condition, Value, Scope);
    case 'N':
    case 'F': {
        // The field's NUMERIC affinity makes text that reads as a number that number.
        const int numeric = sqlite3_value_numeric_type(Value);
        if (numeric != SQLITE_INTEGER && numeric != SQLITE_FLOAT)
            return NarrowByKind(0, KindRank(numeric), Condition, Scope);
        return NarrowNumber(Field, Condition, sqlite3_value_double(Value), Scope);
    }
    case 'D': {
        // A date is text to SQL; the field's NUMERIC affinity still makes text that reads as a
        // number ('2008') that number, below every date.
        const int numeric = sqlite3_value_numeric_type(Value);
        if (numeric != SQLITE_TEXT)
            return NarrowByKind(1, KindRank(numeric), Condition, Scope);
        const String text(reinterpret_cast<const char*>(sqlite3_value_text(Value)),
                          size_t(sqlite3_value_bytes(Value)));
        String dtos;
        if (!IsoDateToDtos(text, dtos))
            return NarrowDateByText(text, Condition, Scope);
        if (Condition != 'H')
            Scope.Low = dtos;
        if (Condition != 'L')
            Scope.High = dtos;
        return true;
    }
    default: return false;
    }
}

}  // namespace localsql
