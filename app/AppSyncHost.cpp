#include "app/AppSyncHost.h"

#include <limits>

AppSyncHost::AppSyncHost(std::function<void()> enableSleep) : enableSleep_(std::move(enableSleep)) {}

double AppSyncHost::backgroundTimeRemaining() const { return std::numeric_limits<double>::infinity(); }

void AppSyncHost::enableSleep()
{
    if (enableSleep_)
        enableSleep_();
}
