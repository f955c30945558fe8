/*
 * Implements the data-aware combo box and its drop-down list. Free helpers split a MapList item at
 * its first TAB and size and place the drop-down. The combo keeps its items in FItems and builds
 * its TdwPopupListbox (FList) from their display parts on DropDown, so list and item indexes
 * match. The list reports clicks and outside presses back through CloseUp, which writes the chosen
 * text and marks the data link modified. FListShowing and FItemIndex are shared state read by the
 * key, paint and value-mapping methods. KeyDown moves through the open list or steps through the
 * items of a closed one, and KeyPress runs type-ahead and match-text completion.
 */
#include "datacontrols/edits/wwdbcomb.h"

#include <algorithm>

#include "datacontrols/common/dwutils.h"
#include "datacontrols/common/dwwindows.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/strutils.h"
#include "platform/vcl/controls/dropdown.h"
#include "platform/vcl/forms/forms.h"
#include "platform/vcl/forms/guiscreen.h"
#include "platform/vcl/forms/userinput.h"
#include "platform/vcl/graphics/bitmap.h"
#include "platform/vcl/graphics/canvas.h"

namespace {

// Type-ahead in an owner-drawn list starts afresh after this pause.
constexpr double SearchPauseDays = 1.5 / (24 * 60 * 60);
// LB_SELECTSTRING searches at most this long a text.
constexpr size_t MaxSearchLength = 32;

// Bytes below 32 are control characters; the unsigned cast makes bytes 128–255 count as printable
// instead of negative.
bool IsPrintable(char Key) { return static_cast<unsigned char>(Key) >= 32; }

TRect ScreenRectOf(const TControl* Control)
{
    // The client origin in screen coordinates plus the control's size gives the rectangle
    // dwDropDownBounds places the list against.
    const TPoint origin = Control->ClientToScreen(Point(0, 0));
    return Bounds(origin.X, origin.Y, Control->Width(), Control->Height());
}

// The character a key typed: letters and digits, the number pad's digits as digits.
char KeyCharacter(Word Key)
{
    // Number-pad keys map to digits, e.g. VK_NUMPAD0 + 3 gives '3'; any other key code is cast as
    // it stands.
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD0 + 9)
        return static_cast<char>('0' + (Key - VK_NUMPAD0));
    return static_cast<char>(Key);
}

}  // namespace

String dwComboDisplayPart(const String& Item)
{
    // "Red\tR" shows "Red"; an item without a TAB shows whole.
    const size_t tab = Item.find('\t');
    return tab == String::npos ? Item : Item.substr(0, tab);
}

String dwComboValuePart(const String& Item)
{
    // "Red\tR" stores "R"; an item without a TAB stores its whole text, the same as it shows.
    const size_t tab = Item.find('\t');
    return tab == String::npos ? Item : Item.substr(tab + 1);
}

int dwDropDownHeight(int ItemCount, int DropDownCount, int ItemHeight)
{
    // 20 items, DropDownCount 8, height 15: 8 * 15 + 4 = 124 pixels; 3 items give 49.
    return std::min(ItemCount, DropDownCount) * ItemHeight + 4;
}

TRect dwDropDownBounds(const TRect& Combo, int ListWidth, int ListHeight, int ScreenWidth, int ScreenHeight)
{
    // The list starts one pixel above the combo's bottom. E.g. combo Top 700, Bottom 720, list 124
    // high, screen 768: 719 + 124 > 768, so top becomes 700 - 124 = 576.
    int left = Combo.Left;
    int top = Combo.Bottom - 1;
    if (top + ListHeight > ScreenHeight)
        top = Combo.Top - ListHeight;
    // Right-aligned: the list's right edge lands one pixel left of the combo's Right.
    if (left + ListWidth > ScreenWidth)
        left = Combo.Right - 1 - ListWidth;
    return Bounds(left, top, ListWidth, ListHeight);
}

// ---------------------------------------------------------------- TdwPopupListbox

TdwPopupListbox::TdwPopupListbox(TdwDBCustomComboBox* Combo) : TPopupListBox(Combo), FCombo(Combo) { }

TdwPopupListbox::~TdwPopupListbox() = default;

bool TdwPopupListbox::InheritsFrom(const String& name) const
{
    // The name compares without case, then the base chain is asked.
    return SameText(name, "TdwPopupListbox") || TPopupListBox::InheritsFrom(name);
}

