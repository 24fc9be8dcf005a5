/*
 * Lets ListEvents run without the real screen. Calls it makes on its host and on the recent list
 * end up as strings and counters that tests compare, while everything about events and reminders
 * goes to one real store. The fixture owns these parts, and SetUp must fill the backend's store
 * pointer before ListEvents is used, because the backend dereferences it unchecked.
 */
#pragma once
// A list stand-in and a backend over a real calendar store in a temporary home.

#include "list/events/ListEvents.h"
#include "platform/calendarstore/EventStore.h"
#include "platform/ui/Alerts.h"
#include "TempHome.h"

#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

class FakeList : public ListEventsHost {
public:
    QWidget* eventsPanel() override { return &panel; }
    bool eventsEditMode() const override { return editMode; }
    // Lies inside the 430 by 1004 panel that SetUp sizes: 380 + 40 = 420 and 960 + 40 = 1000. Keep
    // them in step.
    QRect addButtonRect() const override { return QRect(380, 960, 40, 40); }
    QRect quickEntryFrame() const override { return QRect(0, 110, 430, 44); }
    void endQuickEntry() override { log << QStringLiteral("endQuick"); }
    void setLatestAdded(int idx, const QString& id) override { latestIdx = idx; latestId = id; }
    void reloadList(bool needScroll, bool recount) override
    {
        // The flags are written as digits, needScroll first: reloadList(false, true) logs
        // "reload:01".
        log << QStringLiteral("reload:%1%2").arg(int(needScroll)).arg(int(recount));
        ++reloads;
    }
    void reloadCalendar() override { log << QStringLiteral("calendar"); }
    void setNoteDataChanged() override { changed = true; }
    void openNoteOptions(const Data_Note& item) override { opened << item.idx(); }

    QWidget panel;
    bool editMode = false;
    // Starts at 0, so a test that finds -1 here knows setLatestAdded was called.
    int latestIdx = 0;
    QString latestId;
    int reloads = 0;
    bool changed = false;
    QStringList log;
    QList<int> opened;
};

class FakeBackend : public ListEventsBackend {
public:
    std::shared_ptr<CalendarStore::EventStore> eventStore() override { return store; }
    // The same store as for events, so one reset or one root folder serves both kinds.
    std::shared_ptr<CalendarStore::EventStore> reminderStore() override { return store; }
    bool calendarGranted() override { return true; }
    bool reminderGranted() override { return true; }
    std::optional<CalendarStore::CalendarInfo> defaultCalendar() override { return store->defaultCalendarForNewEvents(); }
    std::optional<CalendarStore::CalendarInfo> defaultReminderList() override
    {
        return store->defaultCalendarForNewReminders();
    }
    QString folderTitle() override { return QStringLiteral("Work"); }
    // The start and end are ignored and the lookup goes by id alone. A test that needs one
    // particular occurrence of a repeating event has to override this.
    std::optional<CalendarStore::EventItem> findEvent(const QString& id, std::optional<double>,
                                                      std::optional<double>) override
    {
        return store->eventWithIdentifier(id);
    }
    std::optional<CalendarStore::ReminderItem> findReminder(const QString& id) override
    {
        return store->calendarItemWithIdentifier(id);
    }
    // Only the id and the edited flag are kept: id "x" is recorded as "edited:x" or "viewed:x".
    void addRecentEvent(const QString&, const QString& id, bool edited, std::optional<double>) override
    {
        recent << (edited ? QStringLiteral("edited:") : QStringLiteral("viewed:")) + id;
    }
    void addRecentReminder(const QString&, const QString& id, bool edited) override
    {
        recent << (edited ? QStringLiteral("edited:") : QStringLiteral("viewed:")) + id;
    }
    void removeRecent(const QString& id) override { recent << QStringLiteral("removed:") + id; }
    bool recentOnlyEdited() override { return false; }
    void showCalendarInFolder(const QString& id) override { shown << id; }

    std::shared_ptr<CalendarStore::EventStore> store;
    QStringList recent;
    QStringList shown;
};

class ListEventsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The .ics file holding the item, read back with libical: DTSTART and DTEND in seconds.
    QString icsFileOf(const QString& uid) const;
    static std::pair<double, double> icsTimes(const QString& file);

    // Members are destroyed in reverse order, so keep home first and events last: events holds the
    // addresses of list, backend and dates, and the store's files lie under home.
    TempHome home;
    QString root;
    FakeList list;
    FakeBackend backend;
    ScriptedAlerts alerts;
    // The same zone as the TZ that SetUp sets; change both together, or the dates and the C
    // library disagree about midnight.
    FunctionDates dates{QStringLiteral("Europe/Berlin"), QStringLiteral("en_US")};
    std::unique_ptr<ListEvents> events;
};
