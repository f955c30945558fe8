/*
 * Field kinds built on TField, each overriding the typed getters and setters so one stored value
 * can be read or written as text, integer, float, boolean, date-time or Variant. Each kind's
 * SetVarValue passes the Variant into one of its own typed setters, so every write path ends in
 * the same conversion. The protected constructors that take a TFieldType let a derived kind (small
 * integer, currency, time, memo) reuse a base's conversions under another data type. Every class
 * overrides ClassName and InheritsFrom so name-based type checks see the exact kind. DataSize
 * gives the bytes a value takes in the record data, and DefaultWidth gives the characters a
 * display column needs.
 */
#pragma once
// The field classes of each data type.

#include "platform/db/field.h"

class TStream;

// Text of at most Size characters.
class TStringField : public TField {
public:
    explicit TStringField(TComponent* AOwner);
    String ClassName() const override { return "TStringField"; }
    bool InheritsFrom(const String& name) const override;
    // Takes one byte more than the character count: a Size of 20 takes 21 bytes.
    int DataSize() const override { return Size() + 1; }

protected:
    String GetAsString() const override;
    void SetAsStringValue(const String& Value) override;
    Integer GetAsInteger() const override;
    void SetAsIntegerValue(Integer Value) override;
    double GetAsFloat() const override;
    void SetAsFloatValue(double Value) override;
    bool GetAsBoolean() const override;
    void SetAsBooleanValue(bool Value) override;
    TDateTime GetAsDateTime() const override;
    void SetAsDateTimeValue(TDateTime Value) override;
    // The Variant holds the string form, so reading a Variant and writing it back through
    // SetVarValue goes through the same string conversion.
    Variant GetAsVariant() const override { return Variant(GetAsString()); }
    void SetVarValue(const Variant& Value) override { SetAsStringValue(Value.AsString()); }
    // The width is as many characters as the field can hold.
    int DefaultWidth() const override { return Size(); }
};

// Whole numbers in the range of the field's type (16 or 32 bits).
class TIntegerField : public TField {
public:
    explicit TIntegerField(TComponent* AOwner);
    String ClassName() const override { return "TIntegerField"; }
    bool InheritsFrom(const String& name) const override;
    bool IsValidChar(char C) const override;

protected:
    // Lets a derived kind give another data type and other value bounds while sharing every
    // conversion below.
    TIntegerField(TComponent* AOwner, TFieldType DataType, Integer MinValue, Integer MaxValue);
    String GetAsString() const override;
    void SetAsStringValue(const String& Value) override;
    Integer GetAsInteger() const override;
    void SetAsIntegerValue(Integer Value) override;
    // Every 32-bit integer is exact as a double, so nothing is lost here.
    double GetAsFloat() const override { return GetAsInteger(); }
    void SetAsFloatValue(double Value) override;
    Variant GetAsVariant() const override { return Variant(GetAsInteger()); }
    void SetVarValue(const Variant& Value) override;
    // Fits the 11 characters of -2147483648, the widest 32-bit value.
    int DefaultWidth() const override { return 11; }

private:
    // The bounds this kind's values are held to, given by the constructor's MinValue and MaxValue.
    Integer FMinValue;
    Integer FMaxValue;
};

// Adds no conversions of its own: only the name, the type checks and a narrower width differ from
// TIntegerField.
class TSmallintField : public TIntegerField {
public:
    explicit TSmallintField(TComponent* AOwner);
    String ClassName() const override { return "TSmallintField"; }
    bool InheritsFrom(const String& name) const override;

protected:
    // Fits the 6 characters of -32768, the widest 16-bit value.
    int DefaultWidth() const override { return 6; }
};

