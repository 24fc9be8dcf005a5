#include "calendar/todo/RepeatPlan.h"

#include "toolkit/dates/FunctionDates.h"
#include "model/Data_Note.h"

#include <algorithm>
#include <cmath>

namespace RepeatPlan {

namespace {

// Due dates further back than this are not stepped through.
constexpr double kMaxSpanSeconds = 10000.0 * 366.0 * kDaySeconds;

// The wall-clock time of the due date, which every occurrence keeps.
struct WallTime {
    int hour = 0;
    int minute = 0;
    double seconds = 0;   // within the minute
};

WallTime wallTimeOf(const FunctionDates& dates, double due)
{
    const DateParts p = dates.getDateComponents(due);
    WallTime w;
    w.hour = p.hour;
    w.minute = p.minute;
    w.seconds = due - std::floor(due / 60.0) * 60.0;
    return w;
}

// That calendar day (year, month, day; out-of-range days roll over into the
// following months) at the wall time; none when the calendar cannot say.
std::optional<double> atWallTime(const FunctionDates& dates, int y, int mo, int d, const WallTime& w)
{
    const std::optional<double> t = dates.getDateFromDay(y, mo, d, w.hour, w.minute);
    if (!t)
        return std::nullopt;
    return *t + w.seconds;
}

std::optional<double> sameWallTimeOnDayOf(const FunctionDates& dates, double day, const WallTime& w)
{
    const DateParts p = dates.getDateComponents(day);
    return atWallTime(dates, p.year, p.month, p.day, w);
}

bool anyDayFlagged(const Data_Note& note)
{
    for (int day = 0; day < 7; ++day)
        if (note.repeatdayofweek(day))
            return true;
    return false;
}

Plan leave() { return Plan{}; }

Plan roll(QList<double> occurrences)
{
    if (occurrences.isEmpty())
        return leave();
    Plan p;
    p.action = Action::Roll;
    p.occurrences = std::move(occurrences);
    return p;
}

// Occurrences every `days` calendar days after `due`, up to the first at or
// after `until`. With onlyWithin, occurrences 30 days or more before `until`
// are stepped over without a copy (and without walking each of them).
Plan everyDays(const FunctionDates& dates, double due, int days, double until, bool onlyWithin)
{
    const WallTime w = wallTimeOf(dates, due);
    const DateParts start = dates.getDateComponents(due);
    long long k = 1;
    if (onlyWithin) {
        // Jump to a step safely before the window; the loop finds its start.
        const double stepSeconds = days * kDaySeconds;
        const long long skip = (long long)std::floor((until - kDailyCopyWindow - due) / stepSeconds) - 1;
        k = std::max(1LL, skip);
    }
    QList<double> out;
    for (int i = 0; i < kMaxSteps; ++i, ++k) {
        const long long offset = k * days;
        if (offset > 10000LL * 366)
            return leave();
        const std::optional<double> t = atWallTime(dates, start.year, start.month, start.day + int(offset), w);
        if (!t)
            return leave();
        if (!onlyWithin || until - *t < kDailyCopyWindow)
            out << *t;
        if (*t >= until)
            return roll(std::move(out));
    }
    return leave();
}

// Occurrences from repeated calendar steps (months, years, week days), each
// starting from the previous one, up to the first at or after `until`.
template <class Step>
Plan chained(const FunctionDates& dates, double due, double until, Step step)
{
    const WallTime w = wallTimeOf(dates, due);
    QList<double> out;
    double d = due;
    for (int i = 0; i < kMaxSteps; ++i) {
        const double next = step(d);
        if (next == 0)
            return leave();
        const std::optional<double> t = sameWallTimeOnDayOf(dates, next, w);
        // A calendar that answers no later date would never end.
        if (!t || !(*t > d))
            return leave();
        d = *t;
        out << d;
        if (d >= until)
            return roll(std::move(out));
    }
    return leave();
}

Plan lunarAnniversary(const Data_Note& note, double now, const FunctionDates& dates)
{
    // The start of tomorrow plus 30 days, in calendar days.
    const double from = dates.getDateFromOffsetDay(now, 31);
    const std::optional<double> next = dates.getDateFromNowByYearForLunar(note, from);
    // None, or the toolkit's fallback to a day before `from` (no later
    // occurrence within its table): no copy, the note stays.
    if (!next || *next < from)
        return leave();
    return roll({*next});
}

} // namespace

int effectiveCount(int repeatcount)
{
    return std::clamp(repeatcount, 1, kMaxRepeatCount);
}

Plan plan(const Data_Note& note, double now, const FunctionDates& dates)
{
    if (note.repeatmode() <= 0)
        return leave();
    const bool anniversary = note.notetype() == 3;
    const double due = note.duedate().value_or(0.0);

    if (due == 0.0 || due == kSomeDayDue || (!anniversary && note.repeatmode() == 2 && !anyDayFlagged(note))) {
        Plan p;
        p.action = Action::ClearRepeatMode;
        return p;
    }
    if (!std::isfinite(due))
        return leave();

    const double r = note.extraint1() != 0 ? dates.getDayBegin(now) : now;
    if (!(r > due) || r - due > kMaxSpanSeconds)
        return leave();

    if (anniversary) {
        if (note.extraint2() != 0)
            return lunarAnniversary(note, now, dates);
        // One year at a time, whatever the count, up to now itself.
        return chained(dates, due, now, [&](double d) { return dates.getNextYearFromDate(d, 1); });
    }

    const int n = effectiveCount(note.repeatcount());
    if (note.repeatmode() == 2) {
        bool f[7];
        for (int day = 0; day < 7; ++day)
            f[day] = note.repeatdayofweek(day);
        return chained(dates, due, r, [&](double d) {
            return dates.getNextWeekDayFromDate(d, f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
        });
    }
    if (note.repeatmode() != 1)
        return leave();
    switch (note.repeatunit()) {
    case 0:
        return everyDays(dates, due, n, r, true);
    case 1:
        return everyDays(dates, due, 7 * n, r, false);
    case 2:
        return chained(dates, due, r, [&](double d) { return dates.getNextMonthFromDate(d, n); });
    case 3:
        return chained(dates, due, r, [&](double d) { return dates.getNextYearFromDate(d, n); });
    default:
        return leave();
    }
}

bool samePlanInputs(const Data_Note& a, const Data_Note& b)
{
    if (a.notetype() != b.notetype() || a.duedate() != b.duedate() || a.repeatmode() != b.repeatmode()
        || a.repeatunit() != b.repeatunit() || a.repeatcount() != b.repeatcount()
        || a.extraint1() != b.extraint1() || a.extraint2() != b.extraint2() || a.extratext3() != b.extratext3())
        return false;
    for (int day = 0; day < 7; ++day)
        if (a.repeatdayofweek(day) != b.repeatdayofweek(day))
            return false;
    return true;
}

} // namespace RepeatPlan
