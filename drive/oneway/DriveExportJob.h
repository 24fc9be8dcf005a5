#pragma once
// The one-way export of chosen notes to the root of the signed-in Drive, one
// after the other: each note's Word document (the same the sync uploads) is
// built off the UI thread under the note-document lock and inserted with
// conversion, with no modified-date flags and no touch afterwards. Nothing
// is recorded in the sync bookkeeping, so exporting a note again makes
// another copy.
//
// A document larger than kMaxNoteDocumentBytes is not sent: the note's title
// joins tooLargeTitles() and the export goes on. A note whose document could
// not be built is passed over. The first refused insert (quota, a lost
// sign-in ...) ends the export.
//
// Endings (once, through ended): Finished (tooLargeTitles() may name notes
// not sent), Failed (error: the service's answer), Stopped (stop() was
// called; the note under way was the last one sent).
//
// Main thread.

#include "drive/client/DriveClient.h"
#include "drive/model/DriveError.h"
#include "drive/model/DriveFile.h"
#include "drive/oneway/OffThread.h"

#include "model/Data_Note.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class DriveExportJob : public QObject {
public:
    enum class Ending { Finished, Failed, Stopped };
    using Ended = std::function<void(Ending ending, const DriveError& error)>;

    // store: where the notes are read (the job keeps a copy of the port).
    DriveExportJob(const DriveStore& store, DriveClient* service, QObject* parent = nullptr);

    void setOffThread(OffThreadRun run) { offThread_ = std::move(run); }
    // Called as each note's upload starts (the runner's counts follow it).
    void setItemStarted(std::function<void()> started) { itemStarted_ = std::move(started); }

    // Sends notes in this order; false (nothing started) while running. Every
    // start begins with a clean error state and an empty too-large list.
    bool start(const QList<Data_Note>& notes, Ended ended);
    void stop() { abortSync_ = true; }

    bool running() const { return running_; }
    int totalCount() const { return total_; }
    int currCount() const { return curr_; }
    double progress() const;
    bool uploadError() const { return uploadError_; }
    const QStringList& tooLargeTitles() const { return failTransferList_; }
    // The Drive files this export made, in order.
    const QList<DriveFile>& created() const { return created_; }

private:
    void uploadNext();
    void next();
    void finish(Ending ending, const DriveError& error = DriveError::none());

    DriveStore store_;
    DriveClient* service_;
    OffThreadRun offThread_;
    Ended ended_;
    std::function<void()> itemStarted_;
    QList<Data_Note> transferList_;
    QStringList failTransferList_;
    QList<DriveFile> created_;
    int total_ = 0;
    int curr_ = 0;
    bool uploadError_ = false;
    bool abortSync_ = false;
    bool running_ = false;
};
