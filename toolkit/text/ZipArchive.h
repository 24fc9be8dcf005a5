#pragma once
// Small wrappers over minizip: a writer for the packages we make (no password)
// and a bounded reader for the packages we receive.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Writes a zip archive. Not copyable; closes (without reporting) on destruction.
class ZipWriter {
public:
    ZipWriter() = default;
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Creates (or overwrites) the archive at path. False when it cannot.
    bool create(const QString& path);
    // Adds the file at filePath under entryName (deflated). False when the
    // archive is not open, the file cannot be read or the entry not written.
    bool addFile(const QString& filePath, const QString& entryName);
    // Adds bytes under entryName.
    bool addData(const QByteArray& data, const QString& entryName);
    // Writes the central directory. False when it fails or nothing was open.
    bool close();

private:
    void* zip_ = nullptr;
};

// Reads entries of a zip archive. Entry names are checked before use and every
// read has a size bound, so a hostile or truncated archive gives an error
// value, never a path outside the package or an unbounded allocation.
class ZipReader {
public:
    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Opens the archive; false for a missing, truncated or non-zip file.
    bool open(const QString& path);
    void close();
    // The names of all entries, in archive order; empty when not open.
    QStringList entryNames() const;
    // Reads one entry whole into *out. False when the entry is missing, larger
    // than maxBytes uncompressed, damaged (CRC) or truncated.
    bool readEntry(const QString& entryName, QByteArray* out, qint64 maxBytes = kDefaultMaxEntryBytes) const;

    static constexpr qint64 kDefaultMaxEntryBytes = 64LL * 1024 * 1024;

private:
    void* unz_ = nullptr;
};

// A name that may be used inside a package: relative, "/"-separated, without
// "..", ".", empty segments, backslashes, a drive letter or a URL scheme.
// Returns the name (a leading "./" dropped) or an empty string when refused.
QString safePackageEntryName(const QString& name);
