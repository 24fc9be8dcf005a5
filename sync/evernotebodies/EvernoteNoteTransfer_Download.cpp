// The download half of EvernoteNoteTransfer.

#include "sync/evernotebodies/EvernoteNoteTransfer.h"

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

namespace {

using NoteDownload::StoredPicture;

void removeAll(const QStringList& paths)
{
    for (const QString& p : paths)
        QFile::remove(p);
}

// The file itself is the test of a save: it must exist and hold at least one byte.
bool writtenWhole(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.size() > 0;
}

// The note's attachment columns written as a download leaves them; false
// when a write failed.
bool writeColumns(int idx, int html, const NoteDownload::AttachColumns& c)
{
    // A column is written only when its bit is set in html. The first refused write ends the
    // sequence, and the columns already written are undone by the caller's uncommitted store
    // change.
    if ((html & NoteDownload::PhotoBit) && !gDBAccess->updateNoteAttachWithImageArray(c.images, idx, true))
        return false;
    if ((html & NoteDownload::DrawingBit) && !gDBAccess->updateNoteAttachWithDrawArray(c.draws, idx, true))
        return false;
    if ((html & NoteDownload::MapBit) && !gDBAccess->updateNoteAttachWithMapInfo(c.map, idx, true))
        return false;
    // An empty attachinfo counts as success and leaves the stored value as it is.
    return c.attachinfo.isEmpty() || gDBAccess->updateNoteAttachInfo(c.attachinfo, idx, true);
}

// The old pictures' columns emptied, for a rewrite whose new pictures do not
// name them again.
bool clearPictureColumns(int idx, int html)
{
    // The counterpart of writeColumns: a column whose bit is set is about to be overwritten, so
    // only the others are emptied. With only PhotoBit set, the drawing and map columns are cleared
    // and the image column is left to writeColumns.
    if (!(html & NoteDownload::PhotoBit) && !gDBAccess->updateNoteAttachWithImageArray({}, idx, true))
        return false;
    if (!(html & NoteDownload::DrawingBit) && !gDBAccess->updateNoteAttachWithDrawArray({}, idx, true))
        return false;
    return (html & NoteDownload::MapBit) || gDBAccess->updateNoteAttachWithMapInfo(QString(), idx, true);
}

} // namespace

// Fetches the pictures by hash, in the order of hashes, and saves each as a file. It is all or
// nothing: after one failure the files saved so far are removed and the result carries only the
// error. A hash that gives no data, another image type or an empty body is skipped and is not a
// failure.
EvernoteNoteTransfer::Fetched EvernoteNoteTransfer::fetchPictures(const edam::Note& note, const QStringList& hashes,
                                                                   const QString& label)
{
    Fetched out;
    const int width = FunctionAppearance::getDefaultImageWidth();
    const double quality = FunctionAppearance::getDefaultImageQuality();
    for (int i = 0; i < hashes.size(); ++i) {
        const QByteArray hash = text_.getHashData(hashes.at(i));
        if (hash.isEmpty())
            continue;
        ServiceResult<edam::Resource> result = callWaitingOutRateLimit(label, abortTest(), [&] {
            return client_.getResourceByHash(note.guid, hash.toStdString(), true, false, false);
        });
        if (!result.ok()) {
            out.failed = true;
            out.error = result.error;
            break;
        }
        const QString mime = QString::fromStdString(result.value.mime).toLower();
        const bool jpeg = mime == QLatin1String("image/jpeg");
        if (!jpeg && mime != QLatin1String("image/png") && mime != QLatin1String("image/gif"))
            continue;
        if (!result.value.__isset.data || result.value.data.body.empty())
            continue;
        const QByteArray data = QByteArray::fromStdString(result.value.data.body);
        // Drops the service's copy of the bytes before the image work, so that a large picture is
        // not held twice.
        result = {};

        // The kind is read from the picture's Exif user comment and decides its folder, its file
        // name prefix and its html bit.
        StoredPicture picture = NoteDownload::classify(text_.getImageExifUserComment(data));
        // The index in hashes, not in stored: when the second of three pictures is skipped, the
        // other two keep elements 0 and 2 and so still match their media positions in the content.
        picture.element = i;
        const QString folder = DataHome::quiloFolder() + QLatin1Char('/') + NoteDownload::folderName(picture.kind);
        QDir().mkpath(folder);
        picture.fileName = NoteDownload::freePictureName(folder, NoteDownload::filePrefix(picture.kind),
                                                          qint64(Clock::now()));
        const QString path = folder + QLatin1Char('/') + picture.fileName;
        text_.saveImage(data, path, !jpeg, width, quality);
        if (!writtenWhole(path)) {
            // This path is not in out.paths yet, so the cleanup below would miss an empty file
            // left here.
            QFile::remove(path);
            out.failed = true;
            out.error = ServiceError::other(QStringLiteral("picture not written: %1").arg(path));
            break;
        }
        out.paths.append(path);
        out.html |= NoteDownload::htmlBit(picture.kind);
        out.stored.append(picture);
    }
    if (out.failed) {
        removeAll(out.paths);
        out.paths.clear();
        out.stored.clear();
        out.html = 0;
    }
    return out;
}

