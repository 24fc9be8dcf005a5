// Repeat stepping and the repeat and alarm descriptions.

#include "toolkit/dates/FunctionDates.h"

#include "platform/core/Clock.h"
#include "toolkit/dates/AnniversaryAlarm.h"
#include "platform/core/Strings.h"
#include "toolkit/dates/LunarCal.h"
#include "toolkit/dates/LunarText.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

// Moves the due date of a repeating note forward and describes its repeat and alarm in words.
// resetDuedateForRepeat picks a stepper by note type, repeat mode and unit, and applies it until
// the due date is no longer behind the present. Lunar anniversaries are instead looked up year by
// year from the lunar date kept as text in the note. getAlarmInfo uses dueOfComingAlarm with the
// same steppers, so the alarm shown belongs to an occurrence still to come, without changing the
// stored due date.
constexpr double kDay = 86400.0;
// The last lunar year the anniversary search tries; past it the search falls back to the stored
// year's day.
constexpr int kLastLunarAnniversaryYear = 2042;
// Bounds every stepping loop; far more steps than any real due date needs.
constexpr int kMaxSteps = 1000000;

QString text(const char* key)
{
    return LocalizedString(QString::fromLatin1(key));
}

// The table's texts carry one integer placeholder, "%d" (or "%1").
QString withCount(const char* key, int count)
{
    QString t = text(key);
    const QString n = QString::number(count);
    // Only the first "%d" is replaced. A text without a placeholder comes back unchanged, so the
    // count is then not shown.
    if (t.contains(QLatin1String("%d")))
        return t.replace(t.indexOf(QLatin1String("%d")), 2, n);
    if (t.contains(QLatin1String("%1")))
        return t.arg(n);
    return t;
}

// Compares year, then month, then day: 2024-3-1 is not before 2024-2-28 although its day is
// smaller.
bool notBefore(int y, int m, int d, int y0, int m0, int d0)
{
    return std::tie(y, m, d) >= std::tie(y0, m0, d0);
}

} // namespace

// Finds the first flagged weekday strictly after the date, 1 to 7 days ahead, keeping hour and
// minute. With only the date's own weekday flagged, the result is a week later. Without a flag it
// returns 0, which resetDuedateForRepeat takes as "no next day".
double FunctionDates::getNextWeekDayFromDate(double date, bool mon, bool tue, bool wed, bool thu,
                                             bool fri, bool sat, bool sun) const
{
    const bool flags[7] = {mon, tue, wed, thu, fri, sat, sun};
    std::lock_guard lock(mutex_);   // one zone for the whole answer
    // ICU counts Sunday as 1, the flags start at Monday. Wednesday is 4, and (4 + 5) % 7 is 2, its
    // place in flags.
    const int mondayFirst = (getWeekDay(date) + 5) % 7;   // Monday 0 .. Sunday 6
    for (int k = 0; k < 7; ++k) {
        if (!flags[(mondayFirst + 1 + k) % 7])
            continue;
        const Parts p = partsOf(date);
        const double base = make(p.y, p.mo, p.d, p.h, p.mi, 0).value_or(date);
        // Calendar days keep the time of day across a daylight-saving change.
        return addCalendarDays(base, k + 1);
    }
    return 0;
}

// Skips months that lack the day instead of clamping: January 31 plus one month gives March 31.
// That keeps the day of the month intact when steps are chained. A count below 1 is taken as 1.
double FunctionDates::getNextMonthFromDate(double date, int monthCount) const
{
    std::lock_guard lock(mutex_);   // one zone for the whole answer
    const int n = std::max(1, monthCount);
    const Parts p = partsOf(date);
    int y = p.y;
    int m = p.mo;
    for (int i = 0; i < kMaxSteps; ++i) {
        m += n;
        // The year carry must be taken before the month is wrapped: November plus 3 is 14, which
        // adds one year and leaves month 2.
        y += (m - 1) / 12;
        m = (m - 1) % 12 + 1;
        if (isDayAvailable(y, m, p.d))
            break;
    }
    return make(y, m, p.d, p.h, p.mi, 0).value_or(date);
}

