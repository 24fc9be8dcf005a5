#include "platform/core/NotificationCenter.h"

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void* owner, const QString& name, Handler handler)
{
    QMutexLocker lock(&mutex_);
    entries_.push_back({owner, name, std::move(handler), nextId_++});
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
    std::vector<Handler> handlers;
    {
        QMutexLocker lock(&mutex_);
        for (const Entry& e : entries_)
            if (e.name == name)
                handlers.push_back(e.handler);
    }
    const Notification note{name, object};
    for (const Handler& h : handlers)
        h(note);
}
