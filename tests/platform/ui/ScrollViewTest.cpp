/*
 * Drives a PagingScrollView through offsets set in code, drag calls and real mouse and wheel
 * events, then checks where the offset ends and which delegate calls came. The tests build on
 * Fixture, whose Recorder keeps the delegate calls as short strings in order of arrival.
 * Animations are off while a Fixture lives, so the settled offset can be read right after endDrag.
 * Content 1530 wide in a view 1024 wide puts the furthest resting offset at 1530 - 1024 = 506.
 */
#include "Eventually.h"
#include "platform/ui/PagingScrollView.h"
#include "platform/ui/ViewAnimation.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Recorder : ScrollViewDelegate {
    QStringList calls;
    void scrollViewDidScroll(PagingScrollView*) override { calls << "scroll"; }
    void scrollViewWillBeginDragging(PagingScrollView*) override { calls << "begin"; }
    void scrollViewDidEndDragging(PagingScrollView*, bool d) override { calls << (d ? "end-drag-decel" : "end-drag"); }
    void scrollViewDidEndDecelerating(PagingScrollView*) override { calls << "end-decel"; }
    void scrollViewDidEndScrollingAnimation(PagingScrollView*) override { calls << "end-anim"; }
    // The tests leave out "scroll" with this, since the number of those depends on how many steps
    // a drag is cut into.
    QStringList without(const QString& what) const
    {
        QStringList out;
        for (const QString& c : calls)
            if (c != what) out << c;
        return out;
    }
};

struct Fixture {
    Fixture()
    {
        ViewAnimation::setEnabled(false);
        view.setGeometry(0, 0, 1024, 768);
        view.setContentSize(QSizeF(1530, 748));
        view.setDelegate(&rec);
        view.addSubview(child, QRect(100, 20, 200, 300));
    }
    // The switch is static and outlasts the fixture; left off, it would take the animations from
    // later tests in the same run.
    ~Fixture() { ViewAnimation::setEnabled(true); }
    PagingScrollView view;
    QWidget* child = new QWidget;
    Recorder rec;
};

} // namespace

// Offsets set in code are not cut to 0..506. Children move the other way: at 251 the child's left
// edge is 100 - 251 = -151, while subviewFrame still gives its place in the content.
TEST(PagingScrollView, ProgrammaticOffsetsAreKeptAsSetAndMoveTheChildren)
{
    Fixture f;
    for (double x : {0.0, 251.0, 640.0, 2000.0, -120.0}) {
        f.view.setContentOffset(QPointF(x, 0));
        EXPECT_EQ(f.view.contentOffset().x(), x);
        EXPECT_EQ(f.child->geometry(), QRect(100 - int(x), 20, 200, 300));
        EXPECT_EQ(f.view.subviewFrame(f.child), QRect(100, 20, 200, 300));
    }
    f.view.setContentOffset(QPointF(300, 0), true);
    EXPECT_EQ(f.rec.without("scroll").last(), "end-anim");
}

TEST(PagingScrollView, PagingSettlesOnPagesCutToTheContentOnlyWhenOn)
{
    // With paging, a drag of -300 passes a fifth of the page (1024 / 5 = 204.8), so it goes on to
    // 1024, cut to 506.
    struct Case { bool paging; double start; double drag; double settle; };
    const Case cases[] = {
        {true, 0, -300, 506},    // a page is the view's width, cut to the content
        {true, 0, -100, 0},      // less than a fifth of a page springs back
        {true, 506, 300, 0},
        {false, 0, -300, 300},   // without paging the offset stays where it was let go
        {false, 0, 200, 0},      // past the left edge it bounces back
        {false, 0, -900, 506},   // and past the right edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.paging << " " << c.start << " " << c.drag);
        Fixture f;
        f.view.setContentOffset(QPointF(c.start, 0));
        f.view.setPagingEnabled(c.paging);
        f.rec.calls.clear();
        f.view.beginDrag();
        // A slow drag: small steps.
        const double step = c.drag > 0 ? 5 : -5;
        for (double moved = 0; std::abs(moved) < std::abs(c.drag); moved += step)
            f.view.dragBy(step);
        f.view.endDrag();
        EXPECT_EQ(f.view.contentOffset().x(), c.settle);
        EXPECT_EQ(f.rec.without("scroll"), QStringList({"begin", "end-drag-decel", "end-decel"}));
    }
}

// A move of 30 is far below the fifth of a page that a slow drag needs; coming as one step instead
// of steps of 5 makes it a flick.
TEST(PagingScrollView, AQuickFlickTurnsThePage)
{
    Fixture f;
    f.view.setPagingEnabled(true);
    f.view.beginDrag();
    f.view.dragBy(-30);
    f.view.endDrag();
    EXPECT_EQ(f.view.contentOffset().x(), 506);
}

TEST(PagingScrollView, DragPastAnEdgeFollowsAtHalfTheWay)
{
    Fixture f;
    f.view.beginDrag();
    f.view.dragBy(100);
    EXPECT_EQ(f.view.contentOffset().x(), -50);
    // Turned off in mid-drag: the next step puts the offset at the edge instead of further past
    // it.
    f.view.setBounces(false);
    f.view.dragBy(10);
    EXPECT_EQ(f.view.contentOffset().x(), 0);
}

TEST(PagingScrollView, MouseDragAndWheelScrollIt)
{
    Fixture f;
    f.view.show();
    QTest::mousePress(&f.view, Qt::LeftButton, {}, QPoint(600, 400));
    QTest::mouseMove(&f.view, QPoint(500, 400));
    QTest::mouseMove(&f.view, QPoint(400, 402));
    EXPECT_TRUE(f.view.isDragging());
    QTest::mouseRelease(&f.view, Qt::LeftButton, {}, QPoint(400, 402));
    EXPECT_FALSE(f.view.isDragging());
    // The whole way from 600 to 400 counts, with nothing lost to a start threshold, and the 2
    // points of vertical drift do not matter.
    EXPECT_EQ(f.view.contentOffset().x(), 200);

    // A vertical turn is left to the widgets below; a sideways one scrolls.
    QWheelEvent vertical(QPointF(500, 400), QPointF(500, 400), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&f.view, &vertical);
    EXPECT_FALSE(vertical.isAccepted());
    EXPECT_EQ(f.view.contentOffset().x(), 200);
    QWheelEvent wheel(QPointF(500, 400), QPointF(500, 400), QPoint(), QPoint(-120, 0), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&f.view, &wheel);
    EXPECT_EQ(f.view.contentOffset().x(), 260);
    // The wheel event has no scroll phase to mark its end, so the view ends the drag itself a
    // little later.
    ASSERT_EVENTUALLY(!f.view.isDragging());
    EXPECT_EQ(f.rec.without("scroll").last(), "end-decel");
}

TEST(PagingScrollView, ScrollingOffIgnoresTheUser)
{
    Fixture f;
    f.view.setScrollEnabled(false);
    f.view.beginDrag();
    f.view.dragBy(-200);
    f.view.endDrag();
    EXPECT_EQ(f.view.contentOffset().x(), 0);
    EXPECT_TRUE(f.rec.calls.isEmpty());
}
