#pragma once
// What the database file looked like when this program last closed it in a
// known-good state: device, inode, size and both change times. The full
// integrity scan reads the whole file (about 0.1 s at 100,000 notes), so the
// open skips it while the file still matches its stamp: nothing has written to
// it since. The stamp is removed as soon as the file is opened, so a run that
// ends without a clean close (a crash, a kill, power loss) leaves none, and any
// outside write changes the change time, which a program cannot set back.

#include <QString>

namespace CleanCloseStamp {

// The stamp's path beside the database file.
QString pathFor(const QString& dbPath);

// True when a stamp exists and the file at dbPath still matches it.
bool matches(const QString& dbPath);

// Records the file as it is now. Call only after the file was closed with no
// transaction left and no damage seen while it was open. False (and no stamp)
// when the file cannot be read or a rollback journal is still beside it.
bool write(const QString& dbPath);

// Forgets the stamp; a missing stamp is fine.
void remove(const QString& dbPath);

} // namespace CleanCloseStamp
