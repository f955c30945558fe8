/*
 * Extends the local engine's table data set. It filters by text from FdwFilter lines and by an
 * OnFilter event, both installed in the engine when the cursor is prepared. SQL text in FQuery is
 * answered into a temporary directory whose answer file stands in as the table name until close.
 * It also chooses an index by field list, searches by key, applies scope ranges, and adds mask
 * validation and lookup tables as the query data set does. Opening runs InternalOpen, then the
 * base open, then PrepareCursor; closing drops filters, handles and the answer directory.
 */
#include "datacontrols/datasets/wwtable.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "datacontrols/common/dwfieldsettings.h"
#include "datacontrols/common/dwlocate.h"
#include "datacontrols/common/dwpicturemasks.h"
#include "datacontrols/datasets/dwfilterinstall.h"
#include "datacontrols/datasets/dwsqlanswer.h"
#include "datacontrols/datasets/dwtableindex.h"
#include "platform/db/datasource.h"
#include "platform/db/dberror.h"
#include "platform/db/field.h"
#include "platform/db/fielddefs.h"
#include "platform/rtl/filenames.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/strutils.h"
#include "platform/vcl/dialogs/dialogs.h"

namespace {

// Also the text of the error raised when an opening table cannot set its filter.
constexpr const char* FailToSetFilter = "Fail to set filter";
// Joins the first Count names with ";", or fewer when the list is shorter: {"A","B","C"} with
// Count 2 gives "A;B".
String JoinFields(const std::vector<String>& Names, size_t Count)
{
    String joined;
    for (size_t i = 0; i < Count && i < Names.size(); ++i)
        joined += (i > 0 ? ";" : "") + Names[i];
    return joined;
}

// Counts a search on the table for as long as it lives.
class TSearching {
public:
    // Not copyable, so each search changes the count by exactly +1 on entry and -1 on exit.
    explicit TSearching(TdwTable& Table) : FTable(Table) { FTable.ChangeSearchCount(1); }
    ~TSearching() { FTable.ChangeSearchCount(-1); }
    TSearching(const TSearching&) = delete;
    TSearching& operator=(const TSearching&) = delete;

private:
    TdwTable& FTable;
};

}  // namespace

TdwTable::TdwTable(TComponent* AOwner) : TDaroruTable(AOwner) { }

TdwTable::~TdwTable() { FCursorFilters.DropAll(); }

bool TdwTable::InheritsFrom(const String& name) const
{
    return SameText(name, "TdwTable") || TDaroruTable::InheritsFrom(name);
}

// ---- filters

String TdwTable::FilterText() const
{
    // Trailing spaces and tabs are cut and blank lines skipped; the first kept line stands bare
    // and each later one is added as " AND (line)". Lines "a=1", "  ", "b=2 " give "a=1 AND
    // (b=2)".
    String text;
    for (int i = 0; i < FdwFilter.Count(); ++i) {
        String line = FdwFilter[i];
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (line.empty())
            continue;
        text += text.empty() ? line : " AND (" + line + ")";
    }
    return text;
}

void TdwTable::SetdwFilter(const TStrings& Lines)
{
    FdwFilter.Assign(Lines);
    // On an open table a failed install only warns, and the table stays open; a closed table
    // installs the filter when it opens, in PrepareCursor.
    if (Active() && !dwFilterInstall(FilterText(), this, FFilterHandle, false))
        MessageDlg(FailToSetFilter, mtWarning, {mbOK}, 0);
}

void TdwTable::SetOnFilter(TdwTableFilterEvent Value)
{
    FOnFilter = std::move(Value);
    TdwRecordFilterCallback callback;
    // When OnFilter is cleared, the empty callback is installed at once, open or not; a new event
    // set on a closed table is installed by PrepareCursor when the table opens.
    if (FOnFilter)
        callback = [this](TDataSet*) { return RecordFilter(); };
    if (Active() || !FOnFilter)
        dwFilterInstallCallback(callback, this, FCallbackHandle);
}

void TdwTable::SetOnFilterOptions(TdwOnFilterOptions Value)
{
    const bool disabling = FOnFilterOptions.Contains(ofoEnabled) && !Value.Contains(ofoEnabled);
    FOnFilterOptions = Value;
    // Inside a record read the records that follow are read unfiltered anyway.
    if (disabling && Active() && FOnFilter && !FFilterCalls.InCall())
        Refresh();
}

