/*
 * Adds up the unpacked sizes that archive entries declare and compares them with a bound derived
 * from the package size or with the free disk space. Totals stop at the largest qint64 instead of
 * wrapping to a negative number.
 */
#include "backup/RestoreBudget.h"

#include "toolkit/text/ZipArchive.h"

#include <QStorageInfo>

#include <limits>

namespace RestoreBudget {

qint64 totalFor(qint64 archiveBytes)
{
    const qint64 size = qMax<qint64>(0, archiveBytes);
    // Dividing the limit keeps the test itself from overflowing; a 1 MiB package gets 40 + 48 = 88
    // MiB.
    if (size > (std::numeric_limits<qint64>::max() - kAllowance) / kExpansion)
        return std::numeric_limits<qint64>::max();
    return size * kExpansion + kAllowance;
}

qint64 declaredTotal(const QList<ZipEntryInfo>& entries, qint64 largestRead, const QString& except)
{
    quint64 total = 0;
    for (const ZipEntryInfo& e : entries) {
        if (e.size > quint64(qMax<qint64>(0, largestRead)) || (!except.isNull() && e.name == except))
            continue;
        total += e.size;
        // Both addends are at most the qint64 maximum, so the unsigned sum cannot wrap before this
        // test.
        if (total > quint64(std::numeric_limits<qint64>::max()))
            return std::numeric_limits<qint64>::max();
    }
    return qint64(total);
}

qint64 declaredTotal(const QList<ZipEntryInfo>& entries, qint64 largestRead)
{
    return declaredTotal(entries, largestRead, QString());
}

bool admits(const QList<ZipEntryInfo>& entries, qint64 archiveBytes, qint64 largestRead)
{
    return declaredTotal(entries, largestRead) <= totalFor(archiveBytes);
}

bool fitsOnDisk(qint64 bytes, const QString& folder, qint64 freeBytes)
{
    if (freeBytes < 0) {
        const QStorageInfo disk(folder);
        if (!disk.isValid())
            return false;
        freeBytes = disk.bytesAvailable();
    }
    // The margin comes off the free side because bytes may be the largest qint64; 100 MiB free
    // admits 36 MiB.
    return bytes <= freeBytes - kDiskMargin;
}

qint64 readBound(const ZipReader& zip, const QString& name, qint64 cap)
{
    const qint64 declared = zip.declaredSize(name);
    return declared < 0 ? cap : qMin(cap, declared);
}

} // namespace RestoreBudget
