// Device reminders as list items (kind 7): the asynchronous fetch and its
// receivers, cancelled fetches, and the reminder counts.

#include "CalendarMirrorFixture.h"

#include "platform/calendarstore/EventStore.h"
#include "model/settingsblock/SettingsBlock.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>

using namespace CalendarMirrorTest;
using Fixture = CalendarMirrorTest::MirrorFixture;

namespace {

const QString kMilk = QStringLiteral("milk-overdue@example.com");
const QString kReport = QStringLiteral("report-done@example.com");
const QString kBook = QStringLiteral("book-someday@example.com");

// The result points into the caller's list, so it is valid only while that list lives unchanged.
// An id that is absent gives nullptr, which is why the tests assert on it before reading fields.
const Data_Note* byId(const QList<Data_Note>& items, const QString& id)
{
    for (const Data_Note& n : items) {
        if (n.extratext3() == id)
            return &n;
    }
    return nullptr;
}

// Sorting makes the comparison independent of fetch order, so expected lists must be written in
// sorted order as well. No list and an empty list both come out as an empty result; a test that
// cares about the difference has to look at has_value().
QStringList idsOf(const std::optional<QList<Data_Note>>& items)
{
    QStringList out;
    for (const Data_Note& n : items.value_or(QList<Data_Note>()))
        out.append(n.extratext3());
    out.sort();
    return out;
}

} // namespace

class ReminderItems : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function. Without this check
        // the setup would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(runAccessFlow());
        // The folder is looked up after the access flow. The built-in folders use 0 and negative
        // idx values, so only a positive result can be a mirror row.
        todo = mirrorIdx(-4, QStringLiteral("todo"));
        ASSERT_GT(todo, 0);
    }
    // The all-notes folder with reminders in its filter.
    DBAccess::FolderRef allNotesWithReminders()
    {
        auto f = db().getRootFolder(0);
        // Or-ing the bit in keeps the rest of the filter: 0x1111, for example, becomes 0x1001111.
        f->setFilter(f->filter() | 0x1000000);
        return f;
    }
    // Asks for a note-list fetch and waits for the list.
    std::optional<QList<Data_Note>> fetchForList(const DBAccess::FolderRef& folder, NoteDate begin, NoteDate end,
                                                 const QString& search = {}, bool onlyHasDuedate = false,
                                                 int onlyCompleted = 0)
    {
        // The recorder has to exist before the request, because some answers are posted before the
        // request returns.
        NoticeRecorder notices({QStringLiteral("NOTI_LOADNOTELIST")});
        // Drops the result of an earlier fetch, so the list returned below cannot be a leftover.
        db().clearNoteList();
        db().requestReminderByFolder(folder, begin, end, 0, search, onlyHasDuedate, onlyCompleted, 0, 0);
        // ASSERT needs a function returning void, so a timeout is only recorded here and the
        // function still returns. Callers therefore check has_value() themselves.
        EXPECT_TRUE(notices.waitFor(QStringLiteral("NOTI_LOADNOTELIST")));
        return db().getNoteList();
    }
    int todo = -1;
};

