/*
 * Builds an error record; the initializers follow the members' declaration order, not the
 * parameters'.
 */
#include "sync/SyncError.h"

SyncError::SyncError(int code, const QString& title, const QString& detail, const QString& info)
    : errorDescription(QStringLiteral("")), errorCode(code), extraInfo(info), itemTitle(title), errorDetail(detail)
{
}
