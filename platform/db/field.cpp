/*
 * Implements the base field object that describes one column of a data set and moves its value
 * between callers and the owning data set. Structural setters (name, kind, size, lookup links)
 * first require the owning data set to be inactive, while display setters store the new value and
 * then send a layout or data-change event if the data set is active. Values travel as raw native
 * buffers through GetData and SetData, which delegate to the data set, except while Validate runs,
 * when GetData reads the buffer under validation instead. The typed As accessors here report an
 * access error, and the concrete field kinds override the ones they support; TFields keeps the
 * ordered field list used for lookup by name, number and position.
 */
#include "platform/db/field.h"

#include <algorithm>
#include <cstring>

#include "platform/db/dataset.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/strutils.h"

TField::TField(TComponent* AOwner) : TComponent(AOwner) { }

namespace {

// Numeric kinds get right-justified alignment by default in the constructor below; boolean, date
// and string types are not counted here.
bool IsNumericType(TFieldType Type)
{
    switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint: return true;
    default: return false;
    }
}

}  // namespace

// Alignment is derived from the type, so an ftCurrency field starts right-justified and an
// ftString field left-justified.
TField::TField(TComponent* AOwner, TFieldType DataType)
    : TComponent(AOwner), FDataType(DataType),
      FAlignment(IsNumericType(DataType) ? taRightJustify : taLeftJustify)
{
}

// Detaches the field from the data set's list so the data set keeps no pointer to a destroyed
// field.
TField::~TField()
{
    if (FDataSet)
        FDataSet->RemoveField(this);
}

// Name-based type test: each class matches its own name case-insensitively, then defers to its
// base, so a TSmallintField answers true for "TIntegerField" and "TField" as well.
bool TField::InheritsFrom(const String& name) const
{
    return SameText(name, "TField") || TComponent::InheritsFrom(name);
}

// Does nothing for a field without a data set, so structural setters run freely on detached
// fields.
void TField::CheckInactive() const
{
    if (FDataSet)
        FDataSet->CheckInactive();
}

// Both the current and the new data set must be inactive, and a named field may not join a data
// set that already has a field of that name. The early return on the same data set keeps the
// duplicate check from finding this field itself. The field leaves the old list before it joins
// the new one.
void TField::SetDataSet(TDataSet* DataSet)
{
    if (DataSet == FDataSet)
        return;
    CheckInactive();
    if (DataSet) {
        DataSet->CheckInactive();
        if (!FFieldName.empty() && DataSet->FindField(FFieldName))
            DatabaseError(dbtext::DuplicateField(FFieldName), DataSet);
    }
    if (FDataSet)
        FDataSet->RemoveField(this);
    if (DataSet)
        DataSet->AddField(this);
}

// The duplicate check is skipped when only the case changes, because the lookup uses the same
// case-insensitive SameText comparison and would otherwise find this field itself.
void TField::SetFieldName(const String& Value)
{
    CheckInactive();
    if (FDataSet && !SameText(Value, FFieldName) && FDataSet->FindField(Value))
        DatabaseError(dbtext::DuplicateField(Value), FDataSet);
    FFieldName = Value;
}

void TField::SetFieldKind(TFieldKind Value)
{
    CheckInactive();
    FFieldKind = Value;
}

// Moves the free notification from the old lookup data set to the new one so that Notification can
// clear the pointer when that data set is destroyed.
void TField::SetLookupDataSet(TDataSet* Value)
{
    CheckInactive();
    if (FLookupDataSet)
        FLookupDataSet->RemoveFreeNotification(this);
    FLookupDataSet = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TField::SetKeyFields(const String& Value)
{
    CheckInactive();
    FKeyFields = Value;
}

void TField::SetLookupKeyFields(const String& Value)
{
    CheckInactive();
    FLookupKeyFields = Value;
}

void TField::SetLookupResultField(const String& Value)
{
    CheckInactive();
    FLookupResultField = Value;
}

void TField::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FLookupDataSet)
        FLookupDataSet = nullptr;
}

void TField::SetSize(int Value)
{
    CheckInactive();
    FSize = Value;
}

