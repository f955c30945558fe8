/*
 * A QLineEdit that can lay out and draw its text itself with QTextLayout, wrapped at its width or
 * broken at its line breaks. It then supplies its own caret blinking, selection painting, mouse
 * handling, line keys and an optional vertical scroll bar. When LaysOut() is false, painting and
 * the mouse go to QLineEdit. Otherwise every paint lays out the text again, brings the caret into
 * view unless the bar was moved, and syncs the bar through the shared pixel offsets FScrolledDown
 * and FScrolledRight. Paste, cut, Delete and masked keys go to the owning TEdit. Text that
 * FitsString rejects is refused with a beep, and TEdit::PaintOverWidget draws last.
 */
#include "platform/vcl/controls/lineeditwidget.h"

#include <algorithm>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QWheelEvent>
#include <QtMath>

#include "platform/vcl/controls/edits.h"
#include "platform/vcl/dialogs/dialogs.h"
#include "platform/vcl/forms/dispatch.h"
#include "platform/vcl/qt/qtext.h"

// FBar is a child of the edit, so Qt deletes it along with the edit.
TLineEditWidget::TLineEditWidget() : FBar(new QScrollBar(Qt::Vertical, this))
{
    // Any change may move every wrapped line, where the line edit repaints a strip.
    const auto repaint = [this] {
        // A text, caret or selection change hands scrolling back to the caret, even after the bar
        // was dragged.
        FUserScrolled = false;
        if (!LaysOut())
            return;
        // The caret shows at once after each change rather than waiting out the blink.
        RestartBlinking();
        update();
    };
    connect(this, &QLineEdit::textChanged, this, repaint);
    connect(this, &QLineEdit::cursorPositionChanged, this, repaint);
    connect(this, &QLineEdit::selectionChanged, this, repaint);
    // The bar scrolls the lines without moving the caret; the edit keeps the focus.
    FBar->setFocusPolicy(Qt::NoFocus);
    // Otherwise the bar would inherit the edit's I-beam cursor.
    FBar->setCursor(Qt::ArrowCursor);
    FBar->hide();
    // The bar's value is FScrolledDown in pixels. FUserScrolled stops painting from pulling the
    // view back to the caret. SyncBar blocks this signal, so only the user or the wheel reach it.
    connect(FBar, &QScrollBar::valueChanged, this, [this](int Value) {
        FScrolledDown = Value;
        FUserScrolled = true;
        update();
    });
}

void TLineEditWidget::SetWrapping(bool Value)
{
    FWrapping = Value;
    Relayout();
}

void TLineEditWidget::SetLines(bool MultiLine, bool Wrap)
{
    FMultiLine = MultiLine;
    FWrapLines = Wrap;
    // The bar is placed before the relayout, so TextArea already excludes it at the next paint.
    PlaceBar();
    Relayout();
}

void TLineEditWidget::SetVertScrollBar(bool Value)
{
    FWantsBar = Value;
    PlaceBar();
    Relayout();
}

int TLineEditWidget::TopLineStart() const
{
    // An edit drawn by QLineEdit shows a single line, so it reports 0.
    if (!LaysOut())
        return 0;
    QTextLayout layout;
    LayOut(layout, TextArea());
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (line.y() + line.height() / 2 >= FScrolledDown)
            return line.textStart();
    }
    return 0;
}

void TLineEditWidget::paintEvent(QPaintEvent* Event)
{
    if (LaysOut())
        PaintLaidOut();
    else
        QLineEdit::paintEvent(Event);
    // A control being destroyed has left the registry.
    auto* control = dynamic_cast<TEdit*>(TEventDispatch::ControlOf(this));
    if (!control)
        return;
    QPainter painter(this);
    // This painter is opened after the first one has finished, so the two never overlap on the
    // widget.
    control->PaintOverWidget(painter);
}

