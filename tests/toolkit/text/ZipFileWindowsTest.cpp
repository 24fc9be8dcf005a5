// Archives read from a file through windows of its bytes: every read gives
// the file's own bytes wherever the position was moved, entries read in any
// order come back whole, and a file cut after it was opened gives an error
// value, never bytes that are not in it.

#include "TempHome.h"
#include "TextTestSupport.h"

#include "toolkit/text/ZipArchive.h"
#include "toolkit/text/ZipFileWindows.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <random>

namespace {

// The same seed gives the same bytes on each run, since the output of std::mt19937 is fixed by the
// standard. Each 32-bit number supplies one byte, its lowest. Such data hardly compresses, so an
// archive of it stays about as large as its input.
QByteArray randomBytes(qsizetype n, quint32 seed)
{
    QByteArray out(n, Qt::Uninitialized);
    std::mt19937 gen(seed);
    for (char& c : out)
        c = char(gen());
    return out;
}

TEST(ZipFileWindowsTest, ReadsGiveTheFilesBytesWhereverThePositionWasMoved)
{
    TempHome home;
    // The extra 123 bytes make the file end inside a window, so the last window is a short one.
    const QByteArray bytes = randomBytes(5 * ZipFileWindows::kWindowBytes + 123, 7);
    const QString path = home.file(QStringLiteral("bytes.bin"));
    ASSERT_TRUE(writeBytes(path, bytes));
    const qint64 size = bytes.size();
    const qint64 w = ZipFileWindows::kWindowBytes;

    // One move and the read after it. `offset` counts from `origin`, and a `readSize` of 0 stands
    // for the run of small reads instead of a single read.
    struct Step {
        const char* what;
        qint64 offset;
        int origin;
        qint64 readSize;
    };
    // The steps share one open file and their order matters, because a SEEK_CUR step starts where
    // the read before it stopped. The second step ends at w - 10 + 40 = w + 30, so the third goes
    // back 100 to w - 70, before the boundary at w.
    const Step steps[] = {
        {"the first bytes", 0, ZLIB_FILEFUNC_SEEK_SET, 30},
        {"on, across a window's end", w - 10, ZLIB_FILEFUNC_SEEK_SET, 40},
        {"a little back, into the window before", -100, ZLIB_FILEFUNC_SEEK_CUR, 60},
        {"the directory's end, from the end", -22, ZLIB_FILEFUNC_SEEK_END, 22},
        {"far back again", 17, ZLIB_FILEFUNC_SEEK_SET, 4},
        {"larger than every window together", 3, ZLIB_FILEFUNC_SEEK_SET, 5 * w},
        {"across the end: only what is there", size - 5, ZLIB_FILEFUNC_SEEK_SET, 50},
        {"past the end: nothing", size + 1000, ZLIB_FILEFUNC_SEEK_SET, 10},
        {"a run of small reads over several windows", 2 * w - 3, ZLIB_FILEFUNC_SEEK_SET, 0},
    };
    ZipFileWindows file;
    ASSERT_TRUE(file.openPath(QFile::encodeName(path).constData()));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const qint64 before = qint64(file.tell());
        ASSERT_EQ(file.seek(s.offset, s.origin), 0);
        // The expected position is worked out apart from the class: from the start, from the
        // position before the move, or from the end, where -22 means size - 22.
        const qint64 at = s.origin == ZLIB_FILEFUNC_SEEK_SET ? s.offset
                        : s.origin == ZLIB_FILEFUNC_SEEK_CUR ? before + s.offset
                                                             : size + s.offset;
        EXPECT_EQ(qint64(file.tell()), at);
        // 3000 reads of 46 bytes make 138000 bytes, starting 3 bytes before the boundary at 2w.
        // The file has 3w + 126 bytes left from there, which must cover the run for the size check
        // to hold.
        if (s.readSize == 0) {
            QByteArray got;
            for (int i = 0; i < 3000; ++i) {
                char piece[46];
                got.append(piece, qsizetype(file.read(piece, sizeof piece)));
            }
            EXPECT_EQ(got, bytes.mid(at, got.size()));
            EXPECT_EQ(got.size(), 3000 * 46);
            continue;
        }
        QByteArray got(s.readSize, '\0');
        const qint64 n = qint64(file.read(got.data(), quint64(s.readSize)));
        // A read is cut to what the file still has. At size - 5 a request for 50 gives 5, and at
        // size + 1000 the difference is negative, so qBound raises it to 0.
        EXPECT_EQ(n, qBound<qint64>(0, size - at, s.readSize));
        EXPECT_EQ(got.left(n), bytes.mid(at, n));
        EXPECT_EQ(qint64(file.tell()), at + n);
    }
    // A move to before the first byte is refused with -1. Neither that nor the reads at and past
    // the end above may count as a failure of the file, which failed() confirms.
    EXPECT_EQ(file.seek(-1, ZLIB_FILEFUNC_SEEK_SET), -1) << "before the start";
    EXPECT_EQ(file.seek(-size - 1, ZLIB_FILEFUNC_SEEK_END), -1);
    EXPECT_FALSE(file.failed());

