#pragma once
// A stored note dropped on a day of the month calendar. To-dos and
// anniversaries with a date keep their time of day; those without one get the
// day itself; other kinds change their creation date. A repeating to-do or
// anniversary is never moved to a day before now.
//
// extraint2 is left as it is: it holds a diary entry's mood and an
// anniversary's lunar flag, which a change of day must not lose. A lunar
// anniversary's lunar date (extratext3) follows the day it lands on, so the
// date and the lunar date shown agree and its options keep that day.

#include "model/Data_Note.h"
#include "toolkit/dates/FunctionDates.h"

namespace DayDrop {

enum class Outcome { Moved, RefusedPast };

// day: a time within the chosen day (its tile's date). regdate becomes now on a move.
Outcome moveNoteToDay(Data_Note& note, double day, double now, const FunctionDates& dates);

} // namespace DayDrop
