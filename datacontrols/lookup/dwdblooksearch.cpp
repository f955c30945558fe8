// The lookup combo's connection of its text with the data field and the lookup table:
// the rules of typing, showing the field's value as the lookup record's display text,
// the incremental search, and writing the chosen record's key back into the field.

#include <algorithm>

#include "datacontrols/common/dwfields.h"
#include "datacontrols/common/dwfieldsettings.h"
#include "datacontrols/common/dwlocate.h"
#include "datacontrols/common/dwutils.h"
#include "datacontrols/common/wwintl.h"
#include "datacontrols/datasets/wwquery.h"
#include "datacontrols/lookup/dwdblook.h"
#include "datacontrols/lookup/dwlookuptable.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/strutils.h"
#include "platform/vcl/forms/timer.h"

namespace {

// The last searched text after Backspace or Delete in an open grid: the next search
// runs, but completes nothing.
const char* const NoCompletionMarker = "~~~~";

// The first field of a ';'-separated list, upper-cased, for comparing field names.
String FirstUpper(const String& Names) { return UpperCase(dwFirstFieldName(Names)); }

}  // namespace

// ---- rules ----

bool TdwDBCustomLookupCombo::MayType() const
{
    // Typing is refused only for a closed drop-down-list style without auto drop-down; every other
    // combination lets keys reach the text, and IsModifiable uses this to decide whether an
    // editing data link alone is enough.
    return IsDroppedDown() || FStyle != csDropDownList || FAutoDropDown;
}

// The checks run from cheapest to most specific: read-only and the closed drop-down-list rule come
// first, an unbound control is always modifiable, and only then the data set's state decides.
bool TdwDBCustomLookupCombo::IsModifiable() const
{
    if (ReadOnly())
        return false;
    if (!IsDroppedDown() && FStyle == csDropDownList && !FAutoDropDown)
        return false;
    TDataSource* source = FDataLink.DataSource();
    // Without a data source or field name nothing is written back, so the text may change freely.
    if (!source || FDataLink.FieldName().empty())
        return true;
    if (FDataLink.Editing() && MayType())
        return true;
    // A lookup-kind field is written through its key fields, so it also counts as modifiable when
    // the source is already editing or inserting, or can enter edit by itself.
    return IsLookupKindField() &&
           (source->State() == dsEdit || source->State() == dsInsert || source->AutoEdit());
}

// True for a real fkLookup field and also for a data field that has a lookup-links line registered
// for it on its data set.
bool TdwDBCustomLookupCombo::IsLookupKindField() const
{
    TDataSet* own = FDataLink.DataSet();
    TField* field = own ? own->FindField(FDataLink.FieldName()) : nullptr;
    if (!field)
        return false;
    // dwGetLookupLinksLine is asked by the field's own name, so a data field with a registered
    // links line is treated like a lookup field everywhere below.
    return field->FieldKind() == fkLookup || !dwGetLookupLinksLine(own, field->FieldName()).empty();
}

// For fkLookup fields the own and lookup key lists come from KeyFields and LookupKeyFields;
// otherwise the links line alternates own and lookup names, so "A;X;B;Y" gives Own {A, B} and
// Lookup {X, Y}, and a trailing odd token is dropped.
TdwDBCustomLookupCombo::TKeyPairs TdwDBCustomLookupCombo::LookupKeyPairs() const
{
    TKeyPairs pairs;
    TDataSet* own = FDataLink.DataSet();
    TField* field = own ? own->FindField(FDataLink.FieldName()) : nullptr;
    if (!field)
        return pairs;
    if (field->FieldKind() == fkLookup) {
        pairs.Own = dwSplitFieldNames(field->KeyFields());
        pairs.Lookup = dwSplitFieldNames(field->LookupKeyFields());
    } else {
        const std::vector<String> tokens = dwSplitFieldNames(dwGetLookupLinksLine(own, field->FieldName()));
        for (size_t i = 0; i + 1 < tokens.size(); i += 2) {
            pairs.Own.push_back(tokens[i]);
            pairs.Lookup.push_back(tokens[i + 1]);
        }
    }
    // Both lists are cut to the shorter length, so index i always names a matching own and lookup
    // key.
    const size_t count = std::min(pairs.Own.size(), pairs.Lookup.size());
    pairs.Own.resize(count);
    pairs.Lookup.resize(count);
    return pairs;
}

