#pragma once
// What the list's event and reminder work needs of the list and of the
// store, as two small interfaces: the list screen implements the first, the
// store (or a test's fake) the second.

#include "platform/calendarstore/EventStore.h"
#include "model/Data_Note.h"

#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

class ListEventsHost {
public:
    virtual ~ListEventsHost() = default;
    // The list panel: popovers and alerts go over it; rects are in it.
    virtual QWidget* eventsPanel() = 0;
    virtual bool eventsEditMode() const = 0;
    virtual QRect addButtonRect() const = 0;
    virtual QRect quickEntryFrame() const = 0;
    virtual void endQuickEntry() = 0;
    // The item to flash after the next load: a note idx (-1) or a device identifier.
    virtual void setLatestAdded(int noteIdx, const QString& eventReminderId) = 0;
    virtual void reloadList(bool needScroll, bool recount) = 0;
    // Reloads the month calendar when it is open.
    virtual void reloadCalendar() = 0;
    virtual void setNoteDataChanged() = 0;
    // Another item's options: the main screen opens the note (code 0, info2 1.0).
    virtual void openNoteOptions(const Data_Note& item) = 0;
    virtual void addButtonHighlight(bool on) { (void)on; }
};

class ListEventsBackend {
public:
    virtual ~ListEventsBackend() = default;
    virtual std::shared_ptr<CalendarStore::EventStore> eventStore() = 0;
    virtual std::shared_ptr<CalendarStore::EventStore> reminderStore() = 0;
    virtual bool calendarGranted() = 0;
    virtual bool reminderGranted() = 0;
    // The folder shown: its calendar and reminder list for new items.
    virtual std::optional<CalendarStore::CalendarInfo> defaultCalendar() = 0;
    virtual std::optional<CalendarStore::CalendarInfo> defaultReminderList() = 0;
    virtual QString folderTitle() = 0;
    virtual std::optional<CalendarStore::EventItem> findEvent(const QString& id, std::optional<double> start,
                                                              std::optional<double> end) = 0;
    virtual std::optional<CalendarStore::ReminderItem> findReminder(const QString& id) = 0;
    // occurrenceStart: the start of the occurrence opened, which the entry opens again.
    virtual void addRecentEvent(const QString& title, const QString& id, bool edited,
                                std::optional<double> occurrenceStart = std::nullopt) = 0;
    virtual void addRecentReminder(const QString& title, const QString& id, bool edited) = 0;
    virtual void removeRecent(const QString& id) = 0;
    virtual bool recentOnlyEdited() = 0;
    // A calendar hidden in the folder shown becomes visible again.
    virtual void showCalendarInFolder(const QString& calendarId) = 0;
};
