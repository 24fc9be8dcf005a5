#pragma once
// The notes and folders of this process's store, named by title: what a user
// of one device does to them, and what the store holds, as plain lines. Used
// by the engine tests on their own store and by the second device (a child
// process with a store of its own) alike, so both sides are read the same way.

#include <QString>
#include <QStringList>

namespace PeerNotes {

// The folder's idx: 0 for the empty title (notes without a folder), -1 when
// there is no such folder.
int folderIdx(const QString& title);
// The idx of the one note of that title; -1 when there is none or several.
int noteIdx(const QString& title);
// The idx of the note of that title due last: the newest copy of a rolled
// to-do, which shares its title with the to-dos it was rolled from; -1 when
// there is none.
int newestCopyIdx(const QString& title);

// A user's changes, each through the store as the screens make it (sync rows
// marked for upload). False when the note or folder is not found or the write
// failed. type < 0 makes a mirror folder (a calendar or reminder list's).
bool addFolder(const QString& title, int type = 0);
bool addNote(const QString& folder, const QString& title, const QString& body);
bool editNote(const QString& title, const QString& body);
// The same edit of the note newestCopyIdx names.
bool editNewestCopy(const QString& title, const QString& body);
bool moveNote(const QString& title, const QString& folder);
bool deleteNote(const QString& title);
// Switches the folder's sync on or off, as its settings screen does.
bool setFolderSync(const QString& folder, bool sync);
// Renames the folder, as its settings screen does.
bool renameFolder(const QString& folder, const QString& title);
// Deletes the folder with its notes, as the folder list does.
bool deleteFolder(const QString& folder);
// Moves every note of one folder into another; false when one move failed.
bool moveAll(const QString& from, const QString& to);
// A to-do due at due (seconds), repeating weekly (repeatmode 1) or not (0).
bool addTodo(const QString& folder, const QString& title, double due, int repeatmode);
// Rolls the repeating to-dos forward at the pinned clock, as the app does on
// start; the number of copies stored, -1 when a note failed.
int rollForward();
// The note rows of Drive account 1 still marked as split off a repeating to-do.
int splitRows();

// Every note as "folder/title: text" (text's line breaks as "|"), sorted;
// then every folder as "[folder] title" (" (sync off)" added when its sync
// is off), sorted.
QStringList contents();

} // namespace PeerNotes
