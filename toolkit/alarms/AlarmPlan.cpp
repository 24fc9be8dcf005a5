#include "toolkit/alarms/AlarmPlan.h"

#include "model/ModelConstants.h"
#include "toolkit/dates/AnniversaryAlarm.h"
#include "toolkit/dates/FunctionDates.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kDay = 86400.0;

QDate dayOf(const FunctionDates& dates, double t)
{
    const DateParts p = dates.getDateComponents(t);
    return QDate(p.year, p.month, p.day);
}

bool repeatsEverySingleDay(const Data_Note& note)
{
    // A count of 0 or less passes as daily too, in line with the clamp to 1 in applyRepeatRule.
    if (note.repeatmode() == 1)
        return note.repeatunit() == 0 && note.repeatcount() <= 1;
    if (note.repeatmode() == 2) {
        for (int day = 0; day < 7; ++day) {
            if (!note.repeatdayofweek(day))
                return false;
        }
        return true;
    }
    return false;
}

} // namespace

namespace AlarmPlan {

double getAlarmFromDuedate(const FunctionDates& dates, double date, double seconds)
{
    return dates.getDayBegin(date) + seconds;
}

std::optional<double> alarmMoment(const FunctionDates& dates, const Data_Note& note, bool* badUnit)
{
    if (badUnit)
        *badUnit = false;
    // Counts from the start of the due day, so the offset can be negative: minute 540 with one day
    // before gives 32400 - 86400 = -54000 seconds, which is 09:00 on the previous day.
    if (note.extraint1() != 0)
        return getAlarmFromDuedate(dates, note.duedate().value_or(0.0), note.alarmvalcount() * 60.0 - note.alarmvalunit() * kDay);
    double minutes = 0;
    switch (note.alarmvalunit()) {
    case 1: minutes = 0; break;
    // The stored count is one less than the real one: a count of 9 means 10 minutes, so the alarm
    // rings 600 seconds before the due time.
    case 2: minutes = note.alarmvalcount() + 1.0; break;
    case 3: minutes = (note.alarmvalcount() + 1.0) * 60.0; break;
    case 4: minutes = (note.alarmvalcount() + 1.0) * 1440.0; break;
    default:
        if (badUnit)
            *badUnit = true;
        return std::nullopt;
    }
    return note.duedate().value_or(0.0) - minutes * 60.0;
}

QString soundName(int notetype, int extraint3)
{
    if (notetype == 1) {
        switch (extraint3) {
        case 1: return QStringLiteral("alert_24.aif");
        case 2: return QStringLiteral("birdSound.aif");
        case 3: return QStringLiteral("alarmclock.aif");
        case 4: return QStringLiteral("trumpet.aif");
        default: return QStringLiteral("alert_43.aif");
        }
    }
    if (notetype == 3) {
        switch (extraint3) {
        case 1: return QStringLiteral("pianoAccentMelody.aif");
        case 2: return QStringLiteral("happyBirthday.aif");
        default: return QStringLiteral("musicalStringsChimes.aif");
        }
    }
    return {};
}

void applyRepeatRule(const FunctionDates& dates, const Data_Note& note, double moment, LocalNotification* n)
{
    n->repeatInterval = RepeatInterval::None;
    n->repeatEvery = 1;
    n->repeatWeekdays = 0;
    // Daily ringing replaces the note's own rule. A note that already repeats every day falls
    // through, and its own rule gives the same days.
    if (note.alarmeveryday() != 0 && !repeatsEverySingleDay(note)) {
        n->repeatInterval = RepeatInterval::Day;
        return;
    }
    if (note.repeatmode() == 1) {
        static const RepeatInterval kUnits[] = {RepeatInterval::Day, RepeatInterval::Week, RepeatInterval::Month,
                                                RepeatInterval::Year};
        // Guards the table index; an unknown unit leaves the alarm without a repeat.
        if (note.repeatunit() < 0 || note.repeatunit() > 3)
            return;
        n->repeatInterval = kUnits[note.repeatunit()];
        n->repeatEvery = std::clamp(note.repeatcount(), 1, 1000);
    } else if (note.repeatmode() == 2) {
        // The alarm rings on the flagged days shifted by the days it rings
        // before the due time (a day-before alarm of a Monday to-do: Sunday).
        const int shift = int(dayOf(dates, note.duedate().value_or(0.0)).daysTo(dayOf(dates, moment)));
        quint8 mask = 0;
        // Bit 0 is Monday. In C++ the remainder of a negative number is negative, hence the added
        // 7: Monday with a shift of -1 gives (-1 + 7) % 7 = 6, the Sunday bit.
        for (int i = 0; i < 7; ++i)
            if (note.repeatdayofweek(i))
                mask |= quint8(1u << (((i + shift) % 7 + 7) % 7));
        if (mask == 0)
            return;
        n->repeatInterval = RepeatInterval::Week;
        n->repeatWeekdays = mask;
    }
}

std::optional<LocalNotification> notificationForNote(const FunctionDates& dates, const Data_Note& note, double now,
                                                     const QString& alertAction, bool* badUnit)
{
    // Cleared here as well because the next check can return before alarmMoment gets to do it.
    if (badUnit)
        *badUnit = false;
    if (note.notetype() == 0 || note.notetype() == 4 || note.nodate() == 1 || !note.alarm() || note.checked() != 0)
        return std::nullopt;
    std::optional<double> first = alarmMoment(dates, note, badUnit);
    if (!first)
        return std::nullopt;
    const bool lunar = note.notetype() == 3 && note.extraint2() != 0;
    if (note.notetype() == 3 && *first <= now && note.duedate()) {
        // An anniversary whose alarm has passed (one made for today with a
        // day-before alarm) rings before its next occurrence instead.
        Data_Note coming = note;
        // The difference is the alarm's lead, zero or negative for an alarm at or before the due
        // time, and is kept for the coming occurrence.
        coming.setDuedate(AnniversaryAlarm::dueOfComingAlarm(dates, note, *first - *note.duedate(), now));
        first = alarmMoment(dates, coming);
    }

    LocalNotification n;
    // The fire date and the repeat rule must both be in place before nextOccurrenceAfter is asked
    // below, since it works from this record.
    n.setFireDate(*first);
    applyRepeatRule(dates, note, *first, &n);
    // A lunar day falls on another solar day each year: no solar repeat, the
    // next year's alarm is planned from its own occurrence.
    if (lunar)
        n.repeatInterval = RepeatInterval::None;

    double moment = *first;
    if (moment < now && note.repeatmode() != 0 && note.repeatunit() == 0) {
        // A day-repeating alarm whose moment passed rings at its next
        // occurrence: the same time today or tomorrow, or the next day of its
        // every-N-days or weekday rule.
        if (n.repeatInterval == RepeatInterval::Day && n.repeatEvery == 1)
            moment = dates.getSameTimeAfterToday(moment);
        else if (const double next = nextOccurrenceAfter(n, now); !std::isnan(next))
            moment = next;
        n.setFireDate(moment);
    }
    // A moment equal to now counts as passed. An every-day alarm is kept even then, because its
    // repeat can still ring later.
    if (!(moment > now || note.alarmeveryday() != 0))
        return std::nullopt;

    // Passing both texts in one arg call keeps a "%2" typed in the title from being replaced by
    // the date.
    n.alertBody = QStringLiteral("%1\n\n%2").arg(note.title(), dates.getDateStrFromDate(note.duedate().value_or(0.0), note.extraint1() != 0));
    if (note.notetype() == 1 || note.notetype() == 3)
        n.alertAction = alertAction;
    n.soundName = soundName(note.notetype(), note.extraint3());
    // This key ties the record to its note; planSchedule, stalePrune and CancelNoteAlarm all find
    // records by it.
    n.userInfo.insert(QStringLiteral("todoEvent"), QString::number(note.idx()));
    return n;
}

ScheduleStep planSchedule(const LocalNotification& n, const QList<LocalNotification>& scheduled)
{
    ScheduleStep step;
    const QString key = n.todoEvent();
    if (key.isEmpty())
        return step;
    for (const LocalNotification& s : scheduled) {
        if (s.todoEvent() != key)
            continue;
        // Only the firing time is compared, so a record with another title or sound still counts
        // as already scheduled.
        if (s.fireDay == n.fireDay && s.fireTime == n.fireTime && s.floating == n.floating)
            step.alreadyScheduled = true;
        else
            step.toCancel.append(s);
    }
    return step;
}

QList<LocalNotification> stalePrune(const QList<LocalNotification>& scheduled, const QSet<int>& alarmNoteIdx)
{
    if (alarmNoteIdx.isEmpty())
        return scheduled;
    QList<LocalNotification> stale;
    for (const LocalNotification& s : scheduled) {
        const QString key = s.todoEvent();
        if (key.isEmpty() || !alarmNoteIdx.contains(key.toInt()))
            stale.append(s);
    }
    return stale;
}

QList<BadgeStep> badgeSteps(const FunctionDates& dates, QList<double> dueDates, int badgeCount, int badgeMode,
                            double now)
{
    // Sorting puts items of the same day next to each other, which lets the loop close a day as
    // soon as the next one starts.
    std::stable_sort(dueDates.begin(), dueDates.end());
    QList<BadgeStep> steps;
    int a = badgeCount;
    double b = 0;
    bool started = false;
    for (double d : std::as_const(dueDates)) {
        double c;
        if (badgeMode == 2)
            c = dates.getDayBegin(d + kDay);
        else if (badgeMode == 1)
            c = dates.getDayBegin(d - kDay);
        else
            c = dates.getDayBegin(d);
        // Skipped items do not raise the count either; badgeCount is the starting point for what
        // follows.
        if (c < now)
            continue;
        // With a badge of 3, two items on one day and one on the next, the steps are 5 for the
        // first day and 6 for the second. A step is written only when its day ends, once its total
        // is known.
        if (c != b) {
            if (started && b != 0)
                steps.append({b, a});
            started = true;
            b = c;
        }
        ++a;
    }
    // The last day has no following day to close it, so it is written here.
    if (started && b != 0)
        steps.append({b, a});
    return steps;
}

std::optional<LocalNotification> badgeNotification(double moment, int number, double now)
{
    if (moment == 0 || moment < now)
        return std::nullopt;
    LocalNotification n;
    n.setFireDate(moment);
    n.applicationIconBadgeNumber = number;
    return n;
}

} // namespace AlarmPlan
