#pragma once
// A picture whose header reads well and whose data stops short.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

inline QByteArray cutShortPicture()
{
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.left(60);
}
