#pragma once
// The note engine's calls that move one note's body: the upload that creates
// or updates the service's note from a local note, the comparison of the
// local pictures with the service's resources, and the download that stores
// a service note as a new local note or rewrites an existing one.
//
// Runs on the engine's thread with blocking client calls; the store's lock
// serialises it with the main thread. A rate-limited call waits (testing the
// engine's abort each second) and runs again.
//
// Failures become entries of the engine's syncErrors (category 103 for a
// note created, 104 for a note changed), an HTTP error status or an answer
// over the size limit too; an upload whose connection was lost files none
// (the run ends and says so). A quota refusal sets abortSync and
// isLimitError; another system exception sets isExceptionError. The row
// keeps its change bits on every failure.
//
// A download writes its picture files first and the note, its columns and
// all, in one store change; the old pictures of a rewrite go only once that
// change is committed. A failed picture fetch leaves the local note as it was
// and holds the run's update count (holdUpdateCount), so that the next run
// meets the note again.

#include "sync/Sync.h"
#include "evernote/bodies/CallLane.h"
#include "evernote/bodies/NoteDownloadReader.h"
#include "evernote/bodies/NoteReadAhead.h"
#include "evernote/bodies/NoteUploadBuilder.h"
#include "evernote/bodies/PictureFetch.h"
#include "evernote/client/AccountSizeLimits.h"
#include "evernote/client/NoteServiceClient.h"

#include "model/Data_Note.h"
#include "store/Data_SyncNote.h"
#include "store/ports/NoteServiceStore.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FunctionDates;
class FunctionText;

class EvernoteNoteTransfer {
public:
    struct Hooks {
        // The update-count step of the local-to-server pass: the returned
        // note's update sequence number when sendChanges was set.
        std::function<void(int updateSequenceNum)> sendChangesUpdateCount;
        // The run must not advance the account's update count past this note.
        std::function<void()> holdUpdateCount;
    };

    // text and dates carry the footer's services and the time zone; they,
    // the engine and the client outlive the transfer. It keeps its own copy
    // of the port.
    EvernoteNoteTransfer(const NoteServiceStore& store, Sync& engine, NoteServiceClient& client,
                         const FunctionText& text, const FunctionDates& dates, Hooks hooks = {});

    // Creates the service's note from row's local note in notebook parentGuid.
    // The returned note, after row was updated and saved; nothing on failure.
    std::optional<edam::Note> uploadNote(Data_SyncNote& row, const QString& parentGuid, bool sendChanges);
    // uploadNote for a local note just read, with its create call left
    // running on a thread of its own so that the caller can read and build
    // the next note meanwhile. The call before it is settled first (after
    // this note is built), and nothing is sent when the run was stopped by
    // then or the note is gone.
    void beginUpload(const Data_SyncNote& row, const QString& parentGuid, const Data_Note& local, bool sendChanges);
    // Waits for the call beginUpload left running and does what uploadNote
    // does after its call: the row saved and the update-count hook, or the
    // error filed. Every other service call or row write of the caller's
    // comes after it; the other calls here settle first themselves.
    void settleUpload();
    ~EvernoteNoteTransfer();
    // Sends note as an update of serviceNote (changed in place). The returned
    // note (row updated when it carries an update sequence number); nothing
    // on failure. The account's count is read right before the call; an
    // answer showing a write from elsewhere in between that only this note
    // can have had, which the update replaced, names the note in an error
    // entry.
    std::optional<edam::Note> upload2Note(Data_SyncNote& row, const Data_Note& note, edam::Note& serviceNote,
                                          bool sendChanges);
    // True when the pictures of the local note differ from resources.
    bool checkModifiedResource(int noteIdx, const std::vector<edam::Resource>* resources);

    // Stores the service note as a new local note in folderIdx; nothing when
    // a picture could not be fetched or the store refused the note. inside
    // (when given) runs in the note's own store change with the stored note,
    // before the commit: its writes commit with the note, and false rolls all
    // of it back. The pictures are fetched before that change opens, or were
    // fetched ahead (ahead, when prepared for this note: its files are then
    // the download's).
    std::optional<Data_Note> downloadNote(const edam::Note& note, int folderIdx,
                                          const std::function<bool(const Data_Note&)>& inside = {},
                                          NoteReadAhead::Ready* ahead = nullptr);
    // Rewrites local note noteIdx from the service note (a new note when it is
    // gone); keeps the local pictures while the resources equal them.
    // prepare2Note then store2Note.
    std::optional<Data_Note> download2Note(int noteIdx, const edam::Note& note);

