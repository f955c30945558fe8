/*
 * Puts the VCL edit's API over a TLineEditWidget, a QLineEdit that may show several lines. In
 * multi-line mode the widget holds LF where the text keeps CR LF, so GetText and WidgetTextOf
 * convert the text and TextPosition and WidgetPosition convert caret and selection offsets. With a
 * TEditMask set, the widget shows the mask's literals and blank places: typing, deleting, cutting
 * and pasting go through MaskKey, TypeMasked, InsertMasked and BlankShown, which rewrite
 * characters in place by selecting and inserting, so each change is one undo step. See-through
 * mode makes the palette transparent and is reapplied after every font or colour change.
 */
#include "platform/vcl/controls/edits.h"

#include <algorithm>

#include <QPainter>
#include <QSignalBlocker>

#include "platform/rtl/strutils.h"
#include "platform/vcl/controls/lineeditwidget.h"
#include "platform/vcl/dialogs/dialogs.h"
#include "platform/vcl/forms/clipbrd.h"
#include "platform/vcl/forms/dispatch.h"
#include "platform/vcl/graphics/controlcanvas.h"
#include "platform/vcl/qt/qapp.h"
#include "platform/vcl/qt/qtext.h"

namespace {

QLineEdit* LineEdit(const TControl* Control) { return static_cast<QLineEdit*>(Control->Widget()); }

TLineEditWidget* LineEditWidget(const TControl* Control)
{
    return static_cast<TLineEditWidget*>(Control->Widget());
}

}  // namespace

TEdit::TEdit(TComponent* AOwner) : TCustomEdit(AOwner, MakeWidget<TLineEditWidget>())
{
    // Every widget text change, from the user or from setText, reaches WidgetTextChanged through
    // Guarded. New edits are 121 by 21 pixels.
    QObject::connect(LineEdit(this), &QLineEdit::textChanged,
                     [this] { Guarded(this, [this] { WidgetTextChanged(); }); });
    SetBounds(0, 0, 121, 21);
}

bool TEdit::InheritsFrom(const String& name) const
{
    return SameText(name, "TEdit") || TCustomEdit::InheritsFrom(name);
}

// A text that holds lines keeps CR LF between them; its widget keeps LF. A masked edit's
// widget shows the mask's literals and empty places.
String TEdit::GetText() const
{
    QString text = LineEdit(this)->text();
    // A masked edit returns the mask's TextOf the shown text; a multi-line one has each LF turned
    // back into CR LF.
    if (IsMasked())
        return FMask->TextOf(FromQString(text));
    if (MultiLine())
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return FromQString(text);
}

QString TEdit::WidgetTextOf(const String& Value) const
{
    // The inverse of GetText: a mask formats the value, and multi-line mode drops every CR, so CR
    // LF becomes LF.
    if (IsMasked())
        return ToQString(FMask->Format(Value));
    QString text = ToQString(Value);
    if (MultiLine())
        text.remove(QLatin1Char('\r'));
    return text;
}

bool TEdit::IsMasked() const { return FMask && !FMask->Empty(); }

void TEdit::SetEditMask(const String& Value)
{
    if (Value == FEditMask)
        return;
    // The text is read through the old mask before FMask is replaced, then formatted by the new
    // one; the Modified flag is carried over, the caret goes to 0, and the length limit follows
    // the new mask.
    const String text = GetText();
    const bool modified = Modified();
    FEditMask = Value;
    FMask = std::make_unique<TEditMask>(Value);
    ApplyMaxLength();
    QLineEdit* edit = LineEdit(this);
    edit->setText(WidgetTextOf(text));
    edit->setModified(modified);
    edit->setCursorPosition(0);
}

void TEdit::SetSeeThrough(bool Value)
{
    if (Value == FSeeThrough)
        return;
    FSeeThrough = Value;
    // Back to the edit's own colours, or through them.
    TCustomEdit::ColorChanged();
    TCustomEdit::FontChanged();
    ApplySeeThrough();
}

