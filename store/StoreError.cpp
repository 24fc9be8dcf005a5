/*
 * Keeps a failure count and the last message for each thread; a check compares the count at its
 * construction with the present one, so checks can nest.
 */
#include "store/StoreError.h"

#include <atomic>

Q_LOGGING_CATEGORY(lcStore, "vq.store")

namespace {
thread_local quint64 t_failures = 0;
thread_local QString t_lastError;
std::atomic<quint64> g_damage{0};
}

StoreErrorCheck::StoreErrorCheck() : start_(t_failures) {}

bool StoreErrorCheck::failed() const
{
    return t_failures != start_;
}

QString StoreErrorCheck::errorText() const
{
    return failed() ? t_lastError : QString();
}

void StoreErrorCheck::forgive() const
{
    // The message stays, so lastErrorText() still returns the forgiven failure.
    t_failures = start_;
}

QString StoreErrorCheck::lastErrorText()
{
    return t_lastError;
}

quint64 StoreErrorCheck::damageCount()
{
    return g_damage.load();
}

void StoreErrorCheck::record(const QString& message, bool damage)
{
    if (damage)
        ++g_damage;
    ++t_failures;
    t_lastError = message;
}
