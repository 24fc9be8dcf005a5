#pragma once
// Web Mercator arithmetic for the map widget: positions in degrees, the
// world in pixels at a zoom level (256-pixel tiles), the zoom that shows a
// span, and the tiles that cover a view. Pure functions, no widgets.

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace mapgeo {

inline constexpr int kTileSize = 256;
inline constexpr int kMinZoom = 0;
inline constexpr int kMaxZoom = 19;
inline constexpr double kMaxLatitude = 85.05112878;

struct Coordinate {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const Coordinate&) const = default;
};

// A centre and the span in degrees the view shows in each direction.
struct Region {
    Coordinate center;
    double latitudeDelta = 0.01;
    double longitudeDelta = 0.01;
    bool operator==(const Region&) const = default;
};

struct TileKey {
    int z = 0;
    int x = 0;
    int y = 0;
    bool operator==(const TileKey&) const = default;
};

// True when two positions are the same place (within about a centimetre):
// the map stores its centre as given, so an unmoved map compares equal.
bool samePosition(const Coordinate& a, const Coordinate& b);

// World pixel of a position at a (fractional) zoom.
QPointF project(const Coordinate& c, double zoom);
// The position at a world pixel.
Coordinate unproject(const QPointF& world, double zoom);

// The (fractional) zoom at which a view of viewSize points shows the region's
// span: the larger of the two spans fits. Clamped to kMinZoom..kMaxZoom.
double zoomForRegion(const Region& region, const QSizeF& viewSize);
// The region a view of viewSize shows around center at zoom.
Region regionAt(const Coordinate& center, double zoom, const QSizeF& viewSize);

// Whole tiles (zoom level z = floor(zoom) within limits) that cover a view of
// viewSize around center, row by row; x wraps around the world, rows outside
// it are left out.
QList<TileKey> tilesCovering(const Coordinate& center, double zoom, const QSizeF& viewSize);

// Where each covering tile goes in a view's coordinates: x wrapped for the
// address, the placement keeps the unwrapped column.
struct TilePlacement {
    TileKey key;
    QRectF rect;
};
QList<TilePlacement> placeTiles(const Coordinate& center, double zoom, const QSizeF& viewSize);

// Clamps latitude to the projection's limits and wraps longitude into -180..180.
Coordinate normalized(const Coordinate& c);

} // namespace mapgeo
