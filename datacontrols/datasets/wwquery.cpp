/*
 * Adds to the local query data set a per-row record filter run through TdwRecordFilterCalls, mask
 * validation before each post, lookup tables opened while calculated fields are computed, and
 * access to settings by published name. RowAccepted runs OnFilter only on rows the base filter has
 * accepted. During that call the data set is in filter state on the row's buffer. Each read, count
 * and close ends the filter calls' current read, so their hourglass does not outlast it.
 */
#include "datacontrols/datasets/wwquery.h"

#include "datacontrols/common/dwfieldsettings.h"
#include "datacontrols/common/dwpicturemasks.h"
#include "datacontrols/datasets/dwtableindex.h"
#include "datacontrols/datasets/wwtable.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/strutils.h"

namespace {

// Ends a read on the data set: the hourglass a rejected record showed goes with it.
struct TEndRead {
    // Declared on the stack of each read, so ReadEnded runs even when the base read raises.
    TdwRecordFilterCalls& Calls;
    ~TEndRead() { Calls.ReadEnded(); }
};

}  // namespace

bool dwIsIndexForFields(TDataSet* DataSet, const String& FieldNames, bool CaseSensitive)
{
    std::vector<TField*> fields;
    // Fields are looked up before the table check, so an unknown name raises even for a data set
    // that is no table.
    for (const String& name : dwSplitFieldNames(FieldNames))
        fields.push_back(DataSet->FieldByName(name));
    auto* table = dynamic_cast<TDaroruTable*>(DataSet);
    if (!table || !table->Active())
        return false;
    const std::vector<String> indexFields = dwActiveIndexFields(table);
    // A case-insensitive index serves only when CaseSensitive is false; fields "Name;City" fit an
    // index on Name;City;Zip.
    if (fields.empty() || fields.size() > indexFields.size() ||
        dwIsCaseInsensitiveIndex(table) == CaseSensitive)
        return false;
    // Compared by field object, so different spellings of the same field name still match.
    for (size_t i = 0; i < fields.size(); ++i)
        if (table->FindField(indexFields[i]) != fields[i])
            return false;
    return true;
}

// The query runs on the local engine unless its access method is changed later.
TdwQuery::TdwQuery(TComponent* AOwner) : TDaroruQuery(AOwner) { SetAccessMethod(amLocal); }

bool TdwQuery::InheritsFrom(const String& name) const
{
    return SameText(name, "TdwQuery") || SameText(name, "TQuery") || TDaroruQuery::InheritsFrom(name);
}

void TdwQuery::SetOnFilter(TdwQueryFilterEvent Value)
{
    FOnFilter = std::move(Value);
    if (Active())
        Refresh();
}

void TdwQuery::SetOnFilterOptions(TdwOnFilterOptions Value)
{
    const bool disabling = FOnFilterOptions.Contains(ofoEnabled) && !Value.Contains(ofoEnabled);
    FOnFilterOptions = Value;
    // Inside a filter call the rows that follow are read unfiltered anyway, so no refresh is made
    // there.
    if (disabling && Active() && FOnFilter && !FFilterCalls.InCall())
        Refresh();
}

TGetResult TdwQuery::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck)
{
    const TEndRead end {FFilterCalls};
    return TDaroruQuery::GetRecord(Buffer, GetMode, DoCheck);
}

int TdwQuery::GetRecordCount()
{
    const TEndRead end {FFilterCalls};
    return TDaroruQuery::GetRecordCount();
}

void TdwQuery::InternalClose()
{
    FFilterCalls.ReadEnded();
    FLookupTables.Clear();
    TDaroruQuery::InternalClose();
}

bool TdwQuery::IsSequenced() const { return !FOnFilter && TDaroruQuery::IsSequenced(); }

bool TdwQuery::FiltersRows() const
{
    return TDaroruQuery::FiltersRows() || (FOnFilter && FOnFilterOptions.Contains(ofoEnabled));
}

bool TdwQuery::RowAccepted(TRecordBuffer Buffer)
{
    if (!TDaroruQuery::RowAccepted(Buffer))
        return false;
    // Every row passes while the component is being destroyed, when no event is set, when a filter
    // call is already running (so the event does not run inside itself), or when ofoEnabled is
    // clear.
    if (ComponentState().Contains(csDestroying) || !FOnFilter || FFilterCalls.InCall() ||
        !FOnFilterOptions.Contains(ofoEnabled))
        return true;
    // Filter state on the candidate row's buffer lets the event read that row's fields instead of
    // the current record's.
    const TDataSetState saved = SetTempState(dsFilter);
    SetFilterBuffer(Buffer);
    bool accept = true;
    // Runs on the way out even when the event raises, so the data set never stays in filter state.
    const ScopeExit restore([&] {
        SetFilterBuffer(nullptr);
        RestoreState(saved);
    });
    // Run receives the event and an escape callback that forwards to OnFilterEscape when one is
    // assigned.
    accept = FFilterCalls.Run(
            FOnFilterOptions, [this](bool& Accept) { FOnFilter(this, Accept); },
            [this] {
                if (OnFilterEscape)
                    OnFilterEscape(this);
            });
    return accept;
}

void TdwQuery::DoBeforePost()
{
    TDaroruQuery::DoBeforePost();
    if (FValidateWithMask)
        dwValidateWithMasks(this, OnInvalidValue);
}

void TdwQuery::DoOnCalcFields()
{
    // Entries for fields no longer in the data set are dropped before lookup tables are opened
    // from the lists.
    dwPurgeMissingFieldEntries(this, &FSettings.LookupFields, &FSettings.LookupLinks, &FSettings.ControlType);
    dwOpenLookupTables(this, &FSettings.LookupFields, &FSettings.LookupLinks, &FLookupTables);
    TDaroruQuery::DoOnCalcFields();
}

std::optional<int> TdwQuery::PublishedOrdinal(const String& Name)
{
    if (Name == "OnFilterOptions")
        return dwFilterOptionsToOrdinal(FOnFilterOptions);
    return std::nullopt;
}

std::optional<String> TdwQuery::PublishedText(const String& Name)
{
    if (Name == "DatabaseName")
        return DatabaseName();
    return std::nullopt;
}

bool TdwQuery::SetPublishedOrdinal(const String& Name, int Value)
{
    if (Name != "OnFilterOptions")
        return false;
    // Goes through the setter, so clearing ofoEnabled refreshes here just as it does when set from
    // code.
    SetOnFilterOptions(dwFilterOptionsFromOrdinal(Value));
    return true;
}
