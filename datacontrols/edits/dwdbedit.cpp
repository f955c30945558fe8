/*
 * Implements a data-aware text edit in three layers. The first is a picture settings object that
 * can read and write its mask through a data set's per-field mask list. The second is a mask edit
 * that runs typed, deleted and pasted characters through that mask, reports pass or fail through
 * OnCheckValue, and takes the focus back after an exit with failing text. The third is a bound
 * edit that ties the text to a field through FDataLink. Keys flow from the bound edit's
 * KeyDown/KeyPress, which first put the record into edit state, into the mask edit's KeyPress,
 * which rewrites the text through SetMaskedText. Field values come in through DataChange and go
 * out through UpdateData, while focus entry and exit switch between editing text and display text
 * by way of FFocusedLook and a link reset.
 */
#include "datacontrols/edits/dwdbedit.h"

#include "datacontrols/common/dwcellcontrol.h"
#include "datacontrols/common/dwdatetext.h"
#include "datacontrols/common/dwdrawing.h"
#include "datacontrols/common/dwfields.h"
#include "datacontrols/common/dwpicture.h"
#include "datacontrols/common/dwpicturemasks.h"
#include "datacontrols/common/dwutils.h"
#include "datacontrols/common/wwintl.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/strutils.h"
#include "platform/vcl/dialogs/dialogs.h"
#include "platform/vcl/forms/clipbrd.h"
#include "platform/vcl/forms/userinput.h"
#include "platform/vcl/graphics/canvas.h"

namespace {

// Control characters below 32 are not printable; bytes 128 and above count as printable because
// the char is read as unsigned, so a byte of 200 stays 200 rather than -56.
bool IsPrintable(char Key) { return static_cast<unsigned char>(Key) >= 32; }

}  // namespace

// ---------------------------------------------------------------- TdwDBPicture

bool TdwDBPicture::InheritsFrom(const String& name) const
{
    // Matches its own class name regardless of case, then defers to the base so a query for any
    // ancestor's name also succeeds.
    return SameText(name, "TdwDBPicture") || TPersistent::InheritsFrom(name);
}

void TdwDBPicture::Assign(TPersistent* Source)
{
    // Only another TdwDBPicture is copied: its mask and autofill as its getters report them,
    // possibly from its data set. They are stored straight into the fields, without writing to
    // this object's data set or notifying the owner, and AllowInvalidExit is not copied. Any other
    // source goes to the base Assign.
    auto* picture = dynamic_cast<TdwDBPicture*>(Source);
    if (!picture) {
        TPersistent::Assign(Source);
        return;
    }
    FPictureMask = picture->PictureMask();
    FAutoFill = picture->AutoFill();
}

bool TdwDBPicture::IsMaskFromDataSet() const
{
    // True only when the flag is set, an owner exists, the owner has a data set and a nonempty
    // field name, and that data set has a picture masks list; if any of these is missing, the
    // values held here are used.
    if (!FPictureMaskFromDataSet || !FOwner)
        return false;
    TDataSet* dataSet = FOwner->PictureDataSet();
    return dataSet && !FOwner->PictureFieldName().empty() && dwGetPictureMasksList(dataSet);
}

String TdwDBPicture::PictureMask() const
{
    if (IsMaskFromDataSet())
        return dwGetFieldPictureMask(FOwner->PictureDataSet(), FOwner->PictureFieldName()).Mask;
    return FPictureMask;
}

void TdwDBPicture::SetPictureMask(const String& Value)
{
    // The local copy is kept even when the mask is stored in the data set, so the getter falls
    // back to it once the data set no longer supplies the mask. The owner is told in both cases so
    // it can recompute its edit mask.
    FPictureMask = Value;
    if (IsMaskFromDataSet())
        dwPutFieldPictureMask(FOwner->PictureDataSet(), FOwner->PictureFieldName(), Value, false, false, true,
                              false, false);
    if (FOwner)
        FOwner->PictureMaskChanged();
}

bool TdwDBPicture::AutoFill() const
{
    if (IsMaskFromDataSet()) {
        const TdwFieldPictureMask mask =
                dwGetFieldPictureMask(FOwner->PictureDataSet(), FOwner->PictureFieldName());
        // A data set entry with an empty mask does not decide autofill, so an entry with an empty
        // mask and AutoFill true still yields FAutoFill here.
        if (!mask.Mask.empty())
            return mask.AutoFill;
    }
    return FAutoFill;
}

void TdwDBPicture::SetAutoFill(bool Value)
{
    FAutoFill = Value;
    // As with the mask, the local flag is kept and the value is also written to the data set's
    // entry for the field.
    if (IsMaskFromDataSet())
        dwPutFieldPictureMask(FOwner->PictureDataSet(), FOwner->PictureFieldName(), String(), false, true,
                              false, false, Value);
}

// A mask taken from the data set never allows an invalid exit, and the setter below then ignores
// the value, so it is not stored.
bool TdwDBPicture::AllowInvalidExit() const { return !IsMaskFromDataSet() && FAllowInvalidExit; }

