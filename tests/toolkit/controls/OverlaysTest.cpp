/*
 * Drives the progress view, the short message bubble and the popover as real widgets and compares
 * their pixel geometry, signals and lifetime with fixed values. The progress tests push state in
 * through setInfo and setProgressBar, then read the child label, bar and indicator back. Bubbles
 * and popovers go away by themselves, so the tests hold them in QPointer and poll with waitFor
 * until the pointer turns null. The popover tests start from one fixture that has already
 * presented a popover, and a veto callback decides whether a tap or Escape closes it.
 */
#include "WaitFor.h"
#include "platform/popover/Popover.h"
#include "toolkit/controls/ActivityIndicator.h"
#include "toolkit/controls/ControlHelpers.h"
#include "toolkit/controls/PopupMsg.h"
#include "toolkit/controls/ProgressView.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ProgressViewTest, BarShownTwiceMovesTheIndicatorOnce)
{
    QWidget host;
    host.resize(1024, 768);
    ProgressView view(QRect(0, 0, 1024, 768), 0.6, &host);
    // Centred across: (1024 - 40) / 2 = 492. Showing the bar then lowers the indicator from 280 to
    // 289 to make one group with it.
    EXPECT_EQ(view.progressInd()->geometry(), QRect(492, 280, 40, 40));
    view.setProgressBar(true, 0.25, true);
    EXPECT_EQ(view.progressInd()->geometry(), QRect(492, 289, 40, 40));
    EXPECT_EQ(view.progressBar()->geometry(), QRect(402, 334, 220, 20));
    EXPECT_FALSE(view.progressBar()->isHidden());
    // The bar counts in thousandths, so the fraction 0.25 reads back as 250.
    EXPECT_EQ(view.progressBar()->value(), 250);
    // Moved by hand so that a second layout would show: if the next call placed the indicator
    // again, it would leave (0, 0).
    view.progressInd()->move(0, 0);
    view.setProgressBar(true, 0.5, true);
    EXPECT_EQ(view.progressInd()->pos(), QPoint(0, 0));  // the bar was already shown
    EXPECT_EQ(view.infoLabel()->geometry().top(), 384 - 36);
    view.setProgressBar(false, 0, true);
    EXPECT_TRUE(view.progressBar()->isHidden());
    EXPECT_EQ(view.infoLabel()->geometry().top(), 384 - 56);
}

TEST(ProgressViewTest, MainThreadJobsSeeTheEventLoopTurn)
{
    ProgressView view(QRect(0, 0, 400, 300), 0.6);
    bool ran = false;
    // A zero timer fires only when the event loop runs, so the flag tells whether setProgressBar
    // processed events.
    QTimer::singleShot(0, [&] { ran = true; });
    view.setProgressBar(true, 0.1, true);
    EXPECT_FALSE(ran);  // work in a thread: the loop is not turned
    view.setProgressBar(true, 0.2, false);
    EXPECT_TRUE(ran);
}

// A worker reporting progress never waits for the main thread (which may be
// waiting for the worker, or for the store the worker holds).
TEST(ProgressViewTest, WorkerUpdatesDoNotWaitForTheMainThread)
{
    // Text and progress set from another thread are queued to the view. They arrive when the main
    // thread next processes events, so the label is unchanged right after join.
    ProgressView view(QRect(0, 0, 400, 300), 0.6);
    std::thread worker([&view] {
        view.setInfo(QStringLiteral("Restoring..."));
        view.setProgressBar(true, 0.5, true);
    });
    worker.join();   // the main thread is blocked here meanwhile
    EXPECT_NE(view.infoLabel()->text(), QStringLiteral("Restoring..."));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.infoLabel()->text(), QStringLiteral("Restoring..."));
    EXPECT_EQ(view.progressBar()->value(), 500);
}

TEST(ProgressViewTest, InfoTextPlacement)
{
    ProgressView view(QRect(0, 0, 600, 400), 0.6);
    view.setInfo(QStringLiteral("Backing up..."));
    EXPECT_TRUE(view.isVisible() || !view.isHidden());
    EXPECT_EQ(view.infoLabel()->text(), QStringLiteral("Backing up..."));
    // The label keeps 20 points free at both sides, 600 - 2 * 20 = 560, and its top is measured
    // from the middle of the view, 400 / 2 = 200.
    EXPECT_EQ(view.infoLabel()->geometry().topLeft(), QPoint(20, 200 - 56));
    EXPECT_EQ(view.infoLabel()->width(), 560);
    EXPECT_LT(view.infoLabel()->height(), 180);  // shrunk to its text
    view.onComplete();
    EXPECT_EQ(view.infoLabel()->geometry().top(), 200 - 206);
    EXPECT_TRUE(view.progressBar()->isHidden());
    EXPECT_FALSE(view.progressInd()->isAnimating());
}

