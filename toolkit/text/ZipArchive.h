#pragma once
// Small wrappers over minizip: a writer for the packages and archives we make
// and a bounded reader for the ones we receive. minizip comes from a module
// loaded with the first archive (MinizipCalls.h). Both speak the traditional
// PKWARE encryption (ZipCipher) themselves over minizip's raw mode, since the
// distribution's minizip can neither encrypt nor decrypt.
//
// Entries carry UTF-8 names (general purpose bit 11), a Unix "made by" with
// the file's mode, and the modification time in local time. An entry grows a
// Zip64 record when its size needs one.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Why the last call of a ZipWriter or ZipReader failed.
enum class ZipStatus {
    Ok,
    NotOpen,           // no archive open, or an empty entry name
    SourceUnreadable,  // addFile: the source file cannot be read
    WriteFailed,       // the archive (or an extracted file) could not be written
    DiskFull,          // ZipWriter: the archive could not be written for want of room on its disk
    Missing,           // no entry of that name
    TooLarge,          // bigger than the caller's bound (declared or really)
    Damaged,           // truncated, CRC mismatch, unknown method
    WrongPassword,     // encrypted and the check byte or CRC does not match
    Unavailable,       // the zip module could not be loaded (the log names the file)
};

// An archive's bytes in memory, read and written through minizip.
struct ZipMemoryFile;
struct ZipFileWindows;
struct MinizipCalls;

// Writes a zip archive. Not copyable; closes (without reporting) on destruction.
class ZipWriter {
public:
    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Creates (or overwrites) the archive at path. False when it cannot.
    bool create(const QString& path);
    // Creates the archive in memory; its bytes are taken after close().
    bool createInMemory();
    // The bytes of an archive made by createInMemory, once closed (and only
    // once); empty otherwise.
    QByteArray takeData();
    // Entries added from now on are encrypted under password (its bytes as
    // given; empty: no encryption).
    void setPassword(const QByteArray& password) { password_ = password; }
    // How hard entries added from now on are deflated: 0 (kept as they are,
    // for data already compressed such as pictures), 1 (fastest) to 9
    // (smallest); 6 unless set.
    void setLevel(int level);
    // Adds the file at filePath under entryName (deflated), read in pieces,
    // with the file's modification time and mode. False when the archive is
    // not open, the file cannot be read (SourceUnreadable: the archive is as
    // before) or the entry not written (WriteFailed: the archive is unusable).
    bool addFile(const QString& filePath, const QString& entryName);
    // Adds bytes under entryName, dated `modified` (invalid: now), mode 0644.
    bool addData(const QByteArray& data, const QString& entryName, const QDateTime& modified = {});
    // Writes the central directory. False when it fails or nothing was open.
    bool close();

    ZipStatus lastStatus() const { return status_; }

    struct Deflater;   // the compressor, kept across entries and writers

private:
    struct Source;
    bool addEntry(Source& source, const QString& entryName);
    bool fail(ZipStatus status);
    unsigned long nowStamp();

    const MinizipCalls* mz_ = nullptr;   // the calls zip_ was opened with
    void* zip_ = nullptr;
    // One compressor for all entries, reset between them: setting one up
    // costs far more than deflating a small part.
    std::unique_ptr<Deflater> deflater_;
    unsigned long nowStamp_ = 0;   // the DOS time of "now", taken once per archive
    int level_ = 6;
    std::unique_ptr<ZipMemoryFile> memory_;   // createInMemory's bytes
    QByteArray password_;
    ZipStatus status_ = ZipStatus::Ok;
};

// One entry as the central directory gives it.
struct ZipEntryInfo {
    QString name;
    quint64 size = 0;            // uncompressed, as declared
    quint64 compressedSize = 0;
    bool encrypted = false;
};

// Reads entries of a zip archive. Entry names are checked before use and every
// read has a size bound, so a hostile or truncated archive gives an error
// value, never a path outside the package or an unbounded allocation.
class ZipReader {
public:
    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Opens the archive; false for a missing, truncated or non-zip file. An
    // archive whose end record is not there whole (cut short by a byte or
    // more) is Damaged.
    bool open(const QString& path);
    // Opens an archive held in memory (kept by the reader until close()).
    bool openData(const QByteArray& data);
    void close();
    // Encrypted entries are read with this password (its bytes as given).
    void setPassword(const QByteArray& password) { password_ = password; }
    // The names of all entries, in archive order; empty when not open.
    QStringList entryNames() const;
    // All entries, in archive order; empty when not open.
    QList<ZipEntryInfo> entries() const { return entries_; }
    // The uncompressed size the central directory declares for the first
    // entry of that name, found without walking the directory; -1 when there
    // is no such entry.
    qint64 declaredSize(const QString& entryName) const;
    // Reads one entry whole into *out. False when the entry is missing, larger
    // than maxBytes uncompressed, damaged (CRC) or truncated, or encrypted
    // under another password; lastStatus() tells which.
    bool readEntry(const QString& entryName, QByteArray* out, qint64 maxBytes = kDefaultMaxEntryBytes) const;
    // Writes one entry to destPath (replacing a file there) in pieces. On any
    // failure the file at destPath is removed.
    bool extractEntry(const QString& entryName, const QString& destPath, qint64 maxBytes) const;
    // Hands one entry to sink in pieces as it is unpacked, never more than
    // maxBytes in all; the sink answers false to stop (WriteFailed). The
    // pieces are only known good once this returns true (the CRC is checked
    // at the end).
    using Sink = std::function<bool(const char* data, qsizetype n)>;
    bool readInto(const QString& entryName, qint64 maxBytes, const Sink& sink) const;

    ZipStatus lastStatus() const { return status_; }

    static constexpr qint64 kDefaultMaxEntryBytes = 64LL * 1024 * 1024;

private:
    bool readDirectory();

    const MinizipCalls* mz_ = nullptr;   // the calls unz_ was opened with
    void* unz_ = nullptr;
    std::unique_ptr<ZipMemoryFile> memory_;   // the bytes openData reads
    std::unique_ptr<ZipFileWindows> disk_;    // the file open reads
    QByteArray password_;
    QList<ZipEntryInfo> entries_;
    // Entry name -> position in the central directory (the first of a name)
    // and its declared size, so that lookups do not walk the directory each time.
    struct Position {
        quint64 dirOffset = 0;
        quint64 fileNumber = 0;
        quint64 size = 0;
    };
    QHash<QString, Position> positions_;
    mutable ZipStatus status_ = ZipStatus::Ok;
};

// A name that may be used inside a package: relative, "/"-separated, without
// "..", ".", empty segments, backslashes, a drive letter or a URL scheme.
// Returns the name (a leading "./" dropped) or an empty string when refused.
QString safePackageEntryName(const QString& name);
