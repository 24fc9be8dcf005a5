#pragma once
// Runs functions on the thread an object lives on, in the order they were
// queued. The functions pass through a queue under a standard mutex and the
// thread is only woken through Qt's event queue, so the hand-over of what a
// function captured is ordered by a lock every thread checker sees.

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

class QueuedCalls : public QObject {
    Q_OBJECT
public:
    QueuedCalls();
    ~QueuedCalls() override;
    // Queues fn; it runs on this object's thread unless the object is
    // destroyed first. Any thread.
    void post(std::function<void()> fn);
    // Runs fn on this object's thread and returns when it has run; at once
    // when called there. Not from a thread whose loop fn depends on.
    void run(std::function<void()> fn);
    bool isCurrent() const;

    // The one object of the main (application) thread; made on first use.
    static QueuedCalls& mainThread();

private:
    Q_INVOKABLE void drain();
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};
