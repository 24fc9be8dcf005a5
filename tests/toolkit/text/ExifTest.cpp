/*
 * Checks the marker text kept in a JPEG's EXIF user comment, which tells drawings and maps from
 * photos, and then how pictures are stored and cut to thumbnails. Markers are written by one
 * FunctionText method, read by another and split by parseExifMarker, while scanData shows that the
 * compressed picture was not encoded again. The later tests work on real files in a temporary
 * folder and read them back.
 */
#include "TextTestSupport.h"

#include "toolkit/text/PictureMarks.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ExifTest, MarkerWrittenAndReadWithoutTouchingThePicture)
{
    FunctionText f;
    const QByteArray jpeg = makeJpeg(64, 48);
    EXPECT_TRUE(f.getImageExifUserComment(jpeg).isNull());

    const QByteArray marked = f.setExifUserCommentWithImageData(jpeg, QStringLiteral("Quilo|DRAW"));
    ASSERT_FALSE(marked.isEmpty());
    EXPECT_EQ(f.getImageExifUserComment(marked), QStringLiteral("Quilo|DRAW"));
    EXPECT_EQ(scanData(marked), scanData(jpeg)); // the compressed picture is copied as it was
    EXPECT_EQ(QImage::fromData(marked).size(), QSize(64, 48));

    // Replacing keeps one description and the picture.
    const QByteArray map = f.setExifUserCommentWithImageData(marked, QStringLiteral("Quilo|MAP|37.5665|126.978"));
    EXPECT_EQ(f.getImageExifUserComment(map), QStringLiteral("Quilo|MAP|37.5665|126.978"));
    // The size is given because the signature ends in two zero bytes, which a plain C string would
    // lose.
    EXPECT_EQ(map.count(QByteArray("Exif\0\0", 6)), 1);
    EXPECT_EQ(scanData(map), scanData(jpeg));

    // The second field picks the kind, and a null comment falls back to Photo. Coordinates stay
    // strings, so their digits come back exactly as written.
    const PictureMarker m = parseExifMarker(f.getImageExifUserComment(map));
    EXPECT_EQ(m.kind, PictureMarker::Map);
    EXPECT_EQ(m.latitude, QStringLiteral("37.5665"));
    EXPECT_EQ(m.longitude, QStringLiteral("126.978"));
    EXPECT_EQ(parseExifMarker(QStringLiteral("Quilo|DRAW")).kind, PictureMarker::Drawing);
    EXPECT_EQ(parseExifMarker(QString()).kind, PictureMarker::Photo);
}

