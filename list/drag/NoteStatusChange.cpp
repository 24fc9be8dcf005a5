/*
 * Works out what a status code does to a note's kind, status and due date, or to a reminder's
 * date, and stores nothing itself. applyToNote changes the note it is given and returns an Outcome
 * that tells the caller what to do next; carryOver then puts those fields onto a freshly read
 * note. Timed notes and reminders share timedDue, while day-only notes are dated in applyToNote.
 */
#include "list/drag/NoteStatusChange.h"

namespace NoteStatusChange {

namespace {

bool isDateCode(int code) { return code == 0 || (code >= 3 && code <= 7); }

// A due date of kSomeDay is a marker without a usable hour, so timedDue is given none and falls
// back to the next hour.
bool hasRealDue(const Data_Note& n)
{
    return n.nodate() != 1 && n.duedate() && *n.duedate() != kSomeDay;
}

// The due date of a timed item (extraint1 0) by the table of codes.
std::optional<double> timedDue(int code, std::optional<double> due, double now, const FunctionDates& dates)
{
    if (code == 7)
        return kSomeDay;
    const double nextHour = dates.getNextHourDateOfDate(now);
    if (code == 0) {
        if (!due)
            return nextHour;
        if (*due > now && dates.isSameDay(*due, now))
            return std::nullopt;   // already due later today
        if (*due > now)
            return dates.getHourDateOfDate(now, *due);
        return nextHour;
    }
    // Days count from now, not from the old due date: on the 10th, code 4 moves a note due on the
    // 5th at 09:30 to the 12th at 09:30.
    const int days = daysForCode(code);
    // Calendar days, so that the wall time stays across a daylight-saving change.
    if (!due)
        return dates.getHourDateOfDate(dates.getDateFromOffsetDay(nextHour, days), nextHour);
    return dates.getHourDateOfDate(dates.getDateFromOffsetDay(now, days), *due);
}

} // namespace

int daysForCode(int code)
{
    switch (code) {
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    case 6: return 7;
    default: return 0;
    }
}

Outcome applyToNote(Data_Note& note, int code, double now, const FunctionDates& dates)
{
    const int kind = note.notetype();
    if (kind == 2 || kind == 3 || kind == 4)
        return Outcome::NotAllowed;
    if (kind != 0 && kind != 1)
        return Outcome::NotAllowed;
    const auto makeTodo = [&note] {
        if (note.notetype() != 1)
            note.setValueForName(QStringLiteral("notetype"), QStringLiteral("1"));
    };

    if (code == 9) {
        if (kind == 0) {
            makeTodo();
            note.setRegdate(now);
        }
        return Outcome::Options;
    }
    if (code == 8) {
        makeTodo();
        note.setStatus(-5);
        note.setChecked(0);
        return Outcome::Changed;
    }
    if (!isDateCode(code))
        return Outcome::Unchanged;

    const bool dayOnly = note.extraint1() != 0 || note.nodate() == 1;
    std::optional<double> d;
    if (dayOnly) {
        const double today = dates.getDayBegin(now);
        if (code == 0)
            d = dates.getSpecificHourDateOfDate(today, 9);
        else if (code == 7)
            d = kSomeDay;
        else
            d = dates.getDateFromOffsetDay(now, daysForCode(code));
    } else {
        d = timedDue(code, hasRealDue(note) ? note.duedate() : std::nullopt, now, dates);
        if (!d)
            return Outcome::Unchanged;
    }

    if (note.status() != 5 && note.status() != -5)
        note.setStatus(0);
    makeTodo();
    // Has to read nodate before it is cleared below; a note that had no date becomes day-only.
    if (note.nodate() == 1)
        note.setExtraint1(1);
    note.setDuedate(*d);
    note.setChecked(0);
    note.setNodate(0);
    return Outcome::Changed;
}

// Covers each field applyToNote can set, plus the edit time. A field newly set there must be added
// here, or the write loses it.
void carryOver(const Data_Note& changed, Data_Note& stored)
{
    stored.setNotetypeOnly(changed.notetype());
    stored.setStatus(changed.status());
    stored.setChecked(changed.checked());
    stored.setDuedate(changed.duedate());
    stored.setExtraint1(changed.extraint1());
    stored.setNodate(changed.nodate());
    stored.setRegdate(changed.regdate());
}

std::optional<double> reminderDate(int code, std::optional<double> due, double now, const FunctionDates& dates)
{
    // Code 7 is stopped here, so a reminder never gets kSomeDay.
    if (code != 0 && (code < 3 || code > 6))
        return std::nullopt;
    return timedDue(code, due, now, dates);
}

} // namespace NoteStatusChange
