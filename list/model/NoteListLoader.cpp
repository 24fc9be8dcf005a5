#include "list/model/NoteListLoader.h"

#include "platform/core/Background.h"
#include "model/settingsblock/WorkerSettings.h"

#include "platform/calendarstore/EventStore.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/StoreError.h"
#include "store/WorkerHolds.h"
#include "toolkit/Function.h"

#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// A hold on the shared store for one job (an empty one without a store):
// the store waits for the job before it goes, however long the quit waited.
std::shared_ptr<WorkerHolds::Hold> holdStoreForJob()
{
    return std::make_shared<WorkerHolds::Hold>(gDBAccess ? gDBAccess->holdForWorker() : WorkerHolds::Hold());
}

// Set while the run ends: a list nobody will see again is not read, so the
// quit's wait for the work off the UI thread does not wait for loads (the
// loader's other work, the store's writes, still runs).
std::atomic<bool> gRunEnding{false};

void watchRunEnd()
{
    static const bool added = [] {
        Background::addEndHook([] { gRunEnding = true; }, [] { gRunEnding = false; });
        return true;
    }();
    (void)added;
}

} // namespace

// What the loads share with the loader and one another. Its jobs hold it, so
// a load still running when the loader goes finishes on its own (and its
// answer, sent to the loader, is dropped on the UI thread).
struct NoteListLoader::Shared {
    std::atomic<quint64> wanted{0};
    Background::ReplyTo toLoader;   // made on the loader's thread
    NoteListLoader* loader = nullptr;   // looked at only through toLoader
    Background::Sequence sequence;

    // The store request under way (the loads are one at a time).
    std::mutex mutex;
    std::optional<ListResult> current;
    quint64 request = 0;   // store requests made
    bool readFailed = false;   // a statement of the current request failed
    std::thread::id requester;   // the thread in the store's request, while in it
    bool answeredInRequest = false;   // the list was complete at the request's end

    // Registered while the loader lives: the store announces a finished list on
    // the thread that finished it, at the end of the request or later (the
    // device's reminders). The list is taken in turn with the loads.
    void watchNotices(const std::weak_ptr<Shared>& self)
    {
        NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("NOTI_LOADNOTELIST"),
                                                        [self](const Notification&) {
                                                            const auto s = self.lock();
                                                            if (!s)
                                                                return;
                                                            quint64 req = 0;
                                                            {
                                                                std::lock_guard lock(s->mutex);
                                                                if (!s->current)
                                                                    return;
                                                                if (s->requester == std::this_thread::get_id()) {
                                                                    s->answeredInRequest = true;
                                                                    return;
                                                                }
                                                                req = s->request;
                                                            }
                                                            // The store announces from its own threads while it lives;
                                                            // once it is going the list is shown no more.
                                                            auto hold = holdStoreForJob();
                                                            if (hold->ownerClosing())
                                                                return;
                                                            s->sequence.post([s, req, hold] {
                                                                s->onListReady(req);
                                                                hold->release();
                                                            });
                                                        });
    }

    void run(const ListJob& job, quint64 generation)
    {
        if (generation < wanted.load() || gRunEnding)
            return;   // a newer load is queued behind this one, or the run is ending
        ListResult r = NoteListLoader::settle(job);
        r.generation = generation;
        if (!r.folder || !gDBAccess) {
            std::lock_guard lock(mutex);
            current.reset();
            post(std::move(r));
            return;
        }
        const ListRules::ListRequest& q = r.plan.request;
        // The diary re-sorts by date for display: the statement's first rows
        // are not its top, so it comes whole.
        if (job.headRows > 0 && r.mode != SectionMode::Diary) {
            postHead(r, job.headRows);
            if (generation < wanted.load() || gRunEnding)
                return;   // tapped away while the head was read
        }
        {
            std::lock_guard lock(mutex);
            current = r;
            ++request;
            readFailed = false;
            requester = std::this_thread::get_id();
            answeredInRequest = false;
        }
        // This thread's failed statements of the request.
        const StoreErrorCheck check;
        gDBAccess->requestNoteListByFolderIdx(q.folderIdx, q.status, q.filter, q.searchWord, q.selectedTag,
                                              q.beginDate, q.endDate);
        quint64 req = 0;
        {
            std::lock_guard lock(mutex);
            readFailed = check.failed();
            requester = {};
            if (!answeredInRequest)
                return;   // the list completes later, on the store's side
            req = request;
        }
        onListReady(req);
    }

    // Posts the first rows when the store can give them apart and they fill
    // the head (a shorter list comes whole at once).
    void postHead(const ListResult& base, int rows)
    {
        const ListRules::ListRequest& q = base.plan.request;
        const StoreErrorCheck headCheck;
        auto head = gDBAccess->readNoteListHead(q.folderIdx, q.status, q.filter, q.searchWord, q.selectedTag,
                                                q.beginDate, q.endDate, rows);
        const bool failed = headCheck.failed();
        headCheck.forgive();   // the whole read below says whether the file is readable
        if (!head || failed || head->size() < rows)
            return;
        ListResult h = base;
        h.partial = true;
        NoteListLoader::finish(h, std::move(*head));
        post(std::move(h));
    }

    // req: the store request the notice came after; a later one replaced it.
    void onListReady(quint64 req)
    {
        ListResult r;
        bool failed = false;
        {
            std::lock_guard lock(mutex);
            if (!current || req != request || !gDBAccess || gRunEnding)
                return;
            r = *current;
            failed = readFailed;
        }
        NoteListLoader::finish(r, gDBAccess->getNoteList().value_or(QList<Data_Note>()));
        if (failed) {
            r.readError = LocalizedString(QStringLiteral("list_read_failed"));
            r.items.clear();
            r.sections = {};
        }
        post(std::move(r));
    }

    void post(ListResult r)
    {
        toLoader.send([ui = loader, r = std::move(r)]() mutable { ui->deliver(std::move(r)); });
    }
};

