#pragma once
// The numbers the note model gives meaning to, named once for every layer:
// note kinds (Data_Note::notetype), virtual folder numbers and mirror folder
// types (Data_Folder::idx / type), the kind filter bits of a folder
// (Data_Folder::filter), to-do statuses and the "some day" due date.

// Note kinds. 2, 7 and 8 are items built in memory, never stored.
inline constexpr int kNoteKindNote = 0;
inline constexpr int kNoteKindTodo = 1;
inline constexpr int kNoteKindEvent = 2;
inline constexpr int kNoteKindAnniversary = 3;
inline constexpr int kNoteKindDiary = 4;
inline constexpr int kNoteKindReminder = 7;
inline constexpr int kNoteKindHoliday = 8;

// Virtual folders: no row in the folder table.
inline constexpr int kFolderAllNotes = 0;
inline constexpr int kFolderNoFolder = -1;
inline constexpr int kFolderToday = -2;
inline constexpr int kFolderCalendarView = -3;

// Folder types (Data_Folder::type) of the device calendar and reminder mirrors.
inline constexpr int kFolderTypeCalendarMirror = -3;
inline constexpr int kFolderTypeReminderMirror = -4;

// Kind filter bits of a folder.
inline constexpr int kFilterNotes = 0x1;
inline constexpr int kFilterTodos = 0x10;
inline constexpr int kFilterDiary = 0x100;
inline constexpr int kFilterAnniversaries = 0x1000;
inline constexpr int kFilterEvents = 0x10000;
inline constexpr int kFilterHolidays = 0x100000;
inline constexpr int kFilterReminders = 0x1000000;
// Exactly the four stored kinds: no kind restriction (a new folder's filter).
inline constexpr int kFilterAllStored = 0x1111;

// The rows of the add-a-note kind menu a folder's kind filter enables, as the
// menu's bits (row n is 0x1 << 4n: note, diary, anniversary, to-do, reminder,
// event); reminders and events only where the device grants them.
constexpr int kindMenuMask(long long filter, double platformVersion, bool remindersGranted, bool calendarGranted)
{
    int mask = 0;
    if (filter & kFilterNotes)
        mask |= 0x1;
    if (filter & kFilterDiary)
        mask |= 0x10;
    if (filter & kFilterAnniversaries)
        mask |= 0x100;
    if (filter & kFilterTodos)
        mask |= 0x1000;
    if ((filter & kFilterReminders) && platformVersion >= 6 && remindersGranted)
        mask |= 0x10000;
    if ((filter & kFilterEvents) && platformVersion >= 5 && calendarGranted)
        mask |= 0x100000;
    return mask;
}

// To-do statuses (Data_Note::status) that lists and counts treat apart.
inline constexpr int kStatusCancelled = -20;
inline constexpr int kStatusOnHold = -15;
inline constexpr int kStatusWaiting = -5;

// The due date (seconds since 1970) of a to-do due "some day", without a date.
inline constexpr double kSomeDayDue = 10000000000.0;
