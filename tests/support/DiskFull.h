#pragma once
// While it lives, no file of this process takes a byte more: every write
// fails (EFBIG) as on a full disk, and the signal such a write raises is
// ignored. Files are still made and renamed, as on a full disk. Given room,
// a nearly full disk: no file grows past that many bytes.

#include <csignal>
#include <sys/resource.h>

class DiskFull {
public:
    explicit DiskFull(rlim_t room = 0)
    {
        getrlimit(RLIMIT_FSIZE, &before_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = before_;
        none.rlim_cur = room;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~DiskFull()
    {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previous_);
    }
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

private:
    rlimit before_{};
    void (*previous_)(int) = nullptr;
};
