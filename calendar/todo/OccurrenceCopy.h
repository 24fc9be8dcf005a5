#pragma once
// The notes and sync rows the roll-forward writes for one occurrence, and
// the hand-over of the repeat rule and alarm. Pure value functions.

#include "model/Data_Note.h"
#include "store/Data_SyncNote.h"
#include "store/Data_SyncUser.h"

#include <optional>

namespace OccurrenceCopy {

// A new note (idx -1, status 0, no rule) with the source's folder, dates,
// fonts, background, title, summary, kind, flags, priority, due state, tags,
// all-day and lunar fields, alarm sound and alarm.
Data_Note copyNoteFromNoteForRepeat(const Data_Note& source);

// The copy for occurrence t: due date and regdate t; a to-do copy is not done,
// an anniversary copy keeps the source's done mark.
Data_Note occurrence(const Data_Note& source, double t);

// The sync row of a stored copy for one account: marked split off (0x40) when
// the source's row for that account has a server id, else new (1).
Data_SyncNote syncRowForCopy(const Data_Note& storedCopy, const Data_SyncUser& user,
                             const std::optional<Data_SyncNote>& sourceRow);

// The six rule fields and the four alarm fields of `from` go to `to`.
void handOverRule(const Data_Note& from, Data_Note& to);
// The six rule fields and the four alarm fields become 0.
void clearRuleAndAlarm(Data_Note& note);

} // namespace OccurrenceCopy
