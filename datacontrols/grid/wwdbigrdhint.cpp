// Cell hints of the data-aware grid: the whole text of a cell too narrow or too short
// for it, shown while the mouse stays over the cell.

#include <algorithm>

#include "datacontrols/grid/wwdbigrd.h"
#include "datacontrols/grid/wwgridhintwindow.h"
#include "platform/db/field.h"
#include "platform/rtl/strutils.h"
#include "platform/vcl/forms/application.h"
#include "platform/vcl/forms/guiscreen.h"
#include "platform/vcl/forms/timer.h"

namespace {

// Tick period in milliseconds. CellHintTick divides the application's hint-hide pause by it to get
// a tick count: a 2500 ms pause gives 10 ticks, which MinimumHintTicks then raises to 16.
constexpr unsigned HintTickInterval = 250;
// The fewest ticks a hint stays for while the mouse rests over it.
constexpr int MinimumHintTicks = 16;

}  // namespace

bool TdwGridHintWindow::InheritsFrom(const String& name) const
{
    // The class name is compared without regard to case, and the base hint window's chain is asked
    // for any other name.
    return SameText(name, "TdwGridHintWindow") || THintWindow::InheritsFrom(name);
}

void TdwGridHintWindow::Paint()
{
    TCanvas* canvas = Canvas();
    TRect rect = ClientRect();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->Pen()->SetColor(clBlack);
    canvas->Rectangle(rect);
    canvas->SetFont(Font());
    canvas->Brush()->SetStyle(bsClear);
    // Text sits two pixels inside the border on each side. UpdateCellHint adds 8 to the width and
    // 4 to the height to make room for this margin and the border.
    rect = Rect(rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2);
    // Any alignment other than right or centre, left justify included, draws from the left.
    const unsigned align = FAlignment == taRightJustify ? DT_RIGHT
                           : FAlignment == taCenter     ? DT_CENTER
                                                        : DT_LEFT;
    // DT_NOPREFIX draws an ampersand in the cell text as itself, not as an accelerator underline.
    canvas->DrawText(Caption(), rect, align | DT_NOPREFIX | (FWordWrap ? DT_WORDBREAK : 0u));
}

bool TdwCustomDBGrid::CellHintShowing() const { return FHintWindow && FHintWindow->Visible(); }

void TdwCustomDBGrid::HideHintWindow()
{
    // Resetting to -1 means that after a tick hides the hint, the next mouse move over the same
    // cell no longer matches and the hint is shown again.
    FHintCol = -1;
    FHintRow = -1;
    // The timer stays for the next hint: this may run inside its own tick.
    if (FHintTimer)
        FHintTimer->SetEnabled(false);
    // The window is freed, not just hidden. A null FHintWindow is what CellHintShowing tests.
    if (FHintWindow) {
        FHintWindow->Free();
        FHintWindow = nullptr;
    }
}

TdwGridHintWindow* TdwCustomDBGrid::CreateHintWindow()
{
    auto* window = new TdwGridHintWindow(this);
    window->SetColor(clInfoBk);
    window->Font()->Assign(Font());
    window->Font()->SetColor(clInfoText);
    return window;
}

void TdwCustomDBGrid::DoCreateHintWindow(TdwGridHintWindow* HintWindow, TField* AField, const TRect& R,
                                         bool& WordWrap, int& MaxWidth, int& MaxHeight, bool& DoDefault)
{
    // The handler may change the wrap flag and the limits, or clear DoDefault to take over sizing.
    // With no handler, the values pass through unchanged.
    if (OnCreateHintWindow)
        OnCreateHintWindow(this, HintWindow, AField, R, WordWrap, MaxWidth, MaxHeight, DoDefault);
}

