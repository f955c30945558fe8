// The lookup combo: its parts, keys, drop-down and closing, entering and leaving.

#include "datacontrols/lookup/dwdblook.h"

#include <algorithm>

#include "datacontrols/common/dwdrawing.h"
#include "datacontrols/common/dwfields.h"
#include "datacontrols/common/dwwindows.h"
#include "datacontrols/datasets/wwtable.h"
#include "datacontrols/lookup/dwlookuptable.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/vcl/controls/dropdown.h"
#include "platform/vcl/dialogs/dialogs.h"
#include "platform/vcl/forms/forms.h"
#include "platform/vcl/forms/guiscreen.h"
#include "platform/vcl/forms/keys.h"
#include "platform/vcl/forms/timer.h"
#include "platform/vcl/graphics/graphics.h"

namespace {

// A vertical scroll bar's width at 96 dots per inch, as the button's automatic width.
constexpr int ScrollBarWidth = 16;
// Default delay in milliseconds before typing in the open grid starts a search. RestartSearchTimer
// replaces it with FSearchDelay when that is positive.
constexpr unsigned DefaultSearchInterval = 200;

// Evaluates to 16, the button width used when FButtonWidth is zero or negative.
int AutomaticButtonWidth() { return std::max(ScrollBarWidth, 15); }

// The text's left and top margins in a grid's cell, inside the edit's border, and with
// neither border nor frame (a frame has margins of its own).
constexpr int CellTextMargin = 2;
// With a border, the text starts at the client origin.
constexpr int BorderTextMargin = 0;
constexpr int BorderlessTextMargin = 1;
// Pixels between the text's right end and the button (or the right edge).
constexpr int TextRightGap = 2;

// The keys that start a search are exactly those that dwIsTextChangingKey accepts.
bool IsSearchKey(Word Key) { return dwIsTextChangingKey(Key); }

}  // namespace

TdwDBCustomLookupCombo::TdwDBCustomLookupCombo(TComponent* AOwner)
    : TEdit(AOwner), FFrame(std::make_unique<TdwEditFrame>(this)), FButtonGlyph(std::make_unique<TBitmap>()),
      FTimer(std::make_unique<TTimer>(nullptr))
{
    FDataLink.SetControl(this);
    FDataLink.OnDataChange = [this](TObject*) { DataChange(); };
    FDataLink.OnUpdateData = [this](TObject*) { UpdateData(); };
    FDataLink.OnEditingChange = [this](TObject*) { UpdateEditReadOnly(); };
    // Opening or closing the data set resolves the grid's fields against it again and reloads the
    // text.
    FDataLink.OnActiveChange = [this](TObject*) {
        FGrid->ResolveFields(false);
        DataChange();
    };
    FButtonPanel = new TBtnWinControl(this);
    FButtonPanel->SetParent(this);
    FButton = new TdwComboButton(this);
    FButton->SetParent(FButtonPanel);
    FButtonEffects = std::make_unique<TdwComboButtonEffects>(this, FButton, [this] { GlyphChanged(); });
    // The lambda reads the current button and frame state each time the panel erases.
    FButtonPanel->ErasesTransparently = [this] {
        return (FButtonEffects->Flat() || FButtonEffects->Transparent()) && FFrame->IsFrameEffective();
    };
    // A frame change can move the text margins and the button, and the transparent look depends on
    // focus.
    FFrame->OnChange = [this] {
        LayoutButton();
        UpdateTransparentLook(Focused());
    };
    FGrid = new TdwPopupGrid(this);
    // A click in the grid marks the text modified, which makes DialogCode ask for all keys.
    FGrid->OnClick = [this](TObject*) { SetModified(true); };
    SetBounds(Left(), Top(), 121, 25);
    // The search timer starts disabled. RestartSearchTimer starts it while the grid is open, and
    // its tick runs PerformSearch.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(DefaultSearchInterval);
    FTimer->OnTimer = [this](TObject*) { PerformSearch(); };
    LayoutButton();
    GlyphChanged();
}

