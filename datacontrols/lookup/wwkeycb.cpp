/*
 * Implements an incremental search edit over a data link. KeyUp starts a one-shot timer after each
 * key that changes the text, restarting it if one is already running. The timer's tick calls
 * FinishPendingSearch, which runs FindValue once for each distinct text and remembers that text in
 * FLastSearch. FindValue gets its target through SearchTargetField and then dispatches on the data
 * set's kind: a library table searches its index in FindOnTable, a library query goes through
 * FindOnQuery, and any other data set uses Locate or the library's locate helper. KeyPress passes
 * typed characters through a picture mask, and focus changes switch the framed look on and off.
 */
#include "datacontrols/lookup/wwkeycb.h"

#include "datacontrols/common/dwfields.h"
#include "datacontrols/common/dwlocate.h"
#include "datacontrols/common/dwpicturemasks.h"
#include "datacontrols/common/dwproperties.h"
#include "datacontrols/common/dwstrings.h"
#include "datacontrols/common/dwutils.h"
#include "datacontrols/common/dwwindows.h"
#include "datacontrols/common/wwintl.h"
#include "datacontrols/datasets/dwlookuptables.h"
#include "datacontrols/datasets/dwtableindex.h"
#include "datacontrols/datasets/wwquery.h"
#include "datacontrols/datasets/wwtable.h"
#include "datacontrols/edits/dweditframe.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/indexdefs.h"
#include "platform/vcl/dialogs/dialogs.h"
#include "platform/vcl/forms/timer.h"

namespace {

// Starting timer interval in milliseconds; AutomaticInterval halves it to 100 for an open library
// table.
constexpr unsigned BaseInterval = 200;

// The definition of the data set's current index, when it publishes its definitions.
const TIndexDef* CurrentIndexDef(TDataSet* DataSet)
{
    // A data set that publishes no index definitions yields null here rather than a lookup on a
    // missing list.
    TIndexDefs* defs = dwGetIndexDefs(DataSet);
    return defs ? defs->FindDef(dwGetIndexName(DataSet)) : nullptr;
}

}  // namespace

// The timer has no component owner; the unique_ptr destroys it with the edit, so its OnTimer
// lambda never outlives the captured this.
TdwIncrementalSearch::TdwIncrementalSearch(TComponent* AOwner)
    : TdwCustomMaskEdit(AOwner), FTimer(std::make_unique<TTimer>(nullptr))
{
    SetAutoSize(true);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(BaseInterval);
    FTimer->OnTimer = [this](TObject*) { FinishPendingSearch(); };
}

TdwIncrementalSearch::~TdwIncrementalSearch() { FDataLink.SetDataSource(nullptr); }

bool TdwIncrementalSearch::InheritsFrom(const String& name) const
{
    return name == "TdwIncrementalSearch" || TdwCustomMaskEdit::InheritsFrom(name);
}

void TdwIncrementalSearch::Notification(TComponent* AComponent, TOperation Operation)
{
    TdwCustomMaskEdit::Notification(AComponent, Operation);
    // FreeNotification in SetDataSource is what makes this arrive, so the link drops a data source
    // that is being freed instead of keeping a dangling pointer.
    if (Operation == opRemove && AComponent && AComponent == DataSource())
        SetDataSource(nullptr);
}

void TdwIncrementalSearch::SetDataSource(TDataSource* Value)
{
    FDataLink.SetDataSource(Value);
    if (Value)
        Value->FreeNotification(this);
}

TField* TdwIncrementalSearch::SearchTargetField() const
{
    TDataSet* dataSet = FDataLink.DataSet();
    // Null when there is no data set, it is closed, or it has no fields; past this check
    // Fields()[0] exists.
    if (!dataSet || !dataSet->Active() || dataSet->FieldCount() == 0)
        return nullptr;
    // The name is chosen in order: SearchField, then the first field of the current index
    // definition, then the first of IndexFieldNames.
    String name = FSearchField;
    if (name.empty())
        if (const TIndexDef* def = CurrentIndexDef(dataSet))
            name = dwFirstFieldName(def->Fields());
    if (name.empty())
        name = dwFirstFieldName(dwGetIndexFieldNames(dataSet));
    TField* field = name.empty() ? nullptr : dataSet->FindField(name);
    // A name the data set lacks falls back to the first field, e.g. SearchField "Cust" on a set
    // without it gives Fields()[0].
    return field ? field : dataSet->Fields()[0];
}

