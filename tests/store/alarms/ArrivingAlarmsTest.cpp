// A to-do or an anniversary with an alarm that reaches the store another way
// than the editor's save: merged by a restore (a group of notes, each in its
// own savepoint, as the file and the Wi-Fi restore write them), received from
// a peer or imported (one insert each), brought down or changed by a sync.
// Once the write is committed its alarm is planned on the main thread, before
// anything the path queues after its commit (its "done"), as a saving editor
// plans it: the record rings at the same moment, and a passed to-do plans
// nothing. A write rolled back plans nothing.

#include "AlarmStoreFixture.h"

#include "platform/core/Clock.h"
#include "platform/notifications/NotificationScheduler.h"
#include "store/StoreAlarmQueries.h"
#include "store/StoreChange.h"
#include "toolkit/Function.h"

#include <QCoreApplication>
#include <QDateTime>

#include <memory>

namespace AlarmStoreTest {
namespace {

enum class Path { FileRestore, WifiRestore, ReceivedNote, SyncBringsDown, SyncChanges, Import };
enum class Kind { Todo, Anniversary };
enum class When { LaterToday, Tomorrow, Passed };

struct Case {
    const char* name;
    Path path;
    Kind kind;
    When when;
    const char* rings;   // "yyyy-MM-dd HH:mm" in Seoul, or "" when nothing is planned
};

QString wall(double t)
{
    return QDateTime::fromSecsSinceEpoch(qint64(t), Qt::LocalTime).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The clock stands at Wednesday 2026-06-10 10:00.
Data_Note item(Kind kind, When when)
{
    Data_Note n;
    n.setNoteType(kind == Kind::Todo ? 1 : 3);
    n.setTitle(QStringLiteral("arriving"));
    n.setFolderidx(0);
    n.setNodate(0);
    n.setAlarm(true);
    n.setRegdate(seoul(2026, 6, 1, 8));
    n.setCreatedate(seoul(2026, 6, 1, 8));
    if (kind == Kind::Todo) {
        // Timed, its alarm at the due time.
        n.setExtraint1(0);
        n.setAlarmvalunit(1);
        n.setAlarmvalcount(0);
        const int day = when == When::Tomorrow ? 11 : 10;
        const int hour = when == When::LaterToday ? 15 : when == When::Tomorrow ? 9 : 8;
        n.setDuedate(seoul(2026, 6, day, hour));
    } else {
        // All day, every year, its alarm on the day at 15:00.
        n.setExtraint1(1);
        n.setRepeatmode(1);
        n.setRepeatunit(3);
        n.setRepeatcount(1);
        n.setAlarmvalunit(0);
        n.setAlarmvalcount(15 * 60);
        const int day = when == When::LaterToday ? 10 : when == When::Tomorrow ? 11 : 9;
        n.setDuedate(seoul(2026, 6, day));
    }
    return n;
}

class ArrivingAlarms : public SchedulerFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        SchedulerFixture::SetUp();
        scheduler_->setFiredHandler([this](const LocalNotification& n) { fired_ << n.todoEvent(); });
    }

    // Writes the note as the path does; its idx, or -1.
    int arrive(Path path, Data_Note note)
    {
        const QString text = QStringLiteral("arriving\nits text");
        switch (path) {
        case Path::FileRestore:
        case Path::WifiRestore: {
            // Both restores merge through the same groups: a transaction for
            // a few notes, a savepoint for each.
            StoreChange group(db(), "restore_group");
            if (!group.started())
                return -1;
            StoreChange other(db(), "restore_note");
            Data_Note before = item(Kind::Todo, When::Tomorrow);
            before.setAlarm(false);
            if (!db().insertNoteWithNoteData(before, text, text) || !other.commit())
                return -1;
            int idx = -1;
            {
                StoreChange change(db(), "restore_note");
                const std::optional<Data_Note> stored = db().insertNoteWithNoteData(note, text, text);
                // Its photo's place in the text, as a restore writes it.
                if (!stored || !db().updateNoteAttachInfo(QStringLiteral("IMAGE|9"), stored->idx(), false)
                    || !change.commit())
                    return -1;
                idx = stored->idx();
            }
            // Nothing is planned before the group is committed.
            mainThreadTurn();
            EXPECT_TRUE(records().isEmpty());
            return group.commit() ? idx : -1;
        }
        case Path::ReceivedNote:
        case Path::Import: {
            const std::optional<Data_Note> stored = db().insertNoteWithNoteData(note, text, text);
            return stored ? stored->idx() : -1;
        }
        case Path::SyncBringsDown: {
            const std::optional<Data_Note> stored = db().insertNoteWithNoteDataForSync(note, text, text);
            return stored ? stored->idx() : -1;
        }
        case Path::SyncChanges: {
            // The note was here without an alarm; the other device gave it one.
            Row r;
            r.kind = note.notetype();
            r.due = note.duedate();
            r.alarm = 0;
            r.allDay = note.extraint1();
            const int idx = addNote(r);
            note.setIdx(idx);
            return db().updateNoteWithNoteDataAndText(note, text, text, true) ? idx : -1;
        }
        }
        return -1;
    }

