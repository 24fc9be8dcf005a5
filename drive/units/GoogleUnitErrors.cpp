/*
 * Builds the work units' errors in three kinds, numbered, local and cancelled, and recognises a
 * numbered one by its domain and code together.
 */
#include "drive/units/GoogleUnitErrors.h"

DriveError unitError(int code)
{
    return DriveError::sdk(code);
}

DriveError unitLocalError(int code, const QString& message)
{
    return {kUnitLocalErrorDomain, code, 0, {}, message};
}

DriveError unitAbortError()
{
    return DriveError::transport(kCancelledCode, QStringLiteral("cancelled"), QStringLiteral("The sync was stopped"));
}

bool isUnitError(const DriveError& error, int code)
{
    return error.domain == kSdkErrorDomain && error.code == code;
}