void TdwPopupListbox::Popup(const TRect& Bounds)
{
    SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    SetVisible(true);
    // Each opening starts type-ahead afresh.
    FSearchText.clear();
    // The list's own watch: it ends with this list's closing, whatever other lists do.
    if (!FPressWatch)
        FPressWatch = std::make_unique<TOutsidePressWatch>(
                std::vector<const TControl*> {this, FCombo}, [this] { FCombo->CloseUp(true); },
                [this] { ActiveWindowChanged(); });
}

void TdwPopupListbox::ClosePopup()
{
    // The watch goes before the list hides; the next Popup makes a new one, since it only creates
    // one when none exists.
    FPressWatch.reset();
    SetVisible(false);
}

// The combo's window lost the keyboard (another window, a modal box): the list closes as
// when the combo loses the focus. The watch calls this once the change is done, when the
// window's record of being active has followed it.
void TdwPopupListbox::ActiveWindowChanged()
{
    // Closes only while the list is open and the form is gone or no longer active.
    TCustomForm* form = FCombo->ParentForm();
    if (FCombo->IsDroppedDown() && (!form || !form->Active()))
        FCombo->CloseUp(true);
}

// A click accepts, like Enter.
void TdwPopupListbox::ItemClicked() { FCombo->CloseUp(true); }

void TdwPopupListbox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State)
{
    // Without a handler the list draws its items itself.
    if (!FCombo->OnDrawItem)
        return TPopupListBox::DrawItem(Index, Rect, State);
    // Only an unselected item's rectangle is filled first, with the canvas's current brush; a
    // selected one goes to the handler as it stands.
    if (!State.Contains(odSelected))
        Canvas()->FillRect(Rect);
    FCombo->DrawItemOn(Canvas(), Index, Rect, State);
}

void TdwPopupListbox::MeasureItem(int Index, int& Height)
{
    // Without a handler Height keeps the value passed in.
    if (FCombo->OnMeasureItem)
        FCombo->OnMeasureItem(FCombo, Index, Height);
}

void TdwPopupListbox::SearchKey(char Key)
{
    // Backspace and Esc clear the search but leave the selection.
    if (Key == KeyChar::Backspace || Key == KeyChar::Escape) {
        FSearchText.clear();
        return;
    }
    if (!IsPrintable(Key))
        return;
    // Owner-drawn lists collect keys: typing "ab", pausing over 1.5 seconds, then "c" searches for
    // "c" alone.
    if (FCombo->IsOwnerDraw()) {
        const TDateTime now = Now();
        if (now - FLastKeyTime > SearchPauseDays)
            FSearchText.clear();
        FLastKeyTime = now;
        FSearchText += Key;
    } else {
        // Otherwise the search is the text the edit will hold once the key replaces its selection:
        // "Grape", SelStart 2, SelLength 3, key 'e' gives "Gre". The min keeps the tail start
        // inside the text.
        const String text = FCombo->Text();
        const size_t start = static_cast<size_t>(FCombo->SelStart());
        const size_t length = static_cast<size_t>(FCombo->SelLength());
        FSearchText = text.substr(0, start) + Key + text.substr(std::min(text.size(), start + length));
    }
    // Texts of 32 characters or more leave the selection where it is.
    if (FSearchText.size() >= MaxSearchLength)
        return;
    // No match clears the selection, unless ShowMatchText keeps the last match.
    const int found = FindPrefix(FSearchText);
    if (found >= 0)
        SetItemIndex(found);
    else if (!FCombo->ShowMatchText())
        SetItemIndex(-1);
}

// ---------------------------------------------------------------- TdwDBCustomComboBox

TdwDBCustomComboBox::TdwDBCustomComboBox(TComponent* AOwner)
    : TdwDBCustomCombo(AOwner), FItems(std::make_unique<TStringList>())
{
    // The down arrow is the default button; SetStyle hides it for csSimple.
    SetButtonStyle(cbsDownArrow);
    // Changing the items resets the data link, but only while a field is bound.
    FItems->OnChange = [this](TStrings*) {
        if (Field())
            DataLink()->Reset();
    };
}

// The handler captures this, so it is cleared before FItems is destroyed after the body.
TdwDBCustomComboBox::~TdwDBCustomComboBox() { FItems->OnChange = nullptr; }

bool TdwDBCustomComboBox::InheritsFrom(const String& name) const
{
    return SameText(name, "TdwDBCustomComboBox") || TdwDBCustomCombo::InheritsFrom(name);
}

