/*
 * Checks the repeat rule of a to-do, which is held in the note as a mode, a unit, a count and
 * seven weekday flags. Mode 0 means no rule, mode 1 every count units, and mode 2 chosen weekdays.
 * The logic changes the note, works out what the controls should show and reports code 1 to the
 * owner, so the tests compare all three after an action. The screen test goes the same way through
 * real clicks and ends with Cancel, which has to bring the first rule back.
 */
#include "OptionsTestSupport.h"

#include "calendar/options/RepeatSetting.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "toolkit/Function.h"
#include "toolkit/controls/SegmentControl.h"
#include "toolkit/controls/UIRoundedButton.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Units count from 0 as day, week, month and year. The defaults give a note without a rule. Days
// are numbered from Monday as 0, and flags can be set together with mode 1 to build a note with
// stale weekdays.
Data_Note todo(int mode = 0, int unit = 0, int count = 0, std::initializer_list<int> days = {})
{
    Data_Note n;
    n.setNoteType(1);
    n.setNodate(0);
    n.setDuedate(seoul(2024, 3, 20, 9, 0));
    n.setRepeatmode(mode);
    n.setRepeatunit(unit);
    n.setRepeatcount(count);
    for (int d : days)
        n.setRepeatdayofweek(d, true);
    return n;
}

// Writes the flags as seven digits from Monday on, so days 0 and 4 read 1000100.
QString days(const Data_Note& n)
{
    QString s;
    for (int d = 0; d < 7; ++d)
        s += n.repeatdayofweek(d) ? QChar('1') : QChar('0');
    return s;
}

} // namespace