void TdwIncrementalSearch::KeyUp(Word& Key, TShiftState Shift)
{
    TdwCustomMaskEdit::KeyUp(Key, Shift);
    // Nothing is scheduled when the text equals the last searched text or the key does not change
    // the text.
    if (Text() == FLastSearch || !dwIsTextChangingKey(Key))
        return;
    // With ShowMatchText on, Backspace and Delete never schedule a search; the only effect is
    // lifting a narrowing table's range once the text is empty.
    if (FShowMatchText && (Key == VK_BACK || Key == VK_DELETE)) {
        // Emptying the text lifts the range a narrowed search left.
        auto* table = dynamic_cast<TdwTable*>(FDataLink.DataSet());
        if (table && table->NarrowSearch() && Text().empty())
            table->dwCancelRange();
        return;
    }
    // Disabling first means each key restarts the wait, so the search runs a full interval after
    // the last key.
    FTimer->SetEnabled(false);
    if (!DataSource()) {
        MessageDlg("DataSource not defined - object " + Name(), mtWarning, {mbOK}, 0);
        return;
    }
    if (!DataSource()->DataSet()) {
        MessageDlg("Dataset not defined for DataSource", mtWarning, {mbOK}, 0);
        return;
    }
    // A nonzero SearchDelay wins; otherwise AutomaticInterval gives 100 for an open library table,
    // and its 0 leaves the interval as last set.
    if (FSearchDelay != 0)
        FTimer->SetInterval(static_cast<unsigned>(FSearchDelay));
    else if (const unsigned interval = AutomaticInterval())
        FTimer->SetInterval(interval);
    FTimer->SetEnabled(true);
}

unsigned TdwIncrementalSearch::AutomaticInterval() const
{
    auto* table = dynamic_cast<TdwTable*>(FDataLink.DataSet());
    // A result of 0 tells KeyUp to keep the current interval.
    return table && table->Active() ? BaseInterval / 2 : 0;
}

void TdwIncrementalSearch::CMEnter()
{
    ShowFocusedLook(true);
    TdwCustomMaskEdit::CMEnter();
}

void TdwIncrementalSearch::CMExit()
{
    TdwCustomMaskEdit::CMExit();
    ShowFocusedLook(false);
}

void TdwIncrementalSearch::PaintOver(TCanvas* Canvas, const TRect& ClientArea)
{
    // Nothing is painted unless the frame is in effect; focused, the edit draws its own text and
    // only the frame is added here.
    if (!Frame()->IsFrameEffective())
        return;
    if (!Focused())
        PaintFramedText(Canvas, ClientArea, taLeftJustify, Text());
    dwDrawEditFrame(this, Frame(), Canvas, Focused());
}

void TdwIncrementalSearch::FinishPendingSearch()
{
    // Ignores ticks and direct calls when no search is pending; stopping the timer first makes the
    // wait end in one search only.
    if (!FTimer->Enabled())
        return;
    FTimer->SetEnabled(false);
    const String text = Text();
    // FLastSearch is set only after FindValue, so KeyUp compares against the last text actually
    // searched.
    if (text == FLastSearch)
        return;
    FindValue();
    FLastSearch = text;
}

void TdwIncrementalSearch::KeyPress(char& Key)
{
    TdwCustomMaskEdit::KeyPress(Key);
    // The inherited handler may swallow the key by zeroing it.
    if (Key == 0)
        return;
    TdwFieldPictureMask mask {FPictureMask, FPictureMaskAutoFill, true};
    // The field's mask from the data set is used only when the control has none of its own and
    // PictureMaskFromField is on.
    if (mask.Mask.empty() && FPictureMaskFromField)
        if (TField* field = SearchTargetField())
            mask = dwGetFieldPictureMask(FDataLink.DataSet(), field->FieldName());
    // dwPictureKeyPress may change or reject Key according to the mask.
    if (!mask.Mask.empty())
        dwPictureKeyPress(this, mask.Mask, mask.AutoFill, Key);
}

void TdwIncrementalSearch::Clear()
{
    // Stopping the timer keeps a pending search from running on the emptied text; clearing
    // FLastSearch lets the next text be searched even if it repeats the old one.
    FTimer->SetEnabled(false);
    SetText(String());
    FLastSearch.clear();
}

