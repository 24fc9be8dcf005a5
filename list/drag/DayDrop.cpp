/*
 * Works out a dropped note's new due or creation date first and writes to the caller's note after
 * the refusal check, so a refused drop leaves the note as it was.
 */
#include "list/drag/DayDrop.h"

#include "list/drag/NoteStatusChange.h"

namespace DayDrop {

Outcome moveNoteToDay(Data_Note& note, double day, double now, const FunctionDates& dates)
{
    const int kind = note.notetype();
    const bool dated = kind == 1 || kind == 3;
    std::optional<double> due;
    std::optional<double> created;
    if (dated) {
        const bool hasDate = note.nodate() != 1 && note.duedate() && *note.duedate() != NoteStatusChange::kSomeDay;
        if (hasDate) {
            // The day comes from the drop, the hour and minute from the old due date: due on the
            // 3rd at 14:30, dropped on the 9th, gives the 9th at 14:30.
            const DateParts p = dates.getDateComponents(day);
            const DateParts t = dates.getDateComponents(*note.duedate());
            due = dates.getDateFromDay(p.year, p.month, p.day, t.hour, t.minute).value_or(day);
        } else {
            due = day;
        }
        if (note.repeatmode() != 0 && *due < now)
            return Outcome::RefusedPast;
        if (!hasDate)
            note.setNodate(0);
        note.setDuedate(due);
        if (kind == 3 && note.extraint2() != 0)
            note.setExtratext3(dates.changeSolarToLunar(*due));
    } else {
        created = day;
        note.setCreatedate(created);
    }
    note.setRegdate(now);
    return Outcome::Moved;
}

} // namespace DayDrop
