/*
 * Answers each setting with a fresh search: the environment variable first, then the ini file,
 * then a default. The getters are thin calls into lookup(), which hands back text; those that
 * return numbers parse and range-check that text themselves, so a malformed entry never reaches
 * the caller as a number. setValue() is the one writer, and it shares the path and the check
 * before opening with lookup(). No value is cached between calls, so a write is seen by the next
 * getter unless an environment variable hides it.
 */
#include "platform/secrets/ServiceConfig.h"

#include "platform/core/DataHome.h"
#include "platform/core/IniGuard.h"
#include "platform/core/OwnerOnlyFile.h"
#include "platform/core/SettingsFormat.h"

#include <QSettings>

namespace {

// False when the file must not be opened: a value in it would make Qt decode
// with QDataStream, and it could be neither cleaned nor moved aside.
bool safeToOpen(const QString& path)
{
    // Refused alone blocks the opening; every other outcome lets the caller go on. The check works
    // on the file itself, so it may change what is on disk before QSettings sees it.
    return IniGuard::cleanFile(path).kind != IniGuard::Outcome::Refused;
}

QString lookup(const char* envName, const QString& iniKey, const QString& fallback = {})
{
    // An environment variable set to an empty string counts as unset and falls through to the
    // file.
    const QString env = qEnvironmentVariable(envName);
    if (!env.isEmpty())
        return env;
    const QString path = ServiceConfig::configFilePath();
    OwnerOnlyFile::restrict(path);
    // Must come before the QSettings below, which parses the file. A refused file acts like one
    // without the key.
    if (!safeToOpen(path))
        return fallback;
    QSettings file(path, SettingsFormat::format());
    const QString value = file.value(iniKey).toString();
    // An empty entry equals a missing one, so a default can't be switched off by blanking it: an
    // empty map/tile_standard still gives the OpenStreetMap template.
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
QString googleApiUrl()
{
    return lookup("VQ_GOOGLE_API_URL", QStringLiteral("google/api_url"), QStringLiteral("https://www.googleapis.com"));
}
QString googleAuthUrl()
{
    return lookup("VQ_GOOGLE_AUTH_URL", QStringLiteral("google/auth_url"),
                  QStringLiteral("https://accounts.google.com/o/oauth2/auth"));
}
QString googleTokenUrl()
{
    return lookup("VQ_GOOGLE_TOKEN_URL", QStringLiteral("google/token_url"), QStringLiteral("https://oauth2.googleapis.com/token"));
}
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

QString mapTileStandard()
{
    return lookup("VQ_MAP_TILE_STANDARD", QStringLiteral("map/tile_standard"),
                  QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png"));
}
QString mapTileSatellite() { return lookup("VQ_MAP_TILE_SATELLITE", QStringLiteral("map/tile_satellite")); }
QString mapTileLabels() { return lookup("VQ_MAP_TILE_LABELS", QStringLiteral("map/tile_labels")); }

QString mapUserAgent()
{
    return lookup("VQ_MAP_USER_AGENT", QStringLiteral("map/user_agent"),
                  QStringLiteral("VelvetQuilo/0.1 (desktop personal organiser)"));
}

QString mapOpenNative() { return lookup("VQ_MAP_OPEN_NATIVE", QStringLiteral("map/open_native"), QStringLiteral("geo:0,0")); }
QString mapOpenWeb() { return lookup("VQ_MAP_OPEN_WEB", QStringLiteral("map/open_web"), QStringLiteral("https://www.google.com")); }

QString geocoderUrl()
{
    return lookup("VQ_GEOCODER_URL", QStringLiteral("geocoder/url"),
                  QStringLiteral("https://nominatim.openstreetmap.org"));
}
QString geocoderWebUrl() { return lookup("VQ_GEOCODER_WEB_URL", QStringLiteral("geocoder/web_url")); }
QString geocoderCsvKey() { return lookup("VQ_GEOCODER_CSV_KEY", QStringLiteral("geocoder/csv_key")); }
QString defaultBackupPassword() { return QStringLiteral("quilo4backup27"); }
QString backupPassword() { return lookup("VQ_BACKUP_PASSWORD", QStringLiteral("backup/password"), defaultBackupPassword()); }
qint64 transferMaxPackageBytes()
{
    bool ok = false;
    // The text default covers an unset value. The number below, the same 256 * 1024 * 1024, covers
    // text that is no number, zero, negative or too large for 64 bits: "256M" fails to parse and
    // gives 268435456.
    const qint64 v = lookup("VQ_TRANSFER_MAX_PACKAGE_BYTES", QStringLiteral("transfer/max_package_bytes"),
                            QStringLiteral("268435456")).toLongLong(&ok);
    return ok && v > 0 ? v : 268435456LL;
}
QString crashEndpoint() { return lookup("VQ_CRASH_ENDPOINT", QStringLiteral("crash/endpoint")); }
QString supportAddress() { return lookup("VQ_SUPPORT_ADDRESS", QStringLiteral("support/address")); }
// Trimmed after the lookup, so an entry of blanks alone comes out empty, as if unset.
QString websiteAddress() { return lookup("VQ_WEBSITE", QStringLiteral("links/website")).trimmed(); }
QString socialPage() { return lookup("VQ_SOCIAL_PAGE", QStringLiteral("links/social_page")).trimmed(); }
QString shareLink() { return lookup("VQ_SHARE_LINK", QStringLiteral("links/share_link")).trimmed(); }
QString smtpHost() { return lookup("VQ_SMTP_HOST", QStringLiteral("smtp/host")); }
QString smtpUser() { return lookup("VQ_SMTP_USER", QStringLiteral("smtp/user")); }
QString smtpPassword() { return lookup("VQ_SMTP_PASSWORD", QStringLiteral("smtp/password")); }
QString smtpSender() { return lookup("VQ_SMTP_SENDER", QStringLiteral("smtp/sender")); }
// Lower-cased so that " STARTTLS " compares equal to "starttls". Other words pass through
// unchecked.
QString smtpSecurity() { return lookup("VQ_SMTP_SECURITY", QStringLiteral("smtp/security")).trimmed().toLower(); }
QString smtpCaFile() { return lookup("VQ_SMTP_CA_FILE", QStringLiteral("smtp/ca_file")); }

int lanBackupPort()
{
    bool ok = false;
    const int port = lookup("VQ_LAN_BACKUP_PORT", QStringLiteral("backup/lan_port")).trimmed().toInt(&ok);
    // An unset port is empty text, which fails to parse and so gives 8080, as does 70000; 0 is
    // kept.
    return ok && port >= 0 && port < 65536 ? port : 8080;
}

qint64 lanUploadLimit()
{
    bool ok = false;
    const qint64 limit = lookup("VQ_LAN_UPLOAD_LIMIT", QStringLiteral("backup/upload_limit")).trimmed().toLongLong(&ok);
    // Widened before the shift, since 8 << 30 (8589934592) overflows a 32-bit int. Zero gives this
    // default too; it doesn't mean unlimited.
    return ok && limit > 0 ? limit : qint64(8) << 30;
}

QList<int> smtpPorts()
{
    QList<int> ports;
    const QString text = lookup("VQ_SMTP_PORTS", QStringLiteral("smtp/ports"), QStringLiteral("25,465,587"));
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int port = part.trimmed().toInt(&ok);
        // Bad parts are dropped one by one, and order and duplicates are kept: "465, abc,70000,25"
        // gives 465, 25. If no part is valid the list is empty, as the default text stands in only
        // for an unset value.
        if (ok && port > 0 && port < 65536)
            ports.append(port);
    }
    return ports;
}

// False can also mean that the value was written but the file's permissions could not be
// restricted.
bool setValue(const QString& iniKey, const QString& value)
{
    const QString path = configFilePath();
    DataHome::ensureDir(DataHome::preferences());
    if (!safeToOpen(path))
        return false;
    {
        QSettings file(path, SettingsFormat::format());
        file.setValue(iniKey, value);
        // setValue() changes only memory; sync() writes to disk, so status() tells of a failed
        // write only after it.
        file.sync();
        if (file.status() != QSettings::NoError)
            return false;
    }
    // Done after the QSettings is gone, because its write may create or replace the file, and the
    // permissions have to hold for the final one.
    return OwnerOnlyFile::restrict(path);
}

} // namespace ServiceConfig