// Writes the chosen lookup record's keys into the own data set's key fields and returns true only
// when the set is put into edit or insert and the fields were assigned.
bool TdwDBCustomLookupCombo::WriteLookupKeys()
{
    TDataSet* own = FDataLink.DataSet();
    const TKeyPairs pairs = LookupKeyPairs();
    if (!own || ReadOnly() || !own->CanModify())
        return false;
    // Own key i receives value i: the first own key gets the lookup value, the second and third
    // get the grid's two link values, and any further key pairs are not written.
    std::vector<String> values {FGrid->LookupValue(), FGrid->LinkValue(0), FGrid->LinkValue(1)};
    // The current values are compared first, so re-picking the record that is already stored
    // leaves the data set out of edit mode.
    bool differs = pairs.Own.empty();
    for (size_t i = 0; i < pairs.Own.size() && i < values.size(); ++i)
        differs = differs || own->FieldByName(pairs.Own[i])->AsString() != values[i];
    if (!differs)
        return false;
    // Edit is asked of the data source, which may refuse; the state check that follows stops the
    // writes when it did.
    FDataLink.DataSource()->Edit();
    if (own->State() != dsEdit && own->State() != dsInsert)
        return false;
    // While FInUpdate is set, DataChange ignores the notifications these assignments cause, so the
    // text is not rebuilt halfway through the writes.
    const FlagScope inUpdate(FInUpdate);
    for (size_t i = 0; i < pairs.Own.size() && i < values.size(); ++i)
        own->FieldByName(pairs.Own[i])->SetAsString(values[i]);
    return true;
}

// Sequential search is used when the lookup table is not a library table or has no active index
// fields.
bool TdwDBCustomLookupCombo::UsesSequentialSearch() const
{
    IdwLookupTable* table = dwLookupTableOf(LookupTable());
    return !table || table->ActiveIndexFields().empty();
}

// The grid's display field is preferred; otherwise the first field of LookupField names the column
// searched and shown.
String TdwDBCustomLookupCombo::DisplayFieldName() const
{
    if (TField* display = FGrid->DisplayField())
        return display->FieldName();
    return dwFirstFieldName(LookupField());
}

// ---- showing the field's value ----

void TdwDBCustomLookupCombo::DataChange()
{
    // Changes the control makes itself (inside a FlagScope on FInUpdate) must not rebuild the
    // text.
    if (FInUpdate)
        return;
    TField* field = FDataLink.Field();
    if (!field) {
        SetText(String());
        return;
    }
    // A detail lookup table not yet on the master's record keeps the text as it is.
    IdwLookupTable* table = dwLookupTableOf(LookupTable());
    // Only when the lookup table is a detail of this control's own data source and the field has a
    // value is the master's first field compared with the lookup table's first index field.
    if (table && table->MasterSource() == FDataLink.DataSource() && FDataLink.DataSource() &&
        !field->IsNull()) {
        TField* master = FDataLink.DataSet()->FindField(dwFirstFieldName(table->MasterFields()));
        TField* first = LookupTable()->FindField(dwFirstFieldName(table->ActiveIndexFields()));
        if (master && first && master->AsString() != first->AsString())
            return;
    }
    {
        // The text is rebuilt under FInUpdate, because positioning the lookup table can raise
        // further data changes on the same link.
        const FlagScope inUpdate(FInUpdate);
        // Lookup-kind fields move the lookup table by their key fields and show the field's own
        // display text; data fields translate their stored value into the lookup record's display
        // text.
        if (IsLookupKindField()) {
            PositionOnKeyFields();
            SetText(field->DisplayText());
        } else {
            LookupValueIntoText(field->AsString());
        }
    }
    // The values Escape returns to are taken only while browsing, so they are not replaced by
    // edits still in progress.
    if (FDataLink.DataSet()->State() == dsBrowse)
        SaveValuesForEscape();
    // SelectAllIfLocked runs after the text is final.
    SelectAllIfLocked();
}

