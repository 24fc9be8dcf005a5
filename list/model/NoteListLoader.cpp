#include "list/model/NoteListLoader.h"

#include "platform/core/Background.h"
#include "model/settingsblock/WorkerSettings.h"

#include "platform/calendarstore/EventStore.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Strings.h"
#include "model/settingsblock/SettingsBlock.h"
#include "store/DBAccess.h"
#include "store/StoreError.h"
#include "toolkit/Function.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

// Lives on the loader's thread. The listener is the context of the store's
// notice, so notices are handled on this thread, in order with the requests.
class NoteListLoader::Worker : public QObject {
public:
    Worker(NoteListLoader* ui, std::shared_ptr<std::atomic<quint64>> wanted)
        : ui_(ui), wanted_(std::move(wanted)), listener_(new QObject(this))
    {
        NotificationCenter::defaultCenter().addObserver(listener_, QStringLiteral("NOTI_LOADNOTELIST"),
                                                        [this](const Notification&) { onListReady(); });
    }

    void run(const ListJob& job, quint64 generation)
    {
        if (generation < wanted_->load())
            return;   // a newer load is queued behind this one
        // Notices still queued belong to the previous request.
        flushNotices();
        ListResult r = NoteListLoader::settle(job);
        r.generation = generation;
        if (!r.folder || !gDBAccess) {
            current_.reset();
            post(std::move(r));
            return;
        }
        current_ = r;
        // Counts this thread's failed statements from here to the list's
        // arrival (the notice comes back on this thread).
        const ListRules::ListRequest& q = r.plan.request;
        // The diary re-sorts by date for display: the statement's first rows
        // are not its top, so it comes whole.
        if (job.headRows > 0 && r.mode != SectionMode::Diary) {
            postHead(r, job.headRows);
            if (generation < wanted_->load())
                return;   // tapped away while the head was read
        }
        check_.emplace();
        gDBAccess->requestNoteListByFolderIdx(q.folderIdx, q.status, q.filter, q.searchWord, q.selectedTag,
                                              q.beginDate, q.endDate);
        // A list completed at once announced itself during the request.
        flushNotices();
    }

private:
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

    void flushNotices() { QCoreApplication::sendPostedEvents(listener_, QEvent::MetaCall); }

    void onListReady()
    {
        if (!current_ || !gDBAccess)
            return;
        ListResult r = *current_;
        NoteListLoader::finish(r, gDBAccess->getNoteList().value_or(QList<Data_Note>()));
        if (check_ && check_->failed()) {
            r.readError = LocalizedString(QStringLiteral("list_read_failed"));
            r.items.clear();
            r.sections = {};
        }
        post(std::move(r));
    }

    void post(ListResult r)
    {
        NoteListLoader* ui = ui_;
        QMetaObject::invokeMethod(ui, [ui, r = std::move(r)]() mutable { ui->deliver(std::move(r)); },
                                  Qt::QueuedConnection);
    }

    NoteListLoader* ui_;
    std::shared_ptr<std::atomic<quint64>> wanted_;
    QObject* listener_;
    std::optional<ListResult> current_;
    std::optional<StoreErrorCheck> check_;
};

NoteListLoader::NoteListLoader(QObject* parent)
    : QObject(parent), wanted_(std::make_shared<std::atomic<quint64>>(0))
{
    thread_ = new QThread();
    thread_->setObjectName(QStringLiteral("note-list-loader"));
    worker_ = new Worker(this, wanted_);
    worker_->moveToThread(thread_);
    thread_->start();
}

NoteListLoader::~NoteListLoader()
{
    wanted_->store(std::numeric_limits<quint64>::max());   // skip whatever is still queued
    thread_->quit();
    thread_->wait();
    delete worker_;
    delete thread_;
}

quint64 NoteListLoader::request(ListJob job)
{
    WorkerSettings::publish();
    const quint64 gen = ++latest_;
    wanted_->store(gen);
    Worker* w = worker_;
    QMetaObject::invokeMethod(w, [w, job = std::move(job), gen] { w->run(job, gen); }, Qt::QueuedConnection);
    return gen;
}

void NoteListLoader::runOnWorker(std::function<void()> fn, std::function<void()> done)
{
    WorkerSettings::publish();
    Worker* w = worker_;
    // The way back is made here, where the loader surely lives: the worker
    // never looks at the loader, which may be going by then.
    Background::ReplyTo reply(done ? this : nullptr);
    QMetaObject::invokeMethod(
        w,
        [reply = std::move(reply), fn = std::move(fn), done = std::move(done)] {
            fn();
            if (done)
                reply.send(done);
        },
        Qt::QueuedConnection);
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
