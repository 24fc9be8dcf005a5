#pragma once
// A file:// tile tree for tests: tile z/x/y is a plain colour of its own
// (tileColor) with a one-pixel border, written when asked for.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>

inline QColor tileColor(int x, int y) { return QColor::fromHsv((x * 37 + y * 91) % 360, 160, 230).toRgb(); }

inline void writeTile(const QString& root, int z, int x, int y)
{
    QDir().mkpath(QStringLiteral("%1/%2/%3").arg(root).arg(z).arg(x));
    QImage img(256, 256, QImage::Format_RGB32);
    img.fill(tileColor(x, y));
    QPainter p(&img);
    p.setPen(QColor(90, 90, 90));
    p.drawRect(0, 0, 255, 255);
    p.drawText(6, 16, QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y));
    p.end();
    img.save(QStringLiteral("%1/%2/%3/%4.png").arg(root).arg(z).arg(x).arg(y));
}

// Writes every tile of zoom z within +-radius of (cx, cy).
inline void writeTilesAround(const QString& root, int z, int cx, int cy, int radius)
{
    for (int x = cx - radius; x <= cx + radius; ++x)
        for (int y = cy - radius; y <= cy + radius; ++y)
            writeTile(root, z, x, y);
}

inline QString tileTemplate(const QString& root) { return QStringLiteral("file://%1/{z}/{x}/{y}.png").arg(root); }
