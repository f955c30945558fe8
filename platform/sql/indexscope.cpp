#include "platform/sql/indexscope.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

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

// A number as the engine reads a scope text back to the same double: plain digits, no exponent.
String ExactNumberText(double Value)
{
    char text[400];
    const auto end = std::to_chars(text, text + sizeof text, Value, std::chars_format::fixed).ptr;
    return String(text, end);
}

// Where the keys (doubles) hold a field's values exactly, a bound that is a double itself bounds
// the keys as it bounds the values, the strict one from the next double on; any other bound is
// widened by a unit of the field's last decimal, for SQL to check.
bool NarrowNumber(const TFieldInfo& Field, char Condition, bool Strict, double Value, TScope& Scope)
{
    const bool exact = IsExactNumberBound(Field, Value);
    // Beyond what the field's width can hold the bound is either open or shuts every key out.
    const double limit = std::pow(10.0, Field.Width);
    if (Condition != 'H') {
        if (Value >= limit)
            Scope.Empty = true;
        else if (exact)
            Scope.Low = ExactNumberText(Strict ? std::nextafter(Value, HUGE_VAL) : Value);
        else if (Value > -limit)
            Scope.Low = NumberBound(Value, Field.Decimals, true);
    }
    if (Condition != 'L') {
        if (Value <= -limit)
            Scope.Empty = true;
        else if (exact)
            Scope.High = ExactNumberText(Strict ? std::nextafter(Value, -HUGE_VAL) : Value);
        else if (Value < limit)
            Scope.High = NumberBound(Value, Field.Decimals, false);
    }
    return true;
}

// A range bound on a character key must order the same in the key's bytes,
// padded with blanks, as in SQLite's comparison of the trimmed UTF-8 text: so
// it holds only printable ASCII characters, or also those of 0xA0-0xFF (whose
// UTF-8 follows their order) where the walk gives the records that hold a
// control character or one of 0x80-0x9F apart (HighHalf), since those alone
// order otherwise against such a character.
bool OrdersAlike(const String& Text, bool HighHalf = false)
{
    for (char c : Text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || (byte > 0x7F && (!HighHalf || byte < 0xA0)))
            return false;
    }
    return true;
}

bool NarrowText(const TFieldInfo& Field, bool Upper, char Condition, bool Below, bool HighHalf,
                sqlite3_value* Value, TScope& Scope)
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
    if (held && !Upper && Below && text.empty()) {
        Scope.Empty = true;  // no text is below ''
        return true;
    }
    if (!held || Upper)
        return false;
    // A bound that holds a control or non-ASCII character bounds the keys by the text before it: at
    // least that text, or at most any key that begins with it.
    if (!OrdersAlike(text, HighHalf)) {
        size_t prefix = 0;
        while (prefix < text.size() && OrdersAlike(text.substr(prefix, 1), HighHalf))
            ++prefix;
        if (prefix == 0)
            return false;
        text.resize(prefix);
        if (Condition != 'L')
            text.resize(size_t(std::max(Field.Width, int(prefix))), '\xFF');
        (Condition == 'L' ? Scope.Low : Scope.High) = text;
        return true;
    }
    if (text.empty())
        return false;
    // The keys that begin with a text hold it or more (it has no blank at its end): below it are
    // the keys up to the text one less in its last character, followed by the highest bytes.
    if (Below && text.back() != ' ' && int(text.size()) <= Field.Width) {
        text.back() = char(text.back() - 1);
        text.resize(size_t(Field.Width), '\xFF');
    } else if (Condition == 'H' && !Below && int(text.size()) <= Field.Width) {
        // At most the text: its key padded with blanks, past which every key holds more.
        text.resize(size_t(Field.Width), ' ');
    }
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

// The day after and before a date, as the engine's key text; empty past the calendar's ends.
String DayAfter(int Year, int Month, int Day)
{
    if (Day < DaysInMonth(Year, Month))
        return DtosOf(Year, Month, Day + 1);
    if (Month < 12)
        return DtosOf(Year, Month + 1, 1);
    return Year < 9999 ? DtosOf(Year + 1, 1, 1) : String();
}
String DayBefore(int Year, int Month, int Day)
{
    if (Day > 1)
        return DtosOf(Year, Month, Day - 1);
    if (Month > 1)
        return DtosOf(Year, Month - 1, DaysInMonth(Year, Month - 1));
    return Year > 1 ? DtosOf(Year - 1, 12, 31) : String();
}

