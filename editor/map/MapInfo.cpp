/*
 * Converts between a position and the stored map info text, and picks the file names that go into
 * its last field.
 */
#include "editor/map/MapInfo.h"

#include "platform/core/DataHome.h"

#include <QFileInfo>
#include <QStringList>

#include <cmath>

namespace mapinfo {

std::optional<Position> parse(const QString& mapInfo)
{
    const QStringList fields = mapInfo.split(QLatin1Char('|'));
    if (fields.size() < 2)
        return std::nullopt;
    bool okLat = false, okLon = false;
    const double lat = fields.at(0).trimmed().toDouble(&okLat);
    const double lon = fields.at(1).trimmed().toDouble(&okLon);
    if (!okLat || !okLon || !std::isfinite(lat) || !std::isfinite(lon) || std::abs(lat) > 90 || std::abs(lon) > 180)
        return std::nullopt;
    return Position{lat, lon};
}

QString format(double latitude, double longitude, const QString& fileName)
{
    // The name is appended rather than formatted, so a percent sign in it stays as it is.
    return QString::asprintf("%f|%f||", latitude, longitude) + fileName;
}

QString mapFolder() { return DataHome::quiloFolder() + QStringLiteral("/map"); }

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString newFileName(const QString& folder, qint64 unixSeconds)
{
    const QString first = QStringLiteral("map_%1.jpg").arg(unixSeconds);
    if (!QFileInfo::exists(folder + QLatin1Char('/') + first))
        return first;
    // With map_5.jpg and map_5_1.jpg present, the answer is map_5_2.jpg. Nothing is created here,
    // so asking again before writing gives the same name.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("map_%1_%2.jpg").arg(unixSeconds).arg(n);
        if (!QFileInfo::exists(folder + QLatin1Char('/') + name))
            return name;
    }
}

} // namespace mapinfo
