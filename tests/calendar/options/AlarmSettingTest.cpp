/*
 * Tests the alarm editor in three layers: the logic that writes into a note, the sound list with
 * its chooser, and the real screens driven by clicks and keys. The logic works directly on the
 * caller's note, so a change shows there at once, and it tells the owner, if there is one. Its
 * controls describe what the wheels should show. A picked sound is different: it stays in the
 * chooser until Done sends it to the editor. Cancel in the editor brings back the values the note
 * had when editing began.
 */
#include "OptionsTestSupport.h"

#include "calendar/options/AlarmSetting.h"
#include "calendar/options/AlarmSoundChooser.h"
#include "calendar/options/AlarmSoundDlg.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "toolkit/Function.h"
#include "toolkit/controls/DatePicker.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/ToggleSwitch.h"
#include "toolkit/controls/UIRoundedButton.h"
#include "toolkit/controls/WheelPicker.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

Data_Note timedTodo()
{
    Data_Note n;
    n.setNoteType(1);
    n.setNodate(0);
    n.setDuedate(seoul(2024, 3, 20, 14, 0));
    n.setAlarm(false);
    return n;
}

// The value 1 in extraint1 is what makes the note all-day. The alarm fields then mean something
// else: the unit is the number of days before, and the count is minutes after midnight.
Data_Note allDayTodo()
{
    Data_Note n = timedTodo();
    n.setExtraint1(1);
    n.setDuedate(seoul(2024, 3, 20, 0, 0));
    return n;
}

// Type 3 makes the editor use the second sound list and leave out the every-day switch.
Data_Note anniversary()
{
    Data_Note n;
    n.setNoteType(3);
    n.setExtraint1(0);
    n.setDuedate(seoul(2024, 5, 1, 11, 0));
    return n;
}

} // namespace

// ---- presets and the amount-and-unit wheel ---------------------------------