void TdwTable::PrepareCursor()
{
    // A table whose filter cannot be set does not open: opened unfiltered, it would
    // hand every record to code that expects only those the filter lets through.
    const String text = FilterText();
    if (!text.empty() && !dwFilterInstall(text, this, FFilterHandle, true))
        throw EDatabaseError(FailToSetFilter);
    if (FOnFilter)
        dwFilterInstallCallback([this](TDataSet*) { return RecordFilter(); }, this, FCallbackHandle);
}

bool TdwTable::RecordFilter()
{
    // Every record passes while the component is being destroyed, without an event, inside a
    // running filter call, or with ofoEnabled clear.
    if (ComponentState().Contains(csDestroying) || !FOnFilter || FFilterCalls.InCall() ||
        !FOnFilterOptions.Contains(ofoEnabled))
        return true;
    return FFilterCalls.Run(
            FOnFilterOptions, [this](bool& Accept) { FOnFilter(this, Accept); },
            [this] {
                if (OnFilterEscape)
                    OnFilterEscape(this);
            });
}

// Records count as filtered when the base table filters or any cursor filter is active.
bool TdwTable::FiltersRecords() const { return TDaroruTable::FiltersRecords() || FCursorFilters.Filtering(); }

bool TdwTable::AcceptRecord()
{
    // Cursor filters decide first; the base test runs only when the base table itself filters.
    if (!FCursorFilters.Accepts())
        return false;
    return !TDaroruTable::FiltersRecords() || TDaroruTable::AcceptRecord();
}

TGetResult TdwTable::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck)
{
    // The hourglass a rejected record showed ends with the read that skipped it.
    struct TEndRead {
        TdwRecordFilterCalls& Calls;
        ~TEndRead() { Calls.ReadEnded(); }
    } endRead {FFilterCalls};
    return TDaroruTable::GetRecord(Buffer, GetMode, DoCheck);
}

bool TdwTable::IsSequenced() const
{
    // With any filter, the records present depend on what passes, so the table is not reported as
    // sequenced.
    if (FOnFilter || !FilterText().empty())
        return false;
    return TDaroruTable::IsSequenced();
}

void TdwTable::SetEngineQuery(const String& Text)
{
    // An open table hands the query to the base class at once.
    if (Active()) {
        TDaroruTable::Query(Text);
        return;
    }
    // While opening: the engine takes the query before the first record is read.
    if (!Text.empty() && EvalTest(Text) != 3)
        throw EDatabaseError("Invalid Query Expression");
    // The engine's query applies to the selected work area, so the table's own area is selected
    // first.
    cs_Select(WorkArea());
    cs_Query(Text.c_str());
}

// ---- opening and closing

void TdwTable::SetQuery(const TStrings& Lines)
{
    if (Active())
        Close();
    // Non-empty SQL replaces the named source, so the table name, index field names and master
    // link are cleared; an empty list leaves them as they are.
    if (Lines.Count() > 0) {
        TDaroruTable::SetTableName("");
        FIndexFieldNames.clear();
        SetMasterSource(nullptr);
        SetMasterFields("");
    }
    FQuery.Assign(Lines);
    // The fields now come from another source.
    FieldDefs()->SetUpdated(false);
}

void TdwTable::SetTableName(const String& Value)
{
    TDaroruTable::SetTableName(Value);
    // A non-empty name switches the table back from SQL text to a named table.
    if (!Value.empty())
        FQuery.Clear();
}

bool TdwTable::IsDBaseTable() const
{
    // Either the declared type, or a ".DBF" extension in any letter case.
    return FTableType == ttDBase || SameText(ExtractFileExt(TDaroruTable::TableName()), ".DBF");
}

bool TdwTable::IsParadoxTable() const
{
    const String name = LowerCase(TDaroruTable::TableName());
    // With the default type, the name counts when, lowercased, it contains ".db" and ends in 'b':
    // "orders.db" matches and "orders.dbf" does not.
    return FTableType == ttParadox || (FTableType == ttDefault && name.find(".db") != String::npos &&
                                       !name.empty() && name.back() == 'b');
}

void TdwTable::CheckTableKind() const
{
    if (IsParadoxTable())
        throw EDatabaseError("Paradox tables are not supported: " + TDaroruTable::TableName());
    if (FTableType == ttASCII)
        throw EDatabaseError("ASCII tables are not supported: " + TDaroruTable::TableName());
}