// A date field compared with text that is no whole date ('2024-02', '2024-02-30', a time after the
// day): SQLite compares the field's 'YYYY-MM-DD' text with it as text, so a date that takes a
// bound takes it in its year, month and day as far as the text gives them. The scope holds the
// whole dates those admit; without a year in front the text narrows nothing.
bool NarrowDateByText(const String& Text, char Condition, TScope& Scope)
{
    // A field's value is a whole date written YYYY-MM-DD: no other text equals it.
    if (Condition == 'E') {
        Scope.Empty = true;
        return true;
    }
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
        else if (day <= last && Text.size() <= 10)
            Scope.Low = DtosOf(year, month, day);
        else  // past the month's last day, or the day itself, which is below the longer text
            Scope.Low = DayAfter(year, month, std::min(day, last));
        Scope.Empty = Scope.Empty || Scope.Low.empty();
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

bool IsExactNumberBound(const TFieldInfo& Field, double Value)
{
    return KeysHoldValues(Field) && std::abs(Value) < 9007199254740992.0;
}

bool TextScopeIsExact(const TFieldInfo& Field, const String& Text, unsigned char Op)
{
    return Op == SQLITE_INDEX_CONSTRAINT_GE && !Text.empty() && Text.back() != ' ' &&
           int(Text.size()) <= Field.Width && OrdersAlike(Text);
}

bool DateScopeIsExact(const String& Text, unsigned char Op)
{
    int year = 0, month = 0, day = 0;
    return Op == SQLITE_INDEX_CONSTRAINT_EQ || ParseIsoDate(Text.substr(0, 10), year, month, day);
}

bool CompareBounds(const TFieldInfo& Field, sqlite3_value* A, sqlite3_value* B, TNumericReader& Numbers,
                   int& Order)
{
    // A date field's NUMERIC affinity makes a text that reads as a number that number first ('2008'
    // is 2008), and SQLite places every number below every text.
    const TValueCopy aRead = Field.Type == 'D' ? Numbers.Read(A) : TValueCopy(nullptr, sqlite3_value_free);
    const TValueCopy bRead = Field.Type == 'D' ? Numbers.Read(B) : TValueCopy(nullptr, sqlite3_value_free);
    if (Field.Type == 'D' && (!aRead || !bRead))
        return false;
    if (Field.Type == 'D')
        A = aRead.get(), B = bRead.get();
    const int aType = sqlite3_value_type(A), bType = sqlite3_value_type(B);
    const auto number = [](int Type) { return Type == SQLITE_INTEGER || Type == SQLITE_FLOAT; };
    if (Field.Type == 'D' && number(aType) != number(bType) &&
        (aType == SQLITE_TEXT || bType == SQLITE_TEXT)) {
        Order = number(aType) ? -1 : 1;
        return true;
    }
    // A character field's TEXT affinity makes a number bound the text SQLite writes for it, compared
    // with the other bound as text: 10 is below 5 there.
    const auto comparedAsText = [&](int Type) {
        return Type == SQLITE_TEXT || (Field.Type == 'C' && number(Type));
    };
    if (Field.Type != 'C' && number(aType) && number(bType)) {
        // Long double holds every 64-bit integer and every double.
        const auto value = [](sqlite3_value* V) {
            return sqlite3_value_type(V) == SQLITE_INTEGER
                           ? static_cast<long double>(sqlite3_value_int64(V))
                           : static_cast<long double>(sqlite3_value_double(V));
        };
        Order = value(A) < value(B) ? -1 : value(A) > value(B) ? 1 : 0;
        return true;
    }
    if (!comparedAsText(aType) || !comparedAsText(bType) || !(Field.Type == 'C' || Field.Type == 'D'))
        return false;
    // Read as text from copies: reading a number as text would give the statement's value a text too.
    const auto text = [](sqlite3_value* V) {
        const TValueCopy copy(sqlite3_value_dup(V), sqlite3_value_free);
        const unsigned char* bytes = copy ? sqlite3_value_text(copy.get()) : nullptr;
        return bytes ? std::string(reinterpret_cast<const char*>(bytes),
                                   size_t(sqlite3_value_bytes(copy.get())))
                     : std::string();
    };
    Order = text(A).compare(text(B));
    Order = Order < 0 ? -1 : Order > 0 ? 1 : 0;
    return true;
}

bool BoundsLeaveNothing(const TFieldInfo& Field, sqlite3_value* Low, bool LowStrict, sqlite3_value* High,
                        bool HighStrict, TNumericReader& Numbers)
{
    int order = 0;
    return CompareBounds(Field, Low, High, Numbers, order) &&
           (order > 0 || (order == 0 && (LowStrict || HighStrict)));
}

TScope NumberKeyScope(const TFieldInfo& Field, double Key)
{
    TScope scope;
    NarrowNumber(Field, 'E', false, Key, scope);
    return scope;
}

TScope BlankNumberScope(const TFieldInfo& Field) { return NumberKeyScope(Field, 0); }

bool NarrowScope(const TFieldInfo& Field, bool Upper, char Condition, sqlite3_value* Value,
                 TNumericReader& Numbers, TScope& Scope, bool OutOfOrderApart)
{
    // A blank date (NULL) keys as blank, below the least date of the calendar; a blank number as 0.
    if (Condition == 'N' && Field.Type != 'D')
        return NarrowNumber(Field, 'E', false, 0, Scope);
    if (Condition == 'N') {
        Scope.Low = Scope.High = String(size_t(Field.Width), ' ');
        return true;
    }
    if (Condition == 'V') {
        if (Scope.Low.empty())
            Scope.Low = DtosOf(1, 1, 1);
        return true;
    }
    const int type = sqlite3_value_type(Value);
    if (type == SQLITE_NULL) {
        Scope.Empty = true;  // a comparison with NULL takes no row
        return true;
    }
    // A strict bound narrows as the inclusive one does, but for dates and text, whose keys can leave
    // out the bound itself.
    const bool below = Condition == 'B', above = Condition == 'A';
    if (below)
        Condition = 'H';
    if (above)
        Condition = 'L';
    switch (Field.Type) {
    case 'C':
        // The field's TEXT affinity makes a number the text SQLite writes for it.
        if (type == SQLITE_BLOB)
            return NarrowByKind(1, 2, Condition, Scope);
        return NarrowText(Field, Upper, Condition, below, OutOfOrderApart, Value, Scope);
    case 'N':
    case 'F': {
        // The field's NUMERIC affinity makes text that reads as a number that number.
        const TValueCopy number = Numbers.Read(Value);
        if (!number)
            return false;
        const int numeric = sqlite3_value_type(number.get());
        if (numeric != SQLITE_INTEGER && numeric != SQLITE_FLOAT)
            return NarrowByKind(0, KindRank(numeric), Condition, Scope);
        return NarrowNumber(Field, Condition, above || below, sqlite3_value_double(number.get()), Scope);
    }
    case 'D': {
        // A date is text to SQL; the field's NUMERIC affinity still makes text that reads as a
        // number ('2008') that number, below every date.
        const TValueCopy read = Numbers.Read(Value);
        if (!read)
            return false;
        const int numeric = sqlite3_value_type(read.get());
        if (numeric != SQLITE_TEXT)
            return NarrowByKind(1, KindRank(numeric), Condition, Scope);
        const String text(reinterpret_cast<const char*>(sqlite3_value_text(Value)),
                          size_t(sqlite3_value_bytes(Value)));
        int year = 0, month = 0, day = 0;
        // No comparison takes a blank date (NULL), which keys below every date: an upper bound alone
        // leaves them out from the least date on.
        if (Condition == 'H' && Scope.Low.empty())
            Scope.Low = DtosOf(1, 1, 1);
        if (!ParseIsoDate(text, year, month, day))
            return NarrowDateByText(text, Condition, Scope);
        if (Condition != 'H')
            Scope.Low = above ? DayAfter(year, month, day) : DtosOf(year, month, day);
        if (Condition != 'L')
            Scope.High = below ? DayBefore(year, month, day) : DtosOf(year, month, day);
        Scope.Empty = Scope.Empty || (Condition != 'H' && Scope.Low.empty()) ||
                      (Condition != 'L' && Scope.High.empty());
        return true;
    }
    default: return false;
    }
}

}  // namespace localsql