// Stores a service note as a new local one. Parsing and fetching come first, so no store change is
// open during service calls. The row, its attachment columns and the caller's inside step then
// share one change: if any of them fails, none is kept.
std::optional<Data_Note> EvernoteNoteTransfer::downloadNote(const edam::Note& note, int folderIdx,
                                                            const std::function<bool(const Data_Note&)>& inside)
{
    const QString title = QString::fromStdString(note.title);
    const MarkupReadResult parsed = NoteDownload::readNoteContent(text_, QString::fromStdString(note.content));
    if (!parsed.ok) {
        fileError(103, -1, 103, QStringLiteral("unreadable note content"), title);
        return std::nullopt;
    }
    const Fetched fetched = fetchPictures(note, parsed.hashes, QStringLiteral("downloadNote"));
    if (fetched.failed) {
        fileError(103, -1, fetched.error.errorCode, fetched.error.describe(), title);
        // Unlike unreadable content above, a failed fetch also holds the update count.
        holdUpdateCount();
        return std::nullopt;
    }

    Data_Note local;
    NoteDownload::applyNoteFields(local, note, parsed, true, dates_, Clock::now());
    local.setFolderidx(folderIdx);
    // The picture bits come from what was really saved, not from what the content names, so a
    // skipped picture sets no bit.
    local.setHtml((parsed.hasTodo ? NoteDownload::CheckboxBit : 0) | fetched.html);

    std::optional<Data_Note> stored;
    {
        // When the change cannot start, stored stays empty and the steps below fall through to the
        // failure path.
        StoreChange change(*gDBAccess, "download_note");
        if (change.started())
            stored = gDBAccess->insertNoteWithNoteDataForSync(local, parsed.text, parsed.text);
        bool ok = stored.has_value();
        if (ok && fetched.html) {
            // The columns are written under the new row's idx, so the insert has to come first.
            const auto columns = NoteDownload::columnsFor(fetched.stored, NoteDownload::mediaPositions(parsed.attachInfo),
                                                          int(parsed.text.size()));
            ok = writeColumns(stored->idx(), fetched.html, columns);
        }
        if (ok && inside)
            ok = inside(*stored);
        // Not committed, the change rolls back as it goes.
        if (!ok || !change.commit())
            stored.reset();
    }
    if (!stored) {
        // Rolling back the store does not touch the disk, so the picture files are removed by
        // hand.
        removeAll(fetched.paths);
        fileError(103, -1, 103, QStringLiteral("the note could not be stored"), title);
        return std::nullopt;
    }
    // Read again because the columns were written after stored was returned.
    return gDBAccess->getNoteWithIdx(stored->idx());
}