String TdwTable::GetParadoxPictureMask(const String&) const
{
    // Returns no mask; for that table kind, outside loading, it raises the unsupported-table error
    // instead.
    if (IsParadoxTable() && !ComponentState().Contains(csLoading))
        CheckTableKind();
    return String();
}

void TdwTable::InternalOpen()
{
    if (FQuery.Count() > 0) {
        const String first = Trim(FQuery[0]);
        // The first word of the first trimmed line decides: "query" in any case is rejected as
        // QBE, and anything else, such as "SELECT * FROM t", runs as SQL.
        FQueryType = LowerCase(first.substr(0, first.find(' '))) == "query" ? "QBE" : "SQL";
        if (FQueryType == "QBE")
            throw EDatabaseError("QBE queries are not supported");
        // After this the answer file is the table name, so the checks and the base open below work
        // on the answer.
        OpenSqlAnswer();
    }
    CheckTableKind();
    if (!FIndexFieldNames.empty()) {
        const String found = FindIndexForFields(FIndexFieldNames);
        // "?" means that no index begins with the given fields.
        if (found == "?")
            throw EDatabaseError("No index for fields '" + FIndexFieldNames + "'");
        TDaroruTable::SetIndexName(found);
    }
    // If the base open or the cursor preparation raises, the answer directory is removed before
    // the error goes on.
    try {
        TDaroruTable::InternalOpen();
        PrepareCursor();
    } catch (...) {
        RemoveSqlAnswer();
        throw;
    }
}

void TdwTable::InternalInitFieldDefs()
{
    // Tables with a named source, and tables whose answer already exists because they are opening,
    // take the base definitions directly.
    if (FQuery.Count() == 0 || !FAnswerDir.empty()) {
        TDaroruTable::InternalInitFieldDefs();
        return;
    }
    // A closed table fed by SQL text learns its fields from the statement's answer,
    // kept over the answer's going (which takes the table's definitions with it).
    OpenSqlAnswer();
    struct TDefinition {
        String Name;
        TFieldType DataType;
        int Size;
        int FieldNo;
    };
    std::vector<TDefinition> definitions;
    try {
        TDaroruTable::InternalInitFieldDefs();
        for (int i = 0; i < FieldDefs()->Count(); ++i) {
            const TFieldDef* def = FieldDefs()->Items(i);
            // The field number is kept along with name, type and size, so the re-added definitions
            // keep their positions.
            definitions.push_back({def->Name(), def->DataType(), def->Size(), def->FieldNo()});
        }
    } catch (...) {
        RemoveSqlAnswer();
        throw;
    }
    RemoveSqlAnswer();
    for (const TDefinition& def : definitions)
        FieldDefs()->Add(def.Name, def.DataType, def.Size)->SetFieldNo(def.FieldNo);
}

void TdwTable::OpenSqlAnswer()
{
    if (AccessMethod() == amServer)
        throw EDatabaseError("SQL query text runs only on a table of the local engine");
    // mkdtemp replaces the XXXXXX with a unique name in place and creates the directory.
    std::string made = std::filesystem::temp_directory_path().string() + "/dwtable-sql-XXXXXX";
    if (!mkdtemp(made.data()))
        throw EDatabaseError("Unable to make a directory for the answer of the query");
    if (!FromSystemName(made, FAnswerDir)) {
        ::rmdir(made.c_str());
        throw EDatabaseError("The temporary directory's name has a letter Windows-1252 cannot spell");
    }
    // The trailing slash lets file names be appended, as in FAnswerDir + "ANSWER".
    FAnswerDir += "/";
    String sql;
    for (int i = 0; i < FQuery.Count(); ++i)
        sql += (i > 0 ? " " : "") + FQuery[i];
    try {
        dwWriteSqlAnswer(GetDataPath(), sql, FAnswerDir + "ANSWER");
    } catch (...) {
        RemoveSqlAnswer();
        throw;
    }
    TDaroruTable::SetTableName(FAnswerDir + "ANSWER.DBF");
}

void TdwTable::RemoveSqlAnswer()
{
    // Without an answer directory this returns at once, so repeated calls do nothing.
    if (FAnswerDir.empty())
        return;
    // The table name points into the directory, so it is cleared before the directory goes.
    TDaroruTable::SetTableName("");
    std::error_code ignored;
    // Removal errors are ignored, so the close and failure paths carry on regardless.
    std::filesystem::remove_all(ToSystemName(FAnswerDir), ignored);
    FAnswerDir.clear();
}