TEST_F(ReminderItems, MirrorListGivesItemsWithTheirFields)
{
    const auto items = fetchForList(db().getFolderWithIdx(todo), std::nullopt, std::nullopt);
    ASSERT_TRUE(items.has_value());
    // Without date bounds or a due-date filter, nothing is left out: the overdue, the completed
    // and the undated reminder all come back.
    ASSERT_EQ(items->size(), 3);
    for (const Data_Note& n : *items) {
        EXPECT_EQ(n.notetype(), 7);
        EXPECT_EQ(n.idx(), -1);
        EXPECT_EQ(n.folderidx(), todo);
        EXPECT_EQ(n.settitle(), 1);
        EXPECT_EQ(n.calColor(), QColor(0xff, 0x95, 0x00));
    }

    const Data_Note* milk = byId(*items, kMilk);   // overdue, every two weeks, high priority
    ASSERT_NE(milk, nullptr);
    EXPECT_EQ(milk->title(), QStringLiteral("우유 사기"));
    EXPECT_EQ(milk->summary(), QStringLiteral("저지방으로"));
    EXPECT_EQ(milk->checked(), 0);
    EXPECT_EQ(milk->priority(), 5);
    // A two-week rule has the value 3 to itself. A weekly rule with interval 3 gives 2, as the
    // mapping test below shows.
    EXPECT_EQ(milk->repeatmode(), 3);
    EXPECT_EQ(milk->nodate(), 0);
    EXPECT_EQ(*milk->duedate(), seoul(2026, 12, 1, 9));
    EXPECT_TRUE(milk->alarm());
    EXPECT_EQ(milk->html(), 0);
    EXPECT_EQ(*milk->regdate(), seoul(2026, 11, 20, 9));
    EXPECT_EQ(*milk->createdate(), seoul(2026, 11, 20, 9));

    const Data_Note* report = byId(*items, kReport);   // completed, due on a day without a time
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->title(), QStringLiteral("보고서 제출"));
    EXPECT_EQ(report->checked(), 1);
    EXPECT_EQ(report->priority(), 3);
    EXPECT_EQ(report->repeatmode(), 0);
    // A due day without a time equals the bare date, and alarm reads false; milk, due at 09:00,
    // reads true.
    EXPECT_EQ(*report->duedate(), seoul(2026, 12, 4));
    EXPECT_FALSE(report->alarm());

    const Data_Note* book = byId(*items, kBook);   // no due date
    ASSERT_NE(book, nullptr);
    // nodate 1 goes with an empty duedate, so the optional must not be dereferenced for such
    // items.
    EXPECT_EQ(book->nodate(), 1);
    EXPECT_FALSE(book->duedate().has_value());
    EXPECT_EQ(book->priority(), 0);
}

TEST_F(ReminderItems, PredicatesSearchAndDueDateFilter)
{
    // Each request narrows the same three reminders. With the end bound of 12 December, report
    // drops out as completed and book as undated, which leaves milk, due on the 1st. With
    // onlyCompleted set to 1 and the December bounds, only report is left.
    auto mirror = db().getFolderWithIdx(todo);
    // Incomplete reminders due up to the end of today: the overdue one only.
    EXPECT_EQ(idsOf(fetchForList(mirror, std::nullopt, seoul(2026, 12, 12, 23, 59, 59))), QStringList{kMilk});
    // Completed in December.
    EXPECT_EQ(idsOf(fetchForList(mirror, seoul(2026, 12, 1), seoul(2026, 12, 31), {}, false, 1)),
              QStringList{kReport});
    // Only those with a due date.
    EXPECT_EQ(idsOf(fetchForList(mirror, std::nullopt, std::nullopt, {}, true)), (QStringList{kMilk, kReport}));
    // Search by title.
    EXPECT_EQ(idsOf(fetchForList(mirror, std::nullopt, std::nullopt, QStringLiteral("책"))), QStringList{kBook});

    // The badge receiver gets items without summaries.
    NoticeRecorder notices({QStringLiteral("NOTI_LOADBADGENOTELIST")});
    // The 2 next to last selects the badge receiver: the answer has its own notice and is read
    // with getNoteListForBadgeUpdate(), not getNoteList().
    db().requestReminderByFolder(mirror, std::nullopt, std::nullopt, 0, {}, false, 0, 2, 0);
    ASSERT_TRUE(notices.waitFor(QStringLiteral("NOTI_LOADBADGENOTELIST")));
    const auto badge = db().getNoteListForBadgeUpdate();
    ASSERT_TRUE(badge.has_value());
    const Data_Note* milk = byId(*badge, kMilk);
    ASSERT_NE(milk, nullptr);
    EXPECT_TRUE(milk->summary().isEmpty());
}

