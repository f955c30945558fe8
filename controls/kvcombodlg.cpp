#include "controls/kvcombodlg.h"

#include "platform/rtl/strutils.h"

bool TKVComboDlg::InheritsFrom(const String& name) const
{
    return SameText(name, "TKVComboDlg") || TdwDBComboDlg::InheritsFrom(name);
}

void TKVComboDlg::DoExit()
{
    TdwDBComboDlg::DoExit();
    // A refused exit still ends the group: the focus stays in the entry, and the text
    // waits, marked as changed, for the next visit.
    if (MouseFreeReturn(this, true) && InvalidExit())
        CancelFocusTakeBack();
}
