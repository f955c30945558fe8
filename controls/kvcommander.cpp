/*
 * Builds the bottom panel, with a fixed-position OK button, help line and a small entry that
 * accepts only digits, Backspace and '+'. A complete number typed into the entry picks
 * LabelList[number-1], and Select moves the focus to that label's control. For a group it also
 * records CurrentLabel and TargetControl and sets MouseFree. The editor at TargetControl then
 * calls MouseFreeReturn on exit to put the focus back in the entry. Typing "99" closes the form,
 * and Notification clears any pointer or list entry naming a removed component.
 */
#include "controls/kvcommander.h"

#include <algorithm>

#include "controls/kvlabel.h"
#include "datacontrols/edits/wwdotdot.h"
#include "platform/rtl/strutils.h"
#include "platform/vcl/controls/checkboxes.h"
#include "platform/vcl/forms/forms.h"

TKVCommander::TKVCommander(TComponent* AOwner) : TPanel(AOwner)
{
    SetHeight(29);
    SetBevelInner(bvLowered);
    SetAlign(alBottom);
    SetCaption("");

    FOKButton = new TBitBtn(this);
    FOKButton->SetParent(this);
    FOKButton->SetKind(bkOK);
    FOKButton->SetBounds(664, 2, 100, FOKButton->Height());
    FOKButton->SetCaption("OK  [99 or /]");
    // Not default, so Enter does not press it while another control has the focus.
    FOKButton->SetDefault(false);
    FOKButton->OnClick = [this](TObject* Sender) { FOKClicked(Sender); };

    FBevel = new TBevel(this);
    FBevel->SetParent(this);
    FBevel->SetStyle(bsRaised);
    FBevel->SetShape(bsFrame);
    FBevel->SetBounds(296, 3, 158, 23);

    FCaptionLabel = new TLabel(this);
    FCaptionLabel->SetParent(this);
    FCaptionLabel->SetCaption("MouseFree Selection #");
    FCaptionLabel->SetLeft(308);
    FCaptionLabel->SetTop(8);

    FHelpLine = new TPanel(this);
    FHelpLine->SetParent(this);
    FHelpLine->SetCaption("[*]-MouseFree    [+]-Full Edit    [/]-Close    [F1]-Help");
    FHelpLine->SetBounds(4, 4, 275, 22);
    FHelpLine->SetBevelOuter(bvLowered);

    FMouseFreeEdit = new TEdit(this);
    FMouseFreeEdit->SetParent(this);
    FMouseFreeEdit->SetBounds(430, 4, 22, 21);
    FMouseFreeEdit->SetTabOrder(0);
    FMouseFreeEdit->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) {
        MouseFreeEditKeyDown(Sender, Key, Shift);
    };
    FMouseFreeEdit->OnKeyPress = [this](TObject* Sender, char& Key) { MouseFreeEditKeyPress(Sender, Key); };
    FMouseFreeEdit->OnChange = [this](TObject* Sender) { MouseFreeEditChange(Sender); };
    FMouseFreeEdit->OnEnter = [this](TObject* Sender) { MouseFreeEditEnter(Sender); };
}

bool TKVCommander::InheritsFrom(const String& name) const
{
    return SameText(name, "TKVCommander") || TPanel::InheritsFrom(name);
}

void TKVCommander::Notification(TComponent* AComponent, TOperation Operation)
{
    if (Operation == opRemove) {
        if (AComponent == FScrollBox)
            FScrollBox = nullptr;
        if (AComponent == CurrentLabel)
            CurrentLabel = nullptr;
        if (AComponent == TargetControl)
            TargetControl = nullptr;
        // Every occurrence is dropped, so the labels after it move down one index and answer to a
        // number one lower.
        LabelList.erase(std::remove(LabelList.begin(), LabelList.end(), AComponent), LabelList.end());
    }
    TPanel::Notification(AComponent, Operation);
}

void TKVCommander::SetScrollBox(TScrollBox* Value)
{
    FScrollBox = Value;
    if (Value)
        Value->FreeNotification(this);
}

