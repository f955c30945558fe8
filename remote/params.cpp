/*
 * Holds a stored-procedure parameter's value as raw bytes in the header's layout and converts it
 * to and from strings, integers, floats, truth values and date-times. Each getter reads FData by
 * the parameter's declared type. Each setter ends in SetData, which checks the byte count and
 * clears the null flag. When a call does not match the declared type, it passes the value on to
 * another accessor, usually through float or text. TParams owns its parameters through unique
 * pointers and deep-copies them on assignment.
 */
#include "remote/params.h"

#include <cmath>
#include <cstring>

#include "platform/db/dberror.h"
#include "platform/db/field.h"
#include "platform/rtl/floattext.h"
#include "platform/rtl/strutils.h"

namespace {
constexpr double MsPerDay = 86400000.0;

// Copies at most sizeof T bytes, so data that is too short leaves the rest zero; a null
// parameter's empty data reads as 0.
template<class T> T Load(const String& Data)
{
    T value {};
    std::memcpy(&value, Data.data(), std::min(sizeof value, Data.size()));
    return value;
}

// Returns exactly sizeof Value bytes, as memory holds the value.
template<class T> String Store(T Value)
{
    String bytes(sizeof Value, '\0');
    std::memcpy(bytes.data(), &Value, sizeof Value);
    return bytes;
}

// The fixed size of a type's value; 0 for types of any size.
size_t FixedSize(TFieldType Type)
{
    // A string type reports 0 so that SetData accepts text of any length.
    return Type == ftString ? 0 : static_cast<size_t>(NativeDataSize(Type, 0));
}

bool IsText(TFieldType Type) { return Type == ftString || Type == ftMemo || Type == ftFmtMemo; }

// A text value without its terminating zero; a NUL inside it stays, as the record's size carries it.
String TextOf(const String& Data)
{
    // "abc\0" gives "abc", and an empty value stays empty.
    return Data.empty() || Data.back() != '\0' ? Data : Data.substr(0, Data.size() - 1);
}
}  // namespace

void TParam::Clear()
{
    FData.clear();
    FNull = true;
}

void TParam::SetData(const String& Bytes)
{
    const size_t size = FixedSize(FDataType);
    // For example, two bytes given to an ftInteger parameter raise here instead of being stored.
    if (size && Bytes.size() != size)
        throw EDatabaseError("Parameter " + FName + ": " + std::to_string(Bytes.size()) +
                             " bytes do not hold a value of its type");
    FData = Bytes;
    FNull = false;
}

String TParam::AsString() const
{
    if (FNull)
        return String();
    switch (FDataType) {
    case ftSmallint:
    case ftWord:
    case ftInteger:
    case ftAutoInc: return IntToStr(AsInteger());
    case ftBoolean: return AsBoolean() ? "True" : "False";
    case ftFloat:
    case ftCurrency: return FloatToStr(AsFloat());
    case ftDate:
    case ftTime:
    case ftDateTime: return FloatToStr(AsDateTime());
    default: return IsText(FDataType) ? TextOf(FData) : FData;
    }
}

void TParam::SetAsString(const String& Value)
{
    switch (FDataType) {
    case ftSmallint:
    case ftWord:
    case ftInteger:
    case ftAutoInc: SetAsInteger(StrToInt(Value)); break;
    case ftBoolean: SetAsBoolean(SameText(Value, "True")); break;
    case ftFloat:
    case ftCurrency: SetAsFloat(StrToFloat(Value)); break;
    case ftDate:
    case ftTime:
    case ftDateTime: SetAsDateTime(StrToFloat(Value)); break;
    // Text types get the terminating zero that the layout requires, and TextOf strips it again on
    // reading.
    default: SetData(IsText(FDataType) ? Value + '\0' : Value);
    }
}

Integer TParam::AsInteger() const
{
    switch (FDataType) {
    case ftSmallint: return Load<std::int16_t>(FData);
    case ftWord: return Load<std::uint16_t>(FData);
    case ftInteger:
    case ftAutoInc: return Load<std::int32_t>(FData);
    case ftBoolean: return AsBoolean() ? 1 : 0;
    // Types that are not integers are rounded half away from zero, so 2.5 gives 3.
    default: return static_cast<Integer>(std::lround(AsFloat()));
    }
}

