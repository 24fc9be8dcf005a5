#include "calendar/month/MonthItemsSource.h"

#include "store/CalendarDataObj.h"
#include "store/DBAccess.h"
#include "store/StoreWriter.h"

#include <atomic>

namespace {

class StoreMonthItems final : public MonthItemsSource {
public:
    // The page's query runs on the store's worker: paging never waits for
    // it. The finished page announces itself ("NOTI_LOADCALITEMS"), which
    // reaches the page on its own thread.
    void requestCalItems(int folderIdx, int calendarViewIdx, double beginDate, double endDate) override
    {
        StoreWriter::shared().submit<bool>(nullptr, [=](DBAccess& db) {
            db.requestCalItems(folderIdx, calendarViewIdx, beginDate, endDate);
            return true;
        });
    }
    QList<Data_Note> takeCalItems(int calendarViewIdx, double dayKey) override
    {
        if (!gDBAccess)
            return {};
        const DBAccess::CalPageRef page = gDBAccess->getCalItemsByPageNumber(calendarViewIdx);
        gDBAccess->removeCalItemsByPageNumber(calendarViewIdx);
        if (!page)
            return {};
        const QList<Data_Note>* items = page->objectForDate(dayKey);
        return items ? *items : QList<Data_Note>();
    }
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
