#pragma once
// What the user is told once a restore ended, from its report: restored
// with everything, restored without some pictures, nothing added, or the
// reason it failed (another password, a damaged file, a newer app, the
// store refusing or a stop, part-way: how many notes came in) in the user's
// words; and why a backup was not made. The report's detail stays in the log.

#include "backup/BackupReport.h"
#include "backup/StoppedRestore.h"

#include <QString>

namespace RestoreMessages {

// restored: the restore merged the archive (BackupFunction::kMerged).
QString text(bool restored, const BackupReport& report);
// A backup that was not made: the disk was full, or it could not be made.
QString backupFailed(const BackupReport& report);
// A restore the app's closing stopped, told at the next start: how many
// notes came in, and that restoring the same file again (from the backup
// folder, where it is kept) adds the rest.
QString stoppedByClosing(const StoppedRestore& record);

} // namespace RestoreMessages
