#pragma once
// Loads the list of the folder shown off the UI thread. The loads run one at
// a time, in order, on the program's background executor: each reads the
// folder, settles its filter and kind, runs the store's list request, takes
// the list when the store announces it ("NOTI_LOADNOTELIST") and builds the
// sections; the finished load comes back to the UI thread as loaded().
//
// A newer load supersedes an older one: a load still waiting when a newer one
// is asked for is never run, and the result of a superseded load is dropped
// (loaded() only ever carries the newest load). A load with a head delivers
// its first rows, then the whole list; a load superseded after its head skips
// the whole list. The UI thread never waits for the loads or the store; a
// loader deleted while a load runs gets nothing from it. Each load and each
// piece of work holds the shared store from its queueing to its end: the
// store waits for it before it closes (a quit that stopped waiting too).

#include "list/model/ListRules.h"
#include "list/sections/ListSections.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

struct ListJob {
    int folderIdx = 0;
    // Virtual folders (idx < 1) are read and settled on the UI thread (their
    // settings live there) and passed in; stored folders are read by the worker.
    std::shared_ptr<Data_Folder> folder;
    ListRules::RequestInput input;
    bool calendarOpen = false;
    double now = 0;
    // When above 0, the first this many stored rows are read first and
    // delivered as a partial result (painted at once), then the whole list.
    int headRows = 0;
};

struct ListResult {
    quint64 generation = 0;
    ListJob job;
    std::shared_ptr<Data_Folder> folder;   // as shown (Today forced to its view); null: the folder is gone
    ListRules::RequestPlan plan;
    bool allowsContentModifications = true;
    QList<Data_Note> items;
    ListSections sections;
    SectionMode mode = SectionMode::None;
    // Set when a statement of the load failed (a damaged file): the items are
    // then not the folder's, and the list shows this text instead.
    QString readError;
    // The first rows only (ListJob::headRows): the whole list of the same
    // generation follows, unless a newer load supersedes it.
    bool partial = false;
};

class NoteListLoader : public QObject {
    Q_OBJECT
public:
    // Rows read first on a folder switch: more than a tall window shows in the
    // densest mode, few enough to come back at once.
    static constexpr int kFirstScreenRows = 80;

    explicit NoteListLoader(QObject* parent = nullptr);
    ~NoteListLoader() override;

    // Queues a load and returns its generation (newer loads have larger ones).
    quint64 request(ListJob job);
    quint64 latestGeneration() const { return latest_.load(); }
    // Runs fn off the UI thread, in order with the loads (store calls that
    // must not hold up the UI thread); then `done`, when given, back on the
    // UI thread while the loader lives. Work queued runs even when the loader
    // goes first.
    void runOnWorker(std::function<void()> fn, std::function<void()> done = {});
    // Results that arrived for a superseded load and were dropped.
    int droppedCount() const { return dropped_; }

    // The worker's steps for a stored folder, apart from the thread (also the bench's floor split).
    static ListResult settle(const ListJob& job);
    static void finish(ListResult& r, QList<Data_Note> items);

signals:
    void loaded(const ListResult& result);

private:
    struct Shared;
    void deliver(ListResult result);

    std::shared_ptr<Shared> shared_;
    std::atomic<quint64> latest_{0};
    int dropped_ = 0;
};
