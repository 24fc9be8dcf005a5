// The to-dos a path brings in two commits (a restore's two groups, two
// received notes, two notes a sync brings down or changes, two imported),
// with or without alarms, over alarms already planned; in some rows a change
// begins and is rolled back between the first commit and the planning of its
// rows (while that commit's deleted note loses its alarm). Each commit hands
// over exactly its own rows: every alarm that arrived is planned once, at
// its time, the rolled-back change's none, the alarms planned before stay,
// and the alarm file is written once per commit that brought alarms.

#include "AlarmStoreFixture.h"

#include "platform/notifications/NotificationScheduler.h"
#include "store/StoreAlarmPlans.h"
#include "store/StoreAlarmQueries.h"
#include "store/StoreChange.h"
#include "toolkit/Function.h"

#include <QCoreApplication>
#include <QDateTime>

#include <memory>

namespace AlarmStoreTest {
namespace {

enum class Path { FileRestore, WifiRestore, ReceivedNote, SyncBringsDown, SyncChanges, Import };

struct Case {
    const char* name;
    Path path;
    bool alarms;            // the arriving to-dos carry alarms
    bool rollbackBetween;   // a change rolled back between the first commit and its planning
};

// A to-do due on the 11th at `hour`, its alarm at the due time (or none).
Data_Note todo(int hour, bool alarm)
{
    return alarmTodo(QStringLiteral("arriving %1").arg(hour), seoul(2026, 6, 11, hour), alarm);
}

// The change each path's own code wraps its writes in.
const char* changeOf(Path path)
{
    switch (path) {
    case Path::FileRestore:
    case Path::WifiRestore:
    case Path::ReceivedNote:
        return "restore_group";
    case Path::SyncBringsDown:
        return "download_note";
    case Path::SyncChanges:
        return "ever_update_local_note";
    case Path::Import:
        return "import_note";
    }
    return "arriving";
}

class ArrivingAlarmsOnce : public SchedulerFixture, public ::testing::WithParamInterface<Case> {
protected:
    void TearDown() override
    {
        db().setNoteAlarmCanceller({});
        StoreAlarmPlans::setPlanner(nullptr);
        SchedulerFixture::TearDown();
    }

    // One commit of the path bringing `hours` (one to-do each), plus the
    // delete of `deleting` (0: none) in the same change. The idxs, empty when
    // a write failed.
    QList<int> arrive(Path path, const QList<int>& hours, bool alarm, int deleting)
    {
        const QString text = QStringLiteral("arriving\nits text");
        QList<int> idxs;
        StoreChange change(db(), changeOf(path));
        if (!change.started())
            return {};
        for (const int hour : hours) {
            Data_Note n = todo(hour, alarm);
            switch (path) {
            case Path::FileRestore:
            case Path::WifiRestore: {
                // A savepoint for each note, its photo's place written after it.
                StoreChange one(db(), "restore_note");
                const std::optional<Data_Note> stored = db().insertNoteWithNoteData(n, text, text);
                if (!stored || !db().updateNoteAttachInfo(QStringLiteral("IMAGE|9"), stored->idx(), false)
                    || !one.commit())
                    return {};
                idxs << stored->idx();
                break;
            }
            case Path::ReceivedNote:
            case Path::Import: {
                const std::optional<Data_Note> stored = db().insertNoteWithNoteData(n, text, text);
                if (!stored)
                    return {};
                idxs << stored->idx();
                break;
            }
            case Path::SyncBringsDown: {
                const std::optional<Data_Note> stored = db().insertNoteWithNoteDataForSync(n, text, text);
                if (!stored)
                    return {};
                idxs << stored->idx();
                break;
            }
            case Path::SyncChanges: {
                // Here before without an alarm; the other device changed it.
                Row r;
                r.due = n.duedate();
                r.alarm = 0;
                r.title = n.title();
                const int idx = addNote(r);
                n.setIdx(idx);
                if (!db().updateNoteWithNoteDataAndText(n, text, text, true))
                    return {};
                idxs << idx;
                break;
            }
            }
        }
        if (deleting > 0) {
            const std::optional<Data_Note> gone = db().getNoteWithIdx(deleting);
            if (!gone || !db().deleteNoteByData(&*gone))
                return {};
        }
        return change.commit() ? idxs : QList<int>{};
    }