TdwDBCustomLookupCombo::~TdwDBCustomLookupCombo()
{
    // The watch, whose callback calls CloseUp, is dropped before the parts CloseUp uses are freed.
    FOutsideWatch.reset();
    FButtonPanel->ErasesTransparently = nullptr;
    // The grid goes while the combo it reports to is whole.
    if (FGrid)
        FGrid->Free();
    // OnActiveChange dereferences FGrid, which has already been freed. The handlers are therefore
    // cleared before detaching from the data source, which may report a change.
    FDataLink.OnDataChange = nullptr;
    FDataLink.OnUpdateData = nullptr;
    FDataLink.OnEditingChange = nullptr;
    FDataLink.OnActiveChange = nullptr;
    FDataLink.SetDataSource(nullptr);
}

bool TdwDBCustomLookupCombo::InheritsFrom(const String& name) const
{
    // Unlike the hint window's SameText, this comparison is case-sensitive.
    return name == "TdwDBCustomLookupCombo" || TEdit::InheritsFrom(name);
}

void TdwDBCustomLookupCombo::Notification(TComponent* AComponent, TOperation Operation)
{
    TEdit::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FGrid) {
        // With FGrid null, IsDroppedDown returns false, and the destructor skips freeing it.
        FGrid = nullptr;
        return;
    }
    // The setters detach the removed component and drop its free notification.
    if (AComponent == DataSource())
        SetDataSource(nullptr);
    if (AComponent == LookupTable())
        SetLookupTable(nullptr);
}

void TdwDBCustomLookupCombo::Loaded()
{
    TEdit::Loaded();
    LayoutButton();
    // Runs after the streamed properties are read, so the layout and text reflect the loaded
    // values.
    DataChange();
}

int TdwDBCustomLookupCombo::DialogCode() const
{
    // Enter and Esc belong to the open grid, and Esc to a changed text; Tab moves on
    // (leaving accepts the grid's match).
    int code = TEdit::DialogCode();
    if (IsDroppedDown() || Modified())
        code |= dlgcWantAllKeys;
    // In a grid's cell Enter and Esc are the grid's, and Tab when it tabs between cells.
    if (const IdwCellControlHost* host = dwCellHostOf(this))
        code |= dlgcWantAllKeys | (host->CellTabs() ? dlgcWantTab : 0);
    return code;
}

// ---- properties ----

void TdwDBCustomLookupCombo::SetDataSource(TDataSource* Value)
{
    // The exception is thrown before anything is changed.
    if (Value && LookupTable() && Value->DataSet() == LookupTable())
        throw EInvalidOperation("Unable to use duplicate DataSource and LookupSource");
    // The free notification moves from the old source to the new one, so only the current source
    // reports its removal.
    if (DataSource())
        DataSource()->RemoveFreeNotification(this);
    FDataLink.SetDataSource(Value);
    if (Value)
        Value->FreeNotification(this);
}

void TdwDBCustomLookupCombo::SetDataField(const String& Value)
{
    FDataLink.SetFieldName(Value);
    FGrid->ResolveFields(false);
    DataChange();
}

void TdwDBCustomLookupCombo::SetLookupTable(TDataSet* Value)
{
    if (LookupTable())
        LookupTable()->RemoveFreeNotification(this);
    FGrid->SetLookupTable(Value);
    if (Value)
        Value->FreeNotification(this);
    DataChange();
}

void TdwDBCustomLookupCombo::SetLookupField(const String& Value)
{
    FGrid->SetLookupField(Value);
    DataChange();
}

void TdwDBCustomLookupCombo::SetSelected(const TStrings* Value)
{
    // Selected holds one tab-separated column description per line. The grid's fields are resolved
    // again after it changes.
    FGrid->SetSelected(Value);
    FGrid->ResolveFields(false);
}

bool TdwDBCustomLookupCombo::ShowButton() const { return FButtonPanel->Visible(); }

void TdwDBCustomLookupCombo::SetShowButton(bool Value)
{
    FButtonPanel->SetVisible(Value);
    LayoutButton();
}

void TdwDBCustomLookupCombo::SetButtonStyle(TdwComboButtonStyle Value)
{
    FButtonStyle = Value;
    GlyphChanged();
}

void TdwDBCustomLookupCombo::SetButtonGlyph(TBitmap* Value)
{
    FButtonGlyph->Assign(Value);
    GlyphChanged();
}

TBitmap* TdwDBCustomLookupCombo::GetButtonGlyph()
{
    // May return null; GlyphChanged puts an empty bitmap in its place.
    return dwShownButtonGlyph(FButtonStyle, FButtonGlyph.get(),
                              FButtonEffects->Flat() || FButtonEffects->Transparent(), FDropDownGlyph);
}

