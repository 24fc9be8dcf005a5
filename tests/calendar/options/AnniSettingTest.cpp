/*
 * Checks how an anniversary note is edited, first through the wheel tables, then through the logic
 * alone, and last on the built screen. A test makes a note, hands it to a logic object that edits
 * it in place, switches lunar dates on, turns the year, month and day wheels, and reads the due
 * date and lunar text back from the note. Expected lunar days are worked out with LunarCal instead
 * of being written down. They rest on the clock standing at 15 March 2024, so a test that moves
 * the clock has to put it back.
 */
#include "OptionsTestSupport.h"

#include "calendar/options/AnniSetting.h"
#include "platform/core/Clock.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "toolkit/Function.h"
#include "toolkit/controls/WheelPicker.h"
#include "toolkit/dates/LunarCal.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Keeps the reported codes in order of arrival, so a test can check the first, the last and how
// many there were. The logic gets a pointer to it, so the owner is declared before the logic and
// outlives it.
struct AnniOwner : AnniSettingDelegate {
    QList<int> codes;
    void Response_AnniSetting(int code) override { codes << code; }
};

// Leaves extraint2 alone; a test that needs a lunar note sets it to 1 and writes the lunar text to
// extratext3 itself.
Data_Note solarAnni(double due)
{
    Data_Note n;
    n.setNoteType(3);
    n.setNodate(0);
    n.setDuedate(due);
    n.setExtraint1(1);
    return n;
}

double solarOf(int y, int m, int d, bool leap)
{
    // LunarToSolar leaves its result inside the object, so the sun getters are read only after it
    // succeeds. The result is midnight in Seoul, which lets the tests compare due dates for exact
    // equality.
    LunarCal cal;
    if (!cal.LunarToSolar(y, m, d, leap))
        return -1;
    return seoul(cal.sunYear(), cal.sunMonth(), cal.sunDay(), 0, 0);
}

// Picks a lunar date on the wheels of a fresh logic.
void pick(AnniSettingLogic& logic, int year, int month, bool leap, int day)
{
    // The year goes first because the month rows depend on it: in 2020 the leap fourth month takes
    // row 4 and pushes May to row 5. Rows count from 0, so 2024 is row 124 and day 15 is row 14. A
    // single turn can already rewrite the note, so only the state after the third turn is the
    // picked date.
    logic.selectLunar(0, year - 1900);
    logic.selectLunar(1, LunarWheels::rowOfMonth(year, month, leap));
    logic.selectLunar(2, day - 1);
}

} // namespace

TEST(LunarWheels, LeapMonthFollowsItsMonth)
{
    // The row numbers below hold only if 2020 has a leap fourth month, so the test stops here if
    // the calendar disagrees.
    ASSERT_TRUE(LunarCal::isYoondal(2020, 4));
    LunarWheels wheels;
    const QStringList names = wheels.monthNames(2020);
    ASSERT_EQ(names.size(), 13);
    EXPECT_EQ(names[3], QStringLiteral("4월"));
    EXPECT_EQ(names[4], QStringLiteral("4월(윤달)"));
    EXPECT_EQ(names[5], QStringLiteral("5월"));
    // The reverse lookup has to undo the shift: row 4 is the leap fourth month and row 5 is May,
    // while rows before the leap month are simply month minus 1.
    EXPECT_EQ(LunarWheels::monthOfRow(2020, 4).month, 4);
    EXPECT_TRUE(LunarWheels::monthOfRow(2020, 4).leap);
    EXPECT_EQ(LunarWheels::monthOfRow(2020, 5).month, 5);
    EXPECT_FALSE(LunarWheels::monthOfRow(2020, 5).leap);
    EXPECT_EQ(wheels.monthNames(2021).size(), 12);
    // The years 1900 to 2043, both included, make 144 rows.
    EXPECT_EQ(LunarWheels::yearRows().size(), 144);
    EXPECT_EQ(LunarWheels::yearRows().last(), QStringLiteral("2043년"));
    // A lunar month has 29 or 30 days, and the test accepts either.
    const int days = LunarWheels::dayCount(2020, 4);
    EXPECT_TRUE(days == 29 || days == 30);
    // Each object builds its own list.
    LunarWheels other;
    EXPECT_EQ(other.monthNames(2020).size(), 13);
}