bool TdwIncrementalSearch::LocateText(TField* Field, const String& Text) const
{
    const TIndexDef* def = CurrentIndexDef(FDataLink.DataSet());
    // Case-sensitive only when a current index definition exists without ixCaseInsensitive; with
    // no definition the search ignores case. The key is always partial, so "sm" finds "Smith"
    // under a case-insensitive index.
    const bool caseSensitive = def && !def->Options().Contains(ixCaseInsensitive);
    const TLocateOptions options =
            caseSensitive ? TLocateOptions {loPartialKey} : TLocateOptions {loCaseInsensitive, loPartialKey};
    TdwHourGlass hourGlass;
    return FDataLink.DataSet()->Locate(Field->FieldName(), Variant(Text), options);
}

bool TdwIncrementalSearch::FindOnTable(TdwTable* Table, const String& Text) const
{
    const std::vector<String> fields = Table->IndexFields();
    // Without index fields the table is located on SearchField if it exists, else on its first
    // field.
    if (fields.empty()) {
        TField* field = FSearchField.empty() ? nullptr : Table->FindField(FSearchField);
        return dwLocateValue(Table, (field ? field : Table->Fields()[0])->FieldName(), Text, false, true);
    }
    const TIndexDef* def = CurrentIndexDef(Table);
    // For a dBase expression index the table moves to the nearest key for the raw text, and a
    // match is reported only if the field starts with the text, ignoring case: "ab" against "ABC"
    // is true.
    if (Table->IsDBaseTable() && def && def->Options().Contains(ixExpression)) {
        // An expression index is sought with the text as it stands.
        TField* field = Table->FindField(FSearchField.empty() ? fields[0] : FSearchField);
        // Text that does not suit the field's type returns false without moving.
        if (!field || !dwTextSuitsFieldType(Text, field->DataType()))
            return false;
        dwGotoNearest(Table, {Text});
        return UpperCase(field->AsString()).rfind(UpperCase(Text), 0) == 0;
    }
    // Position of SearchField among the index fields, compared ignoring case; it stays 0 when
    // SearchField is empty or absent. For example, fields {"Last","First"} and SearchField "first"
    // give 1.
    int position = 0;
    for (size_t i = 0; i < fields.size(); ++i)
        if (LowerCase(fields[i]) == LowerCase(FSearchField))
            position = static_cast<int>(i);
    return dwFindNearestOnIndex(Table, Text, position);
}

bool TdwIncrementalSearch::FindOnQuery(TdwQuery* Query, TField* Field, const String& Text) const
{
    const String name = Field->FieldName();
    // A query counts as filtering when it has an OnFilter handler and ofoEnabled is set; it then
    // always takes the fallback.
    const bool filtering = Query->OnFilter() && Query->OnFilterOptions().Contains(ofoEnabled);
    if (!filtering) {
        TdwHourGlass hourGlass;
        // The check with false leads to a case-insensitive Locate, and the one with true leads to
        // a case-sensitive Locate.
        if (dwIsIndexForFields(Query, name, false))
            return Query->Locate(name, Variant(Text), {loCaseInsensitive, loPartialKey});
        if (dwIsIndexForFields(Query, name, true))
            return Query->Locate(name, Variant(Text), {loPartialKey});
    }
    return dwLocateValue(Query, name, Text, false, true);
}

void TdwIncrementalSearch::FindValue()
{
    TDataSet* dataSet = FDataLink.DataSet();
    TField* field = SearchTargetField();
    if (!field)
        return;
    const String text = Text();
    auto* table = dynamic_cast<TdwTable*>(dataSet);
    // Empty text on a non-table data set just goes to the first record, without calling
    // OnAfterSearch; a table goes on to FindOnTable even with empty text.
    if (text.empty() && !table) {
        dataSet->First();
        return;
    }
    bool found = false;
    if (table)
        found = FindOnTable(table, text);
    else if (dwIsSearchableText(field, text)) {
        auto* query = dynamic_cast<TdwQuery*>(dataSet);
        if (!dwIntl()->UseLocateMethodForSearch())
            found = dwLocateValue(dataSet, field->FieldName(), text, false, true);
        else
            found = query ? FindOnQuery(query, field, text) : LocateText(field, text);
    }
    if (OnAfterSearch)
        OnAfterSearch(this, found);
    // Completion example: typed "Sm" and match "Smith" give SelStart 2 and SelLength 3, selecting
    // "ith" so that further typing replaces it.
    if (FShowMatchText && found) {
        const String match = field->AsString();
        SetText(match);
        SetSelStart(static_cast<int>(text.size()));
        SetSelLength(static_cast<int>(match.size()) - static_cast<int>(text.size()));
    }
}