// Turns a stored key value into text. It returns early when nothing changed, shows the raw value
// when the table cannot be searched, shows it directly when the display and lookup fields are the
// same, and otherwise positions the lookup table and shows its display value.
void TdwDBCustomLookupCombo::LookupValueIntoText(const String& Value)
{
    const bool sameField = FGrid->DisplayField() == FGrid->LookupFieldRef();
    // The link values come from the field's record: with them the key names one lookup
    // record of several.
    const String links[2] = {FGrid->LinkValue(0), FGrid->LinkValue(1)};
    if (FDataLink.DataSet())
        FGrid->TakeLinkValues(FDataLink.DataSet());
    // The link values are compared before and after taking them from the current record, so the
    // same key on a different record still repositions.
    const bool sameLinks = links[0] == FGrid->LinkValue(0) && links[1] == FGrid->LinkValue(1);
    // The text shows this record already: the lookup table is left where it is, so that
    // whoever moves it meanwhile keeps its place.
    if (Value == FGrid->LookupValue() && sameLinks && (!Text().empty() || Value.empty()) &&
        (sameField || Text() == FGrid->DisplayValue()))
        return;
    // Without a lookup field reference or an active table, no record can be found, so the grid
    // keeps only the raw value and the text shows it unchanged.
    TDataSet* table = LookupTable();
    if (!FGrid->LookupFieldRef() || !table || !table->Active()) {
        FGrid->ClearValues();
        FGrid->SetLookupValue(Value);
        SetText(Value);
        return;
    }
    FGrid->SetLookupValue(Value);
    // Row -1 means no record has been picked, so UpdateData will not write link fields for a value
    // that only came from the data.
    FGrid->SetPickedRow(-1);
    if (sameField) {
        FGrid->SetDisplayValue(Value);
        SetText(Value);
        return;
    }
    PositionLookupTable(false);
    SetText(FGrid->DisplayValue());
}

// Moves the lookup table to the grid's lookup value and reports whether a record was found; with
// OrderByDisplayAfter, the table is switched to the lookup field's index for the search and back
// to display order afterwards.
bool TdwDBCustomLookupCombo::PositionLookupTable(bool OrderByDisplayAfter)
{
    TDataSet* table = LookupTable();
    if (!table || !table->Active())
        return false;
    if (IsLookupKindField())
        return PositionOnKeyFields();
    // The TdwSearchInProgress object is held for the whole search, including both index switches.
    TdwSearchInProgress searching(table);
    if (OrderByDisplayAfter)
        OrderLookupTable(false);
    // A table left in set-key state by the index switch cannot be searched.
    if (table->State() == dsSetKey)
        return false;
    // Unbound, with display and lookup fields the same, the typed text itself is the value sought.
    if (!FDataLink.DataSet() && FGrid->DisplayField() == FGrid->LookupFieldRef()) {
        FGrid->SetLookupValue(Text());
        FGrid->SetDisplayValue(Text());
    }
    const String value = FGrid->LookupValue();
    // An empty value is never searched and counts as not found.
    const bool found = !value.empty() && FindLookupValue(value);
    TakeFoundRecord(found);
    FGrid->SetFound(found);
    // TakeFoundRecord cleared the grid's values on a miss, so the sought value is put back for
    // later writing.
    if (!found)
        FGrid->SetLookupValue(value);
    if (OrderByDisplayAfter) {
        // An empty text counts as matched, so clearing the box is not reported as a failed search.
        FMatchFound = found || Text().empty();
        OrderLookupTable(true);
    }
    return found;
}

// Finds the lookup record whose lookup keys equal the current own key fields, read as strings from
// the own data set.
bool TdwDBCustomLookupCombo::PositionOnKeyFields()
{
    TDataSet* table = LookupTable();
    TDataSet* own = FDataLink.DataSet();
    const TKeyPairs pairs = LookupKeyPairs();
    if (!table || !table->Active() || !own || pairs.Own.empty())
        return false;
    TdwSearchInProgress searching(table);
    VariantArray values;
    for (const String& name : pairs.Own)
        values.push_back(Variant(own->FieldByName(name)->AsString()));
    bool found = false;
    // A single key goes through LocateValue as an exact match honouring the case option, and an
    // empty key is never searched; several keys are located together with no locate options.
    if (values.size() == 1) {
        const String value = values[0].AsString();
        found = !value.empty() &&
                LocateValue(value, pairs.Lookup[0], FSeqSearchOptions.Contains(ssoCaseSensitive), false);
    } else {
        found = table->Locate(dwJoinFieldNames(pairs.Lookup), VarArrayOf(values), {});
    }
    TakeFoundRecord(found);
    return found;
}

