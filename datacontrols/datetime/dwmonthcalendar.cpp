/*
 * A month calendar control that draws as many month blocks as fit its size and keeps one date
 * value, which carries a time of day, plus an optional multi-day selection, both held within
 * optional minimum and maximum dates. Geometry derives every size from the font and the client
 * size, and HitTest and the painting code read the same numbers, so a point maps to the part drawn
 * there. FFirstMonth, a month index (year * 12 + month - 1), is the first block shown;
 * ShowDateMonth scrolls it so the value's month stays visible and inside years 1 to 9999. Keys,
 * clicks and the title's month and year menus go through MoveTo or MoveMonths, which refuse dates
 * beyond the limits with a beep, and Change fires OnChange. FMenuMonthOffset ties a title menu to
 * the block whose title was clicked.
 */
#include "datacontrols/datetime/dwmonthcalendar.h"
#include "datacontrols/datetime/dwdatetimeparts.h"

#include <algorithm>
#include <cmath>

#include "datacontrols/common/wwintl.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/scopeexit.h"
#include "platform/rtl/strutils.h"
#include "platform/vcl/dialogs/dialogs.h"
#include "platform/vcl/forms/guiscreen.h"
#include "platform/win/userlocale.h"

namespace {

// The short date format used in the limit error messages.
String LimitText(TDateTime Date) { return FormatDateTime(ShortDateFormat, Date); }

// The same day in the month Months away, the day kept within that month's length.
TDateTime ShiftMonths(TDateTime Value, int Months)
{
    int year, month, day;
    DecodeDate(Value, year, month, day);
    // The date is counted in months and split back. Example: 31 January 2020 plus 1 gives total
    // 24241, year 2020, month 2, and the day is cut to 29.
    const int total = year * 12 + (month - 1) + Months;
    year = total / 12;
    month = total % 12 + 1;
    // A result outside years 1 to 9999 comes back as 0, which MoveTo refuses with a beep.
    if (year < 1 || year > 9999)
        return 0;
    // The day is clamped to the target month's length, and the original time of day is kept.
    return EncodeDate(year, month, std::min(day, DaysInMonth(year, month))) + dwTimeOfDay(Value);
}

constexpr int MonthsInYear = 12;
// Between two months side by side.
constexpr int MonthGap = 8;

// A month counted as year * 12 + month - 1, and back to its first day.
int MonthIndexOf(TDateTime Value)
{
    // Example: any day of March 2024 gives 24290; FirstOfMonth(24290) gives 1 March 2024 again.
    int year, month, day;
    DecodeDate(Value, year, month, day);
    return year * MonthsInYear + month - 1;
}

TDateTime FirstOfMonth(int Index) { return EncodeDate(Index / MonthsInYear, Index % MonthsInYear + 1, 1); }

}  // namespace

// A Date of 0 is never checked, and a limit of 0 means no limit on that side. Only day parts are
// compared, so any time on the limit day passes; the exceptions carry the limit in short date
// form.
void dwCheckDateLimits(TDateTime Date, TDateTime MinDate, TDateTime MaxDate)
{
    if (Date == 0)
        return;
    if (MaxDate != 0 && dwDayOf(Date) > dwDayOf(MaxDate))
        throw EDateTimeError("Date exceeds maximum of " + LimitText(MaxDate));
    if (MinDate != 0 && dwDayOf(Date) < dwDayOf(MinDate))
        throw EDateTimeError("Date is less than minimum of " + LimitText(MinDate));
}

int dwLocaleFirstDayOfWeek() { return UserFirstDayOfWeek(); }

// Returns the DayOfWeek number of the week's first day, where Sunday is 1. Example: dwdowMonday
// (0) gives (0 + 1) % 7 + 1 = 2, and dwdowSunday (6) gives 1.
int dwFirstDayOfWeek(TdwCalDayOfWeek Day)
{
    // dwdowMonday (0) .. dwdowSunday (6) count from Monday; DayOfWeek from Sunday.
    return Day == dwdowLocaleDefault ? dwLocaleFirstDayOfWeek() : (static_cast<int>(Day) + 1) % 7 + 1;
}

// ---- colours and year options

void TdwDateTimeColors::SetColor(int Index, TColor Value)
{
    // The index is not range-checked; each change repaints the owning control when there is one.
    FColors[static_cast<size_t>(Index)] = Value;
    if (FOwner)
        FOwner->Invalidate();
}

// A source of another class goes to TPersistent::Assign.
void TdwDateTimeColors::Assign(TPersistent* Source)
{
    auto* colors = dynamic_cast<TdwDateTimeColors*>(Source);
    if (!colors) {
        TPersistent::Assign(Source);
        return;
    }
    // Colours 1 to 5 are copied through SetColor, so the owner is invalidated once per colour.
    for (int k = 1; k < 6; ++k)
        SetColor(k, colors->Color(k));
}

void TdwPopupYearOptions::Assign(TPersistent* Source)
{
    auto* options = dynamic_cast<TdwPopupYearOptions*>(Source);
    if (!options) {
        TPersistent::Assign(Source);
        return;
    }
    FYearsPerColumn = options->FYearsPerColumn;
    FNumberColumns = options->FNumberColumns;
    FStartYear = options->FStartYear;
    FShowEditYear = options->FShowEditYear;
}

