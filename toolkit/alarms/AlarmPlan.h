#pragma once
// Turning a note's alarm into a local notification, and the badge days:
// pure functions over the note's fields, the day arithmetic of FunctionDates
// and the current time. No store, no scheduler.

#include "platform/notifications/LocalNotification.h"
#include "model/Data_Note.h"

#include <QList>
#include <QSet>
#include <optional>

class FunctionDates;

namespace AlarmPlan {

// The start of the date's day plus seconds: the alarm moment of an all-day note.
double getAlarmFromDuedate(const FunctionDates& dates, double date, double seconds);

// The moment the note's alarm rings (its first occurrence). None when the
// timed alarm unit is unknown; *badUnit then tells the caller to switch the
// note's alarm off.
std::optional<double> alarmMoment(const FunctionDates& dates, const Data_Note& note, bool* badUnit = nullptr);

// The alarm sound of a kind and sound choice ("alert_24.aif"); empty for kinds
// other than to-dos and anniversaries.
QString soundName(int notetype, int extraint3);

// Fills the repeat rule of an alarm ringing first at `moment` for note. The
// whole rule of the note is kept: every N units, or its flagged weekdays
// (moved with the alarm when it rings on another day than the due date).
// An every-day alarm of an overdue to-do rings daily unless the note already
// repeats every single day.
void applyRepeatRule(const FunctionDates& dates, const Data_Note& note, double moment, LocalNotification* n);

// The note's alarm notification at time `now`, or none: no alarm for notes
// and diary entries, undated, alarm-off or done notes, an unknown unit
// (*badUnit set), or a moment that has passed unless the alarm repeats every
// day while overdue. A passed moment of a day-repeating note moves to its next
// occurrence. alertAction is the text of the open action (kinds 1 and 3 only).
std::optional<LocalNotification> notificationForNote(const FunctionDates& dates, const Data_Note& note, double now,
                                                     const QString& alertAction, bool* badUnit = nullptr);

// What scheduling n over the scheduled list takes: nothing when an entry of
// the same "todoEvent" has the same fire date, and the entries of that
// "todoEvent" with another fire date go.
struct ScheduleStep {
    bool alreadyScheduled = false;
    QList<LocalNotification> toCancel;
};
ScheduleStep planSchedule(const LocalNotification& n, const QList<LocalNotification>& scheduled);

// The scheduled entries that belong to no alarmed note: all of them when the
// set is empty, otherwise those without "todoEvent" (badge updates) or whose
// note is not in alarmNoteIdx.
QList<LocalNotification> stalePrune(const QList<LocalNotification>& scheduled, const QSet<int>& alarmNoteIdx);

// One silent badge update: at `moment` the badge becomes `number`.
struct BadgeStep {
    double moment = 0;
    int number = 0;
};
// The badge updates of the coming days: for each day on which items become
// counted (badge mode 2: the day after the due day; 1: the day before; other:
// the due day), the current badge plus every item counted up to that day.
// dueDates in any order; days before now's are left out.
QList<BadgeStep> badgeSteps(const FunctionDates& dates, QList<double> dueDates, int badgeCount, int badgeMode,
                            double now);
// The silent record of one badge step; none for a moment of 0 or before now.
std::optional<LocalNotification> badgeNotification(double moment, int number, double now);

} // namespace AlarmPlan