// Skips years that lack the day, in whole steps of the count: February 29, 2024 with a count of 3
// passes 2027, 2030 and 2033 and lands in 2036.
double FunctionDates::getNextYearFromDate(double date, int yearCount) const
{
    std::lock_guard lock(mutex_);   // one zone for the whole answer
    const int n = std::max(1, yearCount);
    const Parts p = partsOf(date);
    int y = p.y;
    for (int i = 0; i < kMaxSteps; ++i) {
        y += n;
        if (isDayAvailable(y, p.mo, p.d))
            break;
    }
    return make(y, p.mo, p.d, p.h, p.mi, 0).value_or(date);
}

// Finds the first solar day, today included, on which the note's lunar date falls, and returns its
// midnight. Gives nothing if the lunar text cannot be read, or if no year in range fits and the
// stored year does not convert either.
std::optional<double> FunctionDates::getDateFromNowByYearForLunar(const Data_Note& note,
                                                                  double now) const
{
    const auto lunar = lunartext::parse(note.extratext3());
    if (!lunar)
        return std::nullopt;
    const Parts today = partsOf(now);
    auto atMidnight = [this](const LunarCal& c) {
        return getDateFromDay(c.sunYear(), c.sunMonth(), c.sunDay(), 0, 0);
    };

    LunarCal stored;
    const bool storedOk = stored.LunarToSolar(lunar->year, lunar->month, lunar->day, lunar->leap);
    if (storedOk
        && notBefore(stored.sunYear(), stored.sunMonth(), stored.sunDay(), today.y, today.mo, today.d))
        return atMidnight(stored);

    for (int y = lunar->year; y <= kLastLunarAnniversaryYear; ++y) {
        // A date in a leap month recurs only in years where isYoondal accepts that month, so
        // several years may pass between two occurrences.
        if (lunar->leap && !LunarCal::isYoondal(y, lunar->month))
            continue;
        LunarCal c;
        if (!c.LunarToSolar(y, lunar->month, lunar->day, lunar->leap))
            continue;
        if (notBefore(c.sunYear(), c.sunMonth(), c.sunDay(), today.y, today.mo, today.d))
            return atMidnight(c);
    }
    // No later occurrence within the table: the stored year's day.
    if (storedOk)
        return atMidnight(stored);
    return std::nullopt;
}

namespace AnniversaryAlarm {

// Returns the first due date whose alarm, due + offset in seconds, lies after now. Only type 3
// notes with a due date are moved; others keep theirs, and a missing one gives 0. The note itself
// is not changed.
double dueOfComingAlarm(const FunctionDates& dates, const Data_Note& note, double offset, double now)
{
    double due = note.duedate().value_or(0.0);
    if (note.notetype() != 3 || !note.duedate())
        return due;
    if (note.extraint2() != 0) {
        // Thirty hours past midnight falls inside the next day whether this one has 23, 24 or 25
        // hours, so the outer getDayBegin gives the next midnight.
        for (int i = 0; i < kMaxSteps && due + offset <= now; ++i) {
            // The occurrence on or after the day that follows this one's.
            const double nextDay = dates.getDayBegin(dates.getDayBegin(due) + 30 * 3600.0);
            const std::optional<double> next = dates.getDateFromNowByYearForLunar(note, nextDay);
            // At the end of the year range the lookup falls back to the stored year's day, which
            // is not later than due. Stopping here keeps the loop from going round on the same
            // day.
            if (!next || *next <= due)
                break;
            due = *next;
        }
        return due;
    }
    // Only monthly and yearly repeats are stepped; with any other mode or unit the due date comes
    // back as it is.
    const bool steps = note.repeatmode() == 1 && (note.repeatunit() == 2 || note.repeatunit() == 3);
    const int n = std::max(1, note.repeatcount());
    for (int i = 0; steps && i < kMaxSteps && due + offset <= now; ++i)
        due = note.repeatunit() == 3 ? dates.getNextYearFromDate(due, n) : dates.getNextMonthFromDate(due, n);
    return due;
}

} // namespace AnniversaryAlarm

