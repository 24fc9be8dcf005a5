#pragma once
// The event editor's model: one event of the device's calendar store, its
// fields as the screen edits them, the writable calendars it may go to, and
// the save and delete through the store. Read-only when the event's calendar
// does not allow changes. No widgets.

#include "platform/calendarstore/EventStore.h"

#include <QDate>

#include <memory>

namespace EventEdit {

// What ended the editor: 0 cancelled, 1 saved, 2 deleted.
enum class Action { Cancelled = 0, Saved = 1, Deleted = 2 };

// Repeat choices: none, then the rule's frequencies.
enum class Repeat { None = 0, Daily, Weekly, Monthly, Yearly };

class EventEditState {
public:
    using Store = CalendarStore::EventStore;
    using Event = CalendarStore::EventItem;

    explicit EventEditState(std::shared_ptr<Store> store);

    // A new event in `calendarId` (the store's default when empty or not writable).
    void startNew(double start, double end, const QString& title, const QString& calendarId);
    // An existing event (one occurrence).
    void open(const Event& event);

    const Event& event() const { return event_; }
    bool isNew() const { return isNew_; }
    bool isReadOnly() const { return readOnly_; }
    bool isModified() const;
    // Writable calendars of the store, in its order.
    QList<CalendarStore::CalendarInfo> writableCalendars() const;
    QString calendarTitle() const;

    void setTitle(const QString& t) { event_.title = t; }
    void setLocation(const QString& t) { event_.location = t; }
    void setNotes(const QString& t) { event_.notes = t; }
    // Refused (false) for a calendar that is missing or read-only.
    bool setCalendar(const QString& calendarId);
    // Moving the start keeps the length; an end before the start is refused.
    void setStart(double start);
    bool setEnd(double end);
    // An all-day event's first and last day (local days): it runs from the
    // first one's midnight to the last second of the last one, as the store
    // keeps it. A last day before the first is refused.
    bool setDays(const QDate& first, const QDate& last);
    void setAllDay(bool on);
    Repeat repeat() const;
    void setRepeat(Repeat r);
    // Minutes before the start (0 at the start); nullopt: no alarm.
    std::optional<int> alarmMinutes() const;
    void setAlarmMinutes(std::optional<int> minutes);

    // Saves this occurrence; false with the store's error text.
    bool save(QString* error);
    bool remove(QString* error);

    // The choices the screen offers.
    static QList<int> alarmChoices();   // minutes before; -1 stands for none
    static QString repeatKey(Repeat r);
    static QString alarmText(std::optional<int> minutes);

private:
    std::shared_ptr<Store> store_;
    Event event_;
    Event original_;
    bool isNew_ = true;
    bool readOnly_ = false;
};

} // namespace EventEdit
