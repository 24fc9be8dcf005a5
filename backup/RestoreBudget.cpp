#include "backup/RestoreBudget.h"

#include "toolkit/text/ZipArchive.h"

#include <QStorageInfo>

#include <limits>

namespace RestoreBudget {

qint64 totalFor(qint64 archiveBytes)
{
    const qint64 size = qMax<qint64>(0, archiveBytes);
    if (size > (std::numeric_limits<qint64>::max() - kAllowance) / kExpansion)
        return std::numeric_limits<qint64>::max();
    return size * kExpansion + kAllowance;
}

qint64 declaredTotal(const QList<ZipEntryInfo>& entries, qint64 largestRead)
{
    quint64 total = 0;
    for (const ZipEntryInfo& e : entries) {
        if (e.size > quint64(qMax<qint64>(0, largestRead)))
            continue;
        total += e.size;
        if (total > quint64(std::numeric_limits<qint64>::max()))
            return std::numeric_limits<qint64>::max();
    }
    return qint64(total);
}

bool admits(const QList<ZipEntryInfo>& entries, qint64 archiveBytes, qint64 largestRead)
{
    return declaredTotal(entries, largestRead) <= totalFor(archiveBytes);
}

bool fitsOnDisk(qint64 pictureBytes, const QString& folder, qint64 freeBytes)
{
    if (freeBytes < 0) {
        const QStorageInfo disk(folder);
        if (!disk.isValid())
            return false;
        freeBytes = disk.bytesAvailable();
    }
    return pictureBytes <= freeBytes - kDiskMargin;
}

qint64 readBound(const QList<ZipEntryInfo>& entries, const QString& name, qint64 cap)
{
    for (const ZipEntryInfo& e : entries)
        if (e.name == name)
            return qMin<qint64>(cap, qint64(qMin<quint64>(e.size, quint64(std::numeric_limits<qint64>::max()))));
    return cap;   // missing: the read says so
}

} // namespace RestoreBudget
