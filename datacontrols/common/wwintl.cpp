/*
 * Keeps one process-wide TdwIntl that the library's controls read their settings from. dwIntl
 * creates it on first call, and a static keeper frees it at exit unless it is already gone, in
 * which case the destructor has cleared the pointer. A TdwIntl placed on a form is a separate
 * instance: while Connected it copies its values, a layout file name and the validation handler
 * onto the global one, both when connected and again after loading, and it forwards checkbox-style
 * changes. dwCreateDialogButton builds hidden OK, Cancel and Help buttons, glyphed when the global
 * settings ask for it.
 */
#include "datacontrols/common/wwintl.h"

#include "datacontrols/common/dwwindows.h"
#include "platform/rtl/strutils.h"
#include "platform/vcl/controls/buttons.h"
#include "platform/vcl/dialogs/dialogs.h"
#include "platform/vcl/graphics/bitmap.h"
#include "platform/vcl/graphics/canvas.h"
#include "platform/vcl/graphics/colors.h"

namespace {

// Null until dwIntl first runs, and null again once the global instance is destroyed; the keeper
// and dwIntl both depend on it pointing only at the live object.
TdwIntl* GGlobalIntl = nullptr;

// Frees the global instance at exit when it is still there.
struct TGlobalIntlKeeper {
    ~TGlobalIntlKeeper()
    {
        if (GGlobalIntl)
            GGlobalIntl->Free();
    }
} GGlobalIntlKeeper;

// The global instance's layout file from a form instance's name.
String GlobalIniFileName(const String& Name)
{
    // The form's name always gets ".ini", even one that ends in it already.
    if (Name.empty() || Name == ".ini")
        return String();
    // For example, "Main" gives "Main.ini", and an empty name gives an empty name.
    return Name + ".ini";
}

// The glyph strip of a dialog button, 18 pixels square per look, enabled then
// disabled, on a key colour the button shows through: a check mark for OK, a cross
// for Cancel; none for Help.
void DrawDialogGlyph(TBitmap& Glyph, TdwDialogButtonKind Kind)
{
    if (Kind == dbkHelp)
        return;
    constexpr int size = 18;
    // Two looks side by side, enabled at x 0 to 17 and disabled at x 18 to 35, which is why the
    // button is given NumGlyphs 2.
    Glyph.SetSize(2 * size, size);
    TCanvas* canvas = Glyph.Canvas();
    canvas->Brush()->SetColor(clOlive);
    canvas->FillRect(Rect(0, 0, 2 * size, size));
    canvas->Pen()->SetWidth(3);
    for (int look = 0; look < 2; ++look) {
        const int x = look * size;
        // The disabled look is gray for both kinds; the enabled look is green for OK and red for
        // Cancel.
        canvas->Pen()->SetColor(look == 1 ? clGray : Kind == dbkOK ? clGreen : clRed);
        if (Kind == dbkOK) {
            canvas->Polyline({Point(x + 3, 9), Point(x + 7, 13), Point(x + 14, 4)});
        } else {
            canvas->Polyline({Point(x + 4, 4), Point(x + 13, 13)});
            canvas->Polyline({Point(x + 13, 4), Point(x + 4, 13)});
        }
    }
}

}  // namespace

TdwIntl::TdwIntl(TComponent* AOwner) : TComponent(AOwner) { }

TdwIntl::~TdwIntl()
{
    // Clearing the pointer keeps the exit keeper from freeing an object that is already gone, and
    // lets dwIntl build a fresh one.
    if (GGlobalIntl == this)
        GGlobalIntl = nullptr;
}

bool TdwIntl::InheritsFrom(const String& name) const
{
    return SameText(name, "TdwIntl") || TComponent::InheritsFrom(name);
}

void TdwIntl::SetCheckBoxInGridStyle(TdwCheckBoxInGridStyle Value)
{
    FValues.CheckBoxInGridStyle = Value;
    // The global instance itself, or an unconnected one, changes only its own value; a connected
    // form instance also pushes the value to the global one.
    if (FConnected && this != GGlobalIntl)
        dwIntl()->SetCheckBoxInGridStyle(Value);
}