void TdwDBCustomLookupCombo::GlyphChanged()
{
    // The local empty bitmap stands in for a null glyph, so the button shows none.
    TBitmap none;
    TBitmap* glyph = GetButtonGlyph();
    FButton->SetGlyph(glyph ? glyph : &none);
    FButton->Invalidate();
}

void TdwDBCustomLookupCombo::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    LayoutButton();
}

void TdwDBCustomLookupCombo::SetButtonWidth(int Value)
{
    FButtonWidth = Value;
    LayoutButton();
}

void TdwDBCustomLookupCombo::SetReadOnly(bool Value)
{
    FDataLink.SetReadOnly(Value);
    UpdateEditReadOnly();
}

// The edit's own read-only flag follows IsModifiable, so the link's read-only and editing state
// decide whether typing is accepted.
void TdwDBCustomLookupCombo::UpdateEditReadOnly() { TEdit::SetReadOnly(!IsModifiable()); }

bool TdwDBCustomLookupCombo::IsDroppedDown() const { return FGrid && FGrid->Visible(); }

// ---- layout and painting ----

void TdwDBCustomLookupCombo::LayoutButton()
{
    // Auto-size only grows the combo, and never inside a grid cell. If it needs 23 pixels and has
    // 21, the height is set and the layout reruns through Resize.
    if (FAutoSize && !dwParentIsGrid(this)) {
        const int needed = TdwEditFrame::AutoSizeHeight(FFrame.get(), LineHeight(), BorderVisible());
        // Growing resizes the combo, which lays it out at its new height.
        if (Height() < needed) {
            SetHeight(needed);
            return;
        }
    }
    const bool framed = FFrame->IsFrameEffective();
    const bool bordered = BorderVisible();
    const int buttonWidth = FButtonWidth > 0 ? FButtonWidth : AutomaticButtonWidth();
    const TRect panel = dwComboButtonHostBounds(Width(), Height(), buttonWidth, bordered, framed);
    // The panel's height is clamped at zero for a combo shorter than its borders.
    FButtonPanel->SetBounds(panel.Left, panel.Top, panel.Width(), std::max(0, panel.Height()));
    // Without a border the button reaches a pixel above the panel, and as far below.
    if (bordered)
        FButton->SetBounds(0, 0, panel.Width(), FButtonPanel->Height());
    else
        FButton->SetBounds(0, -1, panel.Width(), FButtonPanel->Height() + 1);

    // The editing rectangle, in the client area inside the border.
    const int clientWidth = Width() - 2 * BorderWidth();
    // Text right end in client coordinates. Width 121, border 2 and panel left 101 give client
    // width 117 and text.Right 101-2-2 = 97.
    TRect text = Rect(0, 0, (ShowButton() ? panel.Left - BorderWidth() : clientWidth) - TextRightGap, 0);
    if (dwParentIsGrid(this))
        text.Left = text.Top = CellTextMargin;
    else if (framed)
        TdwEditFrame::AdjustEditRect(FFrame.get(), text);
    else
        text.Left = text.Top = bordered ? BorderTextMargin : BorderlessTextMargin;
    // Following that example, the right margin is 117-97 = 20, and a negative result is clamped to
    // zero.
    SetTextMargins(Rect(text.Left, text.Top, std::max(0, clientWidth - text.Right), 0));
}

void TdwDBCustomLookupCombo::UpdateTransparentLook(bool HasFocus)
{
    // A focused combo always shows opaque. Transparency also needs an effective, transparent
    // frame.
    const bool transparent = !HasFocus && FFrame->IsFrameEffective() && FFrame->Transparent();
    FFrame->SetNonFocusTransparent(transparent);
    SetSeeThrough(transparent);
    Invalidate();
    FButton->Invalidate();
}

void TdwDBCustomLookupCombo::Resize()
{
    TEdit::Resize();
    // Resize can run before the constructor has created the panel, hence the null test.
    if (FButtonPanel)
        LayoutButton();
}

void TdwDBCustomLookupCombo::FontChanged()
{
    TEdit::FontChanged();
    if (FButtonPanel)
        LayoutButton();
}