TEST_F(ReminderItems, HiddenListsAnswerAtOnceWithNothing)
{
    ASSERT_TRUE(db().addCalHide(0, QStringLiteral("todo")));
    NoticeRecorder notices({QStringLiteral("NOTI_LOADNOTELIST")});
    db().clearNoteList();
    db().requestReminderByFolder(allNotesWithReminders(), std::nullopt, std::nullopt, 0, {}, false, 0, 0, 0);
    // Delivered on this thread before the call returned.
    const auto posted = notices.entries(QStringLiteral("NOTI_LOADNOTELIST"));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].thread, QThread::currentThread());
    // The notice comes without a list: the value is still the empty optional left by
    // clearNoteList(), not an empty list. Whoever handles the notice has to allow for that.
    EXPECT_FALSE(db().getNoteList().has_value());

    // A folder that does not show reminders gets no answer at all.
    auto plain = db().getRootFolder(0);
    // 0x1111 lacks the bit 0x1000000 that allNotesWithReminders() adds.
    plain->setFilter(0x1111);
    db().requestReminderByFolder(plain, std::nullopt, std::nullopt, 0, {}, false, 0, 0, 0);
    // That no notice came can be checked only after the worker has finished whatever was queued.
    drainReminderWorker();
    EXPECT_EQ(notices.count(QStringLiteral("NOTI_LOADNOTELIST")), 1);
}

TEST_F(ReminderItems, FetchReplacedByANewerOneNeverPosts)
{
    auto mirror = db().getFolderWithIdx(todo);
    NoticeRecorder notices({QStringLiteral("NOTI_LOADNOTELIST")});
    db().clearNoteList();
    {
        // The older fetch may finish reading while the store is busy; it must
        // still not deliver once a newer request has replaced it.
        QMutexLocker busy(&db().lock());
        db().requestReminderByFolder(mirror, std::nullopt, std::nullopt, 0, {}, false, 0, 0, 0);
        // Gives the older fetch time to finish reading. The expectations below do not depend on
        // whether it did.
        QThread::msleep(100);
        db().clearNoteList();
        db().requestReminderByFolder(mirror, std::nullopt, std::nullopt, 0, QStringLiteral("우유"), false, 0, 0, 0);
    }
    ASSERT_TRUE(notices.waitFor(QStringLiteral("NOTI_LOADNOTELIST")));
    // The wait ends at the first notice. Draining the worker gives a second, unwanted one the
    // chance to show up before the count is checked.
    drainReminderWorker();
    EXPECT_EQ(notices.count(QStringLiteral("NOTI_LOADNOTELIST")), 1);
    EXPECT_EQ(idsOf(db().getNoteList()), QStringList{kMilk});

    // A fetch still queued behind other work is cancelled by the next request
    // alone (without a clear in between).
    QSemaphore release, started;
    // The callback holds up the worker until it is released, which keeps the two requests below in
    // the queue together.
    db().getReminderStore()->fetchRemindersMatchingPredicate(
        CalendarStore::EventStore::predicateForReminders(QStringList()),
        [&](const QList<CalendarStore::ReminderItem>&) {
            started.release();
            release.tryAcquire(1, 10000);
        });
    // Only when the callback is known to be running is it certain that the requests below have to
    // queue behind it.
    ASSERT_TRUE(started.tryAcquire(1, 10000));
    db().clearNoteList();
    db().requestReminderByFolder(mirror, std::nullopt, std::nullopt, 0, {}, false, 0, 0, 0);
    db().requestReminderByFolder(mirror, std::nullopt, std::nullopt, 0, QStringLiteral("보고서"), false, 0, 0, 0);
    release.release();
    // The recorder still holds the notice from the first half, so this waits for a total of 2. A
    // total of 3 would mean that the replaced fetch had delivered too.
    ASSERT_TRUE(notices.waitFor(QStringLiteral("NOTI_LOADNOTELIST"), 2));
    drainReminderWorker();
    EXPECT_EQ(notices.count(QStringLiteral("NOTI_LOADNOTELIST")), 2);
    EXPECT_EQ(idsOf(db().getNoteList()), QStringList{kReport});
}

