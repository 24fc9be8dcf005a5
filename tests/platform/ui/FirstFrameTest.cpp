/*
 * Checks that work handed to FirstFrame::watch runs once, when its widget is first painted visibly
 * or, failing that, after a fallback time, and not at all if the widget is destroyed first.
 */
#include "Eventually.h"
#include "platform/ui/FirstFrame.h"
#include "platform/ui/ViewAnimation.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

TEST(FirstFrame, WorkWaitsForTheFirstFrameTheUserCanSee)
{
    QWidget w;
    w.resize(100, 100);
    ViewAnimation::setAlpha(&w, 0);
    int asItPaints = 0, afterPaint = 0;
    FirstFrame::watch(&w, FirstFrame::When::AsItPaints, [&] { ++asItPaints; });
    FirstFrame::watch(&w, FirstFrame::When::AfterPaint, [&] { ++afterPaint; });
    w.show();
    QTest::qWait(50);
    EXPECT_EQ(asItPaints + afterPaint, 0) << "painted at alpha 0: nothing to see yet";

    ViewAnimation::setAlpha(&w, 0.05);
    w.repaint();
    EXPECT_EQ(asItPaints, 1);
    EXPECT_EQ(afterPaint, 0);   // not inside the paint
    ASSERT_EVENTUALLY_EQ(afterPaint, 1);
    w.repaint();
    QTest::qWait(20);
    EXPECT_EQ(asItPaints, 1);
    EXPECT_EQ(afterPaint, 1);
}

TEST(FirstFrame, AWidgetNeverDrawnGetsItsWorkAfterTheFallbackAndAGoneOneNone)
{
    QWidget hidden;
    int calls = 0;
    FirstFrame::watch(&hidden, FirstFrame::When::AfterPaint, [&] { ++calls; }, 30);
    // The widget is never shown, so no paint can start the work; the fallback of 30 has to.
    ASSERT_EVENTUALLY_EQ(calls, 1);
    QTest::qWait(60);
    EXPECT_EQ(calls, 1);

    int gone = 0;
    auto w = std::make_unique<QWidget>();
    FirstFrame::watch(w.get(), FirstFrame::When::AfterPaint, [&] { ++gone; }, 10);
    w.reset();
    // Waits well past the fallback of 10, so that work still due for the destroyed widget would
    // have shown itself.
    QTest::qWait(40);
    EXPECT_EQ(gone, 0);
}
