#pragma once
// Planning the alarms of many notes at once, as a saving editor plans one:
// each note's scheduled records go and its alarm, if it has one, is
// scheduled, in one pass over the scheduled records, one write of their file
// and one re-arm of the timer (NotificationScheduler::apply). The cost is in
// proportion to the notes plus the records already scheduled.

#include "model/Data_Note.h"

#include <QList>

class FunctionDates;
class NotificationScheduler;

namespace NoteAlarms {

// An unknown timed alarm unit switches that note's alarm off in `notes`
// (the caller keeps or saves that) and schedules nothing for it.
void reschedule(const FunctionDates& dates, NotificationScheduler& scheduler, QList<Data_Note>& notes);

} // namespace NoteAlarms
