/*
 * Keeps one process-wide host behind a mutex; shared() returns an owning copy, which stays valid
 * after a replacement.
 */
#include "sync/SyncHost.h"

#include <mutex>

namespace {
std::mutex g_hostMutex;
std::shared_ptr<SyncHost> g_host;
} // namespace

std::shared_ptr<SyncHost> SyncHost::shared()
{
    std::lock_guard lock(g_hostMutex);
    return g_host;
}

void SyncHost::setShared(std::shared_ptr<SyncHost> host)
{
    std::lock_guard lock(g_hostMutex);
    g_host = std::move(host);
}
