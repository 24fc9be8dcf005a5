/*
 * Serves minizip's file calls from page-aligned windows of one open file. functions() fills a
 * table whose callbacks lead back to this object; read() copies from whichever window
 * windowAtPos() yields for pos_, and seek() only changes pos_. One object has one file open at a
 * time, since openPath() closes the previous one and empties the windows first.
 */
#include "toolkit/text/ZipFileWindows.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Windows begin on a page, so that a read a little before the last one's
// start still finds it.
constexpr quint64 kAlign = 4096;

// The stream is the object itself: the open callback returns opaque, which functions() sets to
// this.
ZipFileWindows* self(voidpf stream)
{
    return static_cast<ZipFileWindows*>(stream);
}

} // namespace

ZipFileWindows::~ZipFileWindows()
{
    closeFile();
}

bool ZipFileWindows::openPath(const char* path)
{
    closeFile();
    failed_ = false;
    pos_ = 0;
    // Size 0 marks old contents as invalid, while the buffers stay allocated for the next file.
    for (Window& w : windows_)
        w.size = 0;
    do {
        fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        closeFile();
        return false;
    }
    fileSize_ = quint64(st.st_size);
    return true;
}

void ZipFileWindows::closeFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

ZipFileWindows::Window* ZipFileWindows::windowAtPos()
{
    if (fd_ < 0 || pos_ >= fileSize_)
        return nullptr;
    Window* oldest = &windows_[0];
    for (Window& w : windows_) {
        // Testing pos_ >= w.start first keeps the unsigned subtraction from wrapping.
        if (w.size > 0 && pos_ >= w.start && pos_ - w.start < quint64(w.size)) {
            w.lastUse = ++uses_;
            return &w;
        }
        // A window never filled has lastUse 0, so it is taken before a used one.
        if (w.lastUse < oldest->lastUse)
            oldest = &w;
    }
    Window& w = *oldest;
    if (w.bytes.size() != kWindowBytes)
        w.bytes.resize(kWindowBytes);
    // For pos_ 70000 the window starts at 69632 and can reach up to 135168.
    w.start = pos_ - pos_ % kAlign;
    w.size = 0;
    while (w.size < kWindowBytes) {
        const ssize_t n = ::pread(fd_, w.bytes.data() + w.size, size_t(kWindowBytes - w.size),
                                  off_t(w.start + quint64(w.size)));
        if (n < 0 && errno == EINTR)
            continue;
        // Bytes read before the error stay usable if they cover pos_; failed_ stays set until the
        // next openPath().
        if (n < 0) {
            failed_ = true;
            break;
        }
        if (n == 0)
            break;   // the file ends here (it may have shrunk since it was opened)
        w.size += n;
    }
    if (pos_ - w.start >= quint64(w.size)) {
        w.size = 0;
        return nullptr;
    }
    w.lastUse = ++uses_;
    return &w;
}

quint64 ZipFileWindows::read(char* out, quint64 size)
{
    quint64 done = 0;
    while (done < size) {
        Window* w = windowAtPos();
        if (!w)
            break;
        const quint64 from = pos_ - w->start;
        // A read may cross windows: with a full window at 69632, 1000 bytes from 135000 take 168
        // here and 832 from the next one.
        const quint64 n = qMin(quint64(w->size) - from, size - done);
        std::memcpy(out + done, w->bytes.constData() + from, size_t(n));
        done += n;
        pos_ += n;
    }
    return done;
}

long ZipFileWindows::seek(qint64 offset, int origin)
{
    qint64 base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = qint64(pos_);
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = qint64(fileSize_);
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    qint64 to = 0;
    // pos_ is left unchanged when the target overflows or is negative.
    if (fd_ < 0 || __builtin_add_overflow(base, offset, &to) || to < 0)
        return -1;
    pos_ = quint64(to);   // past the end is allowed; reads there give nothing
    return 0;
}

zlib_filefunc64_def ZipFileWindows::functions()
{
    zlib_filefunc64_def f{};
    f.zopen64_file = [](voidpf opaque, const void* name, int mode) -> voidpf {
        // Reading only: the writer keeps minizip's own file calls.
        if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ || !name)
            return nullptr;
        return self(opaque)->openPath(static_cast<const char*>(name)) ? opaque : nullptr;
    };
    f.zread_file = [](voidpf, voidpf stream, void* buf, uLong size) -> uLong {
        return uLong(self(stream)->read(static_cast<char*>(buf), size));
    };
    f.zwrite_file = [](voidpf, voidpf, const void*, uLong) -> uLong { return 0; };
    f.ztell64_file = [](voidpf, voidpf stream) -> ZPOS64_T { return self(stream)->tell(); };
    f.zseek64_file = [](voidpf, voidpf stream, ZPOS64_T offset, int origin) -> long {
        // The offset arrives unsigned; the cast restores a negative one for backward seeks.
        return self(stream)->seek(qint64(offset), origin);
    };
    f.zclose_file = [](voidpf, voidpf stream) -> int {
        self(stream)->closeFile();
        return 0;
    };
    f.zerror_file = [](voidpf, voidpf stream) -> int { return self(stream)->failed() ? 1 : 0; };
    // The table holds a bare pointer, so this object must outlive its use by minizip.
    f.opaque = this;
    return f;
}
