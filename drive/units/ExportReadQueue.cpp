#include "drive/units/ExportReadQueue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

struct Job {
    quint64 id = 0;
    std::function<void()> work;
    std::function<void()> deliver;
};

} // namespace

// The jobs are owned here, from their hand-in to their delivery: what the
// executor holds of them is their number, so a stop lets go of everything
// they captured at once.
struct ExportReadQueue::State {
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<std::shared_ptr<Job>> jobs;   // handed in, not yet delivered or dropped
    std::shared_ptr<Job> running;
    quint64 lastId = 0;
    std::function<void()> beforeJob;

    // Under mutex: the job still queued, or null.
    std::shared_ptr<Job> find(quint64 id) const
    {
        const auto it = std::find_if(jobs.begin(), jobs.end(), [id](const auto& j) { return j->id == id; });
        return it == jobs.end() ? nullptr : *it;
    }
    // Takes the job out of the queue; the job when it was still there.
    std::shared_ptr<Job> remove(quint64 id)
    {
        std::lock_guard lock(mutex);
        const auto it = std::find_if(jobs.begin(), jobs.end(), [id](const auto& j) { return j->id == id; });
        if (it == jobs.end())
            return nullptr;
        std::shared_ptr<Job> taken = std::move(*it);
        jobs.erase(it);
        return taken;
    }
};

namespace {

// Held by a job's delivery: when the delivery goes unrun (its context gone,
// or the executor stopped), the job leaves the queue with it.
struct Settle {
    Settle() = default;
    Settle(const Settle&) = delete;
    Settle& operator=(const Settle&) = delete;
    std::weak_ptr<ExportReadQueue::State> state;
    quint64 id = 0;
    ~Settle()
    {
        if (std::shared_ptr<ExportReadQueue::State> s = state.lock())
            s->remove(id);   // destroyed here, outside the queue's lock
    }
};

} // namespace

ExportReadQueue::ExportReadQueue(std::function<void()> beforeJob) : state_(std::make_shared<State>())
{
    state_->beforeJob = std::move(beforeJob);
}

ExportReadQueue::~ExportReadQueue()
{
    stop();
}

void ExportReadQueue::submit(QObject* context, std::function<void()> work, std::function<void()> deliver)
{
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    job->deliver = std::move(deliver);
    quint64 id = 0;
    {
        std::lock_guard lock(state_->mutex);
        id = job->id = ++state_->lastId;
        state_->jobs.push_back(std::move(job));
    }
    const std::shared_ptr<State> state = state_;
    auto settle = std::make_shared<Settle>();
    settle->state = state;
    settle->id = id;
    const bool delivers = context != nullptr;
    sequence_.post(
        context,
        [state, id] {
            std::shared_ptr<Job> mine;
            {
                std::lock_guard lock(state->mutex);
                mine = state->find(id);
                if (!mine)
                    return;   // dropped by a stop
                state->running = mine;
            }
            if (state->beforeJob)
                state->beforeJob();
            mine->work();
            std::lock_guard lock(state->mutex);
            state->running.reset();
            mine.reset();   // a stop may be waiting to let go of it
            state->idle.notify_all();
        },
        [state, id, settle, delivers] {
            const std::shared_ptr<Job> job = state->remove(id);
            if (job && delivers)
                job->deliver();
        });
}

void ExportReadQueue::stop()
{
    std::deque<std::shared_ptr<Job>> dropped;
    {
        std::unique_lock lock(state_->mutex);
        dropped.swap(state_->jobs);
        state_->idle.wait(lock, [this] { return !state_->running; });
    }
    // Destroyed outside the lock: what they captured may do work of its own.
    dropped.clear();
}

int ExportReadQueue::outstanding() const
{
    std::lock_guard lock(state_->mutex);
    return int(state_->jobs.size());
}