void TdwDBCustomLookupCombo::DrawButtonFace(TCanvas* Canvas, const TRect& Rect, bool Pressed)
{
    switch (FButtonStyle) {
    case cbsEllipsis:
        dwDrawEllipsisButton(Canvas, Rect, Pressed ? dwButtonPushed : 0, 0, FButtonEffects->Flat(),
                             FButtonEffects->Transparent());
        break;
    // The down-arrow style ignores the flat and transparent effects and follows Enabled.
    case cbsDownArrow: dwDrawDropDownArrowButton(Canvas, Rect, Pressed ? 1 : 0, 0, Enabled()); break;
    case cbsCustom: break;
    }
}

void TdwDBCustomLookupCombo::DrawFrame(TCanvas* Canvas)
{
    dwDrawEditFrame(this, FFrame.get(), Canvas, Focused());
}

void TdwDBCustomLookupCombo::PaintOver(TCanvas* Canvas, const TRect& ClientArea)
{
    const bool framed = FFrame->IsFrameEffective();
    // Unfocused text is drawn here when the combo is framed or disabled. A focused edit paints its
    // own text.
    if (!Focused() && (framed || !Enabled())) {
        const bool transparent = framed && FFrame->Transparent();
        // The text starts one pixel past the left margin at y -1, unless the frame supplies its
        // own offsets.
        int x = TextMargins().Left + 1;
        int y = -1;
        if (framed)
            FFrame->GetTextOffset(false, x, y);
        TField* field = FDataLink.Field();
        dwDrawUnfocusedEditText(Canvas, ClientArea,
                                ShowButton() ? FButtonPanel->Left() - BorderWidth() : ClientArea.Right,
                                transparent ? clNone : Color(), Font(),
                                transparent ? FFrame->NonFocusTransparentFontColor() : clNone, Enabled(), x,
                                y, field ? field->Alignment() : taLeftJustify, Text());
    }
    if (framed)
        DrawFrame(Canvas);
}

void TdwDBCustomLookupCombo::SelectAllIfLocked()
{
    // When typing is not allowed, the whole text is selected while focused.
    if (Focused() && !MayType())
        SelectAll();
}

// ---- saving for Esc ----

void TdwDBCustomLookupCombo::SaveValuesForEscape()
{
    // Esc restores from this snapshot. DoEnter and a changing CloseUp renew it.
    FSavedText = Text();
    FSavedLookupValue = FGrid->LookupValue();
    FSavedLinkValues[0] = FGrid->LinkValue(0);
    FSavedLinkValues[1] = FGrid->LinkValue(1);
}

void TdwDBCustomLookupCombo::RestoreSavedValues()
{
    FTimer->SetEnabled(false);
    // With a field, the link reloads the text from the record. Without one, the saved lookup value
    // and text come back.
    if (FDataLink.Field()) {
        FDataLink.Reset();
        FGrid->ClearValues();
        DataChange();
    } else {
        FGrid->SetLookupValue(FSavedLookupValue);
        SetText(FSavedText);
    }
    // After a restore the text counts as searched and matched, and as unmodified.
    FLastSearched = Text();
    FMatchFound = true;
    SetModified(false);
    SelectAll();
}

// ---- keys ----

void TdwDBCustomLookupCombo::RestartSearchTimer()
{
    // Disabling first restarts the countdown, so the search runs only once the delay passes after
    // the last key.
    FTimer->SetEnabled(false);
    // A delay of zero or less keeps the current interval.
    if (FSearchDelay > 0)
        FTimer->SetInterval(static_cast<unsigned>(FSearchDelay));
    FTimer->SetEnabled(true);
}

bool TdwDBCustomLookupCombo::EditForTyping()
{
    // Callers zero the key when this returns false.
    if (MayType())
        FDataLink.Edit();
    return IsModifiable();
}

