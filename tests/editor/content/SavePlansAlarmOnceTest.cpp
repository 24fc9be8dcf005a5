// A stored to-do with an alarm saved from the editor as the application
// wires it (the session's own services, the store's planning of the rows it
// commits): the save is built, written on another thread as the store's
// writer does and taken back. Its alarm is planned once, at its new time,
// with one write of the alarm file, whatever the user changed.

#include "EditorFields.h"
#include "StoreTestSupport.h"

#include "editor/content/NoteEditSession.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/notifications/NotificationScheduler.h"
#include "store/StoreAlarmPlans.h"
#include "store/StoreAlarmQueries.h"
#include "store/StoreStartup.h"
#include "toolkit/Function.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>

#include <memory>
#include <thread>

namespace {

const QString kText = QStringLiteral("call the bank\nabout the card");

double at(int day, int h) { return double(QDateTime(QDate(2026, 6, day), QTime(h, 0)).toSecsSinceEpoch()); }
QString wall(double t) { return QDateTime::fromSecsSinceEpoch(qint64(t)).toString(QStringLiteral("MM-dd HH:mm")); }

struct Case {
    const char* name;
    bool types;     // a line typed at the end of the body
    int dueDay;     // the day picked in the info panel (its due hour kept); 0: the date stays
};

class SavePlansAlarmOnce : public StoreTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        Strings::loadDefault();
        Clock::setFixed(at(9, 12));
        if (!gFunction) {
            gFunction = new Function();
            ownFunction_ = true;
        }
        gFunction->resetToday();
        QString error;
        ASSERT_TRUE(createSharedStore(&error)) << error.toStdString();
        ASSERT_TRUE(DBUpdate(&error)) << error.toStdString();
        scheduler_ = std::make_unique<NotificationScheduler>(home->file(QStringLiteral("notifications.json")));
        gFunction->setNotificationScheduler(scheduler_.get());
        installStoreAlarmQueries();
    }
    void TearDown() override
    {
        StoreAlarmPlans::setPlanner(nullptr);
        gFunction->setAlarmQueries(nullptr);
        gFunction->setNotificationScheduler(nullptr);
        scheduler_.reset();
        destroySharedStore();
        if (ownFunction_) {
            delete gFunction;
            gFunction = nullptr;
        }
        StoreTest::TearDown();
    }

    // A to-do due on the 10th at 15:00, its alarm at the due time, planned.
    int addTodo()
    {
        Data_Note n;
        n.setNoteType(1);
        n.setTitle(QStringLiteral("call the bank"));
        n.setSettitle(1);
        n.setFolderidx(0);
        n.setRegdate(at(8, 9));
        n.setCreatedate(at(8, 9));
        n.setDuedate(at(10, 15));
        n.setNodate(0);
        n.setExtraint1(0);
        n.setAlarm(true);
        n.setAlarmvalunit(1);
        n.setAlarmvalcount(0);
        const std::optional<Data_Note> stored = gDBAccess->insertNoteWithNoteData(n, kText, kText);
        EXPECT_TRUE(stored.has_value());
        QCoreApplication::sendPostedEvents();
        return stored ? stored->idx() : -1;
    }

    QStringList records() const
    {
        QStringList out;
        for (const LocalNotification& n : scheduler_->scheduledLocalNotifications())
            out << QStringLiteral("%1@%2").arg(n.todoEvent(), wall(n.fireDate()));
        return out;
    }

    std::unique_ptr<NotificationScheduler> scheduler_;
    bool ownFunction_ = false;
};

} // namespace

TEST_P(SavePlansAlarmOnce, TheSavedAlarmIsPlannedOnceWithOneWrite)
{
    const Case c = GetParam();
    const int idx = addTodo();
    ASSERT_GT(idx, 0);
    ASSERT_EQ(records(), QStringList{QStringLiteral("%1@06-10 15:00").arg(idx)});

    EditorFields fields;
    NoteEditSession session(fields);   // the services the application's editor has
    ASSERT_NO_FATAL_FAILURE(openStored(session, idx));
    if (c.types) {
        fields.body.text += QStringLiteral("\nand the rent");
        fields.edited = true;
    }
    if (c.dueDay > 0) {
        session.memoData()->setDuedate(at(c.dueDay, 15));
        session.modifiedNote = true;
    }

    const int writesBefore = scheduler_->fileWrites();
    std::optional<NoteEditSession::PreparedSave> save = session.prepareSave(true);
    ASSERT_TRUE(save);
    bool written = false;
    std::thread writer([&] { written = NoteEditSession::writeSave(*gDBAccess, *save); });
    writer.join();
    ASSERT_TRUE(written);
    // The writer's answer comes on the main thread, after what it queued there.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(session.finishSave(*save, true), NoteEditSession::SaveResult::Saved);
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(records(),
              QStringList{QStringLiteral("%1@06-%2 15:00").arg(idx).arg(c.dueDay > 0 ? c.dueDay : 10, 2, 10,
                                                                        QLatin1Char('0'))});
    EXPECT_EQ(scheduler_->fileWrites() - writesBefore, 1) << "planned once";
}

INSTANTIATE_TEST_SUITE_P(Edits, SavePlansAlarmOnce,
                         ::testing::Values(Case{"TypedALine", true, 0}, Case{"PickedADay", false, 12},
                                           Case{"TypedAndPickedADay", true, 11}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
