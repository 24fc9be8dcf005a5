// The header's drawn halves made ahead on another thread: each look is left
// under its own key with the pixels the main thread draws, and taken once.

#include "list/view/SegmentHalves.h"
#include "toolkit/appearance/ImageCatalog.h"

#include <gtest/gtest.h>

#include <QImage>

#include <thread>

namespace {

struct Look {
    bool on;
    bool left;
};

constexpr Look kLooks[] = {{false, true}, {true, true}, {false, false}, {true, false}};

} // namespace

TEST(SegmentHalvesTest, PreparedOnAnotherThreadEachLookUnderItsKeyWithTheMainThreadsPixels)
{
    ImageCatalog::dropPrepared();
    std::thread([] { SegmentHalves::prepare(); }).join();
    QList<QImage> seen;
    for (const Look& l : kLooks) {
        int drawnHere = 0;
        const QImage taken = ImageCatalog::drawn(SegmentHalves::drawingKey(l.on, l.left), [&drawnHere] {
            ++drawnHere;
            return QImage();
        });
        EXPECT_EQ(drawnHere, 0) << "look on=" << l.on << " left=" << l.left << " was not prepared";
        EXPECT_EQ(taken, SegmentHalves::draw(l.on, l.left)) << "on=" << l.on << " left=" << l.left;
        // Taken once: the next asker draws it itself.
        ImageCatalog::drawn(SegmentHalves::drawingKey(l.on, l.left), [&drawnHere] {
            ++drawnHere;
            return QImage();
        });
        EXPECT_EQ(drawnHere, 1);
        seen.append(taken);
    }
    // Four different pictures: a look under another's key would show here.
    for (int i = 0; i < seen.size(); ++i)
        for (int j = i + 1; j < seen.size(); ++j)
            EXPECT_NE(seen[i], seen[j]) << i << " " << j;
}

TEST(SegmentHalvesTest, PictureIsTheDrawingOfItsLook)
{
    ImageCatalog::dropPrepared();
    std::thread([] { SegmentHalves::prepare(); }).join();
    const QImage left = SegmentHalves::picture(QStringLiteral("list_allnotes_btn_left.png"), false, true);
    const QImage rightOn = SegmentHalves::picture(QStringLiteral("list_allnotes_btn_right_on.png"), true, false);
    EXPECT_EQ(left, SegmentHalves::draw(false, true));
    EXPECT_EQ(rightOn, SegmentHalves::draw(true, false));
    ImageCatalog::dropPrepared();
}
