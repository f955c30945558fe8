// The month calendar: keys, limits, clicks on days and the title, the month and year
// menus, bold days, range selection, its settings objects, the months an enlarged
// calendar shows, and how it looks.

#include <QApplication>
#include <QInputDialog>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "datacontrols/common/wwintl.h"
#include "platform/rtl/datetime.h"
#include "platform/vcl/graphics/graphics.h"
#include "tests/datacontrols/datetime/pickerfixture.h"
#include "tests/support/formtesting.h"
#include "tests/support/screenshots.h"
#include "tests/support/tempdir.h"

namespace {

// Fixture that puts a month calendar on the shared form and gives it the focus, so keys pressed on
// the form reach it. Changes counts every OnChange the calendar fires, so each test can check how
// many moves the code really made.
class CalendarTest : public PickerTest {
protected:
    void SetUp() override
    {
        PickerTest::SetUp();
        Cal = new TdwMonthCalendar(Form);
        Cal->SetParent(Form);
        // Passing the calendar's own Width and Height keeps its default size and only moves it to
        // 40,30 on the form.
        Cal->SetBounds(40, 30, Cal->Width(), Cal->Height());
        Cal->OnChange = [this](TObject*) { ++Changes; };
        ShowForm(Form);
        Cal->SetFocus();
    }
    // Screen point of a date's cell, so tests can click days as a user would.
    QPoint DayPoint(TDateTime Date) { return CalendarPoint(Cal, Date); }
    // Scans the control pixel by pixel, row by row from the top, and returns a point two pixels
    // inside the first one that HitTest reports as Wanted. When nothing matches, the test is
    // marked failed but goes on, and the empty QPoint is returned.
    QPoint PointOf(TdwCalendarHit Wanted)
    {
        for (int y = 0; y < Cal->Height(); ++y)
            for (int x = 0; x < Cal->Width(); ++x) {
                TDateTime hit = 0;
                if (Cal->HitTest(x, y, hit) == Wanted)
                    return QPoint(x + 2, y + 2);
            }
        ADD_FAILURE() << "nothing of that kind";
        return QPoint();
    }
    // Flattens a menu into strings so whole menus compare in one check: "|" marks an item that
    // starts a new column, "*" a checked item and "-" a disabled one, in that order. For example,
    // "2010|*" is a checked year that opens the second column.
    std::vector<String> Captions(TMenu* Menu)
    {
        std::vector<String> captions;
        for (int k = 0; k < Menu->Items()->Count(); ++k) {
            const TMenuItem* item = Menu->Items()->Items(k);
            captions.push_back(item->Caption() + (item->Break() ? "|" : "") + (item->Checked() ? "*" : "") +
                               (item->Enabled() ? "" : "-"));
        }
        return captions;
    }

