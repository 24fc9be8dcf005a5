#pragma once
// Cancelling the scheduled alarm of one note: every scheduled local
// notification whose "todoEvent" is the note's idx (as a decimal text) goes.
// Badge-only records (no "todoEvent") and other notes' alarms stay.

#include <QSet>

class NotificationScheduler;

namespace CancelNoteAlarm {

// On a given scheduler; returns the number of records removed.
int cancel(NotificationScheduler& scheduler, int noteIdx);

// On the application's scheduler (NotificationScheduler::shared(), which must
// have been made on the main thread before another thread calls this).
int cancel(int noteIdx);

// The alarms of many notes at once (the notes one delete took away): one
// pass over the scheduled records and one write of their file, however many
// notes there are.
int cancel(NotificationScheduler& scheduler, const QSet<int>& noteIdxs);

} // namespace CancelNoteAlarm
