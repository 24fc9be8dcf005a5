// Events merged at once and reminders merged by the fetch's completion: the
// merged order, the mirror folders, when nothing is merged, and the cancel of
// an older request's reminders.

#include "ListFixture.h"

#include "model/settingsblock/SettingsBlock.h"

#include <QMutexLocker>

using namespace ListTest;

namespace {

const int kAllKinds = 0x1111 | 0x10000 | 0x1000000;

QString event(const char* uid, const char* title, const char* start, const char* end, const char* modified)
{
    return QStringLiteral("BEGIN:VEVENT\r\nUID:%1\r\nDTSTAMP:20260101T000000Z\r\nLAST-MODIFIED:%5\r\n"
                          "DTSTART;TZID=Asia/Seoul:%3\r\nDTEND;TZID=Asia/Seoul:%4\r\nSUMMARY:%2\r\nEND:VEVENT\r\n")
        .arg(QString::fromUtf8(uid), QString::fromUtf8(title), QString::fromLatin1(start), QString::fromLatin1(end),
             QString::fromLatin1(modified));
}

QString reminder(const char* uid, const char* title, const char* due, const char* modified, int priority = 0)
{
    QString body = QStringLiteral("BEGIN:VTODO\r\nUID:%1\r\nDTSTAMP:20260101T000000Z\r\nLAST-MODIFIED:%3\r\n"
                                  "SUMMARY:%2\r\nSTATUS:NEEDS-ACTION\r\n")
                       .arg(QString::fromUtf8(uid), QString::fromUtf8(title), QString::fromLatin1(modified));
    if (priority)
        body += QStringLiteral("PRIORITY:%1\r\n").arg(priority);
    if (due)
        body += QStringLiteral("DUE;TZID=Asia/Seoul:%1\r\n").arg(QString::fromLatin1(due));
    return body + QStringLiteral("END:VTODO\r\n");
}

class MergeTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        if (HasFatalFailure())
            return;
        addFolder(1, QStringLiteral("Work"));
        addNote(row(QStringLiteral("note-a"), 0, 1, seoul(2026, 6, 5), seoul(2026, 6, 5), 0.0));
        addNote(row(QStringLiteral("note-b"), 0, 1, seoul(2026, 6, 8), seoul(2026, 6, 8), 0.0));
        addNote(row(QStringLiteral("loose"), 0, 0, seoul(2026, 6, 1), seoul(2026, 6, 1), 0.0));
        addTag(3, QStringLiteral("tagged"));
        ASSERT_TRUE(db().exec(QStringLiteral("UPDATE note SET tagids='00003|' WHERE title='note-a'")));
        writeDeviceItem(QStringLiteral("cal"), QStringLiteral("meeting"),
                        event("meeting", "meeting", "20260609T140000", "20260609T150000", "20260607T000000Z"));
        writeDeviceItem(QStringLiteral("cal"), QStringLiteral("standup"),
                        event("standup", "standup", "20260610T090000", "20260610T091500", "20260602T000000Z"));
        writeDeviceItem(QStringLiteral("cal"), QStringLiteral("next-year"),
                        event("next-year", "next-year", "20270701T090000", "20270701T100000", "20260602T000000Z"));
        writeDeviceItem(QStringLiteral("todo"), QStringLiteral("rem-today"),
                        reminder("rem-today", "rem-today", "20260609T090000", "20260609T000000Z"));
        writeDeviceItem(QStringLiteral("todo"), QStringLiteral("rem-tomorrow"),
                        reminder("rem-tomorrow", "rem-tomorrow", "20260610T090000", "20260603T000000Z"));
        writeDeviceItem(QStringLiteral("todo"), QStringLiteral("rem-undated"),
                        reminder("rem-undated", "rem-undated", nullptr, "20260601T000000Z", /*high*/ 1));
        ASSERT_TRUE(grantDeviceAccess());
    }

    // Runs a request whose reminders are fetched and waits for its one notice.
    QStringList merged(int folder, int tab, int filter, const QString& search = {})
    {
        Notices notices({QStringLiteral("NOTI_LOADNOTELIST")});
        db().requestNoteListByFolderIdx(folder, tab, filter, search, {}, {}, {});
        EXPECT_TRUE(notices.waitFor(QStringLiteral("NOTI_LOADNOTELIST")));
        drainReminderWorker();
        EXPECT_EQ(notices.count(QStringLiteral("NOTI_LOADNOTELIST")), 1);
        return titlesOf(db().getNoteList().value_or(QList<Data_Note>()));
    }
    int mirror(int type) const
    {
        return TestDB::scalar(dbPath(), QStringLiteral("SELECT idx FROM notefolder WHERE type=%1").arg(type)).toInt();
    }
};

} // namespace