void TdwTable::InternalClose()
{
    FLookupTables.Clear();
    FCursorFilters.DropAll();
    // Both handles are zeroed along with the cursor they were installed on.
    FFilterHandle = FCallbackHandle = 0;
    FFilterCalls.ReadEnded();
    TDaroruTable::InternalClose();
    RemoveSqlAnswer();
}

void TdwTable::DoBeforePost()
{
    TDaroruTable::DoBeforePost();
    if (FValidateWithMask)
        dwValidateWithMasks(this, OnInvalidValue);
}

void TdwTable::DoOnCalcFields()
{
    dwPurgeMissingFieldEntries(this, &FSettings.LookupFields, &FSettings.LookupLinks, &FSettings.ControlType);
    dwOpenLookupTables(this, &FSettings.LookupFields, &FSettings.LookupLinks, &FLookupTables);
    TDaroruTable::DoOnCalcFields();
}

// ---- indexes

String TdwTable::FindIndexForFields(const String& FieldNames)
{
    TIndexDefs* defs = IndexDefs();
    // Definitions are read again when there are none, or when the first one is named after the
    // component followed by "Index0".
    if (defs->Count() == 0 || (defs->Count() > 0 && SameText(defs->Items(0)->Name(), Name() + "Index0"))) {
        defs->SetUpdated(false);
        defs->Update();
    }
    const String wanted = UpperCase(FieldNames);
    // Exact matches before prefixes; case-insensitive indexes before the others.
    for (const bool prefix : {false, true})
        for (const bool caseless : {true, false})
            for (int i = 0; i < defs->Count(); ++i) {
                const TIndexDef* def = defs->Items(i);
                if (def->Options().Contains(ixCaseInsensitive) != caseless)
                    continue;
                const String fields = UpperCase(def->Fields());
                // A prefix match needs the wanted list followed by ";": "NAME" matches "NAME;CITY"
                // but not "NAMES".
                if (prefix ? fields.rfind(wanted + ";", 0) == 0 : fields == wanted)
                    return def->Name();
            }
    return "?";
}

String TdwTable::GetIndexFieldsByName(const String& IndexName)
{
    // An empty name looks up "PrimaryKey"; a name with no definition gives empty text.
    const TIndexDef* def = IndexDefs()->FindDef(IndexName.empty() ? String("PrimaryKey") : IndexName);
    return def ? def->Fields() : String();
}

std::vector<String> TdwTable::IndexFields() { return dwActiveIndexFields(this); }

std::vector<String> TdwTable::SearchIndexFields()
{
    return UsesQuery() ? std::vector<String>() : IndexFields();
}

bool TdwTable::SearchIndexCaseInsensitive() { return dwIsCaseInsensitiveIndex(this); }

bool TdwTable::SeekIndexKey(const String& Text, bool Nearest)
{
    const TSearching searching(*this);
    // With FNarrowSearch, a scope left by an earlier search is cancelled, so the key is sought
    // over the whole table.
    if (FNarrowSearch && Scoped())
        CancelRange();
    // An exact search reports whether the key was found; a nearest search counts as found unless
    // it ends past the last record.
    if (!Nearest)
        return FindKey({dwIndexKey(this, {Text}, 0)});
    dwGotoNearest(this, {Text});
    return !Eof();
}

void TdwTable::SelectIndexKeepRecord(const String& Name)
{
    // A known definition is switched to while staying on the current record; any other name goes
    // to SetIndexName as it is.
    if (const TIndexDef* def = IndexDefs()->FindDef(Name))
        dwSwitchIndexKeepRecord(this, def);
    else
        SetIndexName(Name);
}

void TdwTable::SetIndexFieldNames(const String& Value)
{
    FIndexFieldNames = Value;
    // On a closed table the names are only stored, and InternalOpen resolves them later.
    if (Value.empty() || !Active())
        return;
    const String found = FindIndexForFields(Value);
    if (found == "?")
        throw EDatabaseError("No index for fields '" + Value + "'");
    SetIndexName(found);
}