// Whole numbers of 64 bits.
class TLargeintField : public TField {
public:
    explicit TLargeintField(TComponent* AOwner);
    String ClassName() const override { return "TLargeintField"; }
    bool InheritsFrom(const String& name) const override;
    bool IsValidChar(char C) const override;
    Int64 AsLargeInt() const;
    // Hands SetData the address of the 64-bit local, so the stored data is the Int64 itself.
    void SetAsLargeInt(Int64 Value) { SetData(&Value); }

protected:
    String GetAsString() const override;
    void SetAsStringValue(const String& Value) override;
    // Refused beyond 32 bits.
    Integer GetAsInteger() const override;
    // Widening to 64 bits always keeps the value.
    void SetAsIntegerValue(Integer Value) override { SetAsLargeInt(Value); }
    // A double keeps only 53 bits of precision, so beyond 2^53 the result can round: 2^53 + 1
    // comes back as 2^53.
    double GetAsFloat() const override { return double(AsLargeInt()); }
    void SetAsFloatValue(double Value) override;
    Variant GetAsVariant() const override { return Variant(AsLargeInt()); }
    void SetVarValue(const Variant& Value) override;
    // Fits the 20 characters of -9223372036854775808, the widest 64-bit value.
    int DefaultWidth() const override { return 20; }
};

// Floating-point numbers. DisplayFormat and EditFormat are FormatFloat masks.
class TFloatField : public TField {
public:
    explicit TFloatField(TComponent* AOwner);
    String ClassName() const override { return "TFloatField"; }
    bool InheritsFrom(const String& name) const override;
    bool IsValidChar(char C) const override;

    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& Value);
    const String& EditFormat() const { return FEditFormat; }
    void SetEditFormat(const String& Value);
    // Significant digits the data source keeps (2..15); texts without a format are
    // FloatToStr's.
    int Precision() const { return FPrecision; }
    void SetPrecision(int Value);
    // Money: without formats it shows as dollars and cents.
    bool Currency() const { return FCurrency; }
    void SetCurrency(bool Value);

protected:
    // Used by a derived kind such as TCurrencyField to keep these conversions under its own data
    // type.
    TFloatField(TComponent* AOwner, TFieldType DataType);
    String GetAsString() const override;
    void SetAsStringValue(const String& Value) override;
    Integer GetAsInteger() const override;
    // Widens the integer to double, which is exact for every 32-bit value, and stores it as a
    // float.
    void SetAsIntegerValue(Integer Value) override { SetAsFloatValue(Value); }
    double GetAsFloat() const override;
    void SetAsFloatValue(double Value) override;
    Variant GetAsVariant() const override { return Variant(GetAsFloat()); }
    void SetVarValue(const Variant& Value) override { SetAsFloatValue(Value.AsFloat()); }
    // Overridden so that the formats and the Currency flag can shape the text. DisplayText picks
    // between the display text and the text for editing.
    String GetText(bool DisplayText) const override;

private:
    String FDisplayFormat;
    String FEditFormat;
    // With no other setting, texts carry up to 15 significant digits.
    int FPrecision = 15;
    bool FCurrency = false;
};

// Adds no storage or conversions: values are kept and converted exactly as TFloatField does.
class TCurrencyField : public TFloatField {
public:
    explicit TCurrencyField(TComponent* AOwner);
    String ClassName() const override { return "TCurrencyField"; }
    bool InheritsFrom(const String& name) const override;
};

class TBooleanField : public TField {
public:
    explicit TBooleanField(TComponent* AOwner);
    String ClassName() const override { return "TBooleanField"; }
    bool InheritsFrom(const String& name) const override;

protected:
    String GetAsString() const override;
    // "" clears; otherwise "True" or "False", or the start of either, in any case.
    void SetAsStringValue(const String& Value) override;
    bool GetAsBoolean() const override;
    void SetAsBooleanValue(bool Value) override;
    Variant GetAsVariant() const override { return Variant(GetAsBoolean()); }
    void SetVarValue(const Variant& Value) override { SetAsBooleanValue(Value.AsBoolean()); }
    // Fits the 5 characters of "False", the longer of the two texts.
    int DefaultWidth() const override { return 5; }
};

// A date without time of day. The text is the program's short date format;
// DisplayFormat, when set, is a FormatDateTime pattern.
class TDateField : public TField {
public:
    explicit TDateField(TComponent* AOwner);
    String ClassName() const override { return "TDateField"; }
    bool InheritsFrom(const String& name) const override;

    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& Value);

