/*
 * Implements the concrete field kinds, each converting between its native record layout and the
 * base field's string, integer, float, boolean and date-time accessors. Reads go through
 * ReadNative and writes hand a native value to SetData; the numeric, boolean and date string
 * setters treat empty text as null by calling Clear. Float-to-integer conversions round half away
 * from zero and reject results outside the target range. Dates are stored as day numbers, times as
 * milliseconds since midnight and date-times as doubles, while blob and memo fields use the data
 * set's blob streams instead of record buffers.
 */
#include "platform/db/fieldkinds.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/floattext.h"
#include "platform/rtl/strutils.h"

namespace {

// Zeroes the value before reading, so a null field gives zero rather than leftover data; the
// result tells whether a value was present.
template<class T> bool ReadNative(const TField& Field, T& Value)
{
    Value = T {};
    return Field.GetData(&Value);
}

// The value rounded half away from zero to a whole number, refused beyond 32 bits.
Integer RoundToInteger(double Value, const TField& Field)
{
    // std::round goes half away from zero: 2.5 gives 3 and -2.5 gives -3. The negated range test
    // also rejects NaN, because every comparison with NaN is false.
    double rounded = std::round(Value);
    if (!(rounded >= std::numeric_limits<Integer>::min() && rounded <= std::numeric_limits<Integer>::max()))
        DatabaseError(dbtext::FieldRange(FloatToStr(Value), Field.DisplayName(),
                                         IntToStr(std::numeric_limits<Integer>::min()),
                                         IntToStr(std::numeric_limits<Integer>::max())),
                      Field.DataSet());
    return static_cast<Integer>(rounded);
}

}  // namespace

// ---- TStringField

TStringField::TStringField(TComponent* AOwner) : TField(AOwner, ftString) { SetSize(20); }

bool TStringField::InheritsFrom(const String& name) const
{
    return SameText(name, "TStringField") || TField::InheritsFrom(name);
}

// The zero-filled buffer is one byte larger than DataSize, so the text stays terminated even when
// the stored bytes fill the whole slot. A null value gives an empty string.
String TStringField::GetAsString() const
{
    std::vector<char> data(static_cast<size_t>(DataSize()) + 1, '\0');
    if (!GetData(data.data()))
        return String();
    return String(data.data());
}

void TStringField::SetAsStringValue(const String& Value)
{
    // The text is cut to the field's size; a zero byte ends it.
    std::vector<char> data(static_cast<size_t>(DataSize()), '\0');
    // With size 20 the buffer has 21 bytes, so a 25-character value keeps 20 characters and the
    // last byte stays zero.
    std::memcpy(data.data(), Value.data(), std::min(Value.size(), static_cast<size_t>(Size())));
    SetData(data.data());
}

Integer TStringField::GetAsInteger() const { return StrToInt(GetAsString()); }
void TStringField::SetAsIntegerValue(Integer Value) { SetAsStringValue(IntToStr(Value)); }
double TStringField::GetAsFloat() const { return StrToFloat(GetAsString()); }
void TStringField::SetAsFloatValue(double Value) { SetAsStringValue(FloatToStr(Value)); }