void TdwDBPicture::SetAllowInvalidExit(bool Value)
{
    if (!IsMaskFromDataSet())
        FAllowInvalidExit = Value;
}

// ---------------------------------------------------------------- TdwCustomMaskEdit

TdwCustomMaskEdit::TdwCustomMaskEdit(TComponent* AOwner)
    : TEdit(AOwner), FPicture(std::make_unique<TdwDBPicture>(this)),
      FFrame(std::make_unique<TdwEditFrame>(this))
{
    // A frame change can change the height the edit needs and whether it should be see-through, so
    // both are recomputed from the current focus.
    FFrame->OnChange = [this] {
        AdjustHeight();
        UpdateSeeThrough(Focused());
    };
}

TdwCustomMaskEdit::~TdwCustomMaskEdit() = default;

bool TdwCustomMaskEdit::InheritsFrom(const String& name) const
{
    return SameText(name, "TdwCustomMaskEdit") || TEdit::InheritsFrom(name);
}

void TdwCustomMaskEdit::SetUsePictureMask(bool Value)
{
    FUsePictureMask = Value;
    PictureMaskChanged();
}

// Every mask path below checks this first: the switch must be on and the current mask, possibly
// from the data set, must be nonempty.
bool TdwCustomMaskEdit::IsMaskInEffect() const { return FUsePictureMask && !FPicture->PictureMask().empty(); }

bool TdwCustomMaskEdit::IsValidPictureValue(const String& Text)
{
    // Each test also fires OnCheckValue, so callers that only want the event still go through
    // here.
    const bool passes = dwPassesPictureMask(FPicture->PictureMask(), Text);
    DoCheckValue(passes);
    return passes;
}

void TdwCustomMaskEdit::DoCheckValue(bool PassesPictureTest)
{
    if (OnCheckValue)
        OnCheckValue(this, PassesPictureTest);
}

std::optional<bool> TdwCustomMaskEdit::PublishedBool(const String& Name)
{
    return Name == "WantReturns" ? std::optional<bool>(FWantReturns) : std::nullopt;
}

bool TdwCustomMaskEdit::SetPublishedOrdinal(const String& Name, int Value)
{
    if (Name != "BorderStyle")
        return false;
    // Any value other than dwBorderNone gives a single border. Margins, line mode and height are
    // redone because GetLineMode makes a borderless edit multi-line and AdjustHeight counts the
    // border.
    SetBorderStyle(Value == dwBorderNone ? bsNone : bsSingle);
    UpdateEditRect();
    UpdateLineMode();
    AdjustHeight();
    return true;
}

void TdwCustomMaskEdit::SetWordWrap(bool Value)
{
    FWordWrap = Value;
    UpdateLineMode();
    UpdateEditRect();
}

void TdwCustomMaskEdit::SetShowVertScrollBar(bool Value)
{
    SetVertScrollBar(Value);
    UpdateEditRect();
}

void TdwCustomMaskEdit::GetLineMode(bool& MultiLine, bool& Wrap) const
{
    // A borderless edit is made multi-line even without wrapping, while Wrap follows FWordWrap
    // alone.
    MultiLine = FWordWrap || BorderStyle() == bsNone;
    Wrap = FWordWrap;
}

void TdwCustomMaskEdit::UpdateLineMode()
{
    bool multiLine = false;
    bool wrap = false;
    GetLineMode(multiLine, wrap);
    SetMultiLine(multiLine, wrap);
}

void TdwCustomMaskEdit::UpdateSeeThrough(bool Focused)
{
    // See-through only while unfocused and with an effective, transparent frame; focusing always
    // makes it opaque.
    SetSeeThrough(!Focused && FFrame->IsFrameEffective() && FFrame->Transparent());
}

void TdwCustomMaskEdit::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    AdjustHeight();
}

void TdwCustomMaskEdit::AdjustHeight()
{
    // A grid gives its cells' editors their heights.
    if (!FAutoSize || dwParentIsGrid(this))
        return;
    // The height comes from the frame, the font's line height and whether a border is drawn.
    SetHeight(TdwEditFrame::AutoSizeHeight(FFrame.get(), LineHeight(), BorderStyle() != bsNone));
}

void TdwCustomMaskEdit::FontChanged()
{
    TEdit::FontChanged();
    AdjustHeight();
}

void TdwCustomMaskEdit::PaintFramedText(TCanvas* Canvas, const TRect& ClientArea, TAlignment Alignment,
                                        const String& Text)
{
    TRect area = ClientArea;
    // Text is clipped one pixel past TextRightEdge, and offset by 1,1 unless an effective frame
    // supplies its own offsets.
    area.Right = std::min(area.Right, TextRightEdge() + 1);
    int x = 1;
    int y = 1;
    if (FFrame->IsFrameEffective())
        FFrame->GetTextOffset(false, x, y);
    // A transparent frame leaves the background unfilled so what is behind shows through.
    if (!FFrame->Transparent()) {
        Canvas->Brush()->SetColor(Color());
        Canvas->FillRect(ClientArea);
    }
    Canvas->Font()->Assign(Font());
    // Unfocused transparent text may use the frame's own colour; clNone means keep the font's.
    if (FFrame->IsFrameEffective() && FFrame->Transparent() &&
        FFrame->NonFocusTransparentFontColor() != clNone)
        Canvas->Font()->SetColor(FFrame->NonFocusTransparentFontColor());
    dwDrawEditText(Canvas, area, x, detNoBackground, Alignment, Text, y);
}

