#include "OptionsTestSupport.h"

#include "calendar/options/TodoSetting.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "toolkit/Function.h"
#include "toolkit/controls/DatePicker.h"
#include "toolkit/controls/WheelPicker.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Keeps the codes in the order they arrive, so a test can check both how often and in which order
// the logic reported.
struct TodoOwner : TodoSettingDelegate {
    QList<int> codes;
    void Response_TodoSetting(int code) override { codes << code; }
};

constexpr double kSomeDay = TodoSettingLogic::kSomeDay;

Data_Note undated()
{
    Data_Note n;
    n.setNoteType(1);
    n.setNodate(1);
    n.setDuedate(0);
    return n;
}

// Repeat and alarm are set to non-zero values on purpose: an action that clears them can then be
// told from one that leaves them alone.
Data_Note dated(double due, bool allDay)
{
    Data_Note n;
    n.setNoteType(1);
    n.setNodate(0);
    n.setDuedate(due);
    n.setExtraint1(allDay ? 1 : 0);
    n.setRepeatmode(1);
    n.setRepeatunit(0);
    n.setRepeatcount(2);
    n.setAlarm(1);
    n.setAlarmvalunit(1);
    return n;
}

} // namespace

TEST(TodoSettingLogic, PickerStartsAtTheNextHourForUndatedAndSomeDay)
{
    // Neither 0 nor kSomeDay is a time the picker could show, so both must lead to the next full
    // hour.
    for (double due : {0.0, kSomeDay}) {
        Data_Note n = undated();
        n.setDuedate(due);
        TodoSettingLogic logic(n, nullptr);
        EXPECT_EQ(logic.pickerDate(), seoul(2024, 3, 15, 11, 0));
        EXPECT_EQ(n.nodate(), 1) << "opening changes nothing";
    }
    Data_Note n = dated(seoul(2024, 4, 1, 8, 30), false);
    // A real due date is taken as it is, 8:30 included, and not moved to a full hour.
    EXPECT_EQ(TodoSettingLogic(n, nullptr).pickerDate(), seoul(2024, 4, 1, 8, 30));
}

TEST(TodoSettingLogic, QuickDatesSetTheDueStates)
{
    struct Case {
        const char* name;
        bool allDay;
        void (TodoSettingLogic::*action)();
        int nodate;
        double due;
        bool clearsRepeatAndAlarm;
    };
    // "No date" sets nodate to 1, while "some day" keeps nodate at 0 and is told by its special
    // due value. A timed note gets the next hour for today and 9:00 for tomorrow; an all-day note
    // gets 00:00 of that day.
    const QList<Case> cases = {
        {"no date", false, &TodoSettingLogic::OnNoDate, 1, 0, true},
        {"some day", false, &TodoSettingLogic::OnSomeday, 0, kSomeDay, true},
        {"today timed", false, &TodoSettingLogic::OnToday, 0, seoul(2024, 3, 15, 11, 0), false},
        {"today all day", true, &TodoSettingLogic::OnToday, 0, seoul(2024, 3, 15, 0, 0), false},
        {"tomorrow timed", false, &TodoSettingLogic::OnTomorrow, 0, seoul(2024, 3, 16, 9, 0), false},
        {"tomorrow all day", true, &TodoSettingLogic::OnTomorrow, 0, seoul(2024, 3, 16, 0, 0), false},
    };
    for (const Case& c : cases) {
        Data_Note n = dated(seoul(2024, 5, 1, 14, 0), c.allDay);
        TodoOwner owner;
        TodoSettingLogic logic(n, &owner);
        (logic.*c.action)();
        EXPECT_EQ(n.nodate(), c.nodate) << c.name;
        // A due date that is not set reads as -1 here, so it cannot pass for the 0 that "no date"
        // expects.
        EXPECT_EQ(n.duedate().value_or(-1), c.due) << c.name;
        EXPECT_EQ(n.extraint1(), c.allDay ? 1 : 0) << c.name;
        // The left side is true when both values are 0, so an expected false means that at least
        // one of them survived.
        EXPECT_EQ(n.repeatmode() == 0 && n.alarm() == 0, c.clearsRepeatAndAlarm) << c.name;
        // One quick date gives exactly one change report, code 2.
        EXPECT_EQ(owner.codes, QList<int>{2}) << c.name;
    }
}

