#pragma once
// ListEventsBackend over the store (gDBAccess) for the folder the list shows.

#include "list/events/ListEventsHost.h"
#include "model/Data_Folder.h"

#include <functional>

class StoreEventsBackend : public ListEventsBackend {
public:
    explicit StoreEventsBackend(std::function<std::shared_ptr<Data_Folder>()> folder);

    std::shared_ptr<CalendarStore::EventStore> eventStore() override;
    std::shared_ptr<CalendarStore::EventStore> reminderStore() override;
    bool calendarGranted() override;
    bool reminderGranted() override;
    std::optional<CalendarStore::CalendarInfo> defaultCalendar() override;
    std::optional<CalendarStore::CalendarInfo> defaultReminderList() override;
    QString folderTitle() override;
    std::optional<CalendarStore::EventItem> findEvent(const QString& id, std::optional<double> start,
                                                      std::optional<double> end) override;
    std::optional<CalendarStore::ReminderItem> findReminder(const QString& id) override;
    void addRecentEvent(const QString& title, const QString& id, bool edited) override;
    void addRecentReminder(const QString& title, const QString& id, bool edited) override;
    void removeRecent(const QString& id) override;
    bool recentOnlyEdited() override;
    void showCalendarInFolder(const QString& calendarId) override;

private:
    std::function<std::shared_ptr<Data_Folder>()> folder_;
};