void TLineEditWidget::mousePressEvent(QMouseEvent* Event)
{
    // Beside a bar the edit takes the focus from a press on its lines only.
    if (ShowsBar() && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    if (!LaysOut())
        return QLineEdit::mousePressEvent(Event);
    // Other buttons leave the caret and selection as they are, so a right click keeps the
    // selection for the context menu.
    if (Event->button() != Qt::LeftButton)
        return;
    const int position = PositionAt(Event->position().toPoint());
    if (Event->modifiers() & Qt::ShiftModifier)
        SelectTo(position);
    else
        setCursorPosition(position);
}

void TLineEditWidget::mouseMoveEvent(QMouseEvent* Event)
{
    if (!LaysOut())
        return QLineEdit::mouseMoveEvent(Event);
    if (Event->buttons() & Qt::LeftButton)
        SelectTo(PositionAt(Event->position().toPoint()));
}

void TLineEditWidget::mouseDoubleClickEvent(QMouseEvent* Event)
{
    if (!LaysOut())
        return QLineEdit::mouseDoubleClickEvent(Event);
    if (Event->button() != Qt::LeftButton)
        return;
    // Selects the run of non-space characters around the click. For "ab cd", clicking at 4 selects
    // 3 to 5 ("cd"). A line separator counts as space, so the run stops at a line break.
    const QString text = LaidOutText();
    int start = PositionAt(Event->position().toPoint());
    int end = start;
    while (start > 0 && !text[start - 1].isSpace())
        --start;
    while (end < text.size() && !text[end].isSpace())
        ++end;
    setSelection(start, end - start);
}

void TLineEditWidget::keyPressEvent(QKeyEvent* Event)
{
    auto* control = dynamic_cast<TEdit*>(TEventDispatch::ControlOf(this));
    // Paste and Cut are tested before the mask, so a masked edit also sends them through TEdit.
    if (control && Event->matches(QKeySequence::Paste)) {
        Guarded(control, [control] { control->PasteFromClipboard(); });
    } else if (control && Event->matches(QKeySequence::Cut)) {
        Guarded(control, [control] { control->CutToClipboard(); });
    } else if (control && control->IsMasked()) {
        const Qt::KeyboardModifiers modifiers = Event->modifiers();
        // Starts true, so a key is not passed on to QLineEdit when MaskKey does not complete
        // inside Guarded.
        bool handled = true;
        Guarded(control, [&] {
            handled = control->MaskKey(Event->key(), modifiers & Qt::ShiftModifier,
                                       modifiers & (Qt::ControlModifier | Qt::AltModifier),
                                       FromQString(Event->text()));
        });
        if (!handled)
            QLineEdit::keyPressEvent(Event);
    } else if (!FMultiLine || !LineKey(Event)) {
        QLineEdit::keyPressEvent(Event);
    }
}

void TLineEditWidget::mouseReleaseEvent(QMouseEvent* Event)
{
    // QLineEdit pastes the selection clipboard on a middle-button release. A read-only edit pastes
    // nothing, so it is not checked.
    if (Event->button() == Qt::MiddleButton && !isReadOnly() &&
        !FitsString(QGuiApplication::clipboard()->text(QClipboard::Selection))) {
        MessageBeep();
        return Event->accept();
    }
    QLineEdit::mouseReleaseEvent(Event);
}

void TLineEditWidget::dropEvent(QDropEvent* Event)
{
    if (Event->mimeData()->hasText() && !FitsString(Event->mimeData()->text())) {
        MessageBeep();
        return Event->ignore();
    }
    QLineEdit::dropEvent(Event);
}

void TLineEditWidget::inputMethodEvent(QInputMethodEvent* Event)
{
    // A letter composed by an input method is refused as a typed one is: the program's
    // text would keep it as '?'.
    if (!FitsString(Event->commitString())) {
        MessageBeep();
        // An empty event ends the composition without committing anything.
        QInputMethodEvent cleared;
        return QLineEdit::inputMethodEvent(&cleared);
    }
    QLineEdit::inputMethodEvent(Event);
}

void TLineEditWidget::contextMenuEvent(QContextMenuEvent* Event)
{
    QMenu* menu = createStandardContextMenu();
    auto* control = dynamic_cast<TEdit*>(TEventDispatch::ControlOf(this));
    // The menu's actions by their text, the shortcut after a tab.
    const auto is = [](const QAction* Action, const QString& Text) {
        // Matches the actions by the same translated texts QLineEdit builds its menu from.
        return Action->text().section(QLatin1Char('\t'), 0, 0) == Text;
    };
    for (QAction* action : menu->actions()) {
        // Without a control, the standard menu is shown unchanged.
        if (!control)
            break;
        if (is(action, QLineEdit::tr("&Paste"))) {
            // Dropping QLineEdit's own connection leaves only the TEdit command, while the action
            // keeps its enabled state.
            action->disconnect();
            connect(action, &QAction::triggered, this,
                    [control] { Guarded(control, [control] { control->PasteFromClipboard(); }); });
        } else if (is(action, QLineEdit::tr("Cu&t"))) {
            action->disconnect();
            connect(action, &QAction::triggered, this,
                    [control] { Guarded(control, [control] { control->CutToClipboard(); }); });
        } else if (is(action, QLineEdit::tr("Delete"))) {
            action->disconnect();
            connect(action, &QAction::triggered, this,
                    [control] { Guarded(control, [control] { control->ClearSelection(); }); });
        }
    }
    // The menu deletes itself when closed, because popup returns at once.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(Event->globalPos());
}

void TLineEditWidget::resizeEvent(QResizeEvent* Event)
{
    QLineEdit::resizeEvent(Event);
    PlaceBar();
}

void TLineEditWidget::wheelEvent(QWheelEvent* Event)
{
    if (!ShowsBar())
        return QLineEdit::wheelEvent(Event);
    // The bar's valueChanged then sets the offset and FUserScrolled.
    QCoreApplication::sendEvent(FBar, Event);
}

void TLineEditWidget::focusInEvent(QFocusEvent* Event)
{
    QLineEdit::focusInEvent(Event);
    // Blinking runs only with focus, and RestartBlinking stops the timer when focus leaves.
    RestartBlinking();
}

void TLineEditWidget::focusOutEvent(QFocusEvent* Event)
{
    QLineEdit::focusOutEvent(Event);
    RestartBlinking();
}

void TLineEditWidget::timerEvent(QTimerEvent* Event)
{
    // Other timers, such as QLineEdit's own, go to the base class.
    if (Event->timerId() != FBlinking.timerId())
        return QLineEdit::timerEvent(Event);
    FCaretShown = !FCaretShown;
    update();
}

QRect TLineEditWidget::TextArea() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    QRect area =
            style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
    // The text ends one pixel left of the bar.
    if (ShowsBar())
        area.setRight(std::min(area.right(), FBar->x() - 1));
    return area;
}

