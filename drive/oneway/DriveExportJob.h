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
// An insert answered with a passing error (5xx, 429, a rate-limit 403) or
// not answered at all may have been carried out: the root is looked at for
// a document of the note's title that was not there before the insert
// (listed just before it). One found is the note's; with none, the insert
// was not carried out and goes again after a growing wait, a few times.
// Each note ends told as exported, not exported, or perhaps exported (the
// root could not be looked at).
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
#include "drive/units/NoteDocumentLock.h"

#include "model/Data_Note.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class DriveExportJob : public QObject {
public:
    enum class Ending { Finished, Failed, Stopped };
    enum class Outcome { Exported, NotExported, PerhapsExported };
    struct NoteOutcome {
        QString title;
        Outcome outcome = Outcome::NotExported;
    };
    using Ended = std::function<void(Ending ending, const DriveError& error)>;

    // store: where the notes are read (the job keeps a copy of the port).
    DriveExportJob(const DriveStore& store, DriveClient* service, QObject* parent = nullptr);

    void setOffThread(OffThreadRun run) { offThread_ = std::move(run); }
    // Called as each note's upload starts (the runner's counts follow it).
    void setItemStarted(std::function<void()> started) { itemStarted_ = std::move(started); }
    // The first wait before an insert goes again (doubled each time).
    void setRepeatWaitMs(int ms) { repeatWaitMs_ = ms; }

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
    // Every note of the last start, in order, as it ended (a too-large or
    // unbuilt one, and those after a failure, not exported).
    const QList<NoteOutcome>& outcomes() const { return outcomes_; }

private:
    void uploadNext();
    // The built document's insert, after the listing of the note's title
    // (before only: nothing listed, no look after a failure).
    void insert(const Data_Note& note, const QString& path, const std::optional<QStringList>& before, int attempt);
    void insertFailed(const Data_Note& note, const QString& path, const std::optional<QStringList>& before, int attempt,
                      const DriveError& error);
    // The ids of the documents of title in the root; nothing when not listed.
    void listTitle(const QString& title, std::function<void(const std::optional<QStringList>&)> next);
    void noteEnded(const QString& title, Outcome outcome);
    // The note document removed and its lock let go.
    void releaseDocument();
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
    QList<NoteOutcome> outcomes_;
    QList<Data_Note> notes_;
    // The note document's lock while its document is sent.
    std::shared_ptr<NoteDocumentLock::Hold> hold_;
    QString builtPath_;   // that document's file
    int repeatWaitMs_ = 500;
    int total_ = 0;
    int curr_ = 0;
    bool uploadError_ = false;
    bool abortSync_ = false;
    bool running_ = false;
};