void TCalendarPopupMenu::Popup(int X, int Y)
{
    const FlagScope showing(FShowing);
    TPopupMenu::Popup(X, Y);
}

// ---- the calendar

TdwMonthCalendar::TdwMonthCalendar(TComponent* AOwner)
    : TCustomControl(AOwner), FCalColors(std::make_unique<TdwDateTimeColors>(this)),
      FPopupYearOptions(std::make_unique<TdwPopupYearOptions>()), FValue(Now())
{
    // The first month shown starts as the current date's month, and the width is at least 155
    // pixels and never below one month block.
    SetColor(clWindow);
    SetTabStop(true);
    FFirstMonth = MonthIndexOf(FValue);
    const TSize size = MinimumSize();
    SetBounds(0, 0, std::max(155, size.cx), size.cy);
}

TdwMonthCalendar::~TdwMonthCalendar() = default;

bool TdwMonthCalendar::InheritsFrom(const String& name) const
{
    return SameText(name, "TdwMonthCalendar") || TCustomControl::InheritsFrom(name);
}

void TdwMonthCalendar::SetBorderSingle(bool Value)
{
    FBorderSingle = Value;
    Invalidate();
}

// Day parts are compared and a limit of 0 is open. Without a minimum no day below 1 counts as
// within limits, matching the clamp in SetDate; with a minimum the floor is -693593.
bool TdwMonthCalendar::WithinLimits(TDateTime Value) const
{
    const TDateTime day = dwDayOf(Value);
    return (FMinDate == 0 || day >= dwDayOf(FMinDate)) && (FMaxDate == 0 || day <= dwDayOf(FMaxDate)) &&
           day >= (FMinDate == 0 ? 1 : -693593);
}

void TdwMonthCalendar::SetDate(TDateTime Value)
{
    // The same day is a no-op unless the value is still 0.
    if (dwDayOf(Value) == dwDayOf(FValue) && FValue != 0)
        return;
    // The new day takes the current time of day. Example: day 45000 with a current value of
    // 44000.25 gives 45000.25. A day part of 0 leaves the value as it is and only repaints.
    const TDateTime value = dwDayOf(Value) == 0 ? 0 : dwDayOf(Value) + dwTimeOfDay(FValue);
    dwCheckDateLimits(value, FMinDate, FMaxDate);
    if (value != 0) {
        // Before 1899-12-31 only with a minimum that allows it.
        FValue = FMinDate == 0 && value < 1 ? 1 + dwTimeOfDay(value) : value;
        // In multi-select a new date collapses the selection and its anchor to that single day.
        if (FOptions.Contains(mdoMultiSelect))
            FSelStart = FSelEnd = FAnchor = dwDayOf(FValue);
        ShowDateMonth();
    }
    Invalidate();
}

TDateTime TdwMonthCalendar::Time() const { return dwTimeOfDay(FValue); }

void TdwMonthCalendar::SetTime(TDateTime Value)
{
    // Only the time of day changes; there is no limit check and no repaint.
    const TDateTime time = dwTimeOfDay(Value);
    if (time != dwTimeOfDay(FValue))
        FValue = dwDayOf(FValue) + time;
}

void TdwMonthCalendar::SetMinDate(TDateTime Value)
{
    // Checked only against the current maximum, not against the current date; 0 clears the
    // minimum.
    dwCheckDateLimits(Value, 0, FMaxDate);
    if (Value == FMinDate)
        return;
    FMinDate = Value;
    Invalidate();
}

void TdwMonthCalendar::SetMaxDate(TDateTime Value)
{
    // Checked only against the current minimum; 0 clears the maximum.
    dwCheckDateLimits(Value, FMinDate, 0);
    if (Value == FMaxDate)
        return;
    FMaxDate = Value;
    Invalidate();
}

void TdwMonthCalendar::SetOptions(TdwMonthOptions Value)
{
    FOptions = Value;
    // Turning multi-select on with no selection yet starts a one-day selection on the current
    // date.
    if (FOptions.Contains(mdoMultiSelect) && FSelStart == 0)
        FSelStart = FSelEnd = FAnchor = dwDayOf(FValue);
    // Week numbers and the today row change the minimum size, so the bounds are grown to fit, and
    // SetBounds also re-shows the date's month.
    const TSize size = MinimumSize();
    SetBounds(Left(), Top(), std::max(Width(), size.cx), std::max(Height(), size.cy));
    Invalidate();
}

void TdwMonthCalendar::SetFirstDayOfWeek(TdwCalDayOfWeek Value)
{
    FFirstDayOfWeek = Value;
    Invalidate();
}

// Never below one day.
void TdwMonthCalendar::SetMaxSelectCount(int Value) { FMaxSelectCount = std::max(1, Value); }

