#pragma once
// Reads downloaded exports (unpacking, the XML, the footer, the pictures
// decoded and written) off the engine's thread while it goes on with the next
// request. Jobs run one at a time on the program's background executor, in
// the order they were handed in, and their deliveries run on their context's
// thread, in that same order, so what a read yields is applied in order.
//
// Fed on one thread (the engine's); stop() may be called from any thread but
// a job's. A job's delivery is dropped (not run) when its context is gone by
// then or the queue was stopped: whatever the job captured is then
// destroyed, which is where a read gives back the files it wrote.

#include "platform/core/Background.h"

#include <QObject>

#include <functional>
#include <memory>

class ExportReadQueue {
public:
    // beforeJob (if any) runs on the worker before each job.
    explicit ExportReadQueue(std::function<void()> beforeJob = {});
    // Stops (see stop()).
    ~ExportReadQueue();
    ExportReadQueue(const ExportReadQueue&) = delete;
    ExportReadQueue& operator=(const ExportReadQueue&) = delete;

    // work runs on the worker; then deliver runs on context's thread, after
    // the deliveries of every job handed in before, if context still lives.
    void submit(QObject* context, std::function<void()> work, std::function<void()> deliver);

    // Drops every job not begun and every delivery not yet run, and waits
    // for the job under way. The queue takes new jobs afterwards.
    void stop();

    // Jobs handed in and not yet delivered or dropped.
    int outstanding() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    Background::Sequence sequence_;
};
