// The service lookups every phase shares. Each waits out the service's rate
// limit and asks again; a stop during the wait, or any other failure, gives
// nothing.
#include "evernote/engine/EvernoteSync.h"

#include "evernote/engine/NotebookNames.h"
#include "evernote/client/RateLimitWait.h"

namespace {
// Upper bound asked for per call, not a promise: the paging loop below advances by the number of
// notes that really came.
constexpr int kNotePage = 256;
constexpr int kOrderUpdated = 2;
} // namespace

// Returns true when the wait ran out and the call may be repeated, false when it was cut short;
// abortTest is handed along so a stop can end the wait. The leading :: is needed, since the bare
// name would find this member instead of the free function.
bool EvernoteSync::delayRateLimited(int seconds, const char* operation)
{
    return ::delayRateLimited(seconds, QString::fromLatin1(operation), [this] { return abortTest(); });
}

namespace {
// Runs call until it answers something other than the rate limit; nothing on
// failure or when a stop cut the wait short.
template <typename T, typename Call>
std::optional<T> lookup(EvernoteSync& engine, const char* operation, Call&& call, ServiceError* error = nullptr)
{
    // There is no limit on the number of tries: the loop ends on an answer, another kind of error
    // or a stop.
    for (;;) {
        ServiceResult<T> r = call();
        if (r.ok())
            return std::move(r.value);
        if (r.error.isRateLimit() && engine.delayRateLimited(*r.error.rateLimitDuration, operation))
            continue;
        // Written only when giving up. After a stop during the wait it holds the rate-limit error,
        // and on success it is left untouched.
        if (error)
            *error = r.error;
        return std::nullopt;
    }
}
} // namespace

std::optional<edam::Tag> EvernoteSync::getTag(const QString& servtagid)
{
    auto client = noteStore();
    if (!client)
        return std::nullopt;
    return lookup<edam::Tag>(*this, "getTag", [&] { return client->getTag(servtagid.toStdString()); });
}

// Without a client, error is not written, so a caller has to start it with a value it can read.
std::optional<edam::Notebook> EvernoteSync::getNotebookByGuid(const QString& servfolderid, ServiceError* error)
{
    auto client = noteStore();
    if (!client)
        return std::nullopt;
    return lookup<edam::Notebook>(
        *this, "getNotebookByGuid", [&] { return client->getNotebook(servfolderid.toStdString()); }, error);
}

std::optional<edam::Note> EvernoteSync::getNoteWithSNoteGuid(const std::string& guid, bool withContent,
                                                             bool withResourcesData, bool withResourcesRecognition,
                                                             bool withResourcesAlternateData, bool* notFound,
                                                             ServiceError* failure)
{
    // Cleared before the early return, so a missing client or an empty guid is not taken for a
    // note the service lacks; folderFullSync creates the note again when this is true.
    if (notFound)
        *notFound = false;
    auto client = noteStore();
    if (!client || guid.empty())
        return std::nullopt;
    // A local error is always collected, because notFound needs its kind even when the caller
    // passed no failure.
    ServiceError error;
    auto note = lookup<edam::Note>(
        *this, "getNoteWithSNoteGuid",
        [&] {
            return client->getNote(guid, withContent, withResourcesData, withResourcesRecognition,
                                   withResourcesAlternateData);
        },
        &error);
    if (!note && notFound)
        *notFound = error.kind == ServiceError::Kind::NotFound;
    if (!note && failure)
        *failure = error;
    return note;
}

// The name is expected without the sync mark: the mark is stripped from the notebook's side only.
// Case is ignored and the first match in the listing wins.
std::optional<edam::Notebook> EvernoteSync::findNotebookByName(const QString& name)
{
    auto client = noteStore();
    if (!client)
        return std::nullopt;
    auto all = lookup<std::vector<edam::Notebook>>(*this, "findNotebookByName", [&] { return client->listNotebooks(); });
    if (!all)
        return std::nullopt;
    for (const edam::Notebook& b : *all) {
        const QString bname = QString::fromStdString(b.name);
        if (!NotebookNames::checkSyncPrefix(bname))
            continue;
        if (NotebookNames::stripMark(bname, NotebookNames::kSyncedPattern).compare(name, Qt::CaseInsensitive) == 0)
            return b;
    }
    return std::nullopt;
}

// Unlike getNotebookByGuid, this goes through the full listing and gives nothing for a notebook
// that exists but whose name fails checkSyncPrefix.
std::optional<edam::Notebook> EvernoteSync::findNotebookByGuid(const QString& guid)
{
    auto client = noteStore();
    if (!client)
        return std::nullopt;
    auto all = lookup<std::vector<edam::Notebook>>(*this, "findNotebookByGuid", [&] { return client->listNotebooks(); });
    if (!all)
        return std::nullopt;
    for (const edam::Notebook& b : *all) {
        if (NotebookNames::checkSyncPrefix(QString::fromStdString(b.name)) &&
            QString::fromStdString(b.guid).compare(guid, Qt::CaseInsensitive) == 0)
            return b;
    }
    return std::nullopt;
}

// Nothing has two meanings, told apart by failed: false is a notebook read to its end with no
// notes, true is a listing that could not be read. compareChunkAndServFolder merges in the first
// case and leaves the folder alone in the second.
std::optional<std::vector<edam::NoteMetadata>> EvernoteSync::findNotesByServerNotebookGuid(const std::string& notebookGuid,
                                                                                           bool* failed)
{
    // Set up front so that each early return reports failure; it is cleared only after the last
    // page.
    if (failed)
        *failed = true;
    auto client = noteStore();
    if (!client)
        return std::nullopt;
    edam::NoteFilter filter;
    filter.__set_notebookGuid(notebookGuid);
    filter.__set_order(kOrderUpdated);
    filter.__set_inactive(false);
    edam::NotesMetadataResultSpec fields;
    // The metadata carries just the fields asked for here. folderFullSync needs the title to pass
    // over settings notes and the updated time to decide which side is newer.
    fields.__set_includeTitle(true);
    fields.__set_includeCreated(true);
    fields.__set_includeUpdated(true);
    fields.__set_includeUpdateSequenceNum(true);
    fields.__set_includeNotebookGuid(true);
    fields.__set_includeTagGuids(true);

    std::vector<edam::NoteMetadata> gathered;
    int offset = 0;
    for (;;) {
        // A rate limit reads the same page again after the wait; a stop
        // during it answers nothing, never the notes gathered so far (the
        // caller would take the missing ones for deleted).
        auto page = lookup<edam::NotesMetadataList>(*this, "findNotesByServerNotebookGuid",
                                                    [&] { return client->findNotesMetadata(filter, offset, kNotePage, fields); });
        if (!page)
            return std::nullopt;
        // Only an empty page ends the listing, as a short one may have more behind it. With 300
        // notes and full pages, offsets 0, 256 and 300 bring 256, 44 and 0 notes.
        if (page->notes.empty())
            break;
        gathered.insert(gathered.end(), page->notes.begin(), page->notes.end());
        offset += int(page->notes.size());
    }
    if (failed)
        *failed = false;
    if (gathered.empty())
        return std::nullopt;
    return gathered;
}
