#include "Eventually.h"
#include "TempHome.h"
#include "app/StartupWarmup.h"
#include "platform/core/Strings.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/appearance/PictureCache.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// A misspelt name would be drawn ahead for nothing, and on the main thread after all.
TEST(StartupWarmup, EveryPictureDrawnAheadIsOneTheCatalogHas)
{
    const QStringList names = StartupWarmup::mainScreenPictures();
    EXPECT_FALSE(names.isEmpty());
    for (const QString& name : names)
        EXPECT_TRUE(ImageCatalog::hasPicture(name)) << qPrintable(name);
}

// The start may end before the toolkit could draw: the thread then ends
// without drawing, and the string table is read either way.
TEST(StartupWarmup, TheEarlyThreadEndsWhetherOrNotTheApplicationWasReady)
{
    {
        StartupWarmup::Early early;
    }
    {
        StartupWarmup::Early early;
        early.applicationReady();
        early.join();
        early.join();
    }
    ImageCatalog::dropPrepared();
    EXPECT_EQ(LocalizedString(QStringLiteral("0_01")), QStringLiteral("Velvet Quilo"));
}

// After a start's first frame its pictures are kept; the next start takes
// them from there instead of drawing them, unless the copy is stale.
TEST(StartupWarmup, TheMainScreensPicturesAreKeptAndTheNextStartTakesThem)
{
    TempHome home;
    const QString path = StartupWarmup::keptPicturesPath();
    StartupWarmup::keepMainScreenPictures();
    ASSERT_EVENTUALLY(QFile::exists(path));
    QList<PictureCache::Picture> kept;
    ASSERT_EVENTUALLY(!(kept = PictureCache::read(path, StartupWarmup::keptPicturesStamp())).isEmpty());
    QStringList names;
    for (const QString& name : StartupWarmup::mainScreenPictures())
        names << ImageCatalog::baseName(name);
    names.removeDuplicates();
    ASSERT_EQ(kept.size(), names.size());
    for (int i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].name, names[i]);
        EXPECT_EQ(kept[i].image, ImageCatalog::drawFresh(names[i])) << qPrintable(names[i]);
    }

    // A copy whose "m_add" is marked: the next start's early thread takes it.
    QImage marked(30, 30, QImage::Format_ARGB32_Premultiplied);
    marked.fill(Qt::red);
    for (PictureCache::Picture& p : kept)
        if (p.name == QStringLiteral("m_add"))
            p.image = marked;
    auto startWithCopy = [&](const QByteArray& stamp) {
        ASSERT_TRUE(PictureCache::write(path, stamp, kept));
        StartupWarmup::Early early;
        early.applicationReady();
        early.join();
    };
    startWithCopy(StartupWarmup::keptPicturesStamp());
    EXPECT_EQ(ImageCatalog::render(QStringLiteral("m_add.png")), marked);
    // Taken from the copy: nothing to keep after the first frame.
    const qsizetype pools = QCoreApplication::instance()->findChildren<QThreadPool*>().size();
    StartupWarmup::keepMainScreenPictures();
    EXPECT_EQ(QCoreApplication::instance()->findChildren<QThreadPool*>().size(), pools);
    ImageCatalog::dropPrepared();

    // Another build's copy is not used.
    startWithCopy("another build");
    EXPECT_EQ(ImageCatalog::render(QStringLiteral("m_add.png")), ImageCatalog::drawFresh(QStringLiteral("m_add")));
    ImageCatalog::dropPrepared();
}

} // namespace