void TEdit::ApplySeeThrough()
{
    if (!FSeeThrough)
        return;
    QWidget* widget = Widget();
    QPalette palette = widget->palette();
    // Base, Window and Text become transparent in the active, inactive and disabled groups alike.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Text})
            palette.setColor(group, role, Qt::transparent);
    widget->setPalette(palette);
    widget->update();
}

void TEdit::FontChanged()
{
    // The base handlers reset the palette, so see-through has to be laid over it again.
    TCustomEdit::FontChanged();
    ApplySeeThrough();
}

void TEdit::ColorChanged()
{
    TCustomEdit::ColorChanged();
    ApplySeeThrough();
}

// The shown text, with the mask's literals and blanks, unlike GetText.
String TEdit::EditText() const { return FromQString(LineEdit(this)->text()); }

void TEdit::ValidateEdit()
{
    // Only masked edits the user has changed are checked against the mask.
    if (IsMasked() && Modified())
        FMask->Validate(EditText());
}

// Puts Shown over the widget's text from Position on, as one step Ctrl+Z takes back.
void TEdit::OverwriteShown(int Position, const String& Shown)
{
    QLineEdit* edit = LineEdit(this);
    // Selecting Shown.size() characters and inserting Shown over them keeps the length, so the
    // rest of the text keeps its places; Position plus that size must lie within the text.
    edit->setSelection(Position, static_cast<int>(Shown.size()));
    edit->insert(ToQString(Shown));
}

void TEdit::BlankPlaces(String& Shown, int Start, int End) const
{
    // Only non-literal places in [Start, End) take the mask's blank; the indexes must lie within
    // Shown.
    for (int i = Start; i < End; ++i)
        if (!FMask->IsLiteral(i))
            Shown[static_cast<size_t>(i)] = FMask->Blank();
}

// Empties the mask's places from Start to End, keeping its literals.
void TEdit::BlankShown(int Start, int End)
{
    String shown = EditText();
    BlankPlaces(shown, Start, End);
    OverwriteShown(Start, shown.substr(static_cast<size_t>(Start), static_cast<size_t>(End - Start)));
}

int TEdit::MaskedPlace(const String& Shown, int Position, char& C) const
{
    // A literal typed where that same literal stands resolves to its own position; any other
    // character goes to the place NextPlace gives from Position, if the mask accepts it there,
    // else -1.
    if (Position < FMask->Size() && FMask->IsLiteral(Position) && Shown[static_cast<size_t>(Position)] == C)
        return Position;
    const int place = FMask->NextPlace(Position);
    return place >= 0 && FMask->Accepts(place, C) ? place : -1;
}

bool TEdit::TypeMasked(char C)
{
    QLineEdit* edit = LineEdit(this);
    // A selection is blanked first and typing starts at its start.
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    if (edit->hasSelectedText())
        BlankShown(start, edit->selectionEnd());
    const int place = MaskedPlace(EditText(), start, C);
    // A refused character leaves the caret at the start and returns false, which MaskKey turns
    // into a beep.
    if (place < 0) {
        edit->setCursorPosition(start);
        return false;
    }
    // A literal typed where it stands just steps over it.
    if (FMask->IsLiteral(place)) {
        edit->setCursorPosition(place + 1);
        return true;
    }
    OverwriteShown(place, String(1, C));
    const int next = FMask->NextPlace(place + 1);
    // After a character is written the caret jumps to the next editable place, or to the end of
    // the mask when none is left.
    edit->setCursorPosition(next < 0 ? FMask->Size() : next);
    return true;
}

bool TEdit::InsertMasked(const String& Value)
{
    QLineEdit* edit = LineEdit(this);
    const bool selected = edit->hasSelectedText();
    const int start = selected ? edit->selectionStart() : edit->cursorPosition();
    const int end = selected ? edit->selectionEnd() : start;
    // The work is done on a copy of the shown text and written back in one overwrite. Refused
    // characters are skipped and the rest still placed.
    String shown = EditText();
    BlankPlaces(shown, start, end);
    int position = start;
    bool refused = false;
    for (char c : Value) {
        const int place = MaskedPlace(shown, position, c);
        if (place < 0) {
            refused = true;
            continue;
        }
        shown[static_cast<size_t>(place)] = c;
        position = place + 1;
    }
    // The overwrite spans to the farther of the selection's end and the last placed character:
    // with places 2 to 5 selected and "7" pasted at 2, it writes 2 to 5, so the blanked places 3
    // and 4 are written too.
    const int changedEnd = std::max(end, position);
    if (changedEnd > start)
        OverwriteShown(start,
                       shown.substr(static_cast<size_t>(start), static_cast<size_t>(changedEnd - start)));
    edit->setCursorPosition(position);
    return !refused;
}