void TdwCustomMaskEdit::ShowFocusedLook(bool Focused)
{
    // Margins are redone first because the frame's offsets differ between the focused and
    // unfocused looks.
    UpdateEditRect();
    if (FFrame->IsFrameEffective())
        FFrame->SetNonFocusTransparent(!Focused && FFrame->Transparent());
    UpdateSeeThrough(Focused);
    Invalidate();
}

void TdwCustomMaskEdit::SetMaskedText(const String& Value)
{
    // The scope flags FMaskSetText around ReplaceText, so the bound edit's Change can tell a mask
    // rewrite from a load of the field's text.
    const FlagScope maskSetText(FMaskSetText);
    ReplaceText(Value);
}

void TdwCustomMaskEdit::KeyPress(char& Key)
{
    // Cleared on every key so that MaskHandled reports only this keystroke.
    FMaskHandled = false;
    TEdit::KeyPress(Key);
    if (Key == 0)
        return;
    if (IsMaskInEffect()) {
        // The backspace is not applied here; the text it will leave is predicted for OnCheckValue,
        // and the key goes on to the edit. For example, "12-3" with the caret at 4 and no
        // selection is checked as "12-".
        if (Key == KeyChar::Backspace) {
            if (OnCheckValue && !TEdit::ReadOnly()) {
                String text = Text();
                const int start = SelStart();
                const int length = SelLength();
                if (length > 0)
                    text.erase(static_cast<size_t>(start), static_cast<size_t>(length));
                else if (start > 0)
                    text.erase(static_cast<size_t>(start - 1), 1);
                IsValidPictureValue(text);
            }
        } else if (IsPrintable(Key)) {
            // The mask step works out the new text and caret for the key at the current selection,
            // within MaxLength.
            const TdwPictureKeyStep step =
                    dwPictureKeyStep(Text(), SelStart(), SelLength(), MaxLength(), FPicture->PictureMask(),
                                     FPicture->AutoFill(), Key);
            if (step.Handled) {
                // A key the mask fits is swallowed even in a read-only edit, where the text stays
                // unchanged.
                const bool fits = step.Result == prComplete || step.Result == prIncomplete;
                if (fits) {
                    if (!TEdit::ReadOnly()) {
                        SetMaskedText(step.Text);
                        SetSelStart(step.Caret);
                    }
                    Key = 0;
                    FMaskHandled = true;
                } else if (step.Result == prError && step.AtEnd) {
                    Key = 0;
                    MessageBeep();
                }
                // A refused key inside the text goes in unchecked; leaving the edit checks it.
                if (Key == 0)
                    DoCheckValue(step.Result == prComplete);
            }
        }
    }
    // Enter is dropped unless WantReturns, with or without a mask.
    if (Key == KeyChar::Enter && !FWantReturns)
        Key = 0;
}

void TdwCustomMaskEdit::KeyUp(Word& Key, TShiftState Shift)
{
    TEdit::KeyUp(Key, Shift);
    // Checked on key up because only then has the edit already removed the character.
    if (Key == VK_DELETE && OnCheckValue && IsMaskInEffect())
        IsValidPictureValue(Text());
}

void TdwCustomMaskEdit::DoExit()
{
    TEdit::DoExit();
    // Reset on each exit; DoEnter and CMExit read it to keep the user's text after a refused exit.
    FInvalidExit = false;
    // Leaves normally when no mask applies, nothing changed, invalid exits are allowed, or the
    // text passes; the last test also fires OnCheckValue.
    if (!IsMaskInEffect() || !Modified() || FPicture->AllowInvalidExit() || IsValidPictureValue(Text()))
        return;
    // The focus comes back once this move is done; taking it back inside the move would
    // fight the window system's own.
    TakeFocusBack();
    // The whole text is selected and kept modified so the user can retype it and the next exit
    // checks it again.
    SelectAll();
    SetModified(true);
    MessageBeep();
    FInvalidExit = true;
}

void TdwCustomMaskEdit::TakeFocusBack()
{
    // Each call bumps the counter, and a posted call acts only if no later one has replaced it.
    // For example, two quick exits post tickets 1 and 2, and only ticket 2 refocuses. It also does
    // nothing once the form is inactive or the edit cannot take focus.
    const unsigned ticket = ++FFocusTakeBacks;
    PostCall(this, [this, ticket] {
        if (ticket != FFocusTakeBacks)
            return;
        TCustomForm* form = ParentForm();
        if (!form || !form->Active() || !CanFocus())
            return;
        if (!Focused())
            SetFocus();
        SelectAll();
    });
}

void TdwCustomMaskEdit::Resize()
{
    TEdit::Resize();
    // A new size changes the right margin and, for bound edits, the one-line test in GetLineMode.
    UpdateEditRect();
    UpdateLineMode();
}