int TField::DataSize() const { return NativeDataSize(FDataType, FSize); }

// Bytes a value of the type takes in a record buffer. Strings reserve one extra byte for the
// terminating zero, so a size-20 string takes 21. Blob, memo and other unlisted types report 0.
int NativeDataSize(TFieldType DataType, int Size)
{
    switch (DataType) {
    case ftString: return Size + 1;
    case ftSmallint:
    case ftWord:
    case ftBoolean: return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime: return 4;
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
    case ftLargeint: return 8;
    default: return 0;
    }
}

// Returns -1 when the field is detached or is not in its data set's list.
int TField::Index() const { return FDataSet ? FDataSet->Fields().IndexOf(this) : -1; }

// Ignored for detached fields; the data set's MoveField does the positioning.
void TField::SetIndex(int Value)
{
    if (FDataSet)
        FDataSet->MoveField(this, Value);
}

// Only an active data set is notified: with a layout change for properties that alter the column
// layout, and with a plain data-set change otherwise.
void TField::PropertyChanged(bool LayoutAffected)
{
    if (FDataSet && FDataSet->Active())
        FDataSet->DataEvent(LayoutAffected ? deLayoutChange : deDataSetChange);
}

void TField::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    FVisible = Value;
    PropertyChanged(true);
}

void TField::SetAlignment(TAlignment Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    PropertyChanged(true);
}

void TField::SetEditMask(const String& Value)
{
    if (Value == FEditMask)
        return;
    FEditMask = Value;
    PropertyChanged(false);
}

void TField::SetDisplayLabel(const String& Value)
{
    // A label equal to the field name is no label of its own.
    String label = Value == FFieldName ? String() : Value;
    // A custom label is therefore cleared by setting it to the field name.
    if (label == FDisplayLabel)
        return;
    FDisplayLabel = label;
    PropertyChanged(true);
}

void TField::SetDisplayWidth(int Value)
{
    if (Value == FDisplayWidth)
        return;
    FDisplayWidth = Value;
    PropertyChanged(true);
}

void TField::SetReadOnly(bool Value)
{
    if (Value == FReadOnly)
        return;
    FReadOnly = Value;
    PropertyChanged(false);
}

// Editable only when the field is not read-only, is of kind fkData, is attached, and its data set
// allows changes.
bool TField::CanModify() const
{
    return !FReadOnly && FFieldKind == fkData && FDataSet && FDataSet->CanModify();
}

// Rejects control characters below the space; the numeric kinds narrow this further.
bool TField::IsValidChar(char C) const { return static_cast<unsigned char>(C) >= ' '; }

// Returns false for a null value; a null Buffer only tests for a value, as IsNull does. While
// Validate runs, DataSize bytes are copied from the buffer under validation, so an OnValidate
// handler sees the proposed value and not the stored one.
bool TField::GetData(void* Buffer) const
{
    if (FValidating) {
        if (!FValidateBuffer)
            return false;
        if (Buffer)
            std::memcpy(Buffer, FValidateBuffer, static_cast<size_t>(DataSize()));
        return true;
    }
    if (!FDataSet)
        DatabaseError("Field '" + DisplayName() + "' has no data set", this);
    return FDataSet->GetFieldData(const_cast<TField*>(this), Buffer);
}

void TField::SetData(const void* Buffer)
{
    if (!FDataSet)
        DatabaseError("Field '" + DisplayName() + "' has no data set", this);
    TDataSetState state = FDataSet->State();
    // Writes in the key, calculation, filter and new-value states come from the data set itself,
    // so they bypass the read-only check. That check applies only to fkData fields.
    bool internalWrite =
            state == dsSetKey || state == dsCalcFields || state == dsFilter || state == dsNewValue;
    if (FReadOnly && FFieldKind == fkData && !internalWrite)
        DatabaseError(dbtext::FieldReadOnly(DisplayName()), FDataSet);
    FDataSet->SetFieldData(this, Buffer);
}

