#pragma once
// Which copy of an item is newer, the one rule of both engines. Each side
// counts as changed when its time moved by 6 whole seconds or more since the
// last sync; when both changed, the larger move wins and a tie goes to the
// local copy.

#include <optional>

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

// A service time in milliseconds as whole seconds (remainder dropped).
double serverSecondsFromMillis(long long millis);
