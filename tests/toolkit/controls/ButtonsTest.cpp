/*
 * Checks the small toolkit controls by driving them directly: presses are simulated, layouts are
 * read back as rectangles and looks are judged by sampling pixels of a grabbed image. Controls
 * live on the stack and stay hidden, except in the line press test, which needs a real window for
 * Qt to choose the widget under the mouse. Expected tints are read from the shared gFunction
 * object, so it must exist before these tests run. The rest of the expectations are fixed numbers
 * that pin the present layout and colour rules.
 */
#include "toolkit/Function.h"
#include "toolkit/appearance/ImageTools.h"
#include "toolkit/controls/ButtonTitle.h"
#include "toolkit/controls/ControlHelpers.h"
#include "toolkit/controls/LineView.h"
#include "toolkit/controls/SectionHeaderView.h"
#include "toolkit/controls/UIButtonWithLongTap.h"
#include "toolkit/controls/UIRoundedButton.h"
#include "toolkit/controls/UIVerticalButton.h"

#include <QFontMetricsF>
#include <QPushButton>
#include <QWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Keeps the reported tags in a list, so comparing the whole list checks the number of calls as
// well as the value.
struct RecordingDelegate : UIButtonWithLongTapDelegate {
    void buttonDidLongTap(int tag) override { tags << tag; }
    QList<int> tags;
};

TEST(LongTapTest, HeldPressReportsOnceWithTheTagAndIsNoClick)
{
    UIButtonWithLongTap button;
    button.resize(60, 40);
    button.setTag(42);
    RecordingDelegate delegate;
    button.setDelegate(&delegate);
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QTest::mousePress(&button, Qt::LeftButton);
    // qWait keeps the event loop running while the button is held; the 150 ms on top of the
    // threshold leaves room for late delivery.
    QTest::qWait(UIButtonWithLongTap::kMinimumPressMs + 150);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(delegate.tags, QList<int>{42});
    // Counted after the release, the moment at which a plain QAbstractButton would emit clicked.
    EXPECT_EQ(clicks.count(), 0);
}

TEST(LongTapTest, ShortPressIsAnOrdinaryClick)
{
    UIButtonWithLongTap button;
    button.resize(60, 40);
    RecordingDelegate delegate;
    button.setDelegate(&delegate);
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    // Waiting past the threshold after the release shows that a short press leaves nothing pending
    // that could still report a long tap.
    QTest::qWait(UIButtonWithLongTap::kMinimumPressMs + 100);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(delegate.tags.isEmpty());
}

TEST(LongTapTest, WithoutDelegateOnlyTheSignal)
{
    UIButtonWithLongTap button;
    button.resize(60, 40);
    button.setTag(3);
    QSignalSpy longTaps(&button, &UIButtonWithLongTap::longTapped);
    QTest::mousePress(&button, Qt::LeftButton);
    QTest::qWait(UIButtonWithLongTap::kMinimumPressMs + 150);
    QTest::mouseRelease(&button, Qt::LeftButton);
    // An ASSERT, because the next line reads the first entry and must not run on an empty spy.
    ASSERT_EQ(longTaps.count(), 1);
    EXPECT_EQ(longTaps.at(0).at(0).toInt(), 3);
}

