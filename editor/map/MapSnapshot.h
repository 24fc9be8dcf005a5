#pragma once
// The map picture of a note: the map as drawn (with its pins), a white bar at
// its bottom with the address, cut to 690 x 544 pixels (1380 x 1088 at scale 2),
// written as a JPEG of quality 70 into the map folder. The write goes through
// a temporary file and is read back before it counts.

#include <QImage>
#include <QRectF>
#include <QString>

namespace mapsnapshot {

inline constexpr int kWidth = 690;
inline constexpr int kHeight = 544;
inline const QRectF kBarRect(0, 506, 690, 38);
inline const QRectF kAddressRect(12, 517, 604, 20);
inline constexpr double kBarAlpha = 0.9;
inline constexpr double kAddressFontSize = 15;
inline constexpr int kJpegQuality = 70;

// mapImage: the map drawn at its device pixel ratio (1 or 2). Returns the
// picture of scale 1: 690 x 544, or 1380 x 1088 when the ratio is 2.
QImage compose(const QImage& mapImage, const QString& address);

// The address as it fits into the bar (ended with an ellipsis when longer).
QString elidedAddress(const QString& address);

struct WriteResult {
    bool ok = false;
    QString fileName;  // the name written
    QString error;     // for the user when !ok
};

// Writes picture into folder: over existingName when it is a plain file name,
// else under a new name for unixSeconds.
WriteResult write(const QImage& picture, const QString& folder, const QString& existingName, qint64 unixSeconds);

} // namespace mapsnapshot
