/*
 * Paints a one-colour image in memory, encodes it to bytes, and writes or reads such bytes at a
 * path, so that a stored picture can be compared with its source.
 */
#pragma once
// Small JPEG and PNG pictures of one colour, written where a test wants them.

#include <QByteArray>
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

inline QByteArray pictureData(const QColor& colour, const char* format = "JPEG", int width = 8, int height = 6)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return out;
}

inline bool writePicture(const QString& path, const QByteArray& data)
{
    // Opening a file for writing does not create missing folders, so they are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// A file that cannot be opened gives the same empty array as an empty file.
inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
