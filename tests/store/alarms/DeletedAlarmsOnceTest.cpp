// Many to-dos with alarms deleted in one change (the list's delete of the
// rows chosen, a folder deleted with its notes, a sync run deleting what the
// other side deleted), over other alarms planned: every deleted note's alarm
// goes once the change is committed, the others stay, and the alarm file is
// written once for the whole change, not once per note; a change rolled back
// takes no alarm away and writes nothing.

#include "AlarmStoreFixture.h"

#include "platform/notifications/NotificationScheduler.h"
#include "store/StoreAlarmPlans.h"
#include "store/StoreChange.h"
#include "toolkit/Function.h"

#include <QCoreApplication>

namespace AlarmStoreTest {
namespace {

enum class Path { ListDelete, FolderDelete, SyncDeletes, RolledBack };

struct Case {
    const char* name;
    Path path;
    int deleted;   // to-dos with alarms in the folder the change deletes from
};

class DeletedAlarmsOnce : public SchedulerFixture, public ::testing::WithParamInterface<Case> {
protected:
    void TearDown() override
    {
        StoreAlarmPlans::setPlanner(nullptr);
        SchedulerFixture::TearDown();
    }

    // A to-do of the folder due on the 11th, a minute apart, its alarm at the
    // due time; planned by its commit.
    int addTodo(int folder, int i)
    {
        Row r;
        r.folder = folder;
        r.due = seoul(2026, 6, 11, 9) + 60.0 * i;
        r.title = QStringLiteral("to-do %1").arg(i);
        const int idx = addNote(r);
        std::optional<Data_Note> n = db().getNoteWithIdx(idx);
        EXPECT_TRUE(n.has_value());
        if (n)
            gFunction->rescheduleAlarmForNote(*n);
        return idx;
    }

    QStringList records() const
    {
        QStringList out;
        for (const LocalNotification& n : scheduler_->scheduledLocalNotifications())
            out << n.todoEvent();
        out.sort();
        return out;
    }

    // The path's delete of `idxs` (all the notes of `folder`); true when it committed.
    bool remove(Path path, int folder, const QList<int>& idxs)
    {
        switch (path) {
        case Path::ListDelete:
            return db().deleteNotesByIdx(idxs);
        case Path::FolderDelete: {
            const DBAccess::FolderRef f = db().getFolderWithIdx(folder);
            return f && db().deleteFolderByData(f.get(), true);
        }
        case Path::SyncDeletes:
        case Path::RolledBack: {
            StoreChange change(db(), "sync_deletes");
            if (!change.started())
                return false;
            for (const int idx : idxs) {
                const std::optional<Data_Note> n = db().getNoteWithIdx(idx);
                if (!n || !db().deleteNoteByDataForSync(&*n))
                    return false;
            }
            if (path == Path::RolledBack) {
                change.rollback();
                return true;
            }
            return change.commit();
        }
        }
        return false;
    }
};

} // namespace

TEST_P(DeletedAlarmsOnce, TheDeletedNotesAlarmsGoWithOneWrite)
{
    const Case c = GetParam();
    const int kept = addFolder(false);
    const int emptied = addFolder(false);

    QStringList stay;
    for (int i = 0; i < 20; ++i)
        stay << QString::number(addTodo(kept, i));
    QList<int> going;
    QStringList all = stay;
    for (int i = 0; i < c.deleted; ++i) {
        going << addTodo(emptied, 100 + i);
        all << QString::number(going.last());
    }
    QCoreApplication::sendPostedEvents();
    all.sort();
    stay.sort();
    ASSERT_EQ(records(), all);

    const int writesBefore = scheduler_->fileWrites();
    ASSERT_TRUE(remove(c.path, emptied, going));
    QCoreApplication::sendPostedEvents();

    const bool rolledBack = c.path == Path::RolledBack;
    EXPECT_EQ(records(), rolledBack ? all : stay);
    EXPECT_EQ(scheduler_->fileWrites() - writesBefore, rolledBack ? 0 : 1) << "one write for the whole delete";
    {
        NotificationScheduler reopened(scheduler_->filePath());
        EXPECT_EQ(reopened.scheduledLocalNotifications().size(), rolledBack ? all.size() : stay.size())
            << "kept for the next start";
    }
}

INSTANTIATE_TEST_SUITE_P(Deletes, DeletedAlarmsOnce,
                         ::testing::Values(Case{"ListDeletesOne", Path::ListDelete, 1},
                                           Case{"ListDeletesMany", Path::ListDelete, 40},
                                           Case{"FolderDeletedWithItsNotes", Path::FolderDelete, 40},
                                           Case{"SyncDeletesMany", Path::SyncDeletes, 40},
                                           Case{"RolledBack", Path::RolledBack, 40}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace AlarmStoreTest