// Only the first character counts, in either case: "Yes" and "true" read as true, while "No", "1"
// or an empty value read as false.
bool TStringField::GetAsBoolean() const
{
    String s = GetAsString();
    return !s.empty() && (s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y');
}

// Stored as "T" or "F", which GetAsBoolean reads back.
void TStringField::SetAsBooleanValue(bool Value) { SetAsStringValue(Value ? "T" : "F"); }
TDateTime TStringField::GetAsDateTime() const { return StrToDate(GetAsString()); }
void TStringField::SetAsDateTimeValue(TDateTime Value) { SetAsStringValue(DateTimeToStr(Value)); }

// ---- TIntegerField, TSmallintField

TIntegerField::TIntegerField(TComponent* AOwner)
    : TIntegerField(AOwner, ftInteger, std::numeric_limits<Integer>::min(),
                    std::numeric_limits<Integer>::max())
{
}

// SetAsIntegerValue enforces these bounds; TSmallintField passes -32768 and 32767.
TIntegerField::TIntegerField(TComponent* AOwner, TFieldType DataType, Integer MinValue, Integer MaxValue)
    : TField(AOwner, DataType), FMinValue(MinValue), FMaxValue(MaxValue)
{
}

bool TIntegerField::InheritsFrom(const String& name) const
{
    return SameText(name, "TIntegerField") || TField::InheritsFrom(name);
}

// Allows only digits and signs, with no spaces or separators.
bool TIntegerField::IsValidChar(char C) const { return (C >= '0' && C <= '9') || C == '+' || C == '-'; }

// Smallint fields are stored as 16-bit values, so the size of the native read depends on the type.
Integer TIntegerField::GetAsInteger() const
{
    if (DataType() == ftSmallint) {
        SmallInt value;
        ReadNative(*this, value);
        return value;
    }
    Integer value;
    ReadNative(*this, value);
    return value;
}

void TIntegerField::SetAsIntegerValue(Integer Value)
{
    // The range check comes before the narrowing cast below, so with TSmallintField's bounds the
    // cast never truncates.
    if (Value < FMinValue || Value > FMaxValue)
        DatabaseError(
                dbtext::FieldRange(IntToStr(Value), DisplayName(), IntToStr(FMinValue), IntToStr(FMaxValue)),
                DataSet());
    if (DataType() == ftSmallint) {
        SmallInt value = static_cast<SmallInt>(Value);
        SetData(&value);
    } else {
        SetData(&Value);
    }
}

// A null value reads as an empty string, not as 0.
String TIntegerField::GetAsString() const { return IsNull() ? String() : IntToStr(GetAsInteger()); }

void TIntegerField::SetAsStringValue(const String& Value)
{
    if (Value.empty())
        Clear();
    else
        SetAsIntegerValue(StrToInt(Value));
}

// 2.5 becomes 3 and then goes through the normal range check, so a TSmallintField refuses 40000.4.
void TIntegerField::SetAsFloatValue(double Value) { SetAsIntegerValue(RoundToInteger(Value, *this)); }

// Double and currency variants are rounded through the float path; other variants are converted by
// AsInteger.
void TIntegerField::SetVarValue(const Variant& Value)
{
    if (Value.VarType() == varDouble || Value.VarType() == varCurrency)
        SetAsFloatValue(Value.AsFloat());
    else
        SetAsIntegerValue(Value.AsInteger());
}

TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner, ftSmallint, -32768, 32767) { }

bool TSmallintField::InheritsFrom(const String& name) const
{
    return SameText(name, "TSmallintField") || TIntegerField::InheritsFrom(name);
}

// ---- TLargeintField

TLargeintField::TLargeintField(TComponent* AOwner) : TField(AOwner, ftLargeint) { }

bool TLargeintField::InheritsFrom(const String& name) const
{
    return SameText(name, "TLargeintField") || TField::InheritsFrom(name);
}

bool TLargeintField::IsValidChar(char C) const { return (C >= '0' && C <= '9') || C == '+' || C == '-'; }

Int64 TLargeintField::AsLargeInt() const
{
    Int64 value;
    ReadNative(*this, value);
    return value;
}

// Narrowing to 32 bits reports a range error instead of truncating, so 3000000000 is refused.
Integer TLargeintField::GetAsInteger() const
{
    const Int64 value = AsLargeInt();
    if (value < std::numeric_limits<Integer>::min() || value > std::numeric_limits<Integer>::max())
        DatabaseError(dbtext::FieldRange(IntToStr(value), DisplayName(),
                                         IntToStr(std::numeric_limits<Integer>::min()),
                                         IntToStr(std::numeric_limits<Integer>::max())),
                      DataSet());
    return Integer(value);
}

String TLargeintField::GetAsString() const { return IsNull() ? String() : IntToStr(AsLargeInt()); }

// std::from_chars accepts a leading minus but not a plus, so one leading plus is skipped, and the
// parse must consume the whole trimmed text: " +42 " stores 42, while "12a" falls to StrToInt.
void TLargeintField::SetAsStringValue(const String& Value)
{
    const String text = Trim(Value);
    Int64 number = 0;
    const char* first = text.data() + (text.starts_with('+') ? 1 : 0);
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), number);
    if (text.empty())
        Clear();
    else if (error == std::errc() && end == text.data() + text.size())
        SetAsLargeInt(number);
    else
        SetAsLargeInt(StrToInt(text));  // raises the conversion error
}

