#pragma once
// How much a restore (or a transferred note) may unpack. Every read is held
// to the size its entry declared and to a bound per kind of entry, and a
// restore holds one note text in memory at a time, so what is left to bound
// is what lands on the disk: the note texts (in the store) and the pictures,
// counted as the central directory declares them against the free space
// before anything is read. How well the texts compress does not matter: a
// real note of repeated lines compresses hundreds of times.
//
// A transferred note comes from the network unasked and holds one note: its
// package may unpack to no more than a multiple of its size (admits).

#include <QList>
#include <QString>

struct ZipEntryInfo;
class ZipReader;

namespace RestoreBudget {

// Unpacked bytes per package byte, across all entries (transferred notes).
constexpr qint64 kExpansion = 40;
// Unpacked bytes any package may hold, however small it is.
constexpr qint64 kAllowance = 48LL * 1024 * 1024;
// Free space left on the disk after the texts and pictures are in.
constexpr qint64 kDiskMargin = 64LL * 1024 * 1024;

// The unpacked bytes a package of archiveBytes may hold in all.
qint64 totalFor(qint64 archiveBytes);
// The declared unpacked size of the entries that can be unpacked: one that
// declares more than largestRead (the largest bound any read has) is never
// unpacked, only skipped or refused, and does not count.
qint64 declaredTotal(const QList<ZipEntryInfo>& entries, qint64 largestRead);
// The same without the entry `except` (a restore's index is read, not stored).
qint64 declaredTotal(const QList<ZipEntryInfo>& entries, qint64 largestRead, const QString& except);
// True when those entries fit the bound of a package of archiveBytes.
bool admits(const QList<ZipEntryInfo>& entries, qint64 archiveBytes, qint64 largestRead);
// True when bytes fit on the disk holding folder, with the margin left
// over. freeBytes < 0: asked of the disk.
bool fitsOnDisk(qint64 bytes, const QString& folder, qint64 freeBytes = -1);
// The bound of one read: the entry's declared size, at most cap (cap when
// the entry is missing: the read says so). One lookup, however many entries.
qint64 readBound(const ZipReader& zip, const QString& name, qint64 cap);

} // namespace RestoreBudget
