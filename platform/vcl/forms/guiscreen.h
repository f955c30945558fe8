#pragma once
// The screen's GUI side: the active form and control, the cursor and the metrics.

#include <vector>

#include "platform/classes/screen.h"
#include "platform/rtl/stringlist.h"
#include "platform/vcl/controls/controls.h"

class TCustomForm;

class TGuiScreen : public TScreen {
public:
    String ClassName() const override { return "TScreen"; }

    // The form that has the focus; null when none of ours has.
    TCustomForm* ActiveForm() const { return FActiveForm; }
    // The form last active, other than Leaving, that is still up and takes input: the
    // one the keyboard goes back to as Leaving goes when the form it came from is gone.
    TCustomForm* LastActiveFormBut(const TCustomForm* Leaving) const;
    TWinControl* ActiveControl() const;
    // The application-wide cursor; crDefault lets each control show its own.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    int PixelsPerInch() const;
    int Width() const;
    int Height() const;
    // The desktop without task bars.
    TRect WorkAreaRect() const;
    // The installed font families, sorted.
    TStrings* Fonts();

private:
    friend class TCustomForm;
    TCustomForm* FActiveForm = nullptr;
    // The forms in the order they were last active, the latest last.
    std::vector<TCustomForm*> FActivated;
    TCursor FCursor = crDefault;
    TStringList FFonts;
};

// The program's screen, installed over the component library's on first use.
TGuiScreen* GuiScreen();