    TdwMonthCalendar* Cal = nullptr;
    int Changes = 0;
};

TEST_F(CalendarTest, KeysMoveTheDate)
{
    struct Case {
        TDateTime Start;
        Qt::Key Key;
        TDateTime Expected;
    };
    // Page keys move one month and clamp the day to the new month's length (January 31 becomes
    // February 28, or February 29 in 2008). Left and Right move one day across year ends, and Up
    // and Down move seven days across month ends.
    const Case cases[] = {
            {EncodeDate(2009, 1, 31), Qt::Key_PageDown, EncodeDate(2009, 2, 28)},
            {EncodeDate(2008, 1, 31), Qt::Key_PageDown, EncodeDate(2008, 2, 29)},
            {EncodeDate(2009, 3, 31), Qt::Key_PageUp, EncodeDate(2009, 2, 28)},
            {EncodeDate(2009, 1, 15), Qt::Key_PageUp, EncodeDate(2008, 12, 15)},
            {EncodeDate(2009, 12, 31), Qt::Key_Right, EncodeDate(2010, 1, 1)},
            {EncodeDate(2009, 6, 15), Qt::Key_Left, EncodeDate(2009, 6, 14)},
            {EncodeDate(2009, 6, 15), Qt::Key_Up, EncodeDate(2009, 6, 8)},
            {EncodeDate(2009, 6, 28), Qt::Key_Down, EncodeDate(2009, 7, 5)},
    };
    for (const Case& c : cases) {
        Cal->SetDate(c.Start);
        const int before = Changes;
        PressKey(Form, c.Key);
        // Date carries a time of day, so only its whole-day part is compared.
        EXPECT_DOUBLE_EQ(std::trunc(Cal->Date()), c.Expected) << c.Start << " key " << c.Key;
        EXPECT_EQ(Changes, before + 1);
    }
    // Time is the fractional day part of the date. None of the key moves above may touch it.
    EXPECT_DOUBLE_EQ(Cal->Time(), 0.4375) << "the time of day from creation (now) stays";
}

TEST_F(CalendarTest, NothingLeavesTheLimits)
{
    Cal->SetMinDate(EncodeDate(2009, 6, 10));
    Cal->SetMaxDate(EncodeDate(2009, 7, 10));
    Cal->SetDate(EncodeDate(2009, 6, 12));
    // From June 12, Up would give June 5 and PageUp May 12, and both are before the minimum of
    // June 10.
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_PageUp}) {
        const int beeps = Dialogs.Beeps;
        PressKey(Form, key);
        EXPECT_DOUBLE_EQ(std::trunc(Cal->Date()), EncodeDate(2009, 6, 12));
        EXPECT_EQ(Dialogs.Beeps, beeps + 1) << "a beep, and no error";
    }
    EXPECT_EQ(Changes, 0);
    // Unlike the keys, setting the date directly outside the limits throws.
    EXPECT_THROW(Cal->SetDate(EncodeDate(2009, 8, 1)), EDateTimeError);
    try {
        Cal->SetMinDate(EncodeDate(2009, 8, 1));
        FAIL();
    } catch (const EDateTimeError& e) {
        // The message shows the limit as month/day/year.
        EXPECT_EQ(e.Message(), "Date exceeds maximum of 07/10/2009");
    }

    // A greyed day is told to the mouse events and changes nothing.
    std::vector<String> mouse;
    Cal->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int, int Month, int Day, int Year) {
        mouse.push_back("down " + IntToStr(Month) + "/" + IntToStr(Day) + "/" + IntToStr(Year));
    };
    Cal->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int, int Month, int Day, int Year) {
        mouse.push_back("up " + IntToStr(Month) + "/" + IntToStr(Day) + "/" + IntToStr(Year));
    };
    // June 5 is before the minimum: the mouse events still report it, split into month, day and
    // year, but the date and the change count stay as they were.
    QTest::mouseClick(Cal->Widget(), Qt::LeftButton, Qt::NoModifier, DayPoint(EncodeDate(2009, 6, 5)));
    EXPECT_EQ(mouse, std::vector<String>({"down 6/5/2009", "up 6/5/2009"}));
    EXPECT_DOUBLE_EQ(std::trunc(Cal->Date()), EncodeDate(2009, 6, 12));
    EXPECT_EQ(Changes, 0);
    QTest::mouseClick(Cal->Widget(), Qt::LeftButton, Qt::NoModifier, DayPoint(EncodeDate(2009, 6, 20)));
    EXPECT_DOUBLE_EQ(std::trunc(Cal->Date()), EncodeDate(2009, 6, 20));
    EXPECT_EQ(Changes, 1);

    // The title's buttons compare before they move.
    QTest::mouseClick(Cal->Widget(), Qt::LeftButton, Qt::NoModifier, PointOf(TdwCalendarHit::TitleBtnPrev));
    EXPECT_DOUBLE_EQ(std::trunc(Cal->Date()), EncodeDate(2009, 6, 20));
    QTest::mouseClick(Cal->Widget(), Qt::LeftButton, Qt::NoModifier, PointOf(TdwCalendarHit::TitleBtnNext));
    EXPECT_DOUBLE_EQ(std::trunc(Cal->Date()), EncodeDate(2009, 6, 20)) << "July 20 is past the maximum";
}

TEST_F(CalendarTest, TheNextButtonKeepsTheDayWithinTheMonth)
{
    Cal->SetDate(EncodeDate(2009, 1, 31));
    QTest::mouseClick(Cal->Widget(), Qt::LeftButton, Qt::NoModifier, PointOf(TdwCalendarHit::TitleBtnNext));
    EXPECT_DOUBLE_EQ(std::trunc(Cal->Date()), EncodeDate(2009, 2, 28));
    QTest::mouseClick(Cal->Widget(), Qt::LeftButton, Qt::NoModifier, PointOf(TdwCalendarHit::TitleBtnPrev));
    // Going back from February 28 keeps day 28: the 31 that was clamped on the way forward is not
    // restored. That is two moves, so Changes is 2.
    EXPECT_DOUBLE_EQ(std::trunc(Cal->Date()), EncodeDate(2009, 1, 28));
    EXPECT_EQ(Changes, 2);
}

