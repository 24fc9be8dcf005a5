#pragma once
// When an anniversary's alarm rings next: a passed alarm (one made for today
// with a day-before alarm) moves to a later occurrence of the anniversary.

class Data_Note;
class FunctionDates;

namespace AnniversaryAlarm {

// The due date of the anniversary's first occurrence whose alarm, offset
// seconds from that occurrence's due date, is still to come after now: later
// lunar years for a lunar anniversary (it always comes back on its lunar
// day), later years or months for a repeating solar one; the note's due date
// for anything else or when no later occurrence is known.
double dueOfComingAlarm(const FunctionDates& dates, const Data_Note& note, double offset, double now);

} // namespace AnniversaryAlarm
