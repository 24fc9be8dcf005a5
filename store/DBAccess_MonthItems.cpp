// The month calendar's pages: holidays, stored notes, events and reminders of
// a folder in a page's window, collected per page number and announced with
// "NOTI_LOADCALITEMS".

#include "store/DBAccess.h"
#include "model/settingsblock/WorkerSettings.h"

#include "platform/core/NotificationCenter.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/CalendarDataObj.h"
#include "store/NoteListQuery.h"
#include "store/NoteListRows.h"
#include "store/NoteSort.h"
#include "toolkit/Function.h"

using namespace NoteListQuery;

namespace {

void appendTo(QList<Data_Note>& target, const QList<Data_Note>& items)
{
    target.append(items);
}

// Guards the finished pages (calItemsByCalPageKey_) besides the store lock:
// writers hold both (store lock first), and a page taking its items holds
// only this one, so the UI thread never waits for the next page's query.
QMutex g_finishedPages;

} // namespace

void DBAccess::setHolidayLoader(HolidayLoader loader)
{
    QMutexLocker lock(&mutex_);
    holidayLoader_ = std::move(loader);
}

void DBAccess::requestCalItems(int folderIdx, int calendarViewIdx, double beginDate, double endDate)
{
    WorkerSettings::publish();   // for the store's workers that finish this request
    QMutexLocker lock(&mutex_);

    // The page keeps showing something until this load completes.
    {
        QMutexLocker pages(&g_finishedPages);
        if (!calItemsByCalPageKey_.remove(calendarViewIdx))
            calItemsByCalPageKey_.insert(calendarViewIdx, std::make_shared<CalendarDataObj>(beginDate, endDate));
    }
    auto page = std::make_shared<CalendarDataObj>(beginDate, endDate, false);
    calItemsTempByCalPageKey_.insert(calendarViewIdx, page);
    const double dayKey = functionDates().getDateBegin(beginDate);

    const FolderRef folder = getFolderWithIdx(folderIdx);
    if (!folder) {
        finishCalPage({}, calendarViewIdx);
        return;
    }
    const int filter = folder->filter();
    const int type = folder->type();

    if ((filter & kFilterHolidays) && holidayLoader_) {
        QList<Data_Note>& day = page->arrayForDate(dayKey);
        appendTo(day, holidayLoader_(beginDate, endDate));
    }

    if (type != -3 && type != -4) {
        if (const auto statement = monthStatement(folderIdx, filter, beginDate, endDate)) {
            QList<Data_Note>& day = page->arrayForDate(dayKey);
            // Every view spanning several folders hides the locked ones.
            const bool dropLocked = (folderIdx == 0 || folderIdx == -2 || folderIdx == -3) &&
                                    WorkerSettings::current().passcodeLockOn;
            NoteListRows::Reader reader(*this, dropLocked);
            appendTo(day, reader.readList(statement->sql, statement->binds, false, 0));
        }
    }

    const bool calendarMirror = folderIdx >= 1 && type == -3;
    if (platformVersion >= 5 && calendarGrant() == 1 && folderIdx != -1 &&
        ((filter & kFilterEvents) || calendarMirror)) {
        const auto events = getEventByFolder(folder, beginDate, endDate, 0, QString());
        if (events && !events->isEmpty())
            appendTo(page->arrayForDate(dayKey), *events);
    }

    const bool reminderMirror = folderIdx >= 1 && type == -4;
    // (Only with a reminder store: without one no fetch would ever finish the page.)
    if (platformVersion >= 6 && reminderGrant() == 1 && getReminderStore() && folderIdx != -1 &&
        ((filter & kFilterReminders) || reminderMirror)) {
        // Counted before the call: the fetch may answer at once.
        calPendingFetches_[calendarViewIdx] += 1;
        requestReminderByFolder(folder, beginDate, endDate, 0, QString(), false, 0, 1, calendarViewIdx);
        return;
    }
    finishCalPage({}, calendarViewIdx);
}

void DBAccess::completeRequestCalItems(std::optional<QList<Data_Note>> items, int calendarViewIdx)
{
    {
        QMutexLocker lock(&mutex_);
        auto pending = calPendingFetches_.find(calendarViewIdx);
        if (pending != calPendingFetches_.end()) {
            const int left = --pending.value();
            if (left <= 0)
                calPendingFetches_.erase(pending);
            if (left > 0)
                return;   // a newer request of this page waits for its own reminders
        }
    }
    // Without a page being filled (finished already) nothing changes.
    finishCalPage(items.value_or(QList<Data_Note>()), calendarViewIdx);
}

void DBAccess::finishCalPage(const QList<Data_Note>& reminders, int calendarViewIdx)
{
    QMutexLocker lock(&mutex_);
    std::shared_ptr<CalendarDataObj> page = calItemsTempByCalPageKey_.take(calendarViewIdx);
    if (!page)
        return;
    if (!reminders.isEmpty())
        appendTo(page->arrayForDate(functionDates().getDateBegin(page->dateBegin())), reminders);
    for (double key : page->allKeys())
        NoteSort::sortMonthItems(page->arrayForDate(key));
    {
        QMutexLocker pages(&g_finishedPages);
        calItemsByCalPageKey_.insert(calendarViewIdx, page);
    }
    lock.unlock();
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_LOADCALITEMS"), calendarViewIdx);
}

DBAccess::CalPageRef DBAccess::getCalItemsByPageNumber(int calendarViewIdx)
{
    QMutexLocker lock(&g_finishedPages);
    return calItemsByCalPageKey_.value(calendarViewIdx);
}

void DBAccess::removeCalItemsByPageNumber(int calendarViewIdx)
{
    QMutexLocker lock(&g_finishedPages);
    calItemsByCalPageKey_.remove(calendarViewIdx);
}
