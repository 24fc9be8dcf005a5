/*
 * Copies notes from the Evernote service into the local store, one way. listAllNotes pages through
 * the account for the user to choose from, and importNotes then takes the ticked notes one at a
 * time: content, parsing, pictures written to disk, and last the database row with its attachment
 * columns. Service calls wait out rate limits and share one stop test. A note counts as done only
 * after its commit; the first failure or a stop ends the run, and notes committed before it stay.
 */
#include "sync/evernoteio/EvernoteImportJob.h"

#include "sync/evernotebodies/NoteDownloadReader.h"
#include "sync/evernoteclient/RateLimitWait.h"

#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "store/DBAccess.h"
#include "store/StoreChange.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/text/FunctionText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace EvernoteImport {

namespace {

constexpr int kPageSize = 256;

using NoteDownload::StoredPicture;

// What fetchPictures hands back. stored and paths match entry for entry, and html gathers the kind
// bits of the same pictures. When failed or stopped is set, all three have been emptied and no
// file is left for the caller to remove.
struct Pictures {
    QList<StoredPicture> stored;
    QStringList paths;   // written files, removed when the note is not stored
    int html = 0;
    bool failed = false;
    bool stopped = false;
    ServiceError error;
};

void removeAll(const QStringList& paths)
{
    for (const QString& p : paths)
        QFile::remove(p);
}

// All or nothing for one note: a stop, a service error or an unwritable file ends the loop, and
// the files written so far are deleted. Resources that are not JPEG, PNG or GIF, or that carry no
// data, are skipped without failing the note.
Pictures fetchPictures(NoteServiceClient& client, const std::string& guid, const QStringList& hashes,
                       const OneWayProgress& progress, const FunctionText& text)
{
    Pictures out;
    const auto abortTest = [&progress] { return progress.stopRequested(); };
    const int width = FunctionAppearance::getDefaultImageWidth();
    const double quality = FunctionAppearance::getDefaultImageQuality();
    for (int i = 0; i < hashes.size(); ++i) {
        if (progress.stopRequested()) {
            out.stopped = true;
            break;
        }
        const QByteArray hash = text.getHashData(hashes.at(i));
        if (hash.isEmpty())
            continue;
        ServiceResult<edam::Resource> result = callWaitingOutRateLimit(
            QStringLiteral("import picture"), abortTest,
            [&] { return client.getResourceByHash(guid, hash.toStdString(), true, false, false); });
        if (!result.ok()) {
            out.failed = true;
            out.error = result.error;
            break;
        }
        // Lower case first, so that "image/JPEG" is recognised as well.
        const QString mime = QString::fromStdString(result.value.mime).toLower();
        const bool jpeg = mime == QLatin1String("image/jpeg");
        if (!jpeg && mime != QLatin1String("image/png") && mime != QLatin1String("image/gif"))
            continue;
        if (!result.value.__isset.data || result.value.data.body.empty())
            continue;
        const QByteArray data = QByteArray::fromStdString(result.value.data.body);

        StoredPicture picture = NoteDownload::classify(text.getImageExifUserComment(data));
        // The index counts hashes, not pictures kept, so a skipped one leaves a gap. With three
        // hashes and a PDF in the middle, the stored elements are 0 and 2, and the last picture
        // still refers to its own place in the note.
        picture.element = i;
        const QString folder = DataHome::quiloFolder() + QLatin1Char('/') + NoteDownload::folderName(picture.kind);
        QDir().mkpath(folder);
        picture.fileName = NoteDownload::freePictureName(folder, NoteDownload::filePrefix(picture.kind),
                                                          qint64(Clock::now()));
        const QString path = folder + QLatin1Char('/') + picture.fileName;
        text.saveImage(data, path, !jpeg, width, quality);
        // The file on disk decides whether the save worked: missing or zero bytes long is a
        // failure. The path joins out.paths only after this test, so the leftover has to be
        // removed right here; the cleanup after the loop would not know it.
        const QFileInfo written(path);
        if (!written.exists() || written.size() == 0) {
            QFile::remove(path);
            out.failed = true;
            out.error = ServiceError::other(QStringLiteral("picture not written: %1").arg(path));
            break;
        }
        out.paths.append(path);
        out.html |= NoteDownload::htmlBit(picture.kind);
        out.stored.append(picture);
    }
    if (out.failed || out.stopped) {
        removeAll(out.paths);
        out.paths.clear();
        out.stored.clear();
        out.html = 0;
    }
    return out;
}

// Writes only the columns whose kind bit is set in html and stops at the first update that fails.
// An empty attachinfo needs no write and counts as success. It runs inside the caller's
// StoreChange, which is not committed when this returns false.
bool writeColumns(int idx, int html, const NoteDownload::AttachColumns& c)
{
    if ((html & NoteDownload::PhotoBit) && !gDBAccess->updateNoteAttachWithImageArray(c.images, idx, false))
        return false;
    if ((html & NoteDownload::DrawingBit) && !gDBAccess->updateNoteAttachWithDrawArray(c.draws, idx, false))
        return false;
    if ((html & NoteDownload::MapBit) && !gDBAccess->updateNoteAttachWithMapInfo(c.map, idx, false))
        return false;
    return c.attachinfo.isEmpty() || gDBAccess->updateNoteAttachInfo(c.attachinfo, idx, false);
}

// Takes the result by value, so the count of notes already done survives into the failed answer.
OneWayResult failed(OneWayResult result, const QString& title, const QString& why)
{
    result.ending = OneWayEnding::Failed;
    result.errorText = QStringLiteral("\"%1\": %2").arg(title, why);
    qInfo("Import: %s", qPrintable(result.errorText));
    return result;
}

} // namespace