void TdwDBCustomLookupCombo::KeyDown(Word& Key, TShiftState Shift)
{
    TEdit::KeyDown(Key, Shift);
    // A key already consumed by the edit, or handed to the host grid, is zeroed.
    if (Key == 0 || HandKeyToCellGrid(Key, Shift)) {
        Key = 0;
        return;
    }
    const bool dropped = IsDroppedDown();
    switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        // Alt+Up and Alt+Down toggle the grid. Alt with PgUp or PgDn only opens it.
        if (Shift.Contains(ssAlt) && (Key == VK_UP || Key == VK_DOWN)) {
            if (dropped)
                CloseUp(true);
            else
                DropDown();
        } else if (dropped) {
            FDataLink.Edit();
            // The grid row moves only when writable and either editing or unbound. The text takes
            // the grid's display value and counts as a match.
            if (!ReadOnly() &&
                (FDataLink.Editing() || !FDataLink.DataSource() || FDataLink.FieldName().empty())) {
                FGrid->KeyDown(Key, Shift);
                SetText(FGrid->DisplayValue());
                SetModified(true);
                SelectAll();
                FLastSearched = Text();
                FMatchFound = true;
            }
        } else if (Shift.Contains(ssAlt)) {
            DropDown();
        }
        // All four keys are consumed, so they never move the caret.
        Key = 0;
        return;
    case VK_BACK:
    case VK_DELETE:
        // In drop-down-list style with the grid closed, Back and Delete do nothing unless
        // FAllowClearKey is set.
        if (!dropped && FStyle == csDropDownList && !FAllowClearKey) {
            Key = 0;
            return;
        }
        if (!EditForTyping()) {
            Key = 0;
            return;
        }
        if (FShowMatchText && dropped)
            FLastSearched = "~~~~";
        break;
    case VK_INSERT:
        if (!EditForTyping())
            Key = 0;
        break;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
        if (!MayType())
            Key = 0;
        break;
    default:
        // With auto drop-down and the grid closed, the coming search is marked as started by
        // typing; KeyUp then searches and opens.
        if (IsSearchKey(Key) && FAutoDropDown && !dropped)
            FSearchFromTyping = true;
        break;
    }
}

void TdwDBCustomLookupCombo::KeyPress(char& Key)
{
    TEdit::KeyPress(Key);
    if (Key == 0)
        return;
    const bool dropped = IsDroppedDown();
    if (Key == '\r') {
        Key = 0;
        if (dropped) {
            FTimer->SetEnabled(false);
            // Typing whose delayed search has not run yet is searched before closing with
            // acceptance.
            if (Text() != FLastSearched)
                PerformSearch();
            CloseUp(true);
            SelectAll();
        } else if (TCustomForm* form = ParentForm()) {
            // Enter belongs to the form's default button while the grid is closed.
            form->CMDialogKey(VK_RETURN, TShiftState());
        }
        return;
    }
    if (Key == KeyChar::Escape) {
        Key = 0;
        if (dropped)
            CloseUp(false);
        // Esc restores the saved values whether or not the grid was open.
        RestoreSavedValues();
        return;
    }
    if (Key == '\t') {
        Key = 0;
        return;
    }
    // Bytes from 32 upwards count as printable, so bytes above 127 do too.
    const bool printable = static_cast<unsigned char>(Key) >= 32;
    const bool typing =
            printable || Key == KeyChar::Backspace || Key == KeyChar::CtrlV || Key == KeyChar::CtrlX;
    if (!typing)
        return;
    TField* field = FDataLink.Field();
    // A character is refused with a beep only in plain mode: grid closed, no auto drop-down or
    // match text, and the grid displays the lookup field itself.
    if (printable && !dropped && !FAutoDropDown && !FShowMatchText && MayType() && field &&
        !field->IsValidChar(Key) && FGrid->DisplayField() == FGrid->LookupFieldRef()) {
        Key = 0;
        MessageBeep();
        return;
    }
    if (!EditForTyping()) {
        Key = 0;
        return;
    }
    // Each printable character typed in the open grid restarts the search delay.
    if (dropped && printable)
        RestartSearchTimer();
}

