/*
 * Drives the drawing dialog the way a user would: tool taps, pen choices, strokes, then Done or
 * Cancel. Each test makes a dialog through the fixture, draws on its canvas view, and reads the
 * outcome from the recorded answer, the stored pen settings, the scripted alerts and the files in
 * the drawing folder. Done stores the pens and writes a file only when the canvas holds a change,
 * while Cancel leaves both settings and files alone. The fixture fixes the clock, since a new
 * drawing takes its file name from the time.
 */
#include "editor/drawing/CanvasView.h"
#include "editor/drawing/DrawDlg.h"
#include "editor/drawing/DrawDlgLayout.h"
#include "editor/drawing/PenStyleView.h"

#include "platform/core/Clock.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/popover/Popover.h"
#include "platform/ui/Alerts.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QVariantAnimation>

namespace {

// The value -99 stands for no answer yet. The dialog's answers in these tests use code 0 or 1, and
// an index of -1 is a real value for a new drawing.
struct Answer { int code = -99; QString name; int idx = -99; };

// The home is the first member, so it is set up before the window and the settings and goes away
// after them.
struct DrawDlgTest : ::testing::Test {
    TempHome home;
    ScriptedAlerts alerts;
    QWidget window;
    void SetUp() override {
        UserDefaults::standard().open();
        Clock::setFixed(1700000100);
        window.resize(1024, 1004);
    }
    // The fixed time is global and would otherwise carry over into later tests.
    void TearDown() override { Clock::reset(); }

    // The window is the dialog's parent, but the returned pointer owns the dialog. It must be
    // destroyed before the window, which holds here because the tests keep it as a local; a
    // deleted dialog takes itself off its parent's list.
    std::unique_ptr<DrawDlg> make(const QString& pre = {}, const QString& over = {}, bool overlay = false,
                                  int idx = -1) {
        auto d = std::make_unique<DrawDlg>(pre, over, overlay, idx, &window);
        d->setGeometry(0, 0, 768, 1004);
        QObject::connect(d.get(), &DrawDlg::answered, d.get(), [this](int c, const QString& n, int i) {
            answer = {c, n, i};
        });
        return d;
    }
    // Odd steps lie 40 points lower. With n = 10 and step 20 from (100, 100), the stroke swings
    // between y = 100 and y = 140 and ends at (300, 100).
    static void drawZigzag(CanvasView* c, QPointF from, int n, qreal step) {
        c->beginStroke(from);
        for (int i = 1; i <= n; ++i) c->moveStroke(from + QPointF(i * step, (i % 2) * 40));
        c->endStroke(from + QPointF(n * step, 0));
    }
    Answer answer;
};

} // namespace

TEST_F(DrawDlgTest, FirstRunPensAndToolTaps) {
    auto d = make();
    EXPECT_EQ(d->pens().penSizeIdx, 1);
    EXPECT_EQ(d->pens().highPenColorIdx, 7);
    EXPECT_TRUE(d->button(DrawDlgLayout::Pen)->isChecked());
    d->OnHighPen();                                 // first tap selects
    EXPECT_EQ(d->canvas()->tool(), 2);
    EXPECT_FALSE(d->popover());
    d->OnHighPen();                                 // second opens the chooser
    ASSERT_TRUE(d->popover());
    // The chooser is still open from the highlighter. Tapping the eraser twice must leave it
    // selected, with the pen button released.
    d->OnEraser();
    d->OnEraser();
    EXPECT_EQ(d->canvas()->tool(), 0);
    EXPECT_TRUE(d->button(DrawDlgLayout::Eraser)->isChecked());
    EXPECT_FALSE(d->button(DrawDlgLayout::Pen)->isChecked());
}

