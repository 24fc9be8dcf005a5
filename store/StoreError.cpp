#include "store/StoreError.h"

Q_LOGGING_CATEGORY(lcStore, "vq.store")

namespace {
thread_local quint64 t_failures = 0;
thread_local QString t_lastError;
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

void StoreErrorCheck::record(const QString& message)
{
    ++t_failures;
    t_lastError = message;
}