TEST_F(MergeTest, NotesEventsAndRemindersInTheComparatorsOrder)
{
    // Order 0: newest change first, across stored notes, events and reminders.
    EXPECT_EQ(merged(1, 0, kAllKinds),
              QStringList({"rem-today", "note-b", "meeting", "note-a", "rem-tomorrow", "standup", "rem-undated"}));
    // Order 1 (titles) on the same items.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE notefolder SET listorder=1 WHERE idx=1")));
    db().reloadFolderList();
    EXPECT_EQ(merged(1, 0, kAllKinds),
              QStringList({"meeting", "note-a", "note-b", "rem-today", "rem-tomorrow", "rem-undated", "standup"}));
    EXPECT_EQ(db().currentOrderType(), 1);
    // The search word filters events and reminders too.
    EXPECT_EQ(merged(1, 0, kAllKinds, QStringLiteral("TOMORROW")), QStringList({"rem-tomorrow"}));
}

TEST_F(MergeTest, KindAndPriorityOrdersTakeTheComparatorsKeys)
{
    // Stored notes are undated; "rem-undated" has the device's high priority
    // (5); "standup" and "rem-tomorrow" share their due time.
    const struct { int order; int reversed; QStringList expected; } cases[] = {
        // not done, dated first, earliest due, higher kind, ..., newest change
        {3, 0, {"rem-today", "meeting", "rem-tomorrow", "standup", "rem-undated", "note-b", "note-a"}},
        // ... latest due, lower kind, ..., oldest change
        {3, 1, {"standup", "rem-tomorrow", "meeting", "rem-today", "note-a", "note-b", "rem-undated"}},
        // not done, higher priority, dated first, earliest due, ..., newest change
        {4, 0, {"rem-undated", "rem-today", "meeting", "rem-tomorrow", "standup", "note-b", "note-a"}},
        // ... lower priority, dated first, latest due, ..., oldest change
        {4, 1, {"standup", "rem-tomorrow", "meeting", "rem-today", "note-a", "note-b", "rem-undated"}},
        // order 0 reversed: oldest change first
        {0, 1, {"rem-undated", "standup", "rem-tomorrow", "note-a", "meeting", "note-b", "rem-today"}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db().exec(QStringLiteral("UPDATE notefolder SET listorder=%1, listorder2=%2 WHERE idx=1")
                                  .arg(c.order)
                                  .arg(c.reversed)));
        db().reloadFolderList();
        EXPECT_EQ(merged(1, 0, kAllKinds), c.expected) << "order " << c.order << " reversed " << c.reversed;
        EXPECT_EQ(db().currentOrderType(), c.order + (c.reversed ? 5 : 0));
    }
}

TEST_F(MergeTest, AListWithRemindersIsSortedEvenWhenTheFetchFindsNone)
{
    // Order 3 in the statement puts the higher kind first (the anniversary);
    // the comparator puts the earlier due date first.
    addNote(row(QStringLiteral("anniv zz"), 3, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), seoul(2026, 6, 20), 0));
    addNote(row(QStringLiteral("todo zz"), 1, 1, seoul(2026, 6, 1), seoul(2026, 6, 1), seoul(2026, 6, 12), 0));
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE notefolder SET listorder=3 WHERE idx=1")));
    db().reloadFolderList();
    // Reminders only; the search matches no reminder.
    EXPECT_EQ(merged(1, 0, 0x1111 | 0x1000000, QStringLiteral("zz")), QStringList({"todo zz", "anniv zz"}));
    // Without events or reminders the statement's order stands.
    EXPECT_EQ(titles(1, 0, 0x1111, QStringLiteral("zz")), QStringList({"anniv zz", "todo zz"}));
}

