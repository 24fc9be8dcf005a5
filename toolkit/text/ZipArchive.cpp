/*
 * Writes and reads ZIP archives on disk or in memory. minizip handles only the container in raw
 * mode, while deflating, inflating, CRCs and encryption are done here. A writer is opened by
 * create or createInMemory, takes entries that addData and addFile turn into a Source for
 * addEntry, and must be closed before takeData yields the bytes. A reader checks the end record,
 * lists the directory into positions_, and then streams one entry at a time through readInto to a
 * sink. Compressors, inflaters and small deflated parts are kept per thread for reuse, and status_
 * tells how the last operation went.
 */
#include "toolkit/text/ZipArchive.h"

#include "toolkit/text/MinizipCalls.h"
#include "toolkit/text/ZipCipher.h"
#include "toolkit/text/ZipFileWindows.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// The largest piece read at once; it fits the 32-bit counts that zlib and minizip take.
constexpr qsizetype kChunk = 256 * 1024;
// The read buffers up to this size live on the stack, and the inflater's output buffer is at least
// this large.
constexpr qsizetype kSmallChunk = 16 * 1024;
constexpr uLong kMadeByUnix = (3u << 8) | 30u;   // Unix, format 3.0
constexpr uLong kFlagEncrypted = 1u << 0;
// Set when an entry's CRC and sizes follow its data, which changes what the password check byte is
// taken from.
constexpr uLong kFlagDataDescriptor = 1u << 3;
constexpr uLong kFlagUtf8 = 1u << 11;

// Packs a time into the 32-bit MS-DOS form, date in the high half and seconds halved. 2024-03-15
// 10:30:20 gives 44<<9 | 3<<5 | 15 = 0x586F and 10<<11 | 30<<5 | 10 = 0x53CA, so 0x586F53CA. An
// invalid time counts as now.
uLong dosDateTime(const QDateTime& when)
{
    QDateTime t = when.isValid() ? when.toLocalTime() : QDateTime::currentDateTime();
    QDate d = t.date();
    QTime tm = t.time();
    // The year has seven bits counted from 1980, so 1980 to 2107 fit. Times outside are moved to
    // the nearest end; otherwise the year would spill over or turn negative.
    if (d.year() < 1980) {
        d = QDate(1980, 1, 1);
        tm = QTime(0, 0);
    } else if (d.year() > 2107) {
        d = QDate(2107, 12, 31);
        tm = QTime(23, 59, 58);
    }
    const uLong date = uLong((d.year() - 1980) << 9 | d.month() << 5 | d.day());
    const uLong time = uLong(tm.hour() << 11 | tm.minute() << 5 | tm.second() / 2);
    return date << 16 | time;
}

// Builds the Unix mode from the owner, group and other flags: read and write for the owner and
// read for the rest gives 0100644.
uLong unixMode(QFileDevice::Permissions p)
{
    uLong mode = 0100000;   // regular file
    if (p & QFileDevice::ReadOwner) mode |= 0400;
    if (p & QFileDevice::WriteOwner) mode |= 0200;
    if (p & QFileDevice::ExeOwner) mode |= 0100;
    if (p & QFileDevice::ReadGroup) mode |= 0040;
    if (p & QFileDevice::WriteGroup) mode |= 0020;
    if (p & QFileDevice::ExeGroup) mode |= 0010;
    if (p & QFileDevice::ReadOther) mode |= 0004;
    if (p & QFileDevice::WriteOther) mode |= 0002;
    if (p & QFileDevice::ExeOther) mode |= 0001;
    return mode;
}

} // namespace

// What an entry is made from: bytes in memory or a file read in pieces.
struct ZipWriter::Source {
    // Either bytes or file is set, by addData or addFile. Neither is owned, so both must live
    // until addEntry returns.
    const QByteArray* bytes = nullptr;
    QFile* file = nullptr;
    // For a file this is its size when opened; next uses it to choose buffer sizes, and addEntry
    // to choose Zip64.
    quint64 size = 0;
    uLong dosDate = 0;
    uLong mode = 0100644;

    // Bytes in memory need no rewinding, because the position is the offset the caller passes to
    // next; a new pass starts with a fresh offset of 0.
    bool rewind() { return !file || file->seek(0); }
    // The next piece; empty at the end; nullopt on a read error.
    std::optional<QByteArray> next(qsizetype* offset)
    {
        if (bytes) {
            // A view, not a copy: the bytes outlive the piece.
            const qsizetype n = qMin(kChunk, bytes->size() - *offset);
            const QByteArray piece = n > 0 ? QByteArray::fromRawData(bytes->constData() + *offset, n) : QByteArray();
            *offset += piece.size();
            return piece;
        }
        // No larger than the rest of the file (and one byte to see its end):
        // a large buffer is a fresh mapping each time, for a small picture.
        const qint64 want = qBound<qint64>(1, qint64(size) - *offset + 1, kChunk);
        // For a file of 1000 bytes the first call asks for 1001 and gets 1000; the second asks for
        // 1 and gets none, which is the empty piece that marks the end.
        QByteArray piece(want, Qt::Uninitialized);
        const qint64 n = file->read(piece.data(), want);
        if (n < 0)
            return std::nullopt;
        piece.truncate(n);
        *offset += n;
        return piece;
    }
};