// The items are copied into the combo's own list; Value must not be null.
void TdwDBCustomComboBox::SetItems(TStrings* Value) { FItems->Assign(*Value); }

void TdwDBCustomComboBox::SetStyle(TComboBoxStyle Value)
{
    TdwDBCustomCombo::SetStyle(Value);
    SetShowButton(Value != csSimple);
}

bool TdwDBCustomComboBox::IsOwnerDraw() const
{
    return Style() == csOwnerDrawFixed || Style() == csOwnerDrawVariable;
}

bool TdwDBCustomComboBox::PaintsOwnText() const
{
    // Owner-drawn with a handler, or whatever the base decides.
    return (IsOwnerDraw() && OnDrawItem) || TdwDBCustomCombo::PaintsOwnText();
}

void TdwDBCustomComboBox::PaintText(TCanvas* Canvas, const TRect& ClientArea)
{
    if (!IsOwnerDraw() || !OnDrawItem)
        return TdwDBCustomCombo::PaintText(Canvas, ClientArea);
    TRect area = ClientArea;
    // The item is drawn clipped at one past TextRightEdge(), on the control's colour and font,
    // with the focused state.
    area.Right = std::min(area.Right, TextRightEdge() + 1);
    Canvas->Brush()->SetColor(Color());
    Canvas->Font()->Assign(Font());
    Canvas->FillRect(area);
    DrawItemOn(Canvas, ItemIndex(), area, {odFocused});
}

void TdwDBCustomComboBox::DrawItemOn(TCanvas* Canvas, int Index, const TRect& Rect, TOwnerDrawState State)
{
    // Canvas() returns this canvas only while the handler runs; the scope guard nulls it again
    // even if the handler throws.
    FDrawCanvas = Canvas;
    const ScopeExit forgetCanvas([this] { FDrawCanvas = nullptr; });
    OnDrawItem(this, Index, Rect, State);
}

bool TdwDBCustomComboBox::IsEditStyle() const { return !IsOwnerDraw() && Style() != csDropDownList; }

bool TdwDBCustomComboBox::IsTypingAllowed()
{
    // Owner-drawn styles never take typing, csDropDown and csSimple always, csDropDownList only
    // while the list shows or ShowMatchText is on.
    if (IsOwnerDraw())
        return false;
    if (Style() == csDropDown || Style() == csSimple)
        return true;
    return FListShowing || FShowMatchText;
}

// Once the list exists it holds the current index, since keys and clicks move only FList's
// selection.
int TdwDBCustomComboBox::ItemIndex() const { return FList ? FList->ItemIndex() : FItemIndex; }

void TdwDBCustomComboBox::SetItemIndex(int Value)
{
    // -1 clears the text; any other out-of-range index is stored but leaves the text unchanged,
    // e.g. 5 with 3 items.
    FItemIndex = Value;
    if (FList)
        FList->SetItemIndex(Value);
    if (Value == -1)
        SetText(String());
    else if (Value >= 0 && Value < FItems->Count())
        SetText(dwComboDisplayPart(FItems->Get(Value)));
}

void TdwDBCustomComboBox::SetDroppedDown(bool Value)
{
    // Acts only on a change of state.
    if (Value && !FListShowing)
        DropDown();
    else if (!Value && FListShowing)
        CloseUp(true);
}

String TdwDBCustomComboBox::DisplayTextForValue(const String& Value) const
{
    // With MapList a value that no item stores shows as "".
    if (!FMapList)
        return Value;
    for (int i = 0; i < FItems->Count(); ++i)
        if (dwComboValuePart(FItems->Get(i)) == Value)
            return dwComboDisplayPart(FItems->Get(i));
    return String();
}

bool TdwDBCustomComboBox::CellDisplayText(TField* Field, String& Text)
{
    // False leaves the grid's own cell text; true supplies the mapped one.
    if (!FMapList)
        return false;
    Text = DisplayTextForValue(Field->AsString());
    return true;
}

String TdwDBCustomComboBox::ValueForText(const String& Text) const
{
    // Items "Red\tR": "Red" stores "R", "Blue" stores "".
    if (Style() == csDropDown && Text.empty())
        return String();
    if (!FMapList)
        return Text;
    for (int i = 0; i < FItems->Count(); ++i)
        if (dwComboDisplayPart(FItems->Get(i)) == Text)
            return dwComboValuePart(FItems->Get(i));
    return String();
}

