#pragma once
// Process-wide broadcast of named notices ("NOTI_LOADNOTELIST", ...).
// Any thread may post. Two kinds of observer:
// - bound to a QObject context (screens and anything that can be destroyed):
//   the handler runs queued on the context's thread, and never once the
//   context is destroyed, even when a worker posts while it is going away;
// - plain owner pointers (process-wide services): the handler runs
//   synchronously on the posting thread. Thread-safe.

#include <QString>
#include <QVariant>
#include <QMutex>
#include <functional>
#include <vector>

class QObject;

struct Notification {
    QString name;
    QVariant object;   // the notice's object: a number, a string, or empty
};

class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // Registers handler for name. owner identifies the observer for removal;
    // it is never dereferenced.
    void addObserver(const void* owner, const QString& name, Handler handler);
    // Registers handler for name, delivered queued on context's thread while
    // context lives. The registration ends by itself when context is destroyed.
    void addObserver(QObject* context, const QString& name, Handler handler);
    // Removes every registration of owner (all names).
    void removeObserver(const void* owner);
    // Removes owner's registrations for one name.
    void removeObserver(const void* owner, const QString& name);

    // Calls every observer of name, in order of registration, on this thread.
    // Observers added or removed during delivery take effect from the next post.
    void postNotification(const QString& name, const QVariant& object = {});

private:
    struct Entry { const void* owner; QString name; Handler handler; quint64 id; QObject* context; };
    QMutex mutex_;
    std::vector<Entry> entries_;
    quint64 nextId_ = 1;
};
