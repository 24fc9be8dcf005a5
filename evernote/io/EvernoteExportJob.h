#pragma once
// The note-service export, run on a worker thread: each ticked local note
// goes up as a new note in the account's default notebook. Nothing comes
// back and no sync bookkeeping is written, so a note exported twice makes two
// service notes.
//
// The body is the sync upload's (NoteUpload), with these differences: the
// title is the note's own title cleaned to one line and fitted to the
// service's title limits ("no title" when nothing is left), a newline goes
// before each picture, and neither the update time nor tags are sent. A
// picture file that cannot be read is left out, as the sync upload leaves it out.

#include "evernote/client/NoteServiceClient.h"
#include "sync/oneway/OneWayJob.h"

#include "model/Data_Note.h"

#include <QString>

#include <vector>

class FunctionText;
class NoteServiceStore;

namespace EvernoteExport {

// The job's failure codes (OneWayProgress::uploadError).
inline constexpr int kFailed = 4;
inline constexpr int kQuotaReached = 5;

// The title as sent: the first line of the title, cleaned and fitted to the
// service's title limits; "no title" when empty.
QString exportTitle(const FunctionText& text, const QString& title);
// The markup with a line break before each picture block.
QString withBreakBeforePictures(const QString& markup);
// The service note for local note (its text and attachment columns read from the store).
edam::Note buildNote(const NoteServiceStore& store, const Data_Note& note, const QString& noteText,
                     const std::string& notebookGuid, const FunctionText& text);

// The default notebook's guid; empty when the account has none.
std::string defaultNotebookGuid(const std::vector<edam::Notebook>& notebooks);

// Sends the notes (store idx, in list order). Endings: Finished; SignInFailed
// (the notebooks could not be read for the sign-in); NoDefaultNotebook;
// QuotaReached (the notes before stay); Failed (the notes before stay);
// Stopped. A note the service refuses (or would refuse: its size against the
// account's own limits) is named in refusedTitles and the rest go on. A rate
// limit with a duration is waited out and the note sent again; one without a
// duration skips the note and names it in refusedTitles.
OneWayResult exportNotes(NoteServiceStore& store, NoteServiceClient& client, const std::vector<int>& noteIdx,
                         OneWayProgress& progress, const FunctionText& text);

} // namespace EvernoteExport
