#pragma once
// The repeat roll-forward: every repeating to-do and anniversary whose
// occurrence has passed is copied to notes of its own, one per missed
// occurrence (see RepeatPlan.h for which), and the newest copy takes over the
// repeat rule and the alarm; the note that carried them keeps its date, text
// and attachments as a plain dated note without rule and alarm.
//
// Each copy gets the source's text, tags, new copies of its picture, drawing
// and map files (AttachmentCopy.h) and a sync row per sync account, marked
// split off (0x40) where the source is already on that server, else new.
//
// Atomicity: each note is one store change (StoreChange.h). Its copies, their
// sync rows and attachment columns, the hand-over and the source's update
// commit together; any failure (an insert that answers nothing, a failed
// write, an exception) rolls the note back, removes the files copied for it
// and goes on with the next note. A note is therefore either rolled forward
// or untouched, and the next run makes no duplicates.
//
// Holds no state between runs; schedules no alarms (callers reschedule after
// it). Runs on the caller's thread; holds the store lock for one note at a time.

#include "calendar/todo/AttachmentCopy.h"
#include "calendar/todo/RepeatPlan.h"
#include "model/Data_Note.h"

#include <QStringList>

class DBAccess;
class FunctionDates;

class TodoManager {
public:
    TodoManager(DBAccess& store, const FunctionDates& dates);

    struct Report {
        int notesRolled = 0;     // notes whose copies were committed
        int repeatsCleared = 0;  // notes that only lost their repeat mode
        int copiesStored = 0;    // copies committed in all
        int notesFailed = 0;     // notes rolled back after a failure
    };

    // Posted once for each note rolled forward, its object the list
    // {note idx, idx of the copy that took over its rule and alarm}: a screen
    // showing that note follows the to-do that repeats.
    static inline const QString kHandedOverNotice = QStringLiteral("NOTI_REPEATHANDEDOVER_EVENT");

    // Rolls every due repeating note forward (the store's getNoteOfRepeatOpt),
    // posts kHandedOverNotice for each note rolled, then
    // "NOTI_PERFORMAUTOSYNC_EVENT" once when any copy was stored.
    Report checkRepeatTodo();

    // The copy of a note before its occurrence is set (OccurrenceCopy.h).
    static Data_Note copyNoteFromNoteForRepeat(const Data_Note& source);

    // Copies the source's files for the stored copy copyIdx and writes its
    // attachment columns (unmarked for sync beyond the usual change mark).
    // Files made are appended to *created. False when a column write failed.
    bool addAttach(int copyIdx, const AttachmentCopy::Columns& source, QStringList* created);

    // Replaces the file copier (fault injection in tests).
    void setFileCopier(AttachmentCopy::FileCopier copier);

private:
    enum class Outcome { Unchanged, Cleared, Rolled, Failed };
    // *newest: the idx of the copy that took over the rule (Rolled only).
    Outcome rollNote(const Data_Note& selected, double now, int* copies, int* newest);
    bool applyPlan(Data_Note& source, const RepeatPlan::Plan& plan, int* copies, int* newest, QStringList* created);

    DBAccess& store_;
    const FunctionDates& dates_;
    AttachmentCopy::FileCopier copier_;
    AttachmentCopy::NameHints nameHints_;   // for one run of checkRepeatTodo
};
