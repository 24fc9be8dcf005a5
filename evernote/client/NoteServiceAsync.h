#pragma once
// The asynchronous listings: a blocking client call on the background
// executor's network lane, its result handed to `context`'s thread (dropped
// when context is gone). The run's end stops a call under way.

#include "evernote/client/NoteServiceClient.h"

#include <QObject>

#include <functional>
#include <vector>

void listNotebooksAsync(NoteServiceClient client, QObject* context,
                        std::function<void(const ServiceResult<std::vector<edam::Notebook>>&)> done);

void findNotesMetadataAsync(NoteServiceClient client, edam::NoteFilter filter, int offset, int maxNotes,
                            edam::NotesMetadataResultSpec resultSpec, QObject* context,
                            std::function<void(const ServiceResult<edam::NotesMetadataList>&)> done);