TEST(TodoSettingLogic, AllDaySwitch)
{
    // Some day switched on: due today at 00:00.
    Data_Note n = undated();
    // With nodate back at 0, the special due value alone makes this a "some day" note.
    n.setNodate(0);
    n.setDuedate(kSomeDay);
    TodoOwner owner;
    TodoSettingLogic logic(n, &owner);
    logic.OnSwitchDueTime(true);
    EXPECT_EQ(n.duedate().value_or(-1), seoul(2024, 3, 15, 0, 0));
    EXPECT_EQ(n.extraint1(), 1);
    // Off keeps 00:00 with the time shown.
    logic.OnSwitchDueTime(false);
    EXPECT_EQ(n.duedate().value_or(-1), seoul(2024, 3, 15, 0, 0));
    EXPECT_EQ(n.extraint1(), 0);
    // Both switches report a change, even the second one, which leaves the due date as it was.
    EXPECT_EQ(owner.codes, (QList<int>{2, 2}));

    // The switch drops the time but keeps the note's own day: 1 May 14:35 becomes 1 May 00:00, not
    // today. The null delegate shows that edits work with nobody to report to.
    Data_Note timed = dated(seoul(2024, 5, 1, 14, 35), false);
    TodoSettingLogic logic2(timed, nullptr);
    logic2.OnSwitchDueTime(true);
    EXPECT_EQ(timed.duedate().value_or(-1), seoul(2024, 5, 1, 0, 0));
}

TEST(TodoSettingLogic, RepeatRowOnUndatedMakesItDueTodayAndCancelRestores)
{
    Data_Note n = undated();
    n.setChecked(1);
    TodoOwner owner;
    TodoSettingLogic logic(n, &owner);
    // A repeat needs a due date, so preparing this row dates the note first: nodate goes from 1 to
    // 0, the due time becomes 11:00 today, and code 2 is reported.
    logic.prepareRow(int(TodoSettingLogic::Row::Repeat));
    EXPECT_EQ(n.nodate(), 0);
    EXPECT_EQ(n.duedate().value_or(-1), seoul(2024, 3, 15, 11, 0));
    logic.prepareRow(int(TodoSettingLogic::Row::Status));  // status never dates the note
    // The status editor clears the done mark; the repeat editor reports.
    n.setStatus(5);
    n.setChecked(0);
    // The answers of the three editors are passed on under codes of their own: status as 6, repeat
    // as 3, alarm as 4.
    logic.Response_StatusSetting(1);
    logic.Response_RepeatSetting(1);
    logic.Response_AlarmSetting(1);
    logic.Response_AlarmSetting(0);  // other codes are ignored
    // Cancel goes back to the values the note had when the logic was built. That covers fields
    // written to the note from outside, such as the status and the done mark above, so the logic
    // must exist before anything edits the note.
    logic.cancelSetting();
    EXPECT_EQ(owner.codes, (QList<int>{2, 6, 3, 4, 0}));
    EXPECT_EQ(n.nodate(), 1);
    EXPECT_EQ(n.duedate().value_or(-1), 0);
    EXPECT_EQ(n.status(), 0);
    EXPECT_EQ(n.checked(), 1) << "Cancel also restores the done mark";
}

