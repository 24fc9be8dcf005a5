/*
 * Turns the folder shown and the state of the screen into the request for the store.
 * prepareRequest settles the folder's filter first, then checks the quick-entry kind against it,
 * and copies the result into the request last. The folder is changed in memory only; storeFolder
 * tells the caller to save it. applyTodayView is a separate step that prepareRequest does not
 * take.
 */
#include "list/model/ListRules.h"

#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/dates/FunctionDates.h"

namespace ListRules {

int defaultFilter(int folderIdx)
{
    if (folderIdx == kAllNotes || folderIdx == kNoCategory)
        return kCalFilterDefault;
    if (folderIdx == kToday)
        return kTodayCalFilterDefault;
    return 0x1111;
}

int kindBit(int kind)
{
    switch (kind) {
    case 1: return kBitTodos;
    case 2: return kBitEvents;
    case 3: return kBitAnniversaries;
    case 4: return kBitDiary;
    case 7: return kBitReminders;
    default: return kBitNotes;
    }
}

std::optional<int> firstAllowedKind(int filter, bool isToday)
{
    // In Today a filter of 0x1000001 gives 7, in another folder 0. A filter with only the holidays
    // bit matches no test and gives no kind.
    if (filter & kBitNotes)
        return isToday && (filter & kBitReminders) ? 7 : 0;
    if (filter & kBitTodos)
        return 1;
    if (filter & kBitDiary)
        return 4;
    if (filter & kBitReminders)
        return 7;
    if (filter & kBitEvents)
        return 2;
    if (filter & kBitAnniversaries)
        return 3;
    return std::nullopt;
}

void applyTodayView(Data_Folder& folder)
{
    if (folder.idx() != kToday)
        return;
    folder.setListorder(3);
    folder.setListviewmode(2);
}

RequestPlan prepareRequest(Data_Folder& folder, const RequestInput& in, const FunctionDates& dates)
{
    RequestPlan plan;
    const int idx = folder.idx();
    // Folder types -3 and -4 have their filter set anew on each request without asking for a save.
    // They also skip the kind correction, whose setType would overwrite the very type that marks
    // them.
    if (folder.type() == -3) {
        folder.setFilter(kBitEvents);
    } else if (folder.type() == -4) {
        folder.setFilter(kBitReminders);
    } else {
        // Must come before the kind check: a filter of 0 allows no kind, so each one would be
        // rejected.
        if (folder.filter() == 0) {
            folder.setFilter(defaultFilter(idx));
            plan.storeFolder = true;
        }
        // With filter 0x110 and quick kind 0 the note bit is missing, so the folder's type and the
        // bar's kind both become 1.
        if (in.quickKind && !(folder.filter() & kindBit(*in.quickKind))) {
            plan.storeFolder = true;
            if (const auto kind = firstAllowedKind(folder.filter(), idx == kToday)) {
                folder.setType(*kind);
                plan.newQuickKind = *kind;
            }
        }
    }

    ListRequest& r = plan.request;
    r.folderIdx = idx;
    r.status = idx == kToday ? in.todayTab : 0;
    r.filter = folder.filter();
    r.searchWord = in.searchWord;
    r.selectedTag = in.selectedTag;
    // Without a chosen day both dates keep their default values.
    if (in.chosenDay) {
        const double begin = dates.getDayBegin(*in.chosenDay);
        r.beginDate = begin;
        // The day's own last second: a day can be 23 or 25 hours long.
        r.endDate = dates.getDayEnd(begin);
    }
    return plan;
}

} // namespace ListRules