void TdwMonthCalendar::SetSelectionRange(TDateTime Start, TDateTime End)
{
    // The ends may come in either order. The high end is checked only against the maximum and the
    // low end only against the minimum; either check throws.
    TDateTime low = dwDayOf(std::min(Start, End));
    TDateTime high = dwDayOf(std::max(Start, End));
    dwCheckDateLimits(high, 0, FMaxDate);
    dwCheckDateLimits(low, FMinDate, 0);
    // No more days than MaxSelectCount, counted from the start.
    high = std::min(high, low + FMaxSelectCount - 1);
    FSelStart = low;
    FSelEnd = high;
    Invalidate();
}

// ---- geometry

TdwMonthCalendar::TGeometry TdwMonthCalendar::Geometry()
{
    // Sets the canvas font as a side effect, which the text measuring in HitTest relies on.
    // Example: text height 13 and a cell width of 20 give Row 17, Title 23, a month block 144 by
    // 148.
    Canvas()->SetFont(Font());
    const int text = Canvas()->TextHeight("0");
    TGeometry g {};
    g.Row = text + 4;
    g.Title = text + 10;
    g.Cell = std::max(Canvas()->TextWidth("00") + 8, 20);
    g.WeekNumbers = FOptions.Contains(mdoWeekNumbers) ? g.Cell : 0;
    // A block: the title, the day names and six weeks.
    g.MonthWidth = g.WeekNumbers + 7 * g.Cell + 4;
    g.MonthHeight = g.Title + 2 + 7 * g.Row + 4;
    const int today = FOptions.Contains(mdoNoToday) ? 0 : g.Row;
    // Blocks fit with MonthGap between them. Example: width 300 with 144-pixel blocks gives (300 +
    // 8) / 152 = 2 columns, centred from Left = (300 - 296) / 2 = 2.
    g.Columns = std::max(1, (Width() + MonthGap) / (g.MonthWidth + MonthGap));
    // The rows leave room for the today line and 2 pixels below the blocks.
    g.Rows = std::max(1, (Height() - today - 2) / g.MonthHeight);
    const int blocksWidth = g.Columns * g.MonthWidth + (g.Columns - 1) * MonthGap;
    g.Left = std::max(0, (Width() - blocksWidth) / 2);
    // The today line starts right under the last row of blocks.
    g.TodayTop = g.Rows * g.MonthHeight;
    return g;
}

// Only Columns and Rows depend on the current size, so the minimum is one block plus the today
// line and 2 pixels, whatever the size is now.
TSize TdwMonthCalendar::MinimumSize()
{
    const TGeometry g = Geometry();
    const int today = FOptions.Contains(mdoNoToday) ? 0 : g.Row;
    return TSize {g.MonthWidth, g.MonthHeight + today + 2};
}

void TdwMonthCalendar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Never smaller than one block. The columns and rows can change with the size, so the shown
    // months are checked again.
    const TSize size = MinimumSize();
    TCustomControl::SetBounds(ALeft, ATop, std::max(AWidth, size.cx), std::max(AHeight, size.cy));
    ShowDateMonth();
}

int TdwMonthCalendar::MonthColumns() { return Geometry().Columns; }

int TdwMonthCalendar::MonthRows() { return Geometry().Rows; }

// The number of blocks shown, which is also the step of the title's arrow buttons.
int TdwMonthCalendar::MonthDelta() { return MonthColumns() * MonthRows(); }

TDateTime TdwMonthCalendar::FirstShownMonth() const { return FirstOfMonth(FFirstMonth); }

void TdwMonthCalendar::ShowDateMonth()
{
    // Scrolls as little as needed. Example: with 4 blocks from January and the date in June, the
    // first month becomes March.
    const int shown = MonthDelta();
    const int month = MonthIndexOf(FValue);
    if (month < FFirstMonth)
        FFirstMonth = month;
    else if (month >= FFirstMonth + shown)
        FFirstMonth = month - shown + 1;
    // Nothing before year 1 or after 9999.
    FFirstMonth = std::clamp(FFirstMonth, MonthsInYear, 10000 * MonthsInYear - shown);
}

void TdwMonthCalendar::FontChanged()
{
    TCustomControl::FontChanged();
    // Cell sizes follow the font, so the bounds and the months shown are recomputed.
    SetBounds(Left(), Top(), Width(), Height());
    Invalidate();
}

// Blocks run left to right, then top to bottom. Example: with 2 columns, block 3 sits in column 1
// of row 1.
TPoint TdwMonthCalendar::BlockOrigin(const TGeometry& G, int Block) const
{
    return Point(G.Left + (Block % G.Columns) * (G.MonthWidth + MonthGap),
                 (Block / G.Columns) * G.MonthHeight);
}

TRect TdwMonthCalendar::TitleRect(const TGeometry& G, int Block) const
{
    const TPoint origin = BlockOrigin(G, Block);
    // A single column's titles span the whole width.
    if (G.Columns == 1)
        return Rect(0, origin.Y, Width(), origin.Y + G.Title);
    return Rect(origin.X, origin.Y, origin.X + G.MonthWidth, origin.Y + G.Title);
}