void TLargeintField::SetAsFloatValue(double Value)
{
    // The lower bound -2^63 is exactly representable and allowed, which is why that side uses >=
    // while the top uses <.
    const double rounded = std::round(Value);
    // 2^63 is the first double beyond the range.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        DatabaseError(dbtext::FieldRange(FloatToStr(Value), DisplayName(),
                                         IntToStr(std::numeric_limits<Int64>::min()),
                                         IntToStr(std::numeric_limits<Int64>::max())),
                      DataSet());
    SetAsLargeInt(Int64(rounded));
}

void TLargeintField::SetVarValue(const Variant& Value)
{
    if (Value.VarType() == varDouble || Value.VarType() == varCurrency)
        SetAsFloatValue(Value.AsFloat());
    else
        SetAsLargeInt(Value.AsInt64());
}

// ---- TFloatField, TCurrencyField

TFloatField::TFloatField(TComponent* AOwner) : TField(AOwner, ftFloat) { }
TFloatField::TFloatField(TComponent* AOwner, TFieldType DataType) : TField(AOwner, DataType) { }

bool TFloatField::InheritsFrom(const String& name) const
{
    return SameText(name, "TFloatField") || TField::InheritsFrom(name);
}

bool TFloatField::IsValidChar(char C) const
{
    return (C >= '0' && C <= '9') || C == '+' || C == '-' || C == '.' || C == 'E' || C == 'e';
}

void TFloatField::SetDisplayFormat(const String& Value)
{
    if (Value == FDisplayFormat)
        return;
    FDisplayFormat = Value;
    PropertyChanged(true);
}

void TFloatField::SetEditFormat(const String& Value)
{
    if (Value == FEditFormat)
        return;
    FEditFormat = Value;
    PropertyChanged(false);
}

// Clamped to 2..15 before the comparison, so 1 becomes 2 and 20 becomes 15; a clamped value equal
// to the current one sends no event.
void TFloatField::SetPrecision(int Value)
{
    Value = Value < 2 ? 2 : (Value > 15 ? 15 : Value);
    if (Value == FPrecision)
        return;
    FPrecision = Value;
    PropertyChanged(false);
}

void TFloatField::SetCurrency(bool Value)
{
    if (Value == FCurrency)
        return;
    FCurrency = Value;
    PropertyChanged(false);
}

double TFloatField::GetAsFloat() const
{
    double value;
    ReadNative(*this, value);
    return value;
}

// NaN and infinities are refused before anything is stored.
void TFloatField::SetAsFloatValue(double Value)
{
    if (!std::isfinite(Value))
        DatabaseError("'" + FloatToStr(Value) + "' is not a valid value for field '" + DisplayName() + "'",
                      DataSet());
    SetData(&Value);
}

Integer TFloatField::GetAsInteger() const { return RoundToInteger(GetAsFloat(), *this); }

String TFloatField::GetAsString() const { return IsNull() ? String() : FloatToStr(GetAsFloat()); }

void TFloatField::SetAsStringValue(const String& Value)
{
    if (Value.empty())
        Clear();
    else
        SetAsFloatValue(StrToFloat(Value));
}

// Display text uses the display format. Edit text uses the edit format, or the display format when
// the edit format is empty. With no format, currency fields use a dollar pattern with thousands
// separators for display and two plain decimals for editing, so 1234.5 shows as $1,234.50 and
// edits as 1234.50.
String TFloatField::GetText(bool DisplayText) const
{
    double value = GetAsFloat();
    const String& mask = DisplayText || FEditFormat.empty() ? FDisplayFormat : FEditFormat;
    if (!mask.empty())
        return FormatFloat(mask, value);
    if (FCurrency)
        return DisplayText ? FormatFloat("$#,##0.00;-$#,##0.00", value) : FormatFloat("0.00", value);
    return FloatToStr(value);
}