void TEdit::SetSelText(const String& Value)
{
    if (!IsMasked())
        return TCustomEdit::SetSelText(Value);
    // A program setting SelText leaves Modified as it was.
    const bool modified = Modified();
    InsertMasked(Value);
    SetModified(modified);
}

bool TEdit::MaskKey(int Key, bool Shift, bool Command, const String& Typed)
{
    QLineEdit* edit = LineEdit(this);
    const bool selected = edit->hasSelectedText();
    switch (Key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete: {
        // Backspace and Delete are always consumed; read-only or with Shift they change nothing.
        if (edit->isReadOnly() || Shift)
            return true;
        const bool back = Key == Qt::Key_Backspace;
        int start = selected ? edit->selectionStart() : edit->cursorPosition();
        int end = selected ? edit->selectionEnd() : start;
        // Without a selection the previous place (Backspace) or the next one (Delete) is blanked;
        // Backspace leaves the caret on it, Delete after it.
        if (!selected) {
            const int place = back ? FMask->PreviousPlace(start) : FMask->NextPlace(start);
            if (place < 0)
                return true;
            start = place;
            end = place + 1;
        }
        BlankShown(start, end);
        edit->setCursorPosition(back || selected ? start : end);
        return true;
    }
    default:
        // Command combinations, empty input and control characters below 32 fall through to
        // default handling (false).
        if (Command || Typed.empty() || static_cast<unsigned char>(Typed[0]) < 32)
            return false;
        if (!edit->isReadOnly() && !TypeMasked(Typed[0]))
            MessageBeep();
        return true;
    }
}

int TEdit::TextPosition(int WidgetPosition) const
{
    if (!MultiLine())
        return WidgetPosition;
    // Adds one for each LF before the widget position: in "ab\ncd" widget position 4 (the d)
    // becomes 5 in "ab\r\ncd".
    return WidgetPosition +
           static_cast<int>(LineEdit(this)->text().left(WidgetPosition).count(QLatin1Char('\n')));
}

int TEdit::WidgetPosition(int TextPosition) const
{
    if (!MultiLine())
        return TextPosition;
    // Subtracts the CRs among the first TextPosition characters of the text: 5 in "ab\r\ncd"
    // becomes 4. A negative position counts no CRs.
    const String text = GetText().substr(0, static_cast<size_t>(std::max(0, TextPosition)));
    return TextPosition - static_cast<int>(std::count(text.begin(), text.end(), '\r'));
}

void TEdit::SetTextValue(const String& Value)
{
    // Compared as shown: texts a mask shows alike are the same.
    const QString shown = WidgetTextOf(ApplyCharCase(Value));
    // Comparing as shown avoids a setText, and its OnChange, for values the mask or char case show
    // alike.
    if (shown == LineEdit(this)->text())
        return;
    LineEdit(this)->setText(shown);  // fires OnChange and clears Modified
    // Lines set by the program show from the first.
    if (MultiLine())
        LineEdit(this)->setCursorPosition(0);
}

void TEdit::ReplaceWidgetText(const String& Value)
{
    QLineEdit* edit = LineEdit(this);
    // setText would move the caret and clear Modified, so both are kept across it.
    const int caret = edit->cursorPosition();
    const bool modified = edit->isModified();
    edit->setText(WidgetTextOf(Value));
    edit->setModified(modified);
    edit->setCursorPosition(caret);
}

