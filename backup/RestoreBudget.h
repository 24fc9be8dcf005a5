#pragma once
// How much a restore (or a transferred note) may unpack. Text compresses a
// few times and pictures not at all, so a real archive unpacks to a small
// multiple of its size; an archive of highly compressible entries may claim
// thousands of times its size and would fill memory or the disk. The bound
// counts every entry of the archive as its central directory declares it,
// before anything is read, and every read is held to the size its entry
// declared, so no entry can unpack to more than was counted.

#include <QList>
#include <QString>

struct ZipEntryInfo;

namespace RestoreBudget {

// Unpacked bytes per archive byte, across all entries.
constexpr qint64 kExpansion = 40;
// Unpacked bytes any archive may hold, however small it is.
constexpr qint64 kAllowance = 48LL * 1024 * 1024;
// Free space left on the disk after the pictures are in.
constexpr qint64 kDiskMargin = 64LL * 1024 * 1024;

// The unpacked bytes an archive of archiveBytes may hold in all.
qint64 totalFor(qint64 archiveBytes);
// The declared unpacked size of the entries that can be unpacked: one that
// declares more than largestRead (the largest bound any read has) is never
// unpacked, only skipped or refused, and does not count.
qint64 declaredTotal(const QList<ZipEntryInfo>& entries, qint64 largestRead);
// True when those entries fit the bound of an archive of archiveBytes.
bool admits(const QList<ZipEntryInfo>& entries, qint64 archiveBytes, qint64 largestRead);
// True when pictureBytes fit on the disk holding folder, with the margin
// left over. freeBytes < 0: asked of the disk.
bool fitsOnDisk(qint64 pictureBytes, const QString& folder, qint64 freeBytes = -1);
// The bound of one read: the entry's declared size, at most cap.
qint64 readBound(const QList<ZipEntryInfo>& entries, const QString& name, qint64 cap);

} // namespace RestoreBudget