// A currency field is a float field whose currency flag is set at construction.
TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner, ftCurrency) { SetCurrency(true); }

bool TCurrencyField::InheritsFrom(const String& name) const
{
    return SameText(name, "TCurrencyField") || TFloatField::InheritsFrom(name);
}

// ---- TBooleanField

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner, ftBoolean) { }

bool TBooleanField::InheritsFrom(const String& name) const
{
    return SameText(name, "TBooleanField") || TField::InheritsFrom(name);
}

// Any non-zero stored value reads as true; a null field reads as false because ReadNative zeroes
// the value.
bool TBooleanField::GetAsBoolean() const
{
    SmallInt value;
    ReadNative(*this, value);
    return value != 0;
}

void TBooleanField::SetAsBooleanValue(bool Value)
{
    // True is stored as -1, with all bits set, and false as 0.
    SmallInt value = Value ? -1 : 0;
    SetData(&value);
}

String TBooleanField::GetAsString() const
{
    if (IsNull())
        return String();
    return GetAsBoolean() ? "True" : "False";
}

void TBooleanField::SetAsStringValue(const String& Value)
{
    if (Value.empty()) {
        Clear();
        return;
    }
    // Accepts any case-insensitive prefix of the word, so "t", "TR" and "false" work while "yes"
    // is refused; text longer than the word never matches.
    auto startsWord = [&](const String& word) {
        return Value.size() <= word.size() && SameText(Value, word.substr(0, Value.size()));
    };
    if (startsWord("True"))
        SetAsBooleanValue(true);
    else if (startsWord("False"))
        SetAsBooleanValue(false);
    else
        DatabaseError(dbtext::InvalidBooleanText(Value, DisplayName()), DataSet());
}

// ---- TDateField

TDateField::TDateField(TComponent* AOwner) : TField(AOwner, ftDate) { }

bool TDateField::InheritsFrom(const String& name) const
{
    return SameText(name, "TDateField") || TField::InheritsFrom(name);
}

void TDateField::SetDisplayFormat(const String& Value)
{
    if (Value == FDisplayFormat)
        return;
    FDisplayFormat = Value;
    PropertyChanged(true);
}

// Stored as a day count offset by DateDelta; a null value reads as 0.
TDateTime TDateField::GetAsDateTime() const
{
    Integer days;
    if (!ReadNative(*this, days))
        return 0;
    return static_cast<TDateTime>(days - DateDelta);
}

void TDateField::SetAsDateTimeValue(TDateTime Value)
{
    // Truncation toward zero drops the time part. After adding DateDelta, the day number must be
    // at least 1 and fit in 32 bits, and NaN fails the negated test.
    double days = std::trunc(Value) + DateDelta;
    if (!(days >= 1 && days <= std::numeric_limits<Integer>::max()))
        DatabaseError("'" + FloatToStr(Value) + "' is not a valid date for field '" + DisplayName() + "'",
                      DataSet());
    Integer value = static_cast<Integer>(days);
    SetData(&value);
}

String TDateField::GetAsString() const { return IsNull() ? String() : DateToStr(GetAsDateTime()); }

void TDateField::SetAsStringValue(const String& Value)
{
    if (Value.empty())
        Clear();
    else
        SetAsDateTimeValue(StrToDate(Value));
}

String TDateField::GetText(bool DisplayText) const
{
    if (DisplayText && !FDisplayFormat.empty())
        return FormatDateTime(FDisplayFormat, GetAsDateTime());
    // Edit text, and display text without a format, both use DateToStr.
    return DateToStr(GetAsDateTime());
}

// ---- TDateTimeField, TTimeField

