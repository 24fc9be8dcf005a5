#pragma once
// The map info text of a note as the map dialog reads and writes it:
// "lat|lon||file" (six decimals each, the address field left empty), and the
// names of map pictures in the map folder.

#include <QString>

#include <optional>

namespace mapinfo {

struct Position {
    double latitude = 0;
    double longitude = 0;
};

// The position of a map info: its first two fields read as doubles. Fewer than
// two fields, a field that is not a number, or a position off the globe: none
// (the dialog then opens as for a new map).
std::optional<Position> parse(const QString& mapInfo);

// "%f|%f||%@": latitude and longitude with six decimals, the file name.
QString format(double latitude, double longitude, const QString& fileName);

// <data home>/Library/QuiloFolder/map
QString mapFolder();

// A plain file name (no folder part, not "." or ".."): the only kind the
// dialog overwrites. Anything else gets a new name.
bool isPlainFileName(const QString& name);

// A new picture name in folder for the time (whole seconds): "map_T.jpg", or
// "map_T_N.jpg" with the first N from 1 whose file does not exist.
QString newFileName(const QString& folder, qint64 unixSeconds);

} // namespace mapinfo
