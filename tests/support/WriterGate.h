#pragma once
// The store writer in tests: holding it busy, and waiting until the writes
// queued so far have run and their answers reached the UI thread.

#include "store/StoreWriter.h"

#include <QCoreApplication>
#include <QSemaphore>

// Holds the store's writer busy until released: writes asked for meanwhile
// wait behind it, as behind a long write.
class WriterGate {
public:
    WriterGate()
    {
        StoreWriter::shared().submit<bool>(nullptr, [this](DBAccess&) {
            entered_.release();
            open_.acquire();
            return true;
        });
        entered_.acquire();
    }
    ~WriterGate() { release(); }
    WriterGate(const WriterGate&) = delete;
    WriterGate& operator=(const WriterGate&) = delete;
    void release()
    {
        if (!released_)
            open_.release();
        released_ = true;
    }

private:
    QSemaphore entered_, open_;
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