void TParam::SetAsInteger(Integer Value)
{
    switch (FDataType) {
    case ftSmallint: SetData(Store(static_cast<std::int16_t>(Value))); break;
    case ftWord: SetData(Store(static_cast<std::uint16_t>(Value))); break;
    case ftInteger:
    case ftAutoInc: SetData(Store(static_cast<std::int32_t>(Value))); break;
    default: SetAsFloat(Value);
    }
}

double TParam::AsFloat() const
{
    switch (FDataType) {
    case ftFloat:
    case ftCurrency: return Load<double>(FData);
    case ftDate:
    case ftTime:
    case ftDateTime: return AsDateTime();
    // A null text parameter returns 0 rather than parsing the empty string.
    default: return FNull ? 0 : IsText(FDataType) ? StrToFloat(AsString()) : AsInteger();
    }
}

void TParam::SetAsFloat(double Value)
{
    switch (FDataType) {
    case ftFloat:
    case ftCurrency: SetData(Store(Value)); break;
    case ftDate:
    case ftTime:
    case ftDateTime: SetAsDateTime(Value); break;
    // Any other type stores the number's text.
    default: SetAsString(FloatToStr(Value));
    }
}

bool TParam::AsBoolean() const
{
    // Truth values are stored in 2 bytes, and any non-zero value counts as true.
    return FDataType == ftBoolean ? Load<std::int16_t>(FData) != 0 : AsInteger() != 0;
}

void TParam::SetAsBoolean(bool Value)
{
    if (FDataType == ftBoolean)
        SetData(Store(static_cast<std::int16_t>(Value ? -1 : 0)));
    else
        SetAsInteger(Value ? 1 : 0);
}

TDateTime TParam::AsDateTime() const
{
    switch (FDataType) {
    // Stored day numbers are shifted by DateDelta into TDateTime days; times become fractions of a
    // day.
    case ftDate: return Load<std::int32_t>(FData) - DateDelta;
    case ftTime: return Load<std::int32_t>(FData) / MsPerDay;
    case ftDateTime: return Load<double>(FData) / MsPerDay - DateDelta;
    default: return AsFloat();
    }
}

void TParam::SetAsDateTime(TDateTime Value)
{
    // Splits the value into whole days and milliseconds, so 1.5 gives day 1 and 43,200,000 ms.
    const double day = std::floor(Value);
    const auto ms = static_cast<std::int32_t>(std::lround((Value - day) * MsPerDay));
    switch (FDataType) {
    case ftDate: SetData(Store(static_cast<std::int32_t>(day) + DateDelta)); break;
    case ftTime: SetData(Store(ms)); break;
    // Rebuilds the date-time float as the shifted day number times MsPerDay plus the milliseconds.
    case ftDateTime: SetData(Store((day + DateDelta) * MsPerDay + ms)); break;
    default: SetAsFloat(Value);
    }
}

TParam& TParams::CreateParam(TFieldType DataType, const String& Name, TParamType ParamType)
{
    // Duplicate names are not refused, and FindParam returns the first match.
    FItems.push_back(std::make_unique<TParam>(Name, DataType, ParamType));
    return *FItems.back();
}

TParam* TParams::FindParam(const String& Name) const
{
    for (const auto& item : FItems)
        if (SameText(item->Name(), Name))
            return item.get();
    return nullptr;
}

TParam& TParams::ParamByName(const String& Name) const
{
    if (TParam* param = FindParam(Name))
        return *param;
    throw EDatabaseError("Parameter '" + Name + "' not found");
}

void TParams::Assign(const TParams& Source)
{
    // Without this check, clearing FItems would also destroy the source's parameters before they
    // are copied.
    if (&Source == this)
        return;
    FItems.clear();
    for (const auto& item : Source.FItems)
        FItems.push_back(std::make_unique<TParam>(*item));
}
