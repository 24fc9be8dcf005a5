#include "app/StartupWarmup.h"
#include "platform/core/Strings.h"
#include "toolkit/appearance/ImageCatalog.h"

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

} // namespace
