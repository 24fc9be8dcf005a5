// A lunar anniversary's options in the running app: turning the year wheel
// keeps the month picked, across years with a leap month before it, and a
// leap month comes back in the years that have it. One made for today, with
// a day-before alarm, rings before its next lunar occurrence, not yesterday.

#include "AppFixture.h"
#include "Eventually.h"

#include "calendar/options/AnniSetting.h"
#include "editor/info/TodoInfo.h"
#include "editor/screen/TextEditor.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "shell/adapters/EditorPanelAdapter.h"
#include "shell/main/MainView.h"
#include "platform/core/Clock.h"
#include "toolkit/Function.h"
#include "toolkit/dates/LunarCal.h"
#include "toolkit/controls/WheelPicker.h"

#include <QTest>

namespace {

class LunarAnniversary : public AppFixture {
protected:
    NavController* openOptions()
    {
        auto* e = static_cast<EditorPanelAdapter*>(main()->editor());
        TodoInfo* panel = e && e->editor() ? dynamic_cast<TodoInfo*>(e->editor()->infoPanel()) : nullptr;
        if (!panel)
            return nullptr;
        clickAt(panel, panel->rect().center());
        (void)QTest::qWaitFor([panel] { return panel->popoverController() && panel->popoverController()->isVisible(); },
                              kEventuallyMs);
        Popover* pop = panel->popoverController();
        return pop ? qobject_cast<NavController*>(pop->content()) : nullptr;
    }
    // Turns the year wheel notch by notch until it shows the year.
    static bool turnYearTo(WheelPicker* wheels, int year)
    {
        const int row = year - 1900;
        for (int i = 0; i < 200 && wheels->selectedRow(0) != row; ++i) {
            const int step = wheels->selectedRow(0) > row ? 120 : -120;
            wheel(wheels, wheels->columnRect(0).center(), QPoint(0, step));
        }
        return wheels->selectedRow(0) == row;
    }
};

} // namespace

TEST_F(LunarAnniversary, TheYearWheelKeepsTheMonthPicked)
{
    struct Case {
        const char* text;   // the anniversary's lunar date
        int year;           // the year turned to
        const char* month;  // the month row shown then
        const char* after;  // the lunar date then
    };
    const Case cases[] = {
        // 2020 has a leap month after month 4: row 10 there is month 10.
        {"(음) 2043년 11월 06일", 2020, "11월", "(음) 2020년 11월 06일"},
        {"(윤) 2020년 04월 06일", 2021, "4월", "(음) 2021년 04월 06일"},
        // Across years without it, back to a year with the leap month 4.
        {"(윤) 2020년 04월 06일", 2001, "4월(윤달)", "(윤) 2001년 04월 06일"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Data_Note item = typedItem(3, QStringLiteral("grandmother's day %1").arg(&c - cases));
        item.setExtraint2(1);
        item.setExtratext3(QString::fromUtf8(c.text));
        item.setNodate(0);
        item.setDuedate(gFunction->getDuedateFromLunarDuedateStr(item.extratext3()).value_or(0));
        ASSERT_TRUE(openStored(item));
        NavController* nav = openOptions();
        ASSERT_TRUE(nav);
        auto* options = qobject_cast<AnniSetting*>(nav->root());
        ASSERT_TRUE(options);
        WheelPicker* wheels = options->lunarPicker();
        ASSERT_TRUE(wheels->isVisible());
        ASSERT_TRUE(turnYearTo(wheels, c.year));
        EXPECT_EQ(wheels->rows(1).value(wheels->selectedRow(1)), QString::fromUtf8(c.month));
        EXPECT_EQ(wheels->rows(2).value(wheels->selectedRow(2)), QStringLiteral("6일"));
        EXPECT_EQ(options->logic().note().extratext3(), QString::fromUtf8(c.after));
        shot(QStringLiteral("lunar-year-wheel"));
        pressEscape();
        main()->closeEditor(0);
        ASSERT_EVENTUALLY(main()->editor() == nullptr);
    }
}


// Made on the day itself (a leap month's day too), the anniversary's
// day-before alarm is the one before its next lunar occurrence.
TEST_F(LunarAnniversary, OneMadeTodayRingsBeforeItsNextLunarOccurrence)
{
    struct Case {
        int y, m, d;   // today, solar
        bool leap;     // today lies in a leap month
    };
    const Case cases[] = {
        {2026, 12, 14, false},
        {2026, 2, 17, false},   // the lunar new year
        {2028, 7, 2, true},     // leap month 5 of 2028, again in 2039
        {2023, 4, 1, true},     // leap month 2 of 2023, again in 2042
        {2025, 8, 1, true},     // leap month 6 of 2025, again in 2036
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1-%2-%3").arg(c.y).arg(c.m).arg(c.d).toStdString());
        const double today = *gFunction->getDateFromDay(c.y, c.m, c.d, 0, 0);
        Clock::setFixed(today + 15 * 3600);
        gFunction->resetToday();
        LunarCal lunar;
        ASSERT_TRUE(lunar.SolarToLunar(c.y, c.m, c.d));
        ASSERT_EQ(lunar.isYoondal(), c.leap);
        // The next year of the lunar calendar that has this lunar day.
        std::optional<double> next;
        for (int year = lunar.lunarYear() + 1; year <= 2042 && !next; ++year) {
            LunarCal there;
            if ((!c.leap || LunarCal::isYoondal(year, lunar.lunarMonth()))
                && there.LunarToSolar(year, lunar.lunarMonth(), lunar.lunarDay(), c.leap))
                next = gFunction->getDateFromDay(there.sunYear(), there.sunMonth(), there.sunDay(), 0, 0);
        }
        ASSERT_TRUE(next.has_value());

        Data_Note item = typedItem(3, QStringLiteral("grandfather's day %1").arg(&c - cases));
        item.setExtraint2(1);
        item.setExtratext3(gFunction->changeSolarToLunar(today));
        item.setNodate(0);
        item.setDuedate(today);
        ASSERT_TRUE(item.alarm());
        ASSERT_NE(item.extraint1(), 0);
        const double offset = item.alarmvalcount() * 60.0 - item.alarmvalunit() * 86400.0;
        ASSERT_LT(offset, 0.0) << "an alarm before the day";
        ASSERT_TRUE(openStored(item));
        auto* panel = dynamic_cast<TodoInfo*>(editor()->infoPanel());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->anniTexts().alarm, gFunction->getDateStrFromDate(gFunction->getDayBegin(*next) + offset, false));
        // The options say the same on their alarm row.
        NavController* nav = openOptions();
        ASSERT_TRUE(nav);
        auto* options = qobject_cast<AnniSetting*>(nav->root());
        ASSERT_TRUE(options);
        EXPECT_EQ(options->logic().alarmDetail(), panel->anniTexts().alarm);
        if (&c == cases + 2)
            shot(QStringLiteral("lunar-today-alarm"));
        pressEscape();
        main()->closeEditor(0);
        ASSERT_EVENTUALLY(main()->editor() == nullptr);
    }
    Clock::reset();
    gFunction->resetToday();
}
