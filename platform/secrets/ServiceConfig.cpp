#include "platform/secrets/ServiceConfig.h"

#include "platform/core/DataHome.h"

#include <QSettings>

namespace {

QString lookup(const char* envName, const QString& iniKey, const QString& fallback = {})
{
    const QString env = qEnvironmentVariable(envName);
    if (!env.isEmpty())
        return env;
    QSettings file(ServiceConfig::configFilePath(), QSettings::IniFormat);
    const QString value = file.value(iniKey).toString();
    return value.isEmpty() ? fallback : value;
}

} // namespace

namespace ServiceConfig {

QString configFilePath()
{
    return DataHome::preferences() + QStringLiteral("/services.ini");
}

QString googleClientId() { return lookup("VQ_GOOGLE_CLIENT_ID", QStringLiteral("google/client_id")); }
QString googleClientSecret() { return lookup("VQ_GOOGLE_CLIENT_SECRET", QStringLiteral("google/client_secret")); }
QString evernoteConsumerKey() { return lookup("VQ_EVERNOTE_CONSUMER_KEY", QStringLiteral("evernote/consumer_key")); }
QString evernoteConsumerSecret() { return lookup("VQ_EVERNOTE_CONSUMER_SECRET", QStringLiteral("evernote/consumer_secret")); }

QString evernoteHost()
{
    return lookup("VQ_EVERNOTE_HOST", QStringLiteral("evernote/host"), QStringLiteral("www.evernote.com"));
}

QString evernoteChinaHost()
{
    return lookup("VQ_EVERNOTE_CHINA_HOST", QStringLiteral("evernote/china_host"), QStringLiteral("app.yinxiang.com"));
}

} // namespace ServiceConfig