void TLineEditWidget::PlaceBar()
{
    // With the bar shown, clicks do not focus the widget, so a click on the bar leaves focus where
    // it is. mousePressEvent takes the focus for clicks on the lines.
    setFocusPolicy(ShowsBar() ? Qt::TabFocus : Qt::StrongFocus);
    if (!ShowsBar())
        return FBar->hide();
    const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    // The bar sits inside the frame at the right edge, over the inner height, which is clamped at
    // 0 for a tiny widget.
    FBar->setGeometry(width() - frame - BarExtent(), frame, BarExtent(), std::max(0, height() - 2 * frame));
    FBar->show();
}

void TLineEditWidget::SyncBar(const QTextLayout& Layout, const QRect& Area)
{
    if (!ShowsBar())
        return;
    int height = 0;
    if (Layout.lineCount() > 0) {
        const QTextLine last = Layout.lineAt(Layout.lineCount() - 1);
        height = qCeil(last.y() + last.height());
    }
    // How far the lines can scroll. Five 16-pixel lines give a height of 80, so an area 50 high
    // allows 30.
    const int most = std::max(0, height - Area.height());
    // Clamped again when the text shrinks or the area grows.
    FScrolledDown = std::clamp(FScrolledDown, 0, most);
    // Keeps setRange and setValue from emitting valueChanged, which would set FUserScrolled.
    const QSignalBlocker quiet(FBar);
    FBar->setRange(0, most);
    FBar->setPageStep(std::max(1, Area.height()));
    FBar->setSingleStep(fontMetrics().height());
    FBar->setValue(FScrolledDown);
    FBar->setEnabled(most > 0);
}

