/*
 * Joins the lists of successive sync chunks, keeping a list that never came apart from one that
 * came empty. gather passes each list with its set flag to append, and empty asks only whether a
 * list came.
 */
#include "evernote/engine/ChunkLists.h"

namespace {
template <typename T>
void append(std::optional<std::vector<T>>& into, bool isSet, const std::vector<T>& items)
{
    if (!isSet)
        return;
    // A list that was set but has no items still creates its key, so empty() is false afterwards.
    if (!into)
        into.emplace();
    into->insert(into->end(), items.begin(), items.end());
}
} // namespace

void ChunkLists::gather(const edam::SyncChunk& c)
{
    append(tags, c.__isset.tags, c.tags);
    append(notebooks, c.__isset.notebooks, c.notebooks);
    append(notes, c.__isset.notes, c.notes);
    append(expungedTags, c.__isset.expungedTags, c.expungedTags);
    append(expungedNotebooks, c.__isset.expungedNotebooks, c.expungedNotebooks);
    append(expungedNotes, c.__isset.expungedNotes, c.expungedNotes);
}

bool ChunkLists::empty() const
{
    return !tags && !notebooks && !notes && !expungedTags && !expungedNotebooks && !expungedNotes;
}