TEST(PopupMsgTest, ModeOneSitsFortyPointsHigherAndTheBubbleGoesAway)
{
    QWidget host;
    host.resize(600, 400);
    host.show();
    QPointer<PopupMsg> low = new PopupMsg(QStringLiteral("Saved"), 0, &host);
    QPointer<PopupMsg> high = new PopupMsg(QStringLiteral("Saved"), 1, &host);
    // Centred in the host: (600 - 200) / 2 = 200 and (400 - 60) / 2 = 170. Mode 1 subtracts 40
    // from the top only.
    EXPECT_EQ(low->bubbleRect(), QRectF(200, 170, 200, 60));
    EXPECT_EQ(high->bubbleRect(), QRectF(200, 130, 200, 60));
    EXPECT_EQ(high->labelRect(), QRectF(220, 145, 160, 30));
    // The pointer is tested first because the bubble may already be deleted when the condition is
    // polled.
    EXPECT_TRUE(waitFor([&] { return low && low->opacity() > 0.89; }));
    EXPECT_TRUE(waitFor([&] { return low.isNull() && high.isNull(); }));
}

TEST(PopupMsgTest, ShowPopupMessageAddsABubble)
{
    QWidget host;
    host.resize(300, 200);
    showPopupMessage(QStringLiteral("Hi"), &host);
    EXPECT_EQ(host.findChildren<PopupMsg*>().size(), 1);
    showPopupMessage(QStringLiteral("Hi"), nullptr);  // no view: nothing
}

// Anchor (300, 50, 40, 30) near the top of an 800 x 600 window leaves plenty of room below, so the
// requested Up arrow is kept.
struct PopoverFixture {
    PopoverFixture()
    {
        window.resize(800, 600);
        window.show();
        content = new QWidget;
        content->setMinimumSize(200, 100);
        popover = new Popover(content, &window);
        popover->setContentSize(QSize(200, 100));
        popover->presentFromRect(QRect(300, 50, 40, 30), Popover::Arrow::Up);
    }
    QWidget window;
    QWidget* content;
    QPointer<Popover> popover;
};

TEST(PopoverTest, TapOutsideClosesUnlessVetoed)
{
    PopoverFixture f;
    bool allow = false;
    int asked = 0;
    f.popover->setShouldDismiss([&] {
        ++asked;
        return allow;
    });
    QSignalSpy dismissed(f.popover.data(), &Popover::dismissed);
    // The point is in the popover's own coordinates, far from the panel: the widget itself
    // receives taps outside its panel.
    QTest::mouseClick(f.popover, Qt::LeftButton, {}, QPoint(700, 500));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(f.popover->isVisible());
    EXPECT_EQ(dismissed.count(), 0);
    allow = true;
    QTest::mouseClick(f.popover, Qt::LeftButton, {}, QPoint(700, 500));
    // The signal comes at once, while the deletion may follow later and has to be waited for.
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_TRUE(waitFor([&] { return f.popover.isNull(); }));
}

TEST(PopoverTest, TapInsideAndEscape)
{
    PopoverFixture f;
    bool allow = false;
    f.popover->setShouldDismiss([&] { return allow; });
    QSignalSpy dismissed(f.popover.data(), &Popover::dismissed);
    QTest::mouseClick(f.popover, Qt::LeftButton, {}, f.popover->panelRect().center());
    // Escape asks the same callback as an outside tap, so it is refused here and accepted once
    // allow is true.
    QTest::keyClick(f.popover, Qt::Key_Escape);
    EXPECT_EQ(dismissed.count(), 0);
    allow = true;
    QTest::keyClick(f.popover, Qt::Key_Escape);
    EXPECT_EQ(dismissed.count(), 1);
}

TEST(PopoverTest, PanelHangsBelowTheAnchorAndDismissIgnoresTheVeto)
{
    PopoverFixture f;
    EXPECT_EQ(f.popover->arrow(), Popover::Arrow::Up);
    // The anchor ends at 50 + 30 = 80, and the arrow fills the gap between it and the panel.
    EXPECT_EQ(f.popover->panelRect().top(), 80 + Popover::kArrowSize);
    // QRect::center rounds to whole pixels, hence the tolerance of one.
    EXPECT_LE(std::abs(f.popover->panelRect().center().x() - QRect(300, 50, 40, 30).center().x()), 1);
    EXPECT_EQ(f.content->geometry().size(), QSize(200, 100));
    f.popover->setTitle(QStringLiteral("Sort"));
    EXPECT_EQ(f.content->geometry().top(), f.popover->panelRect().top() + Popover::kMargin + Popover::kTitleHeight);
    // No room below: the arrow turns.
    f.popover->presentFromRect(QRect(300, 560, 40, 30), Popover::Arrow::Up);
    // The anchor ends at 590 of 600, too low for a panel 100 high, so the panel goes above and the
    // arrow points down.
    EXPECT_EQ(f.popover->arrow(), Popover::Arrow::Down);
    f.popover->setShouldDismiss([] { return false; });
    QSignalSpy dismissed(f.popover.data(), &Popover::dismissed);
    f.popover->dismiss();
    EXPECT_EQ(dismissed.count(), 1);
}

} // namespace