    ZipFileWindows missing;
    EXPECT_FALSE(missing.openPath(QFile::encodeName(home.file(QStringLiteral("none.bin"))).constData()));
    EXPECT_FALSE(missing.openPath(QFile::encodeName(home.path()).constData())) << "a folder is no archive";
}

TEST(ZipFileWindowsTest, EntriesOfAFileReadInAnyOrderComeBackWhole)
{
    // Small entries far apart in the file, between large ones that stream
    // through every window: minizip moves between the directory, each
    // entry's header and its data.
    TempHome home;
    const QString path = home.file(QStringLiteral("many.zip"));
    QList<QPair<QString, QByteArray>> entries;
    for (int i = 0; i < 3000; ++i)
        entries.append({QStringLiteral("text_%1.txt").arg(i), QByteArray("Entry ").append(QByteArray::number(i))});
    // The positions rise, so no later insert shifts an earlier one, and the large entries end up
    // at exactly 5, 1500 and 2990. Position also serves as seed and as extra length, so no two of
    // them are alike and a mix-up would show.
    for (int at : {5, 1500, 2990})
        entries.insert(at, {QStringLiteral("big_%1.bin").arg(at), randomBytes(300 * 1024 + at, quint32(at))});
    for (const bool withPassword : {false, true}) {
        SCOPED_TRACE(withPassword ? "encrypted" : "plain");
        ZipWriter zip;
        ASSERT_TRUE(zip.create(path));
        if (withPassword)
            zip.setPassword("pw");
        for (const auto& [name, data] : entries)
            ASSERT_TRUE(zip.addData(data, name));
        ASSERT_TRUE(zip.close());

        // The password is set in the plain round too, where it must make no difference.
        ZipReader reader;
        ASSERT_TRUE(reader.open(path));
        reader.setPassword("pw");
        ASSERT_EQ(reader.entries().size(), entries.size());
        QList<QPair<QString, QByteArray>> order = entries;
        // A fixed seed repeats the same shuffled order, so a failure can be run again.
        std::shuffle(order.begin(), order.end(), std::mt19937(11));
        for (int round = 0; round < 2; ++round) {
            for (const auto& [name, data] : order) {
                QByteArray got;
                ASSERT_TRUE(reader.readEntry(name, &got)) << name.toStdString() << int(reader.lastStatus());
                ASSERT_EQ(got, data) << name.toStdString();
            }
            // The second round walks the same order backwards, so each jump between two entries is
            // also made in the other direction.
            std::reverse(order.begin(), order.end());
        }
    }
}

TEST(ZipFileWindowsTest, AFileCutAfterItWasOpenedReadsAsDamaged)
{
    TempHome home;
    const QString path = home.file(QStringLiteral("cut.zip"));
    ZipWriter zip;
    ASSERT_TRUE(zip.create(path));
    ASSERT_TRUE(zip.addData(randomBytes(200 * 1024, 3), QStringLiteral("first.bin")));
    ASSERT_TRUE(zip.addData(randomBytes(200 * 1024, 4), QStringLiteral("second.bin")));
    ASSERT_TRUE(zip.close());

    ZipReader reader;
    ASSERT_TRUE(reader.open(path));
    // The random data does not shrink, so 150 KiB ends inside the first entry's 200 KiB. The
    // second entry and the directory at the end are gone altogether, while the reader still has
    // the archive open.
    ASSERT_TRUE(QFile::resize(path, 150 * 1024));
    QByteArray got;
    EXPECT_FALSE(reader.readEntry(QStringLiteral("second.bin"), &got));
    EXPECT_EQ(reader.lastStatus(), ZipStatus::Damaged);
    // A failed read must leave no partial bytes in the output array.
    EXPECT_TRUE(got.isEmpty());
    // This entry still has its header and the first part of its data, so the read starts well and
    // must fail when the bytes run out.
    EXPECT_FALSE(reader.readEntry(QStringLiteral("first.bin"), &got));
    EXPECT_EQ(reader.lastStatus(), ZipStatus::Damaged);
}

} // namespace
