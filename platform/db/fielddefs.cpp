/*
 * Holds the column definitions of a data set and turns each definition into a concrete field
 * object. TFieldDefs keeps its definitions in unique_ptrs and numbers them in the order they are
 * added. TFieldDef::CreateField picks the field class from the data type, copies the name, size,
 * required flag, precision and number into it, then attaches it to the data set. Update asks the
 * data set to fill the definitions only while they are not marked updated.
 */
#include "platform/db/fielddefs.h"

#include "platform/db/dataset.h"
#include "platform/db/fieldkinds.h"
#include "platform/rtl/strutils.h"

// Only the listed types are supported; any other type reports an unsupported-type error. If a
// setup step throws, for example on a duplicate name rejected by SetDataSet, the new field is
// deleted and the exception rethrown, so the caller never receives a half-built field.
TField* TFieldDef::CreateField(TComponent* Owner, TDataSet* DataSet) const
{
    TField* field = nullptr;
    switch (FDataType) {
    case ftString: field = new TStringField(Owner); break;
    case ftSmallint: field = new TSmallintField(Owner); break;
    case ftInteger: field = new TIntegerField(Owner); break;
    case ftLargeint: field = new TLargeintField(Owner); break;
    case ftBoolean: field = new TBooleanField(Owner); break;
    case ftFloat: field = new TFloatField(Owner); break;
    case ftCurrency: field = new TCurrencyField(Owner); break;
    case ftDate: field = new TDateField(Owner); break;
    case ftTime: field = new TTimeField(Owner); break;
    case ftDateTime: field = new TDateTimeField(Owner); break;
    case ftBlob: field = new TBlobField(Owner); break;
    case ftMemo: field = new TMemoField(Owner); break;
    default: DatabaseError(dbtext::FieldTypeUnsupported(FName), DataSet);
    }
    try {
        field->SetFieldName(FName);
        // Only strings carry a size; the other kinds have fixed native sizes.
        if (FDataType == ftString)
            field->SetSize(FSize);
        field->SetRequired(FRequired);
        // Precision applies only to float-based fields, and currency fields are among them.
        if (FPrecision > 0)
            if (auto* number = dynamic_cast<TFloatField*>(field))
                number->SetPrecision(FPrecision);
        // The number is written before attaching, so FieldByNumber can find the field as soon as
        // it is in the data set's list.
        field->FFieldNo = FFieldNo;
        // Attaching comes last, so a duplicate-name failure happens after all properties are set
        // and the catch below handles it.
        field->SetDataSet(DataSet);
    } catch (...) {
        delete field;
        throw;
    }
    return field;
}

TFieldDef* TFieldDefs::Add(const String& Name, TFieldType DataType, int Size, bool Required)
{
    // The first definition gets 1 and each later one the last number plus one, so three adds give
    // 1, 2 and 3.
    int fieldNo = FItems.empty() ? 1 : FItems.back()->FieldNo() + 1;
    FItems.push_back(std::make_unique<TFieldDef>(Name, DataType, Size, Required, fieldNo));
    return FItems.back().get();
}

// Also resets the updated flag so the next Update reloads the definitions from the data set.
void TFieldDefs::Clear()
{
    FItems.clear();
    FUpdated = false;
}

TFieldDef* TFieldDefs::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw ERangeError("Field definition index out of range (" + IntToStr(Index) + ")");
    return FItems[Index].get();
}

// Compares names case-insensitively; the first match wins.
int TFieldDefs::IndexOf(const String& Name) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(FItems[i]->Name(), Name))
            return i;
    return -1;
}

TFieldDef* TFieldDefs::FindDef(const String& Name) const
{
    int i = IndexOf(Name);
    return i < 0 ? nullptr : FItems[i].get();
}

// Unlike FindDef, reports a field-not-found error for a missing name.
TFieldDef* TFieldDefs::Find(const String& Name) const
{
    TFieldDef* def = FindDef(Name);
    if (!def)
        DatabaseError(dbtext::FieldNotFound(Name), FDataSet);
    return def;
}

void TFieldDefs::Update()
{
    if (!FUpdated && FDataSet)
        FDataSet->InitFieldDefs();
}
