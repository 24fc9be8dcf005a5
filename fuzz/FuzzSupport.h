#pragma once
// Shared set-up of the fuzz targets: a fixed time zone, quiet logging (the
// readers warn about every bad input, which would drown the fuzzer's output
// and slow it down), and a scratch folder for readers that take a path.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>

namespace fuzz {

inline void quiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        fprintf(stderr, "%s\n", qPrintable(message));
        abort();
    }
}

inline void init()
{
    static const bool done = [] {
        qputenv("TZ", "Asia/Seoul");
        qInstallMessageHandler(quiet);
        return true;
    }();
    (void)done;
}

// An empty folder of this process, made afresh for each input.
inline QString scratchDir()
{
    static const QString dir = QDir::tempPath() + QStringLiteral("/vq-fuzz-%1").arg(QCoreApplication::applicationPid());
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    return dir;
}

// Writes the input to name in a fresh scratch folder and answers its path.
inline QString scratchFile(const uint8_t* data, size_t size, const QString& name)
{
    const QString path = scratchDir() + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

inline QString utf8(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace fuzz
