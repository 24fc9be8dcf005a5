// The badge count, the badge window and the Today counts with the device's
// reminders taking part (they arrive on the reminder store's worker), per
// badge mode at a fixed clock (Tuesday 2026-06-09 10:00 in Seoul).

#include "ListFixture.h"

#include "model/settingsblock/SettingsBlock.h"

#include <QDateTime>

#include <algorithm>

using namespace ListTest;

namespace {

QString reminder(const char* uid, const char* due, bool done = false)
{
    QString body = QStringLiteral("BEGIN:VTODO\r\nUID:%1\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:%1\r\nSTATUS:%2\r\n")
                       .arg(QString::fromLatin1(uid), done ? QStringLiteral("COMPLETED") : QStringLiteral("NEEDS-ACTION"));
    if (due)
        body += QStringLiteral("DUE;TZID=Asia/Seoul:%1\r\n").arg(QString::fromLatin1(due));
    return body + QStringLiteral("END:VTODO\r\n");
}

class BadgeRemindersTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        if (HasFatalFailure())
            return;
        const double made = seoul(2026, 6, 1);
        addNote(row(QStringLiteral("todo-overdue"), 1, 0, made, made, seoul(2026, 6, 8, 9), 0));
        addNote(row(QStringLiteral("anniv-today"), 3, 0, made, made, seoul(2026, 6, 9), 0));
        addNote(row(QStringLiteral("todo-thursday"), 1, 0, made, made, seoul(2026, 6, 11, 9), 0));
        const struct { const char* uid; const char* due; bool done; } reminders[] = {
            {"r-overdue", "20260608T090000", false}, {"r-today", "20260609T180000", false},
            {"r-tomorrow", "20260610T090000", false}, {"r-friday", "20260612T090000", false},
            {"r-later", "20260620T090000", false},  {"r-undated", nullptr, false},
            {"r-done", "20260608T090000", true},
        };
        for (const auto& r : reminders)
            writeDeviceItem(QStringLiteral("todo"), QString::fromLatin1(r.uid), reminder(r.uid, r.due, r.done));
        ASSERT_TRUE(grantDeviceAccess());
        gSettings.OPT_TODAYCALFILTER = 0x1111111;
    }

    int badge()
    {
        Notices notices({QStringLiteral("NOTI_LOADBADGEOVERDUENOTELIST")});
        db().requestOverdueCountIncludeToday();
        EXPECT_TRUE(notices.waitFor(QStringLiteral("NOTI_LOADBADGEOVERDUENOTELIST")));
        drainReminderWorker();
        EXPECT_EQ(notices.objects(QStringLiteral("NOTI_LOADBADGEOVERDUENOTELIST")), QList<QVariant>{4});
        return db().getBadgeOverdueCount();
    }

    // Due dates of the window as "MM-dd HH:mm": the stored stubs in their
    // order, then the reminders (sorted here: they come in the store's order).
    QStringList window()
    {
        Notices notices({QStringLiteral("NOTI_LOADBADGENOTELIST")});
        db().requestUpdateBadgeCount();
        EXPECT_TRUE(notices.waitFor(QStringLiteral("NOTI_LOADBADGENOTELIST")));
        drainReminderWorker();
        EXPECT_EQ(notices.count(QStringLiteral("NOTI_LOADBADGENOTELIST")), 1);
        QStringList stored, device;
        for (const Data_Note& n : db().getNoteListForBadgeUpdate().value_or(QList<Data_Note>())) {
            const QString when = QDateTime::fromSecsSinceEpoch(qint64(n.duedate().value_or(0)))
                                     .toString(QStringLiteral("MM-dd HH:mm"));
            (n.notetype() == 7 ? device : stored) << when;
        }
        std::sort(device.begin(), device.end());
        return stored + QStringList{QStringLiteral("|")} + device;
    }

    int todayCount(int status)
    {
        Notices notices({QStringLiteral("NOTI_CHANGE_TODAYCOUNT")});
        db().requestNoteCountWithStatus(status);
        EXPECT_TRUE(notices.waitFor(QStringLiteral("NOTI_CHANGE_TODAYCOUNT")));
        drainReminderWorker();
        EXPECT_EQ(notices.objects(QStringLiteral("NOTI_CHANGE_TODAYCOUNT")), QList<QVariant>{status});
        return db().getTodayCount(status);
    }
};

} // namespace

TEST_F(BadgeRemindersTest, BadgeCountAndWindowPerModeWithReminders)
{
    const struct { int mode; int badge; QStringList window; } cases[] = {
        // Overdue only: the to-do of yesterday, today's anniversary, the
        // reminder of yesterday. Window from today 00:00 for 7 days.
        {2, 3, {"06-09 00:00", "06-11 09:00", "|", "06-09 18:00", "06-10 09:00", "06-12 09:00"}},
        // Up to tonight: today's reminder too. Window from tomorrow 00:00.
        {0, 4, {"06-11 09:00", "|", "06-10 09:00", "06-12 09:00"}},
        // Up to the end of tomorrow: tomorrow's reminder too (the stored
        // to-do of Thursday not). Window from Thursday 00:00.
        {1, 5, {"06-11 09:00", "|", "06-12 09:00"}},
    };
    for (const auto& c : cases) {
        gSettings.OPT_BADGEMODE = c.mode;
        EXPECT_EQ(badge(), c.badge) << "mode " << c.mode;
        EXPECT_EQ(window(), c.window) << "mode " << c.mode;
        db().releaseArrayBadgeUpdate();
    }
}

TEST_F(BadgeRemindersTest, TodayCountsAddTheOpenRemindersOfTheirDays)
{
    EXPECT_EQ(todayCount(1), 4);   // to-do overdue, anniversary, reminders overdue and tonight
    EXPECT_EQ(todayCount(2), 1);   // tomorrow's reminder only
    // Without reminders in the Today filter: the stored items alone, announced at once.
    gSettings.OPT_TODAYCALFILTER = 0x111111;
    EXPECT_EQ(todayCount(1), 2);
    EXPECT_EQ(todayCount(2), 0);
    gSettings.OPT_BADGEMODE = 0;
    EXPECT_EQ(badge(), 2);
    EXPECT_EQ(window(), QStringList({"06-11 09:00", "|"}));
}
