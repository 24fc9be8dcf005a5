#pragma once
// The archive side of a restore: opens the archive, reads the index with the
// backup password (the setting, then the default) as it is unpacked, checks
// the note texts, reads each when its note is merged, and unpacks the
// pictures that the index names into the scratch folder "temp". Every entry
// is read through its CRC check and a size bound; only names the index uses
// are ever looked up, and only plain file names. An archive whose texts and
// pictures would not fit on the disk is refused before anything is read
// (RestoreBudget), and the pictures of the notes merged again before any is
// unpacked.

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

    // Opens the archive and checks that it has an index and that what it
    // would put on the disk fits there. False with the report's failure set.
    // filePassword, when given, is tried after the set and the default
    // passwords, for this archive alone.
    bool open(const QString& path, const QByteArray& filePassword = {});
    // Reads "noteinfo.xml" with the first password that opens it, parsed as
    // it is unpacked (RestoreXMLParser): no copy of its text is kept. Its
    // items are kept while they take no more memory than their text, as a
    // real index's do, so it is unpacked once; past that they are only
    // counted, so that an index of too many notes, folders or tags is
    // refused before they take the memory, and it is unpacked again when it
    // is within bounds. 0 with
    // *index read, else the result code for the failure (BackupFunction's 1
    // or 2) with the report's failure set.
    int readIndex(RestoreIndex* index, const NoteIndexXml::TagInfoFromNames& tagInfoFromNames);
    // Checks the note texts ("text_<idx>.txt") of these source note indexes
    // (one at a time in memory). A missing entry gives an empty text; a
    // damaged or oversized one fails.
    bool readTexts(const QList<int>& noteIdxs);
    // A checked note's text, read again from the archive; nothing when that
    // read failed (the report says why).
    std::optional<QString> text(int noteIdx);
    // Unpacks each named picture once into tempDir. `uses`: the pictures by
    // name, with the number of notes that name each (each note gets a file of
    // its own, so the disk must hold that many). Names that are not plain
    // file names, missing entries and entries above the bound are passed over
    // (listed in the report); a damaged entry fails.
    bool extractPictures(const QHash<QString, int>& uses, const QString& tempDir);

    // Test hook: the free disk space extractPictures checks against (-1: the disk's).
    void setFreeSpaceForTesting(qint64 bytes) { freeBytesForTesting_ = bytes; }

private:
    bool fail(BackupReport::Failure failure, const QString& detail);

    const std::atomic<bool>& abort_;
    BackupReport& report_;
    ZipReader zip_;
    QSet<int> texts_;   // the notes whose text entry is there
    QString path_;
    QByteArray filePassword_;   // a password typed for this file alone
    qint64 freeBytesForTesting_ = -1;
};