// Moves a passed due date to the first occurrence at or after r, which is now, or today's midnight
// for an all-day note. A due date equal to r has not passed. A missing due date stays missing,
// except that a lunar note gets one from its lunar text.
void FunctionDates::resetDuedateForRepeat(Data_Note& note) const
{
    if (note.repeatmode() == 0)
        return;
    const double now = Clock::now();
    // An all-day note due today has not passed yet.
    const double r = note.extraint1() ? getDayBegin(now) : now;

    if (note.notetype() == 3) {
        if (note.extraint2()) {
            // A lunar text that does not read keeps the due date it has.
            if (const auto next = getDateFromNowByYearForLunar(note, now))
                note.setDuedate(next);
            return;
        }
        // Written as a negated comparison so that a due date exactly at r is left alone, in line
        // with the loop below, which stops at due == r.
        if (!note.duedate() || !(r > *note.duedate()))
            return;
        double due = *note.duedate();
        for (int i = 0; i < kMaxSteps && due < r; ++i)
            due = getNextYearFromDate(due, 1);
        note.setDuedate(due);
        return;
    }

    if (!note.duedate() || !(r > *note.duedate()))
        return;
    double due = *note.duedate();

    if (note.repeatmode() == 2) {
        bool f[7];
        for (int day = 0; day < 7; ++day)
            f[day] = note.repeatdayofweek(day);
        for (int i = 0; i < kMaxSteps; ++i) {
            const double next = getNextWeekDayFromDate(due, f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
            if (next == 0)
                return;   // no weekday flagged: the due date stays
            due = next;
            if (due >= r)
                break;
        }
        note.setDuedate(due);
        return;
    }
    if (note.repeatmode() != 1)
        return;

    const int n = std::max(1, note.repeatcount());
    switch (note.repeatunit()) {
    case 0:
    case 1: {
        // Calendar days, so that the time of day survives daylight-saving changes.
        const int stepDays = note.repeatunit() == 0 ? n : 7 * n;
        // Jump close to r first: a due date years back needs no walk of every step.
        const long long skip = (long long)std::floor((r - due) / (stepDays * kDay)) - 1;
        // With due 100 days before r and a step of 7 days, floor(14.28) - 1 is 13, so the jump
        // covers 91 days and the loop below adds 98 and 105. The spare step keeps the jump short
        // of r, also when a daylight-saving hour blurs the division.
        if (skip > 0 && skip < kMaxSteps)
            due = addCalendarDays(due, int(skip * stepDays));
        // Due is still before r here, so at least one step is always needed.
        do {
            due = addCalendarDays(due, stepDays);
        } while (due < r);
        break;
    }
    case 2:
        for (int i = 0; i < kMaxSteps; ++i) {
            // Each step starts from the previous result. That is sound because
            // getNextMonthFromDate never clamps: a note on the 31st stays on the 31st.
            due = getNextMonthFromDate(due, n);
            if (due >= r)
                break;
        }
        break;
    case 3:
        for (int i = 0; i < kMaxSteps; ++i) {
            due = getNextYearFromDate(due, n);
            if (due >= r)
                break;
        }
        break;
    default:
        // An unknown unit leaves before setDuedate, so the note keeps its due date.
        return;
    }
    note.setDuedate(due);
}

// Counts 0 and 1 share the text without a number; from 2 on the count is put into another text.
// Unknown modes and units give an empty text.
QString FunctionDates::getRepeatInfo(const Data_Note& note) const
{
    const int count = note.repeatcount();
    switch (note.repeatmode()) {
    case 0:
        return text("22_32");
    case 1:
        switch (note.repeatunit()) {
        case 0: return count < 2 ? text("22_33") : withCount("22_37", count);
        case 1: return count < 2 ? text("22_34") : withCount("22_38", count);
        case 2: return count < 2 ? text("22_35") : withCount("22_39", count);
        case 3: return count < 2 ? text("22_36") : withCount("22_40", count);
        default: return QString();
        }
    case 2: {
        static const char* const kOneDay[7] = {"22_50", "22_51", "22_52", "22_53",
                                               "22_54", "22_55", "22_56"};
        static const char* const kShort[7] = {"22_42", "22_43", "22_44", "22_45",
                                              "22_46", "22_47", "22_48"};
        bool f[7];
        for (int day = 0; day < 7; ++day)
            f[day] = note.repeatdayofweek(day);
        const int flagged = int(std::count(f, f + 7, true));
        // Weekly mode without a day reads the same as no repeat, and with all seven days the same
        // as a daily repeat.
        if (flagged == 0)
            return text("22_32");
        if (flagged == 7)
            return text("22_33");
        if (flagged == 1)
            return text(kOneDay[std::find(f, f + 7, true) - f]);
        // Only Saturday with Sunday has a text of its own; any other pair is listed by short
        // names, Monday first.
        if (flagged == 2 && f[5] && f[6])
            return text("22_41") + ' ' + text("22_49");
        QStringList names;
        for (int i = 0; i < 7; ++i)
            if (f[i])
                names << text(kShort[i]);
        return names.join(' ');
    }
    default:
        return QString();
    }
}

// Also changes the note: negative alarm values are set to 0 in it, even when the alarm is off.
QString FunctionDates::getAlarmInfo(Data_Note& note) const
{
    note.setAlarmvalcount(std::max(0, note.alarmvalcount()));
    note.setAlarmvalunit(std::max(0, note.alarmvalunit()));
    if (!note.alarm())
        return text("22_32");
    if (note.extraint1()) {
        if (!note.duedate())
            return QString();
        // For an all-day note the count is minutes after midnight and the unit is days before: 540
        // and 1 give 32400 - 86400 = -54000, or 9:00 the day before. dueOfComingAlarm counts from
        // the due time instead, so the due date's own time of day is taken off for that call: due
        // at 10:00 makes it -90000.
        const double offset = note.alarmvalcount() * 60.0 - note.alarmvalunit() * kDay;
        // An anniversary whose alarm time has passed rings next at a later
        // occurrence (a new one for today has a day-before alarm that is
        // already gone): that is the time to show, not the past one.
        const double due = AnniversaryAlarm::dueOfComingAlarm(*this, note, offset - (*note.duedate() - getDayBegin(*note.duedate())),
                                            Clock::now());
        return getDateStrFromDate(getDayBegin(due) + offset, false);
    }
    switch (note.alarmvalunit()) {
    case 1:
        return text("22_61");
    case 2:
        // The count is kept one lower than shown, so a stored 0 reads as 1. The same value chooses
        // the form of the unit's text.
        return QStringLiteral("%1 %2").arg(note.alarmvalcount() + 1).arg(LocalizedCountString(QStringLiteral("22_58"), note.alarmvalcount() + 1));
    case 3:
        return QStringLiteral("%1 %2").arg(note.alarmvalcount() + 1).arg(LocalizedCountString(QStringLiteral("22_59"), note.alarmvalcount() + 1));
    case 4:
        return QStringLiteral("%1 %2").arg(note.alarmvalcount() + 1).arg(LocalizedCountString(QStringLiteral("22_60"), note.alarmvalcount() + 1));
    default:
        return text("22_23");
    }
}

void FunctionDates::clearRepeat(Data_Note& note)
{
    note.setRepeatmode(0);
    for (int day = 0; day < 7; ++day)
        note.setRepeatdayofweek(day, false);
    note.setRepeatunit(0);
    note.setRepeatcount(0);
}

// getAlarmInfo looks at the alarm flag first, so the 14 left in the count does not show while the
// flag is off.
void FunctionDates::clearAlarm(Data_Note& note)
{
    note.setAlarm(false);
    note.setAlarmvalunit(0);
    note.setAlarmvalcount(14);
    note.setAlarmeveryday(0);
}