TDateTime TdwMonthCalendar::FirstDayOfBlock(int Block) const
{
    const TDateTime first = FirstOfMonth(BlockMonth(Block));
    // lead is the count of days from the week's first day to the 1st. Example: weeks starting
    // Sunday and a month starting Wednesday (DayOfWeek 4) give lead 3.
    const int lead = (DayOfWeek(first) - dwFirstDayOfWeek(FFirstDayOfWeek) + 7) % 7;
    // A month that starts on the week's first day shows the week before it too.
    return first - (lead == 0 ? 7 : lead);
}

TdwCalendarHit TdwMonthCalendar::HitTest(int X, int Y, TDateTime& HitDate)
{
    int block = 0;
    return HitTest(X, Y, HitDate, block);
}

// HitDate stays 0 and Block -1 unless a day or a part of a block is hit. The tests run in order:
// outside the control, the today line, the titles, then the day grids.
TdwCalendarHit TdwMonthCalendar::HitTest(int X, int Y, TDateTime& HitDate, int& Block)
{
    HitDate = 0;
    Block = -1;
    const TGeometry g = Geometry();
    if (X < 0 || Y < 0 || X >= Width() || Y >= Height())
        return TdwCalendarHit::Nowhere;
    if (Y >= g.TodayTop)
        return FOptions.Contains(mdoNoToday) ? TdwCalendarHit::Nowhere : TdwCalendarHit::Today;
    // Y is below TodayTop here, so row is a valid block row.
    const int row = Y / g.MonthHeight;
    for (int column = 0; column < g.Columns; ++column) {
        const int block = row * g.Columns + column;
        const TRect title = TitleRect(g, block);
        if (Y >= title.Bottom || X < title.Left || X >= title.Right)
            continue;
        Block = block;
        // The arrow buttons are squares of title height: previous only on block 0, next only on
        // the top-right block, as PaintMonth draws them.
        if (block == 0 && X < title.Left + g.Title)
            return TdwCalendarHit::TitleBtnPrev;
        if (block == g.Columns - 1 && X >= title.Right - g.Title)
            return TdwCalendarHit::TitleBtnNext;
        // The month name, a space and the year are measured as PaintMonth centres them, to tell
        // which word was hit.
        const int month = BlockMonth(block);
        const int monthWidth = Canvas()->TextWidth(LongMonthNames[month % MonthsInYear]);
        const int spaceWidth = Canvas()->TextWidth(" ");
        const int yearWidth = Canvas()->TextWidth(IntToStr(month / MonthsInYear));
        const int left = title.Left + (title.Width() - monthWidth - spaceWidth - yearWidth) / 2;
        if (X >= left && X < left + monthWidth)
            return TdwCalendarHit::TitleMonth;
        if (X >= left + monthWidth + spaceWidth && X < left + monthWidth + spaceWidth + yearWidth)
            return TdwCalendarHit::TitleYear;
        return TdwCalendarHit::Nowhere;
    }
    for (int column = 0; column < g.Columns; ++column) {
        const int block = row * g.Columns + column;
        const TPoint origin = BlockOrigin(g, block);
        const int gridLeft = origin.X + 2;
        if (X < gridLeft || X >= gridLeft + g.WeekNumbers + 7 * g.Cell)
            continue;
        const int top = origin.Y + g.Title + 2;
        const int line = (Y - top) / g.Row;
        if (Y < top || line > 6)
            return TdwCalendarHit::Nowhere;
        Block = block;
        if (line == 0)
            return TdwCalendarHit::DayOfWeekRow;
        if (X < gridLeft + g.WeekNumbers)
            return TdwCalendarHit::WeekNumber;
        const TDateTime date =
                FirstDayOfBlock(block) + (line - 1) * 7 + (X - gridLeft - g.WeekNumbers) / g.Cell;
        // Days of the months around are shown only before the first month and after the last.
        const int dateMonth = MonthIndexOf(date);
        // Matches the cells PaintMonth leaves blank, so an empty cell never counts as a day.
        if ((dateMonth < BlockMonth(block) && block != 0) ||
            (dateMonth > BlockMonth(block) && block != g.Columns * g.Rows - 1))
            return TdwCalendarHit::Nowhere;
        HitDate = date;
        return TdwCalendarHit::Day;
    }
    return TdwCalendarHit::Nowhere;
}

// Bit d - 1 is set for a bold day d; 31 days fit in the mask. OnCalcBoldDay is called once for
// each day of the month on every paint, and the mask stays 0 without mdoDayState or a handler.
unsigned TdwMonthCalendar::DayStateMask(int Year, int Month)
{
    unsigned mask = 0;
    if (!FOptions.Contains(mdoDayState) || !OnCalcBoldDay)
        return mask;
    for (int day = 1; day <= DaysInMonth(Year, Month); ++day) {
        bool accept = false;
        OnCalcBoldDay(this, EncodeDate(Year, Month, day), Month, day, Year, accept);
        if (accept)
            mask |= 1u << (day - 1);
    }
    return mask;
}

// ---- painting