void TdwCustomMaskEdit::UpdateEditRect()
{
    // The margins are the frame's insets, plus a right margin beyond TextRightEdge. For example, a
    // ClientWidth of 100 with TextRightEdge 79 gives rect.Right 80 and a right margin of 20.
    TRect rect = ClientRect();
    if (FFrame->IsFrameEffective())
        TdwEditFrame::AdjustEditRect(FFrame.get(), rect);
    else
        rect.Left = rect.Top = 0;
    rect.Right = std::min(rect.Right, TextRightEdge() + 1);
    SetTextMargins(Rect(rect.Left, rect.Top, ClientWidth() - rect.Right, 0));
}

// ---------------------------------------------------------------- TdwDBCustomEdit

TdwDBCustomEdit::TdwDBCustomEdit(TComponent* AOwner) : TdwPublishedFieldBinding(AOwner)
{
    // The edit starts read-only; a data source through EditingChange, or Loaded when unbound,
    // decides the real state.
    SetOwnReadOnly(true);
    SetAutoSize(true);
    FDataLink.SetControl(this);
    FDataLink.OnDataChange = [this](TObject*) { DataChange(); };
    FDataLink.OnEditingChange = [this](TObject*) { EditingChange(); };
    // Activation is handled like an editing change because both decide the own read-only flag.
    FDataLink.OnActiveChange = [this](TObject*) { EditingChange(); };
    FDataLink.OnUpdateData = [this](TObject*) { UpdateData(); };
}

TdwDBCustomEdit::~TdwDBCustomEdit()
{
    // Handlers are cleared before the source is detached, so anything the link signals while
    // detaching reaches none of this edit's methods.
    FDataLink.OnDataChange = nullptr;
    FDataLink.OnEditingChange = nullptr;
    FDataLink.OnActiveChange = nullptr;
    FDataLink.OnUpdateData = nullptr;
    FDataLink.SetDataSource(nullptr);
}

bool TdwDBCustomEdit::InheritsFrom(const String& name) const
{
    return SameText(name, "TdwDBCustomEdit") || TdwCustomMaskEdit::InheritsFrom(name);
}

void TdwDBCustomEdit::Loaded()
{
    TdwCustomMaskEdit::Loaded();
    // A max length copied from the field's size while loading is dropped, so DataChange sets it
    // from the field again.
    ClearMaxLengthOfField();
    // An edit with nothing to show becomes typable.
    if (!DataSource() && !ReadOnly())
        SetReadOnly(false);
}

void TdwDBCustomEdit::Notification(TComponent* AComponent, TOperation Operation)
{
    // Forgets a data source that is being destroyed before the link could use it.
    if (Operation == opRemove && AComponent && AComponent == DataSource())
        SetDataSource(nullptr);
    TdwCustomMaskEdit::Notification(AComponent, Operation);
}

void TdwDBCustomEdit::SetDataSource(TDataSource* Value)
{
    // Registers for the source's removal, then recomputes read-only from the new link state.
    FDataLink.SetDataSource(Value);
    if (Value)
        Value->FreeNotification(this);
    EditingChange();
}

void TdwDBCustomEdit::SetDataField(const String& Value)
{
    // During loading the old field may not be meaningful, so Loaded clears the length instead.
    if (!ComponentState().Contains(csLoading))
        ClearMaxLengthOfField();
    FDataLink.SetFieldName(Value);
}

void TdwDBCustomEdit::ClearMaxLengthOfField()
{
    // Only a length equal to the field's size, as DataChange sets it, is cleared. A field of size
    // 30 with MaxLength 30 goes to 0, but MaxLength 20 stays.
    if (Field() && MaxLength() > 0 && MaxLength() == Field()->Size())
        SetMaxLength(0);
}

void TdwDBCustomEdit::SetReadOnly(bool Value)
{
    // The link always gets the value; the own flag follows directly unless read-only is switched
    // on over a data set, in which case EditingChange sets it.
    FDataLink.SetReadOnly(Value);
    // Switched on over a data set, the link's editing state decides.
    if (!(Value && FDataLink.DataSet()) && !ComponentState().Contains(csLoading))
        SetOwnReadOnly(Value);
    EditingChange();
}

TdwDBPicture* TdwDBCustomEdit::Picture() { return TdwCustomMaskEdit::Picture(); }

void TdwDBCustomEdit::SetPicture(TdwDBPicture* Value)
{
    // Copies the given settings, then writes a nonempty mask back to the data set's entry when the
    // mask is kept there.
    TdwDBPicture* picture = TdwCustomMaskEdit::Picture();
    picture->Assign(Value);
    const String mask = picture->PictureMask();
    if (picture->IsMaskFromDataSet() && !mask.empty())
        dwPutFieldPictureMask(PictureDataSet(), PictureFieldName(), mask, false, true, true, false,
                              picture->AutoFill());
    PictureMaskChanged();
}

void TdwDBCustomEdit::PictureMaskChanged()
{
    TField* field = Field();
    // A field's edit mask applies only while no picture mask is in effect; with both present, the
    // picture mask wins and the edit mask is cleared.
    SetEditMask(!IsMaskInEffect() && field ? field->EditMask() : String());
}

