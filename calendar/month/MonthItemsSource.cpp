#include "calendar/month/MonthItemsSource.h"

#include "store/CalendarDataObj.h"
#include "store/DBAccess.h"
#include "store/StoreError.h"
#include "store/StoreWriter.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"

#include <QHash>
#include <QMutex>

#include <atomic>

namespace {

class StoreMonthItems final : public MonthItemsSource {
public:
    // The page's query runs on the store's worker: paging never waits for
    // it. The finished page announces itself ("NOTI_LOADCALITEMS"), which
    // reaches the page on its own thread.
    void requestCalItems(int folderIdx, int calendarViewIdx, double beginDate, double endDate) override
    {
        setReadError(calendarViewIdx, QString());
        StoreWriter::shared().submit<bool>(nullptr, [=, this](DBAccess& db) {
            const StoreErrorCheck check;
            db.requestCalItems(folderIdx, calendarViewIdx, beginDate, endDate);
            if (!check.failed())
                return true;
            // The page was announced already, as empty; announced again, it
            // finds the failure and says so.
            setReadError(calendarViewIdx, LocalizedString(QStringLiteral("calendar_read_failed")));
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_LOADCALITEMS"), calendarViewIdx);
            return false;
        });
    }
    QString readError(int calendarViewIdx) const override
    {
        QMutexLocker lock(&errorsLock_);
        return errors_.value(calendarViewIdx);
    }
    std::optional<QList<Data_Note>> takeCalItems(int calendarViewIdx, double dayKey) override
    {
        if (!gDBAccess)
            return {};
        const DBAccess::CalPageRef page = gDBAccess->getCalItemsByPageNumber(calendarViewIdx);
        gDBAccess->removeCalItemsByPageNumber(calendarViewIdx);
        if (!page)
            return std::nullopt;
        const QList<Data_Note>* items = page->objectForDate(dayKey);
        return items ? *items : QList<Data_Note>();
    }

private:
    void setReadError(int calendarViewIdx, const QString& text)
    {
        QMutexLocker lock(&errorsLock_);
        if (text.isEmpty())
            errors_.remove(calendarViewIdx);
        else
            errors_.insert(calendarViewIdx, text);
    }

    // Written by the store's writer, read by the pages on the UI thread.
    mutable QMutex errorsLock_;
    QHash<int, QString> errors_;
};

StoreMonthItems g_store;
std::atomic<MonthItemsSource*> g_current{nullptr};

} // namespace

MonthItemsSource& MonthItemsSource::current()
{
    MonthItemsSource* s = g_current.load();
    return s ? *s : g_store;
}

void MonthItemsSource::set(MonthItemsSource* source)
{
    g_current.store(source);
}
