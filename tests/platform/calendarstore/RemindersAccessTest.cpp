// Reminders fetched on the worker thread, cancellation, and access decisions.

#include "CalendarFixture.h"

#include "platform/defaults/UserDefaults.h"

#include <QSemaphore>
#include <QThread>
#include <atomic>

using namespace CalendarStore;
using namespace CalendarStoreTest;

namespace {

// Gives a pointer into the caller's list, so that list has to stay alive and unchanged while the
// result is used; a temporary list would leave it dangling. An unknown uid gives nullptr, and
// callers assert on that before they read a field.
const ReminderItem* byId(const QList<ReminderItem>& items, const char* uid)
{
    for (const ReminderItem& r : items)
        if (r.calendarItemIdentifier == QLatin1String(uid))
            return &r;
    return nullptr;
}

} // namespace

TEST_F(StoreTest, FetchesRemindersWithTheirFields)
{
    auto store = openStore();
    // nullopt sets no limit on the lists searched. An empty QStringList is something else: it
    // matches nothing, as the table in the next test shows.
    const QList<ReminderItem> all = fetch(*store, EventStore::predicateForReminders(std::nullopt));
    // The total is checked as well as each item, since a lookup by uid would not notice an extra
    // reminder.
    ASSERT_EQ(all.size(), 3);

    const ReminderItem* done = byId(all, "report-done@example.com");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title, QStringLiteral("보고서 제출"));
    EXPECT_TRUE(done->completed);
    EXPECT_EQ(done->completionDate, local(2026, 12, 5, 10));   // 01:00 UTC
    EXPECT_EQ(done->priority, 5);
    // -1 for hour and minute marks a due date without a time of day. The milk reminder below, due
    // at 09:00, carries 9 and 0 instead, so 0 stands for a real midnight hour or full hour and
    // cannot mean "unset".
    EXPECT_EQ(done->dueDateComponents, (DateComponents{2026, 12, 4, -1, -1}));
    EXPECT_EQ(done->calendarIdentifier, QStringLiteral("todo"));

    const ReminderItem* milk = byId(all, "milk-overdue@example.com");
    ASSERT_TRUE(milk);
    EXPECT_EQ(milk->title, QStringLiteral("우유 사기"));
    EXPECT_EQ(milk->notes, QStringLiteral("저지방으로"));
    EXPECT_FALSE(milk->completed);
    EXPECT_EQ(milk->priority, 1);
    EXPECT_EQ(milk->dueDateComponents, (DateComponents{2026, 12, 1, 9, 0}));
    // ASSERT rather than EXPECT, because indexing [0] in an empty list would end the whole test
    // program, not just this test.
    ASSERT_EQ(milk->recurrenceRules.size(), 1);
    EXPECT_EQ(milk->recurrenceRules[0].frequency, RecurrenceRule::Weekly);
    EXPECT_EQ(milk->recurrenceRules[0].interval, 2);
    ASSERT_EQ(milk->alarms.size(), 1);
    EXPECT_EQ(milk->alarms[0].absoluteDate, local(2026, 12, 1, 9));
    EXPECT_EQ(milk->creationDate, local(2026, 11, 20, 9));

    const ReminderItem* book = byId(all, "book-someday@example.com");
    ASSERT_TRUE(book);
    EXPECT_FALSE(book->hasDueDate());
    EXPECT_FALSE(book->hasRecurrenceRules());
    EXPECT_TRUE(book->alarms.isEmpty());
}

