// The application badge: the number now, and the items of the coming week
// that will change it. Both requests end with their notice: at once on the
// caller's thread, or from the reminder store's queue once reminders are in.
// Also the Today and Tomorrow count requests, which the reminder counts finish.

#include "store/DBAccess.h"
#include "model/settingsblock/WorkerSettings.h"

#include "platform/core/Clock.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/AlarmQueryBounds.h"
#include "store/DBStatement.h"
#include "toolkit/dates/FunctionDates.h"

#include <QMutexLocker>

namespace {

constexpr double kDay = 86400.0;
constexpr double kBadgeWindow = 7 * kDay;   // 0x93A80

} // namespace

void DBAccess::requestOverdueCountIncludeToday()
{
    WorkerSettings::publish();   // for the store's workers that finish this request
    const double now = Clock::now();
    const double limit = AlarmQueryBounds::badgeLimit(WorkerSettings::current().badgeMode, now);
    const double begin = AlarmQueryBounds::dates().getDayBegin(now);
    int count = 0;
    {
        QMutexLocker lock(&mutex_);
        DBStatement st(db_, QStringLiteral("SELECT count(*) FROM note WHERE checked=0 AND duedate!= ? AND nodate!=1 "
                                           "AND ((duedate<? AND notetype=1) OR (notetype=3 AND duedate>=? AND "
                                           "duedate<?))"));
        st.bindDouble(1, kSomeDayDue).bindDouble(2, limit).bindDouble(3, begin).bindDouble(4, begin + kDay);
        if (st.next())
            count = st.columnInt(0);
    }
    badgeOverdueCount_.store(count);
    requestReminderCount(4, std::nullopt, limit, false);
}

int DBAccess::getBadgeOverdueCount() const
{
    return badgeOverdueCount_.load();
}

void DBAccess::addBadgeOverdueCount(int n)
{
    badgeOverdueCount_.fetch_add(n);
}

void DBAccess::requestUpdateBadgeCount()
{
    WorkerSettings::publish();   // for the store's workers that finish this request
    QMutexLocker lock(&mutex_);
    arrayBadgeUpdate_ = QList<Data_Note>();

    const double limit = AlarmQueryBounds::badgeLimit(WorkerSettings::current().badgeMode, Clock::now());
    const double end = limit + kBadgeWindow;
    {
        DBStatement st(db_, QStringLiteral("SELECT idx,duedate FROM note WHERE (notetype=? OR notetype=?) AND "
                                           "checked=0 AND nodate=0 AND duedate != ? AND duedate>=? AND duedate<=? "
                                           "ORDER BY duedate ASC LIMIT 50"));
        st.bindInt(1, 1).bindInt(2, 3).bindDouble(3, kSomeDayDue).bindDouble(4, limit).bindDouble(5, end);
        while (st.next()) {
            Data_Note stub;
            stub.setIdx(st.columnInt(0));
            stub.setDuedate(st.columnDouble(1));
            arrayBadgeUpdate_->append(stub);
        }
    }

    // Only when the fetch is sure to deliver; otherwise the list ends here.
    if (platformVersion >= 6.0 && reminderGrant() == 1 && getReminderStore()) {
        const FolderRef today = getFolderFromDic(-2);
        if (today && (today->filter() & kFilterReminders)) {
            // The fetch's completion appends the reminders and posts the notice.
            requestReminderByFolder(today, limit, end, 0, QString(), true, 0, 2, 0);
            return;
        }
    }
    lock.unlock();
    completeRequestBadgeNoteList(std::nullopt);
}

std::optional<QList<Data_Note>> DBAccess::getNoteListForBadgeUpdate()
{
    QMutexLocker lock(&mutex_);
    return arrayBadgeUpdate_;
}

void DBAccess::appendBadgeUpdateItems(const QList<Data_Note>& items)
{
    if (items.isEmpty())
        return;
    QMutexLocker lock(&mutex_);
    if (!arrayBadgeUpdate_)
        arrayBadgeUpdate_ = QList<Data_Note>();
    arrayBadgeUpdate_->append(items);
}

void DBAccess::releaseArrayBadgeUpdate()
{
    QMutexLocker lock(&mutex_);
    arrayBadgeUpdate_.reset();
}

void DBAccess::requestNoteCountWithStatus(int status)
{
    WorkerSettings::publish();   // for the store's workers that finish this request
    const double begin = AlarmQueryBounds::dates().getDayBegin(Clock::now());
    if (status == 1)
        requestReminderCount(1, std::nullopt, begin + kDay - 1, false);
    else if (status == 2)
        requestReminderCount(2, begin + kDay, begin + kDay + kDay - 1, false);
}
