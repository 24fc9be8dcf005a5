/*
 * Holds what a sync run needs around its actual work: the abort flag, the hold on the store,
 * progress reports, and calls to the main thread. Reports go through deliver, which queues them
 * for the delegate on the main thread. A stop is a request: forceTerminate sets abortSync, and
 * running work has to ask checkAbort to notice it. linkMutex_ guards link_ and holdMutex_ guards
 * storeHold_, since several threads may use them.
 */
#include "sync/Sync.h"

#include "sync/QueuedCalls.h"
#include "sync/SyncHost.h"

#include "model/settingsblock/SettingsBlock.h"
#include "platform/core/MainThread.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include "platform/defaults/UserDefaults.h"

namespace {
// Less background time than this and a run gives up.
constexpr double kMinBackgroundSeconds = 60;
} // namespace

Sync::Sync() = default;

Sync::Sync(const SyncStore& store) : syncStore_(store) {}

Sync::~Sync()
{
    // The flag comes first so that running work can end; the wait then keeps the members alive
    // until the thread is done with them.
    forceTerminate();
    engineThread.quit();
    engineThread.wait(-1);
}

void Sync::setDelegate(SyncDelegate* delegate, QObject* receiver)
{
    // A missing delegate or receiver clears the link. A link is replaced whole and never changed,
    // so a report already queued keeps the one it was sent with.
    std::shared_ptr<const DelegateLink> next;
    if (delegate && receiver)
        next = std::make_shared<const DelegateLink>(DelegateLink{delegate, QPointer<QObject>(receiver)});
    QMutexLocker lock(&linkMutex_);
    link_ = std::move(next);
}

std::shared_ptr<const Sync::DelegateLink> Sync::link() const
{
    QMutexLocker lock(&linkMutex_);
    return link_;
}

void Sync::deliver(std::function<void(SyncDelegate&)> call)
{
    std::shared_ptr<const DelegateLink> target = link();
    if (!target)
        return;
    // Queued even on the main thread, so reports keep their order whichever
    // thread sent them; the receiver is tested where it lives.
    if (!QCoreApplication::instance())
        return;
    // The report goes to the delegate set when it was sent, even if another has been set since,
    // and is dropped when that receiver is gone.
    onMainThread([target, call = std::move(call)] {
        if (target->receiver)
            call(*target->delegate);
    });
}

// ---- Abort ------------------------------------------------------------------

bool Sync::checkAbort()
{
    // Both this case and the next store their answer in abortSync, so the run stays aborted even
    // if the cause passes. With 59 seconds of background time left it gives up, with 60 it goes
    // on.
    if (storeClosing()) {
        abortSync = true;
        return true;
    }
    const std::shared_ptr<SyncHost> host = SyncHost::shared();
    if (host && host->inBackground() && host->backgroundTimeRemaining() < kMinBackgroundSeconds) {
        abortSync = true;
        return true;
    }
    return abortSync;
}

void Sync::forceTerminate() { abortSync = true; }

bool Sync::terminateSync(int timeoutMs)
{
    forceTerminate();
    engineThread.quit();
    // After a timeout the thread may still be using the memory, so nothing is freed. The abort
    // flag stays set, and the caller may try again.
    if (!engineThread.wait(timeoutMs))
        return false;
    freeMemory();
    return true;
}

// ---- The store ---------------------------------------------------------

std::shared_ptr<WorkerHolds::Hold> Sync::holdStore()
{
    return std::make_shared<WorkerHolds::Hold>(syncStore_ ? syncStore_->holdForWorker() : WorkerHolds::Hold());
}

void Sync::keepStoreHold(std::shared_ptr<WorkerHolds::Hold> hold)
{
    std::shared_ptr<WorkerHolds::Hold> before;
    {
        QMutexLocker lock(&holdMutex_);
        before = std::exchange(storeHold_, std::move(hold));
        // Given the hold it already keeps, it must not go on to release it.
        if (before == storeHold_)
            return;
    }
    // Released outside the lock, so storeClosing on another thread does not wait for it.
    if (before)
        before->release();
}

void Sync::releaseStoreHold()
{
    std::shared_ptr<WorkerHolds::Hold> hold;
    {
        QMutexLocker lock(&holdMutex_);
        // Taking the hold out under the lock means it is released once; a second call finds
        // nothing.
        hold = std::exchange(storeHold_, nullptr);
    }
    if (hold)
        hold->release();
}

bool Sync::storeClosing() const
{
    QMutexLocker lock(&holdMutex_);
    return storeHold_ && storeHold_->ownerClosing();
}

// ---- Reports ------------------------------------------------------------------

void Sync::sendResponse(int code)
{
    deliver([code](SyncDelegate& d) { d.Response_EvernoteSyncProcessView(code); });
}