void TLineEditWidget::Relayout()
{
    // Back to the top left. The next paint brings the caret into view.
    FUserScrolled = false;
    FScrolledDown = 0;
    FScrolledRight = 0;
    RestartBlinking();
    update();
}

QString TLineEditWidget::LaidOutText() const
{
    // Only multi-line text in normal echo mode shows its breaks. Password modes lay out the echo
    // characters instead.
    if (!FMultiLine || echoMode() != QLineEdit::Normal)
        return displayText();
    QString shown = text();
    // QTextLayout breaks lines at LineSeparator. One character replaces one, so positions still
    // match text().
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return shown;
}

void TLineEditWidget::LayOut(QTextLayout& Layout, const QRect& Area) const
{
    Layout.setText(LaidOutText());
    Layout.setFont(font());
    QTextOption option;
    // A word wider than the line breaks mid-word.
    option.setWrapMode(Wraps() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    Layout.setTextOption(option);
    qreal y = 0;
    Layout.beginLayout();
    for (QTextLine line = Layout.createLine(); line.isValid(); line = Layout.createLine()) {
        if (Wraps())
            line.setLineWidth(Area.width());
        else
            line.setNumColumns(static_cast<int>(Layout.text().size()));
        // Lines stack from y 0 with no spacing, and the scroll offsets count from there.
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    Layout.endLayout();
}

void TLineEditWidget::KeepCaretInView(const QTextLayout& Layout, const QRect& Area)
{
    const QTextLine line = Layout.lineForTextPosition(cursorPosition());
    if (!line.isValid())
        return;
    const int top = qFloor(line.y());
    const int bottom = qCeil(line.y() + line.height());
    // Scrolls up to the line's top, or down to its bottom. min keeps the top in view for a line
    // taller than the area. With an area 50 high and a line at 64 to 80, the offset becomes 30.
    if (top < FScrolledDown)
        FScrolledDown = top;
    else if (bottom > FScrolledDown + Area.height())
        FScrolledDown = std::min(top, bottom - Area.height());
    // Wrapped text never scrolls sideways.
    if (Wraps()) {
        FScrolledRight = 0;
        return;
    }
    const int x = qRound(line.cursorToX(cursorPosition()));
    // With an area 100 wide, a caret at x 130 and an offset of 0, the offset becomes 31 and the
    // caret sits at column 99.
    if (x < FScrolledRight)
        FScrolledRight = x;
    else if (x >= FScrolledRight + Area.width())
        FScrolledRight = x - Area.width() + 1;
}

bool TLineEditWidget::LineKey(QKeyEvent* Event)
{
    const bool shift = Event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = Event->modifiers() & Qt::ControlModifier;
    switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Returns true even when read-only, so QLineEdit never sees Enter.
        if (!isReadOnly())
            insert(QStringLiteral("\n"));
        return true;
    case Qt::Key_Up:
    // The caret keeps its x on the target line.
    case Qt::Key_Down: MoveTo(LinePosition(Event->key() == Qt::Key_Up ? -1 : 1), shift); return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // Counts whole lines of the font in the area, at least 1. An area 50 high with 16-pixel
        // lines gives 3.
        const int page = std::max(1, TextArea().height() / fontMetrics().height());
        MoveTo(LinePosition(Event->key() == Qt::Key_PageUp ? -page : page), shift);
        return true;
    }
    case Qt::Key_Home:
    case Qt::Key_End: {
        const bool end = Event->key() == Qt::Key_End;
        MoveTo(ctrl ? (end ? static_cast<int>(text().size()) : 0) : LineEnd(end), shift);
        return true;
    }
    default: return false;
    }
}

QTextLine TLineEditWidget::CaretLine(QTextLayout& Layout) const
{
    LayOut(Layout, TextArea());
    return Layout.lineForTextPosition(cursorPosition());
}

