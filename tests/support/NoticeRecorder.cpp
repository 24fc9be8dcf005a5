/*
 * Keeps a locked list of the notifications seen for the given names and raises a semaphore for
 * each one, so a waiting thread can sleep until the list has grown.
 */
#include "NoticeRecorder.h"

#include "platform/core/NotificationCenter.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

NoticeRecorder::NoticeRecorder(const QStringList& names)
{
    for (const QString& name : names) {
        NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification& n) {
            {
                QMutexLocker lock(&mutex_);
                // The entry goes in before the release, so a waiter woken by it finds it in the
                // list.
                entries_.append({n.name, n.object, QThread::currentThread()});
            }
            arrived_.release();
        });
    }
}

NoticeRecorder::~NoticeRecorder()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

bool NoticeRecorder::waitFor(const QString& name, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (this->count(name) < count) {
        // A release for another name only causes a recount. The floor of 1 ms keeps the timeout
        // from going negative, which would wait without end.
        if (!arrived_.tryAcquire(1, int(qMax<qint64>(1, deadline.remainingTime()))))
            return this->count(name) >= count;
    }
    return true;
}

QList<NoticeRecorder::Entry> NoticeRecorder::entries(const QString& name) const
{
    QMutexLocker lock(&mutex_);
    QList<Entry> out;
    for (const Entry& e : entries_) {
        if (e.name == name)
            out.append(e);
    }
    return out;
}

QList<QVariant> NoticeRecorder::objects(const QString& name) const
{
    QList<QVariant> out;
    for (const Entry& e : entries(name))
        out.append(e.object);
    return out;
}
