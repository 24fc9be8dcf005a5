#include "drive/oneway/DriveExportJob.h"

#include "drive/units/GoogleUnitErrors.h"
#include "drive/units/GoogleUnitProcess.h"
#include "drive/units/NoteDocumentLock.h"
#include "drive/units/NoteDocumentSource.h"

#include "toolkit/text/FunctionText.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

struct Built {
    QString path;     // empty: no document
    qint64 size = 0;
};

} // namespace

DriveExportJob::DriveExportJob(const DriveStore& store, DriveClient* service, QObject* parent)
    : QObject(parent), store_(store), service_(service), offThread_(OffThread::pool(store))
{
}

double DriveExportJob::progress() const
{
    return total_ > 0 ? double(curr_) / double(total_) : 0.0;
}

bool DriveExportJob::start(const QList<Data_Note>& notes, Ended ended)
{
    if (running_)
        return false;
    running_ = true;
    ended_ = std::move(ended);
    transferList_ = notes;
    failTransferList_.clear();
    created_.clear();
    total_ = int(notes.size());
    curr_ = 0;
    uploadError_ = false;
    abortSync_ = false;
    uploadNext();
    return true;
}

void DriveExportJob::uploadNext()
{
    if (abortSync_)
        return finish(Ending::Stopped);
    if (transferList_.isEmpty())
        return finish(Ending::Finished);
    const Data_Note note = transferList_.first();
    NoteDocumentLock::acquire(this, [this, note](std::shared_ptr<NoteDocumentLock::Hold> hold) {
        auto built = std::make_shared<Built>();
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
                if (abortSync_) {
                    hold.reset();
                    return finish(Ending::Stopped);
                }
                if (built->path.isEmpty()) {
                    hold.reset();
                    return next();
                }
                if (built->size > kMaxNoteDocumentBytes) {
                    QFile::remove(built->path);
                    hold.reset();
                    failTransferList_.append(note.title());
                    return next();
                }
                ++curr_;
                if (itemStarted_)
                    itemStarted_();
                FunctionText text;
                DriveFile meta;
                meta.title = text.cleanupString(text.cleanControlString(note.title()));
                meta.description = QStringLiteral("");
                meta.mimeType = kNoteUploadMimeType;
                DriveUpload upload;
                upload.filePath = built->path;
                upload.contentType = kNoteUploadMimeType;
                DriveWriteOptions options;
                options.convert = true;
                service_->filesInsert(meta, &upload, options, this,
                                      [this, hold](const DriveFile& file, const DriveError& error) mutable {
                                          hold.reset();
                                          if (error) {
                                              uploadError_ = true;
                                              return finish(Ending::Failed, error);
                                          }
                                          created_.append(file);
                                          next();
                                      });
            });
    });
}

void DriveExportJob::next()
{
    if (!transferList_.isEmpty())
        transferList_.removeFirst();
    uploadNext();
}

void DriveExportJob::finish(Ending ending, const DriveError& error)
{
    running_ = false;
    transferList_.clear();
    if (ended_) {
        Ended ended = std::move(ended_);
        ended_ = nullptr;
        ended(ending, error);
    }
}