protected:
    String GetAsString() const override;
    void SetAsStringValue(const String& Value) override;
    // The float is the TDateTime value itself. The call is virtual, so a derived kind's date-time
    // conversion also decides the float.
    double GetAsFloat() const override { return GetAsDateTime(); }
    void SetAsFloatValue(double Value) override { SetAsDateTimeValue(Value); }
    TDateTime GetAsDateTime() const override;
    void SetAsDateTimeValue(TDateTime Value) override;
    // Built through Variant::FromDate rather than from a double, so the Variant is made as a date
    // and not as a plain number.
    Variant GetAsVariant() const override { return Variant::FromDate(GetAsDateTime()); }
    void SetVarValue(const Variant& Value) override { SetAsDateTimeValue(Value.AsDateTime()); }
    String GetText(bool DisplayText) const override;

private:
    String FDisplayFormat;
};

// A date with its time of day, stored as the TDateTime itself. The text is the short
// date with the long time when there is one; DisplayFormat, when set, is a
// FormatDateTime pattern.
class TDateTimeField : public TField {
public:
    explicit TDateTimeField(TComponent* AOwner);
    String ClassName() const override { return "TDateTimeField"; }
    bool InheritsFrom(const String& name) const override;

    const String& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const String& Value);

protected:
    // Lets TTimeField share the text and format handling below under its own data type.
    TDateTimeField(TComponent* AOwner, TFieldType DataType);
    String GetAsString() const override;
    void SetAsStringValue(const String& Value) override;
    double GetAsFloat() const override { return GetAsDateTime(); }
    void SetAsFloatValue(double Value) override { SetAsDateTimeValue(Value); }
    TDateTime GetAsDateTime() const override;
    void SetAsDateTimeValue(TDateTime Value) override;
    Variant GetAsVariant() const override { return Variant::FromDate(GetAsDateTime()); }
    void SetVarValue(const Variant& Value) override { SetAsDateTimeValue(Value.AsDateTime()); }
    // Uses FDisplayFormat when it is set. Otherwise it falls back to the virtual DefaultText,
    // which is the one place a derived kind changes the default text.
    String GetText(bool DisplayText) const override;
    // The text of a value when no display format applies.
    virtual String DefaultText(TDateTime Value) const;

private:
    String FDisplayFormat;
};

// A time of day, stored as whole milliseconds since midnight; the text is the long time.
class TTimeField : public TDateTimeField {
public:
    explicit TTimeField(TComponent* AOwner);
    String ClassName() const override { return "TTimeField"; }
    bool InheritsFrom(const String& name) const override;

protected:
    // Turns the stored milliseconds back into a time of day. The float and Variant accessors
    // inherited from TDateTimeField call this virtual, so they give the time as well.
    TDateTime GetAsDateTime() const override;
    // Keeps only the time of day as whole milliseconds: noon is stored as 43,200,000.
    void SetAsDateTimeValue(TDateTime Value) override;
    // Replaces the short date plus long time with the long time alone.
    String DefaultText(TDateTime Value) const override;
};

// Binary data of any length, read and written through the data set's blob streams.
class TBlobField : public TField {
public:
    explicit TBlobField(TComponent* AOwner);
    String ClassName() const override { return "TBlobField"; }
    bool InheritsFrom(const String& name) const override;
    bool IsBlob() const override { return true; }
    // Takes no bytes in the fixed-size record data, since the contents are reached through the
    // blob streams instead.
    int DataSize() const override { return 0; }

    int BlobSize() const;
    void LoadFromStream(TStream& Stream);
    void SaveToStream(TStream& Stream) const;
    void LoadFromFile(const String& FileName);
    void SaveToFile(const String& FileName) const;

protected:
    TBlobField(TComponent* AOwner, TFieldType DataType);
    String GetAsString() const override;
    void SetAsStringValue(const String& Value) override;
    // A Variant carries the contents as a string, and writing one back replaces the whole
    // contents.
    Variant GetAsVariant() const override { return Variant(GetAsString()); }
    void SetVarValue(const Variant& Value) override { SetAsStringValue(Value.AsString()); }
};

// Text of any length.
class TMemoField : public TBlobField {
public:
    // Shares every blob operation of TBlobField; only the name and the type checks differ.
    explicit TMemoField(TComponent* AOwner);
    String ClassName() const override { return "TMemoField"; }
    bool InheritsFrom(const String& name) const override;
};
