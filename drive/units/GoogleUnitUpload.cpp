// Note upload units: a Drive document for a local note (23), its update (22)
// and its removal to the trash (24). The document is built in memory by the
// toolkit's DOCX writer, under the document lock from building until the
// upload ended (the writer marks the note's drawing and map files), or taken
// ready from the engine's documents built ahead when the note is unchanged.

#include "drive/units/GoogleUnitProcess.h"
#include "drive/units/NoteDocumentPrefetch.h"
#include "drive/units/NoteDocumentSource.h"
#include "drive/units/DriveRowBits.h"
#include "drive/units/UploadMark.h"

#include "drive/queries/GoogleUnitQueries.h"
#include "drive/rules/DriveTimeRule.h"
#include "drive/rules/DriveTitleTests.h"
#include "drive/units/SyncRowBookkeeping.h"

#include "drive/units/DriveExportReader.h"

#include "platform/core/DataHome.h"
#include "store/SyncBits.h"
#include "toolkit/text/FunctionText.h"
#include "toolkit/text/PictureOrigin.h"
#include "toolkit/text/ZipArchive.h"

#include <QPointer>

namespace {

constexpr int kMaxUploadRetries = 3;
// Pages of the changes feed read for a trash's time (1000 changes each).
constexpr int kMaxTrashFeedPages = 100;

// One page of the changes feed from change id from (pageToken empty: the
// first), then the next while the feed names one, up to a bound; timed is
// the trashed document with the latest trash time met so far.
void readTrashFeed(DriveClient* service, QObject* context, qint64 from, const DriveFile& timed,
                   const QString& pageToken, int pages, std::function<void(const DriveFile&, const DriveError&)> next)
{
    service->changesList(
        from, pageToken, 1000, context,
        [service, context, from, timed, pageToken, pages, next = std::move(next)](const DriveChangeList& list,
                                                                                  const DriveError& error) {
            if (error)
                return next(DriveFile(), error);
            DriveFile latest = timed;
            for (const DriveChange& change : list.items)
                if (!change.deleted && change.fileId == timed.id && change.file.trashed
                    && change.modificationDate.isValid())
                    latest.modifiedDate = change.modificationDate;
            // The feed goes on in pages; a token the service repeats, or a
            // feed longer than the bound, ends the read with what it told.
            if (!list.nextPageToken.isEmpty() && list.nextPageToken != pageToken && pages + 1 < kMaxTrashFeedPages)
                return readTrashFeed(service, context, from, latest, list.nextPageToken, pages + 1, next);
            next(latest, DriveError::none());
        });
}

// The note's pictures kept here smaller than the document holds them: the
// MD5 of the document's copy -> the file name.
QHash<QString, QString> picturesKeptSmaller(const DocxNoteSource& source)
{
    QHash<QString, QString> out;
    const QString quilo = DataHome::quiloFolder();
    auto add = [&](const QString& folder, const QString& name) {
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
            return;
        const QString cameAs = PictureOrigin::cameAsFile(quilo + QLatin1Char('/') + folder + QLatin1Char('/') + name);
        if (!cameAs.isEmpty())
            out.insert(cameAs, name);
    };
    for (const QString& name : source.image.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        add(QStringLiteral("image"), name);
    for (const QString& name : source.draw.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        add(QStringLiteral("draw"), name);
    if (const QStringList map = source.map.split(QLatin1Char('|')); map.size() >= 4)
        add(QStringLiteral("map"), map.at(3));
    return out;
}

// The document's pictures that kept names: file name -> the document's bytes;
// nothing when the export cannot be read.
std::optional<QHash<QString, QByteArray>> originalsIn(const QByteArray& exported, const QHash<QString, QString>& kept)
{
    QHash<QString, QByteArray> out;
    const DriveExport::ExportPackage package(exported);
    QString why;
    const FunctionText text;
    const std::optional<OdtReadResult> read = DriveExport::readExport(text, package, &why);
    if (!read)
        return std::nullopt;
    for (const QString& path : read->paths) {
        const std::optional<QByteArray> entry = package.entry(path, kMaxDriveDownloadBytes);
        if (!entry || entry->isEmpty())
            continue;
        const auto name = kept.constFind(text.makeMD5(*entry));
        if (name != kept.cend())
            out.insert(*name, *entry);
    }
    return out;
}

// An export read that trying again cannot mend: a refusal of the service
// other than a passing one or a lost sign-in, no export link, an export
// above the download bound.
bool exportRefusedForGood(const DriveError& error)
{
    if (error.domain == kDriveServiceErrorDomain)
        return !error.isRetryable() && !error.isAuthFailure();
    return error.domain == kUrlLoadingErrorDomain && (error.code == kNoDownloadUrlCode || error.code == kTooLargeCode);
}

// The package with the pictures of originals' names holding the document's
// own bytes, marked as the entries they replace are; empty when it cannot be
// rewritten.
QByteArray withOriginals(const QByteArray& docx, const QHash<QString, QByteArray>& originals)
{
    ZipReader in;
    ZipWriter out;
    if (!in.openData(docx) || !out.createInMemory())
        return {};
    out.setLevel(1);
    const FunctionText text;
    for (const QString& name : in.entryNames()) {
        QByteArray bytes;
        if (!in.readEntry(name, &bytes))
            return {};
        if (const auto original = originals.constFind(name); original != originals.cend()) {
            // Marked anew only when the document's copy lacks the marker:
            // one it already carries goes back as the bytes it came as.
            const QString marker = text.getImageExifUserComment(bytes);
            const QByteArray marked = marker.isEmpty() || text.getImageExifUserComment(*original) == marker
                ? QByteArray()
                : text.setExifUserCommentWithImageData(*original, marker);
            bytes = marked.isEmpty() ? *original : marked;
        }
        if (!out.addData(bytes, name))
            return {};
    }
    return out.close() ? out.takeData() : QByteArray();
}

} // namespace

void GoogleUnitProcess::buildDocument(
    const Data_Note& note, const QHash<QString, QByteArray>& originals,
    std::function<void(const QByteArray& document, std::shared_ptr<NoteDocumentLock::Hold>, DriveError, int put)> next)
{
    NoteDocumentLock::acquire(this, [note, originals, next, ahead = documentsAhead,
                                     store = store_](std::shared_ptr<NoteDocumentLock::Hold> hold) mutable {
        // Built ahead from exactly this note (unwritten since, or as read
        // now), or built now.
        std::optional<QByteArray> built = ahead ? ahead->takeUnchanged(note) : std::nullopt;
        if (!built) {
            const DocxNoteSource source = noteDocumentSource(store, note);
            built = ahead ? ahead->take(source) : std::nullopt;
            if (!built)
                built = FunctionText().makeDocxDataByNote(source);
        }
        QByteArray document = *std::move(built);
        qint64 theirs = 0;
        int put = 0;
        if (!originals.isEmpty() && !document.isEmpty()) {
            // Only for pictures still as they came: one redrawn since the
            // export was read goes as it is now.
            const QHash<QString, QString> still = picturesKeptSmaller(noteDocumentSource(store, note));
            QHash<QString, QByteArray> onesStill;
            for (auto it = originals.cbegin(); it != originals.cend(); ++it)
                if (still.value(FunctionText().makeMD5(it.value())) == it.key())
                    onesStill.insert(it.key(), it.value());
            if (!onesStill.isEmpty()) {
                // Not put back: the change still goes, with this device's copies.
                const QByteArray with = withOriginals(document, onesStill);
                if (with.isEmpty()) {
                    put = -1;
                } else {
                    document = with;
                    put = int(onesStill.size());
                    // The document holds those already: the bound is on
                    // what this device puts in.
                    for (const QByteArray& bytes : std::as_const(onesStill))
                        theirs += bytes.size();
                }
            }
        }
        if (document.isEmpty() || document.size() - theirs > kMaxNoteDocumentBytes)
            return next(QByteArray(), nullptr, unitError(UnitError::TooLarge), 0);
        next(document, std::move(hold), DriveError::none(), put);
    });
}

std::optional<Data_Note> GoogleUnitProcess::currentNote(int noteIdx)
{
    // Before the read: any write from here on moves it.
    sentFrom = store_.noteWriteStamp(noteIdx);
    // A package's note stands for the row while nothing wrote to it since.
    if (documentsAhead)
        if (std::optional<Data_Note> note = documentsAhead->unchangedNote(noteIdx))
            return note;
    return store_.getNoteWithIdx(noteIdx);
}

bool GoogleUnitProcess::writeUploadedRow(const DriveFile& file, const Data_Note& note, bool created)
{
    Data_SyncNote& row = *itsSyncnotedb;
    row.setServnoteid(file.id);
    row.setServparentfid(DriveTitles::getParentServFolderId(file));
    row.setServupdate(file.modifiedSeconds());
    row.setLocalupdate(note.regdate().value_or(0));
    if (created) {
        row.setLocalnoteid(note.idx());
        row.setLocalparentfid(note.folderidx());
    }
    row.setBeSUpdated(created ? 0 : originalsBits);
    int bits = 0;
    // Held from the check to the write: no edit falls in between.
    const auto hold = store_.lock();
    if (!sentFrom || store_.noteWriteStamp(note.idx()) != *sentFrom) {
        // Written while it went up (its row marked by that write): what was
        // sent is not the note as it is now.
        bits = SyncBits::Changed;
        const std::optional<Data_SyncNote> now = store_.getNoteFromSyncDBByLocalNoteIdx(note.idx(), syncuserinfo);
        if (now && now->idx() == row.idx() && row.idx() >= 0) {
            bits |= now->beLUpdated() & ~SyncBits::Created;
            row.setLocalparentfid(now->localparentfid());
        }
    }
    row.setBeLUpdated(bits);
    if (row.useridx() < 0)
        row.setUseridx(syncuserinfo.useridx());
    return row.updateToDB(syncuserinfo.syncsite());
}

void GoogleUnitProcess::createServerNote(Done done)
{
    if (!itsSyncnotedb)
        return finish(done, DriveFile(), unitError(UnitError::MissingLocal));
    const std::optional<Data_Note> note = currentNote(itsSyncnotedb->localnoteid());
    if (!note)
        return finish(done, DriveFile(), unitError(UnitError::MissingLocal));
    // Without its folder's Drive id the document would land in the root of
    // the user's Drive, outside every synced folder.
    const QString parent = itsSyncfolderdb ? itsSyncfolderdb->servfolderid() : QString();
    if (parent.isEmpty())
        return finish(done, DriveFile(), unitError(UnitError::MissingLocal));

    buildDocument(*note, {}, [this, done, note = *note, parent](const QByteArray& document,
                                                            std::shared_ptr<NoteDocumentLock::Hold> hold,
                                                            const DriveError& built, int) {
        // A document too large (or not built) comes out the same next time.
        if (built)
            return finish(done, DriveFile(), built);
        GoogleUnitQueries::insertDocument(
            service_, document, note.title(), UploadMark::forNote(note), parent, kNoteUploadMimeType,
            note.regdate().value_or(0), this,
            [this, done, note, hold, parent](const DriveFile& file, const DriveError& error) mutable {
                hold.reset();
                if (!error) {
                    if (!writeUploadedRow(file, note, true))
                        return finish(done, DriveFile(),
                                      unitLocalError(UnitLocalError::StoreWrite, QStringLiteral("note row not stored")));
                    return finish(done, file, DriveError::none());
                }
                if (retryUpload < kMaxUploadRetries) {
                    ++retryUpload;
                    // Sent once only: a document the failed insert left is taken.
                    return findMarkedDocument(parent, note, [this, done, note, error](const std::optional<DriveFile>& found,
                                                                                       const DriveError& unlisted) {
                        // Not known whether the insert reached Drive: not sent
                        // again, the next run finds its document by the mark.
                        if (unlisted)
                            return finish(done, DriveFile(), error);
                        if (!found)
                            return createServerNote(done);
                        if (!writeUploadedRow(*found, note, true))
                            return finish(done, DriveFile(),
                                          unitLocalError(UnitLocalError::StoreWrite, QStringLiteral("note row not stored")));
                        finish(done, *found, DriveError::none());
                    });
                }
                finish(done, DriveFile(), error);
            });
    });
}

void GoogleUnitProcess::findMarkedDocument(const QString& parent, const Data_Note& note,
                                           std::function<void(const std::optional<DriveFile>&, const DriveError&)> next)
{
    GoogleUnitQueries::loadDriveFiles(
        service_, parent, QString(), kDriveDocumentMimeType, this,
        [next = std::move(next), mark = UploadMark::forNote(note)](const DriveFileList& list, const DriveError& error) {
            if (!error) {
                for (const DriveFile& f : list.items) {
                    if (!f.trashed && f.description == mark)
                        return next(f, error);
                }
            }
            next(std::nullopt, error);
        });
}

void GoogleUnitProcess::updateServerNote(Done done)
{
    if (!itsSyncnotedb)
        return finish(done, DriveFile(), unitError(UnitError::MissingLocal));
    GoogleUnitQueries::printFileMetadata(
        service_, itsSyncnotedb->servnoteid(), this, [this, done](const DriveFile& current, const DriveError& fetch) {
            // Only a document that is really gone is -19999; a lost sign-in or
            // a passing failure keeps its own code for the engine.
            if (createUnlessTrashed && (fetch.code == 404 || (!fetch && !current.trashed))) {
                // Gone from the folder, not to the trash: sent anew into it.
                itsSyncnotedb->setServnoteid(QString());
                return createServerNote(done);
            }
            if (fetch)
                return finish(done, DriveFile(), fetch.code == 404 ? unitError(UnitError::NotFound) : fetch);
            if (current.trashed) {
                // Trashed there: the later of the trash and the local change
                // holds, by the trash's own time (not modifiedDate, the last
                // edit or move). A later local change takes the same
                // document back out of the trash (and is sent once it is
                // out); otherwise the local note goes.
                return withTrashTime(current, [this, done, current](const DriveFile& trashed, const DriveError& e) {
                    if (e)
                        return finish(done, DriveFile(), e);
                    if (DriveTimeRule::compareNoteTime(store_, *itsSyncnotedb, trashed) != DriveSide::Local)
                        return dropTrashedNote(done, current);
                    createUnlessTrashed = false;
                    service_->filesUntrash(current.id, this, [this, done](const DriveFile&, const DriveError& untrash) {
                        if (untrash)
                            return finish(done, DriveFile(),
                                          untrash.code == 404 ? unitError(UnitError::NotFound) : untrash);
                        updateServerNote(done);
                    });
                });
            }
            createUnlessTrashed = false;
            const std::optional<Data_Note> note = currentNote(itsSyncnotedb->localnoteid());
            if (!note)
                return finish(done, DriveFile(), unitError(UnitError::MissingLocal));
            // Pictures kept here smaller than the document holds them go
            // back as the document's own copies: read from its export now.
            // Only those the note came down with from this very document are
            // owed words when that fails; the change goes up either way.
            const QHash<QString, QString> kept = picturesKeptSmaller(noteDocumentSource(store_, *note));
            if (kept.isEmpty())
                return sendUpdate(done, *note, {}, 0, false);
            const int held = itsSyncnotedb->beSUpdated();
            const bool ours = held & DriveRowBits::OriginalsHere;
            downloadExport(current, [this, done, note = *note, kept, ours, held](const QByteArray& data,
                                                                                   const DriveError& error) {
                if (error && !exportRefusedForGood(error)) {
                    // Passing, or no answer: the change waits for the next
                    // try, which reads the export again.
                    if (retryUpload < kMaxUploadRetries) {
                        ++retryUpload;
                        return updateServerNote(done);
                    }
                    return finish(done, DriveFile(), error);
                }
                // An export refused for good, or that cannot be read, or
                // lacking some: this device's copies go in their place.
                const std::optional<QHash<QString, QByteArray>> originals =
                    error ? std::nullopt : originalsIn(data, kept);
                if (!originals)
                    return sendUpdate(done, note, {}, ours ? UnitLocalError::OriginalsNotRead : 0, false);
                bool missing = false;
                for (const QString& name : kept)
                    missing = missing || !originals->contains(name);
                const bool tell = ours && missing && !(held & DriveRowBits::MissingTold);
                sendUpdate(done, note, *originals, tell ? UnitLocalError::OriginalsMissing : 0, ours && missing);
            });
        });
}

void GoogleUnitProcess::sendUpdate(Done done, const Data_Note& note, const QHash<QString, QByteArray>& originals,
                                   int notice, bool missing)
{
    buildDocument(note, originals, [this, done, note, notice, missing](const QByteArray& document,
                                                                       std::shared_ptr<NoteDocumentLock::Hold> hold,
                                                                       const DriveError& built, int put) {
        if (built)
            return finish(done, DriveFile(), built);
        // The document holds its own copies from here on only where they
        // went back in.
        originalsBits = put > 0 ? DriveRowBits::OriginalsHere | (missing ? DriveRowBits::MissingTold : 0) : 0;
        const int told = put < 0 ? UnitLocalError::OriginalsNotPut : notice;
        GoogleUnitQueries::updateDocument(
            service_, document, itsSyncnotedb->servnoteid(), itsSyncnotedb->servparentfid(), note.title(),
            QString(), kNoteUploadMimeType, false, note.regdate().value_or(0), this,
            [this, done, note, hold, told](const DriveFile& file, const DriveError& error) mutable {
                hold.reset();
                if (!error) {
                    if (!writeUploadedRow(file, note, false))
                        return finish(done, DriveFile(), unitLocalError(UnitLocalError::StoreWrite,
                                                                        QStringLiteral("note row not stored")));
                    originalsNotice = told;
                    return finish(done, file, DriveError::none());
                }
                if (retryUpload < kMaxUploadRetries) {
                    ++retryUpload;
                    return updateServerNote(done);
                }
                finish(done, DriveFile(), error);
            });
    });
}

void GoogleUnitProcess::withTrashTime(const DriveFile& trashed,
                                      std::function<void(const DriveFile&, const DriveError&)> next)
{
    if (const QDateTime when = trashTimes.value(trashed.id); when.isValid()) {
        DriveFile timed = trashed;
        timed.modifiedDate = when;
        return next(timed, DriveError::none());
    }
    if (trashFeedFrom <= 0)
        return next(trashed, DriveError::none());
    // A trash the run did not see (made while it ran, or a run of full
    // listings, which leave the trash out): the feed since then tells it.
    readTrashFeed(service_, this, trashFeedFrom, trashed, QString(), 0, std::move(next));
}

void GoogleUnitProcess::dropTrashedNote(Done done, const DriveFile& trashed)
{
    const Data_SyncNote& row = *itsSyncnotedb;
    const std::optional<Data_Note> note = store_.getNoteWithIdx(row.localnoteid());
    const bool dropped = note ? deleteLocalNote(store_, row, *note, syncuserinfo)
                              : deleteSyncNoteDB(store_, row, syncuserinfo);
    if (!dropped)
        return finish(done, DriveFile(),
                      unitLocalError(UnitLocalError::StoreWrite, QStringLiteral("deleted note not stored")));
    finish(done, trashed, DriveError::none());
}

void GoogleUnitProcess::deleteServerNote(Done done)
{
    if (!itsSyncnotedb || itsSyncnotedb->servnoteid().isEmpty())
        return finish(done, DriveFile(), unitError(UnitError::MissingLocal));
    // To the trash: the reconciliation reads trashed documents as gone, and
    // the user can still take a note back from there.
    service_->filesTrash(itsSyncnotedb->servnoteid(), this, [this, done](const DriveFile& trashed,
                                                                         const DriveError& error) {
        const bool gone = !error || error.code == 404;
        Data_SyncNote& row = *itsSyncnotedb;
        bool stored = true;
        if (!link) {
            // A refused trash keeps the row, so the next run tries again.
            if (gone)
                stored = SyncRowBookkeeping::deleteSyncNoteDB(store_, row, syncuserinfo);
        } else {
            if (gone && itsSyncfolderdb) {
                row.setServparentfid(itsSyncfolderdb->servfolderid());
                row.setServnoteid(QStringLiteral(""));
                row.setLocalparentfid(itsSyncfolderdb->localfolderid());
            }
            row.setBeSUpdated(0);
            row.setBeLUpdated(0);
            stored = row.updateToDB(syncuserinfo.syncsite());
        }
        if (error && error.code != 404)
            return finish(done, DriveFile(), error);
        if (!stored)
            return finish(done, DriveFile(),
                          unitLocalError(UnitLocalError::StoreWrite, QStringLiteral("note row not stored")));
        finish(done, trashed, DriveError::none());
    });
}