// A hit copies the current lookup record into the grid; a miss moves a non-empty table to its
// first record, empties the grid's values and repaints it.
void TdwDBCustomLookupCombo::TakeFoundRecord(bool Found)
{
    if (Found) {
        FGrid->TakeCurrentRecord();
        return;
    }
    if (!LookupTable()->IsEmpty())
        LookupTable()->First();
    FGrid->ClearValues();
    FGrid->Invalidate();
}

// The search strategy is chosen in a fixed order: bound links, then sequential search, then a
// detail table's index search, then an exact key lookup when the active index starts with the
// lookup field, and otherwise the library's locate.
bool TdwDBCustomLookupCombo::FindLookupValue(const String& Value)
{
    TDataSet* table = LookupTable();
    IdwLookupTable* library = dwLookupTableOf(table);
    const bool caseSensitive = FSeqSearchOptions.Contains(ssoCaseSensitive);
    if (FGrid->LinksBound())
        return FGrid->FindValueWithLinks(Value, caseSensitive);
    if (UsesSequentialSearch())
        return LocateValue(Value, LookupField(), caseSensitive, false);
    if (library->MasterSource())
        return FindOnIndex(Value, dwFirstFieldName(LookupField()), false);
    // dwFindKey is used only when the first active index field matches the first lookup field,
    // compared case-insensitively through FirstUpper.
    if (FirstUpper(library->ActiveIndexFields()) == FirstUpper(LookupField()))
        return library->dwFindKey({Value}, 0);
    return library->dwLocate(Value, LookupField(), caseSensitive, false);
}

// ForDisplay restores the shown order (the selected columns' index, or the lookup field's), but
// only when FOrderByDisplay is set; otherwise the table is put on the lookup field's index for
// searching.
void TdwDBCustomLookupCombo::OrderLookupTable(bool ForDisplay)
{
    IdwLookupTable* table = dwLookupTableOf(LookupTable());
    if (!table)
        return;
    if (ForDisplay) {
        if (!FOrderByDisplay)
            return;
        if (Selected()->Count() > 0)
            table->SelectIndexForSelected(Selected());
        else
            table->SelectIndexForField(dwFirstFieldName(LookupField()));
    } else {
        table->SelectIndexForField(dwFirstFieldName(LookupField()));
    }
}

// ---- searching ----

