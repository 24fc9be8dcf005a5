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
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    u.setPath(base + path);
    return u;
}

bool isAllowedDriveUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    return NetAddress::isLoopbackHost(url.host());
}