TEST(TodoSettingLogic, RowDetails)
{
    Data_Note n = dated(seoul(2024, 5, 1, 14, 0), false);
    n.setStatus(-15);
    TodoSettingLogic logic(n, nullptr);
    // Negative statuses have texts too: -15 must give the text of key 37_09 in row 0.
    EXPECT_EQ(logic.rowDetail(0), LocalizedString(QStringLiteral("37_09")));
    EXPECT_EQ(TodoSettingLogic::statusKey(7), QStringLiteral("22_23"));
    EXPECT_FALSE(logic.rowDetail(1).isEmpty());
}

TEST(TodoSetting, DeleteSheetAndRowsPushEditors)
{
    // Has to exist before the first click, so that the delete question lands here and can be
    // answered by button index: 0 deletes, 1 cancels.
    ScriptedAlerts alerts;
    Data_Note n = undated();
    TodoOwner owner;
    auto* screen = new TodoSetting(n, &owner);
    NavController nav(screen);
    nav.resize(nav.preferredSize());
    screen->deleteButton()->click();
    ASSERT_EQ(alerts.count(), 1);
    alerts.answer(1);  // cancel
    EXPECT_TRUE(owner.codes.isEmpty());
    EXPECT_EQ(n.nodate(), 1);
    screen->deleteButton()->click();
    alerts.answer(0);
    // Confirming just reports code 5; the delegate is the one told to delete.
    EXPECT_EQ(owner.codes, QList<int>{5});

    owner.codes.clear();
    // Opening the row pushes an editor, so the depth goes from 1 to 2. As in the logic test, the
    // undated note gets a date on the way, which is why code 2 comes first.
    screen->openRow(2);
    EXPECT_EQ(nav.depth(), 2);
    ASSERT_FALSE(owner.codes.isEmpty());
    EXPECT_EQ(owner.codes.first(), 2);
    EXPECT_EQ(n.nodate(), 0);
}

// The due time's wheel reads as the due-date texts do: "7:00 PM" shows 7 and
// the PM half where the locale writes such times, 19 where it writes "19:00".
TEST(TodoSetting, TheTimeWheelCountsHoursAsTheTimeTextsDo)
{
    // 19:00 is an hour that the two clocks write differently, 7 or 19, so a wheel that counts the
    // wrong way cannot match the text.
    const double due = seoul(2024, 3, 20, 19, 0);
    Data_Note n = dated(due, false);
    auto* screen = new TodoSetting(n);
    NavController nav(screen);
    nav.resize(nav.preferredSize());
    const WheelPicker* wheel = screen->datePicker()->wheel();
    const QString timeText = gFunction->getTimeStrFromDate(due);
    auto shown = [wheel](int column) { return wheel->rows(column).value(wheel->selectedRow(column)); };
    // Day | hour | minute, and the day half last on a 12-hour clock.
    EXPECT_TRUE(timeText.contains(shown(1) + QLatin1Char(':') + shown(2)))
        << timeText.toStdString() << " / wheel " << shown(1).toStdString() << ":" << shown(2).toStdString();
    // Stops the test on a wrong column count, before the day half in column 3 is read.
    ASSERT_EQ(wheel->columnCount(), gFunction->hasTwelveHourClock() ? 4 : 3);
    if (wheel->columnCount() == 4) {
        EXPECT_TRUE(timeText.contains(shown(3))) << timeText.toStdString() << " / " << shown(3).toStdString();
    }
}

// Writes pictures for a person to look at and checks nothing: scripts/pictures runs it.
TEST(TodoSetting, DISABLED_PNG_Screenshot)
{
    // Googletest skips tests whose name starts with DISABLED_ unless it is told to run them. The
    // window is the parent of the NavController and frees it at the end.
    QWidget window;
    paintBackdrop(&window);
    window.resize(400, 600);
    Data_Note n = dated(seoul(2024, 3, 20, 15, 0), false);
    n.setStatus(5);
    auto* nav = new NavController(new TodoSetting(n), &window);
    nav->setGeometry(40, 40, nav->preferredSize().width(), nav->preferredSize().height());
    window.show();
    saveShot(&window, QStringLiteral("todo_setting"));
}