String TdwDBCustomComboBox::ShowValue(const String& Value)
{
    // The current text is kept when it already maps to Value. With MapList an unlisted text maps
    // to "", so an empty Value must go on to the lookup instead.
    if (ValueForText(Text()) == Value && (!Value.empty() || !FMapList))
        return Text();
    // Without MapList a csDropDown shows any value as it stands; only the index follows, -1 when
    // no item equals it.
    if (Style() == csDropDown && !FMapList) {
        FItemIndex = FItems->IndexOf(Value);
        if (FList)
            FList->SetItemIndex(FItemIndex);
        return Value;
    }
    int index = -1;
    // The first item storing Value wins; the loop stops once index is set.
    if (FMapList) {
        for (int i = 0; i < FItems->Count() && index < 0; ++i)
            if (dwComboValuePart(FItems->Get(i)) == Value)
                index = i;
    } else if (!Value.empty()) {
        // Whole items are compared; an empty value finds nothing.
        index = FItems->IndexOf(Value);
    }
    FItemIndex = index;
    if (FList)
        FList->SetItemIndex(index);
    // A stored value that no item carries shows as an empty text.
    return index >= 0 ? dwComboDisplayPart(FItems->Get(index)) : String();
}

String TdwDBCustomComboBox::TextForField(TField* Field)
{
    // MapList items store the raw value, so AsString is matched; otherwise the field's
    // DisplayText.
    return ShowValue(FMapList ? Field->AsString() : Field->DisplayText());
}

void TdwDBCustomComboBox::FillList()
{
    // The list is made on first drop-down and reused; it gets display parts only, one per item,
    // keeping indexes aligned with FItems.
    if (!FList)
        FList = new TdwPopupListbox(this);
    FList->Items()->Clear();
    for (int i = 0; i < FItems->Count(); ++i)
        FList->Items()->Add(dwComboDisplayPart(FItems->Get(i)));
}

void TdwDBCustomComboBox::DropDown()
{
    // csSimple never drops down, and a showing list is left alone.
    if (FListShowing || Style() == csSimple)
        return;
    Invalidate();
    FillList();
    // The handler may change the items.
    DoDropDown();
    // Filled again after the handler, which may change the items.
    FillList();
    FList->Font()->Assign(Font());
    FList->SetColor(Color());
    // ItemHeight 0 measures the font: TextHeight 13 gives 15.
    int itemHeight = FItemHeight;
    if (itemHeight <= 0) {
        TBitmap measure;
        measure.Canvas()->Font()->Assign(Font());
        itemHeight = measure.Canvas()->TextHeight("A") + 2;
    }
    FList->SetItemHeight(itemHeight);
    FList->SetStyle(Style() == csOwnerDrawFixed      ? lbOwnerDrawFixed
                    : Style() == csOwnerDrawVariable ? lbOwnerDrawVariable
                                                     : lbStandard);
    // Width is DropDownWidth, or the combo's own when that is 0 or less.
    const int height = dwDropDownHeight(FList->Items()->Count(), FDropDownCount, itemHeight);
    const int width = FDropDownWidth > 0 ? FDropDownWidth : Width();
    const String text = Text();
    // The whole text is matched against the display parts; an empty text selects nothing.
    FList->SetItemIndex(text.empty() ? -1 : FList->Items()->IndexOf(text));
    const TRect bounds =
            dwDropDownBounds(ScreenRectOf(this), width, height, GuiScreen()->Width(), GuiScreen()->Height());
    FList->Popup(bounds);
    // Lets KeyDown clear the text on the first typed key.
    FListShowing = true;
    FFirstKeyAfterDropDown = true;
    if (CanFocus() && !Focused())
        SetFocus();
    // Opening by typing skips the select-all.
    if (!FDropDownByTyping && IsTypingAllowed())
        SelectAll();
    // Hints stay off while the list is open; CloseUp restores them.
    FSavedShowHint = ShowHint();
    SetShowHint(false);
    Invalidate();
}

