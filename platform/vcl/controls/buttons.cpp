/*
 * Wraps Qt push buttons and a self-painted control as three button classes. TButton routes the
 * widget's clicked signal through Guarded to Click, which hands its modal result to the parent
 * form before the base Click runs; CMDialogKey lets Esc and Enter click the cancel or default
 * button. TBitBtn cuts the enabled or disabled part of its glyph strip with GlyphPart and sets it
 * as the widget's icon; with a margin of 0 or more and spacing -1, its own widget subclass paints
 * the glyph and caption at GlyphRect and CaptionRect. TSpeedButton draws itself in Paint and,
 * among its parent's controls, keeps one button of a group index down at a time. Both glyph owners
 * clear the bitmap's OnChange in their destructors.
 */
#include "platform/vcl/controls/buttons.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "platform/rtl/strutils.h"
#include "platform/vcl/forms/dispatch.h"
#include "platform/vcl/qt/qapp.h"
#include "platform/vcl/qt/qtext.h"

namespace {

// The part of a glyph strip for the enabled (first) or disabled (second) look.
QImage GlyphPart(TBitmap& Glyph, int NumGlyphs, bool Enabled)
{
    // A null image is returned as it is, so callers get an empty icon rather than a cut of
    // nothing.
    const QImage& image = Glyph.Image();
    if (image.isNull())
        return image;
    // Each part is image.width() / parts wide, remainder columns dropped: a 64-pixel strip with
    // NumGlyphs 2 gives two 32-pixel parts, and the disabled look starts at x 32. With one part
    // the disabled look reuses the first, and parts three and four are never picked.
    const int parts = std::max(1, NumGlyphs);
    const int width = image.width() / parts;
    // The ARGB32 conversion is what lets each scan line be read as QRgb words in the loop below.
    QImage part = image.copy(!Enabled && parts > 1 ? width : 0, 0, width, image.height())
                          .convertToFormat(QImage::Format_ARGB32);
    // The bottom-left pixel's colour shows the background through.
    const QRgb key = part.pixel(0, part.height() - 1);
    // Every pixel equal to the key, alpha included, becomes fully transparent (0), wherever it
    // lies in the part.
    for (int y = 0; y < part.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            if (line[x] == key)
                line[x] = 0;
        }
    }
    return part;
}

}  // namespace

// Nothing is drawn outside a paint (no painter) or without a glyph; the part's top-left goes at X,
// Y.
void DrawGlyph(TCanvas& Canvas, TBitmap& Glyph, int NumGlyphs, bool Enabled, int X, int Y)
{
    QPainter* painter = Canvas.Painter();
    if (!painter || Glyph.Empty())
        return;
    painter->drawImage(X, Y, GlyphPart(Glyph, NumGlyphs, Enabled));
}

// ---------------------------------------------------------------- TButton

TButton::TButton(TComponent* AOwner) : TButton(AOwner, MakeWidget<QPushButton>()) { }

// autoDefault is off so focusing the button does not make Qt treat it as the default; the default
// button is the one SetDefault marks, and CMDialogKey acts on it. New buttons are 75 by 25 pixels.
TButton::TButton(TComponent* AOwner, QPushButton* AWidget) : TWinControl(AOwner, AWidget)
{
    auto* button = static_cast<QPushButton*>(Widget());
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, [this] { Guarded(this, [this] { Click(); }); });
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
}

// Names are compared case-insensitively, and the button also answers to TButtonControl.
bool TButton::InheritsFrom(const String& name) const
{
    return SameText(name, "TButton") || SameText(name, "TButtonControl") || TWinControl::InheritsFrom(name);
}

void TButton::TextChanged() { static_cast<QPushButton*>(Widget())->setText(ToQString(Caption())); }

void TButton::SetDefault(bool Value)
{
    // The flag is mirrored into Qt's default property, which gives the button the style's default
    // look.
    FDefault = Value;
    static_cast<QPushButton*>(Widget())->setDefault(Value);
}