TEST_F(ReminderItems, TodayAndBadgeCountsAddTheReminders)
{
    const double endOfToday = seoul(2026, 12, 12, 23, 59, 59);
    NoticeRecorder notices({QStringLiteral("NOTI_CHANGE_TODAYCOUNT"), QStringLiteral("NOTI_LOADBADGEOVERDUENOTELIST")});
    // The first argument names the count and comes back as the notice's object. 1 and 2 are read
    // with getTodayCount(), while 4 has its own notice and is read with getBadgeOverdueCount().
    db().requestReminderCount(1, std::nullopt, endOfToday, false);
    ASSERT_TRUE(notices.waitFor(QStringLiteral("NOTI_CHANGE_TODAYCOUNT")));
    auto posted = notices.entries(QStringLiteral("NOTI_CHANGE_TODAYCOUNT"));
    EXPECT_EQ(posted[0].object.toInt(), 1);
    EXPECT_NE(posted[0].thread, QThread::currentThread());
    // The one added is milk: report is completed and book has no due date.
    EXPECT_EQ(db().getTodayCount(1), db().getNoteCountWithStatus(1) + 1);

    // Taken before the request, since the test checks the difference and not the total.
    const int badgeBefore = db().getBadgeOverdueCount();
    db().requestReminderCount(4, std::nullopt, seoul(2026, 12, 13), false);
    ASSERT_TRUE(notices.waitFor(QStringLiteral("NOTI_LOADBADGEOVERDUENOTELIST")));
    EXPECT_EQ(notices.entries(QStringLiteral("NOTI_LOADBADGEOVERDUENOTELIST"))[0].object.toInt(), 4);
    EXPECT_EQ(db().getBadgeOverdueCount(), badgeBefore + 1);

    // Reminders switched off in the Today filter: the notes' count, at once.
    gSettings.OPT_TODAYCALFILTER = 0x111111;
    // 0x111111 lacks the bit 0x1000000 that 0x1111111 has. No fetch is needed, so the notice is
    // already posted when the call returns and no wait follows.
    db().requestReminderCount(2, seoul(2026, 12, 13), seoul(2026, 12, 13, 23, 59, 59), false);
    posted = notices.entries(QStringLiteral("NOTI_CHANGE_TODAYCOUNT"));
    // Entries pile up over the whole test, so the second answer is at index 1 and the third at
    // index 2.
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[1].object.toInt(), 2);
    EXPECT_EQ(posted[1].thread, QThread::currentThread());
    EXPECT_EQ(db().getTodayCount(2), db().getNoteCountWithStatus(2));

    // Lists hidden from Today do not count either.
    gSettings.OPT_TODAYCALFILTER = 0x1111111;
    ASSERT_TRUE(db().addCalHide(-2, QStringLiteral("todo")));
    db().requestReminderCount(1, std::nullopt, endOfToday, false);
    posted = notices.entries(QStringLiteral("NOTI_CHANGE_TODAYCOUNT"));
    ASSERT_EQ(posted.size(), 3);
    EXPECT_EQ(posted[2].thread, QThread::currentThread());
    // The same request gave one more than the notes at the start of the test; with the list
    // hidden, milk no longer counts.
    EXPECT_EQ(db().getTodayCount(1), db().getNoteCountWithStatus(1));
}

