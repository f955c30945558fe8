/*
 * Reads and writes the Qt application clipboard's text, converting between String and QString.
 */
#include "platform/vcl/forms/clipbrd.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/vcl/qt/qtext.h"

String TClipboard::AsText() const { return FromQString(QGuiApplication::clipboard()->text()); }

bool TClipboard::TextFits() const { return FitsString(QGuiApplication::clipboard()->text()); }

void TClipboard::SetAsText(const String& Value) { QGuiApplication::clipboard()->setText(ToQString(Value)); }

TClipboard* Clipboard()
{
    // One instance, created on the first call and shared by all later calls.
    static TClipboard clipboard;
    return &clipboard;
}