void TdwIntl::SetConnected(bool Value)
{
    FConnected = Value;
    // Disconnecting copies nothing back, so the global instance keeps the values it was last
    // given.
    if (Value)
        CopyToGlobal();
}

void TdwIntl::Loaded()
{
    TComponent::Loaded();
    // Copies again once loading ends, so the global instance also gets the values that were read
    // after Connected.
    if (FConnected)
        CopyToGlobal();
}

void TdwIntl::CopyToGlobal()
{
    TdwIntl* global = dwIntl();
    // Without this return the global instance would copy onto itself and run its own file name
    // through GlobalIniFileName, adding another ".ini".
    if (global == this)
        return;
    global->FValues = FValues;
    // A form instance with IniFileName "Main" gives the global instance "Main.ini".
    global->FValues.IniFileName = GlobalIniFileName(FValues.IniFileName);
    global->OnValidationErrorUsingMask = OnValidationErrorUsingMask;
}

void TdwIntl::DoValidationErrorUsingMask(TObject* Sender, TField* Field)
{
    String msg = "Invalid input value.  Use escape key to abandon changes";
    bool doDefault = true;
    // The handler may reword msg and may clear doDefault; when it clears doDefault, nothing is
    // raised here.
    if (OnValidationErrorUsingMask)
        OnValidationErrorUsingMask(Sender, Field, msg, doDefault);
    if (doDefault) {
        MessageBeep();
        throw EInvalidOperation(msg);
    }
}

TdwIntl* dwIntl()
{
    // Created without an owner, so only the keeper or an explicit Free ends it.
    if (!GGlobalIntl)
        GGlobalIntl = new TdwIntl(nullptr);
    return GGlobalIntl;
}

int dwGetFilterMemoSize() { return dwIntl()->FilterMemoSize(); }

TButton* dwCreateDialogButton(TWinControl* Owner, TdwDialogButtonKind Kind)
{
    TdwIntl* intl = dwIntl();
    TButton* button;
    int height = 24;
    if (intl->OKCancelBitmapped()) {
        auto* bitButton = new TBitBtn(Owner);
        // Indexed by Kind, so the entries line up with dbkOK, dbkCancel and dbkHelp in that order.
        static const TBitBtnKind kinds[] = {bkOK, bkCancel, bkHelp};
        bitButton->SetKind(kinds[Kind]);
        bitButton->SetLayout(blGlyphLeft);
        bitButton->SetMargin(2);
        bitButton->SetSpacing(-1);
        bitButton->SetNumGlyphs(2);
        TBitmap glyph;
        DrawDialogGlyph(glyph, Kind);
        bitButton->SetGlyph(&glyph);
        bitButton->Font()->SetColor(clBtnText);
        bitButton->Font()->SetHeight(-11);
        bitButton->Font()->SetName("MS Sans Serif");
        bitButton->Font()->SetStyle(intl->DialogFontStyle());
        button = bitButton;
        // Glyphed buttons are 27 high and plain ones 24; both are 77 wide, and each size is scaled
        // by the screen's pixels per inch.
        height = 27;
    } else {
        button = new TButton(Owner);
    }
    button->SetParent(Owner);
    // Left hidden for the caller to place and show.
    button->Hide();
    button->SetWidth(dwScaleByPixelsPerInch(77));
    button->SetHeight(dwScaleByPixelsPerInch(height));
    switch (Kind) {
    case dbkOK:
        button->SetCaption(intl->BtnOKCaption());
        button->SetModalResult(mrOk);
        break;
    case dbkCancel:
        button->SetCaption(intl->BtnCancelCaption());
        button->SetModalResult(mrCancel);
        // Cancel also answers the Escape key.
        button->SetCancel(true);
        break;
    // Help gets a fixed caption and no modal result, so pressing it does not close the dialog.
    case dbkHelp: button->SetCaption("Help"); break;
    }
    return button;
}