void TdwMonthCalendar::Paint()
{
    // Fills the background, draws each block, then the today line and the optional black frame.
    TCanvas* canvas = Canvas();
    const TGeometry g = Geometry();
    const TRect all = ClientRect();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(FCalColors->MonthBackColor());
    canvas->FillRect(all);
    for (int block = 0; block < g.Columns * g.Rows; ++block)
        PaintMonth(canvas, g, block);
    if (!FOptions.Contains(mdoNoToday)) {
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->SetStyle({fsBold});
        canvas->Font()->SetColor(FCalColors->TextColor());
        canvas->TextOut(g.Left + 6, g.TodayTop + 2,
                        "Today: " + FormatDateTime(ShortDateFormat, dwDayOf(Now())));
    }
    if (FBorderSingle) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(clBlack);
        canvas->FrameRect(all);
    }
}

void TdwMonthCalendar::PaintMonth(TCanvas* Canvas, const TGeometry& G, int Block)
{
    // The block's month index split into year and month (1 to 12).
    const int index = BlockMonth(Block);
    const int year = index / MonthsInYear;
    const int month = index % MonthsInYear + 1;
    const bool first = Block == 0;
    const bool last = Block == G.Columns * G.Rows - 1;
    const TPoint origin = BlockOrigin(G, Block);
    const TRect titleRect = TitleRect(G, Block);

    // Title: the month and the year, the buttons on the first and the top right month.
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(FCalColors->TitleBackColor());
    Canvas->FillRect(titleRect);
    Canvas->Font()->SetColor(FCalColors->TitleTextColor());
    Canvas->Font()->SetStyle({fsBold});
    Canvas->Brush()->SetStyle(bsClear);
    const String title = LongMonthNames[month - 1] + " " + IntToStr(year);
    Canvas->TextOut(titleRect.Left + (titleRect.Width() - Canvas->TextWidth(title)) / 2,
                    titleRect.Top + (G.Title - Canvas->TextHeight(title)) / 2, title);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(FCalColors->TitleTextColor());
    Canvas->Pen()->SetColor(FCalColors->TitleTextColor());
    const int mid = titleRect.Top + G.Title / 2;
    // The arrows sit centred in the same title-height squares HitTest uses for the buttons.
    if (first) {
        const int left = titleRect.Left + G.Title / 2;
        Canvas->Polygon({Point(left - 3, mid), Point(left + 2, mid - 5), Point(left + 2, mid + 5)});
    }
    if (Block == G.Columns - 1) {
        const int right = titleRect.Right - G.Title / 2;
        Canvas->Polygon({Point(right + 3, mid), Point(right - 2, mid - 5), Point(right - 2, mid + 5)});
    }

    // Day names, then six weeks of days.
    const int gridLeft = origin.X + 2;
    const int top = origin.Y + G.Title + 2;
    Canvas->Font()->SetStyle({});
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Font()->SetColor(FCalColors->TitleBackColor());
    const int firstDay = dwFirstDayOfWeek(FFirstDayOfWeek);
    for (int k = 0; k < 7; ++k) {
        // ShortDayNames starts at Sunday, so the names rotate from the week's first day. Example:
        // firstDay 2 gives Monday through Sunday, each cut to two characters.
        const String name = ShortDayNames[(firstDay - 1 + k) % 7].substr(0, 2);
        const int x = gridLeft + G.WeekNumbers + k * G.Cell;
        Canvas->TextOut(x + (G.Cell - Canvas->TextWidth(name)) / 2, top + 1, name);
    }
    Canvas->Pen()->SetColor(FCalColors->TitleBackColor());
    Canvas->MoveTo(gridLeft, top + G.Row - 1);
    Canvas->LineTo(gridLeft + G.WeekNumbers + 7 * G.Cell, top + G.Row - 1);

    // Bold days of this month, and of the months around where their days show.
    const unsigned masks[3] = {
            first ? DayStateMask((index - 1) / MonthsInYear, (index - 1) % MonthsInYear + 1) : 0,
            DayStateMask(year, month),
            last ? DayStateMask((index + 1) / MonthsInYear, (index + 1) % MonthsInYear + 1) : 0};
    const TDateTime today = dwDayOf(Now());
    const TDateTime start = FirstDayOfBlock(Block);
    // 42 cells are six weeks. The grid starts at most 7 days before the 1st, so which is always 0
    // (month before), 1 (this month) or 2 (month after).
    for (int cell = 0; cell < 42; ++cell) {
        const TDateTime date = start + cell;
        const int which = MonthIndexOf(date) - index + 1;
        const int x = gridLeft + G.WeekNumbers + (cell % 7) * G.Cell;
        const int rowTop = top + (cell / 7 + 1) * G.Row;
        int y, m, d;
        DecodeDate(date, y, m, d);
        if (FOptions.Contains(mdoWeekNumbers) && cell % 7 == 0) {
            // Days from 1 January of the row's first day to that day, divided by 7, plus 1.
            // Example: a row starting 15 January shows week 3. It is drawn even when the row's
            // first cell is left blank.
            const int week = static_cast<int>((date - EncodeDate(y, 1, 1)) / 7) + 1;
            Canvas->Font()->SetStyle({});
            Canvas->Font()->SetColor(FCalColors->TrailingTextColor());
            Canvas->Brush()->SetStyle(bsClear);
            Canvas->TextOut(gridLeft + 2, rowTop + 2, IntToStr(week));
        }
        // Days of the neighbouring months show only before the first block's month and after the
        // last block's month.
        if ((which == 0 && !first) || (which == 2 && !last))
            continue;
        const TRect box = Rect(x, rowTop, x + G.Cell, rowTop + G.Row);
        // With multi-select and a selection, every day in the range is highlighted; otherwise only
        // the current date.
        const bool selected = FOptions.Contains(mdoMultiSelect) && FSelStart != 0
                                      ? date >= FSelStart && date <= FSelEnd
                                      : date == dwDayOf(FValue);
        if (selected) {
            Canvas->Brush()->SetStyle(bsSolid);
            Canvas->Brush()->SetColor(FCalColors->TitleBackColor());
            Canvas->FillRect(box);
        }
        Canvas->Font()->SetStyle((masks[which] >> (d - 1)) & 1u ? TFontStyles {fsBold} : TFontStyles {});
        TColor color = which == 1 ? FCalColors->TextColor() : FCalColors->TrailingTextColor();
        // Days beyond the limits are grey, and selected days take the background colour on the
        // highlight.
        if (!WithinLimits(date))
            color = clGrayText;
        Canvas->Font()->SetColor(selected ? FCalColors->MonthBackColor() : color);
        Canvas->Brush()->SetStyle(bsClear);
        const String text = IntToStr(d);
        Canvas->TextOut(box.Right - 4 - Canvas->TextWidth(text), rowTop + 2, text);
        if (date == today && !FOptions.Contains(mdoNoTodayCircle)) {
            Canvas->Pen()->SetColor(clRed);
            Canvas->FrameRect(box);
        }
    }
}

