#pragma once
// The archive side of a restore: opens the archive with the backup password
// (the setting, then the default), reads and checks the index, checks the
// note texts, reads each when its note is merged, and unpacks the pictures
// that the index names into the scratch folder "temp". Every entry is read
// through its CRC check and a size bound; only names the index uses are ever
// looked up, and only plain file names. An archive whose entries would unpack
// to more than RestoreBudget allows is refused before anything is read, and
// pictures that would not fit on the disk before any is unpacked.

#include "backup/BackupReport.h"
#include "backup/RestoreXMLParser.h"
#include "toolkit/text/ZipArchive.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <atomic>
#include <optional>

class RestoreArchive {
public:
    static constexpr qint64 kMaxIndexBytes = 256LL * 1024 * 1024;
    static constexpr qint64 kMaxTextBytes = 64LL * 1024 * 1024;
    static constexpr qint64 kMaxPictureBytes = 512LL * 1024 * 1024;

    RestoreArchive(const std::atomic<bool>& abort, BackupReport& report) : abort_(abort), report_(report) {}

    // Opens the archive and reads "noteinfo.xml" with the first password that
    // opens it (filePassword, when given, after the two). False with the
    // report's failure set.
    bool open(const QString& path, const QByteArray& filePassword = {});
    // The index text after the safety gate and the ampersand pass; the
    // result code for a failure (BackupFunction's 1 or 2), 0 when readable.
    int readIndex(QString* xml);
    // Checks the note texts ("text_<idx>.txt") of these source note indexes
    // (one at a time in memory). A missing entry gives an empty text; a
    // damaged or oversized one fails.
    bool readTexts(const QList<int>& noteIdxs);
    // A checked note's text, read again from the archive; nothing when that
    // read failed (the report says why).
    std::optional<QString> text(int noteIdx);
    // Unpacks each named picture once into tempDir. Names that are not plain
    // file names, missing entries and entries above the bound are passed over
    // (listed in the report); a damaged entry fails.
    bool extractPictures(const QSet<QString>& names, const QString& tempDir);

    // Test hook: the free disk space extractPictures checks against (-1: the disk's).
    void setFreeSpaceForTesting(qint64 bytes) { freeBytesForTesting_ = bytes; }

private:
    bool fail(BackupReport::Failure failure, const QString& detail);

    const std::atomic<bool>& abort_;
    BackupReport& report_;
    ZipReader zip_;
    QByteArray index_;
    QSet<int> texts_;   // the notes whose text entry is there
    qint64 archiveBytes_ = 0;
    qint64 freeBytesForTesting_ = -1;
};