TEST(AnniSettingLogic, LunarOffer)
{
    struct Case {
        const char* country;
        const char* language;
        bool lunarNote, offered;
    };
    // One of three things is enough: country KR, language ko, or a note that is already lunar.
    // Letter case does not matter for the two codes. The last case keeps the choice open for a
    // lunar note under US and en, where it would otherwise be withheld.
    for (const Case c : {Case{"KR", "en", false, true}, Case{"kr", "de", false, true}, Case{"US", "ko", false, true},
                         Case{"DE", "KO", false, true}, Case{"US", "en", false, false}, Case{"US", "en", true, true}}) {
        Data_Note n = solarAnni(seoul(2024, 5, 1, 0, 0));
        n.setExtraint2(c.lunarNote ? 1 : 0);
        EXPECT_EQ(AnniSettingLogic::lunarOffered(QString::fromLatin1(c.country), QString::fromLatin1(c.language), n),
                  c.offered)
            << c.country << " " << c.language;
    }
}

TEST(AnniSettingLogic, PickedLunarDateMovesToTheNextOccurrence)
{
    // A date later this year stays in this year.
    {
        Data_Note n = solarAnni(seoul(2024, 5, 1, 0, 0));
        AnniOwner owner;
        AnniSettingLogic logic(n, &owner);
        logic.OnSwitchDueTime(true);
        pick(logic, 2024, 8, false, 15);
        EXPECT_EQ(n.duedate().value_or(-1), solarOf(2024, 8, 15, false));
        EXPECT_EQ(n.extratext3(), QStringLiteral("(음) 2024년 08월 15일"));
        // The switch and the three wheel turns are four calls, and the owner hears four codes.
        EXPECT_EQ(owner.codes.size(), 4);
    }
    // A leap-month date lands only in a year with that leap month.
    {
        // A past year with a leap month m that comes again after 2024.
        int pickedYear = 0, month = 0, want = 0;
        // Searches backwards from 2023 for a leap month that returns between 2025 and 2042.
        // Setting want ends all three loops at once, so pickedYear, month and want belong to the
        // same match, and want is the first return after 2024.
        for (int y = 2023; y >= 1990 && !want; --y)
            for (int m = 1; m <= 12 && !want; ++m) {
                if (!LunarCal::isYoondal(y, m))
                    continue;
                for (int later = 2025; later <= 2042 && !want; ++later)
                    if (LunarCal::isYoondal(later, m)) {
                        pickedYear = y;
                        month = m;
                        want = later;
                    }
            }
        ASSERT_NE(want, 0);
        Data_Note n = solarAnni(seoul(2024, 5, 1, 0, 0));
        AnniSettingLogic logic(n, nullptr);
        logic.OnSwitchDueTime(true);
        pick(logic, pickedYear, month, true, 10);
        // The due date moves on to the year found, while the text keeps the year that was picked.
        EXPECT_EQ(n.duedate().value_or(-1), solarOf(want, month, 10, true)) << pickedYear << " " << month;
        EXPECT_TRUE(n.extratext3().startsWith(QStringLiteral("(윤) %1년").arg(pickedYear)));
    }
    // Day 30 skips years whose month has 29 days.
    {
        int month = 0;
        // From month 3 on, the 2024 date would still lie ahead of 15 March, so nothing but the
        // missing day 30 can rule out 2024.
        for (int m = 3; m <= 12 && !month; ++m)
            if (LunarCal::getLunarMonthCount(2024, m, false) == 29 && !LunarCal::isYoondal(2024, m - 1))
                month = m;
        ASSERT_NE(month, 0);
        int want = 2025;
        // The first later year in which the month has 30 days is the expected one; the limit keeps
        // the loop from running on when there is none.
        while (want <= 2042 && LunarCal::getLunarMonthCount(want, month, false) != 30)
            ++want;
        ASSERT_LE(want, 2042);
        Data_Note n = solarAnni(seoul(2024, 5, 1, 0, 0));
        AnniSettingLogic logic(n, nullptr);
        logic.OnSwitchDueTime(true);
        int pickedYear = 2023;
        // The picked year needs a 30-day month too, or the day wheel would have no row for day 30.
        while (pickedYear > 1990 && LunarCal::getLunarMonthCount(pickedYear, month, false) != 30)
            --pickedYear;
        pick(logic, pickedYear, month, false, 30);
        EXPECT_EQ(n.duedate().value_or(-1), solarOf(want, month, 30, false)) << month;
    }
}

