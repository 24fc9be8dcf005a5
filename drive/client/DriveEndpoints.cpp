/*
 * Builds request addresses from the configured base and decides, by scheme and host, which
 * addresses may be contacted.
 */
#include "drive/client/DriveEndpoints.h"

#include "platform/net/NetAddress.h"
#include "platform/secrets/ServiceConfig.h"

DriveEndpoints DriveEndpoints::fromSettings()
{
    return {QUrl(ServiceConfig::googleApiUrl()), QUrl(ServiceConfig::googleAuthUrl()), QUrl(ServiceConfig::googleTokenUrl())};
}

QUrl DriveEndpoints::api(const QString& path) const
{
    QUrl u = apiBase;
    QString base = u.path();
    // A base path of "/" with path "/drive/v2/about" gives "/drive/v2/about", without a doubled
    // slash; path must bring its own leading slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    u.setPath(base + path);
    return u;
}

bool isAllowedDriveUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    if (scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    if (scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return false;
    return NetAddress::isLoopbackHost(url.host());
}