bool TKVCommander::MouseFreeReturn(TWinControl* Editor, bool BlackLabel)
{
    // Only the editor recorded as TargetControl of an active group returns; any other exit leaves
    // the focus where it went.
    if (!MouseFree || TargetControl != Editor)
        return false;
    TCustomForm* form = ParentForm();
    if (!form || !FMouseFreeEdit->CanFocus())
        return false;
    form->SetActiveControl(FMouseFreeEdit);
    if (BlackLabel && CurrentLabel)
        CurrentLabel->Font()->SetColor(clBlack);
    return true;
}

void TKVCommander::MouseFreeEditChange(TObject*)
{
    const String text = FMouseFreeEdit->Text();
    TCustomForm* form = ParentForm();
    // Checked before the length test, so "99" closes the form even when 100 or more labels need
    // three digits.
    if (text == "99") {
        if (form)
            form->Close();
        return;
    }
    const size_t count = LabelList.size();
    // With 40 labels, "07" is complete and selects LabelList[6]. With 120 labels, "07" waits and
    // "007" selects the same entry.
    const bool complete = (text.size() == 2 && count < 100) || (text.size() == 3 && count >= 100);
    if (!complete)
        return;
    Integer number = 0;
    const bool isNumber = TryStrToInt(text, number);
    // Cleared on every complete entry, valid or not, so the next number starts from empty.
    FMouseFreeEdit->SetText("");
    if (!isNumber || number < 1 || static_cast<size_t>(number) > count)
        return;
    Select(LabelList[static_cast<size_t>(number - 1)]);
}

// A field that is hidden or disabled (a form may hide some) cannot be chosen.
void TKVCommander::Select(TKVLabel* Label)
{
    TWinControl* control = Label->FirstControl();
    TCustomForm* form = ParentForm();
    if (!control || !form || !control->CanFocus())
        return;
    // A label whose first and last controls are the same is a one-control choice; it starts no
    // group.
    const bool single = Label->FirstControl() == Label->LastControl();
    if (auto* button = dynamic_cast<TButton*>(control)) {
        if (button->OnClick)
            button->OnClick(button);
        // CanFocus is checked again because the click handler may have hidden or disabled the
        // button.
        if (!single && control->CanFocus()) {
            CurrentLabel = Label;
            MouseFree = true;
            form->SetActiveControl(control);
            TargetControl = Label->LastControl();
            // Steps from the button to the next control in tab order, which begins the group.
            form->Perform(WM_NEXTDLGCTL, 0, 0);
        }
    } else if (auto* box = dynamic_cast<TCheckBox*>(control)) {
        CurrentLabel = Label;
        if (FScrollBox)
            FScrollBox->ScrollInView(box);
        // A lone checkbox is toggled in place: MouseFree stays as it was and the focus stays in
        // the entry.
        if (single) {
            box->SetChecked(!box->Checked());
        } else {
            form->SetActiveControl(box);
            MouseFree = true;
            TargetControl = Label->LastControl();
        }
    } else if (auto* combo = dynamic_cast<TdwDBComboDlg*>(control)) {
        // The field's own dialog opens; the focus stays in the entry.
        if (combo->OnCustomDlg)
            combo->OnCustomDlg(this);
    } else {
        CurrentLabel = Label;
        MouseFree = true;
        form->SetActiveControl(control);
        TargetControl = Label->LastControl();
    }
}

void TKVCommander::MouseFreeEditEnter(TObject*)
{
    // Coming back to the entry ends any group, so a later exit of the old target does not return
    // here.
    MouseFree = false;
    FMouseFreeEdit->SetText("");
}

void TKVCommander::MouseFreeEditKeyPress(TObject*, char& Key)
{
    if ((Key >= '0' && Key <= '9') || Key == KeyChar::Backspace || Key == '+')
        return;
    Key = 0;
}

void TKVCommander::MouseFreeEditKeyDown(TObject*, Word& Key, TShiftState)
{
    if (!FScrollBox)
        return;
    TControlScrollBar* bar = FScrollBox->VertScrollBar();
    // Page Up and Page Down move the vertical bar by one client height of the scroll box.
    if (Key == VK_PRIOR)
        bar->SetPosition(bar->Position() - FScrollBox->ClientHeight());
    else if (Key == VK_NEXT)
        bar->SetPosition(bar->Position() + FScrollBox->ClientHeight());
}

void TKVCommander::FOKClicked(TObject*)
{
    if (TCustomForm* form = ParentForm())
        form->Close();
}