void TButton::Click()
{
    // The form's modal result is set before the base Click runs, and only when this button has one
    // other than mrNone.
    if (TCustomForm* form = ParentForm(); form && FModalResult != mrNone)
        form->SetModalResult(FModalResult);
    TWinControl::Click();
}

bool TButton::CMDialogKey(Word Key, TShiftState Shift)
{
    // Keys with any modifier, or a button that cannot take focus, are left to other controls
    // (false).
    if (!Shift.Empty() || !CanFocus())
        return false;
    bool take = false;
    if (Key == VK_ESCAPE) {
        take = FCancel;
    } else if (Key == VK_RETURN) {
        // The focused button, or the default one while no button has the focus.
        TCustomForm* form = ParentForm();
        TWinControl* active = form ? form->ActiveControl() : nullptr;
        // A focused button always takes Enter; the default button takes it only when the active
        // control is not a TButton of any kind, so with a TEdit focused the default button clicks,
        // while with another button focused that button does.
        take = active == this || (FDefault && !dynamic_cast<TButton*>(active));
    }
    if (!take)
        return false;
    Click();
    return true;
}

// ---------------------------------------------------------------- TBitBtn

namespace {

// Kinds is indexed by TBitBtnKind's value, so its eleven entries must stay in the enum's order; an
// ampersand marks the mnemonic letter.
struct KindInfo {
    const char* Caption;
    TModalResult Result;
};

constexpr KindInfo Kinds[] = {
        {"", mrNone},        {"OK", mrOk},          {"Cancel", mrCancel}, {"&Help", mrNone},
        {"&Yes", mrYes},     {"&No", mrNo},         {"&Close", mrNone},   {"Abort", mrAbort},
        {"&Retry", mrRetry}, {"&Ignore", mrIgnore}, {"&All", mrAll},
};

}  // namespace

// The push button of a TBitBtn, which draws the glyph and the caption itself when
// the button places them (a margin with spacing -1); the style draws the rest.
class TBitBtn::TWidget : public QPushButton {
public:
    // Set by the TBitBtn constructor; while null the style paints the whole button.
    TBitBtn* Button = nullptr;

protected:
    void paintEvent(QPaintEvent* Event) override
    {
        if (!Button || !Button->PlacesItsContent()) {
            QPushButton::paintEvent(Event);
            return;
        }
        // The style draws only the bevel (text and icon are cleared from the option); the glyph
        // and the centred caption are then drawn at the button's rectangles, shifted by the
        // style's pressed offset while down or checked, and the focus frame last.
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        option.icon = QIcon();
        painter.drawControl(QStyle::CE_PushButtonBevel, option);
        const bool down = isDown() || isChecked();
        const int dx = down ? style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this) : 0;
        const int dy = down ? style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this) : 0;
        if (!icon().isNull()) {
            const TRect glyph = Button->GlyphRect();
            painter.drawPixmap(glyph.Left + dx, glyph.Top + dy, icon().pixmap(iconSize()));
        }
        const TRect caption = Button->CaptionRect();
        style()->drawItemText(
                &painter, QRect(caption.Left + dx, caption.Top + dy, caption.Width(), caption.Height()),
                Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), text(), QPalette::ButtonText);
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
            painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }
};

TBitBtn::TBitBtn(TComponent* AOwner)
    : TButton(AOwner, MakeWidget<TWidget>()), FGlyph(std::make_unique<TBitmap>())
{
    // The back-pointer lets paintEvent ask where to place the content, and OnChange makes any
    // change to the bitmap rebuild the icon.
    static_cast<TWidget*>(Widget())->Button = this;
    FGlyph->OnChange = [this](TObject*) { GlyphChanged(); };
}

// The bitmap is destroyed after this body runs; clearing OnChange keeps it from calling back into
// the half-destroyed button.
TBitBtn::~TBitBtn() { FGlyph->OnChange = nullptr; }

bool TBitBtn::InheritsFrom(const String& name) const
{
    return SameText(name, "TBitBtn") || TButton::InheritsFrom(name);
}