TEST_F(CalendarTest, TheYearMenuListsItsColumnsOfYears)
{
    Cal->SetDate(EncodeDate(2008, 2, 29));
    Cal->BuildYearMenu();
    std::vector<String> expected;
    // Defaults for February 29, 2008: twenty years from 1990 in two columns of ten, 2000 opening
    // the second column and 2008 checked.
    for (int year = 1990; year <= 2009; ++year)
        expected.push_back(IntToStr(year) + (year == 2000 ? "|" : "") + (year == 2008 ? "*" : ""));
    EXPECT_EQ(Captions(Cal->YearMenu()), expected);

    Cal->PopupYearOptions()->SetShowEditYear(true);
    Cal->PopupYearOptions()->SetYearsPerColumn(2);
    Cal->PopupYearOptions()->SetNumberColumns(2);
    Cal->BuildYearMenu();
    EXPECT_EQ(Captions(Cal->YearMenu()),
              std::vector<String>({"Edit Year", "-", "1990|", "1991", "1992|", "1993"}));
    Cal->PopupYearOptions()->SetYearsPerColumn(1);
    Cal->BuildYearMenu();
    EXPECT_EQ(Captions(Cal->YearMenu()), std::vector<String>({"Edit Year", "-", "1990", "1991|"}));
    Cal->PopupYearOptions()->SetYearsPerColumn(0);
    Cal->PopupYearOptions()->SetShowEditYear(false);
    Cal->BuildYearMenu();
    // Years per column 0 behaves like 1, so two columns still give two years.
    EXPECT_EQ(Captions(Cal->YearMenu()), std::vector<String>({"1990", "1991|"}))
            << "no years per column counts as one";
}

TEST_F(CalendarTest, MonthsAndYearsOutsideTheLimitsAreGreyed)
{
    // A year is greyed when the date moved into it falls outside the limits. Here the date is
    // February 29, 2008, so 1999 and 2000 (before March 15) and 2011 (after June 30, 2010) are
    // greyed.
    Cal->SetMinDate(EncodeDate(2000, 3, 15));
    Cal->SetMaxDate(EncodeDate(2010, 6, 30));
    Cal->SetDate(EncodeDate(2008, 2, 29));
    Cal->PopupYearOptions()->SetStartYear(1999);
    // Thirteen years in one column, from 1999, give 1999 through 2011 at indices 0 to 12.
    Cal->PopupYearOptions()->SetYearsPerColumn(13);
    Cal->PopupYearOptions()->SetNumberColumns(1);
    Cal->BuildYearMenu();
    const std::vector<String> years = Captions(Cal->YearMenu());
    EXPECT_EQ(years.front(), "1999-");
    EXPECT_EQ(years[1], "2000-") << "February 29, 2000 is before March 15";
    EXPECT_EQ(years[2], "2001");
    EXPECT_EQ(years[11], "2010");
    EXPECT_EQ(years[12], "2011-");

    Cal->SetDate(EncodeDate(2000, 4, 20));
    // For April 20, 2000, January 20 and February 20 fall before March 15, 2000 and are greyed.
    // March 20 is within the limits, and April is checked.
    Cal->BuildMonthMenu();
    const std::vector<String> months = Captions(Cal->MonthMenu());
    EXPECT_EQ(months[0], "January-");
    EXPECT_EQ(months[1], "February-");
    EXPECT_EQ(months[2], "March");
    EXPECT_EQ(months[3], "April*");

    // Item 10 is November: the month changes and day 20 is kept.
    Cal->MonthMenu()->Items()->Items(10)->Click();
    EXPECT_DOUBLE_EQ(std::trunc(Cal->Date()), EncodeDate(2000, 11, 20));
    Cal->BuildYearMenu();
    // The menu is rebuilt for the new date. With a start year of 1999, item 7 is 2006.
    Cal->YearMenu()->Items()->Items(7)->Click();
    EXPECT_DOUBLE_EQ(std::trunc(Cal->Date()), EncodeDate(2006, 11, 20));
}