// Brings an existing local note up to the service's version, or inserts it when noteIdx has no
// row. Pictures are fetched only when they seem to differ from the local ones. Old files are
// deleted last, so a failure at any earlier step leaves the old note with its pictures.
std::optional<Data_Note> EvernoteNoteTransfer::download2Note(int noteIdx, const edam::Note& note)
{
    const QString title = QString::fromStdString(note.title);
    const MarkupReadResult parsed = NoteDownload::readNoteContent(text_, QString::fromStdString(note.content));
    if (!parsed.ok) {
        fileError(104, noteIdx, 104, QStringLiteral("unreadable note content"), title);
        return std::nullopt;
    }
    // Stays 0 when the account has no row for the note's notebook.
    int folder = 0;
    if (const auto row = gDBAccess->getFolderFromSyncDBByServerFolderIdx(QString::fromStdString(note.notebookGuid),
                                                                         engine_.syncuserinfo))
        folder = row->localfolderid();

    // Content naming no media keeps the local pictures and the bits that
    // show them.
    const std::vector<edam::Resource> noResources;
    // A reference, to avoid copying the resources; noResources must therefore live as long as it
    // does.
    const std::vector<edam::Resource>& resources = note.__isset.resources ? note.resources : noResources;
    bool anew = false;
    if (!parsed.hashes.isEmpty()) {
        // A differing count settles it without comparing resources: three hashes against two
        // resources means a new fetch.
        anew = qsizetype(resources.size()) != parsed.hashes.size() || checkModifiedResource(noteIdx, &resources);
        // The resources match, but the local note has no attach info although the content does, so
        // there is nothing to rebuild positions from and the pictures are fetched after all.
        if (!anew && gDBAccess->getNoteAttachInfo(noteIdx).isEmpty() && !parsed.attachInfo.isEmpty())
            anew = true;
    }
    Fetched fetched;
    if (anew) {
        fetched = fetchPictures(note, parsed.hashes, QStringLiteral("download2Note"));
        if (fetched.failed) {
            fileError(104, noteIdx, fetched.error.errorCode, fetched.error.describe(), title);
            holdUpdateCount();
            return std::nullopt;
        }
    }

    const std::optional<Data_Note> existing = gDBAccess->getNoteWithIdx(noteIdx);
    // Gathered before the columns are rewritten, while they still name the old files.
    const QStringList oldFiles = anew && existing ? gDBAccess->attachmentFilesOfNote(noteIdx, true) : QStringList();
    const QString oldAttachinfo = existing ? gDBAccess->getNoteAttachInfo(noteIdx) : QString();
    // Starting from the stored row keeps the fields that the steps below do not set.
    Data_Note local = existing ? *existing : Data_Note();
    const int todo = parsed.hasTodo ? NoteDownload::CheckboxBit : 0;
    // Kept pictures keep their bits, but the checkbox bit is taken from the new content: an old
    // PhotoBit and CheckboxBit with no to-do in the new text leaves PhotoBit alone.
    const int pictureBits = anew ? fetched.html : (existing ? existing->html() & ~NoteDownload::CheckboxBit : 0);
    NoteDownload::applyNoteFields(local, note, parsed, !existing, dates_, Clock::now());
    local.setFolderidx(folder);
    local.setHtml(todo | pictureBits);

    bool ok = false;
    {
        StoreChange change(*gDBAccess, "download2_note");
        if (change.started()) {
            if (existing) {
                ok = gDBAccess->updateNoteWithNoteDataAndText(local, parsed.text, parsed.text, true);
            } else if (auto stored = gDBAccess->insertNoteWithNoteDataForSync(local, parsed.text, parsed.text)) {
                // The column writes and the final read go by local's idx, so it must take that of
                // the inserted row.
                local.setIdx(stored->idx());
                ok = true;
            }
        }
        const QList<int> positions = NoteDownload::mediaPositions(parsed.attachInfo);
        if (ok && anew) {
            const auto columns = NoteDownload::columnsFor(fetched.stored, positions, int(parsed.text.size()));
            // A new row has no old columns to clear. When every picture was skipped, stored is
            // empty: the old columns are cleared and nothing is written in their place.
            ok = (!existing || clearPictureColumns(local.idx(), fetched.html))
                && (fetched.stored.isEmpty() || writeColumns(local.idx(), fetched.html, columns));
        } else if (ok && pictureBits && !positions.isEmpty()) {
            // The pictures stay, but the new text may have moved them, so the old attach info is
            // rebuilt with the new positions. An empty result leaves the column alone.
            const QString info = NoteDownload::rebuildAttachInfo(oldAttachinfo, positions);
            ok = info.isEmpty() || gDBAccess->updateNoteAttachInfo(info, local.idx(), true);
        }
        ok = ok && change.commit();
    }
    if (!ok) {
        // Only the new files go; the old ones are still named by the rolled-back row.
        removeAll(fetched.paths);
        fileError(104, noteIdx, 104, QStringLiteral("the note could not be stored"), title);
        return std::nullopt;
    }
    // The new pictures are stored: only now do the old ones go.
    for (const QString& path : oldFiles)
        if (!fetched.paths.contains(path))
            QFile::remove(path);
    return gDBAccess->getNoteWithIdx(local.idx());
}