TEST_F(StoreTest, PredicatesSelectOverdueAndCompletedReminders)
{
    auto store = openStore();
    // Noon on 12 December lies after the milk reminder's due time (1 December, 09:00), which makes
    // that one overdue.
    const double now = local(2026, 12, 12, 12);
    struct Case { const char* what; ReminderPredicate predicate; QStringList expected; };
    // kNoDate leaves one side of the range open. The book reminder has no due date, so it is
    // selected only when both sides are open; a single bound is enough to drop it. The report was
    // completed on 5 December, inside the range from 1 December to 1 January and outside the
    // November one.
    const Case cases[] = {
        {"incomplete due before now", EventStore::predicateForIncompleteReminders(kNoDate, now, std::nullopt),
         {QStringLiteral("milk-overdue@example.com")}},
        {"incomplete due later", EventStore::predicateForIncompleteReminders(now, kNoDate, std::nullopt), {}},
        {"every incomplete one", EventStore::predicateForIncompleteReminders(kNoDate, kNoDate, std::nullopt),
         {QStringLiteral("book-someday@example.com"), QStringLiteral("milk-overdue@example.com")}},
        {"completed this month",
         EventStore::predicateForCompletedReminders(local(2026, 12, 1), local(2027, 1, 1), std::nullopt),
         {QStringLiteral("report-done@example.com")}},
        {"completed last month",
         EventStore::predicateForCompletedReminders(local(2026, 11, 1), local(2026, 12, 1), std::nullopt), {}},
        {"only another list", EventStore::predicateForReminders(QStringList{QStringLiteral("work")}), {}},
        {"no list at all", EventStore::predicateForReminders(QStringList{}), {}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (const ReminderItem& r : fetch(*store, c.predicate))
            got.append(r.calendarItemIdentifier);
        // Sorting makes the comparison independent of the order of the fetch, so the expected uids
        // above have to be listed alphabetically: "book-" before "milk-".
        got.sort();
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST_F(StoreTest, CompletionsRunOnTheWorkerThread)
{
    auto store = openStore();
    QSemaphore done;
    // A plain pointer is enough here: the worker writes it before release(), and this thread reads
    // it only after a successful tryAcquire().
    QThread* ran = nullptr;
    store->fetchRemindersMatchingPredicate(EventStore::predicateForReminders(std::nullopt),
                                           [&](const QList<ReminderItem>&) {
                                               ran = QThread::currentThread();
                                               done.release();
                                           });
    // The limit of ten seconds turns a completion that never comes into a failure instead of a
    // hang.
    ASSERT_TRUE(done.tryAcquire(1, 10000));
    EXPECT_NE(ran, QThread::currentThread());
}

TEST_F(StoreTest, AFetchCancelledForANewerOneNeverPosts)
{
    auto store = openStore();
    // Hold the worker so that both fetches wait in its queue.
    QSemaphore holding, release, newerDone;
    store->fetchRemindersMatchingPredicate(EventStore::predicateForReminders(std::nullopt),
                                           [&](const QList<ReminderItem>&) {
                                               // Two semaphores make the handshake: this one
                                               // reports that the worker is inside the completion,
                                               // the next one keeps it there until the test lets
                                               // go.
                                               holding.release();
                                               release.acquire();
                                           });
    // From here on the worker is known to be busy, so the two fetches below can only queue.
    // Without this wait the older one might finish before it is cancelled.
    ASSERT_TRUE(holding.tryAcquire(1, 10000));

    std::atomic<int> olderCalls{0};
    QList<ReminderItem> newer;
    const EventStore::FetchId older = store->fetchRemindersMatchingPredicate(
        EventStore::predicateForReminders(std::nullopt), [&](const QList<ReminderItem>&) { ++olderCalls; });
    const EventStore::FetchId latest = store->fetchRemindersMatchingPredicate(
        EventStore::predicateForIncompleteReminders(kNoDate, kNoDate, std::nullopt),
        [&](const QList<ReminderItem>& items) {
            newer = items;
            newerDone.release();
        });
    EXPECT_NE(older, latest);
    store->cancelFetchRequest(older);
    // Has to follow the cancellation; released earlier, the worker could already have run the
    // older fetch.
    release.release();

    ASSERT_TRUE(newerDone.tryAcquire(1, 10000));
    // The two incomplete reminders, milk and book; the completed report is left out.
    EXPECT_EQ(newer.size(), 2);
    // The older fetch was queued ahead of the newer one, so with the newer one done, a zero means
    // it was dropped and not merely late.
    EXPECT_EQ(olderCalls.load(), 0);

    // Cancelling a fetch that already posted, or an unknown one, is harmless.
    store->cancelFetchRequest(latest);
    store->cancelFetchRequest(987654);
}

TEST_F(StoreTest, AccessIsAnsweredOnTheWorkerThreadAndGrantedByDefault)
{
    EventStore::Options options;
    options.rootFolder = root;
    options.watchFolders = false;
    EventStore store(options);
    // The status comes from a static call and not from this store, so the test depends on starting
    // with no decision made for events.
    EXPECT_EQ(EventStore::authorizationStatus(EntityType::Event), EventStore::AuthorizationStatus::NotDetermined);
    EXPECT_TRUE(store.calendarsForEntityType(EntityType::Event).isEmpty());   // not asked yet

    QSemaphore done;
    QThread* ran = nullptr;
    bool granted = false;
    store.requestAccessToEntityType(EntityType::Event, [&](bool ok, const QString&) {
        granted = ok;
        ran = QThread::currentThread();
        done.release();
    });
    ASSERT_TRUE(done.tryAcquire(1, 10000));
    EXPECT_TRUE(granted);
    EXPECT_NE(ran, QThread::currentThread());
    EXPECT_EQ(EventStore::authorizationStatus(EntityType::Event), EventStore::AuthorizationStatus::Authorized);
    // One calendar where the same call gave none before the request: the answer takes effect on
    // the existing store, with no need to reopen it.
    EXPECT_EQ(store.calendarsForEntityType(EntityType::Event).size(), 1);
    // Reminders were not asked for.
    EXPECT_TRUE(store.calendarsForEntityType(EntityType::Reminder).isEmpty());
}

TEST_F(StoreTest, ADeniedKindServesNothingAndRefusesWrites)
{
    // Set before the store is created and asked, so the refusal is in place for the first request.
    // Only reminders are denied; the event request below still succeeds.
    UserDefaults::standard().setBool(QString::fromLatin1(EventStore::kDenyRemindersKey), true);
    EventStore::Options options;
    options.rootFolder = root;
    options.watchFolders = false;
    EventStore store(options);
    QString error;
    EXPECT_TRUE(requestAccess(store, EntityType::Event));
    EXPECT_FALSE(requestAccess(store, EntityType::Reminder, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(EventStore::authorizationStatus(EntityType::Reminder), EventStore::AuthorizationStatus::Denied);

    EXPECT_TRUE(store.calendarsForEntityType(EntityType::Reminder).isEmpty());
    EXPECT_FALSE(store.defaultCalendarForNewReminders().has_value());
    // A uid that exists in the fixture, so the empty answer comes from the denial and not from a
    // missing item.
    EXPECT_FALSE(store.calendarItemWithIdentifier(QStringLiteral("milk-overdue@example.com")).has_value());
    EXPECT_TRUE(fetch(store, EventStore::predicateForReminders(std::nullopt)).isEmpty());

    ReminderItem r;
    r.calendarIdentifier = QStringLiteral("todo");
    r.title = QStringLiteral("x");
    // Cleared because the refused request above already filled it; otherwise the check after the
    // save would pass on the old text.
    error.clear();
    EXPECT_FALSE(store.saveReminder(r, true, &error));
    EXPECT_FALSE(error.isEmpty());
    // Events are still served.
    EXPECT_EQ(store.calendarsForEntityType(EntityType::Event).size(), 1);
    // The standard defaults are shared, so a key left behind would deny reminders to later tests.
    // The checks above are all EXPECTs, so a failed one still gets here.
    UserDefaults::standard().removeKey(QString::fromLatin1(EventStore::kDenyRemindersKey));
}

// A completion queues the next fetch while another thread waits for the store
// to be idle (as a closing store does): the wait covers that fetch too, and
// the store then goes cleanly.
TEST_F(StoreTest, WaitingForIdleCoversAFetchQueuedByACompletion)
{
    auto store = openStore();
    const ReminderPredicate all = EventStore::predicateForReminders(std::nullopt);
    QSemaphore go;
    std::atomic<bool> second{false};
    store->fetchRemindersMatchingPredicate(all, [&](const QList<ReminderItem>&) {
        // Keeps the first fetch unfinished until the waiter has been started. The waiter may call
        // waitForIdle() before or after go is released, and the result has to be the same in both
        // cases.
        go.acquire();
        store->fetchRemindersMatchingPredicate(all, [&](const QList<ReminderItem>&) { second = true; });
    });
    std::atomic<bool> secondAtIdle{false};
    std::unique_ptr<QThread> waiter(QThread::create([&] {
        store->waitForIdle();
        // Copied at once when the wait returns. Reading second later, from the test's thread,
        // could hide a wait that ended too early.
        secondAtIdle = second.load();
    }));
    waiter->start();
    go.release();
    waiter->wait();
    EXPECT_TRUE(secondAtIdle.load());
    // Destroys the store while the semaphore and flags its completions refer to still exist; they
    // are declared after it and would otherwise go first.
    store.reset();
}
