// A full reset of the alarms (a start, a sync's end, the window minimised)
// or a prune of the stale ones runs while another thread commits a to-do:
// the commit lands right after the reset read the store. Whatever the order,
// the alarms end as the store holds them: a to-do that arrived keeps its
// alarm, a to-do ticked done has none, a to-do moved to another time rings
// once, at that time.

#include "AlarmStoreFixture.h"

#include "platform/notifications/NotificationScheduler.h"
#include "store/StoreAlarmPlans.h"
#include "store/StoreAlarmQueries.h"
#include "toolkit/Function.h"
#include "toolkit/alarms/AlarmQueries.h"

#include <QCoreApplication>
#include <QDateTime>

#include <atomic>
#include <functional>
#include <thread>

namespace AlarmStoreTest {
namespace {

enum class Reset { Prune, PruneFromNone, Full };
enum class Commit { Arrives, TickedDone, Moved };

struct Case {
    const char* name;
    Reset reset;
    Commit commit;
};

// The store's queries, with a commit of another thread let in right after
// the read the reset decides by.
class CommitAfterRead final : public AlarmQueries {
public:
    CommitAfterRead(AlarmQueries& store, bool afterIdxList, std::function<void()> commit)
        : store_(store), afterIdxList_(afterIdxList), commit_(std::move(commit))
    {
    }
    ~CommitAfterRead() override
    {
        if (writer_.joinable())
            writer_.join();
    }

    QList<Data_Note> getNoteListForAlarmFromNow() override
    {
        QList<Data_Note> out = store_.getNoteListForAlarmFromNow();
        if (!afterIdxList_)
            letCommitIn();
        return out;
    }
    QList<Data_Note> getNoteListForOverdueAlarm() override { return store_.getNoteListForOverdueAlarm(); }
    QSet<int> getAlarmNoteIdxList() override
    {
        QSet<int> out = store_.getAlarmNoteIdxList();
        if (afterIdxList_)
            letCommitIn();
        return out;
    }
    void requestOverdueCountIncludeToday() override { store_.requestOverdueCountIncludeToday(); }
    int getBadgeOverdueCount() override { return store_.getBadgeOverdueCount(); }
    void requestUpdateBadgeCount() override { store_.requestUpdateBadgeCount(); }
    QList<double> getBadgeUpdateDueDates() override { return store_.getBadgeUpdateDueDates(); }
    void releaseArrayBadgeUpdate() override { store_.releaseArrayBadgeUpdate(); }
    void holdingWrites(const std::function<void()>& fn) override { store_.holdingWrites(fn); }

    bool committed() const { return committed_.load(); }
    void join()
    {
        if (writer_.joinable())
            writer_.join();
    }

private:
    // The commit runs on its own thread; the reset goes on once it is
    // committed, or once it waits for the store (the reset holds it).
    void letCommitIn()
    {
        if (writer_.joinable())
            return;
        writer_ = std::thread([this] {
            commit_();
            committed_ = true;
        });
        while (!committed_.load() && gDBAccess->lock().queued() == 0)
            std::this_thread::yield();
    }

    AlarmQueries& store_;
    const bool afterIdxList_;
    std::function<void()> commit_;
    std::thread writer_;
    std::atomic<bool> committed_{false};
};

class ResetBesideCommit : public SchedulerFixture, public ::testing::WithParamInterface<Case> {
protected:
    void TearDown() override
    {
        StoreAlarmPlans::setPlanner(nullptr);
        SchedulerFixture::TearDown();
    }

    // "idx@MM-dd HH:mm" of every note's planned alarm, sorted (the badge's
    // own records left out).
    QStringList records() const
    {
        QStringList out;
        for (const LocalNotification& n : scheduler_->scheduledLocalNotifications())
            if (!n.todoEvent().isEmpty())
                out << QStringLiteral("%1@%2").arg(n.todoEvent(), seoulText(n.fireDate()));
        out.sort();
        return out;
    }
};

} // namespace

TEST_P(ResetBesideCommit, TheAlarmsEndAsTheStoreHoldsThem)
{
    const Case c = GetParam();

    // A to-do planned before, kept as it is (none for the prune from none).
    QStringList expected;
    if (c.reset != Reset::PruneFromNone) {
        Row kept;
        kept.due = seoul(2026, 6, 12, 8);
        kept.title = QStringLiteral("kept");
        int keptIdx = -1;
        ASSERT_NO_FATAL_FAILURE(addPlanned(kept, keptIdx));
        expected << QStringLiteral("%1@06-12 08:00").arg(keptIdx);
    }

    // The to-do the other thread changes: planned for 9:00 on the 11th, and
    // moved to 10:00 in the store since (a record the full reset replaces).
    int changedIdx = -1;
    if (c.commit != Commit::Arrives) {
        Row r;
        r.due = seoul(2026, 6, 11, 9);
        r.title = QStringLiteral("changed");
        ASSERT_NO_FATAL_FAILURE(addPlanned(r, changedIdx));
        sql(QStringLiteral("UPDATE note SET duedate=%1 WHERE idx=%2").arg(qint64(seoul(2026, 6, 11, 10))).arg(changedIdx));
    }
    QCoreApplication::sendPostedEvents();

    int arrivedIdx = -1;
    auto commit = [&] {
        switch (c.commit) {
        case Commit::Arrives: {
            Data_Note n = alarmTodo(QStringLiteral("arrived"), seoul(2026, 6, 13, 7));
            if (const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(n, n.title(), n.title()))
                arrivedIdx = stored->idx();
            break;
        }
        case Commit::TickedDone:
        case Commit::Moved: {
            std::optional<Data_Note> n = gDBAccess->getNoteWithIdx(changedIdx);
            if (!n)
                return;
            if (c.commit == Commit::TickedDone)
                n->setChecked(1);
            else
                n->setDuedate(seoul(2026, 6, 11, 18));
            (void)gDBAccess->updateNoteWithNoteData(*n, false);
            break;
        }
        }
    };

    StoreAlarmQueries store;
    CommitAfterRead queries(store, c.reset != Reset::Full, commit);
    gFunction->setAlarmQueries(&queries);
    if (c.reset == Reset::Full)
        gFunction->resetAllAlarmAndBadge(false);
    else
        gFunction->resetAlarms();
    queries.join();
    QCoreApplication::sendPostedEvents();
    gFunction->setAlarmQueries(nullptr);
    ASSERT_TRUE(queries.committed());

    switch (c.commit) {
    case Commit::Arrives: expected << QStringLiteral("%1@06-13 07:00").arg(arrivedIdx); break;
    case Commit::TickedDone: break;
    case Commit::Moved: expected << QStringLiteral("%1@06-11 18:00").arg(changedIdx); break;
    }
    expected.sort();
    EXPECT_EQ(records().join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Table, ResetBesideCommit,
                         ::testing::Values(Case{"Prune_AToDoArrives", Reset::Prune, Commit::Arrives},
                                           Case{"PruneFromNone_AToDoArrives", Reset::PruneFromNone, Commit::Arrives},
                                           Case{"Full_AToDoArrives", Reset::Full, Commit::Arrives},
                                           Case{"Full_AToDoTickedDone", Reset::Full, Commit::TickedDone},
                                           Case{"Full_AToDoMoved", Reset::Full, Commit::Moved}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace AlarmStoreTest