bool TdwTable::SelectIndexForField(const String& FieldName)
{
    // A table fed by SQL text keeps its order.
    if (FieldName.empty() || FQuery.Count() > 0)
        return false;
    const std::vector<String> current = IndexFields();
    // Without a master link, an index whose first field is already FieldName is kept.
    if (!MasterSource() && !current.empty() && SameText(current[0], FieldName))
        return true;
    String wanted = FieldName;
    // The link fields must stay first so the master range still applies. For example, master
    // fields "CustNo", current index CUSTNO;DATE and FieldName "Amount" give the wanted list
    // "CUSTNO;Amount".
    if (MasterSource()) {
        const size_t links = dwSplitFieldNames(MasterFields()).size();
        const std::vector<String> searched = dwSplitFieldNames(FieldName);
        wanted = JoinFields(current, links);
        if (!searched.empty())
            wanted += (wanted.empty() ? "" : ";") + searched[0];
    }
    const String found = FindIndexForFields(wanted);
    if (found == "?")
        return false;
    // Compared with the index in effect, which is resolved from the field names when these are
    // set, so choosing the same index again changes nothing.
    const String active = FIndexFieldNames.empty() ? IndexName() : FindIndexForFields(FIndexFieldNames);
    if (UpperCase(found) != UpperCase(active)) {
        // The chosen index replaces any selection made by field names.
        FIndexFieldNames.clear();
        SelectIndexKeepRecord(found);
    }
    return true;
}

bool TdwTable::SelectIndexForSelected(const TStrings* Selected)
{
    if (!Selected || Selected->Count() == 0)
        return false;
    const String line = Selected->Get(0);
    // Only the first selected line counts, and its text up to the first tab is taken as the field
    // name.
    return SelectIndexForField(line.substr(0, line.find('\t')));
}

// ---- keys and ranges

bool TdwTable::CurrentRecordMatches(const ConstArg& Values, int LastIndex)
{
    if (IsEmpty())
        return false;
    const std::vector<String> fields = IndexFields();
    const bool caseless = dwIsCaseInsensitiveIndex(this);
    // Values 0 to LastIndex are compared with the same number of index fields, trailing blanks
    // trimmed and case ignored when the index ignores it: "Smith  " matches "smith" on a
    // case-insensitive index.
    for (int i = 0; i <= LastIndex; ++i) {
        const TField* field = FindField(fields[static_cast<size_t>(i)]);
        if (!field)
            return false;
        const String value = TrimRight(field->AsString());
        const String wanted = TrimRight(Values[static_cast<size_t>(i)].KeyText());
        if (caseless ? !SameText(value, wanted) : value != wanted)
            return false;
    }
    return true;
}

bool TdwTable::dwFindKey(const ConstArg& Values, int LastIndex)
{
    const std::vector<String> fields = IndexFields();
    if (fields.empty())
        return false;
    // LastIndex is zero-based, so a two-field index accepts 0 or 1, while 2 warns and fails.
    if (LastIndex >= static_cast<int>(fields.size())) {
        MessageDlg("Table " + Name() + ": FindKey has too many lookup values for index " + IndexName(),
                   mtWarning, {mbOK}, 0);
        return false;
    }
    const TSearching searching(*this);
    // These tables find a key by narrowing a scope rather than by seeking.
    if (SyncsByRange())
        return FindKeyByRange(Values, LastIndex);
    if (FNarrowSearch && Scoped())
        CancelRange();
    // A current record that already matches needs no seek.
    if (CurrentRecordMatches(Values, LastIndex))
        return true;
    return FindKey({dwIndexKey(this, Values, LastIndex)});
}

bool TdwTable::FindKeyByRange(const ConstArg& Values, int LastIndex)
{
    // Only in browse state does the current record count as a match.
    if (State() == dsBrowse && CurrentRecordMatches(Values, LastIndex))
        return true;
    // With an empty first value, a lookup finds nothing; otherwise the range is dropped and the
    // record reached decides.
    if (TrimRight(Values[0].KeyText()).empty()) {
        if (FLookingUp)
            return false;
        CancelRange();
        return CurrentRecordMatches(Values, LastIndex);
    }
    if (FLookingUp) {
        // Scope bounds are key prefixes: both at the key keep the records that have it.
        CheckBrowseMode();
        const String key = dwIndexKey(this, Values, LastIndex);
        SetScope(key, key);
    } else {
        // Otherwise the scope runs from the key to the end, and First lands on the first key at or
        // after it.
        ApplyRangeFrom(Values, LastIndex);
    }
    First();
    return CurrentRecordMatches(Values, LastIndex);
}

