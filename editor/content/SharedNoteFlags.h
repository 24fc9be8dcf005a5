#pragma once
// Process-wide values shared by the editor and the list. editingNoteIdx lives
// below them (model/EditingNote.h) so the sync engines can read it too.

#include "model/EditingNote.h"

// Main thread only. Raised when a note was saved, moved, given another kind
// or deleted, so that the list reloads; the list clears it when it has reloaded.
extern bool noteDataChanged;