void TdwDBCustomEdit::SetUnboundAlignment(TAlignment Value)
{
    FUnboundAlignment = Value;
    Invalidate();
}

// A bound field's alignment, stored by DataChange, takes precedence over the unbound setting.
TAlignment TdwDBCustomEdit::PaintAlignment() const { return Field() ? FAlignment : FUnboundAlignment; }

TDataSet* TdwDBCustomEdit::PictureDataSet() const { return DataSource() ? DataSource()->DataSet() : nullptr; }

String TdwDBCustomEdit::PictureFieldName() const { return DataField(); }

int TdwDBCustomEdit::DialogCode() const
{
    // Wants every key when WantReturns is set, so Enter reaches KeyPress.
    int code = TdwCustomMaskEdit::DialogCode() | (WantReturns() ? dlgcWantAllKeys : 0);
    // In a grid's cell Enter and Esc are the grid's, and Tab when it tabs between cells.
    if (const IdwCellControlHost* host = dwCellHostOf(this))
        code |= dlgcWantAllKeys | (host->CellTabs() ? dlgcWantTab : 0);
    return code;
}

bool TdwDBCustomEdit::ExecuteAction(TBasicAction* Action)
{
    // Undo and Delete change the text as the keys do: the field goes into edit state first
    // (cut and paste see to that themselves).
    const auto* editAction = dynamic_cast<TEditAction*>(Action);
    // Cut and paste are left out because WMCut and WMPaste request editing themselves.
    const bool changesText = editAction && Action->HandlesTarget(this) &&
                             (editAction->Command() == ecUndo || editAction->Command() == ecDelete);
    if (changesText)
        EditRequest();
    if (TdwCustomMaskEdit::ExecuteAction(Action)) {
        if (changesText && Modified())
            MarkEdited();
        return true;
    }
    // Actions the edit itself did not handle are offered to the data source.
    if (!DataSource() || !Action->HandlesTarget(DataSource()))
        return false;
    Action->ExecuteTarget(DataSource());
    return true;
}

bool TdwDBCustomEdit::UpdateAction(TBasicAction* Action)
{
    // Same order as ExecuteAction: the edit first, then its data source.
    if (TdwCustomMaskEdit::UpdateAction(Action))
        return true;
    if (!DataSource() || !Action->HandlesTarget(DataSource()))
        return false;
    Action->UpdateTarget(DataSource());
    return true;
}

bool TdwDBCustomEdit::IsFieldEditable()
{
    // With no field anything is editable. Otherwise putting the link into edit mode is enough;
    // failing that, a writable calculated or lookup field on a modifiable data set still counts.
    TField* field = Field();
    if (!field)
        return true;
    if (FDataLink.Edit())
        return true;
    TDataSet* dataSet = field->DataSet();
    return !ReadOnly() && dwIsCalcOrLookupField(field) && !field->ReadOnly() && dataSet &&
           dataSet->CanModify();
}

void TdwDBCustomEdit::Reset()
{
    // Reloads the field's text through the link and clears Modified, undoing the user's changes.
    FDataLink.Reset();
    SetModified(false);
}

bool TdwDBCustomEdit::EditRequest() { return FDataLink.Edit(); }

void TdwDBCustomEdit::MarkEdited()
{
    // Unbound, SetReadOnly(false) re-applies the own read-only flag. Bound, the link is marked
    // modified only once edit state is entered.
    if (!DataSource()) {
        if (!ReadOnly())
            SetReadOnly(false);
        return;
    }
    if (FDataLink.Edit())
        FDataLink.Modified();
}

bool TdwDBCustomEdit::FillKind(TdwFillKind& Kind) const
{
    // A bound edit uses its field's type. An edit with a source but no field gives ftUnknown, and
    // so no fill kind.
    TFieldType type = ftUnknown;
    if (TField* field = Field())
        type = field->DataType();
    else if (!DataSource())
        type = FUnboundDataType == dwEdtDate       ? ftDate
               : FUnboundDataType == dwEdtTime     ? ftTime
               : FUnboundDataType == dwEdtDateTime ? ftDateTime
                                                   : ftUnknown;
    switch (type) {
    case ftDate: Kind = dfkDate; return true;
    case ftTime: Kind = dfkTime; return true;
    case ftDateTime: Kind = dfkDateTime; return true;
    default: return false;
    }
}

