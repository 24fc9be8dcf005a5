#pragma once
// One scheduled local notification: an alarm of a note, or a silent badge
// update. A plain value; NotificationScheduler keeps, persists and fires them.
//
// The fire date is normally floating: it is kept as wall-clock fields (date and
// time of day without a zone) and read in whatever zone is current, so an alarm
// set for 09:00 still rings at 09:00 after the zone changes. A non-floating
// record is a fixed instant (its fields are UTC).

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QTime>
#include <QVariantMap>

// The platform's single repeat unit (its calendar unit values).
enum class RepeatInterval : int {
    None = 0,
    Year = 4,
    Month = 8,
    Day = 16,
    Week = 256,
};

struct LocalNotification {
    // Wall-clock fire date (UTC fields when !floating). An invalid day means
    // "no fire date": such a record is refused by the scheduler.
    QDate fireDay;
    QTime fireTime;
    bool floating = true;

    QString alertBody;     // "title\n\ndetail"; empty for a silent (badge-only) record
    QString alertAction;   // label of the action that opens the note; may be empty
    QString soundName;     // file name of the alarm sound ("alert_24.aif"); empty: silent

    // Repeat rule. repeatInterval alone is what the platform could say;
    // repeatEvery (>= 1) widens it to "every N units", and repeatWeekdays
    // (bit 0 Monday .. bit 6 Sunday) makes it "on these weekdays" (the interval
    // and repeatEvery are then not used). Occurrences start at the fire date.
    // Months and years that lack the fire day (the 31st, 29 February) are
    // passed over, as the notes' own repeat stepping does.
    RepeatInterval repeatInterval = RepeatInterval::None;
    int repeatEvery = 1;
    quint8 repeatWeekdays = 0;

    int applicationIconBadgeNumber = 0;   // 0: firing leaves the badge alone
    QVariantMap userInfo;                 // {"todoEvent": "<note idx>"} for alarms

    // Sets the fire date from seconds since 1970: a floating record takes the
    // wall-clock fields of that instant in the current local zone.
    void setFireDate(double secondsSince1970);
    // The fire date as seconds since 1970, read in the current local zone when
    // floating. NaN when there is no valid fire date.
    double fireDate() const;
    // The same for a given wall-clock day and time (helper for the repeat rule).
    double instantOf(const QDate& day, const QTime& time) const;

    bool repeats() const;
    bool hasFireDate() const { return fireDay.isValid() && fireTime.isValid(); }

    // The "todoEvent" entry as text; empty when absent.
    QString todoEvent() const;

    // Every field, handledUntil excluded (that is scheduler state).
    bool operator==(const LocalNotification& other) const;
    bool operator!=(const LocalNotification& other) const { return !(*this == other); }

    QJsonObject toJson() const;
    // False (and n untouched) when obj lacks a valid fire date or has bad values.
    static bool fromJson(const QJsonObject& obj, LocalNotification* n);
};

// Next occurrence of n strictly after the instant `after` (seconds since 1970),
// read in the current local zone; NaN when there is none (a one-off record
// whose date has passed, an invalid record).
double nextOccurrenceAfter(const LocalNotification& n, double after);