// A byte array behind minizip's file callbacks, used by both the writer and the reader. The object
// serves as opaque pointer and as stream at once, so it must stay at its address until the archive
// is closed.
struct ZipMemoryFile {
    QByteArray data;
    quint64 pos = 0;
    bool open = false;

    // Name and mode are ignored and the data is not cleared, since the reader fills it before
    // minizip opens it.
    static voidpf openFile(voidpf opaque, const void*, int)
    {
        auto* m = static_cast<ZipMemoryFile*>(opaque);
        m->pos = 0;
        m->open = true;
        return m;
    }
    static uLong read(voidpf, voidpf stream, void* buf, uLong size)
    {
        auto* m = static_cast<ZipMemoryFile*>(stream);
        const quint64 end = quint64(m->data.size());
        // At or past the end this gives 0; near the end it gives what is left.
        const uLong n = m->pos >= end ? 0 : uLong(qMin<quint64>(end - m->pos, size));
        if (n)
            std::memcpy(buf, m->data.constData() + m->pos, n);
        m->pos += n;
        return n;
    }
    static uLong write(voidpf, voidpf stream, const void* buf, uLong size)
    {
        auto* m = static_cast<ZipMemoryFile*>(stream);
        const quint64 end = m->pos + size;
        // Keeps the cast to qsizetype below in range. The 0 returned is a short write, which
        // minizip takes as an error.
        if (end > quint64(std::numeric_limits<qsizetype>::max() / 2))
            return 0;
        // Grows only when the write passes the end. A write further back overwrites in place, as
        // minizip needs when it returns to an entry's header to fill in CRC and sizes.
        if (end > quint64(m->data.size()))
            m->data.resize(qsizetype(end));
        std::memcpy(m->data.data() + m->pos, buf, size);
        m->pos = end;
        return size;
    }
    static ZPOS64_T tell(voidpf, voidpf stream) { return static_cast<ZipMemoryFile*>(stream)->pos; }
    static long seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
    {
        auto* m = static_cast<ZipMemoryFile*>(stream);
        quint64 base = 0;
        if (origin == ZLIB_FILEFUNC_SEEK_CUR)
            base = m->pos;
        else if (origin == ZLIB_FILEFUNC_SEEK_END)
            base = quint64(m->data.size());
        else if (origin != ZLIB_FILEFUNC_SEEK_SET)
            return -1;
        // The sum may wrap around, which shows as to < base. Positions past the end are refused as
        // well, so a write cannot leave a gap of unset bytes.
        const quint64 to = base + offset;
        if (to < base || to > quint64(m->data.size()))
            return -1;
        m->pos = to;
        return 0;
    }
    static int close(voidpf, voidpf stream)
    {
        // The data stays, because takeData fetches it after minizip has closed the stream.
        static_cast<ZipMemoryFile*>(stream)->open = false;
        return 0;
    }
    static int error(voidpf, voidpf) { return 0; }

    zlib_filefunc64_def functions()
    {
        zlib_filefunc64_def f{};
        f.zopen64_file = &ZipMemoryFile::openFile;
        f.zread_file = &ZipMemoryFile::read;
        f.zwrite_file = &ZipMemoryFile::write;
        f.ztell64_file = &ZipMemoryFile::tell;
        f.zseek64_file = &ZipMemoryFile::seek;
        f.zclose_file = &ZipMemoryFile::close;
        f.zerror_file = &ZipMemoryFile::error;
        f.opaque = this;
        return f;
    }
};

