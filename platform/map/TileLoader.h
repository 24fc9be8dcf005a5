#pragma once
// Loads map tiles by URL template ({z}, {x}, {y}) through one network access
// manager with a disk cache, keeping decoded tiles in memory. Templates are
// accepted over https, file:, or http to the loopback host only; anything else
// loads nothing. Every request carries the configured User-Agent.

#include "platform/map/MapGeometry.h"
#include "platform/net/NetHttp.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <map>
#include <memory>

enum class MapType { Standard = 0, Satellite = 1, Hybrid = 2 };

// The tile layers of a map type, bottom first, from the settings.
QStringList tileTemplatesFor(MapType type);
// True when a template may be fetched (https, file:, or http to loopback).
bool isAllowedTileTemplate(const QString& urlTemplate);
// The address of one tile.
QString tileUrl(const QString& urlTemplate, const mapgeo::TileKey& key);

class TileLoader : public QObject {
    Q_OBJECT
public:
    explicit TileLoader(QObject* parent = nullptr);
    ~TileLoader() override;

    // The decoded tile, or a null image while it is loading or missing (then
    // requests it once; tileArrived follows when it came).
    QImage tile(const QString& urlTemplate, const mapgeo::TileKey& key);
    int pendingCount() const { return int(pending_.size()); }
    // True when the tile could not be fetched (or its template is refused).
    bool failed(const QString& urlTemplate, const mapgeo::TileKey& key) const;
    // Addresses asked for so far (tests check which tiles a view needed).
    const QStringList& requested() const { return requested_; }

signals:
    void tileArrived();
    void idle();  // no request pending any more

private:
    std::unique_ptr<NetAccess> net_;
    std::map<QString, std::unique_ptr<NetTransfer>> transfers_;
    QCache<QString, QImage> images_;
    QSet<QString> pending_;
    QSet<QString> failed_;
    QStringList requested_;
};
