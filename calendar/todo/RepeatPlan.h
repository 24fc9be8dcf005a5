#pragma once
// What the roll-forward does with one repeating to-do or anniversary at a
// given moment: nothing, only switch its repeat off, or copy it to a list of
// occurrences. Pure: reads the note and the calendar, touches no store.
//
// Rules (R is the start of today for an all-day note, else now):
// - due date 0 or "some day", or a week-day rule with no day flagged: the
//   repeat mode goes to 0 and nothing else changes;
// - nothing happens until the due date has passed (R > due date), for every
//   kind, lunar anniversaries included;
// - days and weeks step calendar days from the due date's wall-clock time
//   (so a 09:00 to-do stays at 09:00 across daylight-saving changes and an
//   all-day one at 00:00); daily occurrences 30 days or more before R get no
//   copy; the last occurrence (at or after R) always gets one;
// - months and years step from the due date's day, skipping months or years
//   without it, at the due date's wall-clock time;
// - week-day mode copies every flagged day after the due date up to the
//   first at or after R;
// - a solar anniversary steps one year at a time up to the first at or after
//   now; a lunar one gets one copy at the first solar day of its lunar date
//   on or after the start of tomorrow plus 30 days, or none (and stays as it
//   is) when the lunar text cannot be read or no such day exists;
// - a repeat count below 1 counts as 1, above 1000 as 1000.
// A note whose stepping would not end (dates thousands of years back, a
// calendar that answers no later date) is left as it is.

#include "model/Data_Note.h"

#include <QList>

class FunctionDates;

namespace RepeatPlan {

constexpr double kDaySeconds = 86400.0;
constexpr double kDailyCopyWindow = 2592000.0;   // 30 days
constexpr double kSomeDayDue = 10000000000.0;
constexpr int kMaxRepeatCount = 1000;
// Upper bound of occurrences stepped through for one note.
constexpr int kMaxSteps = 100000;

enum class Action {
    Leave,             // the note stays exactly as it is
    ClearRepeatMode,   // only repeatmode becomes 0
    Roll,              // copies at `occurrences`, the newest takes the rule
};

struct Plan {
    Action action = Action::Leave;
    QList<double> occurrences;   // Roll: in order, the newest last; never empty
};

// The repeat count the steps use: 1..1000.
int effectiveCount(int repeatcount);

Plan plan(const Data_Note& note, double now, const FunctionDates& dates);

// True when the fields the plan reads are the same in both notes.
bool samePlanInputs(const Data_Note& a, const Data_Note& b);

} // namespace RepeatPlan
