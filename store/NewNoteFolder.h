#pragma once
// The folder a new note is filed under, and the settings that name it: the
// default folder of Today (OPT_TODAYNOTEFOLDER) and of All notes and No folder
// (OPT_DEFAULTNOTEFOLDER). Every way a note is made in one of those views
// (the editor, the quick entry, a picture handed over) takes it from here.

#include <functional>

namespace NewNoteFolder {

// Whether notes can be filed under the folder idx: an ordinary folder the
// store holds (no separator, no calendar or reminder list).
using FolderExists = std::function<bool(int idx)>;

// The folder of a note made while shownFolderIdx is shown: Today (-2) takes
// OPT_TODAYNOTEFOLDER, All notes (0) and No folder (-1) OPT_DEFAULTNOTEFOLDER,
// any other folder is itself. A default below 1, or one naming no folder that
// exists (deleted, or settings from another home), counts as 0 (no folder)
// and is written back as 0. Without `exists` a default is taken as it stands.
int folderOf(int shownFolderIdx, const FolderExists& exists);
// The same, with the store answering which folders exist. Without a store
// nothing can be checked and a default is taken as it stands.
int folderOf(int shownFolderIdx);

// For the write that stores a note made while shownFolderIdx is shown, off
// the UI thread: the folder folderOf gave it without the store, checked
// there. A default naming no folder the store holds gives 0; the caller then
// lets the default go on the UI thread (folderDeleted), where settings are
// written.
int checkedOnStore(int shownFolderIdx, int folderIdx);

// The folder idx is gone from the store: a default naming it goes back to 0.
// True when a setting changed.
bool folderDeleted(int idx);

// Whether the store holds an ordinary folder of that idx.
bool storeHasFolder(int idx);

} // namespace NewNoteFolder