    // "idx@MM-dd HH:mm" of every planned alarm, sorted.
    QStringList records() const
    {
        QStringList out;
        for (const LocalNotification& n : scheduler_->scheduledLocalNotifications())
            out << QStringLiteral("%1@%2").arg(n.todoEvent(), seoulText(n.fireDate()));
        out.sort();
        return out;
    }
};

} // namespace

TEST_P(ArrivingAlarmsOnce, EachCommitPlansItsOwnRowsOnceWithOneWrite)
{
    const Case c = GetParam();
    const bool restore = c.path == Path::FileRestore || c.path == Path::WifiRestore;

    // Planned before: a to-do stored here, its alarm on the 12th at 8:00.
    Row before;
    before.due = seoul(2026, 6, 12, 8);
    before.title = QStringLiteral("planned before");
    int plannedIdx = -1;
    ASSERT_NO_FATAL_FAILURE(addPlanned(before, plannedIdx));
    QStringList expected{QStringLiteral("%1@06-12 08:00").arg(plannedIdx)};
    ASSERT_EQ(records(), expected);

    // A note without an alarm the first commit deletes: its alarm is taken
    // away after that commit, and there the other change begins and rolls
    // back, its own row noted for planning.
    Row scratch;
    scratch.kind = 0;
    scratch.alarm = 0;
    scratch.title = QStringLiteral("deleted meanwhile");
    const int scratchIdx = addNote(scratch);
    int rolledBackIdx = -1;
    int rolledBack = 0;
    db().setNoteAlarmCanceller([&](int idx) {
        gFunction->clearAlarmForNote(idx);
        if (!c.rollbackBetween || idx != scratchIdx)
            return;
        StoreChange other(db(), "other_change");
        Data_Note n = todo(20, true);
        if (const std::optional<Data_Note> stored = db().insertNoteWithNoteData(n, n.title(), n.title()))
            rolledBackIdx = stored->idx();
        other.rollback();
        ++rolledBack;
    });

    const int writesBefore = scheduler_->fileWrites();
    const QList<int> first = arrive(c.path, restore ? QList<int>{9, 10} : QList<int>{9}, c.alarms, scratchIdx);
    ASSERT_FALSE(first.isEmpty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(rolledBack, c.rollbackBetween ? 1 : 0);
    const QList<int> second = arrive(c.path, restore ? QList<int>{11, 12} : QList<int>{11}, c.alarms, 0);
    ASSERT_FALSE(second.isEmpty());
    QCoreApplication::sendPostedEvents();

    if (c.alarms) {
        const QList<int> hours = restore ? QList<int>{9, 10, 11, 12} : QList<int>{9, 11};
        const QList<int> idxs = first + second;
        for (qsizetype i = 0; i < idxs.size(); ++i)
            expected << QStringLiteral("%1@06-11 %2:00").arg(idxs[i]).arg(hours[i], 2, 10, QLatin1Char('0'));
        expected.sort();
    }
    EXPECT_EQ(records(), expected) << "each arriving alarm once, the rolled-back change's (" << rolledBackIdx
                                   << ") none";
    EXPECT_EQ(scheduler_->fileWrites() - writesBefore, c.alarms ? 2 : 0) << "one write per commit with alarms";
    {
        NotificationScheduler reopened(scheduler_->filePath());
        EXPECT_EQ(reopened.scheduledLocalNotifications().size(), expected.size()) << "kept for the next start";
    }
}

#define ONCE_ROWS(path)                                                                                              \
    Case{#path "_Alarms", Path::path, true, false}, Case{#path "_NoAlarms", Path::path, false, false},            \
        Case{#path "_Alarms_RollbackBetween", Path::path, true, true},                                            \
        Case{#path "_NoAlarms_RollbackBetween", Path::path, false, true}

INSTANTIATE_TEST_SUITE_P(EveryPath, ArrivingAlarmsOnce,
                         ::testing::Values(ONCE_ROWS(FileRestore), ONCE_ROWS(WifiRestore), ONCE_ROWS(ReceivedNote),
                                           ONCE_ROWS(SyncBringsDown), ONCE_ROWS(SyncChanges), ONCE_ROWS(Import)),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace AlarmStoreTest