void TdwDBCustomLookupCombo::PerformSearch()
{
    // The timer is stopped first, so a search started directly does not run a second time when the
    // timer fires.
    FTimer->SetEnabled(false);
    TDataSet* table = LookupTable();
    const String text = Text();
    // An unchanged text is not searched again; FLastSearched is set at the end, including after
    // completion, so the completed text does not trigger a new search.
    if (text == FLastSearched || !table || !table->Active())
        return;
    // Prefix matching is used while the grid is open or when the search came from typing;
    // otherwise the whole text must match.
    const bool partial = IsDroppedDown() || FSearchFromTyping;
    const String display = DisplayFieldName();
    IdwLookupTable* library = dwLookupTableOf(table);
    bool searched = false;
    const bool sequential = UsesSequentialSearch();
    if (!sequential) {
        searched = true;
        // When the active index does not start with the display field, or the table is a detail,
        // the index cannot seek the text directly, so FindOnIndex is used and only with
        // ssoEnabled.
        if (FirstUpper(library->ActiveIndexFields()) != UpperCase(display) || library->MasterSource()) {
            if (FSeqSearchOptions.Contains(ssoEnabled))
                FMatchFound = FindOnIndex(text, display, partial);
        } else if (partial) {
            FMatchFound = library->dwFindNearest(text, 0);
        } else {
            FMatchFound = library->dwFindKey({text}, 0);
        }
    } else if (FSeqSearchOptions.Contains(ssoEnabled)) {
        searched = true;
        FMatchFound = LocateValue(text, display, FSeqSearchOptions.Contains(ssoCaseSensitive), partial);
        TField* displayField = table->FindField(display);
        // A display value shorter than the text typed is no match.
        if (FMatchFound && displayField &&
            static_cast<int>(displayField->DisplayText().size()) < static_cast<int>(text.size()))
            FMatchFound = false;
    }
    if (searched)
        FGrid->SetFound(FMatchFound);
    // In an open sequential grid where display and lookup fields are the same, a miss clears the
    // lookup value and stops without moving or completing.
    if (searched && sequential && IsDroppedDown() && !FMatchFound &&
        FGrid->DisplayField() == FGrid->LookupFieldRef()) {
        FGrid->SetLookupValue(String());
        FLastSearched = text;
        FGrid->Invalidate();
        return;
    }
    // The open grid follows to the nearest record; a closed one takes only a match, and
    // without one keeps the field's value, so that leaving writes back what was there.
    if (searched && (FMatchFound || IsDroppedDown()))
        FGrid->TakeCurrentRecord();
    else if (searched)
        KeepFieldValue();
    // A closed combo forgets any picked row, so only a completion below marks a record as picked
    // again.
    if (!IsDroppedDown())
        FGrid->SetPickedRow(-1);
    FGrid->Invalidate();
    // After Backspace or Delete, the marker in FLastSearched suppresses completion for one search,
    // so the deleted characters are not added back straight away.
    if (FShowMatchText && FMatchFound && FLastSearched != NoCompletionMarker && FGrid->DisplayField()) {
        const String completed = FGrid->DisplayField()->DisplayText();
        // The caret position counts as the typed length, except at position 0, where the whole
        // text does; typing "Sm" completed to "Smith" leaves the caret at 2 and selects the three
        // characters "ith".
        const int typed = SelStart() == 0 ? static_cast<int>(text.size()) : SelStart();
        SetText(completed);
        SetModified(true);
        SetSelStart(typed);
        SetSelLength(static_cast<int>(completed.size()) - typed);
        // The completed record counts as picked: leaving writes its keys.
        if (!IsDroppedDown())
            FGrid->SetPickedRow(0);
    }
    FLastSearched = Text();
}

// Library tables use their own locate. Other data sets are tried in turn: a current record that
// already matches, the value cut to the field size, calculated or lookup fields, the international
// search setting, editable queries, and finally TDataSet::Locate.
bool TdwDBCustomLookupCombo::LocateValue(const String& Value, const String& FieldNames, bool CaseSensitive,
                                         bool PartialMatch)
{
    TDataSet* table = LookupTable();
    if (IdwLookupTable* library = dwLookupTableOf(table))
        return library->dwLocate(Value, FieldNames, CaseSensitive, PartialMatch);
    TField* field = table->FindField(dwFirstFieldName(FieldNames));
    if (!field)
        return false;
    const bool oneField = FieldNames.find(';') == String::npos;
    // When a single field already holds the value on the current record, the table is not moved.
    if (oneField && !table->IsEmpty() && field->AsString() == Value) {
        FGrid->Invalidate();
        return true;
    }
    String value = Value;
    // A string field of size 10 searched for 12 characters is searched for the first 10, since no
    // stored value can be longer.
    if (field->DataType() == ftString && field->Size() > 0 && static_cast<int>(value.size()) > field->Size())
        value.resize(static_cast<size_t>(field->Size()));
    if (value.empty() || !dwIsSearchableText(field, value)) {
        FGrid->Invalidate();
        return false;
    }
    // Calculated and lookup fields are searched through dwLocateValue with case sensitivity off,
    // whatever CaseSensitive asks.
    if (dwIsCalcOrLookupField(field))
        return dwLocateValue(table, field->FieldName(), value, false, PartialMatch);
    if (!dwIntl()->UseLocateMethodForSearch())
        return dwLocateValue(table, field->FieldName(), value, CaseSensitive, PartialMatch);
    TdwHourGlass hourGlass;
    TLocateOptions options;
    if (PartialMatch)
        options.Include(loPartialKey);
    if (auto* query = dynamic_cast<TdwQuery*>(table); query && query->CanModify()) {
        // A result that may be edited is located only where it is ordered on the fields
        // (the options following that order) and follows no data source of parameters;
        // otherwise the library's own search finds the value.
        if (!query->GetDataSource()) {
            // dwIsIndexForFields is tried first with false, which leads to a case-insensitive
            // locate, and then with true, which leads to a locate without that option.
            if (dwIsIndexForFields(query, FieldNames, false))
                return query->Locate(FieldNames, Variant(value),
                                     options + TLocateOptions {loCaseInsensitive});
            if (dwIsIndexForFields(query, FieldNames, true))
                return query->Locate(FieldNames, Variant(value), options);
        }
        return dwLocateValue(table, field->FieldName(), value, CaseSensitive, PartialMatch);
    }
    // The partial-key option was already added above; case insensitivity is added only when the
    // caller did not ask for case sensitivity.
    if (!CaseSensitive)
        options.Include(loCaseInsensitive);
    return table->Locate(FieldNames, Variant(value), options);
}