// ---- keys

bool TdwMonthCalendar::MoveTo(TDateTime Value)
{
    // Refuses 0, which ShiftMonths gives for out-of-range years, and days beyond the limits,
    // leaving the date unchanged.
    if (Value == 0 || !WithinLimits(Value)) {
        MessageBeep();
        return false;
    }
    SetDate(Value);
    return true;
}

TDateTime TdwMonthCalendar::MonthsAway(TDateTime Value, int Months) const
{
    return ShiftMonths(Value, Months);
}

// The view pages by the same number of months rather than scrolling as little as needed. Example:
// 2 blocks from January, date 15 January, Months 2: SetDate moves to 15 March and shows February,
// then the first month is set to March, so March and April show.
bool TdwMonthCalendar::MoveMonths(int Months)
{
    const int first = FFirstMonth;
    if (!MoveTo(MonthsAway(FValue, Months)))
        return false;
    FFirstMonth = first + Months;
    ShowDateMonth();
    Invalidate();
    return true;
}

void TdwMonthCalendar::KeyDown(Word& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    // Ctrl combinations are left to the base class.
    if (Shift.Contains(ssCtrl))
        return;
    const bool multi = FOptions.Contains(mdoMultiSelect);
    const bool range = multi && FSelStart != 0 && FSelEnd != FSelStart;
    int days = 0;
    switch (Key) {
    case VK_PRIOR:
    case VK_NEXT: {
        // With a range of days selected, the months are not paged.
        const int months = Key == VK_PRIOR ? -1 : 1;
        // Key is zeroed so the key counts as handled even when the move is refused.
        Key = 0;
        if (!range && MoveTo(MonthsAway(FValue, months)))
            Change();
        return;
    }
    case VK_LEFT: days = -1; break;
    case VK_RIGHT: days = 1; break;
    case VK_UP: days = -7; break;
    case VK_DOWN: days = 7; break;
    default: return;
    }
    Key = 0;
    if (multi && Shift.Contains(ssShift)) {
        // The range grows or shrinks at the end away from where it was started.
        const TDateTime anchor = FAnchor != 0 ? FAnchor : dwDayOf(FValue);
        // The end that is not the anchor moves. Example: anchor 100, range 100 to 102, Right gives
        // 100 to 103. With MaxSelectCount 7, 106 is allowed but 107 beeps. The date value does not
        // move.
        const TDateTime moving = (FSelStart == anchor ? FSelEnd : FSelStart) + days;
        if (!WithinLimits(moving) || std::fabs(moving - anchor) >= FMaxSelectCount) {
            MessageBeep();
            return;
        }
        FSelStart = std::min(anchor, moving);
        FSelEnd = std::max(anchor, moving);
        FAnchor = anchor;
        Invalidate();
        Change();
        return;
    }
    // A plain arrow moves the date by days or weeks, keeping its time; MoveTo beeps at the limits.
    if (MoveTo(dwDayOf(FValue) + days + dwTimeOfDay(FValue)))
        Change();
}

void TdwMonthCalendar::Change()
{
    if (OnChange)
        OnChange(this);
}

// ---- mouse