TEST(AlarmSettingLogic, PresetsStoreUnitAndCountAndTheWheelShowsTheAmount)
{
    struct Case {
        const char* name;
        std::function<void(AlarmSettingLogic&)> act;
        bool alarm;
        int unit, count;
        int unitRow;
        QString amountShown;  // the amount column's selected row; empty when none
    };
    // Amounts are stored from 0 but shown from 1, so 15 minutes is count 14 and 1 hour is count 0.
    // Switching off also leaves 14 in the count, not 0.
    const QList<Case> cases = {
        {"none", [](AlarmSettingLogic& l) { l.OnAlarmNone(); }, false, 0, 14, 0, QString()},
        {"on time", [](AlarmSettingLogic& l) { l.OnAlarmSetOnTime(); }, true, 1, 0, 1, QString()},
        {"15 minutes", [](AlarmSettingLogic& l) { l.OnAlarmSet15Min(); }, true, 2, 14, 2, "15"},
        {"1 hour", [](AlarmSettingLogic& l) { l.OnAlarmSet1Hour(); }, true, 3, 0, 3, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data_Note note = timedTodo();
        // Starts with an active alarm whose unit and count match none of the cases, so a preset
        // that forgets to write a field is noticed.
        note.setAlarm(true);
        note.setAlarmvalunit(4);
        note.setAlarmvalcount(6);
        FakeOwner owner;
        AlarmSettingLogic logic(note, &owner);
        c.act(logic);
        EXPECT_EQ(note.alarm(), c.alarm);
        EXPECT_EQ(note.alarmvalunit(), c.unit);
        EXPECT_EQ(note.alarmvalcount(), c.count);
        const AlarmControls& ctl = logic.controls();
        EXPECT_EQ(ctl.unitRow, c.unitRow);
        // A negative row means nothing is selected. It is tested before indexing, and it compares
        // equal to a blank row.
        EXPECT_EQ(ctl.amountRow >= 0 ? ctl.amountRows[ctl.amountRow] : QString(), c.amountShown);
        // One preset must send exactly one notice, although it changes several fields.
        EXPECT_EQ(owner.alarm, QList<int>{1});
    }
}

TEST(AlarmSettingLogic, UnitRowZeroSwitchesOffButKeepsCountZeroUnlikeTheNoneButton)
{
    Data_Note note = timedTodo();
    AlarmSettingLogic logic(note, nullptr);
    logic.OnAlarmSet15Min();
    // Both ways switch the alarm off, but they differ in the count: the wheel's row 0 writes 0,
    // while the None button below writes 14.
    logic.selectUnitRow(0);
    EXPECT_FALSE(note.alarm());
    EXPECT_EQ(note.alarmvalunit(), 0);
    EXPECT_EQ(note.alarmvalcount(), 0);
    EXPECT_TRUE(logic.controls().amountRows.isEmpty());

    logic.OnAlarmSet15Min();
    logic.OnAlarmNone();
    EXPECT_FALSE(note.alarm());
    EXPECT_EQ(note.alarmvalcount(), 14);
    EXPECT_EQ(logic.iCurrent(), 0);
}

TEST(AlarmSettingLogic, ChangingTheUnitResetsTheAmountAndRebuildsItsColumn)
{
    struct Case {
        int unit;
        int rows;
    };
    // The column has 60 rows for minutes, 24 for hours and 30 for unit 4. Unit 1, on time, needs
    // no amount and gets a single blank row.
    for (const Case c : {Case{1, 1}, Case{2, 60}, Case{3, 24}, Case{4, 30}}) {
        SCOPED_TRACE(c.unit);
        Data_Note note = timedTodo();
        AlarmSettingLogic logic(note, nullptr);
        // Leaves count 14 behind, so that the reset to 0 by the unit change can be seen.
        logic.OnAlarmSet15Min();   // minutes, amount 15
        logic.selectUnitRow(c.unit);
        EXPECT_TRUE(note.alarm());
        EXPECT_EQ(note.alarmvalunit(), c.unit);
        EXPECT_EQ(note.alarmvalcount(), 0);
        EXPECT_EQ(logic.iCurrent(), c.unit);
        EXPECT_EQ(logic.controls().amountRows.size(), c.rows);
        EXPECT_EQ(logic.controls().amountRow, 0);
        EXPECT_EQ(logic.controls().amountRows[0], c.unit > 1 ? "1" : "");
    }
    Data_Note note = timedTodo();
    AlarmSettingLogic logic(note, nullptr);
    logic.OnAlarmSet1Hour();
    // Row 5 is stored as 5 and reads "6", as the hours start at 1.
    logic.selectAmountRow(5);
    EXPECT_EQ(note.alarmvalcount(), 5);
    EXPECT_EQ(logic.controls().amountRows[logic.controls().amountRow], "6");
}

TEST(AlarmSettingLogic, AllDayAlarmTwoDaysBeforeAtHalfPastNine)
{
    Data_Note note = allDayTodo();
    FakeOwner owner;
    AlarmSettingLogic logic(note, &owner);
    // Only the time of the second argument is used: 9 * 60 + 30 = 570 minutes. Its date, 1
    // January, must not reach the note.
    logic.changeAlarmDate(2, seoul(2024, 1, 1, 9, 30));
    EXPECT_TRUE(note.alarm());
    EXPECT_EQ(note.alarmvalunit(), 2);
    EXPECT_EQ(note.alarmvalcount(), 570);
    EXPECT_EQ(logic.controls().daysBeforeRow, 2);
    // The time wheel shows 09:30 of the day two days before the due day.
    EXPECT_EQ(logic.controls().timeOfDay, seoul(2024, 3, 18, 9, 30));
    EXPECT_EQ(owner.alarm, QList<int>{1});
}

TEST(AlarmSettingLogic, NegativeValuesOfAnActiveAlarmBecomeZero)
{
    struct Case {
        bool alarm;
        int unit, count;
        int wantUnit, wantCount;
    };
    // Each field is raised to 0 on its own, so -1 and 7 become 0 and 7. With the alarm off nothing
    // is touched, and -3 and -5 stay.
    for (const Case c : {Case{true, -3, -5, 0, 0}, Case{true, 2, -1, 2, 0}, Case{true, -1, 7, 0, 7},
                         Case{false, -3, -5, -3, -5}}) {
        Data_Note note = timedTodo();
        note.setAlarm(c.alarm);
        note.setAlarmvalunit(c.unit);
        note.setAlarmvalcount(c.count);
        AlarmSettingLogic logic(note, nullptr);
        logic.updateAlarm();
        EXPECT_EQ(note.alarmvalunit(), c.wantUnit);
        EXPECT_EQ(note.alarmvalcount(), c.wantCount);
    }
}

TEST(AlarmSettingLogic, CancelRestoresAlarmFieldsAndASoundChosenMeanwhile)
{
    Data_Note note = timedTodo();
    note.setAlarm(true);
    note.setAlarmvalunit(3);
    note.setAlarmvalcount(1);
    note.setExtraint3(2);
    note.setAlarmeveryday(0);
    FakeOwner owner;
    // The values to restore are those the note holds at this point, so it has to be filled in
    // before the logic is made.
    AlarmSettingLogic logic(note, &owner);
    logic.OnAlarmSet15Min();
    logic.OnSwitchEveryAlarm(true);
    // The arguments are the answer code, the sound list and the index in that list. Only code 1
    // stores the sound.
    logic.Response_AlarmSoundDlg(1, 0, 4);
    EXPECT_EQ(note.extraint3(), 4);
    logic.Response_AlarmSoundDlg(0, 0, 1);   // not Done: ignored
    EXPECT_EQ(note.extraint3(), 4);
    logic.cancelSetting();
    EXPECT_TRUE(note.alarm());
    EXPECT_EQ(note.alarmvalunit(), 3);
    EXPECT_EQ(note.alarmvalcount(), 1);
    EXPECT_EQ(note.extraint3(), 2);
    EXPECT_EQ(note.alarmeveryday(), 0);
    // Five calls but four notices: the preset, the switch, the accepted sound and the cancel. The
    // ignored answer sends none.
    EXPECT_EQ(owner.alarm, (QList<int>{1, 1, 1, 1}));
}

// ---- sounds ------------------------------------------------------------------

TEST(AlarmSounds, ListsTitlesAndFiles)
{
    EXPECT_EQ(AlarmSounds::count(0), 5);
    EXPECT_EQ(AlarmSounds::count(1), 3);
    // File numbers run on through both lists. The first has 5 sounds, so entry 1 of the second is
    // file 5 + 1 = 6, and 7 is the last valid number.
    EXPECT_EQ(AlarmSounds::fileIndex(1, 1), 6);
    EXPECT_EQ(AlarmSounds::fileName(6), "pianoAccentMelody");
    // Values out of range give -1 or an empty string, so callers can ask without checking first.
    EXPECT_EQ(AlarmSounds::fileIndex(1, 3), -1);
    EXPECT_TRUE(AlarmSounds::title(0, 5).isEmpty());
    EXPECT_EQ(AlarmSounds::title(0, 0), LocalizedString("39_05"));
    EXPECT_TRUE(AlarmSounds::fileName(8).isEmpty());
}

TEST(AlarmSoundChooser, AnniversarySecondSoundIsStoredAsOneAndPreviewsThePianoMelody)
{
    FakeOwner owner;
    AlarmSoundChooser chooser(1, 0);
    chooser.tapRow(1);   // silent without an audio device; never fails
    EXPECT_EQ(chooser.alarmSound(), 1);
    EXPECT_EQ(chooser.lastPreview(), "pianoAccentMelody");
    ASSERT_NE(chooser.soundEffect(), nullptr);
    EXPECT_TRUE(chooser.soundEffect()->path().endsWith("pianoAccentMelody.wav"));
    // The answer carries the index within the list, 1, and not the file number 6 that was used for
    // the preview.
    chooser.done(&owner);
    ASSERT_EQ(owner.sound.size(), 1);
    EXPECT_EQ(owner.sound[0].code, 1);
    EXPECT_EQ(owner.sound[0].mode, 1);
    EXPECT_EQ(owner.sound[0].index, 1);

    // Passes the recorded answer on by hand, as the editor would receive it. The stored 1 has a
    // meaning only together with the note type, which selects the list its title comes from.
    Data_Note note = anniversary();
    AlarmSettingLogic logic(note, nullptr);
    logic.Response_AlarmSoundDlg(owner.sound[0].code, owner.sound[0].mode, owner.sound[0].index);
    EXPECT_EQ(note.extraint3(), 1);
    EXPECT_EQ(logic.controls().soundTitle, LocalizedString("39_11"));
}

TEST(AlarmSoundChooser, CancelPutsTheFirstChoiceBackWithoutAnAnswer)
{
    AlarmSoundChooser chooser(0, 3);
    // A tap changes the chooser's own choice at once, so cancel has to remember the 3 it was
    // opened with and not merely the tap before the last.
    chooser.tapRow(0);
    chooser.tapRow(4);
    EXPECT_EQ(chooser.lastPreview(), "trumpet");
    chooser.cancel();
    EXPECT_EQ(chooser.alarmSound(), 3);
    chooser.playSound(9);   // outside the files: nothing, no sound object
    // An invalid number also clears the earlier preview, both the sound object and its name.
    EXPECT_EQ(chooser.soundEffect(), nullptr);
    EXPECT_TRUE(chooser.lastPreview().isEmpty());
}

// ---- the screen ------------------------------------------------------------

namespace {

// Puts a screen into a popover over a real window, so that visibility, clicks and navigation work
// as in the program. The window is shown before the popover is placed on it.
struct Shown {
    QWidget window;
    NavController* nav = nullptr;
    Popover* popover = nullptr;
    explicit Shown(NavScreen* root)
    {
        window.resize(1024, 768);
        paintBackdrop(&window);
        window.show();
        nav = new NavController(root);
        popover = presentInPopover(nav, &window, QRect(600, 80, 40, 40), Popover::Arrow::Up);
    }
    // The margin is widest at the top, 16 px, to keep the upward arrow in the picture.
    void shot(const QString& name) { saveShot(&window, name, popover->panelRect().adjusted(-4, -16, 4, 8)); }
};

} // namespace

TEST(AlarmSettingScreen, TimedTodoShowsPresetsAndTheAmountWheel)
{
    Data_Note note = timedTodo();
    FakeOwner owner;
    auto* screen = new AlarmSetting(note, &owner);
    Shown shown(screen);
    EXPECT_EQ(shown.nav->barTitle(), LocalizedString("22_57"));
    EXPECT_TRUE(screen->fifteenMinutesButton()->isVisible());
    EXPECT_TRUE(screen->amountWheel()->isVisible());
    // Both kinds of wheel exist in the screen at the same time; the note decides which one is
    // visible.
    EXPECT_FALSE(screen->daysBeforeWheel()->isVisible());
    ASSERT_NE(screen->everyDaySwitch(), nullptr);
    EXPECT_EQ(screen->amountWheel()->geometry(), QRect(0, 90, 320, 216));
    EXPECT_EQ(screen->soundTable()->geometry(), QRect(0, 262, 320, 204));

    QTest::mouseClick(screen->fifteenMinutesButton(), Qt::LeftButton);
    EXPECT_EQ(note.alarmvalunit(), 2);
    // Column 0 holds the amount and column 1 the unit.
    EXPECT_EQ(screen->amountWheel()->selectedRow(1), 2);
    const int amount = screen->amountWheel()->selectedRow(0);
    EXPECT_EQ(screen->amountWheel()->rows(0).value(amount), "15");

    // The unit column by the keys: one row down is hours, and the amount starts again at 1.
    screen->amountWheel()->setFocus();
    // y = 108 is the middle of the 216 px high wheel, so the click lands on the row already
    // selected and moves only the focus.
    QTest::mouseClick(screen->amountWheel(), Qt::LeftButton, {}, QPoint(200, 108));   // focus the unit column
    QTest::keyClick(screen->amountWheel(), Qt::Key_Down);
    EXPECT_EQ(note.alarmvalunit(), 3);
    EXPECT_EQ(note.alarmvalcount(), 0);
    EXPECT_EQ(screen->amountWheel()->rows(0).size(), 24);

    QTest::mouseClick(screen->everyDaySwitch(), Qt::LeftButton);
    EXPECT_EQ(note.alarmeveryday(), 1);
    EXPECT_FALSE(owner.alarm.isEmpty());
    shown.shot("alarm_todo_timed");
}

TEST(AlarmSettingScreen, AllDayTodoShowsTheDaysBeforeAndTimeWheels)
{
    Data_Note note = allDayTodo();
    // For an all-day note this reads as two days before at 09:30, since 570 = 9 * 60 + 30.
    note.setAlarm(true);
    note.setAlarmvalunit(2);
    note.setAlarmvalcount(570);
    auto* screen = new AlarmSetting(note);
    Shown shown(screen);
    EXPECT_FALSE(screen->fifteenMinutesButton()->isVisible());
    EXPECT_FALSE(screen->amountWheel()->isVisible());
    EXPECT_TRUE(screen->noneButton()->isVisible());
    EXPECT_TRUE(screen->daysBeforeWheel()->isVisible());
    EXPECT_EQ(screen->daysBeforeWheel()->selectedRow(0), 2);
    EXPECT_EQ(gFunction->getTimeMinute(screen->timeWheel()->date()), 570);
    EXPECT_EQ(screen->timeWheel()->geometry(), QRect(110, 90, 210, 216));

    // One day less by the wheel keeps the time.
    QTest::mouseClick(screen->daysBeforeWheel(), Qt::LeftButton, {}, QPoint(85, 108 - 32));
    EXPECT_EQ(note.alarmvalunit(), 1);
    EXPECT_EQ(note.alarmvalcount(), 570);
    shown.shot("alarm_todo_allday");
}

TEST(AlarmSettingScreen, AnniversaryHasNoEveryDayRowAndPicksFromItsSounds)
{
    Data_Note note = anniversary();
    note.setAlarm(true);
    note.setAlarmvalunit(4);
    note.setAlarmvalcount(2);
    note.setExtraint3(0);
    FakeOwner owner;
    auto* screen = new AlarmSetting(note, &owner);
    Shown shown(screen);
    // The switch is not created at all for this type, so the pointer is tested and not its
    // visibility.
    EXPECT_EQ(screen->everyDaySwitch(), nullptr);
    // The wheel starts 36 px higher than the timed to-do's 90.
    EXPECT_EQ(screen->amountWheel()->geometry().top(), 54);
    EXPECT_EQ(screen->soundTable()->row({0, 0}).detail, LocalizedString("39_10"));
    shown.shot("alarm_anniversary");

    // The sound row pushes the chooser; a pick and Done come back to the editor.
    QTest::mouseClick(screen->soundTable()->viewport(), Qt::LeftButton, {},
                      screen->soundTable()->rowRect({0, 0}).center());
    // Checked before top() is used, so a click that missed the row ends the test here.
    ASSERT_EQ(shown.nav->depth(), 2);
    auto* dlg = qobject_cast<AlarmSoundDlg*>(shown.nav->top());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->alarmMode(), 1);
    EXPECT_EQ(shown.nav->barTitle(), LocalizedString("38_36"));
    QTest::mouseClick(dlg->table()->viewport(), Qt::LeftButton, {}, dlg->table()->rowRect({0, 2}).center());
    EXPECT_EQ(dlg->table()->row({0, 2}).accessory, TableRow::Accessory::Check);
    EXPECT_EQ(note.extraint3(), 0);   // nothing stored before Done
    // The popover still has the editor's size, so it is fitted to the chooser before the picture
    // is taken.
    shown.popover->setContentSize(shown.nav->preferredSize());
    shown.shot("alarm_sounds");
    shown.nav->rightButton()->click();
    // Done stores the sound within the click itself. Only then does the event loop run for a
    // moment, before the depth is read.
    EXPECT_EQ(note.extraint3(), 2);
    QTest::qWait(20);
    EXPECT_EQ(shown.nav->depth(), 1);
    EXPECT_EQ(screen->soundTable()->row({0, 0}).detail, LocalizedString("39_12"));

    // Cancel in the editor puts the first sound back.
    shown.nav->leftButton()->click();
    // The chooser's Done is not final: the editor's cancel still goes back to the 0 held when the
    // editor opened.
    EXPECT_EQ(note.extraint3(), 0);
}

TEST(AlarmSettingScreen, SoundChooserCancelLeavesTheNoteAlone)
{
    Data_Note note = timedTodo();
    note.setExtraint3(1);
    auto* screen = new AlarmSetting(note);
    Shown shown(screen);
    QTest::mouseClick(screen->soundTable()->viewport(), Qt::LeftButton, {},
                      screen->soundTable()->rowRect({0, 0}).center());
    auto* dlg = qobject_cast<AlarmSoundDlg*>(shown.nav->top());
    ASSERT_NE(dlg, nullptr);
    QTest::mouseClick(dlg->table()->viewport(), Qt::LeftButton, {}, dlg->table()->rowRect({0, 3}).center());
    // The pick exists only in the dialog so far. The left button then closes just the chooser, the
    // editor stays open, and the note keeps its 1.
    EXPECT_EQ(dlg->alarmSound(), 3);
    shown.nav->leftButton()->click();
    EXPECT_EQ(shown.nav->depth(), 1);
    EXPECT_EQ(note.extraint3(), 1);
}