TEST_F(DrawDlgTest, ChooserKeepsOtherFieldAndCancelKeepsStoredPen) {
    // Settings count from one and the dialog's indexes from zero, so a stored 3 is read as index 2
    // and a stored 12 as index 11.
    UserDefaults::standard().setInteger("OPT_PENSIZE", 3);
    UserDefaults::standard().setInteger("OPT_PENCOLOR", 12);
    auto d = make();
    EXPECT_EQ(d->pens().penSizeIdx, 2);
    // The arguments are the tool, the size index and the colour index, where -1 means that field
    // was not chosen and keeps its value.
    d->Response_PenMenuCtrl(1, 4, -1);
    EXPECT_EQ(d->pens().penSizeIdx, 4);
    EXPECT_EQ(d->pens().penColorIdx, 11);
    d->Response_PenMenuCtrl(1, -1, 3);
    EXPECT_EQ(d->pens().penSizeIdx, 4);
    drawZigzag(d->canvas(), {100, 100}, 10, 20);
    d->OnUserCancel();
    EXPECT_EQ(answer.code, 0);
    // Index 4 would have been stored as 5; the old 3 shows that the cancel wrote nothing.
    EXPECT_EQ(UserDefaults::standard().integerForKey("OPT_PENSIZE"), 3);
    EXPECT_TRUE(QDir(DrawingFiles::drawFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(DrawDlgTest, DoneWithoutChangeAnswersZeroButStoresPens) {
    auto d = make();
    EXPECT_TRUE(d->OnClose());
    EXPECT_EQ(answer.code, 0);
    // The first-run indexes 1 and 7 are written as 2 and 8, although there was no drawing to save.
    EXPECT_EQ(UserDefaults::standard().integerForKey("OPT_PENSIZE"), 2);
    EXPECT_EQ(UserDefaults::standard().integerForKey("OPT_HIGHPENCOLOR"), 8);
}

TEST_F(DrawDlgTest, DoneSavesNewDrawingAndUndoneToEmptyAnswersZero) {
    auto d = make();
    drawZigzag(d->canvas(), {100, 100}, 10, 20);
    ASSERT_TRUE(d->OnClose());
    EXPECT_EQ(answer.code, 1);
    EXPECT_EQ(answer.name, "draw_1700000100.jpg");
    EXPECT_EQ(answer.idx, -1);

    // The answer is shared by the fixture, so this second dialog replaces code 1 and the file name
    // left by the first.
    auto e = make();
    drawZigzag(e->canvas(), {100, 100}, 10, 20);
    e->OnUndo();
    ASSERT_TRUE(e->OnClose());
    EXPECT_EQ(answer.code, 0);
    EXPECT_TRUE(answer.name.isEmpty());
}

TEST_F(DrawDlgTest, FailedSaveKeepsDialogOpen) {
    auto d = make();
    // The folder's parent is made a plain file below, so the folder cannot be created and the save
    // must fail.
    d->canvas()->setFolder(home.file("blocker/draw"));
    QFile f(home.file("blocker"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    drawZigzag(d->canvas(), {100, 100}, 10, 20);
    EXPECT_FALSE(d->OnClose());
    EXPECT_EQ(answer.code, -99);        // no answer at all
    EXPECT_EQ(alerts.count(), 1);
    // The stroke can still be undone, so the user has lost no work and may try again.
    EXPECT_TRUE(d->canvas()->model().canUndo());
}

TEST_F(DrawDlgTest, ClearSheetAndEditedUnderlayUnchangedOnCancel) {
    const QString path = DrawingFiles::drawFolder() + "/draw_7.jpg";
    QDir().mkpath(DrawingFiles::drawFolder());
    QImage pic(400, 300, QImage::Format_RGB32);
    pic.fill(Qt::yellow);
    ASSERT_TRUE(pic.save(path));
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The bytes are kept rather than the pixels, so that even writing the same picture again would
    // be noticed.
    const QByteArray before = in.readAll();
    in.close();
    auto d = make(path, {}, false, 2);
    d->OnClear();
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().buttons.at(0), "Clear Page");
    // Picks the button by its position, here the first one. The canvas counts as changed once the
    // question has been answered.
    alerts.answer(0);
    EXPECT_TRUE(d->canvas()->isChange());
    d->OnUserCancel();
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.readAll(), before);
}

TEST_F(DrawDlgTest, ScreenshotsBothOrientationsAndChooser) {
    const QString out = testOutputDir("drawing");
    auto d = make();
    window.show();
    d->show();
    d->canvas()->setShapeBackground(3);
    d->Response_PenMenuCtrl(1, 3, 12);
    drawZigzag(d->canvas(), {120, 200}, 25, 20);
    // The pen was the selected tool, so this tap only switches to the highlighter and the next
    // zigzag is drawn with it.
    d->OnHighPen();
    drawZigzag(d->canvas(), {120, 500}, 25, 20);
    d->grab().save(out + "/drawdlg-portrait.png");
    EXPECT_TRUE(d->button(DrawDlgLayout::Undo)->isEnabled());
    EXPECT_FALSE(d->button(DrawDlgLayout::Redo)->isEnabled());
    // The bar is 7 high and its lower edge rests at 29, hence the top of 29 - 7.
    EXPECT_EQ(d->penBarRect(), QRect(348, 29 - 7, 14, 7));

    window.resize(1024, 748);
    d->setGeometry(0, 0, 1024, 748);
    d->rotateScreen(false);
    // The button fills the bottom right corner: 952 + 72 = 1024 and 706 + 42 = 748.
    EXPECT_EQ(d->button(DrawDlgLayout::Done)->geometry(), QRect(952, 706, 72, 42));
    d->grab().save(out + "/drawdlg-landscape.png");

    d->OnHighPen();   // already selected: opens the chooser
    ASSERT_TRUE(d->popover());
    window.grab().save(out + "/drawdlg-penchooser.png");
    auto* view = qobject_cast<PenStyleView*>(d->popover()->content());
    ASSERT_TRUE(view);
    view->tapAt(PenStyleView::colorButtonRect(13).center());
    // The highlighter is the selected tool, so the chosen colour goes to its index and not to the
    // pen's.
    EXPECT_EQ(d->pens().highPenColorIdx, 13);
    QCoreApplication::processEvents();
    ASSERT_TRUE(d->popover());   // fading, not gone yet
    // The animation is moved by hand, so the half-faded chooser can be caught without waiting for
    // real time.
    view->fadeAnimation()->setCurrentTime(PenStyleView::kFadeMs / 4);
    window.grab().save(out + "/drawdlg-penchooser-fading.png");
    view->fadeAnimation()->setCurrentTime(PenStyleView::kFadeMs);
    // Pending events are run first, so that a close queued by the end of the fade has taken place
    // before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(d->popover());
}