TEST_F(CalendarTest, TheEditYearItemAsksWithinTheLimits)
{
    EXPECT_EQ(Cal->EnterYearPrompt(), "Enter Valid Year");
    Cal->SetMaxDate(EncodeDate(2010, 12, 31));
    EXPECT_EQ(Cal->EnterYearPrompt(), "Enter Valid Year (<=2010)");
    Cal->SetMinDate(EncodeDate(2000, 1, 1));
    EXPECT_EQ(Cal->EnterYearPrompt(), "Enter Valid Year (2000-2010)");
    Cal->SetMaxDate(0);
    EXPECT_EQ(Cal->EnterYearPrompt(), "Enter Valid Year (>=2000)");

    Cal->SetMaxDate(EncodeDate(2010, 12, 31));
    Cal->SetDate(EncodeDate(2009, 6, 15));
    Cal->PopupYearOptions()->SetShowEditYear(true);
    Cal->BuildYearMenu();
    // Answers are queued in order, one for each click below: 2003 is accepted, 2042 is past the
    // maximum and "abc" is not a number.
    Dialogs.AnswerInput("2003");
    Dialogs.AnswerInput("2042");
    Dialogs.AnswerInput("abc");
    for (int k = 0; k < 3; ++k)
        Cal->YearMenu()->Items()->Items(0)->Click();
    // Every click asked, even the two whose answers were refused. Only the first answer changed
    // the date, so Changes is 1.
    ASSERT_EQ(Dialogs.InputPrompts.size(), 3u);
    EXPECT_EQ(Dialogs.InputPrompts[0], "Enter Valid Year (2000-2010)");
    EXPECT_DOUBLE_EQ(std::trunc(Cal->Date()), EncodeDate(2003, 6, 15))
            << "a year beyond the limits or no year changes nothing";
    EXPECT_EQ(Changes, 1);
}

// The desktop's input box, answered through its window: captioned "Enter New Year:",
// it asks for a valid year within the limits.
TEST_F(CalendarTest, TheEditYearBoxIsCaptionedAndAsksForAValidYear)
{
    Cal->SetMinDate(EncodeDate(2000, 1, 1));
    Cal->SetMaxDate(EncodeDate(2010, 12, 31));
    Cal->SetDate(EncodeDate(2009, 6, 15));
    Cal->PopupYearOptions()->SetShowEditYear(true);
    Cal->BuildYearMenu();
    TDialogService* scripted = SetDialogService(nullptr);
    QString caption;
    QString prompt;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        prompt = box->labelText();
        KeepScreenshot(box->grab(), "monthcalendar-edit-year.png");
        QWindow* window = box->windowHandle();
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (const char c : {'2', '0', '0', '3'})
            QTest::keyClick(window, c);
        QTest::keyClick(window, Qt::Key_Return);
        // Should the box still be up, it goes, so a failure cannot hang the run.
        QTimer::singleShot(0, [box = QPointer<QInputDialog>(box)] {
            if (box && box->isVisible())
                box->reject();
        });
    });
    Cal->YearMenu()->Items()->Items(0)->Click();
    SetDialogService(scripted);
    EXPECT_EQ(caption, QStringLiteral("Enter New Year:"));
    EXPECT_EQ(prompt, QStringLiteral("Enter Valid Year (2000-2010)"));
    EXPECT_DOUBLE_EQ(std::trunc(Cal->Date()), EncodeDate(2003, 6, 15));
    EXPECT_EQ(Changes, 1);
}

TEST_F(CalendarTest, TheTitleOpensItsMenus)
{
    Cal->SetDate(EncodeDate(2009, 6, 15));
    bool showing = false;
    // The click opens a popup menu whose loop blocks mouseClick. The 50 ms timer fires while the
    // menu is open, records that it shows and then closes it.
    QTimer::singleShot(50, [&] {
        showing = Cal->YearMenu()->Showing();
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
    });
    QTest::mouseClick(Cal->Widget(), Qt::LeftButton, Qt::NoModifier, PointOf(TdwCalendarHit::TitleYear));
    EXPECT_TRUE(showing);
    // Once the click returns, the menu is closed again, and it was built with the default twenty
    // years.
    EXPECT_FALSE(Cal->YearMenu()->Showing());
    EXPECT_EQ(Cal->YearMenu()->Items()->Count(), 20);
}

