/*
 * When the form is loaded, it takes the first TKVCommander among its components. It gives that
 * panel to each editor of the listed classes and numbers every TKVLabel into the panel's
 * LabelList, putting the number in the caption. Key preview sends keys through the form's handlers
 * first: Enter moves on, '*' goes to the entry, '/' closes unless guarded, and '+' jumps or ends a
 * group. Activation puts the focus in the entry.
 */
#include "controls/kvforms.h"

#include <algorithm>
#include <array>

#include "controls/kvlabel.h"
#include "controls/opendocument.h"
#include "platform/rtl/fileops.h"
#include "platform/rtl/strutils.h"
#include "platform/vcl/forms/guiscreen.h"

namespace {

// The editors that take part in the keyboard protocol, by exact class name: classes
// derived from them are not wired.
const std::array<const char*, 13> CommandedClasses = {
        "TKVEdit",        "TKVFloatEdit",          "TKVDoubleEdit", "TKVIntEdit",
        "TKVDateEdit",    "TKVDBDateEditAmerican", "TKVCheckBox",   "TKVComboDlg",
        "TKVDBEdit",      "TKVDBDateEdit",         "TKVDBIntEdit",  "TKVDBFloatEdit",
        "TKVDBDoubleEdit"};

// An exact, case-sensitive match on the class name.
bool IsCommandedClass(const String& Name)
{
    return std::find(CommandedClasses.begin(), CommandedClasses.end(), Name) != CommandedClasses.end();
}

}  // namespace

TKVMouseFreeForm::TKVMouseFreeForm(TComponent* AOwner) : TForm(AOwner)
{
    SetKeyPreview(true);
    OnKeyPress = [this](TObject* Sender, char& Key) { MouseFreeKeyPress(Sender, Key); };
    OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) {
        MouseFreeKeyDown(Sender, Key, Shift);
    };
    SetTop(0);
    SetLeft(0);
    // A larger fixed size at 120 pixels per inch, the smaller one otherwise.
    if (GuiScreen()->PixelsPerInch() == 120) {
        SetWidth(969);
        SetClientHeight(583);
    } else {
        SetWidth(775);
        SetClientHeight(473);
    }
}

bool TKVMouseFreeForm::InheritsFrom(const String& name) const
{
    return SameText(name, "TKVMouseFreeForm") || TForm::InheritsFrom(name);
}

void TKVMouseFreeForm::Loaded()
{
    TForm::Loaded();
    WireAndNumber();
}

void TKVMouseFreeForm::WireAndNumber()
{
    // The first panel found is used; its list is emptied, so calling this again numbers from
    // scratch.
    for (int i = 0; i < ComponentCount(); ++i) {
        if (Components(i)->ClassName() == "TKVCommander") {
            Commander = static_cast<TKVCommander*>(Components(i));
            Commander->LabelList.clear();
            Commander->MouseFree = true;
            break;
        }
    }
    int counter = 0;
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* component = Components(i);
        // Wired editors are never numbered, and the loop moves straight to the next component.
        if (IsCommandedClass(component->ClassName())) {
            if (auto* editor = dynamic_cast<TKVCommanded*>(component))
                editor->SetCommander(Commander);
            continue;
        }
        auto* label = dynamic_cast<TKVLabel*>(component);
        // Without a command panel there is nothing to select by number.
        if (!label || !Commander)
            continue;
        // A label with only a first control is made a one-control choice, which Select handles
        // without a group.
        if (label->FirstControl() && !label->LastControl())
            label->SetLastControl(label->FirstControl());
        std::vector<TKVLabel*>& list = Commander->LabelList;
        ++counter;
        // Labels 1 to 98 were captioned "01" to "98". The 99th goes in at index 98 here and again
        // at index 99 below as "[100]", so "099" and "100" both select it. The next label gets
        // "101" at index 100.
        if (counter == 99) {
            // 99 closes the form, so from here on numbers have three digits; the 99th
            // label answers to 099 and 100.
            list.push_back(label);
            counter = 100;
            ThreeDigit = true;
            // Each earlier caption gets a leading zero after its bracket: "[07]  Name" becomes
            // "[007]  Name".
            for (size_t k = 0; k < 98 && k < list.size(); ++k) {
                list[k]->SetCaption("[0" + list[k]->Caption().substr(1));
            }
        }
        // Below 10 the number is padded: 7 gives "07". Once ThreeDigit is set the counter is
        // already at least 100.
        const String number = ThreeDigit || counter >= 10 ? IntToStr(counter) : "0" + IntToStr(counter);
        const String caption = label->Caption();
        // The placeholder caption "[XX]" becomes the bare number; any other caption keeps its text
        // after the number.
        label->SetCaption(caption == "[XX]" ? "[" + number + "]" : "[" + number + "]  " + caption);
        list.push_back(label);
    }
}

void TKVMouseFreeForm::Activate()
{
    TForm::Activate();
    if (Commander && Commander->MouseFreeEdit()->CanFocus())
        SetActiveControl(Commander->MouseFreeEdit());
}

void TKVMouseFreeForm::MouseFreeKeyPress(TObject*, char& Key)
{
    TEdit* entry = Commander ? Commander->MouseFreeEdit() : nullptr;
    if (Key == KeyChar::Enter) {
        Key = 0;
        // The command line takes numbers, no Enter: walked on from it, the focus would
        // reach the panel's OK button, whose next Enter closes the form.
        if (!entry || ActiveControl() != entry)
            Perform(WM_NEXTDLGCTL, 0, 0);
    }
    if (!Commander)
        return;
    switch (Key) {
    case '*':
        Key = 0;
        SetActiveControl(entry);
        break;
    case '/':
        // While a field that takes '/' as text has the focus, the key passes through to it.
        if (Commander->SlashCloseGuard)
            break;
        Key = 0;
        // Moving the focus first makes the focused editor run its exit before the form closes.
        SetActiveControl(entry);
        Close();
        break;
    case '+':
        Key = 0;
        // In the entry, '+' jumps to the first label's control. Elsewhere it ends the current
        // group, so the target's exit no longer returns, and the label turns black.
        if (ActiveControl() == entry) {
            if (!Commander->LabelList.empty()) {
                TWinControl* first = Commander->LabelList.front()->FirstControl();
                if (first && first->CanFocus())
                    SetActiveControl(first);
            }
        } else if (Commander->MouseFree) {
            if (Commander->CurrentLabel)
                Commander->CurrentLabel->Font()->SetColor(clBlack);
            Commander->MouseFree = false;
        }
        break;
    default: break;
    }
}

void TKVMouseFreeForm::MouseFreeKeyDown(TObject*, Word& Key, TShiftState)
{
    if (Key == VK_F1) {
        Key = 0;
        // The help file is looked for in the program's own folder.
        OpenHelpFile(ExtractFilePath(ProgramFileName()) + "DIRUZU.ZIV");
    } else if (Key == VK_F2) {
        StartCalculator();
    }
}