void TEdit::ReplaceText(const String& Value)
{
    QLineEdit* edit = LineEdit(this);
    const String text = ApplyCharCase(Value);
    // Select-all then insert or delete makes the change an edit Ctrl+Z can undo, which setText
    // would not. An empty masked text is inserted as the formatted mask, keeping literals and
    // blanks.
    if (text == GetText())
        return;
    edit->selectAll();
    if (text.empty() && !IsMasked())
        edit->del();
    else
        edit->insert(WidgetTextOf(text));
}

void TEdit::PasteFromClipboard()
{
    // A clipboard whose TextFits is false gives a beep and no paste.
    if (!Clipboard()->TextFits())
        return MessageBeep();
    WMPaste();
}

void TEdit::WMPaste()
{
    QLineEdit* edit = LineEdit(this);
    // Only a plain single-line edit uses the widget's own paste; multi-line pastes have CR LF
    // turned into LF, and masked ones are placed character by character, with a beep if any is
    // refused.
    if (!MultiLine() && !IsMasked())
        return edit->paste();
    if (edit->isReadOnly())
        return;
    const String pasted = Clipboard()->AsText();
    if (!IsMasked())
        return edit->insert(WidgetTextOf(pasted));
    if (!InsertMasked(pasted))
        MessageBeep();
}

void TEdit::WMCut()
{
    QLineEdit* edit = LineEdit(this);
    // A masked cut copies the selection, then blanks its places rather than removing them, so
    // literals and length stay.
    if (!IsMasked())
        return edit->cut();
    if (!edit->hasSelectedText())
        return;
    edit->copy();
    if (!edit->isReadOnly())
        BlankShown(edit->selectionStart(), edit->selectionEnd());
}

void TEdit::CopyToClipboard() { LineEdit(this)->copy(); }

void TEdit::Undo()
{
    // A read-only edit never undoes.
    if (!ReadOnly())
        LineEdit(this)->undo();
}

bool TEdit::CanUndo() const { return LineEdit(this)->isUndoAvailable(); }

void TEdit::WMClear()
{
    QLineEdit* edit = LineEdit(this);
    if (edit->isReadOnly() || !edit->hasSelectedText())
        return;
    // A masked edit blanks the selected places rather than removing characters.
    if (IsMasked())
        return BlankShown(edit->selectionStart(), edit->selectionEnd());
    edit->del();
}

bool TEdit::ExecuteAction(TBasicAction* Action)
{
    // An action that does not handle this edit is left to others (false); true reports it done.
    if (!Action->HandlesTarget(this))
        return false;
    Action->ExecuteTarget(this);
    return true;
}

bool TEdit::UpdateAction(TBasicAction* Action)
{
    if (!Action->HandlesTarget(this))
        return false;
    Action->UpdateTarget(this);
    return true;
}

// Draws nothing; PaintOverWidget calls it with a canvas over the text area.
void TEdit::PaintOver(TCanvas*, const TRect&) { }

void TEdit::PaintOverWidget(QPainter& Painter)
{
    QLineEdit* edit = LineEdit(this);
    // The client area is the widget less its frame on each side and the scroll bar's width: width
    // 121 with frame 2 and no bar gives 117. The painter is moved inside the frame and clipped to
    // that area.
    const int frame =
            edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
    const int bar = LineEditWidget(this)->BarWidth();
    const TRect client =
            Rect(0, 0, std::max(0, edit->width() - 2 * frame - bar), std::max(0, edit->height() - 2 * frame));
    Painter.translate(frame, frame);
    Painter.setClipRect(0, 0, client.Right, client.Bottom);
    TControlCanvas canvas;
    canvas.BeginPaint(&Painter);
    Guarded(this, [&] { PaintOver(&canvas, client); });
    canvas.EndPaint();
}

// The mask sets the length of a masked edit's text.
void TEdit::ApplyMaxLength()
{
    // A mask sets its own length, so only unmasked edits with a positive MaxLength are limited;
    // otherwise QLineEdit's default of 32767 applies.
    LineEdit(this)->setMaxLength(MaxLength() > 0 && !IsMasked() ? MaxLength() : 32767);
}

void TEdit::ApplyReadOnly() { LineEdit(this)->setReadOnly(ReadOnly()); }

