#pragma once
// What the sync chunks of one run carried, gathered in order of arrival under
// six keys. A key is present only when some chunk carried its list.

#include "edam/NoteStore_types.h"
#include "edam/Types_types.h"

#include <optional>
#include <string>
#include <vector>

struct ChunkLists {
    std::optional<std::vector<edam::Tag>> tags;            // "TAG"
    std::optional<std::vector<edam::Notebook>> notebooks;  // "NOTEBOOK"
    std::optional<std::vector<edam::Note>> notes;          // "NOTE" (without content)
    std::optional<std::vector<std::string>> expungedTags;       // "ETAG"
    std::optional<std::vector<std::string>> expungedNotebooks;  // "ENOTEBOOK"
    std::optional<std::vector<std::string>> expungedNotes;      // "ENOTE"

    // Appends each list the chunk set, in the order above.
    void gather(const edam::SyncChunk& chunk);
    bool empty() const;
};
