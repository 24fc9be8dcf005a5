/*
 * Sends notes to Drive one at a time as a chain of callbacks. uploadNext takes the head of
 * transferList_, waits for the document lock, builds the file off thread, lists the root for the
 * title and calls insert. Success, or a note passed over, leads through noteEnded and next back to
 * uploadNext; a failure or a stop leads to finish. The lock and the file belong to the note under
 * way and are released together before the next note is taken. outcomes_ grows in step with
 * notes_, one entry for each note.
 */
#include "drive/oneway/DriveExportJob.h"

#include "drive/rules/DriveQueryStrings.h"
#include "drive/units/GoogleUnitErrors.h"
#include "drive/units/GoogleUnitProcess.h"
#include "drive/units/NoteDocumentLock.h"
#include "drive/units/NoteDocumentSource.h"

#include "toolkit/text/FunctionText.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// Repeats of an insert found not carried out, after the first try (as the
// sync engine's client repeats its other requests).
constexpr int kMaxInsertRepeats = 2;

// The insert and both title listings use this same cleaned title; if they differed, the search
// after a failed insert could miss the note's document.
QString documentTitle(const Data_Note& note)
{
    const FunctionText text;
    return text.cleanupString(text.cleanControlString(note.title()));
}

// Filled by the off-thread work and read by the step that follows it, which share it through a
// pointer.
struct Built {
    QString path;     // empty: no document
    qint64 size = 0;
};

} // namespace

DriveExportJob::DriveExportJob(const DriveStore& store, DriveClient* service, QObject* parent)
    : QObject(parent), store_(store), service_(service), offThread_(OffThread::pool(store))
{
}

// curr_ rises before a note is sent, so the first of 4 notes gives 0.25 while still uploading.
// Notes passed over are not counted: with one of the 4 too large, the value ends at 0.75.
double DriveExportJob::progress() const
{
    return total_ > 0 ? double(curr_) / double(total_) : 0.0;
}

// An empty list reaches finish inside this call, so ended can run before start returns true.
bool DriveExportJob::start(const QList<Data_Note>& notes, Ended ended)
{
    if (running_)
        return false;
    running_ = true;
    ended_ = std::move(ended);
    // transferList_ is used up as notes are done; notes_ stays whole, so that finish can name the
    // notes that were never reached.
    transferList_ = notes;
    notes_ = notes;
    failTransferList_.clear();
    created_.clear();
    outcomes_.clear();
    total_ = int(notes.size());
    curr_ = 0;
    uploadError_ = false;
    abortSync_ = false;
    uploadNext();
    return true;
}

void DriveExportJob::uploadNext()
{
    // Tested before the empty list, so a stop during the last note ends as Stopped even though
    // nothing is left to send.
    if (abortSync_)
        return finish(Ending::Stopped);
    if (transferList_.isEmpty())
        return finish(Ending::Finished);
    const Data_Note note = transferList_.first();
    NoteDocumentLock::acquire(this, [this, note](std::shared_ptr<NoteDocumentLock::Hold> hold) {
        auto built = std::make_shared<Built>();
        // The work gets its own copies of the note and the store and writes only to built, so it
        // touches no member of the job. The second closure carries the lock's hold across the
        // build.
        offThread_(
            this,
            [built, note, store = store_]() mutable {
                FunctionText text;
                ZipWriter zip;
                built->path = text.makeDocxByNote(noteDocumentSource(store, note), zip);
                if (!built->path.isEmpty())
                    built->size = QFileInfo(built->path).size();
            },
            [this, built, note, hold]() mutable {
                // Until hold_ and builtPath_ are set further down, releaseDocument knows nothing
                // of this file. Each early exit must therefore remove the file itself, and do so
                // before it lets the lock go.
                if (abortSync_) {
                    if (!built->path.isEmpty())
                        QFile::remove(built->path);
                    hold.reset();
                    return finish(Ending::Stopped);
                }
                // Unlike a too-large note, this one is not added to failTransferList_. Neither
                // case sets uploadError_, so the export can still end as Finished.
                if (built->path.isEmpty()) {
                    hold.reset();
                    noteEnded(note.title(), Outcome::NotExported);
                    return next();
                }
                // A document of exactly kMaxNoteDocumentBytes is still sent.
                if (built->size > kMaxNoteDocumentBytes) {
                    QFile::remove(built->path);
                    hold.reset();
                    failTransferList_.append(note.title());
                    noteEnded(note.title(), Outcome::NotExported);
                    return next();
                }
                ++curr_;
                if (itemStarted_)
                    itemStarted_();
                // Listed first: a failed insert may have made the document,
                // and only one not there before can be the note's.
                const QString path = built->path;
                // From here the members own the lock and the file, and releaseDocument, called by
                // noteEnded and finish, drops both.
                hold_ = std::move(hold);
                builtPath_ = path;
                listTitle(documentTitle(note), [this, note, path](const std::optional<QStringList>& before) {
                    insert(note, path, before, 0);
                });
            });
    });
}

