/*
 * Sends local notes to the service as new notes, one at a time. exportNotes first finds the
 * default notebook, since each note is built with its guid, then loads, builds, size-checks and
 * sends the notes in list order. A failure is sorted in a fixed order: a stop, a refusal of this
 * note alone, the quota, then anything else; only the refusal lets the loop go on. The result is
 * passed by value through the ending helpers, so the count and refused titles gathered so far
 * survive an early end.
 */
#include "evernote/io/EvernoteExportJob.h"

#include "evernote/bodies/NoteUploadBuilder.h"
#include "evernote/client/AccountSizeLimits.h"
#include "evernote/client/RateLimitWait.h"
#include "evernote/client/ServiceLimits.h"

#include "store/ports/NoteServiceStore.h"
#include "toolkit/text/FunctionText.h"

namespace EvernoteExport {

namespace {

// Starts from the folders pictureFolders gives and adds the note's four attachment columns, which
// buildBody needs to find the pictures.
NoteUpload::PictureSource columnsOf(const NoteServiceStore& store, int noteIdx)
{
    NoteUpload::PictureSource src = NoteUpload::pictureFolders();
    src.image = store.getNoteAttachImage(noteIdx);
    src.draw = store.getNoteAttachDraw(noteIdx);
    src.map = store.getNoteAttachMap(noteIdx);
    src.attachinfo = store.getNoteAttachInfo(noteIdx);
    return src;
}

// Falls back from the creation date to the registration date, then to 0. The rows hold seconds and
// the service takes milliseconds: 1.5 becomes 1500.
int64_t createdMs(const Data_Note& note)
{
    const double seconds = note.createdate().value_or(note.regdate().value_or(0));
    return int64_t(seconds * 1000);
}

OneWayResult ending(OneWayResult result, OneWayEnding e, const QString& detail = {})
{
    result.ending = e;
    result.errorText = detail;
    if (!detail.isEmpty())
        qInfo("Export: %s", qPrintable(detail));
    return result;
}

// A call's failure that ends the export: a refused sign-in says so; any
// other names whether the connection or the answer failed.
OneWayResult failedOn(OneWayResult result, const ServiceError& e, const QString& detail)
{
    // A refused sign-in returns before answered is set, so that field says something only for a
    // Failed ending.
    if (e.refusesSignIn())
        return ending(result, OneWayEnding::SignInFailed, detail);
    result.answered = !e.unreachable();
    return ending(result, OneWayEnding::Failed, detail);
}

// A refusal of this one note (its title, content or size): the notes after
// it may still be taken. A refused sign-in or the month's quota refuses them all.
// A rate limit without a wait to wait out skips the note, which is named with
// the refused ones so that the user knows it did not go.
bool refusesThisNoteOnly(const ServiceError& e)
{
    // A system error is decided here alone: a rate limit without a duration gives true, while a
    // system quota error gives false and reaches the caller's quota branch.
    if (e.kind == ServiceError::Kind::System)
        return e.errorCode == ServiceErrorCode::RateLimitReached && !e.rateLimitDuration;
    return e.kind == ServiceError::Kind::User && e.errorCode != ServiceErrorCode::QuotaReached && !e.refusesSignIn();
}

} // namespace

QString exportTitle(const FunctionText& text, const QString& title)
{
    // Emptiness is tested after cleaning and fitting, so a title made up wholly of removed
    // characters also becomes "no title".
    const QString cleaned = ServiceLimits::noteTitle(text.cleanupString(title));
    return cleaned.isEmpty() ? QStringLiteral("no title") : cleaned;
}

QString withBreakBeforePictures(const QString& markup)
{
    QString out = markup;
    // Matches this exact text, so the break depends on the body builder writing a picture's div
    // and en-media tag with nothing between them.
    out.replace(QStringLiteral("<div><en-media "), QStringLiteral("<br/><div><en-media "));
    return out;
}

edam::Note buildNote(const NoteServiceStore& store, const Data_Note& local, const QString& noteText,
                     const std::string& notebookGuid, const FunctionText& text)
{
    // The checkbox bit alone means no pictures, so the attachment columns are not read. Any other
    // bit, with or without the checkbox bit, reads them.
    const bool withPictures = local.html() != 0 && local.html() != NoteUpload::CheckboxBit;
    const NoteUpload::UploadBody body = NoteUpload::buildBody(
        noteText, local.html(), withPictures ? columnsOf(store, local.idx()) : NoteUpload::pictureFolders());
    edam::Note note;
    note.__set_title(exportTitle(text, local.title()).toStdString());
    note.__set_notebookGuid(notebookGuid);
    note.__set_created(createdMs(local));
    note.__set_content(
        NoteUpload::buildContent(withBreakBeforePictures(body.markup), text.getNoteInfoStr(local, 1)).toStdString());
    // Without pictures the setter is not called, so the resources field stays unset instead of
    // being sent as an empty list.
    if (withPictures && !body.pictures.isEmpty()) {
        std::vector<edam::Resource> resources;
        for (const NoteUpload::UploadPicture& p : body.pictures)
            resources.push_back(NoteUpload::toResource(p));
        note.__set_resources(resources);
    }
    return note;
}

std::string defaultNotebookGuid(const std::vector<edam::Notebook>& notebooks)
{
    // Both fields are optional in the service's type, so their set flags are tested before the
    // values are trusted. The first match wins.
    for (const edam::Notebook& nb : notebooks)
        if (nb.__isset.guid && !nb.guid.empty() && nb.__isset.defaultNotebook && nb.defaultNotebook)
            return nb.guid;
    return {};
}

OneWayResult exportNotes(NoteServiceStore& store, NoteServiceClient& client, const std::vector<int>& noteIdx,
                         OneWayProgress& progress, const FunctionText& text)
{
    OneWayResult result;
    // Holds progress by reference, so progress must outlive every call the client makes with this
    // test.
    const auto abortTest = [&progress] { return progress.stopRequested(); };
    client.setAbortTest(abortTest);

    const ServiceResult<std::vector<edam::Notebook>> notebooks = callWaitingOutRateLimit(
        QStringLiteral("export notebooks"), abortTest, [&] { return client.listNotebooks(); });
    if (!notebooks.ok()) {
        // A stop can surface as a failed call, so it is tested first; otherwise the user's own
        // stop would be reported as an error.
        if (notebooks.error.aborted || progress.stopRequested())
            return ending(result, OneWayEnding::Stopped);
        progress.setUploadError(kFailed);
        return failedOn(result, notebooks.error, notebooks.error.describe());
    }
    const std::string notebook = defaultNotebookGuid(notebooks.value);
    if (notebook.empty()) {
        progress.setUploadError(kFailed);
        return ending(result, OneWayEnding::NoDefaultNotebook, QStringLiteral("no default notebook"));
    }

    progress.addTotal(int(noteIdx.size()));
    AccountSizeLimits limits(client, abortTest);
    for (int idx : noteIdx) {
        if (progress.stopRequested())
            return ending(result, OneWayEnding::Stopped);
        // Counted before the lookup, so a note deleted meanwhile still moves the progress on,
        // though it adds nothing to done.
        progress.beginItem();
        const std::optional<Data_Note> local = store.getNoteWithIdx(idx);
        if (!local)
            continue;   // deleted since it was listed
        const edam::Note note = buildNote(store, *local, store.getNoteTextByIdx(idx), notebook, text);
        ServiceResult<edam::Note> created;
        // A size refusal is stored as if the service had answered with it: ok() turns false,
        // createNote is skipped, and the refusal takes the same path below as a real one.
        created.error = ServiceLimits::sizeRefusal(note, limits.get());   // the service would refuse it
        if (created.ok())
            created = callWaitingOutRateLimit(
                QStringLiteral("export createNote"), abortTest, [&] { return client.createNote(note); });
        if (created.ok()) {
            ++result.done;
            continue;
        }
        const ServiceError& e = created.error;
        if (e.aborted || progress.stopRequested())
            return ending(result, OneWayEnding::Stopped);
        const QString detail = QStringLiteral("\"%1\": %2").arg(local->title(), e.describe());
        if (refusesThisNoteOnly(e)) {
            qInfo("Export: refused %s", qPrintable(detail));
            // Names the title as sent, which may be cleaned or cut, while the log line above uses
            // the local title.
            result.refusedTitles << QString::fromStdString(note.title);
            continue;
        }
        // The quota can arrive as either a user or a system error, so both kinds are accepted
        // here.
        if ((e.kind == ServiceError::Kind::User || e.kind == ServiceError::Kind::System)
            && e.errorCode == ServiceErrorCode::QuotaReached) {
            progress.setUploadError(kQuotaReached);
            return ending(result, OneWayEnding::QuotaReached, detail);
        }
        progress.setUploadError(kFailed);
        return failedOn(result, e, detail);
    }
    return result;
}

} // namespace EvernoteExport
