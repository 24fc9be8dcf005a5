#include "platform/map/TileLoader.h"

#include "platform/core/DataHome.h"
#include "platform/secrets/ServiceConfig.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
constexpr qint64 kMaxTileBytes = 2 * 1024 * 1024;
constexpr int kTileTimeoutMs = 20000;
}

QStringList tileTemplatesFor(MapType type)
{
    QStringList layers;
    switch (type) {
    case MapType::Standard:
        layers << ServiceConfig::mapTileStandard();
        break;
    case MapType::Satellite:
        layers << ServiceConfig::mapTileSatellite();
        break;
    case MapType::Hybrid:
        layers << ServiceConfig::mapTileSatellite() << ServiceConfig::mapTileLabels();
        break;
    }
    layers.removeAll(QString());
    return layers;
}

bool isAllowedTileTemplate(const QString& urlTemplate)
{
    const QUrl url(QString(urlTemplate).replace(QLatin1String("{z}"), QLatin1String("0"))
                       .replace(QLatin1String("{x}"), QLatin1String("0"))
                       .replace(QLatin1String("{y}"), QLatin1String("0")));
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("file"))
        return true;
    if (scheme == QLatin1String("http")) {
        const QString host = url.host();
        return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
    }
    return false;
}

QString tileUrl(const QString& urlTemplate, const mapgeo::TileKey& key)
{
    return QString(urlTemplate)
        .replace(QLatin1String("{z}"), QString::number(key.z))
        .replace(QLatin1String("{x}"), QString::number(key.x))
        .replace(QLatin1String("{y}"), QString::number(key.y));
}

TileLoader::TileLoader(QObject* parent)
    : QObject(parent), net_(new QNetworkAccessManager(this)), images_(512)
{
    auto* cache = new QNetworkDiskCache(net_);
    cache->setCacheDirectory(DataHome::caches() + QStringLiteral("/map-tiles"));
    cache->setMaximumCacheSize(100LL * 1024 * 1024);
    net_->setCache(cache);
    net_->setTransferTimeout(kTileTimeoutMs);
}

TileLoader::~TileLoader() = default;

QImage TileLoader::tile(const QString& urlTemplate, const mapgeo::TileKey& key)
{
    if (!isAllowedTileTemplate(urlTemplate))
        return {};
    const QString url = tileUrl(urlTemplate, key);
    if (QImage* img = images_.object(url))
        return *img;
    if (pending_.contains(url) || failed_.contains(url))
        return {};
    pending_.insert(url);
    requested_.append(url);
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, ServiceConfig::mapUserAgent());
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    QNetworkReply* reply = net_->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kMaxTileBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        reply->deleteLater();
        pending_.remove(url);
        QImage img;
        if (reply->error() == QNetworkReply::NoError)
            img.loadFromData(reply->readAll());
        if (img.isNull())
            failed_.insert(url);
        else
            images_.insert(url, new QImage(img.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
        emit tileArrived();
        if (pending_.isEmpty())
            emit idle();
    });
    return {};
}
