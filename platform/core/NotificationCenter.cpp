#include "platform/core/NotificationCenter.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void* owner, const QString& name, Handler handler)
{
    QMutexLocker lock(&mutex_);
    entries_.push_back({owner, name, std::move(handler), nextId_++, nullptr, std::make_shared<Live>()});
}

void NotificationCenter::addObserver(QObject* context, const QString& name, Handler handler)
{
    Q_ASSERT(context);
    QMutexLocker lock(&mutex_);
    const bool first = std::none_of(entries_.begin(), entries_.end(),
                                    [context](const Entry& e) { return e.context == context; });
    entries_.push_back({context, name, std::move(handler), nextId_++, context, nullptr});
    if (first) {
        // Direct: runs in the destroying thread at the start of ~QObject, and
        // takes the mutex, so no post can still be queuing to the context.
        QObject::connect(context, &QObject::destroyed, context,
                         [this, context] { removeObserver(context); }, Qt::DirectConnection);
    }
}

void NotificationCenter::retire(std::vector<std::shared_ptr<Live>>& gone)
{
    // Outside mutex_: a running handler may post or register meanwhile.
    const Qt::HANDLE self = QThread::currentThreadId();
    for (const std::shared_ptr<Live>& live : gone) {
        std::unique_lock lock(live->mutex);
        live->removed = true;
        // A call on this thread (the handler removing itself) is not waited for.
        live->finished.wait(lock, [&] {
            return std::none_of(live->running.begin(), live->running.end(),
                                [self](Qt::HANDLE t) { return t != self; });
        });
    }
}

void NotificationCenter::removeObserver(const void* owner)
{
    std::vector<std::shared_ptr<Live>> gone;
    {
        QMutexLocker lock(&mutex_);
        std::erase_if(entries_, [&](const Entry& e) {
            if (e.owner != owner)
                return false;
            if (e.live)
                gone.push_back(e.live);
            return true;
        });
    }
    retire(gone);
}

void NotificationCenter::removeObserver(const void* owner, const QString& name)
{
    std::vector<std::shared_ptr<Live>> gone;
    {
        QMutexLocker lock(&mutex_);
        std::erase_if(entries_, [&](const Entry& e) {
            if (e.owner != owner || e.name != name)
                return false;
            if (e.live)
                gone.push_back(e.live);
            return true;
        });
    }
    retire(gone);
}

void NotificationCenter::postNotification(const QString& name, const QVariant& object)
{
    // Copy the matching handlers so that observers may (un)register while being called.
    const Notification note{name, object};
    std::vector<std::pair<Handler, std::shared_ptr<Live>>> calls;
    {
        QMutexLocker lock(&mutex_);
        for (const Entry& e : entries_) {
            if (e.name != name)
                continue;
            if (e.context) {
                // Queued under the mutex: the context cannot finish its
                // destructor meanwhile, and Qt drops events posted to an object
                // that is destroyed before they run.
                QMetaObject::invokeMethod(e.context, [h = e.handler, note] { h(note); },
                                          Qt::QueuedConnection);
            } else {
                calls.emplace_back(e.handler, e.live);
            }
        }
    }
    const Qt::HANDLE self = QThread::currentThreadId();
    for (const auto& [handler, live] : calls) {
        {
            std::lock_guard lock(live->mutex);
            if (live->removed)
                continue;
            live->running.push_back(self);
        }
        struct Done {
            Live& live;
            Qt::HANDLE self;
            ~Done()
            {
                std::lock_guard lock(live.mutex);
                live.running.erase(std::find(live.running.begin(), live.running.end(), self));
                live.finished.notify_all();
            }
        } done{*live, self};
        handler(note);
    }
}
