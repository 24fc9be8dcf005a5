#pragma once
// Process-wide broadcast of named notices ("NOTI_LOADNOTELIST", ...).
// Any thread may post. Two kinds of observer:
// - bound to a QObject context (screens and anything that can be destroyed):
//   the handler runs queued on the context's thread, and never once the
//   context is destroyed, even when a worker posts while it is going away;
// - plain owner pointers (process-wide services that answer on the posting
//   thread): the handler runs synchronously on the posting thread; once
//   removeObserver(owner) returns, no call of owner's handlers is running or
//   will start, so an owner may remove itself in its destructor. Thread-safe.
// A pointer to a QObject subclass picks the context form.

#include <QString>
#include <QVariant>
#include <QMutex>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <memory>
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
    // Removes every registration of owner (all names). Waits for a call of
    // owner's handlers running on another thread to return (so a handler must
    // not wait for the thread that removes it); from inside the handler itself
    // it returns at once.
    void removeObserver(const void* owner);
    // Removes owner's registrations for one name.
    void removeObserver(const void* owner, const QString& name);

    // Calls every observer of name, in order of registration, on this thread.
    // Observers added or removed during delivery take effect from the next post.
    void postNotification(const QString& name, const QVariant& object = {});

private:
    // One registration of a plain owner: `removed` stops calls not yet begun,
    // `running` (the calling threads) lets a remover wait for the ones under
    // way. Only the remover waits, so posts never block one another.
    struct Live {
        std::mutex mutex;
        std::condition_variable finished;
        bool removed = false;
        std::vector<Qt::HANDLE> running;
    };
    struct Entry {
        const void* owner;
        QString name;
        Handler handler;
        quint64 id;
        QObject* context;
        std::shared_ptr<Live> live;   // plain owners only
    };
    void retire(std::vector<std::shared_ptr<Live>>& gone);

    QMutex mutex_;
    std::vector<Entry> entries_;
    quint64 nextId_ = 1;
};
