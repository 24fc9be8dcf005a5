#pragma once
// What a drop on a Today tab or a row of the later menu does to an item's
// status and due date. Codes: 0 today, 3 one day later, 4 two days, 5 three
// days, 6 one week, 7 some day, 8 waiting, 9 the option popover.
// Plain functions over the toolkit's calendar; the caller stores the note.

#include "model/Data_Note.h"
#include "toolkit/dates/FunctionDates.h"

#include <optional>

namespace NoteStatusChange {

inline constexpr double kSomeDay = 10000000000.0;

enum class Outcome {
    Unchanged,    // nothing to store
    Changed,      // store it, reset its alarm, reload
    Options,      // open the option popover (a plain note became a to-do: store it first)
    NotAllowed,   // anniversaries, diary entries and events keep their dates
};

// Changes a stored note (kinds 0 and 1; other kinds are NotAllowed).
// Returns Options with the kind changed for code 9 on a plain note.
Outcome applyToNote(Data_Note& note, int code, double now, const FunctionDates& dates);

// Puts what a Changed outcome set on `changed` (kind, status, check, due
// date, day-only flags, edit time) onto `stored`, the note as the store
// holds it now: a change still on its way when this one was worked out (a
// move to another folder) is kept.
void carryOver(const Data_Note& changed, Data_Note& stored);

// A reminder's new due date for a code, or nullopt when it keeps its date
// (codes 7, 8 and 9 and unknown codes; code 0 while it is due later today).
std::optional<double> reminderDate(int code, std::optional<double> due, double now, const FunctionDates& dates);

// Days the codes 3 to 6 move by; 0 for other codes.
int daysForCode(int code);

} // namespace NoteStatusChange