int TLineEditWidget::LinePosition(int Lines) const
{
    QTextLayout layout;
    const QTextLine line = CaretLine(layout);
    if (!line.isValid())
        return cursorPosition();
    const int target = line.lineNumber() + Lines;
    // Moving past the first or last line goes to the start or end of the text.
    if (target < 0)
        return 0;
    if (target >= layout.lineCount())
        return static_cast<int>(text().size());
    return layout.lineAt(target).xToCursor(line.cursorToX(cursorPosition()));
}

int TLineEditWidget::LineEnd(bool End) const
{
    QTextLayout layout;
    const QTextLine line = CaretLine(layout);
    if (!line.isValid())
        return cursorPosition();
    if (!End)
        return line.textStart();
    int end = line.textStart() + line.textLength();
    const QString shown = layout.text();
    // End stops before a line separator, and in wrapped text before the space the line broke at,
    // unless that space is the text's last character. When "ab cd" wraps after "ab ", End on the
    // first line gives 2, not 3, so the caret stays on that line.
    while (end > line.textStart() && (shown[end - 1] == QChar::LineSeparator ||
                                      (Wraps() && shown[end - 1].isSpace() && end < shown.size())))
        --end;
    return end;
}

void TLineEditWidget::MoveTo(int Position, bool Select)
{
    if (Select)
        SelectTo(Position);
    else
        setCursorPosition(Position);
}

void TLineEditWidget::PaintLaidOut()
{
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    // Draws the frame and background as QLineEdit does, then draws the text itself.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect area = TextArea();
    QTextLayout layout;
    LayOut(layout, area);
    if (!FUserScrolled)
        KeepCaretInView(layout, area);
    // Runs after KeepCaretInView, so the bar shows the offset just set, clamped.
    SyncBar(layout, area);
    // Keeps scrolled lines off the frame and the bar.
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setPen(palette().color(QPalette::Text));
    QList<QTextLayout::FormatRange> selections;
    if (hasSelectedText()) {
        QTextLayout::FormatRange selection;
        selection.start = selectionStart();
        selection.length = selectionLength();
        selection.format.setBackground(palette().brush(QPalette::Highlight));
        selection.format.setForeground(palette().brush(QPalette::HighlightedText));
        selections.append(selection);
    }
    // Shifted by both scroll offsets.
    const QPointF origin(area.left() - FScrolledRight, area.top() - FScrolledDown);
    layout.draw(&painter, origin, selections);
    // Drawn only in the shown half of the blink, with focus, and in an edit that is not read-only.
    if (FCaretShown && hasFocus() && !isReadOnly()) {
        layout.drawCursor(&painter, origin, cursorPosition(),
                          style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
    }
}

int TLineEditWidget::PositionAt(const QPoint& Point) const
{
    const QRect area = TextArea();
    QTextLayout layout;
    LayOut(layout, area);
    if (layout.lineCount() == 0)
        return 0;
    const qreal y = Point.y() - area.top() + FScrolledDown;
    const qreal x = Point.x() - area.left() + FScrolledRight;
    // A point below every line falls into the last line, and a point above the first falls into
    // the first.
    QTextLine line = layout.lineAt(layout.lineCount() - 1);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine candidate = layout.lineAt(i);
        if (y < candidate.y() + candidate.height()) {
            line = candidate;
            break;
        }
    }
    return line.xToCursor(x);
}

void TLineEditWidget::SelectTo(int Position)
{
    // The anchor is the selection's end away from the caret. With 2 to 6 selected and the caret at
    // 6, SelectTo(4) selects from 2 with length 2. A negative length selects backwards, leaving
    // the caret at Position.
    const int anchor = !hasSelectedText()                     ? cursorPosition()
                       : cursorPosition() == selectionStart() ? selectionEnd()
                                                              : selectionStart();
    if (Position == anchor)
        setCursorPosition(Position);
    else
        setSelection(anchor, Position - anchor);
}

void TLineEditWidget::RestartBlinking()
{
    FCaretShown = true;
    // The flash time is a full on and off cycle, so the caret toggles every half. A time of 0
    // stops blinking and leaves the caret shown.
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (LaysOut() && hasFocus() && flashTime > 0)
        FBlinking.start(flashTime / 2, this);
    else
        FBlinking.stop();
}
