/*
 * Checks that a stored picture can remember the MD5 of the bytes it was received as, and forgets
 * it once the picture is changed. Each row of cases() writes a file, stamps it with that hash,
 * optionally does something to the file, and then asks cameAsFile for the hash. The answer is
 * either that exact hash or an empty string, and stamping must leave the picture's size as it was.
 */
#include "TextTestSupport.h"

#include "toolkit/text/PictureMarks.h"
#include "toolkit/text/PictureOrigin.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString md5(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// A file that can't be opened reads as empty bytes, so callers can't tell it from an empty file.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A short write counts as a failure too.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

struct Case {
    const char* name;
    QByteArray stored;     // the file as kept here
    QByteArray cameAs;     // the bytes the service sent
    // What happens to the file after it was stamped; nothing when empty.
    std::function<void(const QString& path)> afterwards;
    // True when cameAsFile must return the hash, false when it must return an empty string. The
    // row kept as it came is false as well, because the stamp adds nothing there.
    bool known;            // the service's copy is still this picture's
};

class PictureOriginTest : public ::testing::TestWithParam<Case> {};

TEST_P(PictureOriginTest, Case)
{
    const Case& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("img_1.jpg");
    ASSERT_TRUE(writeAll(path, c.stored));
    // Stamping has to report success even for the PNG row, whose origin stays unknown afterwards.
    ASSERT_TRUE(PictureOrigin::stamp(path, md5(c.cameAs)));
    const QByteArray stamped = readAll(path);
    // The picture itself is what it was.
    EXPECT_EQ(QImage::fromData(stamped).size(), QImage::fromData(c.stored).size());
    // A failed ASSERT inside the callback leaves only the callback. The checks below still run,
    // but the test is already marked as failed.
    if (c.afterwards)
        c.afterwards(path);
    const QString origin = PictureOrigin::cameAsFile(path);
    if (c.known)
        EXPECT_EQ(origin, md5(c.cameAs));
    else
        EXPECT_TRUE(origin.isEmpty()) << origin.toStdString();
}

// Made once the application runs (the picture formats load with it).
const QByteArray& scaled()
{
    // Encoded once, so each call returns the same bytes. Rows compare a file or a hash with a
    // later call and rely on that.
    static const QByteArray b = makeJpeg(96, 80);
    return b;
}
const QByteArray& full()
{
    static const QByteArray b = makeJpeg(300, 250);
    return b;
}

std::vector<Case> cases()
{
    const QByteArray kScaled = scaled();
    const QByteArray kFull = full();
    return {
    {"ScaledCopy", kScaled, kFull, {}, true},
    {"ScaledCopyStampedTwice", kScaled, kFull,
     [](const QString& path) { ASSERT_TRUE(PictureOrigin::stamp(path, md5(full()))); }, true},
    {"PngKeptAsJpeg", kScaled, png(96, 80), {}, true},
    // Kept as it came: its own hash is the service's, nothing is added.
    {"KeptAsItCame", kScaled, kScaled,
     [](const QString& path) { ASSERT_EQ(readAll(path), scaled()); }, false},
    {"RedrawnOverTheFile", kScaled, kFull,
     [](const QString& path) { ASSERT_TRUE(writeAll(path, makeJpeg(96, 80, 50))); }, false},
    {"SavedAgainFromThePicture", kScaled, kFull,
     [](const QString& path) { ASSERT_TRUE(QImage(path).save(path, "JPEG")); }, false},
    {"BytesChangedInPlace", kScaled, kFull,
     [](const QString& path) {
         QByteArray b = readAll(path);
         // XOR with a non-zero value always changes the byte, while the file keeps its length.
         b[b.size() - 10] = char(b[b.size() - 10] ^ 0x5A);
         ASSERT_TRUE(writeAll(path, b));
     },
     false},
    {"MarkedAfterwards", kScaled, kFull,
     [](const QString& path) {
         // Writing the EXIF comment also rewrites the file after the stamp, yet the origin must
         // survive it, unlike the byte change above. The mark itself must read back too.
         FunctionText().setExifUserCommentWithImagePath(path, drawingExifMarker());
         ASSERT_EQ(FunctionText().getImageExifUserComment(readAll(path)), drawingExifMarker());
     },
     true},
    {"NotAJpeg", png(20, 10), kFull, {}, false},
    };
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Stamp, PictureOriginTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