// The flag blocks re-entry, so validation that an OnValidate handler starts again returns at once.
// ScopeExit resets the flag and buffer even when the handler raises.
void TField::Validate(const void* Buffer)
{
    if (!OnValidate || FValidating)
        return;
    FValidating = true;
    FValidateBuffer = Buffer;
    const ScopeExit lower([this] {
        FValidating = false;
        FValidateBuffer = nullptr;
    });
    OnValidate(this);
}

bool TField::IsNull() const { return !GetData(nullptr); }

void TField::Change()
{
    if (OnChange)
        OnChange(this);
}

void TField::FocusControl()
{
    if (FDataSet && FDataSet->Active())
        FDataSet->DataEvent(deFocusControl, reinterpret_cast<std::intptr_t>(this));
}

void TField::AccessError(const char* Kind) const
{
    DatabaseError(dbtext::FieldAccess(DisplayName(), Kind), FDataSet);
}

// The base class reports an access error naming the field and type for every typed accessor;
// concrete field kinds override the conversions they support.
String TField::GetAsString() const { AccessError("String"); }
void TField::SetAsStringValue(const String&) { AccessError("String"); }
Integer TField::GetAsInteger() const { AccessError("Integer"); }
void TField::SetAsIntegerValue(Integer) { AccessError("Integer"); }
double TField::GetAsFloat() const { AccessError("Float"); }
void TField::SetAsFloatValue(double) { AccessError("Float"); }
bool TField::GetAsBoolean() const { AccessError("Boolean"); }
void TField::SetAsBooleanValue(bool) { AccessError("Boolean"); }
TDateTime TField::GetAsDateTime() const { AccessError("DateTime"); }
void TField::SetAsDateTimeValue(TDateTime) { AccessError("DateTime"); }
Variant TField::GetAsVariant() const { AccessError("Variant"); }
void TField::SetVarValue(const Variant&) { AccessError("Variant"); }

// A clear variant sets the field to null; any other variant goes to the type-specific SetVarValue.
void TField::SetAsVariant(const Variant& Value)
{
    if (VarIsClear(Value))
        Clear();
    else
        SetVarValue(Value);
}

String TField::GetText(bool /*DisplayText*/) const { return GetAsString(); }

// An OnGetText handler takes full control, even for null values. Without one, a null field yields
// an empty string and GetText runs only for non-null values.
String TField::TextOf(bool Display) const
{
    String text;
    if (OnGetText)
        OnGetText(const_cast<TField*>(this), text, Display);
    else if (!IsNull())
        text = GetText(Display);
    return text;
}

// OnSetText replaces the default string conversion entirely.
void TField::SetText(const String& Value)
{
    if (OnSetText)
        OnSetText(this, Value);
    else
        SetAsStringValue(Value);
}

TField* TFields::Fields(int Index) const
{
    // Valid indices are 0 to Count()-1; anything else raises ERangeError.
    if (Index < 0 || Index >= Count())
        throw ERangeError("Field index out of range (" + IntToStr(Index) + ")");
    return FList[Index];
}

int TFields::IndexOf(const TField* Field) const
{
    auto it = std::find(FList.begin(), FList.end(), Field);
    return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

// Matches names case-insensitively; the first match wins, and nullptr means none.
TField* TFields::FindField(const String& FieldName) const
{
    for (TField* field : FList)
        if (SameText(field->FieldName(), FieldName))
            return field;
    return nullptr;
}

// Searches by the field number copied from the definition, not by list position.
TField* TFields::FieldByNumber(int FieldNo) const
{
    for (TField* field : FList)
        if (field->FieldNo() == FieldNo)
            return field;
    return nullptr;
}

void TFields::Remove(TField* Field)
{
    auto it = std::find(FList.begin(), FList.end(), Field);
    if (it != FList.end())
        FList.erase(it);
}

// Returns true only when the list changed, and false for a field not in the list. The target is
// clamped, so with 5 fields a move to index 9 lands at 4, which is the end once the field has been
// removed and reinserted.
bool TFields::Move(TField* Field, int Index)
{
    int from = IndexOf(Field);
    if (from < 0)
        return false;
    int to = std::clamp(Index, 0, Count() - 1);
    if (to == from)
        return false;
    FList.erase(FList.begin() + from);
    FList.insert(FList.begin() + to, Field);
    return true;
}
