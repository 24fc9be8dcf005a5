#include "platform/core/NotificationCenter.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void* owner, const QString& name, Handler handler)
{
    QMutexLocker lock(&mutex_);
    entries_.push_back({owner, name, std::move(handler), nextId_++, nullptr});
}

void NotificationCenter::addObserver(QObject* context, const QString& name, Handler handler)
{
    Q_ASSERT(context);
    QMutexLocker lock(&mutex_);
    const bool first = std::none_of(entries_.begin(), entries_.end(),
                                    [context](const Entry& e) { return e.context == context; });
    entries_.push_back({context, name, std::move(handler), nextId_++, context});
    if (first) {
        // Direct: runs in the destroying thread at the start of ~QObject, and
        // takes the mutex, so no post can still be queuing to the context.
        QObject::connect(context, &QObject::destroyed, context,
                         [this, context] { removeObserver(context); }, Qt::DirectConnection);
    }
}

void NotificationCenter::removeObserver(const void* owner)
{
    QMutexLocker lock(&mutex_);
    std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const QString& name)
{
    QMutexLocker lock(&mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner && e.name == name; });
}

void NotificationCenter::postNotification(const QString& name, const QVariant& object)
{
    // Copy the matching handlers so that observers may (un)register while being called.
    const Notification note{name, object};
    std::vector<Handler> handlers;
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
                handlers.push_back(e.handler);
            }
        }
    }
    for (const Handler& h : handlers)
        h(note);
}