namespace {
// "date", "time" or "date time": the date as StrToDate reads it, the time as hours,
// minutes and optional seconds with an optional AM or PM.
bool TryTextToDateTime(const String& Text, TDateTime& Value)
{
    const String text = Trim(Text);
    const size_t blank = text.find(' ');
    String datePart = text, timePart;
    // When the text holds a time separator, it splits into date and time only if it also holds a
    // date separator and a blank; otherwise all of it is time. Without a time separator, the whole
    // text is a date.
    if (text.find(TimeSeparator) != String::npos) {
        datePart = text.find(DateSeparator) != String::npos && blank != String::npos ? text.substr(0, blank)
                                                                                     : String();
        timePart = datePart.empty() ? text : Trim(text.substr(blank + 1));
    }
    TDateTime date = 0;
    if (!datePart.empty() && !TryStrToDate(datePart, date))
        return false;
    TDateTime time = 0;
    if (!timePart.empty()) {
        int parts[3] = {0, 0, 0};
        size_t i = 0;
        int count = 0;
        // Reads up to three digit runs, each optionally followed by the time separator; with ':'
        // as separator, "9:05:30 PM" gives 9, 5 and 30 and leaves "PM" over.
        while (count < 3 && i < timePart.size() && std::isdigit(static_cast<unsigned char>(timePart[i]))) {
            while (i < timePart.size() && std::isdigit(static_cast<unsigned char>(timePart[i])))
                parts[count] = parts[count] * 10 + (timePart[i++] - '0');
            ++count;
            if (i < timePart.size() && timePart[i] == TimeSeparator)
                ++i;
        }
        const String rest = UpperCase(Trim(timePart.substr(i)));
        // Hours and minutes are both required.
        if (count < 2)
            return false;
        // PM adds 12 to hours below 12 and AM turns 12 into 0, so "1:00 PM" is 13:00 and "12:30
        // AM" is 0:30; any other trailing text fails.
        if (rest == UpperCase(TimePMString) && parts[0] < 12)
            parts[0] += 12;
        else if (rest == UpperCase(TimeAMString) && parts[0] == 12)
            parts[0] = 0;
        else if (!rest.empty() && rest != UpperCase(TimePMString) && rest != UpperCase(TimeAMString))
            return false;
        if (!TryEncodeTime(parts[0], parts[1], parts[2], 0, time))
            return false;
    }
    // For a negative date the time is subtracted, moving the fraction away from zero: date -1 with
    // time 0.25 gives -1.25.
    Value = date < 0 ? date - time : date + time;
    return true;
}
}  // namespace

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner, ftDateTime) { }
TDateTimeField::TDateTimeField(TComponent* AOwner, TFieldType DataType) : TField(AOwner, DataType) { }

bool TDateTimeField::InheritsFrom(const String& name) const
{
    return SameText(name, "TDateTimeField") || TField::InheritsFrom(name);
}

void TDateTimeField::SetDisplayFormat(const String& Value)
{
    if (Value == FDisplayFormat)
        return;
    FDisplayFormat = Value;
    PropertyChanged(true);
}

TDateTime TDateTimeField::GetAsDateTime() const
{
    double value;
    ReadNative(*this, value);
    return value;
}

void TDateTimeField::SetAsDateTimeValue(TDateTime Value)
{
    if (!std::isfinite(Value))
        DatabaseError("'" + FloatToStr(Value) + "' is not a valid date and time for field '" + DisplayName() +
                              "'",
                      DataSet());
    double value = Value;
    SetData(&value);
}

String TDateTimeField::GetAsString() const { return IsNull() ? String() : DefaultText(GetAsDateTime()); }

void TDateTimeField::SetAsStringValue(const String& Value)
{
    // Blank or whitespace-only text clears the field; other text must parse through
    // TryTextToDateTime or an error is reported.
    if (Trim(Value).empty()) {
        Clear();
        return;
    }
    TDateTime value = 0;
    if (!TryTextToDateTime(Value, value))
        DatabaseError("'" + Value + "' is not a valid date and time for field '" + DisplayName() + "'",
                      DataSet());
    SetAsDateTimeValue(value);
}

String TDateTimeField::GetText(bool DisplayText) const
{
    if (IsNull())
        return String();
    if (DisplayText && !FDisplayFormat.empty())
        return FormatDateTime(FDisplayFormat, GetAsDateTime());
    return DefaultText(GetAsDateTime());
}

String TDateTimeField::DefaultText(TDateTime Value) const { return DateTimeToStr(Value); }

TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftTime) { }

bool TTimeField::InheritsFrom(const String& name) const
{
    return SameText(name, "TTimeField") || TDateTimeField::InheritsFrom(name);
}

