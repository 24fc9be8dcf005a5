/*
 * Stores named pictures in one binary file and reads them back without copying their pixels.
 * write() builds the header and records in memory, then replaces the file in one step. read() maps
 * the file, checks the header and every record, and only then makes images that point into the
 * mapping. Each of those images holds a share of the mapping, so they stay valid after read()
 * returns.
 */
#include "toolkit/appearance/PictureCache.h"
#include "platform/core/WholeFile.h"

#include <QFile>
#include <QSaveFile>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PictureCache {

namespace {

// The file: the magic, an order mark, the stamp, the count, then per picture
// its UTF-8 name, width, height and rows of ARGB32 premultiplied pixels,
// tightly packed. Numbers are 32 bits in this machine's order (another order
// fails the mark); the stamp and names are padded to 4 bytes, so that every
// picture's rows are aligned where the file is mapped.
constexpr char kMagic[8] = {'V', 'Q', 'P', 'I', 'C', 'S', '2', '\n'};
constexpr std::uint32_t kOrderMark = 0x01020304;
constexpr std::uint32_t kMaxPictures = 4096;
constexpr std::uint32_t kMaxName = 1024;
constexpr std::uint32_t kMaxSide = 4096;
constexpr std::size_t kMaxFile = 256 * 1024 * 1024;

std::size_t padded(std::size_t n)
{
    // Rounds up to a multiple of 4: 5 becomes 8, while 0 and 8 stay as they are.
    return (n + 3) & ~std::size_t(3);
}

// The file mapped read-only; unmapped when the last picture using it goes.
class Mapping {
public:
    static std::shared_ptr<Mapping> open(const QString& path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        struct stat st {};
        void* at = MAP_FAILED;
        // mmap refuses a length of 0, so an empty file is turned away here too, and at stays
        // MAP_FAILED. A mapping outlives its descriptor, which can therefore be closed right
        // after.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && std::size_t(st.st_size) <= kMaxFile)
            at = mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        ::close(fd);
        if (at == MAP_FAILED)
            return nullptr;
        return std::shared_ptr<Mapping>(new Mapping(static_cast<const char*>(at), std::size_t(st.st_size)));
    }
    ~Mapping() { munmap(const_cast<char*>(data_), size_); }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    Mapping(const char* data, std::size_t size) : data_(data), size_(size) {}
    const char* data_;
    std::size_t size_;
};

// A cursor over the mapped bytes: a step that would pass the end fails and leaves the position
// unchanged. What take() returns points into the mapping, which must outlive its use.
class Reader {
public:
    explicit Reader(const Mapping& m) : data_(m.data()), size_(m.size()) {}