    using Fetched = NoteDownload::FetchedPictures;
    // A rewrite with everything it needs from the service: the content read
    // and the new pictures, when the rewrite needs them, written as files.
    // Files of a rewrite that is never stored go with it.
    struct Rewrite {
        int noteIdx = -1;
        edam::Note note;
        MarkupReadResult parsed;
        bool anew = false;   // the local pictures give way to the fetched ones
        Fetched fetched;
        QStringList oldFiles;   // the pictures the new ones replace
        bool written = false;   // store2Note's change committed
        bool settled = false;   // the caller's commit too: the new files are the note's
        Rewrite() = default;
        Rewrite(Rewrite&& other) noexcept;
        Rewrite& operator=(Rewrite&&) = delete;
        ~Rewrite();
    };
    // The part of download2Note that calls the service; nothing (an error
    // filed, the update count held when a fetch failed) on failure. Runs
    // outside any store change, so that the store is not held during a fetch.
    std::optional<Rewrite> prepare2Note(int noteIdx, const edam::Note& note);
    // The part that writes, in one store change (a savepoint inside the
    // caller's). When the local pictures changed since prepare2Note it stores
    // nothing and holds the update count, so the next run meets the note again.
    std::optional<Data_Note> store2Note(Rewrite& rewrite);
    // After the outermost commit that holds store2Note's writes: the old
    // pictures go. A rewrite dropped unsettled (the caller's change rolled
    // back) removes the new files instead, so the note keeps the old ones.
    void settle2Note(Rewrite& rewrite);

    // True once a failed fetch held the update count in this run.
    bool updateCountHeld() const { return updateCountHeld_; }

private:
    struct Built {
        QString title;
        QString content;
        bool withPictures = false;   // html has bits besides the checkbox bit
        std::vector<edam::Resource> resources;
    };
    // service: the resources of the service's copy, which pictures unchanged
    // since they came down as one of them name instead of sending their bytes.
    Built build(const Data_Note& note, const QString& text, const std::vector<edam::Resource>& service = {}) const;
    edam::Note createBody(const Data_Note& local, const Built& built, const QString& parentGuid);
    void updateRow(Data_SyncNote& row, const edam::Note& returned, const Data_Note& local, bool sendChanges);
    void fileUploadError(const ServiceError& error, int category, int noteIdx, const QString& title);
    // True when a write other than returned's own came between the account's
    // count before and returned's number that can only have been this note's
    // (replaced by returned): one the service no longer shows, and that no
    // other item, written since or expunged, may have taken. False when the
    // listing could not be read.
    bool writtenBetween(int before, const edam::Note& returned);
    void fileError(int category, int noteIdx, int code, const QString& detail, const QString& title);
    Fetched fetchPictures(const edam::Note& note, const QStringList& hashes, const QString& label);
    // True when the local pictures of noteIdx must give way to the note's resources.
    bool needsNewPictures(int noteIdx, const edam::Note& note, const MarkupReadResult& parsed);
    void holdUpdateCount();
    std::function<bool()> abortTest();

    NoteServiceStore store_;
    Sync& engine_;
    NoteServiceClient& client_;
    const FunctionText& text_;
    const FunctionDates& dates_;
    Hooks hooks_;
    NoteUpload::PictureSource folders_;
    AccountSizeLimits accountLimits_;   // what a note is checked against before it is sent
    bool updateCountHeld_ = false;

    struct PendingUpload {
        Data_SyncNote row;
        Data_Note local;
        QString title;
        bool sendChanges = false;
        ServiceResult<edam::Note> result;
    };
    // The row saved and the hook, or the error filed, for an answered call.
    void finishUpload(PendingUpload& p);
    std::unique_ptr<PendingUpload> pending_;
    std::unique_ptr<NoteServiceClient> laneClient_;
    std::unique_ptr<CallLane> lane_;   // last: its thread ends before the rest goes
};
