#pragma once
// Holds the first whole-list read of the shared store where it starts on the
// list's own connection (the reading thread waits there) until released, so a
// test sees what comes before the rest of a list. However the test ends, the
// read goes on and the hold is removed.

#include "store/DBAccess.h"

#include <QSemaphore>

#include <atomic>

class HeldListRead {
public:
    HeldListRead()
    {
        gDBAccess->setListReadObserver([this] {
            if (held_.exchange(true))
                return;
            entered_.release();
            release_.acquire();
        });
    }
    ~HeldListRead()
    {
        release_.release(2);
        gDBAccess->setListReadObserver({});
    }
    HeldListRead(const HeldListRead&) = delete;
    HeldListRead& operator=(const HeldListRead&) = delete;

    // True once the read is being held (within ten seconds).
    bool waitHeld() { return entered_.tryAcquire(1, 10000); }
    // Lets the held read go on.
    void release() { release_.release(); }

private:
    QSemaphore entered_;
    QSemaphore release_;
    std::atomic<bool> held_{false};
};