bool TdwDBCustomEdit::KeyGoesToGrid(Word Key, TShiftState Shift)
{
    TField* field = Field();
    const int length = static_cast<int>(Text().size());
    // In a memo the keys stay with the edit until the caret reaches the end.
    if (field && field->DataType() == ftMemo && SelStart() < length)
        return false;
    const bool typing = IsTypingAllowed();
    const bool alt = Shift.Contains(ssAlt);
    const bool ctrl = Shift.Contains(ssCtrl);
    const IdwCellControlHost* host = dwCellHostOf(this);
    const bool libraryGrid = host && host->CellEditorAlwaysShown();
    // With a grid that always shows its editor, Left and Home leave only from the start, and Right
    // and End only from the end, unless Ctrl is held. For example, a caret at 3 of "abcde" keeps
    // Left in the edit.
    const bool atStart = SelStart() == 0 && SelLength() == 0;
    const bool atEnd = SelStart() + SelLength() >= length;
    switch (Key) {
    // An unmodified edit gives Esc to the grid; a modified one keeps it so KeyPress can undo the
    // change.
    case VK_ESCAPE: return !Modified();
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN: return !alt;
    case VK_LEFT:
    case VK_HOME: return !typing || (libraryGrid && (ctrl || atStart));
    case VK_RIGHT:
    case VK_END: return !typing || (libraryGrid && (ctrl || atEnd));
    case VK_INSERT: return !Shift.Contains(ssShift);
    case VK_DELETE: return ctrl;
    case VK_F2:
        // F2 collapses the selection when typing is allowed, yet still reaches the grid.
        if (typing)
            SetSelLength(0);
        return true;
    default: return false;
    }
}

bool TdwDBCustomEdit::HandsKeyToCellHost(Word Key, TShiftState Shift)
{
    const IdwCellControlHost* host = dwCellHostOf(this);
    if (!host || Shift.Contains(ssAlt) || Shift.Contains(ssCtrl))
        return false;
    // Enter goes to the host unless the edit wants returns, and Tab only when the host tabs
    // between cells; Alt or Ctrl always keeps the key here.
    return (Key == VK_RETURN && !WantReturns()) || (Key == VK_TAB && host->CellTabs());
}

void TdwDBCustomEdit::KeyDown(Word& Key, TShiftState Shift)
{
    // Enter and Tab move the grid on, the text written as with the grid's own editor.
    if (HandsKeyToCellHost(Key, Shift)) {
        const Word key = Key;
        // The key is cleared before handing it on so the edit does not also act on it.
        Key = 0;
        dwHandKeyToCellHost(this, key, Shift);
        return;
    }
    // Inside a grid the keys that move between cells are the grid's.
    if (dwParentIsGrid(this) && KeyGoesToGrid(Key, Shift)) {
        Parent()->KeyDown(Key, Shift);
        return;
    }
    // An inspector parent takes Left and Right, which the edit would otherwise use to move the
    // caret.
    if (dwParentIsInspector(this) && (Key == VK_LEFT || Key == VK_RIGHT)) {
        Parent()->KeyDown(Key, Shift);
        return;
    }
    TdwCustomMaskEdit::KeyDown(Key, Shift);
    if (Key == 0)
        return;
    // After the base has handled them, Delete and Shift+Insert have changed the text and so count
    // as edits.
    if (Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift)))
        MarkEdited();
}

void TdwDBCustomEdit::KeyPress(char& Key)
{
    // Tab is always swallowed here; KeyDown has already given it to a grid that tabs.
    if (Key == KeyChar::Tab) {
        Key = 0;
        return;
    }
    TField* field = Field();
    // Editing keys first make the text editable. An unbound read-only edit swallows them, and a
    // writable calculated or lookup field puts its data set into edit state directly.
    if (IsPrintable(Key) || Key == KeyChar::Backspace) {
        if (!DataSource()) {
            if (ReadOnly()) {
                Key = 0;
                return;
            }
            SetReadOnly(false);
        } else if (field && dwIsCalcOrLookupField(field) && !field->ReadOnly() && field->DataSet() &&
                   field->DataSet()->CanModify()) {
            field->DataSet()->Edit();
        } else {
            // Editing starts before the key changes the text, so that the record's
            // reload on entering edit state does not undo the key.
            EditRequest();
        }
    }

    TdwFillKind kind;
    // A mask that fills by itself takes precedence over date filling.
    const bool maskFills = IsMaskInEffect() && Picture()->AutoFill();
    if (!maskFills && FAutoFillDate && Key == ' ' && !KeyIsDown(VK_CONTROL) && FillKind(kind)) {
        String text = Text();
        const int selStart = SelStart();
        const int selLength = SelLength();
        // Filling applies when the whole text is selected from 0, or the caret is at the end. For
        // example, text "12/05" with SelStart 0 and SelLength 5, or SelStart 5 and SelLength 0,
        // both apply; an empty text always does.
        const bool applies = selLength == static_cast<int>(text.size())
                                     ? selStart == 0
                                     : selStart == static_cast<int>(text.size());
        if (applies) {
            Key = 0;
            if (ReadOnly() || TEdit::ReadOnly()) {
                MessageBeep();
                return;
            }
            // Completes the date, time or date-time from the current moment, and the caret goes to
            // the end.
            dwAutoFillDate(kind, text, selStart, selLength, Now());
            ReplaceText(text);
            SetSelStart(static_cast<int>(text.size()));
            MarkEdited();
            if (OnCheckValue)
                IsValidPictureValue(Text());
            return;
        }
    }

    TdwCustomMaskEdit::KeyPress(Key);
    // A key the mask took has already changed the text and been cleared, so it is marked here.
    if (MaskHandled())
        MarkEdited();
    if (Key == 0)
        return;
    // Printable keys the field rejects are refused with a beep, except in combos.
    if (IsPrintable(Key) && field && !field->IsValidChar(Key) && !IsCombo()) {
        MessageBeep();
        Key = 0;
        return;
    }
    if (Key == KeyChar::CtrlV || Key == KeyChar::CtrlX || Key == KeyChar::CtrlZ ||
        Key == KeyChar::Backspace || IsPrintable(Key)) {
        // The record is marked edited before a key is dropped for disallowed typing, so even a
        // refused paste or undo shortcut enters edit state.
        MarkEdited();
        if (!IsTypingAllowed())
            Key = 0;
    } else if (Key == KeyChar::Escape) {
        // Esc reloads the field's value and selects it.
        Reset();
        SelectAll();
        Key = 0;
    } else if (Key == KeyChar::Enter) {
        if (WantReturns())
            MarkEdited();
        else if (dwParentIsGrid(this))
            Key = 0;
    }
}

