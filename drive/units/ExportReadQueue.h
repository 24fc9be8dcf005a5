#pragma once
// One worker thread that reads downloaded exports (unpacking, the XML, the
// footer, the pictures decoded and written) while the engine's thread goes on
// with the next request. Jobs run one at a time in the order they were handed
// in, and their deliveries run on the thread that made the queue, in that
// same order, so what a read yields is applied in order.
//
// Made, fed and delivered on one thread (the engine's); stop() may be called
// from any thread. A job's delivery is dropped (not run) when its context is
// gone by then or the queue was stopped: whatever the job captured is then
// destroyed, which is where a read gives back the files it wrote.

#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class ExportReadQueue {
public:
    // beforeJob (if any) runs on the worker before each job.
    explicit ExportReadQueue(std::function<void()> beforeJob = {});
    // Stops (see stop()) and ends the worker.
    ~ExportReadQueue();
    ExportReadQueue(const ExportReadQueue&) = delete;
    ExportReadQueue& operator=(const ExportReadQueue&) = delete;

    // work runs on the worker; then deliver runs on the queue's thread, after
    // the deliveries of every job handed in before, if context still lives.
    void submit(QObject* context, std::function<void()> work, std::function<void()> deliver);

    // Drops every job not begun and every delivery not yet run, and waits
    // for the job under way. The queue takes new jobs afterwards.
    void stop();

    // Jobs handed in and not yet delivered or dropped.
    int outstanding() const;

private:
    struct Job {
        QPointer<QObject> context;   // read on the queue's thread only
        std::function<void()> work;
        std::function<void()> deliver;
        bool done = false;
    };
    void runWorker();
    void deliverDone();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::shared_ptr<Job>> jobs_;   // in order; the done ones at the front
    std::shared_ptr<Job> running_;
    bool quit_ = false;
    std::unique_ptr<QObject> notifier_;       // on the queue's thread: deliveries are posted to it
    std::function<void()> beforeJob_;
    std::thread worker_;
};
