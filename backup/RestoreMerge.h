#pragma once
// Merges a read index into the store (BackupFunction::loadBackupFile): notes
// that the store already has with the same title and text are skipped,
// folders are matched by index and title, then by title, else created, and
// every other note is added with its pictures moved in from the scratch
// folder, under a new name when its name is taken. Nothing in the store is
// replaced or deleted.
//
// Each note is merged in one store change with its attachment columns; its
// files are moved in before and taken out again when that change fails.
// Those changes are grouped into store transactions of a few milliseconds
// (each note a savepoint inside): a commit per note made a restore of
// thousands of notes take minutes, and a group holds the store lock, which
// the screens must never wait for longer than a frame. Between two groups
// the threads queued for the store go first, and the store's log is folded
// without the lock when it has grown (BackupStore::betweenPieces). A stop
// or a failure commits what was merged before it; a failed commit takes
// that group's files out again and ends the restore.

#include "backup/BackupFunction.h"
#include "backup/BackupReport.h"
#include "backup/RestoreXMLParser.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class BackupStore;
class FunctionDates;
class StoreChange;

class RestoreMerge {
public:
    // A note's text; nothing when it could not be read (the report says why).
    using TextOf = std::function<std::optional<QString>(int sourceNoteIdx)>;

    RestoreMerge(BackupStore& store, const FunctionDates& dates, const std::atomic<bool>& abort, BackupReport& report,
                 QString tempDir);
    ~RestoreMerge();
    RestoreMerge(const RestoreMerge&) = delete;
    RestoreMerge& operator=(const RestoreMerge&) = delete;

    // How many of index.notes name each picture file (a photo, a drawing or
    // the map's file), a note counted once however often it names one. The
    // merge brings a file in once for each note that names it: a file two
    // notes share gives each note its own copy.
    static QHash<QString, int> pictureUses(const RestoreIndex& index);

    // Takes the duplicates out of index.notes (step one of the merge).
    // False when stopped.
    bool dropDuplicates(RestoreIndex& index, const TextOf& textOf);
    // Merges the folders and the notes left. BackupFunction's result code.
    int merge(RestoreIndex& index, const TextOf& textOf, const BackupFunction::Progress& progress);

    // For notes that arrive whole or not at all (a transferred note): a
    // picture a note names that does not come in fails the note, so no row
    // names a missing file. beforeMove hears each file's final path before
    // the file is moved in (false fails the note), so that files of a row
    // that never commits can be found again; beforeRow runs once the files
    // are in, before the note's store change.
    struct WholeNotes {
        std::function<bool(const QString& target)> beforeMove;
        std::function<void()> beforeRow;
    };
    void requireWholeNotes(WholeNotes hooks) { whole_ = std::move(hooks); wholeNotes_ = true; }

private:
    // Merges one note; false when its store change failed (report_ set).
    bool mergeNote(const Data_Note& item, int targetFolder, const RestoreIndex& index, const TextOf& textOf);
    // Moves one file in from the scratch folder under its name, or a free
    // "<prefix>_<seconds>_<n>.jpg"; the final name, or empty when it failed.
    // With `copy` the file is copied and stays for the notes still to come.
    QString moveIn(const QString& name, const QString& folder, const QString& prefix, bool copy, QStringList* moved);
    bool stopped();
    void advance(const BackupFunction::Progress& progress);
    // The group transaction: opened before a note, committed when it has run
    // long enough or `force`. False when the commit failed (report_ set).
    bool openGroup();
    bool commitGroup(bool force);
    int finish(int result);

    BackupStore& store_;
    const FunctionDates& dates_;
    const std::atomic<bool>& abort_;
    BackupReport& report_;
    QString tempDir_;
    int merged_ = 0;
    int total_ = 0;
    // The group's store change while it is open (it holds the store's lock).
    std::unique_ptr<StoreChange> group_;
    qint64 groupStartedMs_ = 0;
    QStringList groupFiles_;   // files moved in for the notes of the open group
    int groupNotes_ = 0;
    // The notes still to be merged that name each picture file.
    QHash<QString, int> usesLeft_;
    bool wholeNotes_ = false;
    WholeNotes whole_;
};