void TdwMonthCalendar::FireMouse(const TmcMouseUPDownEvent& Event, TMouseButton Button, TShiftState Shift,
                                 int X, int Y)
{
    // Month, day and year are 0 unless the point is on a day.
    if (!Event)
        return;
    TDateTime date = 0;
    int year = 0, month = 0, day = 0;
    if (HitTest(X, Y, date) == TdwCalendarHit::Day)
        DecodeDate(date, year, month, day);
    Event(this, Button, Shift, X, Y, month, day, year);
}

void TdwMonthCalendar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (CanFocus() && !Focused() && AcceptsFocus() && TabStop())
        SetFocus();
    FireMouse(OnMouseDown, Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    TDateTime date = 0;
    int block = 0;
    const TdwCalendarHit hit = HitTest(X, Y, date, block);
    switch (hit) {
    case TdwCalendarHit::TitleBtnNext:
    case TdwCalendarHit::TitleBtnPrev: {
        // The arrows page by as many months as there are blocks.
        const int delta = MonthDelta();
        if (MoveMonths(hit == TdwCalendarHit::TitleBtnNext ? delta : -delta))
            Change();
        return;
    }
    case TdwCalendarHit::TitleMonth:
    case TdwCalendarHit::TitleYear: {
        // The months between the date and the clicked block, so that MenuMonth gives the clicked
        // block's month while the menu is built and placed; it is cleared once PopupTitleMenu
        // returns.
        FMenuMonthOffset = BlockMonth(block) - MonthIndexOf(FValue);
        const bool months = hit == TdwCalendarHit::TitleMonth;
        if (months)
            BuildMonthMenu();
        else
            BuildYearMenu();
        PopupTitleMenu(months ? MonthMenu() : YearMenu());
        FMenuMonthOffset = 0;
        return;
    }
    case TdwCalendarHit::Today:
        if (MoveTo(dwDayOf(Now()) + dwTimeOfDay(FValue)))
            Change();
        return;
    case TdwCalendarHit::Day:
        // A day beyond the limits is shown greyed and cannot be chosen.
        if (!WithinLimits(date))
            return;
        // Shift-click extends from the anchor. A range longer than MaxSelectCount is ignored
        // silently, and OnChange waits for the mouse-up.
        if (FOptions.Contains(mdoMultiSelect) && Shift.Contains(ssShift) && FAnchor != 0) {
            if (std::fabs(date - FAnchor) < FMaxSelectCount) {
                FSelStart = std::min(FAnchor, date);
                FSelEnd = std::max(FAnchor, date);
                FSelectionPending = true;
                Invalidate();
            }
            return;
        }
        // In multi-select, SetDate has collapsed the selection to this day, and the change is
        // reported on mouse-up.
        if (dwDayOf(date) != dwDayOf(FValue)) {
            SetDate(date);
            if (!FOptions.Contains(mdoMultiSelect))
                Change();
            else
                FSelectionPending = true;
        }
        return;
    default: return;
    }
}

void TdwMonthCalendar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    FireMouse(OnMouseUp, Button, Shift, X, Y);
    // Reports a selection made on mouse-down.
    if (FSelectionPending) {
        FSelectionPending = false;
        Change();
    }
    TDateTime date = 0;
    // DayClicked follows every left release on a day within the limits, even when the date did not
    // change.
    if (Button == mbLeft && HitTest(X, Y, date) == TdwCalendarHit::Day && WithinLimits(date))
        DayClicked();
}

void TdwMonthCalendar::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (!OnMouseMove)
        return;
    TDateTime date = 0;
    int year = 0, month = 0, day = 0;
    if (HitTest(X, Y, date) == TdwCalendarHit::Day)
        DecodeDate(date, year, month, day);
    OnMouseMove(this, Shift, X, Y, month, day, year);
}

// ---- the title's menus

TCalendarPopupMenu* TdwMonthCalendar::MonthMenu()
{
    // Built once, with one item per long month name, owned by the calendar.
    if (!FMonthMenu) {
        FMonthMenu = new TCalendarPopupMenu(this);
        for (int month = 1; month <= MonthsInYear; ++month) {
            auto* item = new TMenuItem(FMonthMenu);
            item->SetCaption(LongMonthNames[month - 1]);
            item->OnClick = [this](TObject* Sender) { MonthItemClick(Sender); };
            FMonthMenu->Items()->Add(item);
        }
    }
    return FMonthMenu;
}

int TdwMonthCalendar::MenuMonth() const { return MonthIndexOf(FValue) + FMenuMonthOffset; }

// Checks the menu's month. Each item is enabled when the date moved by that item's distance from
// the menu's month lies within the limits.
void TdwMonthCalendar::BuildMonthMenu()
{
    const int month = MenuMonth() % MonthsInYear + 1;
    TMenuItem* items = MonthMenu()->Items();
    for (int k = 1; k <= MonthsInYear; ++k) {
        TMenuItem* item = items->Items(k - 1);
        item->SetChecked(k == month);
        item->SetEnabled(WithinLimits(MonthsAway(FValue, k - month)));
    }
}

TCalendarPopupMenu* TdwMonthCalendar::YearMenu()
{
    if (!FYearMenu)
        FYearMenu = new TCalendarPopupMenu(this);
    return FYearMenu;
}

