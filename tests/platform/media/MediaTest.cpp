// The media module: not loaded with the program, loaded on first use, and
// then able to make a sound and answer about the camera.

#include "platform/media/Media.h"
#include "platform/media/MediaBackend.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

bool loaded(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

TEST(MediaModule, LoadsOnFirstUseOnly)
{
    EXPECT_FALSE(loaded("libQt6Multimedia")) << "the program itself must not link Qt Multimedia";
    MediaBackend* media = Media::backend();
    ASSERT_NE(media, nullptr);
    EXPECT_TRUE(loaded("libQt6Multimedia"));
    EXPECT_EQ(Media::backend(), media);   // once

    auto sound = media->sound(QUrl::fromLocalFile(QStringLiteral("/nonexistent.wav")));
    ASSERT_NE(sound, nullptr);
    sound->play();   // silent, never an error
    sound->stop();
    (void)media->cameraAvailable();

    // Nothing to show it over: answered at once, with no photo.
    bool answered = false;
    QWidget* overlay = media->openCamera(nullptr, QStringLiteral("Take"), QStringLiteral("Cancel"),
                                         [&answered](const QImage& photo) {
                                             answered = true;
                                             EXPECT_TRUE(photo.isNull());
                                         });
    EXPECT_TRUE(answered);
    EXPECT_EQ(overlay, nullptr);
}
