#pragma once
// The date an item is filed and sorted under, its month and day keys, and the
// two date orders of the list sections.

#include "model/Data_Note.h"

#include <QList>

class FunctionDates;

namespace ItemDates {

// The "some day" due date of to-dos (seconds since 1970).
inline constexpr double kSomeDay = 10000000000.0;

// Item kinds as the store keeps them.
enum Kind { Note = 0, Todo = 1, Event = 2, Anniversary = 3, Diary = 4, Reminder = 7, Holiday = 8 };

// True for a to-do, reminder or anniversary with a real due date (nodate not
// 1, due date neither 0 nor the some-day date).
bool hasDueDate(const Data_Note& item);

// The date of an item: the due date of a dated to-do, reminder or
// anniversary, the start (duedate) of an event, otherwise the creation date.
NoteDate dateOf(const Data_Note& item);

// "%4d%02d" and "%4d%02d%02d" of a date in the toolkit's Gregorian calendar; 0 without a date.
int monthKey(NoteDate date, const FunctionDates& dates);
int dayKey(NoteDate date, const FunctionDates& dates);

// Sorts by dateOf, ascending or descending. Stable: items of equal dates keep
// the store's order, so the list does not reshuffle between reloads. Items
// without any date sort as 0 seconds.
void sortByDate(QList<Data_Note>& items, bool ascending);

} // namespace ItemDates
