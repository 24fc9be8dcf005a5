#pragma once
// The count the all-notes bar and the list header show: every note but those
// of locked folders while the passcode lock is on, as the all-notes list
// leaves them out. Any thread.

class DBAccess;

namespace AllNotesCount {

int shown(DBAccess& db);

} // namespace AllNotesCount
