// The pen chooser closes after one choice with a 0.2 s ease-out fade, and
// only then tells its owner it has closed.

#include "editor/drawing/PenStyleView.h"

#include "platform/popover/Popover.h"

#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QSignalSpy>
#include <QVariantAnimation>

namespace {

using Answer = std::tuple<int, int, int>;

// Turns the recorded signal arguments into tuples, so that a whole sequence of answers compares
// with one ==, order and count included.
QList<Answer> answers(const QSignalSpy& spy) {
    QList<Answer> out;
    for (const QList<QVariant>& a : spy) out << Answer{a[0].toInt(), a[1].toInt(), a[2].toInt()};
    return out;
}

} // namespace

TEST(PenStyleViewTest, ClosingFadesOutThenAnswers) {
    struct Case {
        const char* what;
        QPoint tap;
        // What is reported during the tap itself. A part that was not chosen is -1: size button 3
        // on a view made with 2 as its first argument gives {2, 3, -1}.
        QList<Answer> atOnce;
    } cases[] = {
        {"a width", PenStyleView::sizeButtonRect(3).center(), {Answer{2, 3, -1}}},
        {"a colour", PenStyleView::colorButtonRect(8).center(), {Answer{2, -1, 8}}},
        {"outside the buttons", QPoint(300, 220), {}},
    };
    for (const Case& c : cases) {
        PenStyleView view(2, 0, 7);
        QSignalSpy spy(&view, &PenStyleView::answered);
        EXPECT_FALSE(view.fadeAnimation()) << c.what;
        view.tapAt(c.tap);
        EXPECT_EQ(answers(spy), c.atOnce) << c.what;   // the choice now, the close later
        QVariantAnimation* fade = view.fadeAnimation();
        ASSERT_TRUE(fade) << c.what;
        EXPECT_EQ(fade->duration(), PenStyleView::kFadeMs);
        EXPECT_EQ(fade->easingCurve().type(), QEasingCurve::OutQuad);
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view.graphicsEffect());
        ASSERT_TRUE(effect) << c.what;

        view.tapAt(PenStyleView::colorButtonRect(1).center());   // during the fade: nothing
        // Setting the animation's time by hand replaces waiting. Half-way through 200 ms, OutQuad
        // has covered 1 - 0.5 * 0.5 = 0.75 of the way, so an opacity going from 1 to 0 stands near
        // 0.25; a linear fade would still be at 0.5.
        fade->setCurrentTime(100);
        EXPECT_GT(effect->opacity(), 0.0);
        EXPECT_LT(effect->opacity(), 0.5);   // ease-out: past half-way at half time
        EXPECT_EQ(answers(spy), c.atOnce) << c.what;

        fade->setCurrentTime(PenStyleView::kFadeMs);
        QList<Answer> all = c.atOnce;
        // The closing answer is -1 in all three places and comes after the choice, if there was
        // one.
        all << Answer{-1, -1, -1};
        EXPECT_EQ(answers(spy), all) << c.what;
        EXPECT_DOUBLE_EQ(effect->opacity(), 0.0);
        EXPECT_TRUE(view.isHidden());
    }
}

TEST(PenStyleViewTest, ThePopoverFadesAsOneAndGoesAfterTheFade) {
    QWidget window;
    window.resize(1024, 748);
    window.show();
    QList<Answer> got;
    // The QPointer turns null if the popover is deleted, which lets the last check accept a
    // popover that is gone as well as one that is hidden.
    QPointer<Popover> pop = showPenMenu(&window, QRect(480, 706, 50, 42), 1, 1, 0,
                                        [&](int s, int z, int c) { got << Answer{s, z, c}; });
    ASSERT_TRUE(pop);
    auto* view = qobject_cast<PenStyleView*>(pop->content());
    ASSERT_TRUE(view);
    view->tapAt(PenStyleView::sizeButtonRect(4).center());
    EXPECT_EQ(got, (QList<Answer>{{1, 4, -1}}));
    // The effect has to sit on the popover and not just on its content, or the frame would stay
    // solid while the pens fade.
    EXPECT_TRUE(qobject_cast<QGraphicsOpacityEffect*>(pop->graphicsEffect()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(pop && pop->isVisible());   // still there while it fades
    view->fadeAnimation()->setCurrentTime(PenStyleView::kFadeMs);
    // Two answers by now: the choice, then the close at the end of the fade.
    EXPECT_EQ(got.size(), 2);
    QCoreApplication::processEvents();
    EXPECT_TRUE(!pop || !pop->isVisible());
}