int Sync::progressPercent(int code, int item, int items)
{
    if (code == SyncProgress::Reset || code == SyncProgress::Finished)
        return 100;
    // Guards the division below and reports 0 while the number of items is unknown.
    if (items < 1)
        return 0;
    if (item >= items)
        return 100;
    const float ratio = float(item) / float(items);
    // Cut, not rounded: item 2 of 3 gives 66, so 100 is not shown early.
    return int(double(ratio) * 100.0);
}

void Sync::sendProgressValue(int code)
{
    // Worked out now, not when the report is delivered, so items counted in between do not change
    // it.
    const int percent = progressPercent(code, item, items);
    deliver([code, percent](SyncDelegate& d) { d.Response_EvernoteSyncProcessValue(code, percent); });
}

void Sync::increaseServerProgress()
{
    item.add(1);
    sendProgressValue(SyncProgress::Item);
}

void Sync::increaseLocalProgress()
{
    item.add(1);
    sendProgressValue(SyncProgress::Item);
}

// ---- Settings -------------------------------------------------------------------

void Sync::onMainThread(std::function<void()> fn, bool wait)
{
    // Without wait, fn is queued even on the main thread, so what it captures must outlive this
    // call. With wait on the main thread it runs at once, as queueing and waiting there would
    // never end.
    if (!QCoreApplication::instance() || (wait && MainThread::isCurrent()))
        fn();
    else if (wait)
        QueuedCalls::mainThread().run(std::move(fn));
    else
        QueuedCalls::mainThread().post(std::move(fn));
}

// Like a waiting onMainThread, but the wait can be given up as long as fn has not started. True
// means fn has run, false that it never will.
bool Sync::handOverToMain(std::function<void()> fn, const std::function<bool()>& giveUp)
{
    if (!QCoreApplication::instance() || MainThread::isCurrent()) {
        fn();
        return true;
    }
    enum class Phase { Queued, Running, Done, Dropped };
    struct State {
        std::mutex m;
        std::condition_variable cv;
        Phase phase = Phase::Queued;
    };
    // Shared, because the queued function may come up after a caller that gave up has returned.
    auto state = std::make_shared<State>();
    QueuedCalls::mainThread().post([state, fn = std::move(fn)] {
        {
            std::lock_guard lock(state->m);
            if (state->phase == Phase::Dropped)
                return;
            // From here on the caller can no longer give up, so things of the caller that fn
            // refers to stay valid while it runs.
            state->phase = Phase::Running;
        }
        fn();
        std::lock_guard lock(state->m);
        state->phase = Phase::Done;
        state->cv.notify_all();
    });
    std::unique_lock lock(state->m);
    while (state->phase != Phase::Done) {
        // giveUp is asked with the lock held, so it must not wait for the main thread, which may
        // need that lock to start fn.
        if (state->phase == Phase::Queued && giveUp()) {
            state->phase = Phase::Dropped;
            return false;
        }
        // Nothing signals a change in giveUp, so it is asked again about every 20 milliseconds.
        state->cv.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

void Sync::sendUserDefaults(const QVariantList& list)
{
    // The second entry must be there but is not read: the values written come from gSettings, and
    // the first entry only chooses which.
    if (list.size() < 2)
        return;
    bool ok = false;
    const int code = list.at(0).toInt(&ok);
    if (!ok)
        return;
    UserDefaults& store = UserDefaults::standard();
    switch (code) {
    case SyncSetting::RunningMarkers:
        store.setBool(QStringLiteral("OPT_SYNCERROR"), gSettings.OPT_SYNCERROR);
        store.setBool(QStringLiteral("OPT_GOOGLESYNCERROR"), gSettings.OPT_GOOGLESYNCERROR);
        break;
    case SyncSetting::EvernoteFullSync:
        store.setBool(QStringLiteral("OPT_EVERNOTEFULLSYNC"), gSettings.OPT_EVERNOTEFULLSYNC);
        break;
    case SyncSetting::LoginType:
        store.setInteger(QStringLiteral("OPT_LOGINTYPE"), gSettings.OPT_LOGINTYPE);
        break;
    case SyncSetting::GoogleFullSync:
        store.setBool(QStringLiteral("OPT_GOOGLEFULLSYNC"), gSettings.OPT_GOOGLEFULLSYNC);
        break;
    case SyncSetting::EvernoteConfigId:
        store.setString(QStringLiteral("OPT_EVERNOTECONFIGID"), gSettings.OPT_EVERNOTECONFIGID);
        break;
    default:
        break;
    }
    // Written out before the notice, so a delegate that is told finds the settings stored. An
    // unknown code changes nothing but is still reported.
    store.synchronize();
    notifySettingsWritten(code);
}

void Sync::notifySettingsWritten(int code)
{
    deliver([code](SyncDelegate& d) { d.syncUserDefaultsWritten(code); });
}

void Sync::sleep()
{
    // The host is looked up when the call runs, so one that has gone by then is simply skipped.
    onMainThread([] {
        if (const std::shared_ptr<SyncHost> host = SyncHost::shared())
            host->enableSleep();
    });
}
