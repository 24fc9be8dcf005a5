#pragma once
// The defaults of a new note: its look, its folder, its dates and title.
// Plain rules over the model objects; the clock and the random source are
// passed in so that tests fix them.

#include "model/Data_Folder.h"
#include "model/Data_Note.h"

#include <functional>
#include <optional>

namespace NewNoteDefaults {

struct Theme {
    int bgidx = 0;
    int fontidx = 0;
    int fontsize = 16;
};

// From the folder when its themetype is set (background -1: random from 0 to
// 17), else from the previous note when there is one, else from the folder.
// Negative indexes count as 0 and sizes of 9 or less as 16; the corrections
// are written back into the source (not a themed folder's background).
// random() returns any non-negative number; the background is it modulo 18.
Theme theme(Data_Folder& folder, Data_Note* previous, const std::function<int()>& random);

// The folder a new note goes to when started in folderIdx: Today (-2) takes
// OPT_TODAYNOTEFOLDER, all notes (0) and no folder (-1) OPT_DEFAULTNOTEFOLDER;
// a setting below 1 or naming no folder the store holds counts as 0 and is
// written back as 0 (NewNoteFolder).
int folderOfNewNote(int folderIdx);

// Dates and title of a new note of the note's kind started on createDate
// (none: now), at time now (seconds since 1970, local days).
void setNoteWithInitDate(Data_Note& note, std::optional<double> createDate, double now);

// Editing begins on a new note: the kind again (6 as 0), then its dates as
// setNoteWithInitDate gives them: a to-do or an anniversary is due, any other
// note made, at timeOnDay(createDate).
void beginEditDates(Data_Note& note, int kind, std::optional<double> createDate, double now);

// Local-time helpers.
bool isSameDay(double a, double b);
double nineOClock(double day);
// When a note started on day is made: now when day is today, else 09:00 of day.
double noteTimeOn(double day, double now);
// The time of day a new note of the kind started on day gets: a to-do the next
// whole hour when day is today, else 09:00 of day; an anniversary 09:00 of
// day; any other kind noteTimeOn(day, now).
double timeOnDay(int kind, double day, double now);
double nextWholeHour(double now);

} // namespace NewNoteDefaults
