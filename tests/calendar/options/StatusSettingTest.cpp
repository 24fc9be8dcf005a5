/*
 * Checks the five status rows of a to-do and what choosing one does to the rest of the note.
 * Choosing in progress only takes the done mark away and leaves the repeat rule, while on hold and
 * cancelled turn the note into a new undated to-do with the default alarm. Cancel has to give back
 * all of it, so the tests compare many fields and not just the status. The screen test follows a
 * tap from the table to the note and back to the check mark.
 */
#include "OptionsTestSupport.h"

#include "calendar/options/StatusSetting.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/controls/GroupedTable.h"

#include "WaitFor.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// A done, dated, repeating to-do with an alarm and a lunar-ish extra text.
Data_Note busyTodo()
{
    // The done mark, the repeat count, the alarm values and the sound differ from what the reset
    // below expects, so a field that is left over shows up.
    Data_Note n;
    n.setNoteType(1);
    n.setNodate(0);
    n.setDuedate(seoul(2024, 3, 20, 9, 0));
    n.setRepeatmode(1);
    n.setRepeatunit(1);
    n.setRepeatcount(2);
    n.setAlarm(true);
    n.setAlarmvalunit(3);
    n.setAlarmvalcount(1);
    n.setAlarmeveryday(1);
    n.setExtraint3(4);
    n.setChecked(1);
    n.setStatus(0);
    return n;
}

} // namespace

TEST(StatusSettingLogic, RowsOfTheStatusCodes)
{
    struct Case {
        int status, row;
    };
    // The known codes are 0, 5, -5, -15 and -20, for rows 0 to 4. Other codes fall back to row 0,
    // and the sign counts: -15 is row 3 but 15 is not.
    for (const Case c : {Case{0, 0}, Case{5, 1}, Case{-5, 2}, Case{-15, 3}, Case{-20, 4}, Case{7, 0}, Case{-1, 0},
                         Case{15, 0}}) {
        EXPECT_EQ(StatusSettingLogic::rowForStatus(c.status), c.row) << c.status;
        Data_Note n;
        n.setStatus(c.status);
        StatusSettingLogic logic(n, nullptr);
        EXPECT_EQ(logic.idx(), c.row);
    }
}

TEST(StatusSettingLogic, OnHoldAndCancelledResetToANewUndatedTodo)
{
    struct Case {
        int row;
        bool noAutoAlarm;
    };
    for (const Case c : {Case{3, false}, Case{3, true}, Case{4, false}, Case{4, true}}) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " noauto " << c.noAutoAlarm);
        // Set before the choice, because the reset takes its alarm defaults from the settings.
        gSettings.OPT_NOAUTOALARM = c.noAutoAlarm;
        gSettings.OPT_DEFALARMSOUND1 = 2;
        Data_Note note = busyTodo();
        FakeOwner owner;
        StatusSettingLogic logic(note, &owner);
        logic.choose(c.row);
        EXPECT_EQ(note.status(), StatusSettingLogic::statusForRow(c.row));
        EXPECT_EQ(note.notetype(), 1);
        EXPECT_EQ(note.nodate(), 1);
        EXPECT_FALSE(note.duedate().has_value());
        EXPECT_EQ(note.checked(), 0);
        EXPECT_EQ(note.repeatmode(), 0);
        EXPECT_EQ(note.repeatcount(), 0);
        EXPECT_EQ(note.alarm(), !c.noAutoAlarm);
        // With automatic alarms the reset gives an alarm of unit 1 and count 0. Without them the
        // alarm is off, with unit 0 and count 14.
        EXPECT_EQ(note.alarmvalunit(), c.noAutoAlarm ? 0 : 1);
        EXPECT_EQ(note.alarmvalcount(), c.noAutoAlarm ? 14 : 0);
        EXPECT_EQ(note.alarmeveryday(), 0);
        // The sound comes from the setting above and replaces the 4 of the busy note, whether the
        // alarm is on or off.
        EXPECT_EQ(note.extraint3(), 2);
        EXPECT_EQ(logic.idx(), c.row);
        EXPECT_EQ(owner.status, QList<int>{1});
    }
    // The settings are shared by all tests. Clearing them also drops the switch that the
    // environment had set for animations, so it is set again.
    gSettings.clear();
    gSettings.animateTransitions = false;
}

