/*
 * Keeps the hooks per point in one function-local map, built on first use, so add() does not
 * depend on static initialisation order.
 */
#include "app/AppHooks.h"

#include <map>
#include <vector>

namespace AppHooks {
namespace {
std::map<AppHookPoint, std::vector<std::function<void()>>>& table()
{
    static std::map<AppHookPoint, std::vector<std::function<void()>>> t;
    return t;
}
}

void add(AppHookPoint point, std::function<void()> fn) { table()[point].push_back(std::move(fn)); }

void run(AppHookPoint point)
{
    // A copy: a hook may add hooks.
    const auto fns = table()[point];
    // Hooks added meanwhile wait for the point's next run.
    for (const auto& fn : fns)
        if (fn)
            fn();
}

void clear() { table().clear(); }
} // namespace AppHooks