void TBitBtn::SetKind(TBitBtnKind Value)
{
    FKind = Value;
    // bkCustom leaves caption, modal result and the default and cancel flags as they are. Any
    // other kind sets all four: bkNo, for example, clears Default, sets Cancel, mrNo and the
    // caption "&No".
    if (Value == bkCustom)
        return;
    SetDefault(Value == bkOK || Value == bkYes);
    SetCancel(Value == bkCancel || Value == bkNo);
    SetModalResult(Kinds[Value].Result);
    SetCaption(Kinds[Value].Caption);
}

void TBitBtn::SetNumGlyphs(int Value)
{
    // Clamped to 1 to 4: 0 becomes 1, 6 becomes 4.
    FNumGlyphs = std::clamp(Value, 1, 4);
    GlyphChanged();
}

void TBitBtn::SetLayout(TButtonLayout Value)
{
    FLayout = Value;
    GlyphChanged();
}

void TBitBtn::SetMargin(int Value)
{
    // Anything below -1 becomes -1 (centred).
    FMargin = std::max(-1, Value);
    ContentChanged();
}

void TBitBtn::SetSpacing(int Value)
{
    FSpacing = std::max(-1, Value);
    ContentChanged();
}

void TBitBtn::ContentChanged()
{
    // The style keeps drawing the button; with a margin alone only the content moves
    // to it, and a button that places its content draws it itself.
    static_cast<QPushButton*>(Widget())->setStyleSheet(
            FMargin < 0 || PlacesItsContent()
                    ? QString()
                    : QStringLiteral("QPushButton { text-align: left; padding-left: %1px; }").arg(FMargin));
    Invalidate();
}

TRect TBitBtn::GlyphRect() const
{
    // The size is the icon size GlyphChanged set; without a glyph it is empty, the rectangle
    // collapses to the margin, and the caption starts there. With client height 25 and a 16-pixel
    // icon, top is 4 and the rectangle runs from (Margin, 4) to (Margin + 16, 20).
    const QSize size = FGlyph->Empty() ? QSize() : static_cast<QPushButton*>(Widget())->iconSize();
    const int top = (ClientHeight() - size.height()) / 2;
    return Rect(FMargin, top, FMargin + size.width(), top + size.height());
}

// The caption gets everything right of the glyph; paintEvent centres it in that room.
TRect TBitBtn::CaptionRect() const { return Rect(GlyphRect().Right, 0, ClientWidth(), ClientHeight()); }

void TBitBtn::EnabledChanged()
{
    TButton::EnabledChanged();
    // The icon is rebuilt so the enabled or disabled part shows.
    GlyphChanged();
}