void TdwDBCustomEdit::Change()
{
    // An unbound text change or a mask rewrite counts as modified. A bound change from DataChange
    // is not, as DataChange clears Modified afterwards.
    if (!Field() || MaskSetText())
        SetModified(true);
    if (Modified())
        FDataLink.Modified();
    TdwCustomMaskEdit::Change();
}

void TdwDBCustomEdit::DoEnter()
{
    // Back after a refused exit, the text is still the user's change.
    if (!Field() && !InvalidExit())
        SetModified(false);
    TdwCustomMaskEdit::DoEnter();
}

void TdwDBCustomEdit::CMEnter()
{
    // The first entry switches to the editing look and reloads, so TextForField gives the editable
    // text. Re-entry after a refused exit keeps FFocusedLook and so the user's text.
    if (!FFocusedLook) {
        FFocusedLook = true;
        if (Field())
            FDataLink.Reset();
    }
    ShowFocusedLook(true);
    TdwCustomMaskEdit::CMEnter();
}

void TdwDBCustomEdit::CMExit()
{
    try {
        // If writing the record fails, the text is selected, the focus is taken back and the error
        // goes on; DoExit is skipped and the focused look stays.
        FDataLink.UpdateRecord();
    } catch (...) {
        SelectAll();
        TakeFocusBack();
        throw;
    }
    DoExit();
    // Only a clean exit goes back to the field's display text.
    if (!InvalidExit()) {
        FFocusedLook = false;
        if (Field())
            FDataLink.Reset();
    }
    ShowFocusedLook(InvalidExit());
}

void TdwDBCustomEdit::WMPaste()
{
    // An unbound read-only edit takes no paste; otherwise it is made editable first.
    if (!DataSource() && ReadOnly())
        return;
    if (!DataSource())
        SetReadOnly(false);
    else
        EditRequest();
    if (TEdit::ReadOnly())
        return;
    if (!IsMaskInEffect()) {
        TdwCustomMaskEdit::WMPaste();
        MarkEdited();
        if (OnCheckValue)
            IsValidPictureValue(Text());
        return;
    }
    // Pasted text goes through the mask as the same characters typed would: each one is
    // fitted in turn, and one the mask refuses at the end of the text is left out.
    String text = Text();
    int selStart = SelStart();
    int selLength = SelLength();
    bool refused = false;
    // Characters the step does not handle, and those refused at the end, are skipped with one beep
    // after the loop. Those refused inside the text are inserted unchecked, like a typed key.
    for (char c : Clipboard()->AsText()) {
        const TdwPictureKeyStep step = dwPictureKeyStep(text, selStart, selLength, MaxLength(),
                                                        Picture()->PictureMask(), Picture()->AutoFill(), c);
        if (!step.Handled) {
            refused = true;
            continue;
        }
        if (step.Result == prComplete || step.Result == prIncomplete) {
            text = step.Text;
            selStart = step.Caret;
        } else if (step.AtEnd) {
            refused = true;
            continue;
        } else {
            text = text.substr(0, static_cast<size_t>(selStart)) + c +
                   text.substr(static_cast<size_t>(selStart + selLength));
            ++selStart;
        }
        // Only the first character replaces the selection; the rest are inserted at the moving
        // caret.
        selLength = 0;
    }
    if (refused)
        MessageBeep();
    SetMaskedText(text);
    SetSelStart(selStart);
    MarkEdited();
    if (OnCheckValue)
        IsValidPictureValue(Text());
}

void TdwDBCustomEdit::WMCut()
{
    // Editing is requested before the cut so the reload on entering edit state cannot restore the
    // cut text.
    EditRequest();
    TdwCustomMaskEdit::WMCut();
    MarkEdited();
    if (OnCheckValue)
        IsValidPictureValue(Text());
}

void TdwDBCustomEdit::DataChange()
{
    // Set while UpdateData writes the field, so the field's own change does not overwrite the text
    // being stored.
    if (FSkipDataChange)
        return;
    TField* field = Field();
    PictureMaskChanged();
    if (!field) {
        SetText(String());
        return;
    }
    // Clearing first makes the comparison below set the text anew under the new alignment whenever
    // the field's text is nonempty.
    if (field->Alignment() != FAlignment) {
        SetText(String());
        FAlignment = field->Alignment();
    }
    // A string field's size becomes the max length only when no length is set and the text is the
    // field's value.
    if (TextIsFieldValue() && field->DataType() == ftString && MaxLength() == 0 &&
        !ComponentState().Contains(csLoading))
        SetMaxLength(field->Size());
    const String text = TextForField(field);
    if (text != Text())
        SetText(text);
    // Freshly loaded text is never a user change.
    SetModified(false);
}