// attempt is 0 for the first try. before is handed on unchanged to each repeat, so a document made
// by an earlier try still counts as new.
void DriveExportJob::insert(const Data_Note& note, const QString& path, const std::optional<QStringList>& before,
                            int attempt)
{
    DriveFile meta;
    meta.title = documentTitle(note);
    meta.description = QStringLiteral("");
    meta.mimeType = kNoteUploadMimeType;
    DriveUpload upload;
    upload.filePath = path;
    upload.contentType = kNoteUploadMimeType;
    DriveWriteOptions options;
    options.convert = true;
    service_->filesInsert(meta, &upload, options, this,
                          [this, note, path, before, attempt](const DriveFile& file, const DriveError& error) {
                              if (error)
                                  return insertFailed(note, path, before, attempt, error);
                              created_.append(file);
                              noteEnded(note.title(), Outcome::Exported);
                              next();
                          });
}

// Decides whether the failed insert took effect. A clear refusal or a cancellation ends the export
// at once; otherwise the root is listed again and compared with before, which leads to success, a
// repeat or the end.
void DriveExportJob::insertFailed(const Data_Note& note, const QString& path, const std::optional<QStringList>& before,
                                  int attempt, const DriveError& error)
{
    // The outcome is recorded before finish runs; otherwise finish would count this note among
    // those not reached and mark it NotExported, even where PerhapsExported is meant.
    auto failed = [this, note, error](Outcome outcome) {
        noteEnded(note.title(), outcome);
        uploadError_ = true;
        finish(Ending::Failed, error);
    };
    // A refusal (quota, sign-in, a bad request) was not carried out.
    const bool mayHaveActed = error.isRetryable() || error.httpStatus == 0;
    if (!mayHaveActed || error.code == kCancelledCode)
        return failed(Outcome::NotExported);
    // Without the earlier listing, a document found now could not be told from an older one with
    // the same title.
    if (!before)
        return failed(Outcome::PerhapsExported);
    listTitle(documentTitle(note), [this, note, path, before, attempt, failed](const std::optional<QStringList>& now) {
        if (!now)
            return failed(Outcome::PerhapsExported);
        // With before holding a and b, and now holding a, b and c, the id c is taken as the note's
        // document.
        for (const QString& id : *now)
            if (!before->contains(id)) {
                // Made by the insert whose answer was an error.
                DriveFile made;
                // Only the id and title are known here, so this entry of created_ carries less
                // than one taken from an insert's answer.
                made.id = id;
                made.title = documentTitle(note);
                created_.append(made);
                noteEnded(note.title(), Outcome::Exported);
                return next();
            }
        // Attempts run 0, 1, 2: three tries in all, and a third failure with nothing found ends
        // the export.
        if (attempt >= kMaxInsertRepeats)
            return failed(Outcome::NotExported);
        // Not carried out: sent again once the service had a while.
        QTimer::singleShot(repeatWaitMs_ << attempt, this, [this, note, path, before, attempt] {
            if (abortSync_)
                return finish(Ending::Stopped);
            insert(note, path, before, attempt + 1);
        });
    });
}

// An empty list means the root was read and has no such document; nullopt means it could not be
// read. insertFailed depends on that difference.
void DriveExportJob::listTitle(const QString& title, std::function<void(const std::optional<QStringList>&)> next)
{
    service_->filesList({DriveQuery::titleSearch(title, false, kDriveDocumentMimeType, QStringLiteral("root")), 1000, {}},
                        this, [next = std::move(next)](const DriveFileList& list, const DriveError& error) {
                            if (error)
                                return next(std::nullopt);
                            QStringList ids;
                            for (const DriveFile& f : list.items)
                                ids << f.id;
                            next(ids);
                        });
}

// Call it once for each note and in list order: finish takes outcomes_.size() as the index of the
// first note without an outcome.
void DriveExportJob::noteEnded(const QString& title, Outcome outcome)
{
    // Its document is read no more.
    releaseDocument();
    outcomes_.append({title, outcome});
}

void DriveExportJob::releaseDocument()
{
    // Gone before the lock is let go: the next holder writes it anew, and
    // none is left in the pictures folder once the export ends.
    if (!builtPath_.isEmpty())
        QFile::remove(std::exchange(builtPath_, QString()));
    hold_.reset();
}

// The head stays in the list while it is worked on and is removed only here; a repeated insert
// does not pass through.
void DriveExportJob::next()
{
    if (!transferList_.isEmpty())
        transferList_.removeFirst();
    uploadNext();
}

// The one way out for every ending. running_ is cleared and ended_ moved to a local before the
// call, so the callback may start a new export without its own callback being overwritten.
void DriveExportJob::finish(Ending ending, const DriveError& error)
{
    running_ = false;
    releaseDocument();
    // The notes not come to were not sent.
    for (qsizetype i = outcomes_.size(); i < notes_.size(); ++i)
        noteEnded(notes_.at(i).title(), Outcome::NotExported);
    transferList_.clear();
    if (ended_) {
        Ended ended = std::move(ended_);
        ended_ = nullptr;
        ended(ending, error);
    }
}
