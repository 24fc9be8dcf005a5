#pragma once
// Two process-wide values shared by the editor, the list and both sync engines.
// Main thread only.

// idx of the note whose title, tags or body is being edited; -1 when none.
// The sync engines skip this note when they send local changes.
extern int editingNoteIdx;

// Raised when a note was saved, moved, given another kind or deleted, so that
// the list reloads; the list clears it when it has reloaded.
extern bool noteDataChanged;