TEST(AnniSettingLogic, PassedDateIn2042KeepsItsPastDay)
{
    // On 1 December 2042 the fifth day of the first lunar month is long past. The date then stays
    // in 2042 although the year wheel also has a row for 2043.
    Clock::setFixed(seoul(2042, 12, 1, 10, 0));
    Data_Note n = solarAnni(seoul(2042, 3, 1, 0, 0));
    AnniSettingLogic logic(n, nullptr);
    logic.OnSwitchDueTime(true);
    pick(logic, 2042, 1, false, 5);
    EXPECT_EQ(n.duedate().value_or(-1), solarOf(2042, 1, 5, false));
    // The clock is shared by the whole test program, so later tests would see 2042 without this.
    Clock::setFixed(kNow);
}

TEST(AnniSettingLogic, SwitchOffAndUnreadableTexts)
{
    // Off: the solar day of the lunar date in the year of the text.
    Data_Note n = solarAnni(seoul(2024, 5, 1, 0, 0));
    n.setExtraint2(1);
    n.setExtratext3(QStringLiteral("(음) 2020년 01월 01일"));
    AnniSettingLogic logic(n, nullptr);
    logic.OnSwitchDueTime(false);
    // Switching off converts the date exactly as the text states it, in 2020, and does not look
    // for the next occurrence.
    EXPECT_EQ(n.duedate().value_or(-1), solarOf(2020, 1, 1, false));
    EXPECT_EQ(n.extraint2(), 0);
    EXPECT_TRUE(n.extratext3().isEmpty());

    // An unreadable text keeps the day the note had.
    Data_Note bad = solarAnni(seoul(2024, 5, 1, 0, 0));
    bad.setExtraint2(1);
    bad.setExtratext3(QStringLiteral("garbage"));
    AnniSettingLogic logic2(bad, nullptr);
    // Building the logic on a text it cannot read must not touch the note.
    EXPECT_EQ(bad.duedate().value_or(-1), seoul(2024, 5, 1, 0, 0));
    logic2.OnSwitchDueTime(false);
    EXPECT_EQ(bad.duedate().value_or(-1), seoul(2024, 5, 1, 0, 0));
    EXPECT_EQ(bad.nodate(), 0);
}

TEST(AnniSettingLogic, YearOutsideTheWheelsShowsTheNearestRowAndChangesNothing)
{
    Data_Note n = solarAnni(seoul(2024, 5, 1, 0, 0));
    n.setExtraint2(1);
    n.setExtratext3(QStringLiteral("(음) 1890년 05월 10일"));
    AnniSettingLogic logic(n, nullptr);
    // 1890 lies before the first row, so the wheel rests on row 0, which is 1900.
    // lunarSelectionExact tells that this row is not the stored date, and the note stays as it was
    // until a wheel is turned.
    EXPECT_EQ(logic.lunarSelection().yearRow, 0);
    EXPECT_FALSE(logic.lunarSelectionExact());
    EXPECT_EQ(n.duedate().value_or(-1), seoul(2024, 5, 1, 0, 0));
    EXPECT_EQ(n.extratext3(), QStringLiteral("(음) 1890년 05월 10일"));
    logic.selectLunar(0, 124);  // 2024
    EXPECT_TRUE(n.extratext3().startsWith(QStringLiteral("(음) 2024년")));
}

