#include "platform/popover/NavController.h"

#include "TempHome.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A picker screen: keeps its choice for the screen below to read.
class Picker : public NavScreen {
public:
    int idx = -1;
};

NavScreen* screen(const QString& title, const QSize& size = QSize(320, 300))
{
    auto* s = new NavScreen;
    s->setTitle(title);
    s->setContentSize(size);
    return s;
}

bool settle(NavController& nav)
{
    for (int i = 0; i < 200 && nav.isAnimating(); ++i)
        QTest::qWait(10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !nav.isAnimating();
}

} // namespace

TEST(NavController, PopRunsTheShownAgainHookWhileThePickerStillExists)
{
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated);
        NavScreen* root = screen("Options");
        NavController nav(root);
        nav.resize(nav.preferredSize());
        nav.show();
        auto* picker = new Picker;
        picker->setTitle("Pick");
        picker->setContentSize(QSize(320, 200));
        int read = -2;
        int shown = 0;
        QObject::connect(root, &NavScreen::shownAgain, root, [&] {
            ++shown;
            read = picker->idx;   // still alive during the signal
        });
        QList<QSize> sizes;
        QObject::connect(&nav, &NavController::preferredSizeChanged, &nav, [&](QSize s) { sizes << s; });
        nav.push(picker, animated);
        EXPECT_EQ(nav.depth(), 2);
        EXPECT_EQ(nav.top(), picker);
        EXPECT_EQ(picker->navController(), &nav);
        EXPECT_EQ(nav.barTitle(), "Pick");
        EXPECT_EQ(nav.isAnimating(), animated);
        ASSERT_TRUE(settle(nav));
        picker->idx = 3;
        QPointer<Picker> guard(picker);
        EXPECT_TRUE(nav.pop(animated));
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(read, 3);
        EXPECT_EQ(nav.depth(), 1);
        EXPECT_EQ(nav.barTitle(), "Options");
        ASSERT_TRUE(settle(nav));
        EXPECT_TRUE(guard.isNull());
        EXPECT_FALSE(nav.pop(animated));   // the root stays
        EXPECT_EQ(sizes, (QList<QSize>{QSize(320, 244), QSize(320, 344)}));
    }
}

TEST(NavController, BarItemsRunTheirActionsAndAScreenAboveTheRootGetsABackItem)
{
    NavScreen* root = screen("Root");
    int cancelled = 0, done = 0;
    root->setLeftItem(BarItem::cancel([&] { ++cancelled; }));
    root->setRightItem(BarItem::done([&] { ++done; }));
    NavController nav(root);
    nav.resize(320, 344);
    nav.show();
    ASSERT_NE(nav.leftButton(), nullptr);
    EXPECT_EQ(nav.leftButton()->text(), "Cancel");
    nav.leftButton()->click();
    nav.rightButton()->click();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(done, 1);

    nav.push(screen("Second"), false);
    EXPECT_EQ(nav.rightButton(), nullptr);
    ASSERT_NE(nav.leftButton(), nullptr);
    EXPECT_TRUE(nav.leftButton()->text().contains("Root"));
    nav.leftButton()->click();
    settle(nav);
    EXPECT_EQ(nav.depth(), 1);

    root->setRightItemEnabled(false);
    EXPECT_FALSE(nav.rightButton()->isEnabled());
    EXPECT_EQ(nav.top()->geometry(), QRect(0, 0, 320, 300));
    EXPECT_EQ(nav.screenRect(), QRect(0, 44, 320, 300));
}