    // What the main thread runs next: all that was queued for it so far.
    static void mainThreadTurn() { QCoreApplication::sendPostedEvents(); }

    // "idx@yyyy-MM-dd HH:mm" of every planned alarm.
    QStringList records() const
    {
        QStringList out;
        for (const LocalNotification& n : scheduler_->scheduledLocalNotifications())
            out << QStringLiteral("%1@%2").arg(n.todoEvent(), wall(n.fireDate()));
        return out;
    }

    QStringList fired_;
};

} // namespace

TEST_P(ArrivingAlarms, ArePlannedOnceCommittedAsASaveWouldPlanThem)
{
    const Case c = GetParam();
    const int idx = arrive(c.path, item(c.kind, c.when));
    ASSERT_GT(idx, 0);

    // Right after the write (the path's own answer comes after this turn):
    // the alarm the editor's save would have planned, in the alarm file too.
    mainThreadTurn();
    QStringList expected;
    if (*c.rings)
        expected << QStringLiteral("%1@%2").arg(idx).arg(QString::fromLatin1(c.rings));
    EXPECT_EQ(records(), expected);
    {
        NotificationScheduler reopened(scheduler_->filePath());
        EXPECT_EQ(reopened.scheduledLocalNotifications().size(), expected.size()) << "kept for the next start";
    }

    Data_Note saved = *db().getNoteWithIdx(idx);
    gFunction->rescheduleAlarmForNote(saved);
    EXPECT_EQ(records(), expected) << "a save plans the same";

    // What rings: the record at its time, nothing for a passed to-do.
    scheduler_->checkDue();
    EXPECT_TRUE(fired_.isEmpty()) << "nothing rings before its time";
    if (*c.rings) {
        Clock::setFixed(double(QDateTime::fromString(QString::fromLatin1(c.rings), QStringLiteral("yyyy-MM-dd HH:mm"))
                                   .toSecsSinceEpoch()));
        scheduler_->checkDue();
        EXPECT_EQ(fired_, QStringList{QString::number(idx)});
    } else {
        Clock::setFixed(seoul(2026, 6, 12));
        scheduler_->checkDue();
        EXPECT_TRUE(fired_.isEmpty());
    }
}

TEST_F(ArrivingAlarms, AWriteRolledBackPlansNothing)
{
    const QString text = QStringLiteral("arriving");
    {
        StoreChange group(db(), "restore_group");
        ASSERT_TRUE(group.started());
        Data_Note note = item(Kind::Todo, When::LaterToday);
        ASSERT_TRUE(db().insertNoteWithNoteData(note, text, text));
        group.rollback();
    }
    Data_Note other = item(Kind::Todo, When::Tomorrow);
    other.setAlarm(false);
    ASSERT_TRUE(db().insertNoteWithNoteData(other, text, text));
    mainThreadTurn();
    EXPECT_TRUE(records().isEmpty());
}

#define ROWS(path)                                                                                                   \
    Case{#path "_Todo_LaterToday", Path::path, Kind::Todo, When::LaterToday, "2026-06-10 15:00"},                 \
        Case{#path "_Todo_Tomorrow", Path::path, Kind::Todo, When::Tomorrow, "2026-06-11 09:00"},                  \
        Case{#path "_Todo_Passed", Path::path, Kind::Todo, When::Passed, ""},                                      \
        Case{#path "_Anniversary_LaterToday", Path::path, Kind::Anniversary, When::LaterToday, "2026-06-10 15:00"}, \
        Case{#path "_Anniversary_Tomorrow", Path::path, Kind::Anniversary, When::Tomorrow, "2026-06-11 15:00"},    \
        Case{#path "_Anniversary_Passed", Path::path, Kind::Anniversary, When::Passed, "2027-06-09 15:00"}

INSTANTIATE_TEST_SUITE_P(EveryPath, ArrivingAlarms,
                         ::testing::Values(ROWS(FileRestore), ROWS(WifiRestore), ROWS(ReceivedNote),
                                           ROWS(SyncBringsDown), ROWS(SyncChanges), ROWS(Import)),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace AlarmStoreTest