// For a detail table, position is the count of master fields, because the index lists the master
// fields first; masters "A;B" give position 2, so the index "A;B;Name" is searched on its third
// field only when that field is FieldName.
bool TdwDBCustomLookupCombo::FindOnIndex(const String& Value, const String& FieldName, bool PartialMatch)
{
    TDataSet* table = LookupTable();
    IdwLookupTable* library = dwLookupTableOf(table);
    if (!library)
        return LocateValue(Value, FieldName, FSeqSearchOptions.Contains(ssoCaseSensitive), PartialMatch);
    int position = 0;
    if (library->MasterSource()) {
        const String masters = library->MasterFields();
        position = static_cast<int>(std::count(masters.begin(), masters.end(), ';')) + 1;
        const std::vector<String> parts = dwSplitFieldNames(library->ActiveIndexFields());
        // If the index does not continue with FieldName after the master fields, a seek cannot
        // find it, so the library's locate is used instead.
        if (position >= static_cast<int>(parts.size()) ||
            !SameText(parts[static_cast<size_t>(position)], FieldName))
            return library->dwLocate(Value, FieldName, FSeqSearchOptions.Contains(ssoCaseSensitive),
                                     PartialMatch);
    }
    TField* field = table->FindField(FieldName);
    // An exact search that already matches the current record, compared case-insensitively, does
    // not move the table.
    if (!PartialMatch && field && !table->IsEmpty() && SameText(field->AsString(), Value))
        return true;
    return library->dwFindNearest(Value, position);
}

// Puts the bound field's own value and link values back into the grid with an empty display value,
// so that leaving the control writes back what was stored; for lookup-kind fields, which are
// written through keys, the values are only cleared.
void TdwDBCustomLookupCombo::KeepFieldValue()
{
    TField* field = FDataLink.Field();
    if (!field || IsLookupKindField()) {
        FGrid->ClearValues();
        return;
    }
    FGrid->SetLookupValue(field->AsString());
    FGrid->TakeLinkValues(FDataLink.DataSet());
    FGrid->SetDisplayValue(String());
}

// ---- writing back ----

void TdwDBCustomLookupCombo::UpdateData()
{
    TField* field = FDataLink.Field();
    if (!field)
        return;
    // A lookup-kind field is changed only through its key fields, and only when a record was
    // picked or chosen; typed text alone writes nothing.
    if (IsLookupKindField()) {
        if (FGrid->PickedRow() >= 0 || IsLookupRecordChosen())
            WriteLookupKeys();
        return;
    }
    const FlagScope inUpdate(FInUpdate);
    // When the text is the value itself, or there is no lookup field, the text is assigned through
    // the field's SetText; otherwise the stored key is written, not the shown text.
    if (FGrid->DisplayField() == FGrid->LookupFieldRef() || !FGrid->LookupFieldRef())
        field->SetText(Text());
    else
        field->SetAsString(FGrid->LookupValue());
    // Link fields are copied only for a picked or chosen record, so a value kept from the data
    // does not overwrite them.
    if (FGrid->PickedRow() >= 0 || IsLookupRecordChosen()) {
        for (int i = 0; i < 2; ++i) {
            TField* link = FGrid->LinkField(i);
            TField* own = link ? FDataLink.DataSet()->FindField(link->FieldName()) : nullptr;
            // A link field that is the bound field itself is skipped, so the value just written is
            // not replaced.
            if (own && own != field)
                own->SetAsString(FGrid->LinkValue(i));
        }
    }
}