String TdwDBCustomEdit::TextForField(TField* Field)
{
    const bool memo = Field->DataType() == ftMemo;
    // While focused, or for a memo, a modifiable field gives its editing text, with a memo's whole
    // value; otherwise the display text is used.
    if ((FFocusedLook || memo) && FDataLink.CanModify())
        return memo ? Field->AsString() : Field->Text();
    return Field->DisplayText();
}

void TdwDBCustomEdit::EditingChange()
{
    // Read-only follows the edit's own setting, the link's activity and whether the link can
    // modify; unbound edits keep their own flag.
    if (DataSource())
        SetOwnReadOnly(ReadOnly() || !FDataLink.Active() || !FDataLink.CanModify());
}

void TdwDBCustomEdit::UpdateData()
{
    TField* field = Field();
    if (TEdit::ReadOnly() || !field)
        return;
    const String text = ValueToStore();
    // A failing mask goes to the data set's invalid-value handler when one exists, and otherwise
    // to the validation error; without a mask the edit's own validation runs.
    if (IsMaskInEffect() && !dwPassesPictureMask(Picture()->PictureMask(), Text())) {
        TDataSet* dataSet = field->DataSet();
        if (TdwInvalidValueEvent handler = dwGetOnInvalidValue(dataSet))
            handler(dataSet, field);
        else
            DoValidationErrorUsingMask(field);
    } else if (!IsMaskInEffect()) {
        ValidateEdit();
    }
    const FlagScope skipDataChange(FSkipDataChange);
    TDateTime date = 0;
    int pos = 1;
    if (field->DataType() == ftMemo) {
        field->SetAsString(text);
    } else if (field->DataType() == ftDateTime &&
               dwScanDate(text, pos, date, FEpochYear ? FEpochYear : dwDefaultEpoch)) {
        TDateTime time = 0;
        if (pos <= static_cast<int>(text.size()) && !dwScanTime(text, pos, time))
            time = 0;
        field->SetAsDateTime(date + time);
    } else {
        field->SetText(text);
    }
}

void TdwDBCustomEdit::DoValidationErrorUsingMask(TField* Field)
{
    dwIntl()->DoValidationErrorUsingMask(this, Field);
}

void TdwDBCustomEdit::GetLineMode(bool& MultiLine, bool& Wrap) const
{
    TdwCustomMaskEdit::GetLineMode(MultiLine, Wrap);
    // Edits two lines high or more keep the base rules. For example, with LineHeight 16, a
    // ClientHeight of 30 takes the one-line rules and 32 does not.
    if (ClientHeight() >= 2 * LineHeight())
        return;
    // One line high: a wrapping edit scrolls sideways, and one without a border keeps
    // its one line.
    if (BorderStyle() == bsNone)
        MultiLine = false;
    Wrap = false;
}

bool TdwDBCustomEdit::PaintsOwnText() const
{
    // Focused, the edit paints its own text only for paint copies. Unfocused, it also does so for
    // non-left alignment or an effective frame.
    if (Focused())
        return ControlState().Contains(csPaintCopy);
    return ControlState().Contains(csPaintCopy) || PaintAlignment() != taLeftJustify ||
           Frame()->IsFrameEffective();
}

String TdwDBCustomEdit::DisplayTextToPaint()
{
    // Unfocused bound edits show the display text; when that is the positioned text, the
    // characters before the top visible line are dropped.
    String text = Field() && !Focused() ? Field()->DisplayText() : Text();
    // Scrolled, the edit's own text shows from the line at the top, as it does focused.
    if (text == PositionedText())
        text.erase(0, static_cast<size_t>(TopLineStart()));
    // A password character replaces every character, keeping the length.
    if (PasswordChar())
        text.assign(text.size(), PasswordChar());
    return text;
}

void TdwDBCustomEdit::PaintText(TCanvas* Canvas, const TRect& ClientArea)
{
    PaintFramedText(Canvas, ClientArea, PaintAlignment(), DisplayTextToPaint());
}

void TdwDBCustomEdit::PaintFrame(TCanvas* Canvas, bool Focused)
{
    dwDrawEditFrame(this, Frame(), Canvas, Focused);
}

void TdwDBCustomEdit::PaintOver(TCanvas* Canvas, const TRect& ClientArea)
{
    if (PaintsOwnText())
        PaintText(Canvas, ClientArea);
    if (Frame()->IsFrameEffective())
        PaintFrame(Canvas, Focused());
}

void TdwDBCustomEdit::FontChanged()
{
    TdwCustomMaskEdit::FontChanged();
    // A new font changes the line height, so the margins and the one-line test are redone after
    // the base adjusts the height.
    UpdateEditRect();
    UpdateLineMode();
}
