#pragma once
// The package one note travels in to a nearby computer: a zip without a
// password holding the note's map picture, photos, drawings, "text.txt" and
// "noteinfo.xml" (the backup's note children without "folderidx", "regdate"
// the time of sending), and its import on the receiving side.
//
// Both run on a worker thread (they read and write the store and files);
// neither touches a screen.

#include <QString>

#include <functional>

class BackupStore;
class FunctionDates;

namespace TransferPackage {

// "VelvetQuilo_TransferNote.ql" in the scratch folder.
QString defaultPackagePath();

// Entries bigger than these are refused on import.
constexpr qint64 kMaxIndexBytes = 16LL * 1024 * 1024;
constexpr qint64 kMaxTextBytes = 64LL * 1024 * 1024;
constexpr qint64 kMaxPictureBytes = 512LL * 1024 * 1024;

struct Built {
    bool ok = false;
    QString title;    // the note's title (the header carries it)
    QString why;      // when not ok
};

// Builds the package of note noteIdx at packagePath (replacing a file
// there), regdate sendTime. On failure nothing is left at packagePath.
Built makeNoteZipFile(BackupStore& store, int noteIdx, const QString& packagePath, double sendTime);

struct Imported {
    bool ok = false;
    QString title;    // the stored note's title
    int noteIdx = -1; // the stored note's idx, when ok
    // It named more different tags than a note takes and kept its first
    // TagText::kMaxTagsPerNote.
    bool tagsCut = false;
    QString why;      // when not ok
};

// The steps of an import, for tests that end it at one of them.
enum class ImportStep {
    PackageRead,    // the index and text read, no file written yet
    FilesWritten,   // the pictures unpacked into tempDir
    FileMovingIn,   // before each picture moves into its folder
    FilesMovedIn,   // every picture in its folder, the row not yet stored
    RowStored,      // the note's row committed
};
using StepHook = std::function<void(ImportStep)>;

// Imports the package at packagePath as a new note without a folder,
// unpacking its pictures into tempDir. Only entries the index names as
// plain file names are read, each within a bound; a package of a newer
// format is refused. The package file and tempDir are removed in every case.
// The note is stored whole or not at all: its pictures go in first, the row
// last in one store change, and a picture that does not come in stores
// nothing. Each picture's path is on the disk (pendingFilesPath) before it
// moves in, until the row committed or the files went again, so that files
// of an import ended before its row are removed by settleLeftByLastImport.
Imported loadNoteFile(BackupStore& store, const FunctionDates& dates, const QString& packagePath,
                      const QString& tempDir, const StepHook& atStep = {});

// Where an import under way lists the pictures it moves in.
QString pendingFilesPath();
// Removes the pictures an ended import moved in that no note names, and
// forgets the list. Run at start (and before each import), off the UI thread.
void settleLeftByLastImport(BackupStore& store);

} // namespace TransferPackage
