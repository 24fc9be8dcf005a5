// A to-do's check box ticked in the list on a real store, with the alarm
// planning wired as the application wires it: the tick is stored off the UI
// thread and the list reloads a moment later. The ticked to-do's alarm is
// planned once, by the commit of its row, with one write of the alarm file;
// the other rows' alarms are not planned again, neither per row nor by a walk
// over every alarm (a record left stale on purpose shows either).

#include "Eventually.h"
#include "ListFixture.h"
#include "QuietListHost.h"

#include "list/view/ListHost.h"
#include "list/view/ListView.h"
#include "list/view/NoteTable.h"
#include "platform/notifications/NotificationScheduler.h"
#include "store/DBAccess.h"
#include "store/StoreAlarmPlans.h"
#include "store/StoreAlarmQueries.h"
#include "toolkit/Function.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTest>

#include <memory>

using namespace ListTest;

namespace {

QString wall(double t)
{
    return QDateTime::fromSecsSinceEpoch(qint64(t), Qt::LocalTime).toString(QStringLiteral("MM-dd HH:mm"));
}

enum class Target { Alarm, DoneAlarm, NoAlarm };

struct Case {
    const char* name;
    Target target;   // what the ticked rows hold
    int ticked;      // rows ticked before the list reloads
};

class ListTickPlansAlarmOnce : public ListFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        scheduler_ = std::make_unique<NotificationScheduler>(home->file(QStringLiteral("notifications.json")));
        gFunction->setNotificationScheduler(scheduler_.get());
        installStoreAlarmQueries();
        frame_ = std::make_unique<QWidget>();
        frame_->resize(446, 1004);
        view_ = new ListView(QRect(0, 0, 446, 1004), nullptr, &host_, frame_.get());
        frame_->show();
    }
    void TearDown() override
    {
        frame_.reset();
        StoreAlarmPlans::setPlanner(nullptr);
        gFunction->setAlarmQueries(nullptr);
        gFunction->setNotificationScheduler(nullptr);
        scheduler_.reset();
        ListFixture::TearDown();
    }

    // A to-do of folder 2 due on the day at the hour, its alarm at the due
    // time (or none); stored as the app stores it, so a held alarm is planned.
    int addTodo(const QString& title, int day, int hour, bool alarm, bool done)
    {
        Data_Note n;
        n.setNoteType(1);
        n.setTitle(title);
        n.setSettitle(1);
        n.setFolderidx(2);
        n.setRegdate(seoul(2026, 6, 1, 9));
        n.setCreatedate(seoul(2026, 6, 1, 9));
        n.setDuedate(seoul(2026, 6, day, hour));
        n.setNodate(0);
        n.setChecked(done ? 1 : 0);
        n.setExtraint1(0);
        n.setAlarm(alarm);
        n.setAlarmvalunit(1);
        n.setAlarmvalcount(0);
        const std::optional<Data_Note> stored = db().insertNoteWithNoteData(n, title, title);
        EXPECT_TRUE(stored.has_value());
        QCoreApplication::sendPostedEvents();
        return stored ? stored->idx() : -1;
    }

    // "idx@MM-dd HH:mm" of every planned alarm, sorted.
    QStringList records() const
    {
        QStringList out;
        for (const LocalNotification& n : scheduler_->scheduledLocalNotifications())
            out << QStringLiteral("%1@%2").arg(n.todoEvent(), wall(n.fireDate()));
        out.sort();
        return out;
    }

    bool waitShown(int count)
    {
        return QTest::qWaitFor([&] { return view_->completionCount() >= count; }, 10000);
    }

    // Where the user presses the check box of the row showing idx, in the
    // table's viewport; null when no row shows it.
    std::optional<QPoint> checkBoxOf(int idx) const
    {
        NoteTable* table = view_->table();
        for (int s = 0; s < table->sectionCount(); ++s) {
            for (int r = 0; r < table->rowCount(s); ++r) {
                const QList<const Data_Note*> items = table->rowItems({s, r});
                if (items.isEmpty() || items.first()->idx() != idx)
                    continue;
                const QRect rect = table->rectForRow(TableIndex{s, r});
                return QPoint(rect.height() / 2, rect.center().y() - table->contentOffset());
            }
        }
        return std::nullopt;
    }

    std::optional<int> storedChecked(int idx)
    {
        const std::optional<Data_Note> n = db().getNoteWithIdx(idx);
        return n ? std::optional<int>(n->checked()) : std::nullopt;
    }

    QuietListHost host_;
    std::unique_ptr<NotificationScheduler> scheduler_;
    std::unique_ptr<QWidget> frame_;
    ListView* view_ = nullptr;
};

} // namespace