void TBitBtn::GlyphChanged()
{
    auto* button = static_cast<QPushButton*>(Widget());
    if (FGlyph->Empty()) {
        button->setIcon(QIcon());
        return;
    }
    const QImage part = GlyphPart(*FGlyph, FNumGlyphs, Enabled());
    button->setIcon(QIcon(QPixmap::fromImage(part)));
    button->setIconSize(part.size());
    // Only blGlyphRight moves the icon, by reversing the widget's layout direction; the top and
    // bottom layouts show as blGlyphLeft.
    button->setLayoutDirection(FLayout == blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
}

void TBitBtn::Click()
{
    // A close button closes its parent form and then runs TWinControl's Click directly, skipping
    // TButton's, so no modal result is set.
    if (FKind == bkClose) {
        if (TCustomForm* form = ParentForm())
            form->Close();
        TWinControl::Click();
        return;
    }
    TButton::Click();
}

// ---------------------------------------------------------------- TSpeedButton

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>())
{
    FGlyph->OnChange = [this](TObject*) { Invalidate(); };
    SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() { FGlyph->OnChange = nullptr; }

bool TSpeedButton::InheritsFrom(const String& name) const
{
    return SameText(name, "TSpeedButton") || TGraphicControl::InheritsFrom(name);
}

void TSpeedButton::SetNumGlyphs(int Value)
{
    FNumGlyphs = std::clamp(Value, 1, 4);
    Invalidate();
}

void TSpeedButton::SetFlat(bool Value)
{
    FFlat = Value;
    Invalidate();
}

void TSpeedButton::SetMargin(int Value)
{
    FMargin = std::max(-1, Value);
    Invalidate();
}

void TSpeedButton::SetDown(bool Value)
{
    // A button without a group never stays down.
    if (FGroupIndex == 0)
        Value = false;
    if (Value == FDown)
        return;
    // Raising the last down button of its group is refused unless AllowAllUp is set.
    if (!Value && !FAllowAllUp) {
        // The last button down in a group stays down unless all may be up.
        bool otherDown = false;
        if (Parent()) {
            for (int i = 0; i < Parent()->ControlCount(); ++i) {
                auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
                otherDown = otherDown ||
                            (other && other != this && other->FGroupIndex == FGroupIndex && other->FDown);
            }
        }
        if (!otherDown)
            return;
    }
    FDown = Value;
    // Going down raises every other down button of the same group index on the same parent and
    // repaints each.
    if (Value && Parent()) {
        for (int i = 0; i < Parent()->ControlCount(); ++i) {
            auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
            if (other && other != this && other->FGroupIndex == FGroupIndex && other->FDown) {
                other->FDown = false;
                other->Invalidate();
            }
        }
    }
    Invalidate();
}

void TSpeedButton::Click()
{
    // Without AllowAllUp the argument is always true, so a click only ever presses a grouped
    // button down; with it, clicks toggle.
    if (FGroupIndex != 0)
        SetDown(!FDown || !FAllowAllUp);
    TGraphicControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && Enabled()) {
        // FPressed shows the button sunken while the left button is held; MouseUp clears it for
        // any mouse button.
        FPressed = true;
        Invalidate();
    }
    TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FPressed = false;
    Invalidate();
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TSpeedButton::Paint()
{
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    const bool sunken = FPressed || FDown;
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(client);
    // Raised frames are light top-left and dark bottom-right, swapped when sunken; a flat button
    // gets a frame only while sunken. Sunken content moves one pixel right and down.
    if (!FFlat || sunken) {
        canvas->Pen()->SetColor(sunken ? clBtnShadow : clBtnHighlight);
        canvas->MoveTo(client.Left, client.Bottom - 1);
        canvas->LineTo(client.Left, client.Top);
        canvas->LineTo(client.Right - 1, client.Top);
        canvas->Pen()->SetColor(sunken ? clBtnHighlight : cl3DDkShadow);
        canvas->LineTo(client.Right - 1, client.Bottom - 1);
        canvas->LineTo(client.Left, client.Bottom - 1);
    }
    const int offset = sunken ? 1 : 0;
    const bool centred = FMargin < 0;
    int textLeft = centred ? 4 : FMargin;
    if (!FGlyph->Empty()) {
        const int glyphWidth = FGlyph->Width() / std::max(1, FNumGlyphs);
        // With margin -1 the glyph is centred when there is no caption, else placed 4 pixels in: a
        // 23-pixel button with a 32-pixel strip of two parts has glyphWidth 16, so x = (23 - 16) /
        // 2 = 3. The caption starts 4 pixels past the glyph.
        const int x = !centred ? FMargin : Caption().empty() ? (client.Width() - glyphWidth) / 2 : 4;
        DrawGlyph(*canvas, *FGlyph, FNumGlyphs, Enabled(), x + offset,
                  (client.Height() - FGlyph->Height()) / 2 + offset);
        textLeft = x + glyphWidth + 4;
    }
    if (!Caption().empty()) {
        canvas->SetFont(Font());
        if (!Enabled())
            canvas->Font()->SetColor(clGrayText);
        canvas->Brush()->SetStyle(bsClear);
        TRect rect = Rect(textLeft + offset, offset, client.Right + offset, client.Bottom + offset);
        // The caption is centred only when there is neither glyph nor margin; otherwise it is
        // left-aligned from textLeft.
        canvas->DrawText(Caption(), rect,
                         (FGlyph->Empty() && centred ? DT_CENTER : DT_LEFT) | DT_VCENTER | DT_SINGLELINE);
    }
}
