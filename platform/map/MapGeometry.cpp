/*
 * Converts between degrees and Web Mercator world pixels, and derives a view's zoom, span and
 * tiles from that conversion. project and unproject undo each other within the latitude limit, on
 * a square world whose side doubles with each zoom level. zoomForRegion goes from a span to a zoom
 * and regionAt goes back, while placeTiles picks tiles at a whole level and scales them to the
 * fractional zoom. No state is kept, so the calls need no order.
 */
#include "platform/map/MapGeometry.h"

#include <algorithm>
#include <cmath>

namespace mapgeo {

namespace {
constexpr double kPi = 3.14159265358979323846;

double worldSize(double zoom) { return kTileSize * std::pow(2.0, zoom); }
} // namespace

bool samePosition(const Coordinate& a, const Coordinate& b)
{
    return std::abs(a.latitude - b.latitude) < 1e-7 && std::abs(a.longitude - b.longitude) < 1e-7;
}

Coordinate normalized(const Coordinate& c)
{
    Coordinate r = c;
    r.latitude = std::clamp(c.latitude, -kMaxLatitude, kMaxLatitude);
    // Longitudes already in range, both ends included, pass through untouched and pick up no
    // rounding from the wrap.
    if (c.longitude < -180.0 || c.longitude > 180.0) {
        double lon = std::fmod(c.longitude + 180.0, 360.0);
        // fmod keeps the sign of its first argument: -190 gives -10, which is lifted to 350 and
        // ends as 170.
        if (lon < 0)
            lon += 360.0;
        r.longitude = lon - 180.0;
    }
    return r;
}

QPointF project(const Coordinate& c, double zoom)
{
    const double size = worldSize(zoom);
    // tan and 1/cos grow without bound towards the poles, so the latitude is limited before they
    // are used.
    const double lat = std::clamp(c.latitude, -kMaxLatitude, kMaxLatitude) * kPi / 180.0;
    const double x = (c.longitude + 180.0) / 360.0 * size;
    // y grows downwards: the equator has log(1) = 0 and lands on size / 2.
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / kPi) / 2.0 * size;
    return {x, y};
}

Coordinate unproject(const QPointF& world, double zoom)
{
    const double size = worldSize(zoom);
    const double lon = world.x() / size * 360.0 - 180.0;
    // n recovers the logarithm taken in project, and atan(sinh(n)) inverts it. At y = 0, n is pi
    // and the latitude about 85.05.
    const double n = kPi - 2.0 * kPi * world.y() / size;
    const double lat = 180.0 / kPi * std::atan(std::sinh(n));
    return {lat, lon};
}

double zoomForRegion(const Region& region, const QSizeF& viewSize)
{
    if (viewSize.width() <= 0 || viewSize.height() <= 0)
        return kMinZoom;
    const double lonDelta = std::max(region.longitudeDelta, 1e-9);
    // A view 512 wide showing 180 degrees gives log2(512 * 360 / (256 * 180)) = log2(4), so zoom
    // 2.
    const double zoomLon = std::log2(viewSize.width() * 360.0 / (kTileSize * lonDelta));
    // Latitude span: measured in projected units around the centre.
    const double latDelta = std::max(region.latitudeDelta, 1e-9);
    const Coordinate top{region.center.latitude + latDelta / 2, region.center.longitude};
    const Coordinate bottom{region.center.latitude - latDelta / 2, region.center.longitude};
    const double projected = project(bottom, 0).y() - project(top, 0).y();  // at zoom 0
    // Both edges can be clamped to the same latitude limit; the height then sets no bound and the
    // width decides.
    const double zoomLat = projected > 0 ? std::log2(viewSize.height() / projected) : kMaxZoom;
    return std::clamp(std::min(zoomLon, zoomLat), double(kMinZoom), double(kMaxZoom));
}

Region regionAt(const Coordinate& center, double zoom, const QSizeF& viewSize)
{
    const QPointF mid = project(center, zoom);
    const Coordinate tl = unproject(mid - QPointF(viewSize.width() / 2, viewSize.height() / 2), zoom);
    const Coordinate br = unproject(mid + QPointF(viewSize.width() / 2, viewSize.height() / 2), zoom);
    Region r;
    r.center = center;
    r.latitudeDelta = tl.latitude - br.latitude;
    r.longitudeDelta = br.longitude - tl.longitude;
    return r;
}

QList<TileKey> tilesCovering(const Coordinate& center, double zoom, const QSizeF& viewSize)
{
    QList<TileKey> tiles;
    for (const TilePlacement& p : placeTiles(center, zoom, viewSize))
        tiles.append(p.key);
    return tiles;
}

QList<TilePlacement> placeTiles(const Coordinate& center, double zoom, const QSizeF& viewSize)
{
    // The small addition lets a zoom of 2.9999999999 count as level 3 instead of stretching level
    // 2 tiles to nearly double size.
    const int z = std::clamp(int(std::floor(zoom + 1e-9)), kMinZoom, kMaxZoom);
    const double scale = std::pow(2.0, zoom - z);
    const QPointF mid = project(center, z);
    const double halfW = viewSize.width() / 2 / scale;
    const double halfH = viewSize.height() / 2 / scale;
    const int x0 = int(std::floor((mid.x() - halfW) / kTileSize));
    // A right edge at exactly 512 would otherwise add column 2, of which nothing shows.
    const int x1 = int(std::floor((mid.x() + halfW - 1e-9) / kTileSize));
    const int y0 = int(std::floor((mid.y() - halfH) / kTileSize));
    const int y1 = int(std::floor((mid.y() + halfH - 1e-9) / kTileSize));
    const int count = 1 << z;
    const double side = kTileSize * scale;
    QList<TilePlacement> out;
    for (int y = std::max(y0, 0); y <= std::min(y1, count - 1); ++y) {
        for (int x = x0; x <= x1; ++x) {
            // % keeps the sign in C++, hence the second step: with 4 columns, x = -1 becomes 3.
            const int wx = ((x % count) + count) % count;
            const QPointF topLeft((x * kTileSize - mid.x()) * scale + viewSize.width() / 2,
                                  (y * kTileSize - mid.y()) * scale + viewSize.height() / 2);
            out.append({{z, wx, y}, QRectF(topLeft, QSizeF(side, side))});
        }
    }
    return out;
}

} // namespace mapgeo
