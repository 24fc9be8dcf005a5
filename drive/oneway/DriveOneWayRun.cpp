/*
 * Runs an import or export job to its end inside one blocking call. Each function builds the job
 * on the stack, starts it and spins a local event loop, in which the client's answers and the
 * queued steps arrive. The job's callback fills the result and quits the loop, and the counts are
 * read from the job afterwards. A timer carries the runner's stop request to the job.
 */
#include "drive/oneway/DriveOneWayRun.h"

#include "drive/oneway/DriveExportJob.h"
#include "drive/oneway/DriveImportJob.h"
#include "drive/oneway/DriveOneWayTexts.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

namespace DriveOneWayRun {

namespace {

constexpr int kStopPollMs = 50;

// Local work runs here already (the runner's thread); `then` comes queued so
// that each item unwinds before the next begins.
OffThreadRun inlineRun()
{
    // The work blocks this thread while it runs, so the stop poll cannot fire until it returns.
    return [](QObject* context, std::function<void()> work, std::function<void()> then) {
        work();
        QMetaObject::invokeMethod(context, std::move(then), Qt::QueuedConnection);
    };
}

// A job may end inside start, before the loop runs. Quitting a loop that is not yet running has no
// lasting effect, so without the test of ended, exec would wait forever.
template <class Job>
void waitForEnd(Job& job, OneWayProgress& progress, QEventLoop& loop, const bool& ended)
{
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (progress.stopRequested())
            job.stop();
    });
    poll.start(kStopPollMs);
    if (!ended)
        loop.exec();
}

bool isQuota(const DriveError& error)
{
    return error.reason == QLatin1String("storageQuotaExceeded") || error.reason == QLatin1String("quotaExceeded");
}

} // namespace

OneWayResult importDocuments(DriveStore& store, DriveClient* service, const QList<DriveFile>& documents,
                             const QString& helpAddress, OneWayProgress& progress)
{
    OneWayResult result;
    QEventLoop loop;
    bool ended = false;
    DriveImportJob job(store, service);
    job.setOffThread(inlineRun());
    job.setHelpAddress(helpAddress);
    job.setItemStarted([&progress] { progress.beginItem(); });
    // Added before the stop test, so the total includes these documents even when nothing is
    // started.
    progress.addTotal(int(documents.size()));
    if (progress.stopRequested()) {
        result.ending = OneWayEnding::Stopped;
        return result;
    }
    // The callback captures locals by reference, which holds because waitForEnd does not return
    // before the job has ended.
    job.start(documents, [&](DriveImportJob::Ending ending, const QString& errorText) {
        switch (ending) {
        case DriveImportJob::Ending::Finished:
            result.ending = OneWayEnding::Finished;
            break;
        // Documents that could not be read leave errorText unset; only a failed download brings a
        // text.
        case DriveImportJob::Ending::FinishedWithErrors:
            result.ending = OneWayEnding::Failed;
            break;
        case DriveImportJob::Ending::DownloadFailed:
            result.ending = OneWayEnding::Failed;
            result.errorText = errorText;
            break;
        case DriveImportJob::Ending::Stopped:
            result.ending = OneWayEnding::Stopped;
            break;
        }
        ended = true;
        loop.quit();
    });
    waitForEnd(job, progress, loop, ended);
    // Counted for every ending: 5 documents of which one could not be read give Failed with done =
    // 4.
    result.done = int(job.importedNotes().size());
    if (job.uploadError())
        progress.setUploadError(1);
    return result;
}

// Follows the same course as importDocuments, but tells a full storage or quota from other
// failures and reports whether the service answered at all.
OneWayResult exportNotes(DriveStore& store, DriveClient* service, const QList<Data_Note>& notes,
                         OneWayProgress& progress)
{
    OneWayResult result;
    QEventLoop loop;
    bool ended = false;
    DriveExportJob job(store, service);
    job.setOffThread(inlineRun());
    job.setItemStarted([&progress] { progress.beginItem(); });
    progress.addTotal(int(notes.size()));
    if (progress.stopRequested()) {
        result.ending = OneWayEnding::Stopped;
        return result;
    }
    job.start(notes, [&](DriveExportJob::Ending ending, const DriveError& error) {
        switch (ending) {
        case DriveExportJob::Ending::Finished:
            result.ending = OneWayEnding::Finished;
            break;
        case DriveExportJob::Ending::Failed:
            result.ending = isQuota(error) ? OneWayEnding::QuotaReached : OneWayEnding::Failed;
            result.answered = error.httpStatus > 0;
            // The job has given every note an outcome before it calls back, so the text can also
            // name the notes never reached.
            result.errorText = DriveOneWayTexts::exportErrorText(error, job.outcomes());
            break;
        case DriveExportJob::Ending::Stopped:
            result.ending = OneWayEnding::Stopped;
            break;
        }
        ended = true;
        loop.quit();
    });
    waitForEnd(job, progress, loop, ended);
    result.refusedTitles = job.tooLargeTitles();
    // Includes documents found in the root after a failed insert; notes that ended as
    // PerhapsExported are not counted.
    result.done = int(job.created().size());
    if (job.uploadError())
        progress.setUploadError(1);
    return result;
}

} // namespace DriveOneWayRun
