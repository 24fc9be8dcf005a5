/*
 * Keeps two callbacks that install() replaces and the calls below run; before that they are empty
 * and are skipped.
 */
#include "platform/core/SleepInhibit.h"

namespace {
// A function-local static is built at first use, so other static initialisers may call this.
std::function<void()>& disabler()
{
    static std::function<void()> f;
    return f;
}
std::function<void()>& enabler()
{
    static std::function<void()> f;
    return f;
}
} // namespace

namespace SleepInhibit {

void install(std::function<void()> disable, std::function<void()> enable)
{
    disabler() = std::move(disable);
    enabler() = std::move(enable);
}

void disableSleep()
{
    if (disabler())
        disabler()();
}

void enableSleep()
{
    if (enabler())
        enabler()();
}

} // namespace SleepInhibit
