/*
 * Forwards the sync engines' sleep calls to the callables given at construction; an empty one
 * turns its call into a no-op.
 */
#include "app/AppSyncHost.h"

#include <limits>

AppSyncHost::AppSyncHost(std::function<void()> enableSleep, std::function<void()> disableSleep)
    : enableSleep_(std::move(enableSleep)), disableSleep_(std::move(disableSleep))
{
}

// Infinity exceeds every finite limit it is compared with.
double AppSyncHost::backgroundTimeRemaining() const { return std::numeric_limits<double>::infinity(); }

void AppSyncHost::enableSleep()
{
    if (enableSleep_)
        enableSleep_();
}

void AppSyncHost::disableSleep()
{
    if (disableSleep_)
        disableSleep_();
}