// grab() paints the widget off screen, so callers need not show it. They index the image in widget
// coordinates, which match its pixels at a device pixel ratio of 1.
QImage render(QWidget& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(RoundedButtonTest, CornerStyleOneRoundsTheLeftCornersOnly)
{
    UIRoundedButton b;
    b.resize(80, 30);
    // The first argument is the corner style and the second the colour style.
    b.setButtonStyle(1, 1);
    b.setSelected(true);  // filled, so the corners show
    const QImage img = render(b);
    const QColor tint = gFunction->defaultTintColor;
    // The samples sit one pixel in from the edges: an 80 x 30 button ends at column 79 and row 29,
    // so 78 and 28 mirror 1. rgb() leaves alpha out of the comparison.
    EXPECT_NE(img.pixelColor(1, 1).rgb(), tint.rgb());    // rounded top-left
    EXPECT_NE(img.pixelColor(1, 28).rgb(), tint.rgb());   // rounded bottom-left
    EXPECT_EQ(img.pixelColor(10, 15).rgb(), tint.rgb());  // filled inside
    EXPECT_EQ(img.pixelColor(78, 1).rgb(), tint.rgb());   // square top-right
    EXPECT_EQ(img.pixelColor(78, 28).rgb(), tint.rgb());  // square bottom-right
}

TEST(RoundedButtonTest, ColourStyleTwoIsWhiteUntilPressed)
{
    UIRoundedButton b;
    b.resize(80, 30);
    b.setButtonStyle(0, 2);
    EXPECT_EQ(render(b).pixelColor(10, 15), QColor(Qt::white));
    // setDown gives the pressed look without a mouse event and without emitting pressed().
    b.setDown(true);
    EXPECT_EQ(render(b).pixelColor(10, 15).rgb(), gFunction->defaultTintColor.rgb());
    EXPECT_EQ(b.titleColor(DrawnButton::Selected), QColor(Qt::white));
}

TEST(RoundedButtonTest, CornerStyleOutsideTheRangeDrawsNothing)
{
    // The corner styles run from 0 to 3, so 4 and -1 are the nearest values outside, and 3 shows
    // that the upper end is included.
    EXPECT_TRUE(UIRoundedButton::outline(QRectF(0, 0, 10, 10), 4).isEmpty());
    EXPECT_TRUE(UIRoundedButton::outline(QRectF(0, 0, 10, 10), -1).isEmpty());
    EXPECT_FALSE(UIRoundedButton::outline(QRectF(0, 0, 10, 10), 3).isEmpty());
}

TEST(VerticalButtonTest, PictureAboveTitleCentred)
{
    UIVerticalButton b;
    b.resize(104, 93);
    b.setTextTopPadding(10);
    b.setImage(ImageTools::imageBoxWithColor(Qt::black, QSize(36, 36)), DrawnButton::Normal);
    b.setText(QStringLiteral("Tile"));
    QRectF img, title;
    // The layout is computed into the two rectangles without painting. With a width of 104, both
    // must be centred on 104 / 2 = 52.
    b.layoutContent(&img, &title);
    EXPECT_DOUBLE_EQ(img.center().x(), 52.0);
    EXPECT_DOUBLE_EQ(title.center().x(), 52.0);
    // QRectF::bottom() is top plus height, unlike QRect's, so the padding of 10 is the whole
    // distance and needs no correction by one.
    EXPECT_DOUBLE_EQ(title.top(), img.bottom() + 10);
    EXPECT_NEAR(img.top() - 0, 93 - title.bottom(), 1.0);  // the block is centred vertically
}

// A title longer than its place is cut at its end with an ellipsis (not
// mid-letter at the place's edge); one that fits is shown whole.
TEST(ButtonTitleTest, ATitleTooLongForItsPlaceEndsInAnEllipsis)
{
    const QFont font = FunctionAppearance::defaultFontWithSize(14);
    const QString long_ = QStringLiteral("Receipts, warranties and manuals of the house and the garden");
    // Both widths must be narrower than the full title in this font, or there would be nothing to
    // cut.
    for (double width : {300.0, 120.0}) {
        const QString shown = ButtonTitle::shown(long_, font, width);
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        // The ellipsis is the single character U+2026, so chopping one character leaves the kept
        // text, which must be an unbroken start of the title.
        EXPECT_TRUE(long_.startsWith(shown.chopped(1))) << shown.toStdString();
        EXPECT_LE(QFontMetricsF(font).horizontalAdvance(shown), width);
    }
    EXPECT_EQ(ButtonTitle::shown(QStringLiteral("Garden"), font, 300), QStringLiteral("Garden"));
}

TEST(LineViewTest, HorizontalLinesByHeight)
{
    LineView one(QRect(0, 0, 100, 1), 1, QColor(), 1, false);
    EXPECT_EQ(one.lines().size(), 1);
    LineView two(QRect(0, 0, 100, 2), 1, QColor(), 1, false);
    ASSERT_EQ(two.lines().size(), 2);
    // The second line lies at y = 2, the height of the view, and not at y = 1.
    EXPECT_EQ(two.lines().at(1), QLineF(0, 2, 100, 2));
    LineView vertical(QRect(0, 0, 1, 50), 0, QColor(), 1, true);
    EXPECT_EQ(vertical.lines(), QList<QLineF>{QLineF(0, 0, 0, 50)});
}

// A bare line lets a press through to the button beneath it; a bar that
// holds a button passes the press to it, and a click on the bar's empty part
// stays on the bar (not the list beneath).
TEST(LineViewTest, ABareLineLetsThePressThroughAndABarsButtonTakesIt)
{
    QWidget window;
    window.resize(300, 200);
    auto* under = new QPushButton(&window);
    // The button fills the window and is created first, so the line and the bar, being later
    // siblings, are stacked above it.
    under->setGeometry(0, 0, 300, 200);
    auto* line = new LineView(QRect(0, 20, 300, 2), 1, QColor(), 1, false, &window);
    auto* bar = new LineView(QRect(0, 100, 300, 100), 1, QColor(Qt::white), 0.5, false, &window);
    auto* send = new QPushButton(bar);
    send->setGeometry(20, 50, 100, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The window handle exists once the window has been created natively. Clicks are sent to it
    // and not to a widget, so that Qt itself looks for the receiver; a click sent straight to the
    // line would skip that choice.
    QWindow* handle = window.windowHandle();
    QSignalSpy underClicks(under, &QAbstractButton::clicked);
    QSignalSpy sendClicks(send, &QAbstractButton::clicked);

    QTest::mouseClick(handle, Qt::LeftButton, {}, line->mapTo(&window, line->rect().center()));
    EXPECT_EQ(underClicks.count(), 1);
    QTest::mouseClick(handle, Qt::LeftButton, {}, send->mapTo(&window, send->rect().center()));
    EXPECT_EQ(sendClicks.count(), 1);
    // (250, 10) in the bar is clear of its button, which covers x 20 to 119 and y 50 to 89. The
    // count below must stay at 1.
    QTest::mouseClick(handle, Qt::LeftButton, {}, bar->mapTo(&window, QPoint(250, 10)));
    EXPECT_EQ(underClicks.count(), 1);

    // Once its last widget goes, the bar lets the mouse through again.
    delete send;
    QTest::mouseClick(handle, Qt::LeftButton, {}, bar->mapTo(&window, QPoint(250, 10)));
    EXPECT_EQ(underClicks.count(), 2);
}

TEST(LineViewTest, ColourStyles)
{
    EXPECT_EQ(LineView::colorForType(1), QColor(208, 207, 210));
    EXPECT_EQ(LineView::colorForType(2), QColor(228, 227, 230));
    // Type 3 is black with an alpha of 10 out of 255. Colour and alpha are checked apart, since
    // rgb() ignores alpha.
    EXPECT_EQ(LineView::colorForType(3).rgb(), QColor(Qt::black).rgb());
    EXPECT_EQ(LineView::colorForType(3).alpha(), 10);
    // A type without a colour of its own falls back to opaque black.
    EXPECT_EQ(LineView::colorForType(9), QColor(Qt::black));
}

TEST(SectionHeaderTest, DetailPlacement)
{
    SectionHeaderView empty(5, QString(), QStringLiteral("detail"), 0, QRect(0, 0, 320, 30));
    // Without a title the detail moves to the left margin at 10 instead of following a title.
    EXPECT_DOUBLE_EQ(empty.detailRect().left(), 10.0);
    SectionHeaderView titled(5, QStringLiteral("March"), QStringLiteral("detail"), 0, QRect(0, 0, 320, 30));
    const double w = QFontMetricsF(FunctionAppearance::defaultFontWithSize(11)).horizontalAdvance(QStringLiteral("March"));
    // The detail starts 16 after the measured title: a title 30 wide would put it at 46. The title
    // must be measured here in the header's own font, size 11, for this to hold.
    EXPECT_DOUBLE_EQ(titled.detailRect().left(), w + 16);
    SectionHeaderView other(2, QStringLiteral("T"), QStringLiteral("D"), 0, QRect(0, 0, 320, 30));
    // In this mode the detail has a fixed place whatever the title: its right edge is 210 + 100 =
    // 310, 10 short of the header's width.
    EXPECT_EQ(other.detailRect(), QRectF(210, 8, 100, 16));
    SectionHeaderView none(0, QStringLiteral("T"), QStringLiteral("D"), 0, QRect(0, 0, 320, 30));
    EXPECT_TRUE(none.titleRect().isEmpty());
    EXPECT_TRUE(none.detailRect().isEmpty());
}

TEST(ButtonColorTest, StyleThreeChangesNothing)
{
    DrawnButton b;
    b.setTitleColor(Qt::green, DrawnButton::Normal);
    const QColor tint = b.tintColor();
    // A real picture is passed so that the null image below proves the call left the button alone,
    // and not merely that there was nothing to set.
    setButtonColor(&b, 3, ImageTools::imageBoxWithColor(Qt::black, QSize(4, 4)), true);
    EXPECT_EQ(b.titleColor(DrawnButton::Normal), QColor(Qt::green));
    EXPECT_EQ(b.tintColor(), tint);
    EXPECT_TRUE(b.image(DrawnButton::Normal).isNull());
}

TEST(ButtonColorTest, StylesSetTintAndPictures)
{
    const QImage pic = ImageTools::imageBoxWithColor(Qt::black, QSize(4, 4));
    DrawnButton b1;
    setButtonColor(&b1, 1, pic, false);
    QColor expected = gFunction->blackButtonTextColor;
    // Style 1 is the black text colour at 60 % opacity, while style 2 below takes the white colour
    // unchanged.
    expected.setAlphaF(0.6f);
    EXPECT_EQ(b1.tintColor(), expected);
    EXPECT_FALSE(b1.image(DrawnButton::Normal).isNull());
    DrawnButton b2;
    setButtonColor(&b2, 2, pic, true);
    EXPECT_EQ(b2.tintColor(), gFunction->whiteButtonTextColor);
}

// A dark picture styled white (the tool bar on a dark paper) is drawn in the
// white tint, not in its own dark colour; style 0 keeps the picture as it is.
TEST(ButtonColorTest, PicturesTakeTheTintOfStylesOneAndTwo)
{
    const QImage pic = ImageTools::imageBoxWithColor(Qt::black, QSize(4, 4));
    const struct {
        int style;
        QColor expected;
    } cases[] = {
        {0, QColor(Qt::black)},
        {1, [] { QColor c = gFunction->blackButtonTextColor; c.setAlphaF(0.6f); return c; }()},
        {2, gFunction->whiteButtonTextColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        DrawnButton b;
        setButtonColor(&b, c.style, pic, true);
        for (DrawnButton::State state : {DrawnButton::Normal, DrawnButton::Selected}) {
            // (2, 2) lies inside the 4 x 4 picture. The tolerance of 2 absorbs the rounding when a
            // translucent colour is multiplied by its alpha and divided again.
            const QColor got = b.image(state).pixelColor(2, 2);
            EXPECT_NEAR(got.red(), c.expected.red(), 2);
            EXPECT_NEAR(got.green(), c.expected.green(), 2);
            EXPECT_NEAR(got.blue(), c.expected.blue(), 2);
            EXPECT_NEAR(got.alpha(), c.expected.alpha(), 2);
        }
    }
}

} // namespace
