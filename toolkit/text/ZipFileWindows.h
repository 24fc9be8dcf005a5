#pragma once
// An archive file read for minizip through a few windows of its bytes.
//
// minizip seeks before nearly every read: to an entry's record in the central
// directory, to the entry's own header, then to its data. Through stdio each
// of those seeks drops the buffer and costs a system call or two, so reading
// an archive of many small entries was mostly seeking. Here a seek only moves
// the position, and reads are served from windows of the file read with
// pread and kept (the least recently used one is read anew), so a run of
// small entries reads each part of the file about once.
//
// Reads past the end give fewer bytes, as stdio's do; a failed read is
// remembered and reported through the error call.

#include <minizip/ioapi.h>

#include <QByteArray>
#include <QString>

#include <array>

struct ZipFileWindows {
    static constexpr qsizetype kWindowBytes = 64 * 1024;
    // The directory's and the entries' parts, with room for a large entry
    // streamed past them.
    static constexpr int kWindows = 4;

    ZipFileWindows() = default;
    ~ZipFileWindows();
    ZipFileWindows(const ZipFileWindows&) = delete;
    ZipFileWindows& operator=(const ZipFileWindows&) = delete;

    // The calls for unzOpen2_64; the name minizip hands back is the file's
    // path, encoded for the file system. The file is open between minizip's
    // open and close calls.
    zlib_filefunc64_def functions();

    // The same operations, as minizip makes them (tests reach them here).
    bool openPath(const char* path);
    quint64 read(char* out, quint64 size);
    long seek(qint64 offset, int origin);
    quint64 tell() const { return pos_; }
    void closeFile();
    bool failed() const { return failed_; }

private:
    struct Window {
        quint64 start = 0;
        qsizetype size = 0;   // 0: holds nothing
        quint64 lastUse = 0;
        QByteArray bytes;
    };
    // The window holding the byte at pos_, read in when none does; null when
    // the file has no byte there or the read failed.
    Window* windowAtPos();

    int fd_ = -1;
    quint64 fileSize_ = 0;
    quint64 pos_ = 0;
    quint64 uses_ = 0;
    bool failed_ = false;
    std::array<Window, kWindows> windows_;
};
