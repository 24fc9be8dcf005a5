/*
 * Checks the building blocks of the interface: fades and moves with their completions, the dimming
 * layer, orientation and scaling, the main window, keyboard notifications, text editing by focus,
 * and the status bar. Two kinds of state outlast a test and are put back by hand: the static
 * animation switch and the shared KeyboardModel. With animations on, completions are waited for in
 * the event loop; with them off, the end state and the completion are there when the call returns.
 */
#include "Eventually.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/DimmingLayer.h"
#include "platform/ui/InterfaceWindow.h"
#include "platform/ui/KeyboardModel.h"
#include "platform/ui/StatusBarStandIn.h"
#include "platform/ui/ViewAnimation.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

// Between 0 and 1 the alpha is drawn by a graphics effect. At 0 the widget also lets the mouse
// through, and at 1 both the effect and that attribute are gone again.
TEST(ViewAnimation, AlphaTakesEffectAndInvisibleViewsTakeNoInput)
{
    QWidget w;
    EXPECT_EQ(ViewAnimation::alpha(&w), 1.0);
    ViewAnimation::setAlpha(&w, 0.4);
    EXPECT_DOUBLE_EQ(ViewAnimation::alpha(&w), 0.4);
    EXPECT_NE(w.graphicsEffect(), nullptr);
    ViewAnimation::setAlpha(&w, 0);
    EXPECT_TRUE(w.testAttribute(Qt::WA_TransparentForMouseEvents));
    ViewAnimation::setAlpha(&w, 1);
    EXPECT_EQ(w.graphicsEffect(), nullptr);
    EXPECT_FALSE(w.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(ViewAnimation, AnimatedAlphaEndsWithItsCompletionAndAReplacementRunsTheOldOne)
{
    QWidget w;
    bool first = false, second = false;
    ViewAnimation::animateAlpha(&w, 0.0, 200, [&] { first = true; });
    // Starts while the 200 ms fade is still running. The old completion runs inside this call, so
    // code waiting on a replaced animation is not left hanging.
    ViewAnimation::animateAlpha(&w, 0.5, 50, [&] { second = true; });
    EXPECT_TRUE(first);      // replaced: its completion ran
    ASSERT_EVENTUALLY(second);
    EXPECT_DOUBLE_EQ(ViewAnimation::alpha(&w), 0.5);

    ViewAnimation::setEnabled(false);
    bool now = false;
    // With animations off the 300 ms do not count: the geometry is set and the completion run
    // before the call returns.
    ViewAnimation::animateGeometry(&w, QRect(1, 2, 3, 4), 300, [&] { now = true; });
    EXPECT_TRUE(now);
    EXPECT_EQ(w.geometry(), QRect(1, 2, 3, 4));
    ViewAnimation::setEnabled(true);
}

TEST(ViewAnimation, TheFirstFrameShowsAtOnceAndCompletionsStillWait)
{
    QWidget w;
    ViewAnimation::setAlpha(&w, 0);
    bool done = false;
    ViewAnimation::animateAlpha(&w, 1.0, 500, [&] { done = true; });
    // Read before the event loop has run, so the call itself must have applied the first small
    // step. The upper bound of 0.1 shows that it did not jump ahead.
    EXPECT_GT(ViewAnimation::alpha(&w), 0.0);   // no idle frame before the first one
    EXPECT_LT(ViewAnimation::alpha(&w), 0.1);
    EXPECT_FALSE(done);
    ASSERT_EVENTUALLY(done);
    EXPECT_DOUBLE_EQ(ViewAnimation::alpha(&w), 1.0);

    // A change shorter than a frame ends later too, never inside the call.
    bool quick = false;
    ViewAnimation::animateAlpha(&w, 0.5, 10, [&] { quick = true; });
    EXPECT_FALSE(quick);
    ASSERT_EVENTUALLY(quick);
    EXPECT_DOUBLE_EQ(ViewAnimation::alpha(&w), 0.5);
}

namespace {

// A widget drawn by a function.
class Drawn : public QWidget {
public:
    // The function gets the painter and the widget's own rectangle, so it draws in widget
    // coordinates starting at 0, 0. What it refers to must live as long as the widget can be
    // painted.
    Drawn(QWidget* parent, const QRect& r, std::function<void(QPainter&, const QRect&)> draw)
        : QWidget(parent), draw_(std::move(draw))
    {
        setGeometry(r);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        draw_(p, rect());
    }

private:
    std::function<void(QPainter&, const QRect&)> draw_;
};

} // namespace

// A fade-in starts with a veil, a widget that draws the first frame in place of the graphics
// effect, and then hands over to the effect. The test grabs the window once in each state at the
// same alpha and compares the two pictures, so that the handover cannot be seen as a jump.
TEST(ViewAnimation, AVeiledFadeInDrawsTheEffectsPixelsAndHandsOverToItAfterTheFirstFrame)
{
    // A window colour, a picture over part of it, the fading view (opaque,
    // soft-edged and see-through parts) and a bar above it all.
    QWidget root;
    root.resize(200, 120);
    root.setAutoFillBackground(true);
    QPalette pal = root.palette();
    pal.setColor(QPalette::Window, QColor(30, 60, 90));
    root.setPalette(pal);
    QImage picture(140, 120, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x, y * 2, 255 - x));
    new Drawn(&root, QRect(0, 0, 140, 120), [&](QPainter& p, const QRect&) { p.drawImage(0, 0, picture); });
    auto* view = new Drawn(&root, QRect(20, 10, 150, 100), [](QPainter& p, const QRect& r) {
        p.fillRect(QRect(0, 0, r.width() / 2, r.height()), QColor(220, 40, 40));
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(250, 250, 120));
        p.drawEllipse(QRect(60, 20, 80, 60));
    });
    new Drawn(&root, QRect(0, 0, 200, 12), [](QPainter& p, const QRect& r) { p.fillRect(r, Qt::blue); });
    // Paints what lies under the view, in root's coordinates: the window colour right of x = 140
    // and the picture left of it. The second clip replaces the first. The blue bar is left out
    // because it lies above the view.
    const auto beneath = [&](QPainter& p, const QRect& r) {
        p.setClipRegion(QRegion(r) - picture.rect());
        p.fillRect(r, QColor(30, 60, 90));
        p.setClipRect(r & picture.rect());
        p.drawImage(0, 0, picture);
    };
    ViewAnimation::setAlpha(view, 0);

    // 100 seconds keep the fade far from its end during the test; the alpha compared is set by
    // hand.
    ViewAnimation::fadeIn(view, 100000, beneath);
    auto* veil = root.findChild<QWidget*>(QStringLiteral("vq_veil"));
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(view->graphicsEffect(), nullptr) << "the first frame is drawn without the effect";
    ViewAnimation::setAlpha(view, 0.4);
    EXPECT_EQ(root.childAt(60, 50), view) << "the veil takes no input";
    // Taken before root is shown and the event loop runs, while the veil is still there. Both
    // grabs are converted to RGB32 so that their pixels compare directly.
    const QImage veiled = root.grab().toImage().convertToFormat(QImage::Format_RGB32);

    root.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
    // The handover needs a frame on the screen, so the window is shown first and the veil is then
    // awaited to go.
    ASSERT_EVENTUALLY(root.findChild<QWidget*>(QStringLiteral("vq_veil")) == nullptr);
    EXPECT_NE(view->graphicsEffect(), nullptr) << "the effect draws the frames after the first";
    // Set again because the fade may have moved the alpha while the event loop ran.
    ViewAnimation::setAlpha(view, 0.4);
    const QImage effect = root.grab().toImage().convertToFormat(QImage::Format_RGB32);

    ASSERT_EQ(veiled.size(), effect.size());
    // The largest difference in one colour channel over the whole window. At (60, 50), for
    // example, red 220 at alpha 0.4 over the picture's 60 gives 88 + 36 = 124 either way; the 2
    // allowed below leave room for rounding.
    int worst = 0;
    for (int y = 0; y < effect.height(); ++y) {
        for (int x = 0; x < effect.width(); ++x) {
            const QRgb a = veiled.pixel(x, y), b = effect.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    }
    EXPECT_LE(worst, 2) << "the veiled frame looks as the effect draws it";
    EXPECT_EQ(QColor(effect.pixel(100, 5)), QColor(Qt::blue)) << "what lies above the view is not veiled";

    // Without animations the view is at once fully shown, with neither.
    ViewAnimation::setEnabled(false);
    ViewAnimation::setAlpha(view, 0);
    ViewAnimation::fadeIn(view, 500, beneath);
    ViewAnimation::setEnabled(true);
    EXPECT_EQ(ViewAnimation::alpha(view), 1.0);
    EXPECT_EQ(view->graphicsEffect(), nullptr);
    EXPECT_EQ(root.findChild<QWidget*>(QStringLiteral("vq_veil")), nullptr);
}

// The layer starts hidden, fadeTo shows it and fadeOut hides it again at the end. isHidden tells
// the layer's own state, so it can be checked before the parent is shown, when isVisible would
// still be false.
TEST(DimmingLayer, FadesToItsAlphaAndHidesWhenFadedOut)
{
    ViewAnimation::setEnabled(false);
    QWidget parent;
    auto* dim = new DimmingLayer(&parent);
    int clicks = 0;
    QObject::connect(dim, &QAbstractButton::clicked, [&] { ++clicks; });
    EXPECT_TRUE(dim->isHidden());
    dim->setGeometry(0, 0, 100, 100);
    dim->fadeTo(0.8);
    EXPECT_FALSE(dim->isHidden());
    EXPECT_DOUBLE_EQ(dim->dimAlpha(), 0.8);
    parent.show();
    QTest::mouseClick(dim, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    dim->fadeOut();
    EXPECT_TRUE(dim->isHidden());
    ViewAnimation::setEnabled(true);
}

TEST(Orientation, ShapesTurnsAndScaleToFit)
{
    EXPECT_EQ(Orientation::interfaceSize(InterfaceOrientation::LandscapeLeft), QSize(1024, 768));
    EXPECT_EQ(Orientation::interfaceSize(InterfaceOrientation::PortraitUpsideDown), QSize(768, 1024));
    EXPECT_EQ(Orientation::turned(InterfaceOrientation::LandscapeRight), InterfaceOrientation::Portrait);
    EXPECT_EQ(Orientation::turned(InterfaceOrientation::Portrait), InterfaceOrientation::LandscapeRight);
    // The scale is the smaller of the two ratios and at most 1: 768 x 1024 in 1366 x 512 gives
    // min(1.78, 0.5) = 0.5, while a larger room does not enlarge anything.
    struct Case { QSize size, room; double scale; };
    const Case cases[] = {
        {{1024, 768}, {1920, 1050}, 1.0},
        {{768, 1024}, {1920, 1000}, 1000.0 / 1024},
        {{1024, 768}, {800, 600}, 800.0 / 1024},
        {{768, 1024}, {1366, 512}, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Orientation::scaleToFit(c.size, c.room), c.scale);
}

TEST(InterfaceWindow, RotateCommandTurnsTheInterfaceAndRunsTheCallbacks)
{
    InterfaceWindow window;
    QStringList calls;
    window.setWillRotate([&](InterfaceOrientation to) { calls << QStringLiteral("will %1").arg(int(to)); });
    window.setDidRotate([&](InterfaceOrientation from) { calls << QStringLiteral("did %1").arg(int(from)); });
    EXPECT_EQ(window.interfaceWidget()->size(), QSize(1024, 768));
    window.rotateAction()->trigger();
    EXPECT_EQ(window.orientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(window.interfaceWidget()->size(), QSize(768, 1024));
    // The first callback gets the orientation turned to, Portrait (1), and the second the one
    // left, LandscapeRight (3).
    EXPECT_EQ(calls, QStringList({"will 1", "did 3"}));

    // A refused turn changes nothing.
    window.setRotationFilter([](InterfaceOrientation o) { return Orientation::isPortrait(o); });
    // From Portrait the next turn is LandscapeRight, which the filter rejects, so neither callback
    // runs.
    EXPECT_FALSE(window.rotate());
    EXPECT_EQ(window.orientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(calls.size(), 2);
}

TEST(InterfaceWindow, AShownWindowHoldsTheInterfaceBelowItsMenu)
{
    InterfaceWindow window;
    window.show();
    EXPECT_EQ(window.centralWidget()->size(), QSize(1024, 768));
    // The menu's height is added to the window's and not taken from the interface's 768.
    EXPECT_EQ(window.height(), 768 + window.menuBar()->height());
    EXPECT_GT(window.menuBar()->height(), 0);
}

// Only the central widget shrinks. The interface keeps its full size, so its children keep their
// coordinates, and back at scale 1 it is a direct child of the central widget.
TEST(InterfaceWindow, ASmallScreenScalesTheWholeInterfaceDown)
{
    InterfaceWindow window;
    auto* button = new QPushButton(QStringLiteral("x"), window.interfaceWidget());
    button->setGeometry(900, 700, 100, 40);
    window.applyScale(0.5);
    EXPECT_EQ(window.centralWidget()->size(), QSize(512, 384));
    EXPECT_EQ(window.interfaceWidget()->size(), QSize(1024, 768));   // laid out at full size
    window.applyScale(1.0);
    EXPECT_EQ(window.centralWidget()->size(), QSize(1024, 768));
    EXPECT_EQ(window.interfaceWidget()->parentWidget(), window.centralWidget());
}

// The window can be shown and closed again, but the handler runs for the first close only.
TEST(InterfaceWindow, ClosingRunsTheCloseHandlerOnce)
{
    InterfaceWindow window;
    int closes = 0;
    window.setCloseHandler([&] { ++closes; });
    window.show();
    window.close();
    window.show();
    window.close();
    EXPECT_EQ(closes, 1);
}

TEST(KeyboardModel, TextInputFocusPostsShowAndHideWithTheEndFrame)
{
    // The frames are in the coordinates of an upright 768 x 1024 screen. In landscape the
    // keyboard's height therefore runs along x: 768 - 352 = 416 is the left edge and 352 the
    // width. In portrait it runs along y: 1024 - 264 = 760.
    struct Case { bool portrait; int height; QRect frame; };
    const Case cases[] = {
        {false, 352, QRect(416, 0, 352, 1024)},
        {true, 264, QRect(0, 760, 768, 264)},
        {false, 0, QRect(768, 0, 0, 1024)},   // a desktop keyboard takes no room
    };
    KeyboardModel& kb = KeyboardModel::shared();
    kb.install();
    for (const Case& c : cases) {
        QObject context;
        QStringList got;
        QRect frame;
        // The name is copied into the observer because the loop variable ends with its turn; the
        // list and the frame are shared by reference.
        for (const QString& name : {KeyboardModel::kWillShow, KeyboardModel::kDidShow, KeyboardModel::kWillHide})
            NotificationCenter::defaultCenter().addObserver(&context, name, [&got, &frame, name](const Notification& n) {
                got << name;
                frame = n.object.toRect();
            });
        kb.setPortrait(c.portrait);
        kb.setKeyboardHeight(c.height);
        // Declared after the list and the frame, so it is destroyed before them, and a
        // notification posted as it goes still finds them.
        QWidget window;
        auto* edit = new QLineEdit(&window);
        auto* button = new QPushButton(&window);
        button->setFocusPolicy(Qt::StrongFocus);
        window.show();
        // Qt gives a widget the focus only in the active window; without this the line edit would
        // get no focus event and nothing would be posted.
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        ASSERT_EVENTUALLY_EQ(got.size(), 2);
        EXPECT_EQ(got, QStringList({KeyboardModel::kWillShow, KeyboardModel::kDidShow}));
        EXPECT_EQ(frame, c.frame);
        button->setFocus();
        ASSERT_EVENTUALLY_EQ(got.size(), 3);
        EXPECT_EQ(got.last(), KeyboardModel::kWillHide);
    }
    // The model is shared by the whole process, so the height goes back to that of a desktop
    // keyboard.
    kb.setKeyboardHeight(0);
}

// A window switch keeps a text control's editing as it was, except that focus
// coming in with the window on a control that was not editing begins it.
TEST(FocusEditing, FocusBeginsAndEndsEditingAndAWindowSwitchKeepsIt)
{
    using C = FocusEditing::Change;
    struct Step {
        QEvent::Type type;
        Qt::FocusReason reason;
        C change;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The same event can give different results, depending on what came before: focus coming in
    // with the window begins editing as a first step, but changes nothing when editing went on
    // while the window was behind.
    const Case cases[] = {
        {"clicked in and out", {{QEvent::FocusIn, Qt::MouseFocusReason, C::Begins},
                                {QEvent::FocusOut, Qt::MouseFocusReason, C::Ends}}},
        {"the app went behind and came back",
         {{QEvent::FocusIn, Qt::OtherFocusReason, C::Begins},
          {QEvent::FocusOut, Qt::ActiveWindowFocusReason, C::None},
          {QEvent::FocusIn, Qt::ActiveWindowFocusReason, C::None},
          {QEvent::FocusOut, Qt::OtherFocusReason, C::Ends}}},
        {"a menu came and went", {{QEvent::FocusIn, Qt::TabFocusReason, C::Begins},
                                  {QEvent::FocusOut, Qt::PopupFocusReason, C::None},
                                  {QEvent::FocusIn, Qt::PopupFocusReason, C::None}}},
        {"given the focus while the window was behind",
         {{QEvent::FocusIn, Qt::ActiveWindowFocusReason, C::Begins},
          {QEvent::FocusOut, Qt::ActiveWindowFocusReason, C::None},
          {QEvent::FocusIn, Qt::ActiveWindowFocusReason, C::None},
          {QEvent::FocusOut, Qt::MouseFocusReason, C::Ends}}},
        {"the window went behind while not editing", {{QEvent::FocusOut, Qt::ActiveWindowFocusReason, C::None}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new one for each case, since it remembers between events whether the control is being
        // edited.
        FocusEditing editing;
        for (const Step& step : c.steps) {
            QFocusEvent e(step.type, step.reason);
            // The step's index is its distance from the start of the vector, which works because
            // the loop variable is a reference and not a copy.
            EXPECT_EQ(editing.take(&e), step.change) << "step " << (&step - c.steps.data());
        }
    }
    FocusEditing editing;
    // Not a focus event, nor even a real key event: the type has to be looked at before any cast.
    QEvent other(QEvent::KeyPress);
    EXPECT_EQ(editing.take(&other), C::None);
    EXPECT_FALSE(editing.isEditing());
}

// The bar takes its parent's full width, here 768, on construction and already has a text then.
TEST(StatusBarStandIn, SpansTheTopTwentyPoints)
{
    QWidget root;
    root.resize(768, 1024);
    auto* bar = new StatusBarStandIn(&root);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 768, 20));
    EXPECT_FALSE(bar->text().isEmpty());
}
