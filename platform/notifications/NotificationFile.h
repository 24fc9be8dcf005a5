#pragma once
// The file that keeps scheduled local notifications and the badge number
// across restarts (JSON, written atomically).

#include "platform/notifications/LocalNotification.h"

#include <QList>
#include <QString>

#include <limits>

// A record as the scheduler keeps it: the notification and the instant up to
// which its occurrences have been dealt with (fired, or passed before it was
// scheduled). kNeverHandled: nothing yet, so a due one-off record fires.
struct ScheduledRecord {
    static constexpr double kNeverHandled = -1e15;
    // A record read with handledUntil beyond +-this (or not a number) is skipped.
    static constexpr double kLatestHandled = 1e13;
    LocalNotification notification;
    double handledUntil = kNeverHandled;
    // The scheduler's own note of the next occurrence after handledUntil (NaN:
    // none), worked out in the zone that held then; not kept in the file.
    double nextAt = std::numeric_limits<double>::quiet_NaN();
};

struct NotificationFileState {
    QList<ScheduledRecord> records;
    int badgeNumber = 0;
};

namespace NotificationFile {

// Reads path into *state. A missing file gives an empty state and true.
// A file that cannot be read or parsed gives an empty state and false with
// *error set; the bad file is renamed to "<path>.corrupt" so that nothing is
// lost and the next write does not replace it. Single bad records (no valid
// fire date, values out of range) are skipped (counted in *skipped when
// given) and the rest is kept.
bool read(const QString& path, NotificationFileState* state, QString* error, int* skipped = nullptr);

// Writes state to path atomically (a reader sees the old or the new file,
// never a torn one); creates the folder. False with *error on failure.
bool write(const QString& path, const NotificationFileState& state, QString* error);

} // namespace NotificationFile