TDateTime TTimeField::GetAsDateTime() const
{
    Integer msecs;
    if (!ReadNative(*this, msecs))
        return 0;
    // Stored as milliseconds since midnight, so 43200000 reads back as 0.5.
    return static_cast<TDateTime>(msecs) / 86400000.0;
}

void TTimeField::SetAsDateTimeValue(TDateTime Value)
{
    if (!std::isfinite(Value))
        DatabaseError("'" + FloatToStr(Value) + "' is not a valid time for field '" + DisplayName() + "'",
                      DataSet());
    // Keeps only the absolute fraction of the day, so a negative date-time gives the same time of
    // day. Rounding just before midnight can reach 86400000, which the modulo wraps to 0.
    const double fraction = std::fabs(Value - std::trunc(Value));
    Integer msecs = static_cast<Integer>(std::lround(fraction * 86400000.0)) % 86400000;
    SetData(&msecs);
}

String TTimeField::DefaultText(TDateTime Value) const { return FormatDateTime(LongTimeFormat, Value); }

// ---- TBlobField, TMemoField

TBlobField::TBlobField(TComponent* AOwner) : TField(AOwner, ftBlob) { }
TBlobField::TBlobField(TComponent* AOwner, TFieldType DataType) : TField(AOwner, DataType) { }

bool TBlobField::InheritsFrom(const String& name) const
{
    return SameText(name, "TBlobField") || TField::InheritsFrom(name);
}

namespace {
// Blob access needs an attached data set; a detached field reports an error here.
TDataSet& BlobDataSet(const TField& Field)
{
    if (!Field.DataSet())
        DatabaseError("Field '" + Field.DisplayName() + "' has no data set");
    return *Field.DataSet();
}
}  // namespace

// Opens a read stream on the current value only to take its length.
int TBlobField::BlobSize() const
{
    auto stream = BlobDataSet(*this).CreateBlobStream(const_cast<TBlobField*>(this), bmRead);
    return static_cast<int>(stream->Size());
}

void TBlobField::SaveToStream(TStream& Stream) const
{
    auto stream = BlobDataSet(*this).CreateBlobStream(const_cast<TBlobField*>(this), bmRead);
    if (stream->Size() > 0)
        Stream.CopyFrom(*stream, 0);
}

// The blob is truncated before the copy, so no old bytes outlive a shorter source. The source is
// rewound first, so it is loaded from its start whatever its current position.
void TBlobField::LoadFromStream(TStream& Stream)
{
    auto stream = BlobDataSet(*this).CreateBlobStream(this, bmWrite);
    stream->SetSize(0);
    Stream.SetPosition(0);
    if (Stream.Size() > 0)
        stream->CopyFrom(Stream, 0);
}

void TBlobField::LoadFromFile(const String& FileName)
{
    // Other writers are denied while the file is being loaded.
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TBlobField::SaveToFile(const String& FileName) const
{
    TFileStream file(FileName, fmCreate);
    SaveToStream(file);
}

String TBlobField::GetAsString() const
{
    // Copies the blob bytes into a string of the stream's size, read from position 0 with no
    // conversion.
    auto stream = BlobDataSet(*this).CreateBlobStream(const_cast<TBlobField*>(this), bmRead);
    String text(static_cast<size_t>(stream->Size()), '\0');
    stream->SetPosition(0);
    if (!text.empty())
        stream->ReadBuffer(text.data(), static_cast<Int64>(text.size()));
    return text;
}

void TBlobField::SetAsStringValue(const String& Value)
{
    // Empties the blob first, so an empty string leaves it empty.
    auto stream = BlobDataSet(*this).CreateBlobStream(this, bmWrite);
    stream->SetSize(0);
    if (!Value.empty())
        stream->WriteBuffer(Value.data(), static_cast<Int64>(Value.size()));
}

// A memo is a blob field of type ftMemo with the same stream-based access.
TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner, ftMemo) { }

bool TMemoField::InheritsFrom(const String& name) const
{
    return SameText(name, "TMemoField") || TBlobField::InheritsFrom(name);
}
