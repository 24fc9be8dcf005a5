#pragma once
// The event editor's model: one event of the device's calendar store, its
// fields as the screen edits them, the writable calendars it may go to, and
// the save and delete through the store. Read-only when the event's calendar
// does not allow changes. No widgets.
//
// It holds what does not move with the zone: a timed event's instants, an
// all-day event's dates and the occurrence it opened (its instant, or its date
// for an all-day one). The store counts dates in seconds of the zone of the
// moment, so event() and the save and delete count them again each time: a
// zone change while the editor is open moves nothing, and an untouched event
// is saved as the store holds it.

#include "calendar/eventedit/EventDays.h"
#include "platform/calendarstore/EventStore.h"

#include <QDate>

#include <memory>

namespace EventEdit {

// What ended the editor: 0 cancelled, 1 saved, 2 deleted.
enum class Action { Cancelled = 0, Saved = 1, Deleted = 2 };

// Repeat choices: none, then the rule's frequencies.
enum class Repeat { None = 0, Daily, Weekly, Monthly, Yearly };

// What a save came to. The words are for the user.
struct SaveResult {
    enum class Kind {
        Saved,
        Refused,         // nothing changed; the store's reason
        ShowsTheirs,     // another program changed the event: it is now held as that program left it,
                         // with the user's changes on top, for the next save
        KeptAsNew,       // another program removed the event: the user's version is now held as a new event
        RemovedUnchanged // another program removed the event, and the user had changed nothing
    };
    Kind kind = Kind::Saved;
    QString message;
    bool saved() const { return kind == Kind::Saved; }
};

class EventEditState {
public:
    using Store = CalendarStore::EventStore;
    using Event = CalendarStore::EventItem;

    explicit EventEditState(std::shared_ptr<Store> store);

    // A new event in `calendarId` (the store's default when empty or not writable).
    void startNew(double start, double end, const QString& title, const QString& calendarId);
    // An existing event (one occurrence).
    void open(const Event& event);

    // The event as it stands, its dates counted in the zone of the moment.
    Event event() const;
    // An all-day event's days (those it would have when made all-day).
    EventDays days() const { return days_; }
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
    // For an all-day event both count the days of the moments given.
    void setStart(double start);
    bool setEnd(double end);
    // An all-day event's first and last day (local days): it runs from the
    // first one's midnight to the last second of the last one, as the store
    // keeps it. A last day before the first is refused.
    bool setDays(const QDate& first, const QDate& last);
    // Moves an all-day event's first day; it keeps its number of days.
    void setFirstDay(const QDate& first);
    // On: the days of the timed event's start and end; off: the days' first
    // and last second.
    void setAllDay(bool on);
    Repeat repeat() const;
    void setRepeat(Repeat r);
    // Minutes before the start (0 at the start); nullopt: no alarm.
    std::optional<int> alarmMinutes() const;
    void setAlarmMinutes(std::optional<int> minutes);

    // Saves this occurrence. When another program changed or removed the
    // event since it was read and the store refuses the save, the state takes
    // the other program's version with every field the user changed kept on
    // top (or, the event gone, the user's version as a new event), so that
    // the next save writes the user's changes over it.
    [[nodiscard]] SaveResult save();
    bool remove(QString* error);

    // The choices the screen offers.
    static QList<int> alarmChoices();   // minutes before; -1 stands for none
    static QString repeatKey(Repeat r);
    static QString alarmText(std::optional<int> minutes);

private:
    // Takes `e` as both the event and its original.
    void hold(const Event& e);
    // `e` with its all-day dates and the opened occurrence counted in the zone of the moment.
    Event counted(Event e, const EventDays& days) const;
    // After a refused save: the outcome when another program changed or
    // removed the event; nullopt when the refusal had another reason.
    std::optional<SaveResult> takeForeignVersion();
    // The occurrence opened as the store holds it now: the same instant, else
    // the same day, else the event's first occurrence; nullopt when the
    // store no longer knows the event.
    std::optional<Event> currentVersion(const Event& opened) const;

    std::shared_ptr<Store> store_;
    Event event_;            // a timed event's instants; the other fields as edited
    EventDays days_;         // an all-day event's days
    Event original_;
    EventDays originalDays_;
    QDate occurrenceDay_;    // the occurrence opened, when the event was all-day
    bool isNew_ = true;
    bool readOnly_ = false;
    bool showedTheirs_ = false;   // a save showed the other program's version with the user's changes on top
};

} // namespace EventEdit