TEST(NavController, AModalPopoverRefusesATapOutside)
{
    for (bool modal : {true, false}) {
        SCOPED_TRACE(modal);
        QWidget window;
        window.resize(1024, 768);
        window.show();
        NavScreen* root = screen("Options");
        root->setModalInPopover(modal);
        auto* nav = new NavController(root);
        Popover* popover = presentInPopover(nav, &window, QRect(500, 100, 30, 30));
        QPointer<Popover> guard(popover);
        EXPECT_EQ(popover->contentSize(), QSize(320, 344));
        nav->push(screen("Deeper", QSize(320, 400)), false);
        EXPECT_EQ(popover->contentSize(), QSize(320, 444));
        QTest::mouseClick(popover, Qt::LeftButton, {}, QPoint(10, 700));
        QTest::keyClick(popover, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(guard.isNull(), !modal);
        if (guard) {
            QLabel* body = new QLabel("Modal screen: a tap outside leaves it open", nav->top());
            body->move(20, 20);
            body->show();
            const QString path = testOutputDir("kit") + "/nav_popover.png";
            EXPECT_TRUE(window.grab(popover->panelRect().adjusted(-4, -16, 4, 8)).save(path));
            popover->dismiss();
        }
    }
}

// A screen whose work must not be left turns its back off: the back item is
// drawn disabled, and neither a press on it, nor Escape, nor a tap outside
// the popover leaves the screen. Turned on again, each leaves as usual.
TEST(NavController, AScreenWithItsBackOffCannotBeLeft)
{
    QWidget window;
    window.resize(1024, 768);
    window.show();
    auto* nav = new NavController(screen("Settings"));
    Popover* popover = presentInPopover(nav, &window, QRect(500, 100, 30, 30));
    QPointer<Popover> guard(popover);
    NavScreen* busy = screen("Busy");
    nav->push(busy, false);
    busy->setBackEnabled(false);
    ASSERT_NE(nav->leftButton(), nullptr);
    EXPECT_FALSE(nav->leftButton()->isEnabled());
    QAbstractButton* back = nav->leftButton();
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, back->mapTo(&window, back->rect().center()));
    QTest::keyClick(popover, Qt::Key_Escape);
    EXPECT_TRUE(nav->handleEscape()) << "taken, so that the holder does not close the stack";
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 700));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(guard.isNull());
    EXPECT_EQ(nav->depth(), 2);
    EXPECT_EQ(nav->top(), busy);

    busy->setBackEnabled(true);
    EXPECT_TRUE(nav->leftButton()->isEnabled());
    QTest::keyClick(popover, Qt::Key_Escape);
    settle(*nav);
    EXPECT_EQ(nav->depth(), 1);
    popover->dismiss();
}

