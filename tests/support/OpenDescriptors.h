#pragma once
// The file descriptors this process holds open on one file: each SQLite
// connection holds its own on the database file, so these show which
// connections are open. Header only; Linux (/proc).

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <algorithm>

inline QList<int> openDescriptorsOn(const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    QList<int> fds;
    const QDir dir(QStringLiteral("/proc/self/fd"));
    for (const QString& name : dir.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString link = QFileInfo(dir.filePath(name)).symLinkTarget();
        if (!target.isEmpty() && link == target)
            fds << name.toInt();
    }
    std::sort(fds.begin(), fds.end());
    return fds;
}
