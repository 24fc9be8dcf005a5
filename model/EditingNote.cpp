/*
 * Announces a note rewritten by sync, and keeps the paths of held pictures from being handed back
 * as free. hold() replaces the set of held names, keepHeld() returns the free paths and queues the
 * rest, and takeReleased() or releaseAll() gives queued ones out later. One mutex guards both
 * names and queue.
 */
#include "model/EditingNote.h"

#include "platform/core/NotificationCenter.h"

#include <QSet>

#include <mutex>

AtomicValue<int> editingNoteIdx = -1;

void postSyncRewroteNote(int noteIdx)
{
    NotificationCenter::defaultCenter().postNotification(kNotiSyncRewroteNote, noteIdx);
}

namespace ShownPictures {
namespace {

struct Held {
    std::mutex mutex;
    QSet<QString> names;
    QList<QPair<QString, QString>> waiting;   // path, picture name
};

Held& held()
{
    static Held h;
    return h;
}

} // namespace

bool hold(const QStringList& names)
{
    QSet<QString> now;
    for (const QString& name : names)
        if (!name.isEmpty())
            now.insert(name);
    Held& h = held();
    std::lock_guard lock(h.mutex);
    h.names = now;
    // True means takeReleased() now has something to give; the queue itself is left alone.
    for (const auto& [path, name] : std::as_const(h.waiting))
        if (!now.contains(name))
            return true;
    return false;
}

QStringList keepHeld(const QStringList& paths, const std::function<QString(const QString&)>& nameOf)
{
    Held& h = held();
    std::lock_guard lock(h.mutex);
    QStringList free;
    for (const QString& path : paths) {
        // Runs under the lock, so nameOf must not call back into these functions: the mutex is not
        // recursive.
        const QString name = nameOf(path);
        if (h.names.contains(name))
            h.waiting.append({path, name});
        else
            free << path;
    }
    return free;
}

QStringList takeReleased()
{
    Held& h = held();
    std::lock_guard lock(h.mutex);
    QStringList out;
    // Walks backwards so removeAt() does not shift entries still to be seen; prepend restores the
    // order. With a, b, c queued and b held, out is a, c.
    for (qsizetype i = h.waiting.size() - 1; i >= 0; --i) {
        if (h.names.contains(h.waiting.at(i).second))
            continue;
        out.prepend(h.waiting.at(i).first);
        h.waiting.removeAt(i);
    }
    return out;
}

QStringList releaseAll()
{
    Held& h = held();
    std::lock_guard lock(h.mutex);
    h.names.clear();
    QStringList out;
    for (const auto& [path, name] : std::as_const(h.waiting))
        out << path;
    h.waiting.clear();
    return out;
}

} // namespace ShownPictures