void TdwDBCustomComboBox::CloseUp(bool Accept)
{
    // Reset even when no list is showing.
    FDropDownByTyping = false;
    if (!FListShowing)
        return;
    String choice;
    // An accepted, editable close takes the list's item; a csDropDown otherwise keeps its typed
    // text; other styles get "".
    const int selected = FList->ItemIndex();
    if (Accept && !ReadOnly() && selected >= 0 && FList->Items()->Count() > 0)
        choice = FList->Items()->Get(selected);
    else if (Style() == csDropDown)
        choice = Text();
    FList->ClosePopup();
    FListShowing = false;
    // Writes only on Accept, a changed text and an editable field. An empty choice replaces the
    // text only in csDropDownList or with MapList.
    if (Accept && choice != Text() && IsFieldEditable()) {
        FSkipDataChange = true;
        if (!choice.empty() || Style() == csDropDownList || FMapList)
            SetText(choice);
        FItemIndex = selected;
        FSkipDataChange = false;
        SetModified(true);
        DataLink()->Modified();
    }
    Invalidate();
    if (IsTypingAllowed())
        SelectAll();
    // OnCloseUp runs after the list is closed and the text is written.
    DoCloseUp(Accept);
    SetShowHint(FSavedShowHint);
}

void TdwDBCustomComboBox::CMExit()
{
    // Leaving the control accepts the open list's selection.
    CloseUp(true);
    TdwDBCustomCombo::CMExit();
}

void TdwDBCustomComboBox::SelectItemByKey(int Index)
{
    // Out-of-range indexes do nothing, so stepping past either end stops there.
    if (Index < 0 || Index >= FItems->Count())
        return;
    if (Field() && !IsFieldEditable())
        return;
    FSkipDataChange = true;
    SetItemIndex(Index);
    FSkipDataChange = false;
    SetModified(true);
    DataLink()->Modified();
    if (IsTypingAllowed())
        SelectAll();
}

int TdwDBCustomComboBox::FindItemFrom(int Start, const String& Prefix) const
{
    const int count = FItems->Count();
    const String prefix = UpperCase(Prefix);
    for (int step = 1; step <= count; ++step) {
        const int i = ((Start + step) % count + count) % count;
        // Pos == 1 means the uppercased prefix opens the uppercased display text.
        if (Pos(prefix, UpperCase(dwComboDisplayPart(FItems->Get(i)))) == 1)
            return i;
    }
    return -1;
}

void TdwDBCustomComboBox::ClearValue()
{
    // A bound field that may not be edited keeps its value.
    if (Field() && !IsFieldEditable())
        return;
    FSkipDataChange = true;
    SetItemIndex(-1);
    FSkipDataChange = false;
    SetModified(true);
    DataLink()->Modified();
}

void TdwDBCustomComboBox::KeyDown(Word& Key, TShiftState Shift)
{
    const bool alt = Shift.Contains(ssAlt);
    // Keys for the open list; Shift sends them to the edit below.
    if (FListShowing && !Shift.Contains(ssShift)) {
        switch (Key) {
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_RIGHT: TdwDBCustomCombo::KeyDown(Key, Shift); return;
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
            // Alt with these keys drops out of the switch to the first-key check and the base
            // handler.
            if (alt)
                break;
            {
                const int count = FList->Items()->Count();
                // A page is DropDownCount - 1 rows, at least 1: 8 gives 7. The clamp keeps the
                // index in range, so Down from -1 lands on 0.
                const int page = std::max(1, FDropDownCount - 1);
                const int step = Key == VK_UP ? -1 : Key == VK_DOWN ? 1 : Key == VK_PRIOR ? -page : page;
                if (count > 0)
                    FList->SetItemIndex(std::clamp(FList->ItemIndex() + step, 0, count - 1));
            }
            Key = 0;
            return;
        default: break;
        }
        // The first text-changing key after opening replaces the text, unless it is Backspace or
        // Delete or ShowMatchText completes the text instead.
        if (FFirstKeyAfterDropDown && dwIsTextChangingKey(Key) &&
            (Style() == csDropDownList || FAutoDropDown) && !alt) {
            FFirstKeyAfterDropDown = false;
            if (Key != VK_BACK && Key != VK_DELETE && !FShowMatchText)
                SetText(String());
        }
        TdwDBCustomCombo::KeyDown(Key, Shift);
        return;
    }
    // AutoDropDown opens the list on a typed key; the text then starts empty unless ShowMatchText.
    if (FAutoDropDown && dwIsTextChangingKey(Key) && Key != VK_BACK && Key != VK_DELETE && !alt) {
        FDropDownByTyping = true;
        DropDown();
        FFirstKeyAfterDropDown = false;
        if (IsTypingAllowed() && !FShowMatchText)
            SetText(String());
    } else if (FShowMatchText && Style() == csDropDownList &&
               (Key == VK_DELETE || Key == VK_BACK || (Key == 'X' && Shift.Contains(ssCtrl)))) {
        // Everything selected with AllowClearKey clears the value. Otherwise the selection grows
        // one character to the left: "Banana" at SelStart 3 selects "nana".
        const int length = static_cast<int>(Text().size());
        if (FAllowClearKey && SelStart() == 0 && SelLength() == length) {
            ClearValue();
        } else {
            const int start = std::max(0, SelStart() - 1);
            SetSelStart(start);
            SetSelLength(length - start);
        }
        Key = 0;
        return;
    } else if ((Key == VK_DOWN || Key == VK_UP) && !alt && !dwParentIsGrid(this)) {
        SelectItemByKey(ItemIndex() + (Key == VK_DOWN ? 1 : -1));
        Key = 0;
        return;
    } else if (!FShowMatchText && !IsTypingAllowed() && dwIsTextChangingKey(Key) && !alt &&
               !Shift.Contains(ssCtrl)) {
        // Styles that take no typing jump to the next item beginning with the key's character,
        // wrapping.
        const int found = FindItemFrom(ItemIndex(), String(1, KeyCharacter(Key)));
        if (found >= 0)
            SelectItemByKey(found);
    }
    TdwDBCustomCombo::KeyDown(Key, Shift);
}