// Return is the confirming item: Done or Save, only while enabled; other
// items (Cancel, Add) leave the key to whoever holds the stack.
TEST(NavController, ReturnConfirmsTheTopScreensDoneOrSave)
{
    struct Case {
        const char* name;
        BarItem::Kind left, right;
        bool enabled;
        int confirmed;   // actions run by Return
        bool taken;      // the stack answered the key
    };
    const Case cases[] = {
        {"done", BarItem::Kind::Cancel, BarItem::Kind::Done, true, 1, true},
        {"save", BarItem::Kind::Cancel, BarItem::Kind::Save, true, 1, true},
        {"done on the left", BarItem::Kind::Done, BarItem::Kind::None, true, 1, true},
        {"disabled done", BarItem::Kind::Cancel, BarItem::Kind::Done, false, 0, false},
        {"cancel only", BarItem::Kind::Cancel, BarItem::Kind::None, true, 0, false},
        {"add", BarItem::Kind::None, BarItem::Kind::Add, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int confirmed = 0;
        int other = 0;
        auto item = [&](BarItem::Kind kind) {
            BarItem b;
            b.kind = kind;
            if (kind == BarItem::Kind::Done || kind == BarItem::Kind::Save)
                b.action = [&confirmed] { ++confirmed; };
            else if (kind != BarItem::Kind::None)
                b.action = [&other] { ++other; };
            return b;
        };
        NavScreen* root = screen("Options");
        root->setLeftItem(item(c.left));
        root->setRightItem(item(c.right));
        if (!c.enabled)
            root->setRightItemEnabled(false);
        NavController nav(root);
        nav.resize(nav.preferredSize());
        nav.show();
        EXPECT_EQ(nav.handleReturn(), c.taken);
        EXPECT_EQ(confirmed, c.confirmed);
        // By the key, as the focused stack gets it.
        QTest::keyClick(&nav, Qt::Key_Return);
        QTest::keyClick(&nav, Qt::Key_Enter);
        EXPECT_EQ(confirmed, 3 * c.confirmed);
        EXPECT_EQ(other, 0);
    }
}

// In a popover, Return that the focused widget left unhandled reaches the
// stack's Done as Escape reaches its Cancel.
TEST(NavController, ReturnInAPopoverConfirmsItsDone)
{
    QWidget window;
    window.resize(1024, 768);
    window.show();
    int done = 0;
    NavScreen* root = screen("Options");
    root->setRightItem(BarItem::done([&done] { ++done; }));
    auto* nav = new NavController(root);
    Popover* popover = presentInPopover(nav, &window, QRect(500, 100, 30, 30));
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(done, 1);
    QTest::keyClick(popover, Qt::Key_Enter);
    EXPECT_EQ(done, 2);
    popover->dismiss();
}

// Escape keeps nothing: it is the screen's Cancel, else its back item, else a
// Done that only closes. A Done or Save that keeps the screen's choice (a
// folder ticked, a date set) never runs by Escape: the stack leaves the key,
// and its popover then closes as by a tap outside, the choice dropped.
TEST(NavController, EscapeIsCancelOrBackNeverADoneThatKeeps)
{
    enum Ran { Nothing, Cancelled, Kept, Closed, Popped };
    struct Case {
        const char* name;
        BarItem left, right;
        bool pushed;     // the screen is above the root
        Ran ran;
        bool taken;      // the stack answered the key
    };
    Ran ran = Nothing;
    const BarItem cancel = BarItem::cancel([&ran] { ran = Cancelled; });
    const BarItem done = BarItem::done([&ran] { ran = Kept; });
    const BarItem save = BarItem::save([&ran] { ran = Kept; });
    const BarItem closing = BarItem::closingDone([&ran] { ran = Closed; });
    const BarItem add = BarItem::add([&ran] { ran = Kept; });
    const Case cases[] = {
        {"cancel and done", cancel, done, false, Cancelled, true},
        {"done on the left, add on the right (a folder chooser)", done, add, false, Nothing, false},
        {"done alone (a date)", {}, done, false, Nothing, false},
        {"save alone", {}, save, false, Nothing, false},
        {"a done that only closes (settings)", {}, closing, false, Closed, true},
        {"a done that only closes, on the left", closing, add, false, Closed, true},
        {"cancel on the right (sign-in)", {}, cancel, false, Cancelled, true},
        {"a pushed screen with done goes back", {}, done, true, Popped, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ran = Nothing;
        NavScreen* root = screen("Root");
        NavScreen* top = root;
        NavController nav(root);
        if (c.pushed) {
            top = screen("Pushed");
            nav.push(top, false);
        }
        top->setLeftItem(c.left);
        top->setRightItem(c.right);
        const int depth = nav.depth();
        EXPECT_EQ(nav.handleEscape(), c.taken);
        settle(nav);
        if (c.ran == Popped) {
            EXPECT_EQ(nav.depth(), depth - 1);
            EXPECT_EQ(ran, Nothing);
        } else {
            EXPECT_EQ(nav.depth(), depth);
            EXPECT_EQ(ran, c.ran);
        }
    }
}

// The list's folder chooser in its popover: a folder ticked, then Escape
// closes the popover as a tap outside does, and its Done never runs.
TEST(NavController, EscapeInAPopoverWithAKeepingDoneClosesItUnkept)
{
    QWidget window;
    window.resize(1024, 768);
    window.show();
    int kept = 0;
    NavScreen* root = screen("Choose Folder");
    root->setLeftItem(BarItem::done([&kept] { ++kept; }));
    auto* nav = new NavController(root);
    QPointer<Popover> popover = presentInPopover(nav, &window, QRect(500, 100, 30, 30));
    QTest::keyClick(&window, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(kept, 0);
    EXPECT_TRUE(popover.isNull() || !popover->isVisible());
}

// The bar of a 320-point popover: the back item and Done keep their whole
// texts and the title is shown whole while they all fit; a title too long for
// any room is cut short, the items then held to a third of the bar each.
TEST(NavController, TheBarShowsWholeTextsWhenTheyFit)
{
    struct Case {
        const char* below;
        const char* title;
        bool whole;
    };
    const Case cases[] = {
        {"Edit Folders", "Edit folders", true},
        {"Options", "Pick", true},
        {"Edit Folders", "A title far too long for the bar of a popover", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        NavController nav(screen(c.below));
        NavScreen* top = screen(c.title);
        top->setRightItem(BarItem::done({}));
        nav.push(top, false);
        nav.resize(320, nav.preferredSize().height());
        nav.show();
        ASSERT_TRUE(settle(nav));
        QLabel* title = nav.findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(title);
        QAbstractButton* back = nav.leftButton();
        QAbstractButton* done = nav.rightButton();
        ASSERT_TRUE(back && done);
        EXPECT_FALSE(back->geometry().intersects(done->geometry()));
        EXPECT_FALSE(title->geometry().intersects(back->geometry()));
        EXPECT_FALSE(title->geometry().intersects(done->geometry()));
        EXPECT_LE(QFontMetricsF(title->font()).horizontalAdvance(title->text()), title->width());
        if (c.whole) {
            EXPECT_EQ(title->text(), c.title) << "not cut short when it fits";
            EXPECT_GE(back->width(), back->sizeHint().width()) << "the back item's text is whole";
            EXPECT_GE(done->width(), done->sizeHint().width());
        } else {
            EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
            EXPECT_LE(back->width(), 320 / 3);
        }
    }
}