bool TdwTable::dwFindNearest(const String& Text, int IndexPosition)
{
    const TSearching searching(*this);
    return dwFindNearestOnIndex(this, Text, IndexPosition);
}

bool TdwTable::dwLocate(const String& Value, const String& FieldNames, bool CaseSensitive, bool PartialMatch)
{
    const TSearching searching(*this);
    return dwLocateValue(this, FieldNames, Value, CaseSensitive, PartialMatch);
}

void TdwTable::ApplyRangeFromDataSet(TDataSet* DataSet)
{
    // A table ranged on itself would have nothing to copy the values from.
    if (DataSet == this)
        return;
    // The hourglass and the disabled controls last until the range is set.
    const TdwHourGlass hourGlass;
    const TdwControlsDisabled quiet(this);
    const std::vector<String> fields = IndexFields();
    ConstArg values;
    // Values come from same-named fields in index order and stop at the first field the other data
    // set lacks. An index on CUSTNO;DATE against a set with only CUSTNO gives one value and
    // LastIndex 0.
    for (const String& name : fields) {
        const TField* field = DataSet->FindField(name);
        if (!field)
            break;
        values.push_back(field->AsString());
    }
    ApplyRangeFrom(values, static_cast<int>(values.size()) - 1);
}

void TdwTable::ApplyRangeFrom(const ConstArg& Values, int LastIndex)
{
    CheckBrowseMode();
    // From the key on, with no end.
    SetScope(dwIndexKey(this, Values, LastIndex), "");
}

void TdwTable::ApplyPrefixRange(const ConstArg& Values, int LastIndex)
{
    CheckBrowseMode();
    const std::vector<String> fields = IndexFields();
    const TField* field = LastIndex < static_cast<int>(fields.size())
                                  ? FindField(fields[static_cast<size_t>(LastIndex)])
                                  : nullptr;
    const String low = dwIndexKey(this, Values, LastIndex);
    // Padded after the key is made, so that a case-insensitive index does not turn the
    // pad character into another.
    const size_t text = Values[static_cast<size_t>(LastIndex)].KeyText().size();
    // For a field of size 10 and text "AB", the upper bound gets 8 copies of
    // FNarrowSearchUpperChar; a text as long as the field, or a field not found, gets no padding.
    const size_t pad = field && static_cast<size_t>(field->Size()) > text ? field->Size() - text : 0;
    SetScope(low, low + String(pad, static_cast<char>(FNarrowSearchUpperChar)));
    First();
}

void TdwTable::dwCancelRange() { CancelRange(); }

// ---- published names

std::optional<int> TdwTable::PublishedOrdinal(const String& Name)
{
    if (Name == "OnFilterOptions")
        return dwFilterOptionsToOrdinal(FOnFilterOptions);
    return std::nullopt;
}

std::optional<String> TdwTable::PublishedText(const String& Name)
{
    if (Name == "DatabaseName")
        return DatabaseName();
    if (Name == "TableName")
        return TDaroruTable::TableName();
    if (Name == "IndexName")
        return IndexName();
    if (Name == "IndexFieldNames")
        return FIndexFieldNames;
    return std::nullopt;
}

std::optional<TObject*> TdwTable::PublishedObject(const String& Name)
{
    if (Name == "MasterSource")
        return static_cast<TObject*>(MasterSource());
    return std::nullopt;
}

TIndexDefs* TdwTable::PublishedIndexDefs(const String& Name)
{
    return Name == "IndexDefs" ? IndexDefs() : nullptr;
}

bool TdwTable::SetPublishedText(const String& Name, const String& Value)
{
    if (Name == "IndexFieldNames") {
        // Goes through the setter, so an open table resolves the names to an index at once.
        SetIndexFieldNames(Value);
        return true;
    }
    if (Name != "IndexName")
        return false;
    // Setting an index by name drops the field-name selection, so that the two cannot disagree.
    FIndexFieldNames.clear();
    SetIndexName(Value);
    return true;
}

bool TdwTable::SetPublishedOrdinal(const String& Name, int Value)
{
    if (Name != "OnFilterOptions")
        return false;
    SetOnFilterOptions(dwFilterOptionsFromOrdinal(Value));
    return true;
}
