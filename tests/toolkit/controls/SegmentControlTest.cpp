/*
 * Tests the segmented control by clicking its segment buttons, counting valueChanged signals and
 * reading pixels from a grabbed image. Index state and drawing are checked apart, because a
 * control used as a row of buttons reports the last index without drawing it selected. A press
 * sets the highlight, and a release inside the button selects and signals. The button flash and
 * the enable fade end later, so those tests poll with waitFor.
 */
#include "WaitFor.h"
#include "toolkit/Function.h"
#include "toolkit/controls/SegmentControl.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Fixture {
    Fixture(const QStringList& titles = {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")})
        : control(titles, 13, &host)
    {
        host.resize(400, 100);
        control.setGeometry(10, 10, 300, 34);
        host.show();
    }
    // Declared before control because it is the control's parent. Members are destroyed in reverse
    // order, so the control leaves its parent first and the host doesn't try to delete a member.
    QWidget host;
    SegmentControl control;
};

// Samples 4 pixels in from the segment's top left corner. Image pixels match widget coordinates
// only at a device pixel ratio of 1.
QColor centreColour(SegmentControl& c, int i)
{
    const QImage img = c.grab().toImage();
    const QRectF r = c.segmentRect(i);
    // Inside the segment, away from the title.
    return img.pixelColor(int(r.left() + 4), int(r.top() + 4));
}

TEST(SegmentControlTest, TapSelectsAndSendsTheSegment)
{
    Fixture f;
    QSignalSpy spy(&f.control, &SegmentControl::valueChanged);
    EXPECT_EQ(f.control.selectedSegmentIndex(), 0);
    QTest::mouseClick(f.control.segmentButton(2), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(f.control.selectedSegmentIndex(), 2);
    EXPECT_EQ(centreColour(f.control, 2), gFunction->defaultTintColor);
    // Tapping the selected one again still answers.
    QTest::mouseClick(f.control.segmentButton(2), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(f.control.segmentButton(1)->property("tag").toInt(), 101);
}

TEST(SegmentControlTest, ReleaseOutsideCancelsWithoutAnswer)
{
    Fixture f;
    QSignalSpy spy(&f.control, &SegmentControl::valueChanged);
    QWidget* b = f.control.segmentButton(1);
    QTest::mousePress(b, Qt::LeftButton);
    EXPECT_EQ(f.control.highlightIdx(), 1);
    // The position is relative to the button, so x = -30 lies to its left and the press is
    // cancelled.
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(-30, 5));
    EXPECT_EQ(f.control.highlightIdx(), -1);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(f.control.selectedSegmentIndex(), 0);
}

TEST(SegmentControlTest, ButtonRowFlashesAndKeepsNothingSelected)
{
    Fixture f;
    f.control.setCanSelectItem(false);
    QSignalSpy spy(&f.control, &SegmentControl::valueChanged);
    QTest::mousePress(f.control.segmentButton(1), Qt::LeftButton);
    QTest::mouseRelease(f.control.segmentButton(1), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    // The index is still recorded, so a receiver of valueChanged can ask which button was tapped.
    EXPECT_EQ(f.control.selectedSegmentIndex(), 1);
    EXPECT_EQ(f.control.highlightIdx(), 1);  // the flash
    EXPECT_TRUE(waitFor([&] { return f.control.highlightIdx() == -1; }));
    // Nothing is drawn selected.
    EXPECT_NE(centreColour(f.control, 1), gFunction->defaultTintColor);
}

TEST(SegmentControlTest, ClearingTheSelectionSendsNothing)
{
    Fixture f;
    QSignalSpy spy(&f.control, &SegmentControl::valueChanged);
    // Setting the index from code changes the state silently; the signal is kept for taps.
    f.control.setSelectedSegmentIndex(-1);
    EXPECT_EQ(spy.count(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(centreColour(f.control, i), gFunction->defaultTintColor) << i;
}

TEST(SegmentControlTest, SegmentGeometryWithAndWithoutBadges)
{
    Fixture f;
    // Each of the three segments gets 300 / 3 - 2 = 98, so segment 1 starts at 99. The height is
    // 34 less one point above and below.
    const double w = 300 / 3.0 - 2;
    EXPECT_EQ(f.control.segmentRect(1), QRectF(w + 1, 1, w, 32));
    // An empty list still reserves the badge strip, moving the top from 1 to 11 and cutting the
    // height from 32 to 22. Only nullopt gives the space back.
    f.control.setBadge(QVariantList{});
    EXPECT_EQ(f.control.segmentRect(1), QRectF(w + 1, 11, w, 22));
    EXPECT_EQ(f.control.segmentButton(1)->geometry().top(), 11);
    f.control.setBadge(std::nullopt);
    EXPECT_EQ(f.control.segmentRect(1).top(), 1);
}

TEST(SegmentControlTest, Badges)
{
    Fixture f;
    // Numbers and strings are both accepted. Zero shows no badge, a single digit gets the 16 x 16
    // minimum, and longer text widens it.
    f.control.setBadge(QVariantList{0, 7, QStringLiteral("1234")});
    EXPECT_TRUE(f.control.badgeRect(0).isEmpty());
    EXPECT_EQ(f.control.badgeRect(1).size(), QSizeF(16, 16));
    EXPECT_EQ(f.control.badgeRect(1).topLeft(), QPointF((300 / 3.0 - 2) + 60, 4));
    EXPECT_GT(f.control.badgeRect(2).width(), 16);
    const QImage img = f.control.grab().toImage();
    // Taken up and left of the centre to hit the badge's fill instead of its digit.
    EXPECT_EQ(img.pixelColor(f.control.badgeRect(1).center().toPoint() + QPoint(-5, -4)), gFunction->redColor);
}

TEST(SegmentControlTest, DropTargetOutline)
{
    Fixture f;
    f.control.setSelectedSegmentIndex(-1);
    const QImage before = f.control.grab().toImage();
    f.control.setOver(1);
    const QImage over = f.control.grab().toImage();
    // Counts reddish pixels in the rectangle widened by one, so an outline on the edge is
    // included. Coordinates are clamped to the image, which can count a border pixel twice, so
    // compare with zero or a rough minimum, not an exact number.
    auto redPixels = [](const QImage& img, const QRectF& r) {
        int n = 0;
        for (int y = int(r.top()) - 1; y <= int(r.bottom()) + 1; ++y)
            for (int x = int(r.left()) - 1; x <= int(r.right()) + 1; ++x) {
                const QColor c = img.pixelColor(qBound(0, x, img.width() - 1), qBound(0, y, img.height() - 1));
                n += c.red() > 180 && c.green() < 120 && c.blue() < 120;
            }
        return n;
    };
    EXPECT_EQ(redPixels(before, f.control.segmentRect(1)), 0);
    EXPECT_GT(redPixels(over, f.control.segmentRect(1)), 20);
    // The right side is trimmed by 3 because the outline of segment 1 runs along the shared edge.
    EXPECT_EQ(redPixels(over, f.control.segmentRect(0).adjusted(0, 0, -3, 0)), 0);
    f.control.setOver(-1);
    EXPECT_EQ(redPixels(f.control.grab().toImage(), f.control.segmentRect(1)), 0);
}

TEST(SegmentControlTest, DisablingFadesToHalfThenDisables)
{
    Fixture f;
    f.control.setEnabledAnimated(false);
    EXPECT_TRUE(f.control.isEnabled());  // still enabled while fading
    EXPECT_TRUE(waitFor([&] { return !f.control.isEnabled(); }));
    // The enabled flag drops only when the fade is over, so alpha has reached its final value by
    // now.
    EXPECT_DOUBLE_EQ(f.control.alpha(), 0.5);
    f.control.setEnabledAnimated(true);
    EXPECT_TRUE(waitFor([&] { return f.control.isEnabled(); }));
    EXPECT_DOUBLE_EQ(f.control.alpha(), 1.0);
}

} // namespace