TEST_F(ReminderItems, DevicePriorityRepeatAndAlarmMapping)
{
    // One VTODO and the fields it must give. An html of 0x10 marks the alarm tied to a place, and
    // alarm stays false for it.
    struct Case {
        const char* uid;
        // Each line must end with a newline, because the template puts END:VTODO directly after
        // this text.
        const char* extra;   // lines inside the VTODO
        int priority, repeat, html;
        bool alarm;
    };
    // Priorities are not passed through: 9 gives 1, 5 gives 3, and 3 gives 0, the same as no
    // priority at all. The interval of the daily rule has no effect, as every second day still
    // gives 1.
    const Case cases[] = {
        {"p3-weekly3", "PRIORITY:3\nRRULE:FREQ=WEEKLY;INTERVAL=3\n", 0, 2, 0, false},
        {"p9-daily2", "PRIORITY:9\nRRULE:FREQ=DAILY;INTERVAL=2\n", 1, 1, 0, false},
        {"p5-monthly", "PRIORITY:5\nRRULE:FREQ=MONTHLY\n", 3, 4, 0, false},
        {"yearly", "RRULE:FREQ=YEARLY\n", 0, 5, 0, false},
        {"place", "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:x\nTRIGGER:-PT0M\nLOCATION:회사\n"
                  "X-PROXIMITY:ARRIVE\nEND:VALARM\n", 0, 0, 0x10, false},
    };
    QDir().mkpath(vdir("checks"));
    for (const Case& c : cases) {
        QFile f(vdir(QStringLiteral("checks/%1.ics").arg(QLatin1String(c.uid))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Passing both texts to one arg() call replaces them in a single pass, so a percent sign
        // in the inserted text is never taken for a placeholder. The file is closed when f goes
        // out of scope, before the source is refreshed.
        f.write(QStringLiteral("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//t//KO\nBEGIN:VTODO\nUID:%1\n"
                               "DTSTAMP:20261201T000000Z\nSUMMARY:확인 %1\n%2END:VTODO\nEND:VCALENDAR\n")
                    .arg(QLatin1String(c.uid), QString::fromUtf8(c.extra)).toUtf8());
    }
    // The order matters: the source has to see the new directory before addReminderFolder() can
    // make a mirror folder for it, and only then can mirrorIdx() find that folder.
    db().refreshReminderSource();
    ASSERT_TRUE(db().addReminderFolder());
    const int checks = mirrorIdx(-4, QStringLiteral("checks"));
    ASSERT_GT(checks, 0);
    const auto items = fetchForList(db().getFolderWithIdx(checks), std::nullopt, std::nullopt);
    ASSERT_TRUE(items.has_value());
    for (const Case& c : cases) {
        const Data_Note* n = byId(*items, QLatin1String(c.uid));
        // The uid is added to each message because all cases share these lines.
        ASSERT_NE(n, nullptr) << c.uid;
        EXPECT_EQ(n->priority(), c.priority) << c.uid;
        EXPECT_EQ(n->repeatmode(), c.repeat) << c.uid;
        EXPECT_EQ(n->html(), c.html) << c.uid;
        EXPECT_EQ(n->alarm(), c.alarm) << c.uid;
    }
}

TEST_F(ReminderItems, FolderCounts)
{
    NoticeRecorder notices({QStringLiteral("NOTI_FOLDERCOUNTCHANGE"), QStringLiteral("NOTI_FOLDERCOUNTCHANGEALLNOTE")});
    auto mirror = db().getFolderWithIdx(todo);
    // Starting from -1 shows that the 3 below was set by this request.
    mirror->setItemcount(-1);
    ASSERT_TRUE(db().requestReminderNoteCount(mirror));
    ASSERT_TRUE(notices.waitFor(QStringLiteral("NOTI_FOLDERCOUNTCHANGE")));
    EXPECT_EQ(notices.entries(QStringLiteral("NOTI_FOLDERCOUNTCHANGE"))[0].object.toInt(), todo);
    EXPECT_EQ(mirror->itemcount(), 3);

    // A mirror without a list identifier: nothing to count.
    auto orphan = std::make_shared<Data_Folder>(*mirror);
    // A copy, so that clearing the identifier leaves the real mirror folder as it was.
    orphan->setDefaultReminderList(QString());
    orphan->setItemcount(-1);
    EXPECT_FALSE(db().requestReminderNoteCount(orphan));
    EXPECT_EQ(orphan->itemcount(), -1);

    // All notes: notes plus reminders; without the reminders bit, nothing.
    EXPECT_FALSE(db().requestReminderNoteCount(db().getRootFolder(0)));
    ASSERT_TRUE(db().requestReminderNoteCount(allNotesWithReminders()));
    ASSERT_TRUE(notices.waitFor(QStringLiteral("NOTI_FOLDERCOUNTCHANGEALLNOTE")));
    EXPECT_EQ(gSettings.allNoteCount, db().getNoteCountByFolderIdx(0) + 3);

    // Every list hidden: the notes alone, at once.
    ASSERT_TRUE(db().addCalHide(0, QStringLiteral("todo")));
    ASSERT_TRUE(db().requestReminderNoteCount(allNotesWithReminders()));
    // There is no wait before this line: the second notice is already recorded when the call
    // returns.
    EXPECT_EQ(notices.count(QStringLiteral("NOTI_FOLDERCOUNTCHANGEALLNOTE")), 2);
    EXPECT_EQ(gSettings.allNoteCount, db().getNoteCountByFolderIdx(0));
}
