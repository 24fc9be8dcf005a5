/*
 * Turns map types into URL templates, and a template with a tile key into a decoded image. tile()
 * answers from memory or starts a transfer, whose callback moves the address from pending_ to
 * either images_ or failed_. The filled-in address is the key in all of these, so several layers
 * can share them. failed() reads the same records without starting anything.
 */
#include "platform/map/TileLoader.h"

#include "platform/core/DataHome.h"
#include "platform/net/NetAddress.h"
#include "platform/secrets/ServiceConfig.h"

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
    // A layer whose setting is empty drops out, so a hybrid map without labels still shows its
    // imagery.
    layers.removeAll(QString());
    return layers;
}

bool isAllowedTileTemplate(const QString& urlTemplate)
{
    // Zeros stand in for the placeholders, so the check sees an address of the kind tile() will
    // request.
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
        return host == QLatin1String("localhost") || NetAddress::isLoopback(host);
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

// Each image is inserted at the default cost of 1, so 512 is a number of tiles, not of bytes.
TileLoader::TileLoader(QObject* parent)
    : QObject(parent), net_(Net::newAccess()), images_(512)
{
    net_->setDiskCache(DataHome::caches() + QStringLiteral("/map-tiles"), 100LL * 1024 * 1024);
    net_->setTransferTimeout(kTileTimeoutMs);
}

TileLoader::~TileLoader() = default;

bool TileLoader::failed(const QString& urlTemplate, const mapgeo::TileKey& key) const
{
    return !isAllowedTileTemplate(urlTemplate) || failed_.contains(tileUrl(urlTemplate, key));
}

QImage TileLoader::tile(const QString& urlTemplate, const mapgeo::TileKey& key)
{
    if (!isAllowedTileTemplate(urlTemplate))
        return {};
    const QString url = tileUrl(urlTemplate, key);
    if (QImage* img = images_.object(url))
        return *img;
    // A failed address is not requested again by this loader. Since failures also emit
    // tileArrived, and that repaints the map, retrying here would loop without end.
    if (pending_.contains(url) || failed_.contains(url))
        return {};
    pending_.insert(url);
    requested_.append(url);
    NetRequest request;
    request.url = QUrl(url);
    request.headers = {{"User-Agent", ServiceConfig::mapUserAgent().toUtf8()}};
    request.preferCache = true;
    request.maxBytes = kMaxTileBytes;
    transfers_[url] = net_->start(request, [this, url](const NetResult& result) {
        // Removed before the signals go out, so a receiver reading pendingCount() no longer counts
        // this tile.
        pending_.remove(url);
        QImage img;
        if (result.ok)
            img.loadFromData(result.body);
        // Catches a failed transfer as well as a body that does not decode as an image.
        if (img.isNull())
            failed_.insert(url);
        else
            images_.insert(url, new QImage(img.convertToFormat(QImage::Format_ARGB32_Premultiplied)));
        // Kept until the signals are out: a receiver may destroy this loader.
        auto done = transfers_.extract(url);
        emit tileArrived();
        if (pending_.isEmpty())
            emit idle();
    });
    return {};
}