TEST_F(MergeTest, RepeatedRequestsEachEndWithOneNotice)
{
    // The merge finishes on the reminder store's worker; every request must
    // still be announced exactly once.
    for (int i = 0; i < 30; ++i) {
        const int folder = i % 3 == 0 ? 0 : (i % 3 == 1 ? 1 : -2);
        const QStringList list = merged(folder, 0, kAllKinds);
        EXPECT_TRUE(list.contains(QStringLiteral("rem-today"))) << "request " << i;
    }
}

TEST_F(MergeTest, KindsOfMergedItems)
{
    merged(0, 0, kAllKinds);
    const QList<Data_Note> list = *db().getNoteList();
    for (const Data_Note& n : list) {
        if (n.title().startsWith(QLatin1String("rem-")))
            EXPECT_EQ(n.notetype(), 7);
        else if (n.title() == QLatin1String("meeting") || n.title() == QLatin1String("standup"))
            EXPECT_EQ(n.notetype(), 2);
        else
            EXPECT_EQ(n.notetype(), 0);
    }
}

TEST_F(MergeTest, TodayTabsMergeTheirDays)
{
    gSettings.OPT_TODAYLISTORDER = 0;
    // Tab 2: tomorrow's event and the reminders due tomorrow.
    EXPECT_EQ(merged(-2, 2, 0x1111111), QStringList({"rem-tomorrow", "standup"}));
    // Tab 1: today's event, the reminders due up to tonight.
    EXPECT_EQ(merged(-2, 1, 0x1111111), QStringList({"rem-today", "meeting"}));
}

TEST_F(MergeTest, TodayTabZeroTakesHalfAYearOfEventsAndTabsThreeAndFourNone)
{
    gSettings.OPT_TODAYLISTORDER = 0;
    // Tab 0: the stored notes, events from today to 182 days on (not next
    // year's), every reminder; newest change first.
    EXPECT_EQ(merged(-2, 0, 0x1111111), QStringList({"rem-today", "note-b", "meeting", "note-a", "rem-tomorrow",
                                                     "standup", "rem-undated", "loose"}));
    // Tab 3 (from the day after tomorrow) and tab 4 (done): nothing here, still announced.
    EXPECT_EQ(merged(-2, 3, 0x1111111), QStringList());
    EXPECT_EQ(merged(-2, 4, 0x1111111), QStringList());
}

TEST_F(MergeTest, MirrorFoldersListOnlyTheirItems)
{
    const int calendar = mirror(-3);
    const int list = mirror(-4);
    ASSERT_GT(calendar, 0);
    ASSERT_GT(list, 0);
    // A calendar mirror: its events only, at once (its working filter is events alone).
    EXPECT_EQ(titles(calendar, 0, 0x10000), QStringList({"meeting", "standup"}));
    // A reminder-list mirror: its reminders only, when the fetch completes.
    EXPECT_EQ(merged(list, 0, 0x1000000), QStringList({"rem-today", "rem-tomorrow", "rem-undated"}));
}

TEST_F(MergeTest, NothingMergedWithATagOrForTheNoFolderView)
{
    EXPECT_EQ(titles(1, 0, kAllKinds, {}, QStringLiteral("tagged")), QStringList({"note-a"}));
    EXPECT_EQ(titles(-1, 0, kAllKinds), QStringList({"loose"}));
    drainReminderWorker();
    EXPECT_EQ(titlesOf(*db().getNoteList()), QStringList({"loose"}));
}

TEST_F(MergeTest, ANewerRequestDropsTheOlderRequestsReminders)
{
    Notices notices({QStringLiteral("NOTI_LOADNOTELIST")});
    {
        // Both requests before any fetch can deliver.
        QMutexLocker hold(&db().lock());
        db().requestNoteListByFolderIdx(1, 0, kAllKinds, {}, {}, {}, {});
        db().requestNoteListByFolderIdx(-1, 0, kAllKinds, {}, {}, {}, {});
    }
    drainReminderWorker();
    EXPECT_EQ(notices.count(QStringLiteral("NOTI_LOADNOTELIST")), 1);
    EXPECT_EQ(titlesOf(*db().getNoteList()), QStringList({"loose"}));
}
