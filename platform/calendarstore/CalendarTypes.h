#pragma once
// Value types of the device calendar store: calendars and reminder lists,
// events (one object per occurrence), reminders, their recurrence rules and
// alarms, and the predicates that select them. Dates are seconds since 1970
// (double); "no date" is NaN unless a field says otherwise.

#include <QList>
#include <QString>
#include <QStringList>
#include <cmath>
#include <limits>
#include <optional>

namespace CalendarStore {

inline constexpr double kNoDate = std::numeric_limits<double>::quiet_NaN();
inline bool hasDate(double d) { return !std::isnan(d); }

enum class EntityType { Event, Reminder };

// A calendar (events) or a reminder list (reminders). Both are folders of the
// store; a folder holding both kinds of item is listed once for each kind,
// under the same identifier.
struct CalendarInfo {
    enum Type { Local = 0, Birthday = 4 };

    QString calendarIdentifier;   // the folder's name; stable
    QString title;                // the folder's display name (its name when none)
    QString color;                // "#RRGGBB"; a colour of our palette when the folder names none
    EntityType entityType = EntityType::Event;
    int type = Local;
    bool allowsContentModifications = true;

    bool isValid() const { return !calendarIdentifier.isEmpty(); }
    // 0xAARRGGBB, alpha always 0xFF.
    quint32 rgb() const;
};

struct RecurrenceRule {
    enum Frequency { Daily = 0, Weekly = 1, Monthly = 2, Yearly = 3 };

    int frequency = Daily;
    int interval = 1;
    double endDate = kNoDate;   // UNTIL, when set
    int occurrenceCount = 0;    // COUNT, 0 when unlimited
    // The rule as read (RRULE value), which may say more than the fields
    // above (BYDAY, ...). A save writes it back as long as the fields still
    // agree with it; after a change of the fields the rule is made from them.
    QString icalText;

    bool operator==(const RecurrenceRule& o) const = default;
};

struct Alarm {
    enum Proximity { None = 0, Enter = 1, Leave = 2 };

    double absoluteDate = kNoDate;   // TRIGGER;VALUE=DATE-TIME
    double relativeOffset = 0;       // seconds from the due (or start) date, when no absolute date
    QString locationTitle;           // a location alarm's place, empty otherwise
    int proximity = None;

    bool hasAbsoluteDate() const { return hasDate(absoluteDate); }
    bool hasLocation() const { return !locationTitle.isEmpty(); }
    bool operator==(const Alarm& o) const = default;
};

// Calendar fields of a reminder's due date, in the local time zone. hour and
// minute are -1 for a due day without a time.
struct DateComponents {
    int year = 0, month = 0, day = 0;
    int hour = -1, minute = -1;

    bool isValid() const { return year > 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31; }
    bool hasTime() const { return hour >= 0 && minute >= 0; }
    // Seconds since 1970 of these fields in local time (00:00 without a time); NaN when invalid.
    double toSeconds() const;
    static DateComponents fromSeconds(double seconds, bool withTime = true);
    bool operator==(const DateComponents& o) const = default;
};

// One occurrence of an event. A repeating event gives one object per
// occurrence in the asked window; every occurrence keeps the event's identifier.
struct EventItem {
    QString eventIdentifier;        // the item's UID
    QString calendarIdentifier;
    QString title;
    QString notes;
    QString location;
    double startDate = kNoDate;
    // For an all-day event the last second of its last day (23:59:59), as the
    // screens count days; the file keeps the exclusive next midnight.
    double endDate = kNoDate;
    bool isAllDay = false;
    double creationDate = kNoDate;
    double lastModifiedDate = kNoDate;
    QList<RecurrenceRule> recurrenceRules;
    QList<Alarm> alarms;            // relative offsets count from the start
    // The start the occurrence has by the rule (RECURRENCE-ID); equals
    // startDate unless the occurrence was moved. NaN for a new event.
    double occurrenceDate = kNoDate;
    bool isDetached = false;        // an occurrence changed on its own
    // The version of the file it was read from (empty for a new item): a save
    // applies what changed since then to the file as it is now.
    QString fileVersion;

    const QString& calendarItemIdentifier() const { return eventIdentifier; }
    bool hasRecurrenceRules() const { return !recurrenceRules.isEmpty(); }
    bool isValid() const { return !eventIdentifier.isEmpty(); }
};

struct ReminderItem {
    QString calendarItemIdentifier;   // the item's UID
    QString calendarIdentifier;
    QString title;
    QString notes;
    bool completed = false;
    double completionDate = kNoDate;
    int priority = 0;                 // 0 none, 1 high .. 9 low
    DateComponents dueDateComponents; // invalid when there is no due date
    double startDate = kNoDate;       // DTSTART, rarely used
    QList<RecurrenceRule> recurrenceRules;
    QList<Alarm> alarms;
    double creationDate = kNoDate;
    double lastModifiedDate = kNoDate;
    QString fileVersion;              // as for events

    bool hasDueDate() const { return dueDateComponents.isValid(); }
    bool hasRecurrenceRules() const { return !recurrenceRules.isEmpty(); }
    bool isValid() const { return !calendarItemIdentifier.isEmpty(); }
};

// Events overlapping [startDate, endDate) in the given calendars. An event
// that starts and ends at the same second matches when that second lies in
// the window.
struct EventPredicate {
    double startDate = kNoDate;
    double endDate = kNoDate;
    // nullopt: every calendar; a list (even empty): only those.
    std::optional<QStringList> calendarIdentifiers;
};

struct ReminderPredicate {
    enum Kind { All, Incomplete, Completed };
    Kind kind = All;
    // Incomplete: due date within [start, end); Completed: completion date
    // within it. A NaN bound leaves that side open; with both open, Incomplete
    // takes every incomplete reminder, dated or not.
    double startDate = kNoDate;
    double endDate = kNoDate;
    // nullopt: every reminder list; a list (even empty): only those.
    std::optional<QStringList> calendarIdentifiers;
};

} // namespace CalendarStore
