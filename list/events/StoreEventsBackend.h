#pragma once
// ListEventsBackend over the store (gDBAccess) for the folder the list shows.
//
// Its writes (the recent entries, the folder's hide list) run on the store's
// writer, in the order asked for; the UI thread never waits for them. A
// recent entry that cannot be stored is logged (the event itself is stored
// already); a hide list the store refuses is alerted over the active window,
// and one it takes has the main screen read its lists again.

#include "list/events/ListEventsHost.h"
#include "model/Data_Folder.h"

#include <functional>
#include <memory>

class DBAccess;
class QObject;

class StoreEventsBackend : public ListEventsBackend {
public:
    explicit StoreEventsBackend(std::function<std::shared_ptr<Data_Folder>()> folder);
    ~StoreEventsBackend() override;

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
    void addRecentEvent(const QString& title, const QString& id, bool edited,
                        std::optional<double> occurrenceStart = std::nullopt) override;
    void addRecentReminder(const QString& title, const QString& id, bool edited) override;
    void removeRecent(const QString& id) override;
    bool recentOnlyEdited() override;
    // Takes the calendar off the folder's hide list.
    void showCalendarInFolder(const QString& calendarId) override;

    // Writes asked for and not come back yet.
    int writesPending() const { return *pending_; }

private:
    void writeRecent(std::function<void(DBAccess&)> work);

    std::function<std::shared_ptr<Data_Folder>()> folder_;
    std::unique_ptr<QObject> context_;   // answers come back while it lives
    std::shared_ptr<int> pending_ = std::make_shared<int>(0);
};
