#pragma once
// Shared helpers of the text tests: a text family wired to a dates family in a
// fixed zone, small JPEG pictures, and zip inspection.

#include "toolkit/dates/FunctionDates.h"
#include "toolkit/text/FunctionText.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

// A FunctionText whose footer dates and lunar texts go through a dates family
// pinned to Asia/Seoul and en_US.
struct WiredText {
    WiredText();
    std::unique_ptr<FunctionDates> dates;
    FunctionText text;
    double date(int y, int mo, int d, int h = 0, int mi = 0) const;
};

// A JPEG of the given size with a colour gradient.
QByteArray makeJpeg(int width, int height, int quality = 90);
bool writeBytes(const QString& path, const QByteArray& data);
QByteArray readBytes(const QString& path);

// The bytes of a JPEG from its start-of-scan marker on (the picture data).
QByteArray scanData(const QByteArray& jpeg);

// Entry names and one entry of a zip file.
QStringList zipEntries(const QString& zipPath);
QByteArray zipEntry(const QString& zipPath, const QString& name);

// Where a test file of the committed fixtures lies.
QString fixturePath(const QString& name);

// Readable failure output.
void PrintTo(const Data_Note& n, std::ostream* os);
void PrintTo(const QString& s, std::ostream* os);
