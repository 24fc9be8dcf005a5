#pragma once
// Where month pages get their items: the store's month-items request in the
// application, a fake in tests. A request is answered by "NOTI_LOADCALITEMS"
// with the page number (on any thread); the page then takes the items.

#include "model/Data_Note.h"

#include <QList>
#include <QString>

#include <optional>

class MonthItemsSource {
public:
    virtual ~MonthItemsSource() = default;
    // Starts loading a page's items: folder, page number, first grid day
    // 00:00 and the last second of the grid.
    virtual void requestCalItems(int folderIdx, int calendarViewIdx, double beginDate, double endDate) = 0;
    // The loaded items of a page filed under dayKey (00:00 of the first grid
    // day), removed from the source (empty when the load found none);
    // nullopt when no load of the page is kept, as for the notice of a load
    // that a page took already with an earlier notice.
    virtual std::optional<QList<Data_Note>> takeCalItems(int calendarViewIdx, double dayKey) = 0;
    // Why the last load of a page failed (a text for the user); empty when it
    // did not. A failed load announces the page too, so the page can say so
    // instead of showing an empty month.
    virtual QString readError(int calendarViewIdx) const
    {
        (void)calendarViewIdx;
        return {};
    }

    // The source in use (the store's, through gDBAccess, by default). set(nullptr)
    // restores it. The source must outlive the pages using it.
    static MonthItemsSource& current();
    static void set(MonthItemsSource* source);
};
