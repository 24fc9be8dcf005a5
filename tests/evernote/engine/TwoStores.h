#pragma once
// Two devices, each with its own data home and store, syncing through one
// account of the fake note service on 127.0.0.1. One store is open at a time
// (the store is process-wide); use() switches. Runs go through the real
// engine from start to stopSync; the clock is pinned and moved by hand, so
// the 6-second rule sees exactly the moves a test makes.

#include "FakeNoteService.h"
#include "FaultRelay.h"
#include "RecordingSyncOwner.h"
#include "StoreTestSupport.h"

#include "calendar/todo/TodoManager.h"
#include "evernote/engine/EvernoteSync.h"

#include "model/Data_Note.h"
#include "platform/evernotesession/EvernoteSession.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TwoStores : public StoreTest {
public:
    enum Device { A = 0, B = 1 };

    void SetUp() override;
    void TearDown() override;

    // Opens the device's store (creating it with its account the first time).
    void use(Device d);
    // A whole run on the device, as the user starts it; lastResult is its
    // result (1 done, 2 failed).
    void sync(Device d);
    int lastResult = 0;
    Data_SyncUser account();
    // Moves the pinned clock on.
    static void advance(double seconds);

    // The open store.
    int folder(const QString& title);       // idx, -1 when none
    int makeFolder(const QString& title);
    int note(const QString& title);         // idx, -1 when none
    int noteCount();
    // tag: the name of one tag the note carries; none when empty.
    int makeNote(int folderIdx, const QString& title, const QString& text, const QString& tag = {});
    void edit(int noteIdx, const QString& text);
    QString text(int noteIdx);
    // A to-do due at due (seconds), repeating weekly (repeatmode 1) or not (0); its idx.
    int addTodo(const QString& title, double due, int repeatmode);
    // The repeat roll-forward at the pinned clock, as the app runs it on start.
    TodoManager::Report rollForward();

    // The fake account.
    std::optional<edam::Note> serviceNote(const std::string& title, bool withContent = true);
    int serviceNoteCount(const std::string& title);   // active and in the trash
    std::optional<edam::Notebook> serviceNotebook(const std::string& name);
    std::string notebookNames();   // for failure messages
    void renameNotebook(const std::string& guid, const std::string& name);

    FakeNoteService service;
    // Set before SetUp: the runs reach the service through a relay that can cut connections.
    bool throughRelay = false;
    std::unique_ptr<FaultRelay> relay;
    // The runs' transfer limits, when a test scales them down.
    std::optional<ServicePostOptions> postOptions;
    std::unique_ptr<EvernoteSync> engine;
    RecordingSyncOwner owner;

private:
    void dropEngine();

    QTemporaryDir second_;
    EvernoteSignIn signIn_;
    QString homes_[2];
    QString configIds_[2];
    bool made_[2] = {false, false};
    int open_ = -1;
    int engineDevice_ = -1;   // the device whose store the engine was made over
};

// A run that must succeed.
#define SYNC_OK(d)                                                  \
    do {                                                            \
        ASSERT_NO_FATAL_FAILURE(sync(d));                           \
        ASSERT_EQ(lastResult, 1) << owner.lines().join(' ').toStdString() << " auth " << engine->needAuthenticate.load() \
                                 << " exc " << engine->isExceptionError.load() << " errors " << engine->syncErrors.size(); \
    } while (false)

// The body text the note comes back with: the markup's text up to the footer.
QString bodyOf(const edam::Note& note);
