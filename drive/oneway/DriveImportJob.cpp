#include "drive/oneway/DriveImportJob.h"

#include "drive/oneway/DriveDocumentImport.h"
#include "drive/oneway/DriveOneWayTexts.h"
#include "drive/queries/GoogleUnitQueries.h"

#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kNextDocumentMs = 100;

} // namespace

DriveImportJob::DriveImportJob(const DriveStore& store, DriveClient* service, QObject* parent)
    : QObject(parent), store_(store), service_(service), offThread_(OffThread::pool(store))
{
}

DriveImportJob::~DriveImportJob() = default;

double DriveImportJob::progress() const
{
    return total_ > 0 ? double(current_) / double(total_) : 0.0;
}

// Returns true even when the folder cannot be made; ended has then already been called with
// FinishedWithErrors. An empty list likewise ends within this call.
bool DriveImportJob::start(const QList<DriveFile>& documents, Ended ended)
{
    if (running_)
        return false;
    running_ = true;
    ended_ = std::move(ended);
    todo_ = documents;
    imported_.clear();
    total_ = int(documents.size());
    current_ = 0;
    uploadError_ = false;
    abortSync_ = false;
    // The downloads and their unpacked contents live in a folder of this
    // import's own, so nothing another job writes can be read as ours.
    const QString scratch = DataHome::quiloFolder() + QStringLiteral("/backup");
    QDir().mkpath(scratch);
    work_ = std::make_shared<QTemporaryDir>(scratch + QStringLiteral("/import-XXXXXX"));
    if (!work_->isValid()) {
        uploadError_ = true;
        finish(Ending::FinishedWithErrors);
        return true;
    }
    importNote();
    return true;
}

void DriveImportJob::importNote()
{
    // Stop is tested only in downloadFromUrl, so a stop after the last document still ends as
    // Finished or FinishedWithErrors.
    if (todo_.isEmpty())
        return finish(uploadError_ ? Ending::FinishedWithErrors : Ending::Finished);
    ++current_;
    if (itemStarted_)
        itemStarted_();
    retryDownload_ = 0;
    downloadFromUrl();
}

void DriveImportJob::downloadFromUrl()
{
    if (abortSync_)
        return finish(Ending::Stopped);
    DriveFile doc = todo_.first();
    const QString dest =
        work_->path() + QStringLiteral("/download_%1.zip").arg(qint64(std::floor(Clock::now())));
    GoogleUnitQueries::downloadFileContent(
        service_, doc, kOdtMimeType, dest, this, [this, doc](const QString& path, const DriveError& error) {
            if (error) {
                if (++retryDownload_ < kDownloadAttempts)
                    return downloadFromUrl();
                uploadError_ = true;
                return finish(Ending::DownloadFailed,
                              DriveOneWayTexts::downloadErrorText(doc.title, error, helpAddress_));
            }
            auto result = std::make_shared<DriveDocumentImportResult>();
            // QTemporaryDir deletes its folder when destroyed. This extra share keeps the download
            // in place while the work reads it, even if the job lets go of work_ first.
            auto keep = work_;
            offThread_(
                this,
                [result, path, keep, title = doc.title, store = store_]() mutable {
                    *result = DriveDocumentImport::importExport(store, path, title);
                },
                [this, result] {
                    if (result->ok())
                        imported_.append(result->noteIdx);
                    else
                        uploadError_ = true;
                    if (!todo_.isEmpty())
                        todo_.removeFirst();
                    QTimer::singleShot(kNextDocumentMs, this, [this] { importNote(); });
                });
        });
}

// ended_ is moved out and running_ cleared before the call, so the callback may start another
// import.
void DriveImportJob::finish(Ending ending, const QString& errorText)
{
    running_ = false;
    todo_.clear();
    work_.reset();
    if (ended_) {
        Ended ended = std::move(ended_);
        ended_ = nullptr;
        ended(ending, errorText);
    }
}