TEST(StatusSettingLogic, CancelAfterOnHoldGivesEverythingBackIncludingTheDoneMark)
{
    // Rows 1 and 2 are included because they take the done mark away too, not only the full reset
    // of row 3.
    for (int row : {1, 2, 3}) {
        SCOPED_TRACE(row);
        Data_Note note = busyTodo();
        const Data_Note before = note;
        FakeOwner owner;
        StatusSettingLogic logic(note, &owner);
        logic.choose(row);
        EXPECT_EQ(note.checked(), 0);
        logic.cancelSetting();
        EXPECT_EQ(note.duedate(), before.duedate());
        EXPECT_EQ(note.nodate(), 0);
        EXPECT_EQ(note.repeatmode(), 1);
        EXPECT_EQ(note.repeatcount(), 2);
        EXPECT_TRUE(note.alarm());
        EXPECT_EQ(note.alarmvalunit(), 3);
        EXPECT_EQ(note.alarmeveryday(), 1);
        EXPECT_EQ(note.extraint3(), 4);
        EXPECT_EQ(note.status(), 0);
        EXPECT_EQ(note.checked(), 1);
        // Cancel reports the same code 1 as a choice does, so the owner hears 1 twice.
        EXPECT_EQ(owner.status, (QList<int>{1, 1}));
    }
}

TEST(StatusSettingLogic, InProgressMakesADoneTodoNotDone)
{
    Data_Note note = busyTodo();
    StatusSettingLogic logic(note, nullptr);
    // Row 1 stands for status 5.
    logic.choose(1);
    EXPECT_EQ(note.status(), 5);
    EXPECT_EQ(note.checked(), 0);
    EXPECT_EQ(note.repeatmode(), 1);   // the schedule stays
    logic.choose(0);
    EXPECT_EQ(note.status(), 0);
}

TEST(StatusSettingScreen, CheckMarkFollowsTheTapAndTheRowIsDeselected)
{
    QWidget window;
    window.resize(1024, 768);
    paintBackdrop(&window);
    window.show();
    Data_Note note = busyTodo();
    note.setStatus(42);   // unknown: the none row
    auto* screen = new StatusSetting(note);
    auto* nav = new NavController(screen);
    Popover* popover = presentInPopover(nav, &window, QRect(600, 80, 40, 40));
    GroupedTable* table = screen->table();
    EXPECT_EQ(table->row({0, 0}).accessory, TableRow::Accessory::Check);
    EXPECT_EQ(table->rowRect({0, 1}).height(), 60);
    // The bar height is added on top of the 390 of the screen itself.
    EXPECT_EQ(nav->preferredSize(), QSize(320, 390 + NavController::kBarHeight));

    // Qt delivers the clicks of a scrolling view to its viewport, so the click goes there and not
    // to the table.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->rowRect({0, 2}).center());
    EXPECT_EQ(note.status(), -5);
    EXPECT_EQ(table->row({0, 2}).accessory, TableRow::Accessory::Check);
    EXPECT_EQ(table->row({0, 0}).accessory, TableRow::Accessory::None);
    // The tapped row is still highlighted right after the click. The highlight goes only later, so
    // the test waits up to a second for it, with one picture taken before and one after.
    EXPECT_EQ(table->selectedIndex(), (TableIndex{0, 2}));
    saveShot(&window, "status_tapped", popover->panelRect().adjusted(-4, -16, 4, 8));
    EXPECT_TRUE(waitFor([&] { return !table->selectedIndex().isValid(); }, 1000));
    saveShot(&window, "status", popover->panelRect().adjusted(-4, -16, 4, 8));
}
