/*
 * Disables the visible, enabled top-level windows and remembers each one's focus widget, so that
 * Enable can turn them back on and return that focus.
 */
#include "platform/vcl/forms/disabledwindows.h"

#include <QApplication>

TDisabledWindows::TDisabledWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Windows that are already hidden or disabled are skipped, so Enable never turns on a
        // window it did not turn off.
        if (!window->isVisible() || !window->isEnabled())
            continue;
        if (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
            continue;
        FWindows.push_back({window, window->focusWidget()});
        window->setEnabled(false);
    }
}

void TDisabledWindows::Enable()
{
    for (const TDisabledWindow& disabled : FWindows) {
        // The QPointer is null once the window was destroyed during the run.
        if (!disabled.Window)
            continue;
        disabled.Window->setEnabled(true);
        QWidget* focus = disabled.Focus;
        // Focus returns only when the window has none now, the widget still belongs to it and it
        // is enabled.
        if (focus && !disabled.Window->focusWidget() && focus->window() == disabled.Window &&
            focus->isEnabled())
            focus->setFocus(Qt::OtherFocusReason);
    }
    // Cleared so that the destructor's call to Enable does nothing after an explicit one.
    FWindows.clear();
}
