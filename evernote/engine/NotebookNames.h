#pragma once
// The marks a notebook name carries for the folder it stands for, and the
// settings note's title. A mark is found anywhere in the name, ignoring case
// and the blanks around and inside its brackets.
//
//     "[Quilo] Work"           the folder "Work", synced
//     "[Quilo Sync Off] Work"  the folder exists, its sync is off
//     "[Quilo Deleted] Work"   deleted locally while its sync was off
//     "[Quilo] .No Folder"     the notes without a folder and the settings note

#include <QString>

namespace NotebookNames {

// The name forms used when a notebook is named after a folder.
QString syncedName(const QString& folderTitle);    // "[Quilo] %1"
QString syncOffName(const QString& folderTitle);   // "[Quilo Sync Off] %1"
QString deletedName(const QString& folderTitle);   // "[Quilo Deleted] %1"
QString noFolderName();                            // "[Quilo] .No Folder"

// The marks' patterns (ICU syntax, matched ignoring case).
extern const char* const kSyncedPattern;
extern const char* const kSyncOffPattern;
extern const char* const kDeletedPattern;
extern const char* const kNoFolderPattern;

// True when the name holds at least one match of the mark. The synced mark
// does not match a sync-off or deleted name, but it matches the no-folder name.
bool checkSyncPrefix(const QString& name);
bool checkNoSyncPrefix(const QString& name);
bool checkDeletedPrefix(const QString& name);
bool checkNoFolderPrefix(const QString& name);
inline bool checkNoFolderNotebook(const QString& name) { return checkNoFolderPrefix(name); }
inline bool isSyncedNotebook(const QString& name) { return checkSyncPrefix(name); }

// name with every match of pattern removed, ignoring case.
QString stripMark(const QString& name, const char* pattern);

// The local folder title a notebook name stands for: the sync-off or
// deleted mark stripped when present, then always the synced mark.
QString folderTitleFromNotebookName(const QString& name);

// The longest folder title a notebook name carries: every form's name stays
// within the service's limit on notebook names, with room for the few
// characters the duplicate-title rule may add.
int folderTitleMax();
// title cut to folderTitleMax() (whole characters, trimmed); shorter
// titles come back unchanged.
QString fitFolderTitle(const QString& title);

// The settings note's title (already clean of control characters).
QString settingsNoteTitle();
// True only when the title contains the settings title exactly. A note
// without a title is an ordinary note.
bool isSettingsNote(const QString& title);
// The search's looser test: the whole title equals the settings title,
// ignoring case.
bool isSettingsNoteTitleIgnoringCase(const QString& title);

} // namespace NotebookNames
