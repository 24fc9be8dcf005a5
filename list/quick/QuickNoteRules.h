#pragma once
// The rules of the quick-entry bar that need no widget: the kind a folder
// gives the bar, the kind-filter bit a new item adds to its folder, the title
// and the new note made from a typed line, and the due-date button's title.

#include "model/Data_Folder.h"
#include "model/Data_Note.h"

#include <QString>

#include <optional>

class FunctionDates;

namespace QuickNoteRules {

// The kind the bar starts with in a folder: calendar folders (type -3) make
// events, reminder-list folders (-4) reminders; among the notes without a
// folder (idx -1) an event or reminder kind becomes a to-do.
int kindForFolder(int folderIdx, int folderType);
// Whether the folder fixes the bar's kind (its kind button is disabled).
bool kindIsFixed(int folderType);

// The kind-filter bit of an item kind; 0 for kinds without one.
int filterBit(int kind);
// Adds the kind's bit to the folder's filter; true when the folder changed
// (the caller saves it). For virtual folders (idx 0 or below) the filter is
// also copied to OPT_TODAYCALFILTER (Today folder) or OPT_CALFILTER.
bool checkFilterAndSet(Data_Folder& folder, int kind);

// The first 60 UTF-16 units of the text (never half a surrogate pair), cut
// before the first line feed.
QString makeTitle(const QString& text);

struct MakeNoteInput {
    int folderIdx = 0;                     // the folder shown
    std::optional<double> selectedDay;     // the day chosen in the month calendar (its start)
    // The due date of the Today tab shown (Today folder, no day chosen): a
    // to-do typed under "Tomorrow" must land under "Tomorrow", not undated.
    std::optional<double> todayTabDue;
    double now = 0;
    unsigned seed = 0;                     // seconds of now: seeds the per-note paper
};
// A new unsaved note for the typed text, in the folder NewNoteFolder gives
// without asking the store (a default below 1 is written back as 0); the
// write checks it on the store. Corrects the folder's paper and font fields
// in memory.
Data_Note makeNote(const QString& text, int kind, Data_Folder& folder, const MakeNoteInput& in);
// Whether the kind keeps the typed line as its title only (empty text).
bool titleOnly(int kind);

// The due-date button of the entry line: a title (Today folder tabs 1..3) or
// the plain image.
struct DueButtonLook {
    QString title;         // empty: the image "icon_d_quick.png"
    bool withBackground = false;
};
DueButtonLook dueButtonLook(int folderIdx, int todayMenuMode, int folderType, double now,
                            const FunctionDates& dates);

} // namespace QuickNoteRules
