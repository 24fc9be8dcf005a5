#pragma once
// What the list asks the store for: the folder's filter defaults, the
// quick-entry kind correction, the Today folder's fixed order and mode, the
// chosen day's window and the request itself.

#include "model/Data_Folder.h"
#include "model/Data_Note.h"

#include <QString>
#include <optional>

class FunctionDates;

namespace ListRules {

// Kind bits of a folder's filter.
inline constexpr int kBitNotes = 0x1;
inline constexpr int kBitTodos = 0x10;
inline constexpr int kBitDiary = 0x100;
inline constexpr int kBitAnniversaries = 0x1000;
inline constexpr int kBitEvents = 0x10000;
inline constexpr int kBitHolidays = 0x100000;
inline constexpr int kBitReminders = 0x1000000;

// Virtual folders.
inline constexpr int kAllNotes = 0;
inline constexpr int kNoCategory = -1;
inline constexpr int kToday = -2;

// The filter a folder gets when its own is 0. All notes and No category take
// the number that stored settings rely on (0x101111: notes, to-dos, diary,
// anniversaries and holidays; the events bit is not part of it), Today every
// kind, other folders the four stored kinds.
int defaultFilter(int folderIdx);

// The filter bit of a quick-entry kind (0 and unknown kinds: the note bit).
int kindBit(int kind);

// The first kind the filter allows, in the order note (in Today: reminder when
// reminders are allowed too), to-do, diary, reminder, event, anniversary.
std::optional<int> firstAllowedKind(int filter, bool isToday);

// The Today folder is always shown sorted by due date in the to-do mode.
void applyTodayView(Data_Folder& folder);

struct ListRequest {
    int folderIdx = 0;
    int status = 0;
    int filter = 0;
    QString searchWord;
    QString selectedTag;
    NoteDate beginDate;
    NoteDate endDate;
    friend bool operator==(const ListRequest&, const ListRequest&) = default;
};

struct RequestPlan {
    ListRequest request;
    bool storeFolder = false;           // the folder's filter or type changed: save it
    std::optional<int> newQuickKind;    // tell the quick-entry bar this kind
};

struct RequestInput {
    int todayTab = 0;                   // the Today tab; ignored in other folders
    QString searchWord;
    QString selectedTag;
    std::optional<double> chosenDay;    // a day chosen in the open month calendar
    std::optional<int> quickKind;       // the quick-entry bar's kind; nullopt without a bar
};

// Works out the request for the folder shown, changing the folder in memory
// (mirror folders' filters, filter defaults, the kind correction).
RequestPlan prepareRequest(Data_Folder& folder, const RequestInput& in, const FunctionDates& dates);

} // namespace ListRules