void TdwDBCustomLookupCombo::KeyUp(Word& Key, TShiftState Shift)
{
    TEdit::KeyUp(Key, Shift);
    const bool dropped = IsDroppedDown();
    if (FAllowClearKey && (Key == VK_DELETE || Key == VK_BACK)) {
        // For text "abc", SelStart 0 and SelLength 3 count as everything selected.
        const bool allSelected = SelStart() == 0 && SelLength() == static_cast<int>(Text().size());
        // With the grid open and the text emptied, the record is marked modified, the grid's
        // values are cleared and no row is picked.
        if (dropped && Text().empty()) {
            FDataLink.Edit();
            FDataLink.Modified();
            FGrid->ClearValues();
            FGrid->SetPickedRow(-1);
        } else if (!dropped && (Text().empty() || allSelected)) {
            // The whole value goes: the text, and the key in the field.
            SetText(String());
            FGrid->ClearValues();
            // A lookup-kind field is cleared by writing the cleared keys. Any other field is
            // cleared once the link is in edit.
            if (IsLookupKindField())
                WriteLookupKeys();
            else if (FDataLink.Field() && FDataLink.Edit())
                FDataLink.Field()->Clear();
        }
        // Empty text starts no search, and the key is consumed.
        if (Text().empty()) {
            FLastSearched.clear();
            Key = 0;
            return;
        }
    }
    // Unchanged text is not searched again, except for a single character, so retyping the same
    // first letter still searches.
    if (!IsSearchKey(Key) || (Text() == FLastSearched && Text().size() != 1))
        return;
    if (FShowMatchText && (Key == VK_BACK || Key == VK_DELETE) && Text().empty()) {
        // Emptying the text cancels the range of a table that narrows its search, bringing the
        // whole table back.
        if (IdwLookupTable* table = dwLookupTableOf(LookupTable()); table && table->NarrowSearch())
            table->dwCancelRange();
    }
    // With the grid open, the timer started in KeyPress does the search.
    if (dropped) {
        FDataLink.Modified();
        return;
    }
    const bool deletion = Key == VK_BACK || Key == VK_DELETE;
    // With match text and no auto drop-down, the search runs in place; with auto drop-down, it
    // searches and then opens. FSearchFromTyping is set only around these calls.
    if (!FAutoDropDown && FShowMatchText && FStyle != csDropDownList && !Text().empty() && !deletion) {
        OrderLookupTable(true);
        FSearchFromTyping = true;
        PerformSearch();
        FSearchFromTyping = false;
    } else if (FAutoDropDown && !Text().empty()) {
        OrderLookupTable(true);
        FSearchFromTyping = true;
        PerformSearch();
        DropDown();
        FSearchFromTyping = false;
    }
    FDataLink.Modified();
}

// ---- drop-down ----

void TdwDBCustomLookupCombo::DropDown()
{
    TDataSet* table = LookupTable();
    if (!table) {
        MessageDlg("No lookup table specified!", mtWarning, {mbOK}, 0);
        return;
    }
    if (!table->Active()) {
        MessageDlg("Lookup table is not active!", mtWarning, {mbOK}, 0);
        return;
    }
    // Nothing happens when the grid is already open or the combo is under 21 pixels wide.
    if (IsDroppedDown() || Width() < 21)
        return;
    if (Selected()->Count() == 0) {
        // For a field named CustNo with display width 8 and label Customer, this adds
        // "CustNo\t8\tCustomer".
        if (TField* key = table->FindField(dwFirstFieldName(LookupField())))
            Selected()->Add(key->FieldName() + "\t" + std::to_string(key->DisplayWidth()) + "\t" +
                            key->DisplayLabel());
        FGrid->ResolveFields(false);
    }
    // Only when the open does not come from typing; after typing, the search has already
    // positioned the table.
    if (!FSearchFromTyping) {
        // A query that takes its parameters from a data source of its own may be
        // read again when the record it follows changes: the edit comes first.
        if (dwIsClassNamed(table, "TdwQuery") && dwGetControlDataSource(table))
            FDataLink.Edit();
        PositionLookupTable(true);
    }
    if (FGrid->UseTFields())
        dwApplySelectedToFields(table, Selected());
    else
        FGrid->LayoutChanged();
    if (OnDropDown)
        OnDropDown(this);
    // No row is picked on opening, so CloseUp relies on FMatchFound until a row is clicked.
    FGrid->SetPickedRow(-1);
    PlaceGrid();
    FGrid->Show();
    FGrid->Invalidate();
    UpdateEditReadOnly();
    if (!FSearchFromTyping)
        SelectAll();
    // One watch per open grid: a press elsewhere closes it.
    FOutsideWatch = std::make_unique<TOutsidePressWatch>(std::vector<const TControl*> {this, FGrid},
                                                         [this] { CloseUp(false); });
}

