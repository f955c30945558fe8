/*
 * Binds an edit to one field through a field data link. The link's callbacks refresh the text when
 * the data changes, set read-only when editing or activity changes, and write the text back when
 * the record is updated. Keys are checked against the field and start editing the record. Entering
 * shows the field's edit text; leaving posts the record and keeps the focus if the field refuses
 * the text.
 */
#include "controls/dbedit.h"

#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/rtl/strutils.h"
#include "platform/vcl/dialogs/dialogs.h"

TDBEdit::TDBEdit(TComponent* AOwner) : TEdit(AOwner)
{
    FDataLink.SetControl(this);
    FDataLink.OnDataChange = [this](TObject*) { DataChange(); };
    FDataLink.OnEditingChange = [this](TObject*) { EditingChange(); };
    FDataLink.OnUpdateData = [this](TObject*) { UpdateData(); };
    FDataLink.OnActiveChange = [this](TObject*) { EditingChange(); };
    // Takes the initial read-only state from the link before any data source is set.
    EditingChange();
}

TDBEdit::~TDBEdit()
{
    // The callbacks capture this, so they are cleared before the data source is detached below;
    // nothing raised by the detach can then reach the edit as it is torn down.
    FDataLink.OnDataChange = nullptr;
    FDataLink.OnEditingChange = nullptr;
    FDataLink.OnUpdateData = nullptr;
    FDataLink.OnActiveChange = nullptr;
    FDataLink.SetDataSource(nullptr);
}

bool TDBEdit::InheritsFrom(const String& name) const
{
    return SameText(name, "TDBEdit") || TEdit::InheritsFrom(name);
}

void TDBEdit::Notification(TComponent* AComponent, TOperation Operation)
{
    // The FreeNotification set up in SetDataSource makes this call arrive, so the link never keeps
    // a freed data source.
    if (Operation == opRemove && AComponent == DataSource())
        FDataLink.SetDataSource(nullptr);
    TEdit::Notification(AComponent, Operation);
}

void TDBEdit::SetDataSource(TDataSource* Value)
{
    FDataLink.SetDataSource(Value);
    if (Value)
        Value->FreeNotification(this);
}

// Focused and editable, the field's edit text; otherwise its display text.
void TDBEdit::DataChange()
{
    TField* field = Field();
    String text;
    if (field)
        text = FFocusedDisplay && FDataLink.CanModify() ? field->Text() : field->DisplayText();
    // Setting the same length or text again would lose the caret and the selection.
    if (field && field->DataType() == ftString && field->Size() != MaxLength())
        SetMaxLength(field->Size());
    // Setting the text only when it differs avoids resetting an unchanged edit.
    if (text != Text())
        SetText(text);
}

void TDBEdit::SetReadOnly(bool Value)
{
    FDataLink.SetReadOnly(Value);
    EditingChange();
}

// Read-only whenever the link is inactive or cannot modify, whatever TEdit's own flag was before.
void TDBEdit::EditingChange() { TEdit::SetReadOnly(!FDataLink.Active() || !FDataLink.CanModify()); }

void TDBEdit::UpdateData()
{
    if (TField* field = Field())
        field->SetText(Text());
}

void TDBEdit::SetFocusedDisplay(bool Value)
{
    // The link is reset only when the display form really flips and a field is bound.
    if (Value == FFocusedDisplay)
        return;
    FFocusedDisplay = Value;
    if (Field())
        FDataLink.Reset();
}

void TDBEdit::Change()
{
    // Only user edits, not text set by DataChange, mark the link modified.
    if (Modified())
        FDataLink.Modified();
    TEdit::Change();
}

void TDBEdit::KeyPress(char& Key)
{
    // The base runs first, so a handler that clears Key is respected below.
    TEdit::KeyPress(Key);
    if (Key == KeyChar::Escape) {
        // Esc gives up the change and shows the field's value again.
        FDataLink.Reset();
        SelectAll();
        Key = 0;
        return;
    }
    TField* field = Field();
    // Cast through unsigned char so bytes above 127 count as printable instead of negative: 0xE9
    // is 233, not -23.
    const bool printable = static_cast<unsigned char>(Key) >= ' ';
    if (!field || !(printable || Key == KeyChar::Backspace || Key == KeyChar::CtrlV || Key == KeyChar::CtrlX))
        return;
    if (printable && !field->IsValidChar(Key)) {
        MessageBeep();
        Key = 0;
        return;
    }
    // A change starts editing the record; a field that cannot be changed takes nothing.
    if (!FDataLink.Edit())
        Key = 0;
}

void TDBEdit::CMEnter()
{
    SetFocusedDisplay(true);
    TEdit::CMEnter();
}

void TDBEdit::KeepFocusAfterRefusal()
{
    SelectAll();
    if (CanFocus())
        SetFocus();
}

void TDBEdit::CMExit()
{
    try {
        // UpdateRecord throws when the field refuses the text. The focus is kept and the exception
        // rethrown, so SetFocusedDisplay(false) and DoExit run only after a successful write.
        FDataLink.UpdateRecord();
    } catch (...) {
        KeepFocusAfterRefusal();
        throw;
    }
    SetFocusedDisplay(false);
    DoExit();
}
