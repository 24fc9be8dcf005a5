#pragma once
// The one way to run work off the UI thread and hand its answer back. The
// work runs on a pool thread; its answer runs on the context's own thread,
// and the context is looked at only there (where it is deleted): a context
// deleted while its work runs gets nothing and is never touched from the
// worker. The work must own (or share) everything it touches.
//
//   Background::run<QList<Row>>(this, [] { return readRows(); },
//                               [this](QList<Row> rows) { show(rows); });
//
// Two lanes, both apart from Qt's global pool (which the toolkit paints
// with): Local for the program's own slow work (files, pictures, the store),
// Network for calls that may block on a server for minutes.
//
// The pools are plain threads made on first use: nothing here makes a QObject
// or Qt's per-thread state on a thread that has none.

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace Background {

enum class Lane { Local, Network };

// The way back to a context's thread: made where the context surely lives
// (normally on its thread), sent from any thread. A call sent runs on the
// context's thread while the context lives and is dropped unrun once it is
// gone; the worker never looks at the context itself.
class ReplyTo {
public:
    ReplyTo() = default;
    explicit ReplyTo(QObject* context);
    // Null when made without a context.
    bool bound() const { return link_ != nullptr; }
    // Any thread. Without a context, or once it is gone, fn is dropped (on
    // the sending thread); calls still queued when the context goes are
    // dropped with it, so what they hold is let go even when the context's
    // thread ends with it.
    void send(std::function<void()> fn) const;

    struct Link;

private:
    QPointer<QObject> context_;
    std::shared_ptr<Link> link_;
};

// Queues work on lane's pool. done, when given, runs after it on context's
// thread while context lives; with a null context it runs on the worker.
void post(Lane lane, QObject* context, std::function<void()> work, std::function<void()> done = {});

// The same with a value handed from work to done.
template <typename T>
void run(QObject* context, std::function<T()> work, std::function<void(T)> done, Lane lane = Lane::Local)
{
    auto value = std::make_shared<T>();
    post(
        lane, context, [value, work = std::move(work)]() mutable { *value = work(); },
        done ? std::function<void()>([value, done = std::move(done)] { done(std::move(*value)); })
             : std::function<void()>());
}


// Work that must run one piece at a time, in the order queued (a worker's own
// queue, without a thread of its own): each piece runs on lane's pool after
// the one before has ended. Copies share the queue; it lives while a copy or a
// queued piece does. done as with post.
class Sequence {
public:
    explicit Sequence(Lane lane = Lane::Local);
    void post(QObject* context, std::function<void()> work, std::function<void()> done = {}) const;
    void post(std::function<void()> work) const { post(nullptr, std::move(work)); }

private:
    struct Queue;
    std::shared_ptr<Queue> queue_;
};


// The end of the run: from now on work queued is dropped unrun (its done
// too); waits up to timeoutMs for the work already running or queued. True
// when none is left. Not from a pool thread.
bool stopAndWait(int timeoutMs);
// Tests: takes work again after stopAndWait.
void restart();
// Process-wide: onEnd runs first thing in every stopAndWait, from the thread
// that ends the run (it ends blocking calls that would outlast the bound: a
// client closes its connections); onRestart in restart. Quick, and neither may
// wait for the pools.
void addEndHook(std::function<void()> onEnd, std::function<void()> onRestart = {});
// Jobs queued or running on both lanes.
int pending();

} // namespace Background