void TdwMonthCalendar::BuildYearMenu()
{
    TMenuItem* items = YearMenu()->Items();
    // The year menu is rebuilt on every popup, items removed and freed from the end.
    while (items->Count() > 0) {
        TMenuItem* item = items->Items(items->Count() - 1);
        items->Remove(item);
        delete item;
    }
    const int year = MenuMonth() / MonthsInYear;
    const TdwPopupYearOptions& options = *FPopupYearOptions;
    const int perColumn = std::max(1, options.YearsPerColumn());
    if (options.ShowEditYear()) {
        auto* edit = new TMenuItem(FYearMenu);
        edit->SetCaption(dwIntl()->MonthCalendar().PopupYearLabel);
        edit->OnClick = [this](TObject* Sender) { EditYearClick(Sender); };
        items->Add(edit);
        auto* line = new TMenuItem(FYearMenu);
        line->SetCaption("-");
        items->Add(line);
    }
    // Example: 5 years per column, 2 columns, start year 2020 give 2020 to 2029, with 2025
    // starting the second column.
    const int count = perColumn * std::max(1, options.NumberColumns());
    for (int k = 0; k < count; ++k) {
        const int itemYear = options.StartYear() + k;
        auto* item = new TMenuItem(FYearMenu);
        item->SetCaption(IntToStr(itemYear));
        item->SetChecked(itemYear == year);
        item->SetEnabled(itemYear >= 1 && itemYear <= 9999 &&
                         WithinLimits(MonthsAway(FValue, (itemYear - year) * MonthsInYear)));
        // With the edit item shown and more than one year per column, the first year also starts a
        // column, so the edit item stands in a column of its own.
        item->SetBreak((k > 0 && k % perColumn == 0) || (k == 0 && options.ShowEditYear() && perColumn != 1));
        item->OnClick = [this](TObject* Sender) { YearItemClick(Sender); };
        items->Add(item);
    }
}

void TdwMonthCalendar::PopupTitleMenu(TCalendarPopupMenu* Menu)
{
    // Under the title clicked.
    const TGeometry g = Geometry();
    // MenuMonth - FFirstMonth is the clicked block's number.
    const TRect title = TitleRect(g, MenuMonth() - FFirstMonth);
    int x = title.Left + title.Width() / 2 - 40;
    // The year menu with its edit item is shifted further left, with 45 pixels scaled from 96 dots
    // per inch.
    if (Menu == FYearMenu && FPopupYearOptions->ShowEditYear())
        x -= Canvas()->TextWidth(dwIntl()->MonthCalendar().PopupYearLabel) +
             45 * GuiScreen()->PixelsPerInch() / 96;
    const TPoint at = ClientToScreen(Point(x, title.Bottom));
    Menu->Popup(at.X, at.Y);
}

void TdwMonthCalendar::MonthItemClick(TObject* Sender)
{
    const auto* item = static_cast<TMenuItem*>(Sender);
    for (int month = 1; month <= MonthsInYear; ++month) {
        // The item is matched by caption against the month names.
        if (item->Caption() != LongMonthNames[month - 1])
            continue;
        // Moves by the distance from the menu's month to the chosen one.
        if (MoveMonths(month - (MenuMonth() % MonthsInYear + 1)))
            Change();
        return;
    }
}

void TdwMonthCalendar::YearItemClick(TObject* Sender)
{
    // A caption that is no number gives 0 and is ignored.
    const int year = StrToIntDef(static_cast<TMenuItem*>(Sender)->Caption(), 0);
    if (year >= 1 && year <= 9999 && MoveMonths((year - MenuMonth() / MonthsInYear) * MonthsInYear))
        Change();
}

String TdwMonthCalendar::EnterYearPrompt() const
{
    // Example: limits in 1990 and 2030 give " (1990-2030)"; only a minimum gives " (>=1990)".
    int minYear = 0, maxYear = 0, month, day;
    if (FMinDate != 0)
        DecodeDate(FMinDate, minYear, month, day);
    if (FMaxDate != 0)
        DecodeDate(FMaxDate, maxYear, month, day);
    String range;
    if (FMinDate != 0 && FMaxDate != 0)
        range = " (" + IntToStr(minYear) + "-" + IntToStr(maxYear) + ")";
    else if (FMinDate != 0)
        range = " (>=" + IntToStr(minYear) + ")";
    else if (FMaxDate != 0)
        range = " (<=" + IntToStr(maxYear) + ")";
    return dwIntl()->MonthCalendar().EnterYearPrompt + range;
}

void TdwMonthCalendar::EditYearClick(TObject*)
{
    const int year = MenuMonth() / MonthsInYear;
    const String answer = InputBox("Enter New Year:", EnterYearPrompt(), IntToStr(year));
    // An answer that is not a number becomes 0, which the range check below rejects.
    const int typed = StrToIntDef(Trim(answer), 0);
    // An answer that is no year within the limits changes nothing.
    if (typed == year)
        return;
    if (typed < 1 || typed > 9999 || !MoveMonths((typed - year) * MonthsInYear))
        return;
    Change();
}
