#pragma once
// The in-memory orders of merged lists: the note list's comparator (order
// types 0-9, used once events or reminders joined the stored notes) and the
// month page's item order. Pure functions over Data_Note values.

#include "model/Data_Note.h"

#include <QList>

class QCollator;

namespace NoteSort {

// Compares two list items under an order type (a folder's listorder, plus 5
// when reversed); negative when a comes first, 0 when they are equal on every
// key. Titles compare localized and case-insensitive with `collator` (a
// case-insensitive collator of the current locale when null); missing dates
// count as 0 seconds.
//   0 regdate newest first            5 regdate oldest first
//   1 title A-Z, regdate newest       6 title Z-A, regdate oldest
//   2 createdate newest first         7 createdate oldest first
//   3 checked, nodate, duedate earliest, notetype higher, priority higher,
//     status higher, regdate newest, title A-Z
//   8 checked, nodate, duedate latest, notetype lower, priority higher,
//     status higher, regdate oldest, title Z-A
//   4 checked, priority higher, nodate, duedate earliest, status higher,
//     regdate newest, title A-Z
//   9 checked, priority lower, nodate, duedate latest, status higher,
//     regdate oldest, title Z-A
//   any other: all items equal.
// ("checked": not done first; "nodate": dated first.)
int compareListItems(const Data_Note& a, const Data_Note& b, int orderType, const QCollator* collator = nullptr);

// Sorts a list by compareListItems; items equal on every key keep their order.
void sortNoteList(QList<Data_Note>& items, int orderType);

// The month page's key date of an item: createdate for notes and diary
// entries; for to-dos and reminders createdate when undated, else duedate;
// duedate for events, anniversaries and holidays; 0 for any other kind.
double monthKeyDate(const Data_Note& item);

// Month page order: earlier key date first, then the higher kind (holiday 8,
// reminder 7, diary 4, anniversary 3, event 2, to-do 1, note 0), then the
// earlier createdate. Negative when a comes first.
int compareMonthItems(const Data_Note& a, const Data_Note& b);

void sortMonthItems(QList<Data_Note>& items);

} // namespace NoteSort
