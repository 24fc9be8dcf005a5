/*
 * Runs the whole reminder editor against the fixture's store and a fake note list. The tests open
 * a reminder, change it through the widgets or the state, and leave with onBack(), which saves.
 * What the list was told then shows whether the editor closed.
 */
#include "ReminderFixture.h"

#include "calendar/reminders/ReminderDlg.h"
#include "calendar/reminders/ReminderPickers.h"
#include "platform/ui/Alerts.h"
#include "toolkit/controls/GroupedTable.h"

#include <QPlainTextEdit>
#include <QTest>

using namespace Reminders;

namespace {

void snap(QWidget& w, const QString& name)
{
    w.show();
    QTest::qWait(300);   // a picker's slide
    w.grab().save(testOutputDir(QStringLiteral("reminders")) + QLatin1Char('/') + name);
}

} // namespace

TEST_F(ReminderStoreTest, EditorForNewReminder)
{
    ReminderDlg dlg(store, &list);
    dlg.resize(320, 460);
    dlg.initWithNewReminder(QStringLiteral("home"), QStringLiteral("Water the plants"),
                            CalendarStore::DateComponents{2026, 12, 14, 9, 0}.toSeconds());
    EXPECT_EQ(dlg.table()->sectionCount(), 6);
    // Alarm and due date are the same for a new reminder, so the section has the switch, alarm and
    // repeat rows.
    EXPECT_EQ(dlg.table()->rowCount(1), 3);
    snap(dlg, QStringLiteral("editor_new.png"));
    dlg.titleBox()->setPlainText(QString());
    dlg.onBack();
    // The first answer carries the saved reminder's id, the second closes the editor.
    ASSERT_EQ(list.answers.size(), 2);
    EXPECT_EQ(store->calendarItemWithIdentifier(list.answers[0].extra)->title, QStringLiteral("No Title"));
}

TEST_F(ReminderStoreTest, EditorRepeatingWithAlarmAndDueApart)
{
    ReminderDlg dlg(store, &list);
    dlg.resize(320, 460);
    ASSERT_TRUE(dlg.initWithReminderID(QStringLiteral("quarterly@test"), false));
    // Moves the due date one day (86400 seconds) past the alarm. It now needs its own row, which
    // makes five with the repeat end.
    dlg.state().dateAnswer(1, dlg.state().alarmDate() + 86400, 1);
    // The state was changed directly, so the table has to be rebuilt by hand.
    dlg.rebuild();
    EXPECT_EQ(dlg.table()->rowCount(1), 5);
    snap(dlg, QStringLiteral("editor_repeat_apart.png"));
    dlg.openRow({2, 0});
    ASSERT_TRUE(dlg.openPicker());
    snap(dlg, QStringLiteral("editor_with_priority_picker.png"));
}

TEST_F(ReminderStoreTest, EditorFailedSaveShowsStoreErrorAndStaysOpen)
{
    // Declared outside the block so that it outlives the dialog.
    ScriptedAlerts alerts;
    {
        ReminderDlg dlg(store, &list);
        ASSERT_TRUE(dlg.initWithReminderID(QStringLiteral("team@test"), false));
        dlg.titleBox()->setPlainText(QStringLiteral("Team dinner"));
        dlg.onBack();
        EXPECT_EQ(alerts.count(), 1);
        EXPECT_TRUE(list.answers.isEmpty());
        EXPECT_EQ(dlg.titleBox()->toPlainText(), QStringLiteral("Team dinner"));
    }
}