TEST_F(CalendarTest, BoldDaysComeFromTheEvent)
{
    int asked = 0;
    // OnCalcBoldDay is asked once for each day of the month. Accept marks the day bold.
    Cal->OnCalcBoldDay = [&](TObject*, TDateTime, int, int Day, int, bool& Accept) {
        ++asked;
        Accept = Day == 1 || Day == 15;
    };
    // One bit per day, day d at bit d-1: days 1 and 15 set bits 0 and 14, giving 0x4001. June has
    // 30 days, so the event was asked 30 times.
    EXPECT_EQ(Cal->DayStateMask(2009, 6), 0x4001u);
    EXPECT_EQ(asked, 30);
    // Clearing the options removes mdoDayState, so the mask is empty and the event is not asked.
    Cal->SetOptions({});
    EXPECT_EQ(Cal->DayStateMask(2009, 6), 0u);
    EXPECT_EQ(asked, 30) << "without mdoDayState nobody is asked";
}

TEST_F(CalendarTest, ShiftAndTheArrowsSelectARange)
{
    Cal->SetOptions({mdoMultiSelect});
    Cal->SetMaxSelectCount(5);
    Cal->SetDate(EncodeDate(2009, 6, 15));
    // Each Shift+Right extends the range by a day from the anchor on June 15, here to June 17.
    PressKey(Form, Qt::Key_Right, Qt::ShiftModifier);
    PressKey(Form, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(Cal->SelectionStart(), EncodeDate(2009, 6, 15));
    EXPECT_DOUBLE_EQ(Cal->SelectionEnd(), EncodeDate(2009, 6, 17));
    PressKey(Form, Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(std::trunc(Cal->Date()), EncodeDate(2009, 6, 15)) << "no paging with a range";
    const int beeps = Dialogs.Beeps;
    // Shift+Down would stretch the range to June 24, ten days, which is more than five. It beeps
    // and leaves the range as it was, so Shift+Left then shrinks it to June 16.
    PressKey(Form, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Dialogs.Beeps, beeps + 1) << "more than MaxSelectCount days";
    PressKey(Form, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(Cal->SelectionEnd(), EncodeDate(2009, 6, 16));
    // The ends are swapped into order and the range is cut to MaxSelectCount days from the start:
    // June 20 to 24.
    Cal->SetSelectionRange(EncodeDate(2009, 6, 30), EncodeDate(2009, 6, 20));
    EXPECT_DOUBLE_EQ(Cal->SelectionStart(), EncodeDate(2009, 6, 20));
    EXPECT_DOUBLE_EQ(Cal->SelectionEnd(), EncodeDate(2009, 6, 24));
}

TEST_F(CalendarTest, SettingsCopyOnlyFromTheirOwnKind)
{
    TdwDateTimeColors colors(nullptr);
    colors.SetTitleBackColor(clRed);
    // Assign copies from a colors object of the same type.
    Cal->CalColors()->Assign(&colors);
    EXPECT_EQ(Cal->CalColors()->TitleBackColor(), clRed);
    TFont font;
    try {
        // Any other type, and null, throws EConvertError naming both types ("nil" for null).
        Cal->CalColors()->Assign(&font);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TFont to a TdwDateTimeColors");
    }
    try {
        Cal->CalColors()->Assign(nullptr);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a nil to a TdwDateTimeColors");
    }
    const std::pair<TdwCalDayOfWeek, int> days[] = {{dwdowMonday, 2},
                                                    {dwdowSaturday, 7},
                                                    {dwdowSunday, 1},
                                                    {dwdowLocaleDefault, dwLocaleFirstDayOfWeek()}};
    // dwFirstDayOfWeek turns the setting into a day number counted from Sunday as 1, and the
    // locale default into whatever the locale says.
    for (const auto& [day, sundayBased] : days)
        EXPECT_EQ(dwFirstDayOfWeek(day), sundayBased) << day;
    Cal->SetDate(EncodeDate(2009, 6, 15));
    Cal->SetFirstDayOfWeek(dwdowMonday);
    TDateTime first = 0;
    // With Monday first, the cell of June 1 must hit-test as a day whose date is a Monday.
    QPoint corner = DayPoint(EncodeDate(2009, 6, 1));
    EXPECT_EQ(Cal->HitTest(corner.x(), corner.y(), first), TdwCalendarHit::Day);
    EXPECT_EQ(DayOfWeek(first), 2) << "June 1, 2009, a Monday, opens its week";
}

// The locale default follows the user's time locale: each is compiled by localedef into
// a directory of the test's own, named by LOCPATH and LC_ALL as a user's session names it.
TEST_F(CalendarTest, TheLocaleDefaultWeekStartsOnTheUsersFirstDay)
{
    // The locales are compiled into a temporary directory, and LOCPATH makes the C library look
    // for them there. LC_ALL is saved first so the test can put it back when it ends.
    const TempDir locales("calendar-locales");
    const std::string dir = locales.Root();
    const char* const savedAll = std::getenv("LC_ALL");
    const std::string saved = savedAll ? savedAll : "";
    setenv("LOCPATH", dir.c_str(), 1);
    const struct {
        const char* Locale;
        int FirstDay;  // 1 = Sunday
    } cases[] = {{"de_DE", 2}, {"en_US", 1}, {"ar_EG", 7}, {"xx_NONE", 1}};
    Cal->SetDate(EncodeDate(2009, 6, 15));
    Cal->SetFirstDayOfWeek(dwdowLocaleDefault);
    for (const auto& c : cases) {
        const std::string name = std::string(c.Locale) + ".UTF-8";
        if (std::string(c.Locale) != "xx_NONE") {
            const std::string make =
                    "localedef -i " + std::string(c.Locale) + " -f UTF-8 " + dir + "/" + name;
            ASSERT_EQ(std::system(make.c_str()), 0) << make;
        }
        setenv("LC_ALL", name.c_str(), 1);
        EXPECT_EQ(dwFirstDayOfWeek(dwdowLocaleDefault), c.FirstDay) << c.Locale;
        // The calendar is repainted so its layout follows the newly set locale.
        Cal->Invalidate();
        // The first day of the week of June 1, 2009 (a Monday) opens its row: the next
        // six follow it on the row, the seventh opens the next.
        const TDateTime opening = EncodeDate(2009, 5, 31) + (c.FirstDay == 7 ? -1 : c.FirstDay - 1);
        // Within a week the x grows along one row, and the seventh day after the opening one
        // returns to the first column.
        EXPECT_LT(DayPoint(opening).x(), DayPoint(opening + 6).x()) << c.Locale;
        EXPECT_EQ(DayPoint(opening).y(), DayPoint(opening + 6).y()) << c.Locale;
        EXPECT_EQ(DayPoint(opening).x(), DayPoint(opening + 7).x()) << c.Locale;
        if (c.FirstDay == 2)
            KeepScreenshot(Cal->Widget()->grab(), "calendar-locale-monday.png");
    }
    if (savedAll)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    unsetenv("LOCPATH");
}

// Calendar enlarged to show several months at once.
class EnlargedCalendarTest : public CalendarTest {
protected:
    // Room for two months by two, from June 2009.
    void SetUp() override
    {
        CalendarTest::SetUp();
        Cal->SetDate(EncodeDate(2009, 6, 15));
        const TSize one = Cal->MinimumSize();
        // Twice the minimum width (plus 10) and twice the minimum height fit two columns and two
        // rows of months. The form grows so the whole calendar is on it.
        Cal->SetBounds(10, 10, 2 * one.cx + 10, 2 * one.cy);
        Form->SetBounds(100, 100, Cal->Width() + 40, Cal->Height() + 40);
    }
    // A point over the title's month (or year) of the shown month Month (1-based year's).
    QPoint TitlePoint(TdwCalendarHit Wanted, int Month)
    {
        for (int y = 0; y < Cal->Height(); ++y)
            for (int x = 0; x < Cal->Width(); ++x) {
                TDateTime hit = 0;
                // Each pixel of the wanted title part is tried in turn.
                if (Cal->HitTest(x, y, hit) != Wanted)
                    continue;
                // The day under the title's point, further down, names its month.
                for (int below = y; below < Cal->Height(); ++below)
                    if (Cal->HitTest(x, below, hit) == TdwCalendarHit::Day) {
                        int year, month, day;
                        // The first day cell below the title can belong to the previous month's
                        // last week. Seven days later always falls in the month under the title.
                        DecodeDate(hit + 7, year, month, day);
                        if (month == Month)
                            return QPoint(x + 2, y + 2);
                        // Only the first day cell below is looked at. If its month is wrong, the
                        // scan moves on to the next pixel.
                        break;
                    }
            }
        ADD_FAILURE() << "no title of month " << Month;
        return QPoint();
    }
    TDateTime FirstShown() const { return Cal->FirstShownMonth(); }
    // Clicks Part of the title of the shown month Month and answers the captions of the
    // menu that comes up; its item Choose (none when -1) is clicked before it closes.
    std::vector<String> MenuOfTitle(TdwCalendarHit Part, int Month, int Choose)
    {
        std::vector<String> captions;
        // The popup menu blocks the click, so the captions are read, an item is chosen and the
        // popup is closed from a timer that fires while the menu is open.
        QTimer::singleShot(50, [&] {
            TMenu* menu = Part == TdwCalendarHit::TitleMonth ? Cal->MonthMenu() : Cal->YearMenu();
            captions = Captions(menu);
            if (Choose >= 0)
                menu->Items()->Items(Choose)->Click();
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
        QTest::mouseClick(Cal->Widget(), Qt::LeftButton, Qt::NoModifier, TitlePoint(Part, Month));
        return captions;
    }
};

TEST_F(EnlargedCalendarTest, ItShowsAsManyMonthsAsFitAndKeysMoveAcrossThem)
{
    // The 2x2 layout shows four months, June to September 2009, and the buttons move by four.
    EXPECT_EQ(Cal->MonthColumns(), 2);
    EXPECT_EQ(Cal->MonthRows(), 2);
    EXPECT_EQ(Cal->MonthDelta(), 4);
    EXPECT_DOUBLE_EQ(FirstShown(), EncodeDate(2009, 6, 1));

    // Keys move the date from month to month; the months scroll only to keep it shown.
    struct Case {
        TDateTime Start;
        Qt::Key Key;
        TDateTime Expected;
        TDateTime FirstShown;
    };
    // A date moved within the shown months leaves the first shown month alone. Down from September
    // 28 to October 5 scrolls one month, to July. Up from July 3 to June 26 scrolls back to June.
    const Case cases[] = {
            {EncodeDate(2009, 6, 30), Qt::Key_Right, EncodeDate(2009, 7, 1), EncodeDate(2009, 6, 1)},
            {EncodeDate(2009, 8, 31), Qt::Key_PageDown, EncodeDate(2009, 9, 30), EncodeDate(2009, 6, 1)},
            {EncodeDate(2009, 9, 28), Qt::Key_Down, EncodeDate(2009, 10, 5), EncodeDate(2009, 7, 1)},
            {EncodeDate(2009, 7, 3), Qt::Key_Up, EncodeDate(2009, 6, 26), EncodeDate(2009, 6, 1)},
    };
    for (const Case& c : cases) {
        Cal->SetDate(c.Start);
        PressKey(Form, c.Key);
        EXPECT_DOUBLE_EQ(std::trunc(Cal->Date()), c.Expected) << c.Start << " key " << c.Key;
        EXPECT_DOUBLE_EQ(FirstShown(), c.FirstShown) << c.Start << " key " << c.Key;
    }
}

TEST_F(EnlargedCalendarTest, ClicksReachEveryMonthAndTheButtonsMoveByAllShown)
{
    // A day of the last month shown, then the buttons: four months at a time.
    QTest::mouseClick(Cal->Widget(), Qt::LeftButton, Qt::NoModifier, DayPoint(EncodeDate(2009, 9, 10)));
    EXPECT_DOUBLE_EQ(std::trunc(Cal->Date()), EncodeDate(2009, 9, 10));
    EXPECT_DOUBLE_EQ(FirstShown(), EncodeDate(2009, 6, 1));
    // Next moves the date and every shown month by four: September 10 becomes January 10, 2010,
    // and October is shown first.
    QTest::mouseClick(Cal->Widget(), Qt::LeftButton, Qt::NoModifier, PointOf(TdwCalendarHit::TitleBtnNext));
    EXPECT_DOUBLE_EQ(std::trunc(Cal->Date()), EncodeDate(2010, 1, 10));
    EXPECT_DOUBLE_EQ(FirstShown(), EncodeDate(2009, 10, 1));
    QTest::mouseClick(Cal->Widget(), Qt::LeftButton, Qt::NoModifier, PointOf(TdwCalendarHit::TitleBtnPrev));
    EXPECT_DOUBLE_EQ(std::trunc(Cal->Date()), EncodeDate(2009, 9, 10));
    EXPECT_DOUBLE_EQ(FirstShown(), EncodeDate(2009, 6, 1));
    EXPECT_EQ(Changes, 3);

    // Days of the months around show only before the first month and after the last:
    // May 31 in June's first week, October 1 after September; July's own last days
    // stand in July alone.
    const auto hits = [this](TDateTime Date) {
        int count = 0;
        for (int y = 0; y < Cal->Height(); y += 2)
            for (int x = 0; x < Cal->Width(); x += 2) {
                TDateTime hit = 0;
                count += Cal->HitTest(x, y, hit) == TdwCalendarHit::Day && hit == Date;
            }
        return count;
    };
    const int one = hits(EncodeDate(2009, 7, 15));
    ASSERT_GT(one, 0);
    EXPECT_EQ(hits(EncodeDate(2009, 5, 31)), one);
    EXPECT_EQ(hits(EncodeDate(2009, 7, 31)), one) << "not again in August's first week";
    EXPECT_EQ(hits(EncodeDate(2009, 8, 1)), one) << "not again in July's last week";
    EXPECT_EQ(hits(EncodeDate(2009, 10, 1)), one);

    // A click on a day after the last month scrolls the months to show it.
    QTest::mouseClick(Cal->Widget(), Qt::LeftButton, Qt::NoModifier, DayPoint(EncodeDate(2009, 10, 1)));
    EXPECT_DOUBLE_EQ(std::trunc(Cal->Date()), EncodeDate(2009, 10, 1));
    EXPECT_DOUBLE_EQ(FirstShown(), EncodeDate(2009, 7, 1));
}

TEST_F(EnlargedCalendarTest, EachTitleOffersItsOwnMonthAndYear)
{
    Cal->SetMaxDate(EncodeDate(2010, 3, 31));
    // Under August's title the month menu checks August; December moves every month,
    // and the date with them, four months on.
    std::vector<String> captions = MenuOfTitle(TdwCalendarHit::TitleMonth, 8, 11);
    ASSERT_EQ(captions.size(), 12u);
    EXPECT_EQ(captions[7], "August*");
    EXPECT_EQ(captions[11], "December") << "June moved four months on is within the limits";
    EXPECT_DOUBLE_EQ(std::trunc(Cal->Date()), EncodeDate(2009, 10, 15));
    EXPECT_DOUBLE_EQ(FirstShown(), EncodeDate(2009, 10, 1));
    EXPECT_EQ(Changes, 1);

    // Under January 2010's title the year menu checks 2010; 2011 would take the date
    // past the maximum.
    Cal->PopupYearOptions()->SetStartYear(2000);
    // The months shown are now October 2009 to January 2010, so month 1 is January 2010's title.
    // From a start year of 2000, twenty years put 2010 at index 10, the first of the second
    // column.
    captions = MenuOfTitle(TdwCalendarHit::TitleYear, 1, -1);
    ASSERT_EQ(captions.size(), 20u);
    EXPECT_EQ(captions[9], "2009");
    EXPECT_EQ(captions[10], "2010|*") << "the second column begins with 2010";
    EXPECT_EQ(captions[11], "2011-");
    Cal->BuildYearMenu();
    EXPECT_EQ(Captions(Cal->YearMenu())[9], "2009*") << "without a title clicked: the date's own year";
}

TEST_F(EnlargedCalendarTest, Screenshot)
{
    // Only the first of each month is bold, across all four shown months.
    Cal->SetOptions({mdoDayState});
    Cal->OnCalcBoldDay = [](TObject*, TDateTime, int, int Day, int, bool& Accept) { Accept = Day == 1; };
    Cal->SetDate(EncodeDate(2009, 7, 15));
    QCoreApplication::processEvents();
    KeepScreenshot(Cal->Widget()->grab(), "monthcalendar-enlarged.png");
}

TEST_F(CalendarTest, Screenshot)
{
    Cal->SetOptions({mdoDayState, mdoWeekNumbers});
    // Days 1, 8, 15, 22 and 29 are bold. With week numbers shown and a minimum of June 4, June 1
    // to 3 are drawn greyed.
    Cal->OnCalcBoldDay = [](TObject*, TDateTime, int, int Day, int, bool& Accept) { Accept = Day % 7 == 1; };
    Cal->SetMinDate(EncodeDate(2009, 6, 4));
    Cal->SetDate(EncodeDate(2009, 6, 15));
    QCoreApplication::processEvents();
    KeepScreenshot(Cal->Widget()->grab(), "monthcalendar.png");
}

}  // namespace