NoteListLoader::NoteListLoader(QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>())
{
    watchRunEnd();
    shared_->toLoader = Background::ReplyTo(this);
    shared_->loader = this;
    shared_->watchNotices(shared_);
}

NoteListLoader::~NoteListLoader()
{
    shared_->wanted.store(std::numeric_limits<quint64>::max());   // skip whatever is still queued
    NotificationCenter::defaultCenter().removeObserver(shared_.get());
}

quint64 NoteListLoader::request(ListJob job)
{
    WorkerSettings::publish();
    const quint64 gen = ++latest_;
    shared_->wanted.store(gen);
    shared_->sequence.post([s = shared_, job = std::move(job), gen, hold = holdStoreForJob()] {
        s->run(job, gen);
        hold->release();
    });
    return gen;
}

void NoteListLoader::runOnWorker(std::function<void()> fn, std::function<void()> done)
{
    WorkerSettings::publish();
    QObject* context = done ? this : nullptr;
    shared_->sequence.post(
        context,
        [fn = std::move(fn), hold = holdStoreForJob()] {
            fn();
            hold->release();
        },
        std::move(done));
}

void NoteListLoader::deliver(ListResult result)
{
    if (result.generation != latest_.load()) {
        ++dropped_;
        return;
    }
    emit loaded(result);
}

ListResult NoteListLoader::settle(const ListJob& job)
{
    ListResult r;
    r.job = job;
    std::shared_ptr<Data_Folder> folder;
    if (job.folder)
        folder = std::make_shared<Data_Folder>(*job.folder);
    else if (gDBAccess)
        folder = gDBAccess->getFolderWithIdx(job.folderIdx);
    if (!folder)
        return r;

    r.plan = ListRules::prepareRequest(*folder, job.input, functionDates());
    // Virtual folders keep their settings in the settings block: the UI thread saves those.
    // A failed save only loses the adjusted settings: the list loads anyway.
    if (r.plan.storeFolder && folder->idx() > 0 && gDBAccess && !gDBAccess->updateFolderWithFolderData(*folder))
        qCWarning(lcStore) << "the list settings of folder" << folder->idx() << "could not be saved";
    ListRules::applyTodayView(*folder);

    if (folder->type() == -3 && gDBAccess) {
        r.allowsContentModifications = false;
        if (const auto store = gDBAccess->getEventStore()) {
            if (const auto cal = store->calendarWithIdentifier(folder->defaultCalendar()))
                r.allowsContentModifications = cal->allowsContentModifications;
        }
    }
    r.folder = folder;
    r.mode = sectionModeFor(folder->listviewmode(), folder->idx());
    return r;
}

void NoteListLoader::finish(ListResult& r, QList<Data_Note> items)
{
    r.items = std::move(items);
    r.sections = {};
    if (!r.folder || r.mode == SectionMode::None)
        return;
    SectionInput in;
    in.viewMode = r.folder->listviewmode();
    in.folderIdx = r.folder->idx();
    in.listorder2 = r.folder->listorder2();
    in.statusMode = in.folderIdx == ListRules::kToday && r.plan.request.status != 0;
    in.chosenDay = r.job.calendarOpen ? r.job.input.chosenDay : std::nullopt;
    in.now = r.job.now;
    in.passcodeOn = WorkerSettings::current().passcodeLockOn;
    in.platformVersion = platformVersion;
    if (r.mode == SectionMode::Folder && gDBAccess)
        in.folders = gDBAccess->getFolderList();
    r.sections = SectionBuilder::build(r.items, in, functionDates());
    r.sections.todayIndexPath =
        SectionBuilder::findTodayIndexPath(r.sections, r.items, r.mode, in.listorder2, in.now, functionDates());
}
