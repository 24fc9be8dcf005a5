#pragma once
// Whether a note's bookkeeping row still speaks for the local note, the one
// rule of both engines: the note exists and the account's live (not deleted)
// row for it is this very row. A stale row, another account's row or a
// deleted note gives nothing.

#include "model/Data_Note.h"
#include "store/Data_SyncNote.h"
#include "store/Data_SyncUser.h"
#include "store/ports/SyncStore.h"

#include <optional>

// Asked of store: the store the engine works in.
std::optional<Data_Note> liveNoteOfSyncRow(const SyncStore& store, const Data_SyncNote& row,
                                           const Data_SyncUser& account);
