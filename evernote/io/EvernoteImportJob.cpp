/*
 * Lists the account's notes and copies the ticked ones into the local store. listAllNotes pages
 * through the metadata, and importNotes then takes the ticked entries one by one: content,
 * parsing, pictures, and last a single store change. All service calls for a note are finished
 * before its store change opens, so no change stays open during a network wait. The first failure
 * or stop ends the run, and notes committed before it stay.
 */
#include "evernote/io/EvernoteImportJob.h"

#include "evernote/bodies/NoteDownloadReader.h"
#include "evernote/bodies/PictureFetch.h"
#include "evernote/client/RateLimitWait.h"

#include "platform/core/Clock.h"
#include "store/ports/NoteServiceStore.h"
#include "store/StoreChange.h"
#include "toolkit/text/FunctionText.h"

namespace EvernoteImport {

namespace {

constexpr int kPageSize = 256;

// Pictures of one note; a stop asked for between pictures keeps none.
NoteDownload::FetchedPictures fetchPictures(NoteServiceClient& client, const std::string& guid,
                                            const QStringList& hashes, const OneWayProgress& progress,
                                            const FunctionText& text)
{
    const auto stopTest = [&progress] { return progress.stopRequested(); };
    return NoteDownload::fetchPictures(client, text, guid, hashes, QStringLiteral("import picture"), stopTest,
                                       stopTest);
}

// Takes the result by value and alters just the ending and the text, so the count of notes already
// imported is kept.
OneWayResult failed(OneWayResult result, const QString& title, const QString& why)
{
    result.ending = OneWayEnding::Failed;
    result.errorText = QStringLiteral("\"%1\": %2").arg(title, why);
    qInfo("Import: %s", qPrintable(result.errorText));
    return result;
}

// A call's failure that ends the import: a refused sign-in says so; any
// other names whether the connection or the answer failed.
OneWayResult failedOn(OneWayResult result, const QString& title, const ServiceError& e)
{
    // failed sets the ending to Failed first; a refused sign-in then overwrites that and keeps the
    // error text.
    result = failed(result, title, e.describe());
    if (e.refusesSignIn())
        result.ending = OneWayEnding::SignInFailed;
    else
        result.answered = !e.unreachable();
    return result;
}

} // namespace

Listing listAllNotes(NoteServiceClient& client, const std::function<bool()>& abortTest)
{
    Listing listing;
    edam::NoteFilter filter;
    filter.__set_order(int32_t(edam::NoteSortOrder::UPDATED));
    filter.__set_words("updated:19900101");
    filter.__set_inactive(false);
    // What the list shows; a note's largest resource is named only when it has one.
    edam::NotesMetadataResultSpec wanted;
    wanted.__set_includeTitle(true);
    wanted.__set_includeCreated(true);
    wanted.__set_includeUpdated(true);
    wanted.__set_includeLargestResourceMime(true);
    wanted.__set_includeLargestResourceSize(true);
    for (;;) {
        // The offset is the number of notes received, not pages times page size, so a short page
        // leaves no gap. With 300 notes and full pages the offsets are 0, 256 and 300, and the
        // empty page at 300 ends the loop.
        const int offset = int(listing.notes.size());
        const ServiceResult<edam::NotesMetadataList> page =
            callWaitingOutRateLimit(QStringLiteral("import listing"), abortTest,
                                    [&] { return client.findNotesMetadata(filter, offset, kPageSize, wanted); });
        if (!page.ok()) {
            // Drops the pages already read, so a caller gets the whole list or none of it, never a
            // part that looks complete.
            listing.notes.clear();
            listing.error = page.error;
            return listing;
        }
        if (page.value.notes.empty())
            break;
        for (const edam::NoteMetadata& n : page.value.notes) {
            EvernoteImportList::Note note;
            note.guid = QString::fromStdString(n.guid);
            note.title = QString::fromStdString(n.title);
            note.created = n.created;
            note.updated = n.updated;
            note.active = true;   // the filter asks for notes outside the trash only
            note.hasResources = n.__isset.largestResourceMime || n.__isset.largestResourceSize;
            listing.notes.push_back(std::move(note));
        }
    }
    listing.ok = true;
    return listing;
}

OneWayResult importNotes(NoteServiceStore& store, NoteServiceClient& client,
                         const std::vector<EvernoteImportList::Note>& ticked, OneWayProgress& progress,
                         const FunctionText& text, const FunctionDates& dates)
{
    OneWayResult result;
    progress.addTotal(int(ticked.size()));
    const auto abortTest = [&progress] { return progress.stopRequested(); };
    client.setAbortTest(abortTest);
    for (const EvernoteImportList::Note& listed : ticked) {
        if (progress.stopRequested()) {
            result.ending = OneWayEnding::Stopped;
            return result;
        }
        progress.beginItem();
        const std::string guid = listed.guid.toStdString();
        const ServiceResult<std::string> content = callWaitingOutRateLimit(
            QStringLiteral("import content"), abortTest, [&] { return client.getNoteContent(guid); });
        if (!content.ok()) {
            // Tested before the failure is reported, because a stop during the call or its
            // rate-limit wait also comes back as an error.
            if (content.error.aborted || progress.stopRequested()) {
                result.ending = OneWayEnding::Stopped;
                return result;
            }
            progress.setUploadError(1);
            return failedOn(result, listed.title, content.error);
        }
        // The parse drives the rest of the note: its hashes say which pictures to fetch, its
        // attachInfo where they sit in the text, and hasTodo sets the checkbox bit.
        const MarkupReadResult parsed = NoteDownload::readNoteContent(text, QString::fromStdString(content.value));
        if (!parsed.ok) {
            progress.setUploadError(1);
            return failed(result, listed.title, QStringLiteral("unreadable note content"));
        }
        const NoteDownload::FetchedPictures pictures = fetchPictures(client, guid, parsed.hashes, progress, text);
        // A stop is recognised in three forms: reported by the fetch, carried as an aborted error,
        // or asked for while a picture was failing. The plain failure branch must come after it.
        if (pictures.stopped || (pictures.failed && (pictures.error.aborted || progress.stopRequested()))) {
            result.ending = OneWayEnding::Stopped;
            return result;
        }
        if (pictures.failed) {
            progress.setUploadError(1);
            return failedOn(result, listed.title, pictures.error);
        }

        // Built from the listing and not fetched again, so it carries just the guid, title and
        // creation time. The text comes from parsed.
        edam::Note service;
        service.__set_guid(guid);
        service.__set_title(listed.title.toStdString());
        service.__set_created(listed.created);
        Data_Note local;
        NoteDownload::applyNoteFields(local, service, parsed, true, dates, Clock::now());
        // Set after applyNoteFields so that these values stand whatever it wrote. Folder 0 is the
        // place for notes without a folder.
        local.setFolderidx(0);
        // Joins the two sources of bits: a note with a to-do and pictures gets both, and a plain
        // note gets 0.
        local.setHtml((parsed.hasTodo ? NoteDownload::CheckboxBit : 0) | pictures.html);

        // Declared outside the block so that the change object is gone before the cleanup below
        // runs.
        bool ok = false;
        {
            StoreChange change = store.change("import_note");
            std::optional<Data_Note> stored;
            // When the change did not start, nothing is inserted and stored stays empty, which
            // makes ok false below.
            if (change.started())
                stored = store.insertNoteWithNoteData(local, parsed.text, parsed.text);
            ok = stored.has_value();
            if (ok && pictures.html) {
                // The columns are written after the insert because they need the new note's idx.
                // The media positions and text length both come from the same parse, so they must
                // be kept in step.
                const auto columns = NoteDownload::columnsFor(
                    pictures.stored, NoteDownload::mediaPositions(parsed.attachInfo), int(parsed.text.size()));
                ok = NoteDownload::writeAttachColumns(store, stored->idx(), pictures.html, columns, false);
            }
            // The commit is reached only when the note and its picture columns were both written.
            ok = ok && change.commit();
        }
        if (!ok) {
            // The picture files were fetched before the store change and are not part of it, so
            // they must be removed by path or they would stay on disk with no note using them.
            NoteDownload::removeFiles(pictures.paths);
            progress.setUploadError(1);
            return failed(result, listed.title, QStringLiteral("the note could not be stored"));
        }
        ++result.done;
    }
    return result;
}

} // namespace EvernoteImport