TEST(ExifTest, BadInputGivesNothing)
{
    FunctionText f;
    const QByteArray jpeg = makeJpeg(8, 8);
    EXPECT_TRUE(f.setExifUserCommentWithImageData(jpeg, QString()).isEmpty());
    EXPECT_TRUE(f.setExifUserCommentWithImageData(QByteArray(), QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(f.setExifUserCommentWithImageData(QByteArray("not a picture"), QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(f.getImageExifUserComment(QByteArray()).isNull());
    // A start marker and an APP1 segment that claims 65535 bytes with nothing behind it: the
    // claimed length must be checked against the data at hand.
    EXPECT_TRUE(f.getImageExifUserComment(QByteArray("\xFF\xD8\xFF\xE1\xFF\xFF", 6)).isNull());
    // Truncated in the middle of the EXIF block.
    const QByteArray marked = f.setExifUserCommentWithImageData(jpeg, QStringLiteral("Quilo|DRAW"));
    // A cut block must give null and not a shortened marker, which could be taken for a real one.
    for (int cut : {3, 10, 20, 40})
        EXPECT_TRUE(f.getImageExifUserComment(marked.left(cut)).isNull()) << cut;
    // Random garbage inside an "Exif" segment does not crash the reader.
    QByteArray garbage("\xFF\xD8\xFF\xE1\x00\x40" "Exif\0\0", 12);
    // The 56 bytes make the segment's length true: 0x40 is 64, which counts its own 2 bytes, the 6
    // of the signature and these. The reader therefore gets past the length check and into the
    // garbage. The formula gives the same bytes on every run.
    for (int i = 0; i < 56; ++i)
        garbage.append(char((i * 37) & 0xFF));
    garbage.append("\xFF\xD9", 2);
    // The result is not checked, since returning at all is the test.
    f.getImageExifUserComment(garbage);
}

TEST(ExifTest, FileIsRewrittenOnlyWhenThereIsSomethingToWrite)
{
    FunctionText f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.jpg"));
    const QByteArray jpeg = makeJpeg(30, 20);
    ASSERT_TRUE(writeBytes(path, jpeg));
    f.setExifUserCommentWithImagePath(path, QString());
    // With a null comment the file keeps its exact bytes.
    EXPECT_EQ(readBytes(path), jpeg);
    f.setExifUserCommentWithImagePath(path, QStringLiteral("Quilo|DRAW"));
    EXPECT_EQ(f.getImageExifUserComment(readBytes(path)), QStringLiteral("Quilo|DRAW"));
    // A missing picture must not be created by the attempt to mark it.
    f.setExifUserCommentWithImagePath(dir.filePath(QStringLiteral("missing.jpg")), QStringLiteral("x"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.jpg"))));
}

TEST(StoredPictureTest, WidePhotoIsScaledDownOthersKeptOrReencoded)
{
    FunctionText f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.jpg"));
    // The width 2000 is over the limit of 960, so the picture is scaled by 0.48 to 960 by 480
    // although the flag is false.
    f.saveImage(makeJpeg(2000, 1000), path, false, 960, 0.7);
    EXPECT_EQ(QImage(path).size(), QSize(960, 480));

    const QByteArray small = makeJpeg(100, 50);
    f.saveImage(small, path, false, 960, 0.7);
    // Within the limit and with the flag false, the given bytes are stored untouched. With the
    // flag true, below, they are encoded again at the same size.
    EXPECT_EQ(readBytes(path), small);
    f.saveImage(small, path, true, 960, 0.7);
    EXPECT_NE(readBytes(path), small);
    EXPECT_EQ(QImage(path).size(), QSize(100, 50));

    const QString other = dir.filePath(QStringLiteral("o.bin"));
    // Encoding again needs a picture that can be decoded; these bytes cannot, so no file appears.
    // With the flag false they are stored as they are.
    f.saveImage(QByteArray("raw"), other, true, 960, 0.7);
    EXPECT_FALSE(QFile::exists(other));
    f.saveImage(QByteArray("raw"), other, false, 960, 0.7);
    EXPECT_EQ(readBytes(other), QByteArray("raw"));
}

TEST(StoredPictureTest, ThumbnailFillsTheSquare)
{
    FunctionText f;
    QTemporaryDir dir;
    // Left half red, right half blue: the centred crop shows the middle.
    QImage img(244, 122, QImage::Format_RGB32);
    img.fill(Qt::red);
    // Blue starts at x = 122, the exact middle, and the PNG is lossless, so the edge stays sharp
    // until the thumbnail is made.
    for (int y = 0; y < 122; ++y)
        for (int x = 122; x < 244; ++x)
            img.setPixel(x, y, qRgb(0, 0, 255));
    const QString src = dir.filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(img.save(src));
    const QString thumb = dir.filePath(QStringLiteral("t.jpg"));
    ASSERT_TRUE(f.resizeImageForThumbnail(src, thumb));
    const QImage t(thumb);
    ASSERT_EQ(t.size(), QSize(122, 122));
    // Shifted 61 to the left: x 0..60 shows red (x 61..121 of the source), the rest blue.
    EXPECT_GT(qRed(t.pixel(20, 60)), 200);
    // Pixel 100 comes from x = 161 of the source, and pixel 20 above from x = 81. Both lie well
    // away from the colour edge at 61, and the loose limit of 200 allows for JPEG losses.
    EXPECT_GT(qBlue(t.pixel(100, 60)), 200);
    EXPECT_FALSE(f.resizeImageForThumbnail(dir.filePath(QStringLiteral("none.png")), thumb));
}

} // namespace
