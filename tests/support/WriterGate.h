#pragma once
// The store writer in tests: holding it busy, and waiting until the writes
// queued so far have run and their answers reached the UI thread.

#include "store/StoreWriter.h"

#include <QCoreApplication>
#include <QSemaphore>

#include <memory>

// Holds the store's writer busy until released: writes asked for meanwhile
// wait behind it, as behind a long write.
class WriterGate {
public:
    WriterGate() : state_(std::make_shared<State>())
    {
        // The writer holds the semaphores too: a gate may go while the
        // writer is still on its way out of the wait.
        StoreWriter::shared().submit<bool>(nullptr, [state = state_](DBAccess&) {
            state->entered.release();
            state->open.acquire();
            return true;
        });
        state_->entered.acquire();
    }
    ~WriterGate() { release(); }
    WriterGate(const WriterGate&) = delete;
    WriterGate& operator=(const WriterGate&) = delete;
    void release()
    {
        if (!released_)
            state_->open.release();
        released_ = true;
    }

private:
    struct State {
        QSemaphore entered, open;
    };
    std::shared_ptr<State> state_;
    bool released_ = false;
};

// Runs every write queued so far, then delivers their answers (and what those
// answers queue in turn) on this thread. Never with a WriterGate closed.
inline void writesSettled()
{
    StoreWriter::shared().drain();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}