void TEdit::SetBorderStyle(TBorderStyle Value)
{
    FBorderStyle = Value;
    LineEdit(this)->setFrame(Value != bsNone);
}

void TEdit::SetPasswordChar(char Value)
{
    FPasswordChar = Value;
    // Any nonzero character turns on the style's password echo, which shows the style's own
    // character, not this one.
    LineEdit(this)->setEchoMode(Value ? QLineEdit::Password : QLineEdit::Normal);
}

TRect TEdit::TextMargins() const
{
    const QMargins margins = LineEdit(this)->textMargins();
    return Rect(margins.left(), margins.top(), margins.right(), margins.bottom());
}

bool TEdit::BorderVisible() const { return LineEdit(this)->hasFrame(); }

void TEdit::SetBorderVisible(bool Value) { LineEdit(this)->setFrame(Value); }

void TEdit::SetTextMargins(const TRect& Margins)
{
    LineEdit(this)->setTextMargins(Margins.Left, Margins.Top, Margins.Right, Margins.Bottom);
}

bool TEdit::WordWrap() const { return LineEditWidget(this)->Wrapping(); }

bool TEdit::MultiLine() const { return LineEditWidget(this)->MultiLine(); }

bool TEdit::WrapsLines() const { return LineEditWidget(this)->WrapsLines(); }

bool TEdit::VertScrollBar() const { return LineEditWidget(this)->WantsVertScrollBar(); }

void TEdit::SetVertScrollBar(bool Value) { LineEditWidget(this)->SetVertScrollBar(Value); }

int TEdit::ClientWidth() const
{
    // The scroll bar's width is not counted as client width.
    return std::max(0, TCustomEdit::ClientWidth() - LineEditWidget(this)->BarWidth());
}

int TEdit::TopLineStart() const { return TextPosition(LineEditWidget(this)->TopLineStart()); }

int TEdit::LineHeight() const { return LineEdit(this)->fontMetrics().height(); }

void TEdit::SetMultiLine(bool MultiLine, bool Wrap)
{
    if (MultiLine == this->MultiLine() && Wrap == WrapsLines())
        return;
    // Text, selection and Modified are read in text positions before the mode changes, because
    // afterwards the widget holds the text with different line breaks. The signal blocker keeps
    // this setText from reaching OnChange, and the selection is converted back under the new mode.
    const String text = GetText();
    const int start = SelStart();
    const int length = SelLength();
    const bool modified = Modified();
    LineEditWidget(this)->SetLines(MultiLine, Wrap);
    // The same text, with its line breaks kept as the new mode keeps them.
    QLineEdit* edit = LineEdit(this);
    const QSignalBlocker quiet(edit);
    edit->setText(WidgetTextOf(text));
    edit->setModified(modified);
    SetSelStart(start);
    SetSelLength(length);
}

void TEdit::SetWordWrap(bool Value) { LineEditWidget(this)->SetWrapping(Value); }

bool TEdit::Modified() const { return LineEdit(this)->isModified(); }

void TEdit::SetModified(bool Value) { LineEdit(this)->setModified(Value); }

int TEdit::SelStart() const
{
    const QLineEdit* edit = LineEdit(this);
    // The selection's start, or the caret without one, counted in text positions.
    return TextPosition(edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition());
}

void TEdit::SetSelStart(int Value) { LineEdit(this)->setCursorPosition(WidgetPosition(Value)); }

int TEdit::SelLength() const
{
    const QLineEdit* edit = LineEdit(this);
    if (!edit->hasSelectedText())
        return 0;
    // Both ends are converted, so a CR LF inside the selection counts as two.
    return TextPosition(edit->selectionEnd()) - TextPosition(edit->selectionStart());
}

void TEdit::SetSelLength(int Value)
{
    QLineEdit* edit = LineEdit(this);
    const int start = SelStart();
    // The start stays where it is; a length of 0 or less collapses the selection to a caret there,
    // and a longer one has both ends converted to widget positions.
    if (Value <= 0)
        edit->setCursorPosition(WidgetPosition(start));
    else
        edit->setSelection(WidgetPosition(start), WidgetPosition(start + Value) - WidgetPosition(start));
}