TEST(AnniSettingLogic, RepeatTodayAndCancelRestoresAllFields)
{
    Data_Note n;
    n.setNoteType(3);
    n.setNodate(1);
    n.setDuedate(0);
    n.setExtraint1(0);
    n.setRepeatdayofweek(2, true);
    n.setStatus(5);
    n.setExtraint3(2);
    // Copied before the logic exists, so it holds the values that cancel has to bring back.
    const Data_Note before = n;
    AnniOwner owner;
    AnniSettingLogic logic(n, &owner);
    logic.prepareAlarmRow();
    EXPECT_EQ(n.nodate(), 0);
    // The undated note gets today's date at 11:00, with the clock standing at 10:00.
    EXPECT_EQ(n.duedate().value_or(-1), seoul(2024, 3, 15, 11, 0));
    // Switching repeat on sets a rule of every 1 year, unit 3 being the year, and clears the
    // weekday flag set above.
    logic.OnSwitchRepeat(true);
    EXPECT_EQ(n.repeatmode(), 1);
    EXPECT_EQ(n.repeatunit(), 3);
    EXPECT_EQ(n.repeatcount(), 1);
    EXPECT_FALSE(n.repeatdayofweek(2));
    logic.OnSwitchDueTime(true);
    pick(logic, 2024, 9, false, 1);
    // The alarm fields are changed directly on the note, as an alarm editor sharing it would, and
    // the logic is then told through the alarm response. Cancel has to undo these edits as well.
    n.setAlarm(1);
    n.setAlarmvalunit(2);
    n.setAlarmvalcount(30);
    logic.Response_AlarmSetting(1);
    logic.cancelSetting();
    EXPECT_EQ(owner.codes.first(), 2);
    EXPECT_EQ(owner.codes.last(), 0);
    EXPECT_TRUE(owner.codes.contains(4));
    EXPECT_EQ(n.duedate(), before.duedate());
    EXPECT_EQ(n.nodate(), before.nodate());
    EXPECT_EQ(n.repeatmode(), before.repeatmode());
    EXPECT_TRUE(n.repeatdayofweek(2));
    EXPECT_EQ(n.repeatunit(), before.repeatunit());
    EXPECT_EQ(n.repeatcount(), before.repeatcount());
    EXPECT_EQ(n.alarm(), before.alarm());
    EXPECT_EQ(n.alarmvalunit(), before.alarmvalunit());
    EXPECT_EQ(n.alarmvalcount(), before.alarmvalcount());
    EXPECT_EQ(n.extraint1(), before.extraint1());
    EXPECT_EQ(n.extraint2(), before.extraint2());
    EXPECT_EQ(n.extraint3(), before.extraint3());
    EXPECT_EQ(n.extratext3(), before.extratext3());
    EXPECT_EQ(n.status(), before.status());
}

TEST(AnniSetting, ScreensBuildTheirOwnMonthNamesAndRemoveAsks)
{
    ScriptedAlerts alerts;
    Data_Note a = solarAnni(0);
    a.setExtraint2(1);
    a.setExtratext3(QStringLiteral("(음) 2020년 03월 10일"));
    Data_Note b = a;
    AnniSetting first(a, nullptr, nullptr, QStringLiteral("US"), QStringLiteral("en"));
    AnniSetting second(b, nullptr, nullptr, QStringLiteral("US"), QStringLiteral("en"));
    EXPECT_TRUE(first.lunarOffered());
    // Both screens show 2020, which has 13 month rows. A list shared between them and added to
    // twice would give the second screen more.
    EXPECT_EQ(first.lunarPicker()->rowCount(1), 13);
    EXPECT_EQ(second.lunarPicker()->rowCount(1), 13);
    // Row 120 is 2020, counted from 1900.
    EXPECT_EQ(second.lunarPicker()->selectedRow(0), 120);

    AnniOwner owner;
    Data_Note c = solarAnni(seoul(2024, 5, 1, 0, 0));
    AnniSetting third(c, &owner, nullptr, QStringLiteral("US"), QStringLiteral("en"));
    EXPECT_FALSE(third.lunarOffered());
    third.removeButton()->click();
    // Button 1 backs out and reports nothing; button 0 confirms and reports 5.
    alerts.answer(1);
    EXPECT_TRUE(owner.codes.isEmpty());
    third.removeButton()->click();
    alerts.answer(0);
    EXPECT_EQ(owner.codes, QList<int>{5});
}

// Writes pictures for a person to look at and checks nothing: scripts/pictures runs it.
TEST(AnniSetting, DISABLED_PNG_Screenshots)
{
    for (bool lunar : {false, true}) {
        QWidget window;
        paintBackdrop(&window);
        window.resize(400, 520);
        Data_Note n = solarAnni(seoul(2024, 9, 17, 0, 0));
        if (lunar) {
            n.setExtraint2(1);
            // The 15th day of the eighth lunar month of 2024 is 17 September, the due date set
            // above, so both pictures show the same day.
            n.setExtratext3(QStringLiteral("(음) 2024년 08월 15일"));
            n.setRepeatmode(1);
        }
        auto* nav = new NavController(new AnniSetting(n, nullptr, nullptr, QStringLiteral("KR"), QStringLiteral("ko")),
                                      &window);
        nav->setGeometry(40, 40, nav->preferredSize().width(), nav->preferredSize().height());
        window.show();
        saveShot(&window, lunar ? QStringLiteral("anni_setting_lunar") : QStringLiteral("anni_setting_solar"));
    }
}
