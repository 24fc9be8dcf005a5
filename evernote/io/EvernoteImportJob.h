#pragma once
// The note-service import, run on a worker thread: the listing of every note
// of the account, and the copy of ticked notes into the store's notes without
// a folder (folder 0). An imported note is an ordinary new note: it gets a
// sync row marked new for every sync account, so a later sync sends it up.
//
// Each note goes in as one store change (note, text and attachment columns
// together) after its pictures were fetched and written; a failed fetch or
// store removes the picture files of that note, so nothing is left behind.
// The notes stored before a failure or a stop stay.

#include "evernote/client/NoteServiceClient.h"
#include "sync/oneway/OneWayJob.h"
#include "sync/settingsmodel/ImportLists.h"

#include <vector>

class FunctionDates;
class FunctionText;

namespace EvernoteImport {

struct Listing {
    bool ok = false;
    std::vector<EvernoteImportList::Note> notes;   // the service's order (last edited first)
    ServiceError error;
};

// Every note of the account, 256 a page, until a page comes back empty. The
// settings note is still in it (the list model leaves it out). Any failure
// drops what was collected.
Listing listAllNotes(NoteServiceClient& client, const std::function<bool()>& abortTest);

// Copies the ticked notes in order. Counts: total first, one item per note
// begun. Stops after the current note when progress asks to stop. A fetch
// that fails (the rate limit waited out first) ends the job Failed.
OneWayResult importNotes(NoteServiceClient& client, const std::vector<EvernoteImportList::Note>& ticked,
                         OneWayProgress& progress, const FunctionText& text, const FunctionDates& dates);

} // namespace EvernoteImport
