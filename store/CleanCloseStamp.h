#pragma once
// What the database file looked like when this program last closed it in a
// known-good state: device, inode, size and both change times. The full
// integrity scan reads the whole file (about 0.1 s at 100,000 notes), so the
// open skips it while the file still matches its stamp: nothing has written to
// it since. The stamp is taken away as soon as the file is opened, so a run that
// ends without a clean close (a crash, a kill, power loss) leaves none, and any
// outside write changes the change time, which a program cannot set back.
// What the close knew of the file's content (the count of all notes) is kept
// with the stamp and holds exactly as long as the stamp does.

#include <QString>

#include <optional>

namespace CleanCloseStamp {

struct Facts {
    std::optional<int> noteCount;   // rows of the note table
};

// The stamp's path beside the database file.
QString pathFor(const QString& dbPath);

// True when a stamp exists and the file at dbPath still matches it; then
// facts (when given) receives what the stamp keeps.
bool matches(const QString& dbPath, Facts* facts = nullptr);

// Records the file as it is now, with facts. Call only after the file was
// closed with no transaction left and no damage seen while it was open. False
// (and no stamp) when the file cannot be read or a rollback journal is still
// beside it.
bool write(const QString& dbPath, const Facts& facts = {});

// Forgets the stamp; a missing stamp is fine.
void remove(const QString& dbPath);

// Takes the stamp out of its place at once and returns where it went (empty
// when there was none, nor one moved aside before). A rename frees no blocks, while removing a file can
// wait on the disk (a discard on each free): the moved stamp, which nothing
// reads, is removed later by the caller where a wait does no harm.
QString withdraw(const QString& dbPath);

} // namespace CleanCloseStamp