// Returns the whole listing or none of it: an error on a later page drops the pages already read,
// so a partial list is never taken for a full account.
Listing listAllNotes(NoteServiceClient& client, const std::function<bool()>& abortTest)
{
    Listing listing;
    edam::NoteFilter filter;
    filter.__set_order(int32_t(edam::NoteSortOrder::UPDATED));
    // In Evernote's search grammar this matches notes updated on or after 1 January 1990, in
    // effect the whole account.
    filter.__set_words("updated:19900101");
    // Leaves out notes in the trash.
    filter.__set_inactive(false);
    for (;;) {
        // The offset is the number of notes received, not a page number times kPageSize, so a page
        // shorter than asked for skips nothing. With 600 notes and full pages the offsets are 0,
        // 256, 512 and 600.
        const int offset = int(listing.notes.size());
        const ServiceResult<edam::NoteList> page = callWaitingOutRateLimit(
            QStringLiteral("import listing"), abortTest, [&] { return client.findNotes(filter, offset, kPageSize); });
        if (!page.ok()) {
            listing.notes.clear();
            listing.error = page.error;
            return listing;
        }
        // Only an empty page ends the loop; a short one does not, as the service may return fewer
        // notes than requested.
        if (page.value.notes.empty())
            break;
        for (const edam::Note& n : page.value.notes) {
            EvernoteImportList::Note note;
            note.guid = QString::fromStdString(n.guid);
            note.title = QString::fromStdString(n.title);
            note.created = n.created;
            note.updated = n.updated;
            // A note whose active field was not sent counts as active.
            note.active = !n.__isset.active || n.active;
            note.hasResources = n.__isset.resources && !n.resources.empty();
            listing.notes.push_back(std::move(note));
        }
    }
    listing.ok = true;
    return listing;
}

OneWayResult importNotes(NoteServiceClient& client, const std::vector<EvernoteImportList::Note>& ticked,
                         OneWayProgress& progress, const FunctionText& text, const FunctionDates& dates)
{
    OneWayResult result;
    progress.addTotal(int(ticked.size()));
    const auto abortTest = [&progress] { return progress.stopRequested(); };
    // The test refers to progress, so progress must outlive the calls the client makes with it.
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
            // An interrupted call also comes back as an error. Asking for the stop first keeps the
            // user's own stop from being reported as a failed note.
            if (content.error.aborted || progress.stopRequested()) {
                result.ending = OneWayEnding::Stopped;
                return result;
            }
            progress.setUploadError(1);
            return failed(result, listed.title, content.error.describe());
        }
        const MarkupReadResult parsed = NoteDownload::readNoteContent(text, QString::fromStdString(content.value));
        if (!parsed.ok) {
            progress.setUploadError(1);
            return failed(result, listed.title, QStringLiteral("unreadable note content"));
        }
        // Pictures are fetched before the StoreChange opens, so no store change stays open during
        // network calls and rate limit waits.
        const Pictures pictures = fetchPictures(client, guid, parsed.hashes, progress, text);
        if (pictures.stopped || (pictures.failed && (pictures.error.aborted || progress.stopRequested()))) {
            result.ending = OneWayEnding::Stopped;
            return result;
        }
        if (pictures.failed) {
            progress.setUploadError(1);
            return failed(result, listed.title, pictures.error.describe());
        }

        edam::Note service;
        service.__set_guid(guid);
        service.__set_title(listed.title.toStdString());
        service.__set_created(listed.created);
        Data_Note local;
        NoteDownload::applyNoteFields(local, service, parsed, true, dates, Clock::now());
        local.setFolderidx(0);
        // html is a set of bits: a note with a to-do and a photo gets CheckboxBit and PhotoBit
        // together.
        local.setHtml((parsed.hasTodo ? NoteDownload::CheckboxBit : 0) | pictures.html);

        bool ok = false;
        {
            // The block ends the change before the failure path below deletes the picture files.
            StoreChange change(*gDBAccess, "import_note");
            std::optional<Data_Note> stored;
            // If the change did not start, stored stays empty and the note takes the failure path.
            if (change.started())
                stored = gDBAccess->insertNoteWithNoteData(local, parsed.text, parsed.text);
            ok = stored.has_value();
            // The columns come second because they are addressed by the idx that the insert has
            // just given the note.
            if (ok && pictures.html) {
                const auto columns = NoteDownload::columnsFor(
                    pictures.stored, NoteDownload::mediaPositions(parsed.attachInfo), int(parsed.text.size()));
                ok = writeColumns(stored->idx(), pictures.html, columns);
            }
            // The commit is reached only when the insert and the column writes all succeeded.
            ok = ok && change.commit();
        }
        if (!ok) {
            // The files were written before the row existed, so without a stored note nothing
            // would refer to them.
            removeAll(pictures.paths);
            progress.setUploadError(1);
            return failed(result, listed.title, QStringLiteral("the note could not be stored"));
        }
        ++result.done;
    }
    return result;
}

} // namespace EvernoteImport
