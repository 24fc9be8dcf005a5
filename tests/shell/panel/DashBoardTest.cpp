#include "PanelTestSupport.h"

#include "shell/dashboard/DashBoard.h"
#include "shell/dashboard/DashboardRules.h"
#include "tests/support/placeholders/QuickPadStandIns.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"

#include <QPlainTextEdit>

namespace {

struct FakeDraw : QuickDrawPad {
    QWidget w;
    // Points to a counter in the test fixture, so the count can still be read when the pad is
    // gone.
    int* closes;
    explicit FakeDraw(int* c) : closes(c) {}
    QWidget* view() override { return &w; }
    void setDelegate(QuickPadDelegate*) override {}
    void OnClose() override { ++*closes; }
};

struct FakeText : QuickTextPad {
    QWidget w;
    // Must stay declared after w, its parent: members go in reverse order, so inner is destroyed
    // first and w does not try to delete it.
    QWidget inner{&w};
    int* closes;
    explicit FakeText(int* c) : closes(c) {}
    QWidget* view() override { return &w; }
    void setDelegate(QuickPadDelegate*) override {}
    // Answers at once with the value of saves, so a test can read the outcome right after the tap.
    // The callback may be empty.
    void OnClose(std::function<void(bool)> closed) override
    {
        ++*closes;
        if (closed)
            closed(saves);
    }
    QWidget* textView() override { return &inner; }
    bool saves = true;
};

class DashBoardTest : public PanelTest {
protected:
    // The lambdas hold the fixture's this, so every pad made here counts into the same two
    // members.
    QuickPadFactory fakes()
    {
        return {[this] { return std::make_unique<FakeDraw>(&drawCloses); },
                [this] { return std::make_unique<FakeText>(&textCloses); }};
    }
    int drawCloses = 0;
    int textCloses = 0;
    RecordingDelegate rec;
};

TEST(DashboardRules, FramesWithAndWithoutKeyboard)
{
    const auto p = DashboardRules::frames(true);
    EXPECT_EQ(p.dashboard, QRect(0, 0, 768, 1024));
    EXPECT_EQ(p.textPad, QRect(154, 40, 460, 460));
    EXPECT_EQ(p.drawPad, QRect(154, 510, 460, 460));
    const auto l = DashboardRules::frames(false);
    EXPECT_EQ(l.textPad, QRect(58, 160, 460, 460));
    EXPECT_EQ(l.drawPad, QRect(534, 160, 460, 460));
    struct Case {
        int keyboard;
        QRect pad, text;
    };
    // A taller keyboard lifts the pad and pushes the text down inside it by the same amount. From
    // 352 to 400, 48 more, the pad goes from -29 to -77 and the text from 37 to 85 and loses 48 in
    // height. Its top stays at -29 + 37 = -77 + 85 = 8 on screen.
    const Case cases[] = {
        {0, QRect(58, 160, 460, 460), QRect(23, 23, 414, 374)},
        {352, QRect(58, -29, 460, 460), QRect(23, 37, 414, 359)},     // pad above the top, text below it
        {400, QRect(58, -77, 460, 460), QRect(23, 85, 414, 311)},
    };
    for (const Case& c : cases) {
        const auto f = DashboardRules::landscapeTextPad(c.keyboard, 7.0);
        EXPECT_EQ(f.pad, c.pad) << c.keyboard;
        EXPECT_EQ(f.textView, c.text) << c.keyboard;
        if (c.keyboard > 0) {
            EXPECT_GE(f.pad.y() + f.textView.y(), 0);   // the text stays on screen
        }
    }
}

TEST_F(DashBoardTest, ClosingRulesAndSaving)
{
    DashBoard d(fakes(), InterfaceOrientation::LandscapeRight);
    d.setDelegate(&rec);
    d.touchesEnded(QPoint(10, 10), 2);                 // two fingers: nothing
    d.touchesEnded(QPoint(100, 200), 1);               // on the text pad: nothing
    d.touchesEnded(QPoint(600, 200), 1);               // on the drawing pad: nothing
    EXPECT_TRUE(rec.dashboard.isEmpty());
    // (10, 10) lies outside both pads, whose landscape frames start at (58, 160) and (534, 160).
    d.touchesEnded(QPoint(10, 10), 1);
    EXPECT_EQ(rec.dashboard, (QList<QPair<int, int>>{{0, 0}}));
    EXPECT_EQ(drawCloses, 1);
    EXPECT_EQ(textCloses, 1);
    d.Response_QuickTextView(0, 0);
    d.Response_QuickDrawView(0, 0);
    d.Response_QuickDrawView(1, 0);
    // Three replies from the pads add only two reports, so one of them is not passed on.
    EXPECT_EQ(rec.dashboard.size(), 3);
    EXPECT_EQ(rec.dashboard[1], qMakePair(1, 0));
}

// The overlay goes only once the text pad's text is stored: a refused save
// keeps it open (the pad keeps the text and says why); the next tap tries again.
TEST_F(DashBoardTest, ARefusedTextSaveKeepsTheDashboardOpen)
{
    DashBoard d(fakes(), InterfaceOrientation::LandscapeRight);
    d.setDelegate(&rec);
    // The dashboard holds the pad by its interface; the cast reaches the saves switch of the fake.
    auto* text = dynamic_cast<FakeText*>(d.textPad());
    ASSERT_TRUE(text);
    text->saves = false;
    d.touchesEnded(QPoint(10, 10), 1);
    EXPECT_EQ(textCloses, 1);
    EXPECT_TRUE(rec.dashboard.isEmpty());
    text->saves = true;
    d.touchesEnded(QPoint(10, 10), 1);
    // The second tap asks the pad to save again; the refusal before it left nothing behind that
    // blocks the close.
    EXPECT_EQ(textCloses, 2);
    EXPECT_EQ(rec.dashboard, (QList<QPair<int, int>>{{0, 0}}));
}

TEST_F(DashBoardTest, KeyboardMovesTheTextPadOnlyInLandscape)
{
    // Set before showKeyboard(), which has no height argument and places the pad by this global.
    gKeyboardHeight = 352;
    DashBoard d(fakes(), InterfaceOrientation::LandscapeRight);
    d.showKeyboard(true);
    EXPECT_EQ(d.textPad()->view()->geometry(), QRect(58, -29, 460, 460));
    EXPECT_EQ(d.textPad()->textView()->geometry(), QRect(23, 37, 414, 359));
    d.showKeyboard(false);
    EXPECT_EQ(d.textPad()->view()->geometry(), QRect(58, 160, 460, 460));
    d.rotateScreen(InterfaceOrientation::Portrait);
    d.showKeyboard(true);
    // In portrait the pads keep their normal frames, even though the height is still 352.
    EXPECT_EQ(d.textPad()->view()->geometry(), QRect(154, 40, 460, 460));
    EXPECT_EQ(d.drawPad()->view()->geometry(), QRect(154, 510, 460, 460));
    gKeyboardHeight = 0;
}

TEST_F(DashBoardTest, StandInTextPadKeepsTheMemo)
{
    {
        DashBoard d(quickPadStandIns());
        d.setDelegate(&rec);
        auto* pad = dynamic_cast<QuickTextPadStandIn*>(d.textPad());
        ASSERT_TRUE(pad);
        pad->editor()->setPlainText(QStringLiteral("Buy milk"));
        // Closing stores the memo. The block then destroys this dashboard, so the text found below
        // can only come from the store.
        d.OnClose();
    }
    EXPECT_EQ(gDBAccess->getMemoTextByIdx(0), "Buy milk");
    DashBoard again(quickPadStandIns());
    EXPECT_EQ(static_cast<QuickTextPadStandIn*>(again.textPad())->editor()->toPlainText(), "Buy milk");
}

// Writes pictures for a person to look at and checks nothing: scripts/pictures runs it.
TEST_F(DashBoardTest, DISABLED_PNG_Pictures)
{
    // The DISABLED_ prefix makes GoogleTest skip this test unless disabled tests are asked for.
    for (auto o : {InterfaceOrientation::LandscapeRight, InterfaceOrientation::Portrait}) {
        QWidget screen;
        screen.resize(Orientation::interfaceSize(o));
        screen.setStyleSheet(QStringLiteral("background: #5a4e44;"));
        auto* d = new DashBoard(quickPadStandIns(), o, &screen);
        screen.show();
        settle();
        screen.grab().save(testOutputDir(QStringLiteral("shell")) + "/dashboard_" +
                           (Orientation::isPortrait(o) ? "portrait" : "landscape") + ".png");
        // Only landscape gets a keyboard picture, since the pad does not move in portrait.
        if (!Orientation::isPortrait(o)) {
            gKeyboardHeight = 352;
            d->showKeyboard(true);
            screen.grab().save(testOutputDir(QStringLiteral("shell")) + "/dashboard_keyboard.png");
            gKeyboardHeight = 0;
        }
    }
}

} // namespace
