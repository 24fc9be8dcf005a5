#include "toolkit/appearance/PictureCache.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A picture whose every pixel differs, soft alpha included.
QImage pattern(int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba((x * 7 + seed) & 255, (y * 13 + seed) & 255, (x + y) & 255, (x * y + seed) & 255));
    return img;
}

QList<PictureCache::Picture> samples()
{
    return {
        {QStringLiteral("m_add_camera"), pattern(30, 30, 1)},
        {QStringLiteral("dot"), pattern(1, 1, 2)},
        {QStringLiteral("main_folder_basic"), pattern(304, 79, 3)},
        {QStringLiteral("ünïcode név"), pattern(7, 3, 4)},   // a name whose bytes are not a multiple of 4
    };
}

class PictureCacheTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("pictures")) const { return dir_.filePath(name); }
    QByteArray bytes() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void replace(const QByteArray& data) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }

    QTemporaryDir dir_;
};

TEST_F(PictureCacheTest, PicturesReadBackAsWrittenInOrder)
{
    const QList<PictureCache::Picture> written = samples();
    ASSERT_TRUE(PictureCache::write(path(), "build 1", written));
    const QList<PictureCache::Picture> read = PictureCache::read(path(), "build 1");
    ASSERT_EQ(read.size(), written.size());
    for (int i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(qPrintable(written[i].name));
        EXPECT_EQ(read[i].name, written[i].name);
        EXPECT_EQ(read[i].image.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(read[i].image, written[i].image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

// A copy from another build, a missing file or one that is not ours reads as
// nothing: the pictures are then drawn.
TEST_F(PictureCacheTest, AnotherStampAMissingFileOrAnotherFileReadsAsNothing)
{
    ASSERT_TRUE(PictureCache::write(path(), "build 1", samples()));
    EXPECT_TRUE(PictureCache::read(path(), "build 2").isEmpty());
    EXPECT_TRUE(PictureCache::read(path(), "build").isEmpty());
    EXPECT_TRUE(PictureCache::read(path(), "").isEmpty());
    EXPECT_TRUE(PictureCache::read(path(QStringLiteral("missing")), "build 1").isEmpty());
    EXPECT_TRUE(PictureCache::read(dir_.path(), "build 1").isEmpty());   // a folder
    replace(QByteArray(4096, 'x'));
    EXPECT_TRUE(PictureCache::read(path(), "build 1").isEmpty());
    replace({});
    EXPECT_TRUE(PictureCache::read(path(), "build 1").isEmpty());
}

// Every cut of the file, a byte added, and sizes that claim more than is
// there: nothing is read and nothing is read past the end.
TEST_F(PictureCacheTest, ADamagedFileReadsAsNothing)
{
    ASSERT_TRUE(PictureCache::write(path(), "s", {{QStringLiteral("a"), pattern(3, 2, 5)},
                                                  {QStringLiteral("bb"), pattern(2, 2, 6)}}));
    const QByteArray whole = bytes();
    ASSERT_EQ(PictureCache::read(path(), "s").size(), 2);
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        replace(whole.left(cut));
        ASSERT_TRUE(PictureCache::read(path(), "s").isEmpty()) << "cut at " << cut;
    }
    replace(whole + 'x');
    EXPECT_TRUE(PictureCache::read(path(), "s").isEmpty());

    // The first picture's width (after magic, mark, stamp size, padded stamp,
    // count, name size and padded name) made huge, then merely too large.
    const qsizetype width = 8 + 4 + 4 + 4 + 4 + 4 + 4;
    for (quint32 w : {0xFFFFFFFFu, 4097u, 0u, 4u}) {
        QByteArray bad = whole;
        std::memcpy(bad.data() + width, &w, 4);
        replace(bad);
        EXPECT_TRUE(PictureCache::read(path(), "s").isEmpty()) << "width " << w;
    }
    // The count made larger than what follows.
    QByteArray bad = whole;
    const quint32 count = 3;
    std::memcpy(bad.data() + 8 + 4 + 4 + 4, &count, 4);
    replace(bad);
    EXPECT_TRUE(PictureCache::read(path(), "s").isEmpty());
}

// Pictures read share the file's mapping: writing the file again (as the
// next start may) leaves them as they were, and they outlive the read.
TEST_F(PictureCacheTest, PicturesReadSurviveTheFileBeingWrittenAgain)
{
    ASSERT_TRUE(PictureCache::write(path(), "s", samples()));
    QImage kept;
    {
        const QList<PictureCache::Picture> read = PictureCache::read(path(), "s");
        ASSERT_EQ(read.size(), 4);
        kept = read[2].image;
    }
    ASSERT_TRUE(PictureCache::write(path(), "s", {{QStringLiteral("other"), pattern(304, 79, 9)}}));
    EXPECT_EQ(kept, samples()[2].image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // A copy can be changed; the mapping is read-only.
    QImage changed = kept;
    changed.setPixel(0, 0, qRgba(0, 0, 0, 0));
    EXPECT_NE(changed, kept);
}

TEST_F(PictureCacheTest, AFailedWriteLeavesTheEarlierFile)
{
    ASSERT_TRUE(PictureCache::write(path(), "s", samples()));
    EXPECT_FALSE(PictureCache::write(path(QStringLiteral("no/such/folder/pictures")), "s", samples()));
    EXPECT_FALSE(PictureCache::write(path(), QByteArray(2000, 's'), samples()));   // a stamp too long to read back
    EXPECT_EQ(PictureCache::read(path(), "s").size(), 4);
    // Null pictures are left out.
    ASSERT_TRUE(PictureCache::write(path(), "s", {{QStringLiteral("none"), QImage()}, samples()[1]}));
    const QList<PictureCache::Picture> read = PictureCache::read(path(), "s");
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].name, QStringLiteral("dot"));
}

} // namespace
