#pragma once
// Which copy of an item is newer, the one rule of both engines. Each side
// counts as changed when its time moved by 6 whole seconds or more since the
// last sync; when both changed, the later of the two present times wins (the
// edit made last, on whichever side). The local copy must be later by a whole
// second: the note service keeps whole seconds, and a copy sent with the same
// second as the one it replaces would not count as a change on the device
// that sent that one, which would keep its own text for good.
//
// The row's two times only tell whether their own side moved: they need not
// be one instant. A note that came down keeps the service copy's time and the
// time it came down; a Drive upload the note's last edit and the upload's
// time; a rolled to-do copy its due time, days ahead. Measuring each side's
// move from its own row time would give one side that gap as a head start.

#include <optional>

class Data_Note;
class Data_SyncNote;

enum class SyncNewer : int {
    Neither = 0,   // no side changed
    Server = 1,    // the server's copy is newer: bring it in
    Local = 2,     // the local copy is newer: send it
};

// All times in seconds since 1970. servupdate and localupdate are the
// bookkeeping row's times of the last transfer; serverTime is the server copy's
// time now (the note service gives milliseconds: divide by 1000 and drop the
// remainder first, see serverSecondsFromMillis); localTime is the local item's
// regdate, nullopt when the local item is missing (it then counts as 0).
SyncNewer compareSyncTimes(double servupdate, double serverTime, double localupdate,
                           std::optional<double> localTime);

// A note's row against its service copy's time (seconds) and its local note
// (nullopt when missing), by the rule above.
SyncNewer compareNoteTimes(const Data_SyncNote& row, double serverTime, const std::optional<Data_Note>& note);

// A note deleted here (its row's localupdate is the deletion's time) against
// its server copy's time now: the deletion always counts as a change, so the
// later of the deletion and a change there wins (Server: the note comes back).
SyncNewer compareDeletedNoteTimes(const Data_SyncNote& row, double serverTime);

// A service time in milliseconds as whole seconds (remainder dropped).
double serverSecondsFromMillis(long long millis);