    bool u32(std::uint32_t* v)
    {
        if (left() < 4)
            return false;
        std::memcpy(v, data_ + at_, 4);
        at_ += 4;
        return true;
    }
    // n bytes and the padding after them.
    const char* take(std::size_t n)
    {
        // Tested with the padding included, so at_ never passes size_ and left() can't wrap below
        // zero.
        if (padded(n) > left())
            return nullptr;
        const char* p = data_ + at_;
        at_ += padded(n);
        return p;
    }
    std::size_t left() const { return size_ - at_; }

private:
    const char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void putU32(QByteArray* out, std::uint32_t v)
{
    out->append(reinterpret_cast<const char*>(&v), 4);
}

void putPadded(QByteArray* out, const QByteArray& bytes)
{
    out->append(bytes);
    out->append(QByteArray(qsizetype(padded(std::size_t(bytes.size())) - std::size_t(bytes.size())), '\0'));
}

// QImage calls this once the last copy sharing the pixels is gone; deleting the holder gives up
// that picture's share of the mapping.
void releaseMapping(void* holder)
{
    delete static_cast<std::shared_ptr<Mapping>*>(holder);
}

} // namespace

QList<Picture> read(const QString& path, const QByteArray& stamp)
{
    const std::shared_ptr<Mapping> file = Mapping::open(path);
    if (!file)
        return {};
    Reader in(*file);
    std::uint32_t order = 0;
    std::uint32_t stampSize = 0;
    std::uint32_t count = 0;
    const char* magic = in.take(sizeof kMagic);
    // The stamp's length is compared before its bytes, so the memcmp below can't read past the
    // caller's stamp.
    if (!magic || std::memcmp(magic, kMagic, sizeof kMagic) != 0 || !in.u32(&order) || order != kOrderMark
        || !in.u32(&stampSize) || stampSize != std::uint32_t(stamp.size()))
        return {};
    const char* stored = in.take(stampSize);
    if (!stored || std::memcmp(stored, stamp.constData(), stampSize) != 0 || !in.u32(&count) || count > kMaxPictures)
        return {};
    // Every record checked before any picture is made.
    struct Record {
        QString name;
        int w;
        int h;
        const char* pixels;
    };
    QList<Record> records;
    records.reserve(int(count));
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t nameSize = 0;
        std::uint32_t w = 0;
        std::uint32_t h = 0;
        const char* name = nullptr;
        const char* pixels = nullptr;
        // The sides are bounded before they are multiplied: the largest product, 4096 * 4096 * 4,
        // is 64 MiB and fits even a 32-bit size_t. One bad record rejects the whole file.
        if (!in.u32(&nameSize) || nameSize > kMaxName || !(name = in.take(nameSize)) || !in.u32(&w) || !in.u32(&h)
            || w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || !(pixels = in.take(std::size_t(w) * h * 4)))
            return {};
        records.append({QString::fromUtf8(name, qsizetype(nameSize)), int(w), int(h), pixels});
    }
    if (in.left() != 0)
        return {};
    QList<Picture> pictures;
    pictures.reserve(records.size());
    for (const Record& r : std::as_const(records)) {
        // The const pointer makes the image read-only over its buffer: changing the picture copies
        // the pixels first instead of writing to the PROT_READ mapping.
        const QImage image(reinterpret_cast<const uchar*>(r.pixels), r.w, r.h, qsizetype(r.w) * 4,
                           QImage::Format_ARGB32_Premultiplied, &releaseMapping, new std::shared_ptr<Mapping>(file));
        pictures.append({r.name, image});
    }
    return pictures;
}

bool write(const QString& path, const QByteArray& stamp, const QList<Picture>& pictures)
{
    if (stamp.size() > qsizetype(kMaxName))
        return false;
    QByteArray out(kMagic, sizeof kMagic);
    putU32(&out, kOrderMark);
    putU32(&out, std::uint32_t(stamp.size()));
    putPadded(&out, stamp);
    struct Kept {
        QByteArray name;
        const QImage* image;
    };
    // Gathered before anything more is written, because the count stands ahead of the records in
    // the file.
    QList<Kept> kept;
    for (const Picture& p : pictures) {
        QByteArray name = p.name.toUtf8();
        // Pictures that read() would refuse are left out here, since a single one would make it
        // reject all the others.
        if (!p.image.isNull() && p.image.width() <= int(kMaxSide) && p.image.height() <= int(kMaxSide)
            && name.size() <= qsizetype(kMaxName))
            kept.append({std::move(name), &p.image});
    }
    if (kept.size() > qsizetype(kMaxPictures))
        return false;
    putU32(&out, std::uint32_t(kept.size()));
    for (const Kept& p : std::as_const(kept)) {
        const QImage image = p.image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
        putU32(&out, std::uint32_t(p.name.size()));
        putPadded(&out, p.name);
        putU32(&out, std::uint32_t(image.width()));
        putU32(&out, std::uint32_t(image.height()));
        // Copied row by row to drop any bytes QImage keeps at a row's end: read() counts on a
        // stride of exactly width * 4.
        for (int y = 0; y < image.height(); ++y)
            out.append(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(image.width()) * 4);
    }
    QSaveFile file(path);
    // The new content takes the place of the old file only at commit(), so a failed or short write
    // leaves the earlier one as it was.
    return file.open(WholeFile::kWriteMode) && file.write(out) == out.size() && file.commit();
}

} // namespace PictureCache