TEST(RepeatSettingLogic, ActionsTable)
{
    using Act = std::function<void(RepeatSettingLogic&)>;
    struct Case {
        const char* name;
        Data_Note start;
        Act act;
        // The mode, unit, count and flags are expected in the note; the label, tint and segment
        // are expected in the controls.
        int mode, unit, count;
        QString flags;
        QString label;
        bool tinted;
        int segment;
    };
    const QString e7 = "0000000";
    // The table fixes these rules. A segment always starts at count 1 and clears the weekdays. The
    // count stays between 1 and 1000, and from no rule both count buttons give every 1 day. A
    // segment is marked only while the count is 1, so 2 weeks shows -1. A weekday tap changes to
    // mode 2 with unit and count 0, and removing the last weekday leaves mode 0.
    const QList<Case> cases = {
        {"day segment", todo(), [](auto& l) { l.segmentAction(0); }, 1, 0, 1, e7, LocalizedString("22_33"), true, 0},
        {"year segment", todo(), [](auto& l) { l.segmentAction(3); }, 1, 3, 1, e7, LocalizedString("22_36"), true, 3},
        {"week segment after weekdays clears them", todo(2, 0, 0, {0, 2}), [](auto& l) { l.segmentAction(1); },
         1, 1, 1, e7, LocalizedString("22_34"), true, 1},
        {"segment index 4 does nothing", todo(1, 2, 5), [](auto& l) { l.segmentAction(4); }, 1, 2, 5, e7,
         OptionTexts::withNumber("22_39", 5), true, -1},
        {"count up from none: every 1 day", todo(), [](auto& l) { l.OnRepeatCountUp(); }, 1, 0, 1, e7,
         LocalizedString("22_33"), true, 0},
        {"count down from none: every 1 day, never count 0", todo(), [](auto& l) { l.OnRepeatCountDown(); }, 1, 0, 1,
         e7, LocalizedString("22_33"), true, 0},
        {"count up to 2 weeks", todo(1, 1, 1), [](auto& l) { l.OnRepeatCountUp(); }, 1, 1, 2, e7,
         OptionTexts::withNumber("22_38", 2), true, -1},
        {"count up stops at 1000", todo(1, 0, 1000), [](auto& l) { l.OnRepeatCountUp(); }, 1, 0, 1000, e7,
         OptionTexts::withNumber("22_37", 1000), true, -1},
        {"count down stops at 1", todo(1, 2, 1), [](auto& l) { l.OnRepeatCountDown(); }, 1, 2, 1, e7,
         LocalizedString("22_35"), true, 2},
        {"count down 3 to 2 months", todo(1, 2, 3), [](auto& l) { l.OnRepeatCountDown(); }, 1, 2, 2, e7,
         OptionTexts::withNumber("22_39", 2), true, -1},
        {"weekday on turns mode 1 into mode 2, old flags stay", todo(1, 2, 3, {4}),
         [](auto& l) { l.OnRepeatWeekday(0); }, 2, 0, 0, "1000100", OptionTexts::withNumber("22_37", 0), false, -1},
        {"weekday off keeps mode 2", todo(2, 0, 0, {1, 6}), [](auto& l) { l.OnRepeatWeekday(6); }, 2, 0, 0,
         "0100000", OptionTexts::withNumber("22_37", 0), false, -1},
        {"last weekday off clears the rule", todo(2, 0, 0, {3}), [](auto& l) { l.OnRepeatWeekday(3); }, 0, 0, 0, e7,
         OptionTexts::withNumber("22_37", 0), false, -1},
        {"none clears", todo(1, 3, 4), [](auto& l) { l.OnRepeatNone(); }, 0, 0, 0, e7,
         OptionTexts::withNumber("22_37", 0), false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data_Note note = c.start;
        FakeOwner owner;
        RepeatSettingLogic logic(note, &owner);
        logic.updateRepeat();   // as the screen does when it is built
        // Drops whatever the first update reported, so that only the action is counted.
        owner.repeat.clear();
        c.act(logic);
        EXPECT_EQ(note.repeatmode(), c.mode);
        EXPECT_EQ(note.repeatunit(), c.unit);
        EXPECT_EQ(note.repeatcount(), c.count);
        EXPECT_EQ(days(note), c.flags);
        const RepeatControls& ctl = logic.controls();
        EXPECT_EQ(ctl.countText, c.label);
        EXPECT_EQ(ctl.countTinted, c.tinted);
        EXPECT_EQ(ctl.selectedSegment, c.segment);
        // Every change reaches the owner, the cleared weekday rule included.
        const bool changed = QString(c.name) != "segment index 4 does nothing";
        // A press at a limit, such as up at 1000 or down at 1, reports as well although the count
        // stays the same.
        EXPECT_EQ(owner.repeat, changed ? QList<int>{1} : QList<int>{});
    }
}

TEST(RepeatSettingLogic, WeekdayButtonsFollowTheShownStateNotStaleFlags)
{
    // Mode 1 with a stale Friday flag: the Friday button shows off, so a tap turns it on (mode 2).
    Data_Note note = todo(1, 0, 2, {4});
    RepeatSettingLogic logic(note, nullptr);
    logic.updateRepeat();
    // The tap goes by this shown state. Flipping the stored flag, which is already true, would
    // switch Friday off.
    EXPECT_FALSE(logic.controls().weekdayOn[4]);
    logic.OnRepeatWeekday(4);
    EXPECT_EQ(note.repeatmode(), 2);
    EXPECT_TRUE(note.repeatdayofweek(4));
    EXPECT_TRUE(logic.controls().weekdayOn[4]);
}

TEST(RepeatSettingLogic, CancelRestoresTheRuleAndReports)
{
    Data_Note note = todo(2, 0, 0, {0, 5});
    note.setStatus(5);
    FakeOwner owner;
    RepeatSettingLogic logic(note, &owner);
    // Choosing the month segment leaves mode 2 and clears both weekday flags, so cancel needs its
    // own copy of them and cannot rely on the note.
    logic.segmentAction(2);
    logic.OnRepeatCountUp();
    logic.cancelSetting();
    EXPECT_EQ(note.repeatmode(), 2);
    EXPECT_EQ(days(note), "1000010");
    EXPECT_EQ(note.repeatcount(), 0);
    EXPECT_EQ(note.status(), 5);
    // One report each for the segment, the count and the cancel.
    EXPECT_EQ(owner.repeat.size(), 3);
}

TEST(RepeatSettingScreen, ControlsAtTheirFramesAndWeekdaysMondayFirst)
{
    QWidget window;
    window.resize(1024, 768);
    paintBackdrop(&window);
    window.show();
    Data_Note note = todo(2, 0, 0, {0, 2, 4});
    FakeOwner owner;
    auto* screen = new RepeatSetting(note, &owner);
    auto* nav = new NavController(screen);
    Popover* popover = presentInPopover(nav, &window, QRect(600, 80, 40, 40));
    EXPECT_EQ(nav->barTitle(), LocalizedString("22_20"));
    const QStringList names = gFunction->weekNameArray();   // Sunday first
    // The buttons start on Monday while the names start on Sunday, so button 0 takes name 1 and
    // button 6 wraps round to name 0.
    EXPECT_EQ(screen->weekdayButton(0)->text(), names[1]);
    EXPECT_EQ(screen->weekdayButton(6)->text(), names[0]);
    EXPECT_EQ(screen->weekdayButton(6)->geometry(), QRect(270, 137, 45, 34));
    EXPECT_EQ(screen->weekdayButton(5)->geometry(), QRect(226, 137, 46, 34));
    EXPECT_EQ(screen->segments()->geometry(), QRect(6, 55, 315, 34));
    EXPECT_TRUE(screen->weekdayButton(2)->isSelected());
    EXPECT_FALSE(screen->weekdayButton(1)->isSelected());
    saveShot(&window, "repeat_weekdays", popover->panelRect().adjusted(-4, -16, 4, 8));

    QTest::mouseClick(screen->countUpButton(), Qt::LeftButton);
    QTest::mouseClick(screen->countUpButton(), Qt::LeftButton);
    EXPECT_EQ(note.repeatmode(), 1);
    EXPECT_EQ(note.repeatcount(), 2);   // 0 -> 1 -> 2
    // From a weekday rule the first press gives every 1 day, so the second one shows 2 with the
    // day text.
    EXPECT_EQ(screen->countLabel()->text(), OptionTexts::withNumber("22_37", 2));
    // The weekday buttons go off as soon as the rule is no longer mode 2.
    EXPECT_FALSE(screen->weekdayButton(2)->isSelected());
    QTest::mouseClick(screen->segments()->segmentButton(1), Qt::LeftButton);
    EXPECT_EQ(note.repeatunit(), 1);
    // The segment puts the count back from 2 to 1, and only then can it show as selected.
    EXPECT_EQ(note.repeatcount(), 1);
    EXPECT_EQ(screen->segments()->selectedSegmentIndex(), 1);
    saveShot(&window, "repeat_weekly", popover->panelRect().adjusted(-4, -16, 4, 8));

    nav->leftButton()->click();   // Cancel restores
    EXPECT_EQ(note.repeatmode(), 2);
    EXPECT_EQ(days(note), "1010100");
}