// Raw deflate of a stream in pieces; reset() readies it for the next stream.
struct ZipWriter::Deflater {
    explicit Deflater(int level) : level_(level)
    {
        std::memset(&z_, 0, sizeof z_);
        // Negative window bits mean raw deflate without zlib's header and trailer; the ZIP
        // container carries its own CRC and sizes.
        ok_ = deflateInit2(&z_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() { deflateEnd(&z_); }
    // A copy would share zlib's inner state and free it twice.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    bool ok() const { return ok_; }
    // Ready for the next stream, deflated at level.
    bool reset(int level)
    {
        // The reset comes before the change of level, so that deflateParams finds no data of the
        // previous stream to flush.
        if (!ok_ || deflateReset(&z_) != Z_OK)
            return false;
        if (level != level_ && deflateParams(&z_, level, Z_DEFAULT_STRATEGY) != Z_OK)
            return false;
        level_ = level;
        return true;
    }
    // Compresses in (finish: the last piece) and hands each output piece to out.
    template <class Out>
    bool feed(const char* in, qsizetype n, bool finish, Out&& out)
    {
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
        z_.avail_in = uInt(n);
        // Without finish, room left in the buffer means that zlib has taken all the input. With
        // finish, the loop runs until Z_STREAM_END. A buffer filled to the last byte may hide more
        // output, so it calls for another round.
        for (;;) {
            z_.next_out = reinterpret_cast<Bytef*>(buf_);
            z_.avail_out = sizeof buf_;
            const int rc = deflate(&z_, finish ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_ERROR)
                return false;
            const qsizetype produced = qsizetype(sizeof buf_ - z_.avail_out);
            if (produced > 0 && !out(buf_, produced))
                return false;
            if (finish ? rc == Z_STREAM_END : z_.avail_out != 0)
                return true;
        }
    }

private:
    z_stream z_;
    bool ok_ = false;
    int level_ = 0;
    // Holds 64 KB and is part of the object, so it is reused along with the stream when the
    // compressor passes to another writer.
    char buf_[kChunk / 4];
};

namespace {

// Small parts deflated lately on this thread, with their CRC: packages made
// one after another share most of their fixed parts.
constexpr qsizetype kRememberedMax = 2048;
constexpr int kRememberedCount = 8;

struct RememberedEntry {
    QByteArray data;
    // Marks an unused slot. setLevel gives 0 to 9, so an empty part at such a level does not match
    // a slot never filled.
    int level = -1;
    QByteArray deflated;
    uLong crc = 0;
    quint64 used = 0;   // when last met: the least recent one goes first
};

// Exists once per thread, so the slots and the clock need no lock.
struct RememberedEntries {
    RememberedEntry entries[kRememberedCount];
    quint64 clock = 0;
};

RememberedEntries& remembered()
{
    thread_local RememberedEntries r;
    return r;
}

// Compares the whole content, not just a checksum, and the level, since the same bytes deflate
// differently at another one. The pointer holds until the next rememberEntry on this thread, which
// may overwrite the slot.
const RememberedEntry* rememberedEntry(const QByteArray& data, int level)
{
    RememberedEntries& r = remembered();
    for (RememberedEntry& e : r.entries) {
        if (e.level == level && e.data == data) {
            e.used = ++r.clock;
            return &e;
        }
    }
    return nullptr;
}

void rememberEntry(const QByteArray& data, int level, QByteArray deflated, uLong crc)
{
    RememberedEntries& r = remembered();
    // Finds the slot with the smallest used. Unused slots have 0 while the clock hands out values
    // from 1, so empty slots fill before one is replaced.
    RememberedEntry* e = &r.entries[0];
    for (RememberedEntry& other : r.entries) {
        if (other.used < e->used)
            e = &other;
    }
    // A copy: the caller's bytes may be a view of memory it reuses.
    e->data = QByteArray(data.constData(), data.size());
    e->level = level;
    e->deflated = std::move(deflated);
    e->crc = crc;
    e->used = ++r.clock;
}

// The compressor a finished writer leaves to the next one on its thread:
// documents are packed one after another, and a fresh stream costs about as
// much as deflating a small package.
std::unique_ptr<ZipWriter::Deflater>& spareDeflater()
{
    // Holds at most one compressor; moving it out leaves null, so two writers alive on a thread do
    // not share a stream.
    thread_local std::unique_ptr<ZipWriter::Deflater> spare;
    return spare;
}

} // namespace

ZipWriter::ZipWriter() = default;

ZipWriter::~ZipWriter()
{
    // Closes an archive that close() did not, dropping the result. It happens in the body because
    // zipClose still writes through memory_, which is destroyed only afterwards.
    if (zip_)
        mz_->zipClose(static_cast<zipFile>(zip_), nullptr);
    if (deflater_ && deflater_->ok())
        spareDeflater() = std::move(deflater_);
}

bool ZipWriter::fail(ZipStatus status)
{
    status_ = status;
    return false;
}

// A write of the archive failed: for want of room (the error the failed
// write left), or otherwise.
static ZipStatus writeFailure()
{
    // Meaningful only when errno was set to 0 before the write; otherwise a full disk met earlier
    // would be reported again.
    return errno == ENOSPC || errno == EDQUOT ? ZipStatus::DiskFull : ZipStatus::WriteFailed;
}

// Refused while an archive is open, so close() must come first. One writer can make several
// archives in turn.
bool ZipWriter::create(const QString& path)
{
    if (zip_)
        return fail(ZipStatus::NotOpen);
    // Drops the bytes of an earlier archive in memory that nobody took, so that takeData does not
    // return them for this one on disk.
    memory_.reset();
    if (!(mz_ = MinizipModule::calls()))
        return fail(ZipStatus::Unavailable);
    nowStamp_ = 0;
    const QByteArray native = QFile::encodeName(path);
    errno = 0;
    zip_ = mz_->zipOpen64(native.constData(), APPEND_STATUS_CREATE);
    status_ = zip_ ? ZipStatus::Ok : writeFailure();
    return zip_ != nullptr;
}

bool ZipWriter::createInMemory()
{
    if (zip_)
        return fail(ZipStatus::NotOpen);
    if (!(mz_ = MinizipModule::calls()))
        return fail(ZipStatus::Unavailable);
    // Must exist before the archive is opened, since the callback table points to it. Replacing it
    // also drops untaken bytes.
    memory_ = std::make_unique<ZipMemoryFile>();
    nowStamp_ = 0;
    zlib_filefunc64_def functions = memory_->functions();
    zip_ = mz_->zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &functions);
    if (!zip_)
        memory_.reset();
    status_ = zip_ ? ZipStatus::Ok : ZipStatus::WriteFailed;
    return zip_ != nullptr;
}

// Gives the bytes only after close(), because the directory is written there, and only once: a
// second call returns an empty array, as does a call for an archive on disk.
QByteArray ZipWriter::takeData()
{
    if (zip_ || !memory_)
        return {};
    QByteArray data = std::move(memory_->data);
    memory_.reset();
    return data;
}

bool ZipWriter::addData(const QByteArray& data, const QString& entryName, const QDateTime& modified)
{
    Source s;
    // The source points at the caller's array, which addEntry reads to its end before returning.
    s.bytes = &data;
    s.size = quint64(data.size());
    s.dosDate = modified.isValid() ? dosDateTime(modified) : nowStamp();
    return addEntry(s, entryName);
}

void ZipWriter::setLevel(int level)
{
    // Takes effect from the next entry on, because addEntry reads level_ anew each time.
    level_ = qBound(0, level, 9);
}

// Zero can stand for "not taken yet", since a packed date has a month and a day of at least 1.
// Entries of one archive added without a time of their own share the stamp.
unsigned long ZipWriter::nowStamp()
{
    // The clock in local time reads the zone anew each time: once per archive
    // and once per second of the thread will do.
    if (nowStamp_ == 0) {
        thread_local qint64 second = -1;
        thread_local uLong stamp = 0;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        if (now != second) {
            stamp = dosDateTime(QDateTime::fromSecsSinceEpoch(now));
            second = now;
        }
        nowStamp_ = stamp;
    }
    return nowStamp_;
}

bool ZipWriter::addFile(const QString& filePath, const QString& entryName)
{
    if (!zip_ || entryName.isEmpty())
        return fail(ZipStatus::NotOpen);
    QFile f(filePath);
    const QFileInfo fi(filePath);
    // isFile refuses directories, and it is checked along with opening so that no entry is begun
    // for a source that cannot be read.
    if (!fi.isFile() || !f.open(QIODevice::ReadOnly))
        return fail(ZipStatus::SourceUnreadable);
    Source s;
    s.file = &f;
    s.size = quint64(f.size());
    s.dosDate = dosDateTime(fi.lastModified());
    s.mode = unixMode(f.permissions());
    // f is local: this works because addEntry has read the file to its end, or given up, when it
    // returns.
    return addEntry(s, entryName);
}

// Takes the CRC first when encrypting, then opens the entry, writes the cipher header and the
// deflated data, and closes the entry with its size and CRC. A known small part skips the
// deflating. Once opened, the entry is closed on failure too.
bool ZipWriter::addEntry(Source& source, const QString& entryName)
{
    errno = 0;   // what a failed write leaves says why (writeFailure)
    if (!zip_ || entryName.isEmpty())
        return fail(ZipStatus::NotOpen);
    auto* zf = static_cast<zipFile>(zip_);
    const bool encrypt = !password_.isEmpty();

    // The check byte of an encrypted entry is the CRC's high byte, so the CRC
    // is known before the data: one reading pass ahead of the writing one.
    uLong crc = crc32(0, nullptr, 0);
    if (encrypt) {
        qsizetype off = 0;
        for (;;) {
            const std::optional<QByteArray> piece = source.next(&off);
            if (!piece)
                return fail(ZipStatus::SourceUnreadable);
            if (piece->isEmpty())
                break;
            crc = crc32_z(crc, reinterpret_cast<const Bytef*>(piece->constData()), size_t(piece->size()));
        }
        // The second pass must see the same bytes from the start, or the CRC taken here would not
        // match them.
        if (!source.rewind())
            return fail(ZipStatus::SourceUnreadable);
    }

    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    info.dosDate = source.dosDate;
    // The upper 16 bits of the external attributes hold the Unix mode: 0100644 becomes 0x81A40000.
    info.external_fa = source.mode << 16;
    const QByteArray name = entryName.toUtf8();
    // Room for deflate's worst case and the cipher header decides Zip64.
    const quint64 bound = source.size + source.size / 1000 + 1024 + ZipCipher::kHeaderSize;
    // Must be settled before the data, as the local header reserves room for the larger sizes. The
    // estimate leans to Zip64: a source of 4,292,000,000 bytes adds 4,292,000 and 1024, which
    // already passes 4,294,967,295.
    const int zip64 = bound >= 0xffffffffull ? 1 : 0;
    const uLong flags = kFlagUtf8 | (encrypt ? kFlagEncrypted : 0);
    // The 1 after level_ asks for raw mode: minizip stores the bytes as given, and the method and
    // level only describe them. That is why flags has to announce the encryption.
    if (mz_->zipOpenNewFileInZip4_64(zf, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     level_, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                     nullptr, 0, kMadeByUnix, flags, zip64) != ZIP_OK)
        return fail(writeFailure());

    std::optional<ZipCipher> cipher;
    bool ok = true;
    // Encrypts in place, so data must be a buffer that nobody reads again; here it is the
    // deflater's output buffer. The cipher's state moves on with the bytes, so pieces must come in
    // stream order.
    auto write = [&](char* data, qsizetype n) {
        if (cipher)
            cipher->encrypt(data, n);
        return mz_->zipWriteInFileInZip(zf, data, unsigned(n)) == ZIP_OK;
    };
    if (encrypt) {
        cipher.emplace(password_);
        QByteArray header = cipher->makeHeader(ZipCipher::checkByte(uint32_t(crc), 0, false));
        // Written directly, since the lambda above would run it through the cipher. It counts as
        // part of the entry's compressed size.
        ok = mz_->zipWriteInFileInZip(zf, header.constData(), unsigned(header.size())) == ZIP_OK;
    }

    // A small part that an earlier package of this thread had too (the
    // fixed parts of every document) goes in as it was deflated then:
    // deflating is deterministic, so the bytes are the same.
    if (!encrypt && source.bytes && source.bytes->size() <= kRememberedMax) {
        if (const RememberedEntry* known = rememberedEntry(*source.bytes, level_)) {
            const bool ok = mz_->zipWriteInFileInZip(zf, known->deflated.constData(), unsigned(known->deflated.size())) == ZIP_OK;
            // In raw mode minizip sees only deflated bytes, so the original size and CRC must be
            // given to it. This runs even after a failed write, so that the entry does not stay
            // open.
            const bool closed = mz_->zipCloseFileInZipRaw64(zf, quint64(source.bytes->size()), known->crc) == ZIP_OK;
            if (!ok || !closed)
                return fail(writeFailure());
            status_ = ZipStatus::Ok;
            return true;
        }
    }
    QByteArray deflatedCopy;   // what a small part deflates to, to remember
    const bool remember = !encrypt && source.bytes && source.bytes->size() <= kRememberedMax;

    // Takes the writer's own compressor, else the one left on this thread, else a new one.
    if (!deflater_)
        deflater_ = std::move(spareDeflater());
    if (!deflater_)
        deflater_ = std::make_unique<Deflater>(level_);
    Deflater& deflater = *deflater_;
    // Even a new compressor goes through reset, which also reports one that zlib could not set up.
    // The loop is then skipped and the entry closed as failed.
    ok = ok && deflater.reset(level_);
    // When encrypting, crc already holds the result of the first pass; adding the pieces again
    // would spoil it.
    const bool computeCrc = !encrypt;
    quint64 total = 0;
    qsizetype off = 0;
    bool sourceFailed = false;
    while (ok) {
        const std::optional<QByteArray> piece = source.next(&off);
        if (!piece) {
            // Leaves the loop rather than the method, because the entry still has to be closed;
            // sourceFailed keeps the cause for the status.
            ok = false;
            sourceFailed = true;
            break;
        }
        if (computeCrc && !piece->isEmpty())
            crc = crc32_z(crc, reinterpret_cast<const Bytef*>(piece->constData()), size_t(piece->size()));
        total += quint64(piece->size());
        // The empty piece at the end becomes the finishing call. An empty source thus still gets a
        // complete deflate stream, as its first piece is the last.
        const bool last = piece->isEmpty();
        ok = deflater.feed(piece->constData(), piece->size(), last, [&](char* d, qsizetype n) {
            if (remember)
                deflatedCopy.append(d, n);
            return write(d, n);
        });
        if (last)
            break;
    }
    // A file that changed between the two passes would not match its CRC.
    if (encrypt && total != source.size && !source.bytes)
        ok = false;
    const bool closed = mz_->zipCloseFileInZipRaw64(zf, total, crc) == ZIP_OK;
    if (!ok || !closed)
        return fail(sourceFailed ? ZipStatus::SourceUnreadable : writeFailure());
    // Remembered only after the entry was written and closed without error, so that a partial
    // result is not reused.
    if (remember)
        rememberEntry(*source.bytes, level_, std::move(deflatedCopy), crc);
    status_ = ZipStatus::Ok;
    return true;
}

bool ZipWriter::close()
{
    if (!zip_)
        return fail(ZipStatus::NotOpen);
    errno = 0;
    const int rc = mz_->zipClose(static_cast<zipFile>(zip_), nullptr);
    // Cleared even when zipClose failed, so the destructor does not close it a second time.
    // memory_ stays for takeData, and deflater_ stays for the writer's next archive.
    zip_ = nullptr;
    status_ = rc == ZIP_OK ? ZipStatus::Ok : writeFailure();
    return rc == ZIP_OK;
}

namespace {

// A raw inflater kept per thread across entries and readers: packages come
// one after another, and a fresh one allocates its state and window anew.
struct Inflater {
    z_stream z;
    bool ok = false;
    Inflater()
    {
        std::memset(&z, 0, sizeof z);
        // Raw deflate again, matching what the writer's Deflater produces; zlib does not look for
        // a header of its own.
        ok = inflateInit2(&z, -MAX_WBITS) == Z_OK;
    }
    ~Inflater()
    {
        if (ok)
            inflateEnd(&z);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

std::unique_ptr<Inflater>& spareInflater()
{
    thread_local std::unique_ptr<Inflater> spare;
    return spare;
}

// Ready for a new stream; null when zlib cannot set one up.
std::unique_ptr<Inflater> takeInflater()
{
    // Taking it empties the slot, so a read started inside another one's sink gets an inflater of
    // its own. If the reset fails, a new one replaces it.
    std::unique_ptr<Inflater> in = std::move(spareInflater());
    if (in && inflateReset(&in->z) == Z_OK)
        return in;
    in = std::make_unique<Inflater>();
    return in->ok ? std::move(in) : nullptr;
}

void giveInflater(std::unique_ptr<Inflater> in)
{
    // May be handed back in mid-stream after an error, since takeInflater resets it before use.
    if (in && in->ok)
        spareInflater() = std::move(in);
}

// The end record: its signature, 18 bytes of fields, then a comment of up to
// 0xffff bytes whose length is its last field.
constexpr qsizetype kEndRecord = 22;
// 22 + 65535 = 65557 bytes, the furthest from the end of the file that the record can begin.
constexpr qsizetype kLongestEnd = kEndRecord + 0xffff;

// True when the last end record of an archive, in `tail` (its last bytes,
// at most kLongestEnd), is there whole with its comment. minizip finds the
// record by its signature and reads the fields of one cut short as zeros:
// an archive cut by a few bytes would seem to hold no entries, or fewer.
bool endRecordWhole(QByteArrayView tail)
{
    // Searches backwards so that the last signature decides. A tail shorter than four bytes skips
    // the loop and counts as not whole.
    for (qsizetype at = tail.size() - 4; at >= 0; --at) {
        if (tail[at] != 'P' || tail[at + 1] != 'K' || tail[at + 2] != '\5' || tail[at + 3] != '\6')
            continue;
        if (tail.size() - at < kEndRecord)
            return false;
        // The length is little-endian: bytes 5 and 1 give 5 + 256 = 261. More bytes than that
        // after the record are accepted, fewer are not.
        const qsizetype comment = qsizetype(uchar(tail[at + 20])) | qsizetype(uchar(tail[at + 21])) << 8;
        return tail.size() - at - kEndRecord >= comment;
    }
    return false;
}

} // namespace

ZipReader::ZipReader() = default;

ZipReader::~ZipReader()
{
    close();
}

bool ZipReader::open(const QString& path)
{
    // Opening again drops the earlier archive with its entries, even when the new one then fails.
    close();
    if (!(mz_ = MinizipModule::calls())) {
        status_ = ZipStatus::Unavailable;
        return false;
    }
    QFile file(path);
    // Reads just the tail, or the whole of a smaller file. A file that cannot be opened is
    // reported as Damaged too.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(qMax<qint64>(0, file.size() - kLongestEnd))
        || !endRecordWhole(file.read(kLongestEnd))) {
        status_ = ZipStatus::Damaged;
        return false;
    }
    file.close();
    const QByteArray native = QFile::encodeName(path);
    // Supplies the callbacks through which minizip reads the file, so it must live until unzClose
    // has run.
    disk_ = std::make_unique<ZipFileWindows>();
    zlib_filefunc64_def functions = disk_->functions();
    unz_ = mz_->unzOpen2_64(native.constData(), &functions);
    return readDirectory();
}

bool ZipReader::openData(const QByteArray& data)
{
    close();
    if (!(mz_ = MinizipModule::calls())) {
        status_ = ZipStatus::Unavailable;
        return false;
    }
    if (!endRecordWhole(QByteArrayView(data).last(qMin(data.size(), kLongestEnd)))) {
        status_ = ZipStatus::Damaged;
        return false;
    }
    memory_ = std::make_unique<ZipMemoryFile>();
    // Shares the caller's bytes without copying them. Holding its own reference, the reader does
    // not depend on the caller keeping the array.
    memory_->data = data;
    zlib_filefunc64_def functions = memory_->functions();
    unz_ = mz_->unzOpen2_64("memory", &functions);
    return readDirectory();
}

bool ZipReader::readDirectory()
{
    // The open has failed, so nothing will read the source any more and it is dropped here for
    // both open and openData.
    if (!unz_) {
        memory_.reset();
        disk_.reset();
        status_ = ZipStatus::Damaged;
        return false;
    }
    auto* uf = static_cast<unzFile>(unz_);
    for (int rc = mz_->unzGoToFirstFile(uf); rc == UNZ_OK; rc = mz_->unzGoToNextFile(uf)) {
        char name[1024];
        unz_file_info64 info;
        unz64_file_pos pos;
        if (mz_->unzGetCurrentFileInfo64(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK
            || mz_->unzGetFilePos64(uf, &pos) != UNZ_OK)
            break;
        ZipEntryInfo e;
        e.name = QString::fromUtf8(name);
        // These sizes are what the directory claims; readInto compares them with what it really
        // gets.
        e.size = info.uncompressed_size;
        e.compressedSize = info.compressed_size;
        e.encrypted = (info.flag & kFlagEncrypted) != 0;
        // The first of several entries with one name is the one that can be read. The later ones
        // still appear in entries_ and so in entryNames.
        if (!positions_.contains(e.name))
            positions_.insert(e.name, Position{pos.pos_in_zip_directory, pos.num_of_file, e.size});
        entries_ << e;
    }
    status_ = ZipStatus::Ok;
    return true;
}

void ZipReader::close()
{
    // minizip must be closed before the sources go, because it closes its stream through their
    // callbacks.
    if (unz_)
        mz_->unzClose(static_cast<unzFile>(unz_));
    unz_ = nullptr;
    memory_.reset();
    disk_.reset();
    entries_.clear();
    positions_.clear();
}

QStringList ZipReader::entryNames() const
{
    QStringList names;
    for (const ZipEntryInfo& e : entries_)
        names << e.name;
    return names;
}

// Gives -1 for an unknown name. Otherwise it is the size from the directory, not one measured by
// reading, capped so that it cannot turn negative in the signed type.
qint64 ZipReader::declaredSize(const QString& entryName) const
{
    const auto found = positions_.constFind(entryName);
    if (found == positions_.constEnd())
        return -1;
    return qint64(qMin<quint64>(found->size, quint64(std::numeric_limits<qint64>::max())));
}

// Finds the entry, checks its claims, decrypts and inflates it piece by piece, and hands the
// output to sink. Size and CRC are settled only at the end, so sink may have received data when
// this returns false; the caller must then discard it. A sink that returns false stops the reading
// with WriteFailed.
bool ZipReader::readInto(const QString& entryName, qint64 maxBytes, const Sink& sink) const
{
    status_ = ZipStatus::Ok;
    auto failWith = [this](ZipStatus s) {
        status_ = s;
        return false;
    };
    if (!unz_ || entryName.isEmpty())
        return failWith(ZipStatus::NotOpen);
    const auto found = positions_.constFind(entryName);
    if (found == positions_.constEnd())
        return failWith(ZipStatus::Missing);
    auto* uf = static_cast<unzFile>(unz_);
    // Goes straight to the directory record noted by readDirectory instead of searching the
    // archive by name.
    unz64_file_pos pos{found->dirOffset, found->fileNumber};
    unz_file_info64 info;
    if (mz_->unzGoToFilePos64(uf, &pos) != UNZ_OK
        || mz_->unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return failWith(ZipStatus::Damaged);
    // A size of 2^63 or more turns negative in the first cast and would pass under maxBytes; the
    // second test catches it.
    if (qint64(info.uncompressed_size) > maxBytes || info.uncompressed_size > quint64(INT64_MAX))
        return failWith(ZipStatus::TooLarge);
    const bool deflated = info.compression_method == Z_DEFLATED;
    // Only deflated and stored entries, methods 8 and 0, can be read.
    if (!deflated && info.compression_method != 0)
        return failWith(ZipStatus::Damaged);
    const bool encrypted = (info.flag & kFlagEncrypted) != 0;
    if (encrypted && password_.isEmpty())
        return failWith(ZipStatus::WrongPassword);

    int method = 0;
    int level = 0;
    // The 1 asks for raw bytes and no password is passed, so decrypting and inflating are left to
    // the code below.
    if (mz_->unzOpenCurrentFile3(uf, &method, &level, 1, nullptr) != UNZ_OK)
        return failWith(ZipStatus::Damaged);
    // Closes the entry on every return from here on; minizip has one current entry per archive.
    struct Closer {
        const MinizipCalls* mz;
        unzFile uf;
        ~Closer() { mz->unzCloseCurrentFile(uf); }
    } closer{mz_, uf};

    // Counts down the raw bytes, including the cipher header of an encrypted entry.
    quint64 remaining = info.compressed_size;
    // Reads up to n raw bytes; false on a read error or a short file.
    auto readRaw = [&](char* buf, qsizetype n, qsizetype* got) {
        *got = 0;
        // minizip may return less than asked, so this goes on until the buffer is full or nothing
        // more comes. A short file shows in got, not in the result.
        while (*got < n) {
            const int r = mz_->unzReadCurrentFile(uf, buf + *got, unsigned(n - *got));
            if (r < 0)
                return false;
            if (r == 0)
                break;
            *got += r;
        }
        remaining -= quint64(*got);
        return true;
    };

    std::optional<ZipCipher> cipher;
    if (encrypted) {
        if (remaining < quint64(ZipCipher::kHeaderSize))
            return failWith(ZipStatus::Damaged);
        char header[ZipCipher::kHeaderSize];
        qsizetype got = 0;
        if (!readRaw(header, sizeof header, &got) || got != qsizetype(sizeof header))
            return failWith(ZipStatus::Damaged);
        cipher.emplace(password_);
        // Needed for more than the check: the cipher's keys move on with the header, and the data
        // decrypts only from the state after it.
        cipher->decrypt(header, sizeof header);
        const uint8_t expected = ZipCipher::checkByte(uint32_t(info.crc), uint16_t(info.dosDate & 0xffff),
                                                      (info.flag & kFlagDataDescriptor) != 0);
        // A single byte also matches for about one wrong password in 256. Later failures on an
        // encrypted entry are therefore reported as WrongPassword too.
        if (uint8_t(header[ZipCipher::kHeaderSize - 1]) != expected)
            return failWith(ZipStatus::WrongPassword);
    }

    std::unique_ptr<Inflater> inflater;
    if (deflated && !(inflater = takeInflater()))
        return failWith(ZipStatus::Damaged);
    // Returns the inflater to the thread on each way out. It holds a reference, so it does nothing
    // harmful for a stored entry, where the pointer is null.
    struct GiveBack {
        std::unique_ptr<Inflater>& inflater;
        ~GiveBack() { giveInflater(std::move(inflater)); }
    } giveBack{inflater};
    z_stream dummy{};   // stored entries inflate nothing
    z_stream& z = inflater ? inflater->z : dummy;

    uLong crc = crc32(0, nullptr, 0);
    quint64 produced = 0;
    // A stored entry has no stream to finish, so it starts as ended and passes the final test on
    // size and CRC alone.
    bool streamEnded = !deflated;
    bool tooLarge = false;
    auto deliver = [&](const char* data, qsizetype n) {
        if (qint64(produced + quint64(n)) > maxBytes) {   // the header's size may lie
            tooLarge = true;
            return false;
        }
        produced += quint64(n);
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(data), size_t(n));
        return sink(data, n);
    };

    // Buffers no larger than the entry needs: most entries are a few KB, and
    // a large allocation is a fresh mapping each time.
    const qsizetype inSize = qsizetype(qBound<quint64>(1, info.compressed_size, quint64(kChunk)));
    const qsizetype outSize = qsizetype(qBound<quint64>(kSmallChunk, info.uncompressed_size, quint64(kChunk)));
    // An entry of 3000 compressed bytes gets a buffer of 3000 on the stack and 16384 for its
    // output, or more if it inflates to more. Large entries get 256 KB from the heap. Stored ones
    // need no output buffer.
    QVarLengthArray<char, kSmallChunk> in(inSize);
    QVarLengthArray<char, kSmallChunk> out(deflated ? outSize : 0);
    while (remaining > 0) {
        qsizetype got = 0;
        // Fits into the input buffer, because remaining starts at compressed_size or less and both
        // are capped at kChunk.
        const qsizetype want = qsizetype(qMin<quint64>(remaining, quint64(kChunk)));
        if (!readRaw(in.data(), want, &got))
            return failWith(ZipStatus::Damaged);
        if (got == 0)
            return failWith(ZipStatus::Damaged);   // truncated
        if (cipher)
            cipher->decrypt(in.data(), got);
        if (!deflated) {
            // deliver returns false for two reasons, and tooLarge tells the size limit from a sink
            // that gave up.
            if (!deliver(in.constData(), got))
                return failWith(tooLarge ? ZipStatus::TooLarge : ZipStatus::WriteFailed);
            continue;
        }
        if (streamEnded)
            continue;   // bytes after the end of the stream are not data
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = uInt(got);
        while (z.avail_in > 0 && !streamEnded) {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            const int rc = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR only says that no progress was possible. Other codes mean bad data,
            // which is also what a wrong password produces.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return failWith(encrypted ? ZipStatus::WrongPassword : ZipStatus::Damaged);
            const qsizetype n = out.size() - qsizetype(z.avail_out);
            if (n > 0 && !deliver(out.constData(), n))
                return failWith(tooLarge ? ZipStatus::TooLarge : ZipStatus::WriteFailed);
            streamEnded = rc == Z_STREAM_END;
            // Without progress, the same call would repeat for ever.
            if (rc == Z_BUF_ERROR && n == 0)
                break;
        }
        // Output still pending inside the inflater after the input ran out.
        while (!streamEnded && z.avail_in == 0) {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            const int rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                return failWith(encrypted ? ZipStatus::WrongPassword : ZipStatus::Damaged);
            const qsizetype n = out.size() - qsizetype(z.avail_out);
            if (n > 0 && !deliver(out.constData(), n))
                return failWith(tooLarge ? ZipStatus::TooLarge : ZipStatus::WriteFailed);
            streamEnded = rc == Z_STREAM_END;
            // A round without output means the inflater is drained, and the outer loop can fetch
            // more input.
            if (n == 0)
                break;
        }
    }
    // All three must hold: the stream reached its end, the size is the one claimed, and the CRC of
    // the output matches.
    if (!streamEnded || produced != info.uncompressed_size || crc != info.crc)
        return failWith(encrypted ? ZipStatus::WrongPassword : ZipStatus::Damaged);
    return true;
}

bool ZipReader::readEntry(const QString& entryName, QByteArray* out, qint64 maxBytes) const
{
    if (out)
        out->clear();
    if (!out) {
        status_ = ZipStatus::NotOpen;
        return false;
    }
    // Collected aside, so that out stays empty unless the whole entry was read and its CRC
    // matched.
    QByteArray data;
    const bool ok = readInto(entryName, maxBytes, [&](const char* d, qsizetype n) {
        data.append(d, n);
        return true;
    });
    if (ok)
        *out = data;
    return ok;
}

bool ZipReader::extractEntry(const QString& entryName, const QString& destPath, qint64 maxBytes) const
{
    // The target is truncated before the entry is even looked up, and removed on failure. A file
    // already at destPath is thus lost even when the entry is missing.
    QFile f(destPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        status_ = ZipStatus::WriteFailed;
        return false;
    }
    bool ok = readInto(entryName, maxBytes,
                       [&](const char* d, qsizetype n) { return f.write(d, n) == n; });
    // QFile buffers its writes, so a full disk may only show here.
    if (ok && !f.flush()) {
        status_ = ZipStatus::WriteFailed;
        ok = false;
    }
    f.close();
    if (!ok)
        f.remove();
    return ok;
}

// Returns the name as a relative path with leading "./" removed, or an empty string when it is
// refused: "./a/b.xml" gives "a/b.xml", while "/a", "a/../b" and names with a backslash or a null
// character give nothing.
QString safePackageEntryName(const QString& name)
{
    QString n = name;
    while (n.startsWith(QLatin1String("./")))
        n.remove(0, 2);
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')) || n.contains(QLatin1Char('\\'))
        || n.contains(QChar(0)))
        return {};
    // Refuses names that begin like a URL scheme; a drive letter such as "C:" matches as well,
    // since one letter before the colon is enough.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (scheme.match(n).hasMatch())
        return {};
    const QStringList parts = n.split(QLatin1Char('/'));
    for (const QString& p : parts) {
        // An empty part comes from "a//b" and also from a slash at the end, so directory entries
        // such as "a/" are refused.
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String(".."))
            return {};
    }
    return n;
}