void TdwDBCustomComboBox::KeyPress(char& Key)
{
    // Date filling is off while a MapList combo handles the key and restored at the end.
    const bool fillDates = AutoFillDate();
    if (FMapList)
        SetAutoFillDate(false);
    if (FListShowing)
        FList->SearchKey(Key);
    if (FShowMatchText) {
        const auto code = static_cast<unsigned char>(Key);
        const String text = Text();
        // KeyDown already handled these keys for a drop-down list.
        if (Style() == csDropDownList && (Key == KeyChar::Backspace || Key == KeyChar::CtrlX)) {
            Key = 0;
        } else if (code >= 32 && code <= 254 && SelStart() + SelLength() >= static_cast<int>(text.size())) {
            const String typed = text.substr(0, static_cast<size_t>(SelStart())) + Key;
            const int found = FindItemFrom(ItemIndex() - 1, typed);
            if (found >= 0) {
                SelectItemByKey(found);
                SetSelStart(static_cast<int>(typed.size()));
                SetSelLength(static_cast<int>(Text().size() - typed.size()));
                if (FList)
                    FList->SetItemIndex(found);
                Key = 0;
            } else if (Style() == csDropDownList || FListShowing) {
                Key = 0;
            }
        }
    }
    if (Key != 0) {
        // Entering edit mode reloads the text; where the field's text differs from
        // what the combo shows, that would leave the caret at the start.
        const bool keepCaret = !FMapList && Field() && Field()->DataSet() &&
                               Field()->DataSet()->State() == dsBrowse &&
                               Field()->Text() != Field()->DisplayText();
        // Taken before the base handler, which may move the caret to the start.
        const int start = SelStart(), length = SelLength();
        TdwDBCustomCombo::KeyPress(Key);
        if (keepCaret && SelStart() == 0) {
            SetSelStart(start);
            SetSelLength(length);
        }
    }
    SetAutoFillDate(fillDates);
    // Enter is swallowed only after the base has handled it.
    if (Key == KeyChar::Enter)
        Key = 0;
}

void TdwDBCustomComboBox::WMCut()
{
    // A kept match text ignores Cut.
    if (!KeepsMatchText())
        TdwDBCustomCombo::WMCut();
}

void TdwDBCustomComboBox::WMClear()
{
    // A kept match text ignores the Delete command.
    if (!KeepsMatchText())
        TdwDBCustomCombo::WMClear();
}

bool TdwDBCustomComboBox::KeepsMatchText() const
{
    // Only a csDropDownList with ShowMatchText and without AllowClearKey keeps its match text.
    return FShowMatchText && Style() == csDropDownList && !FAllowClearKey;
}

// ---------------------------------------------------------------- TdwDBComboBox

bool TdwDBComboBox::InheritsFrom(const String& name) const
{
    return SameText(name, "TdwDBComboBox") || TdwDBCustomComboBox::InheritsFrom(name);
}