TEST_P(ListTickPlansAlarmOnce, TheTickedAlarmIsPlannedOnceAndNoOtherAgain)
{
    const Case c = GetParam();
    addFolder(2, QStringLiteral("Errands"), false, 0, 0, 1);   // one item a row

    // Ten other to-dos with alarms on the 11th, planned when stored.
    QStringList others;
    for (int h = 8; h < 18; ++h) {
        const int idx = addTodo(QStringLiteral("other %1").arg(h), 11, h, true, false);
        others << QStringLiteral("%1@06-11 %2:00").arg(idx).arg(h, 2, 10, QLatin1Char('0'));
    }
    // One planned for 9:00 on the 12th whose row was moved to 11:00 behind the
    // planner's back: planning its row again, alone or in a walk over every
    // alarm, would move its record.
    const int stale = addTodo(QStringLiteral("stale"), 12, 9, true, false);
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE note SET duedate=%1 WHERE idx=%2")
                              .arg(qint64(seoul(2026, 6, 12, 11)))
                              .arg(stale)));
    others << QStringLiteral("%1@06-12 09:00").arg(stale);

    // The rows the user ticks, due on the 10th.
    QList<int> targets;
    for (int i = 0; i < c.ticked; ++i)
        targets << addTodo(QStringLiteral("target %1").arg(i), 10, 15 + i, c.target != Target::NoAlarm,
                           c.target == Target::DoneAlarm);

    QStringList before = others;
    if (c.target == Target::Alarm)
        for (int i = 0; i < targets.size(); ++i)
            before << QStringLiteral("%1@06-10 %2:00").arg(targets[i]).arg(15 + i);
    before.sort();
    ASSERT_EQ(records(), before);

    view_->changeFolder(2);
    ASSERT_TRUE(waitShown(1));
    const int shown = view_->completionCount();
    const int reloads = view_->checkReloadCount();
    const int writesBefore = scheduler_->fileWrites();

    const int wanted = c.target == Target::DoneAlarm ? 0 : 1;
    for (const int idx : std::as_const(targets)) {
        const std::optional<QPoint> at = checkBoxOf(idx);
        ASSERT_TRUE(at) << "row " << idx << " shown";
        QTest::mouseClick(view_->table()->viewport(), Qt::LeftButton, {}, *at);
    }
    for (const int idx : std::as_const(targets))
        ASSERT_EVENTUALLY(storedChecked(idx) == wanted);
    // The list's delayed reload after the ticks, and its rows shown.
    ASSERT_EVENTUALLY(view_->checkReloadCount() > reloads);
    ASSERT_TRUE(waitShown(shown + 1));

    QStringList after = others;
    if (c.target == Target::DoneAlarm)
        for (int i = 0; i < targets.size(); ++i)
            after << QStringLiteral("%1@06-10 %2:00").arg(targets[i]).arg(15 + i);
    after.sort();
    ASSERT_EVENTUALLY_EQ(records(), after);
    // Whatever the reload's answer queued has run.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    EXPECT_EQ(records(), after) << "the other alarms untouched";
    EXPECT_EQ(scheduler_->fileWrites() - writesBefore, c.target == Target::NoAlarm ? 0 : c.ticked)
        << "one planning per ticked row with an alarm";
}

INSTANTIATE_TEST_SUITE_P(Ticks, ListTickPlansAlarmOnce,
                         ::testing::Values(Case{"TicksATodoDone", Target::Alarm, 1},
                                           Case{"UnticksADoneTodo", Target::DoneAlarm, 1},
                                           Case{"TicksATodoWithoutAlarm", Target::NoAlarm, 1},
                                           Case{"TicksTwoTodosDone", Target::Alarm, 2},
                                           Case{"UnticksTwoDoneTodos", Target::DoneAlarm, 2}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
