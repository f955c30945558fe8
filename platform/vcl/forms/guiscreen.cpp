/*
 * Connects the component library's screen to Qt, answering screen, cursor and font questions from
 * the application's primary screen and Qt's override cursor. GuiScreen() swaps in a TGuiScreen the
 * first time the current screen is of another type. Forms, as friends, fill FActiveForm and
 * FActivated, which this code only reads. Every metric starts the Qt application first and falls
 * back to a fixed value when there is no primary screen.
 */
#include "platform/vcl/forms/guiscreen.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QWidget>

#include "platform/vcl/forms/forms.h"
#include "platform/vcl/graphics/fontlist.h"
#include "platform/vcl/qt/qapp.h"

TGuiScreen* GuiScreen()
{
    // Later calls find the installed screen and return it without replacing it.
    if (auto* screen = dynamic_cast<TGuiScreen*>(Screen()))
        return screen;
    SetScreen(std::make_unique<TGuiScreen>());
    return static_cast<TGuiScreen*>(Screen());
}

TWinControl* TGuiScreen::ActiveControl() const
{
    return FActiveForm ? FActiveForm->ActiveControl() : nullptr;
}

TCustomForm* TGuiScreen::LastActiveFormBut(const TCustomForm* Leaving) const
{
    // Walks from the latest activation back, so the newest form that qualifies wins.
    for (auto form = FActivated.rbegin(); form != FActivated.rend(); ++form) {
        // A form counts only when it is visible, enabled and its top-level window accepts input.
        if (*form != Leaving && (*form)->Visible() && (*form)->Enabled() &&
            (*form)->Widget()->window()->isEnabled())
            return *form;
    }
    return nullptr;
}

void TGuiScreen::SetCursor(TCursor Value)
{
    if (Value == FCursor)
        return;
    EnsureQApplication();
    // At most one override cursor is pushed at a time, because crDefault pushes none, so one
    // restore pops the previous one. For example, going from crHourGlass to crDefault restores
    // once and pushes nothing.
    if (FCursor != crDefault)
        QApplication::restoreOverrideCursor();
    FCursor = Value;
    if (Value == crHourGlass || Value == crSQLWait)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (Value != crDefault)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
}

int TGuiScreen::PixelsPerInch() const
{
    EnsureQApplication();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Logical DPI is truncated to an int. With no primary screen the library's default is used.
    return screen ? static_cast<int>(screen->logicalDotsPerInch()) : ScreenPixelsPerInch;
}

int TGuiScreen::Width() const
{
    EnsureQApplication();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

int TGuiScreen::Height() const
{
    EnsureQApplication();
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

TRect TGuiScreen::WorkAreaRect() const
{
    EnsureQApplication();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return TRect {};
    const QRect area = screen->availableGeometry();
    return Bounds(area.x(), area.y(), area.width(), area.height());
}

TStrings* TGuiScreen::Fonts()
{
    // Rebuilt on every call, so a font installed while the program runs shows up the next time.
    ListInstalledFonts(FFonts, false);
    return &FFonts;
}