void TdwCustomDBGrid::UpdateCellHint(int X, int Y)
{
    // The screen position is stored even when cell hints are off. CellHintTick reads the last
    // position stored here.
    FMouseScreenPos = ClientToScreen(Point(X, Y));
    if (!FOptions.Contains(dgShowCellHint))
        return;
    int col = -1;
    int row = -1;
    // A point outside every cell maps to (-1,-1), so moving off the cells counts as a new cell and
    // hides the hint.
    if (!CellAt(X, Y, col, row))
        col = row = -1;
    if (col == FHintCol && row == FHintRow)
        return;
    HideHintWindow();
    // The cell is recorded before the checks below, so moving within a cell that needs no hint
    // does not measure it again on each move.
    FHintCol = col;
    FHintRow = row;
    // With one indicator column and one title row, grid cell (3,2) maps to field 2 and buffered
    // record 1.
    const int dataCol = col - FIndicatorCols;
    const int dataRow = row - FTitleRows;
    TField* field = GetFields(dataCol);
    // No hint over the cell being edited, nor anywhere while a cell control shows.
    if (!field || dataRow < 0 || dataRow >= FDataLink.RecordCount() || !FDataLink.Active() ||
        (EditorMode() && col == FCol && row == FRow) || CellControlShowing())
        return;
    if (field->IsBlob() && field->DataType() != ftMemo)
        return;
    // CellText reads the active record, so the link is pointed at the hovered row's buffer and the
    // previous record is restored right after.
    const int active = FDataLink.ActiveRecord();
    FDataLink.SetActiveRecord(dataRow);
    const String text = CellText(field);
    FDataLink.SetActiveRecord(active);

    // Measured as the cell paints it: within the cell less its margins, wrapped with dgWordWrap.
    const TRect cell = CellRect(col, row);
    const int cellWidth = cell.Right - cell.Left;
    const int cellHeight = cell.Bottom - cell.Top;
    const unsigned wrap = FOptions.Contains(dgWordWrap) ? DT_WORDBREAK : 0u;
    Canvas()->SetFont(Font());
    // The width limit takes 4 pixels of margins off the cell. With DT_CALCRECT, DrawText sets
    // Right and Bottom to the text's extent.
    TRect measured = Rect(0, 0, cellWidth - 4, 0);
    Canvas()->DrawText(text, measured, DT_CALCRECT | DT_NOPREFIX | wrap);
    // In an 80 by 20 cell, text measuring 70 by 16 fits and gets no hint; text 79 wide fails the
    // width test and gets one.
    if (measured.Right < cellWidth - 1 && measured.Bottom <= cellHeight)
        return;

    FHintWindow = CreateHintWindow();
    FHintWindow->SetField(field);
    FHintTicks = 0;
    // The timer is created once and kept. HideHintWindow only disables it.
    if (!FHintTimer) {
        FHintTimer = new TTimer(this);
        FHintTimer->SetInterval(HintTickInterval);
        FHintTimer->OnTimer = [this](TObject*) { CellHintTick(); };
    }
    FHintTimer->SetEnabled(true);
    const TPoint topLeft = ClientToScreen(Point(cell.Left, cell.Top));
    // FHintCellRect is in screen coordinates, like FMouseScreenPos, so each tick compares them
    // without converting.
    FHintCellRect = Rect(topLeft.X, topLeft.Y, topLeft.X + cellWidth, topLeft.Y + cellHeight);
    FHintWindow->SetAlignment(field->Alignment());
    bool wordWrap = true;
    int maxWidth = GuiScreen()->Width();
    // With this default, the height cap below works out to exactly cellHeight, so the hint grows
    // only in width unless the handler raises maxHeight.
    int maxHeight = cellHeight - 2;
    bool doDefault = true;
    DoCreateHintWindow(FHintWindow, field, FHintCellRect, wordWrap, maxWidth, maxHeight, doDefault);
    FHintWindow->SetWordWrap(wordWrap);
    // When the handler clears doDefault, the window exists and the timer runs, but this method
    // neither sizes nor shows the window.
    if (!doDefault)
        return;
    maxWidth = std::max(maxWidth, cellWidth - 4);
    TRect size = Rect(0, 0, maxWidth, 0);
    FHintWindow->Canvas()->SetFont(FHintWindow->Font());
    FHintWindow->Canvas()->DrawText(text, size, DT_CALCRECT | DT_NOPREFIX | (wordWrap ? DT_WORDBREAK : 0u));
    // The 8 covers the border and margins. Text 300 pixels wide on a 1920-pixel screen gives a
    // width of 308.
    const int width = std::min(size.Right + 8, maxWidth);
    const int height = std::max(cellHeight, std::min(size.Bottom + 4, maxHeight + 2));
    // A right-aligned field keeps the hint's right edge on the cell's and grows it leftwards.
    const bool growsLeft = field->Alignment() == taRightJustify;
    const int left = growsLeft ? FHintCellRect.Right - width : FHintCellRect.Left;
    FHintRect = Rect(left, FHintCellRect.Top, left + width, FHintCellRect.Top + height);
    FHintWindow->ActivateHint(FHintRect, text);
}

void TdwCustomDBGrid::CellHintTick()
{
    // The cell is widened by one pixel on each side, so a mouse on its edge still counts as over
    // it.
    const TRect cell = Rect(FHintCellRect.Left - 1, FHintCellRect.Top - 1, FHintCellRect.Right + 1,
                            FHintCellRect.Bottom + 1);
    // Resting on the hint itself also keeps it, but only while the window is visible.
    const bool overHint = CellHintShowing() && FHintRect.Contains(FMouseScreenPos);
    if (!cell.Contains(FMouseScreenPos) && !overHint) {
        HideHintWindow();
        return;
    }
    const int pauseTicks = Application->HintHidePause() / static_cast<int>(HintTickInterval);
    // With the 16-tick floor, the 17th tick hides the hint, about four seconds after it appeared.
    if (++FHintTicks > std::max(pauseTicks, MinimumHintTicks))
        HideHintWindow();
}
