#include "store/CleanCloseStamp.h"
#include "platform/core/WholeFile.h"

#include <QFile>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace {

QByteArray describe(const QString& dbPath)
{
    struct stat st {};
    if (::stat(QFile::encodeName(dbPath).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return QByteArray("v1 ") + QByteArray::number(quint64(st.st_dev)) + ' ' + QByteArray::number(quint64(st.st_ino))
         + ' ' + QByteArray::number(qint64(st.st_size)) + ' ' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.'
         + QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ' ' + QByteArray::number(qint64(st.st_ctim.tv_sec)) + '.'
         + QByteArray::number(qint64(st.st_ctim.tv_nsec));
}

} // namespace

namespace CleanCloseStamp {

QString pathFor(const QString& dbPath)
{
    return dbPath + QStringLiteral("-closed");
}

bool matches(const QString& dbPath, Facts* facts)
{
    // Read without a QFile: the start reads it on a thread of its own before
    // the application object exists, where a QObject would make that thread
    // Qt's main thread.
    const int fd = ::open(QFile::encodeName(pathFor(dbPath)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[512];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (got < 0)
        return false;
    const QByteArray now = describe(dbPath);
    const QList<QByteArray> lines = QByteArray(buffer, qsizetype(got)).split('\n');
    if (now.isEmpty() || lines.value(0).trimmed() != now)
        return false;
    if (facts) {
        *facts = {};
        for (const QByteArray& line : lines.mid(1)) {
            bool ok = false;
            const int n = line.startsWith("notes ") ? line.mid(6).trimmed().toInt(&ok) : -1;
            if (ok && n >= 0)
                facts->noteCount = n;
        }
    }
    return true;
}

bool write(const QString& dbPath, const Facts& facts)
{
    // A journal left beside the file means its last write is unfinished.
    if (QFile::exists(dbPath + QStringLiteral("-journal")) || QFile::exists(dbPath + QStringLiteral("-wal")))
        return false;
    const QByteArray now = describe(dbPath);
    if (now.isEmpty())
        return false;
    QSaveFile stamp(pathFor(dbPath));
    if (!stamp.open(WholeFile::kWriteMode))
        return false;
    stamp.write(now + '\n');
    if (facts.noteCount)
        stamp.write("notes " + QByteArray::number(*facts.noteCount) + '\n');
    return stamp.commit();
}

void remove(const QString& dbPath)
{
    QFile::remove(pathFor(dbPath));
}

QString withdraw(const QString& dbPath)
{
    const QString stamp = pathFor(dbPath);
    const QString aside = stamp + QStringLiteral("-old");
    if (::rename(QFile::encodeName(stamp).constData(), QFile::encodeName(aside).constData()) == 0)
        return aside;
    if (errno != ENOENT)
        ::unlink(QFile::encodeName(stamp).constData());   // it must not stay where it is read
    // One moved aside by a run that never closed: removed the same way.
    return QFile::exists(aside) ? aside : QString();
}

} // namespace CleanCloseStamp
