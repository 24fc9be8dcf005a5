// The keyboard hold of a covering widget (a passcode keypad): which widgets
// lie under it, and that while held nothing under it takes the focus or a
// key, what lies above it still does, and the keyboard goes back on release.

#include "platform/ui/KeyboardHold.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A window: a line under the cover, the cover with a field of its own, and
// an alert stacked above the cover. Each part made in stacking order.
struct Window {
    QWidget top;
    QWidget* page = new QWidget(&top);          // the screen below
    QLineEdit* below = new QLineEdit(page);       // e.g. the quick entry
    QWidget* cover = new QWidget(&top);          // the keypad
    QLineEdit* onCover = new QLineEdit(cover);
    QWidget* alert = new QWidget(&top);          // stacked above the keypad
    QLineEdit* onAlert = new QLineEdit(alert);
    KeyboardHold* hold = new KeyboardHold(cover);

    Window()
    {
        top.resize(300, 200);
        for (QWidget* w : {page, cover, alert})
            w->setGeometry(0, 0, 300, 200);
        cover->setFocusPolicy(Qt::StrongFocus);
        top.show();
        (void)QTest::qWaitForWindowExposed(&top);
        top.activateWindow();
        (void)QTest::qWaitForWindowActive(&top);
    }
};

// Text typed as the keyboard gives it to `w`.
class KeyCatcher : public QObject {
public:
    QString typed;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            typed += static_cast<QKeyEvent*>(e)->text();
        return false;
    }
};

} // namespace

TEST(KeyboardHold, UnderIsWhatTheCoverHidesByStackingOrder)
{
    Window win;
    struct Row {
        const char* name;
        QWidget* w;
        bool under;
    };
    const Row rows[] = {
        {"a widget on the page below", win.below, true},
        {"the page below", win.page, true},
        {"the window the cover lies in", &win.top, true},
        {"the cover itself", win.cover, false},
        {"a widget on the cover", win.onCover, false},
        {"the alert above", win.alert, false},
        {"a widget on the alert", win.onAlert, false},
        {"nothing", nullptr, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(KeyboardHold::isUnder(r.w, win.cover), r.under);
    }
    QWidget elsewhere;
    EXPECT_FALSE(KeyboardHold::isUnder(&elsewhere, win.cover)) << "another window is not held";
}

TEST(KeyboardHold, WhileHeldOnlyTheCoverAndWhatIsAboveItTakeTheKeyboard)
{
    Window win;
    win.below->setFocus();
    ASSERT_TRUE(win.below->hasFocus());
    KeyCatcher onCover;
    win.cover->installEventFilter(&onCover);

    // Held as the keypad does when it shows: it takes the keyboard.
    win.hold->setHeld(true);
    win.cover->setFocus();
    // Focus given to the page below goes back to the cover.
    win.below->setFocus();
    EXPECT_FALSE(win.below->hasFocus());
    // Keys sent to the page below are the cover's.
    QTest::keyClicks(win.below, QStringLiteral("12"));
    EXPECT_TRUE(win.below->text().isEmpty());
    EXPECT_EQ(onCover.typed, QStringLiteral("12"));
    // The cover's own field and the alert above it type as usual.
    QTest::keyClicks(win.onCover, QStringLiteral("ab"));
    EXPECT_EQ(win.onCover->text(), QStringLiteral("ab"));
    win.onAlert->setFocus();
    EXPECT_TRUE(win.onAlert->hasFocus());
    QTest::keyClicks(win.onAlert, QStringLiteral("ok"));
    EXPECT_EQ(win.onAlert->text(), QStringLiteral("ok"));

    // Let go, with the cover keeping the keyboard: it goes back to the line
    // that had it before the hold, which then types again.
    win.cover->setFocus();
    win.hold->setHeld(false);
    EXPECT_TRUE(win.below->hasFocus());
    QTest::keyClicks(win.below, QStringLiteral("x"));
    EXPECT_EQ(win.below->text(), QStringLiteral("x"));
}