void TdwDBCustomLookupCombo::PlaceGrid()
{
    TDataSet* table = LookupTable();
    int rows = std::max(1, FDropDownCount);
    // A table that narrows its search, or fetches by range from the server, holds
    // only part of what the grid can show: the grid keeps its rows.
    IdwLookupTable* library = dwLookupTableOf(table);
    const auto* rangeFetched = dynamic_cast<const TdwTable*>(table);
    const bool partial =
            (library && library->NarrowSearch()) || (rangeFetched && rangeFetched->SyncSQLByRange());
    // A negative count leaves the rows as they are. A count of 3 with FDropDownCount 8 gives 3
    // rows.
    const int count = table->RecordCount();
    if (count >= 0 && count < rows && !partial)
        rows = std::max(1, count);
    int width = FDropDownWidth;
    if (width <= 0) {
        TCanvas* canvas = FGrid->Canvas();
        canvas->SetFont(FGrid->Font());
        // The width of "0" is the unit for each column's character count.
        const int zero = canvas->TextWidth("0");
        const int lineWidth = FGrid->Options().Contains(dgColLines) ? 1 : 0;
        for (int i = 0; i < Selected()->Count(); ++i) {
            const std::vector<String> parts = TdwDBLookupList::LineTokens(Selected()->Strings(i));
            // Each line holds name, characters and title; with no character count, 10 is used.
            // Eight characters at 7 pixels give 56, plus the column line.
            const int chars = parts.size() > 1 ? std::atoi(parts[1].c_str()) : 10;
            int column = chars * zero + lineWidth;
            if (FGrid->Options().Contains(dgTitles) && parts.size() > 2)
                column = std::max(column, canvas->TextWidth(parts[2]) + 4);
            width += column;
        }
        // Adds 3 pixels for edges, plus a scroll bar when there are more records than rows.
        width += 1 + 2 + (count > rows ? ScrollBarWidth : 0);
    }
    TRect work;
    dwGetWorkArea(work);
    // At least the combo's width, and at most the work area's.
    width = std::min(std::max(width, Width()), work.Width());
    const int rowPitch = FGrid->DefaultRowHeight() + (FGrid->Options().Contains(dgRowLines) ? 1 : 0);
    const int height = rows * rowPitch + FGrid->TitleRowHeight() + 2;
    const TPoint topLeft = ClientToScreen(Point(0, 0));
    // The combo's outer top on screen, with the border height split evenly above and below the
    // client area.
    const int borderTop = topLeft.Y - (Height() - ClientHeight()) / 2;
    int top = borderTop + Height() - 1;
    // If the grid would run past the work area's bottom, it opens above the combo instead.
    if (top + height > work.Bottom)
        top = borderTop - height;
    int left = topLeft.X - (Width() - ClientWidth()) / 2;
    if (FDropDownRightAligned)
        left += Width() - width;
    left = std::max(work.Left, std::min(left, work.Right - width));
    FGrid->SetBounds(left, top, width, height);
}

void TdwDBCustomLookupCombo::CloseUp(bool Modified)
{
    // This test makes calls made while a close-up is already running return at once.
    if (FInCloseUp || !IsDroppedDown())
        return;
    FInCloseUp = true;
    FTimer->SetEnabled(false);
    TField* field = FDataLink.Field();
    TDataSet* table = LookupTable();
    bool changed = false;
    try {
        // In drop-down style, typed text that found nothing becomes the lookup value, but only
        // when the grid displays the lookup field itself.
        if (Modified && !FMatchFound && FStyle == csDropDown &&
            FGrid->DisplayField() == FGrid->LookupFieldRef()) {
            // Typed text that found nothing is the value itself.
            FGrid->SetLookupValue(Text());
            FMatchFound = true;
        }
        if (Modified && field && IsLookupKindField()) {
            changed = WriteLookupKeys();
            SetText(field->DisplayText());
            SelectAll();
        } else if (Modified && field && FDataLink.Editing()) {
            // FInUpdate stays set while this method writes the record's fields, and is also
            // cleared on an exception.
            FInUpdate = true;
            // Only a picked row or a match is written. Each link field is copied to the same-named
            // field of the combo's own data set, skipping the bound field and equal values.
            if (FGrid->PickedRow() >= 0 || FMatchFound) {
                for (int i = 0; i < 2; ++i) {
                    TField* link = FGrid->LinkField(i);
                    TField* own = link ? FDataLink.DataSet()->FindField(link->FieldName()) : nullptr;
                    if (own && own != field && own->AsString() != FGrid->LinkValue(i)) {
                        own->SetAsString(FGrid->LinkValue(i));
                        changed = true;
                    }
                }
                if (field->AsString() != FGrid->LookupValue()) {
                    field->SetAsString(FGrid->LookupValue());
                    changed = true;
                }
            }
            FInUpdate = false;
            SetText(FGrid->DisplayField() == FGrid->LookupFieldRef() ? FGrid->LookupValue()
                                                                     : FGrid->DisplayValue());
            // In drop-down-list style, when nothing was written and there was no match, the text
            // goes back to the field's value.
            if (!changed && FStyle == csDropDownList && !FMatchFound)
                LookupValueIntoText(field->AsString());
        } else if (Modified && !FDataLink.DataSource()) {
            SetText(FGrid->DisplayField() == FGrid->LookupFieldRef() ? FGrid->LookupValue()
                                                                     : FGrid->DisplayValue());
            changed = true;
        }
    } catch (...) {
        // On an exception, the flags are cleared, the grid is hidden and the watch is dropped
        // before rethrowing, so the combo is not left mid-close.
        FInUpdate = false;
        FInCloseUp = false;
        FGrid->Hide();
        FOutsideWatch.reset();
        throw;
    }
    FGrid->Hide();
    // After a change, the table is resynced under a search marker, and the new values become the
    // Esc snapshot.
    if (changed && table) {
        TdwSearchInProgress searching(table);
        table->UpdateCursorPos();
        table->Resync({});
        SaveValuesForEscape();
    }
    // Closing without accepting on a bound, non-lookup field puts the field's value back in the
    // text.
    if (!Modified && field && !IsLookupKindField())
        LookupValueIntoText(field->AsString());
    FLastSearched = Text();
    SetModified(changed);
    UpdateEditReadOnly();
    if (OnCloseUp)
        OnCloseUp(this, table, FDataLink.DataSet(), changed);
    FInCloseUp = false;
    FOutsideWatch.reset();
}

// ---- focus and mouse ----

void TdwDBCustomLookupCombo::DoEnter()
{
    // Esc while focused returns to the values saved here.
    SaveValuesForEscape();
    FLastSearched = Text();
    LayoutButton();
    UpdateTransparentLook(true);
    TEdit::DoEnter();
}

void TdwDBCustomLookupCombo::DoExit()
{
    // Leaving with the grid open accepts only when a match was found.
    if (IsDroppedDown())
        CloseUp(FMatchFound);
    try {
        FDataLink.UpdateRecord();
    } catch (...) {
        // If writing the record fails, focus goes back to the combo and the exception propagates.
        SetFocus();
        throw;
    }
    // Text that found nothing left the field as it was: the text shows its record again.
    if (!FMatchFound && FDataLink.Field() && !IsLookupKindField())
        LookupValueIntoText(FDataLink.Field()->AsString());
    SetSelLength(0);
    TEdit::DoExit();
    UpdateTransparentLook(false);
}

void TdwDBCustomLookupCombo::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // In drop-down-list style, a left press focuses the combo and opens the grid.
    if (Button == mbLeft && FStyle == csDropDownList && !IsDroppedDown()) {
        if (CanFocus() && !Focused())
            SetFocus();
        DropDown();
    }
    TEdit::MouseDown(Button, Shift, X, Y);
}

void TdwDBCustomLookupCombo::MouseMove(TShiftState Shift, int X, int Y)
{
    TEdit::MouseMove(Shift, X, Y);
    // A left-button drag into the open grid is handed to the grid, and the edit gets a mouse-up to
    // end its own press.
    if (Shift.Contains(ssLeft) && PassPressToGrid(ClientToScreen(Point(X, Y))))
        TEdit::MouseUp(mbLeft, Shift, X, Y);
}

bool TdwDBCustomLookupCombo::PassPressToGrid(const TPoint& ScreenPoint)
{
    if (!IsDroppedDown())
        return false;
    const TPoint at = FGrid->ScreenToClient(ScreenPoint);
    // A point outside the grid's client area is not handed over.
    if (!FGrid->ClientRect().Contains(at))
        return false;
    FGrid->TakeOverPress(at.X, at.Y);
    return true;
}
