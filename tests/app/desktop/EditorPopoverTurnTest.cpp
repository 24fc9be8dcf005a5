// The editor's popovers when the window turns (View > Rotate): each keeps
// pointing at what opened it, at its new place, instead of staying where it
// was before the turn.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/info/TodoInfo.h"
#include "editor/screen/TextEditor.h"
#include "platform/popover/Popover.h"
#include "shell/main/MainView.h"
#include "toolkit/controls/DrawnButton.h"

#include <QTest>
#include <QWindow>

#include <functional>

namespace {

// Opens popovers from the editor's controls and from the panel of typed notes, turns the window
// while they are up, and compares each popover's anchor with where its opener now lies. Both tests
// run the same cycle: start in landscape, tap, keep the popover's pointer, turn, compare, then
// close with Escape. Anchors are compared in window coordinates, so widget rectangles go through
// inWindow first.
class EditorPopoverTurn : public AppFixture {
protected:
    QWidget* top() const { return window()->window(); }
    // The point is in the control's own coordinates, and (-1, -1) stands for its centre. The click
    // goes to the window at the mapped position, so Qt's own delivery picks the widget that
    // receives it.
    void tap(QWidget* control, QPoint at = QPoint(-1, -1))
    {
        ASSERT_TRUE(control && control->isVisible());
        if (at == QPoint(-1, -1))
            at = control->rect().center();
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, control->mapTo(top(), at));
        QCoreApplication::processEvents();
    }
    // Only the corner is mapped and the size is kept: a 40x30 control placed at (300, 10) gives
    // (300, 10, 40x30).
    static QRect inWindow(QWidget* w, const QRect& r) { return QRect(w->mapTo(w->window(), r.topLeft()), r.size()); }
};

} // namespace

TEST_F(EditorPopoverTurn, EachPopoverFollowsItsButtonWhenTheWindowTurns)
{
    struct Case {
        const char* name;
        std::function<QWidget*(TextEditor*)> control;
    };
    const Case cases[] = {
        {"date", [](TextEditor* e) -> QWidget* { return e->dateButton(); }},
        {"folder", [](TextEditor* e) -> QWidget* { return e->folderButton(); }},
        {"settings", [](TextEditor* e) -> QWidget* { return e->button(QStringLiteral("settings")); }},
        {"attach", [](TextEditor* e) -> QWidget* { return e->button(QStringLiteral("attach")); }},
    };
    Data_Note note = typedItem(0, QStringLiteral("Turning"));
    ASSERT_TRUE(openStored(note, QStringLiteral("Turning\nthe page")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(turnTo(InterfaceOrientation::LandscapeRight));
        // Looked up after the turn to landscape, so the tap uses the control as it is laid out
        // now.
        QWidget* control = c.control(editor());
        tap(control);
        Popover* pop = nullptr;
        ASSERT_EVENTUALLY((pop = shownPopover()) != nullptr);
        expectPointsAt(pop, inWindow(control, control->rect()));
        // The case begins in landscape, so both steps are real turns: away, then back.
        for (InterfaceOrientation o : {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeRight}) {
            const bool portrait = o == InterfaceOrientation::Portrait;
            SCOPED_TRACE(portrait ? "turned to portrait" : "turned back");
            ASSERT_TRUE(turnTo(o));
            QCoreApplication::processEvents();
            // The same pointer is required: a popover closed and opened again by the turn would
            // fail here.
            ASSERT_EQ(shownPopover(), pop);
            // The expected rectangle is worked out afresh after each turn, so an anchor left at
            // the old place does not match.
            EXPECT_EQ(pop->anchorRect(), inWindow(control, control->rect()));
            expectPointsAt(pop, inWindow(control, control->rect()));
            if (std::string(c.name) == "date")
                shot(portrait ? QStringLiteral("popover-date-turned-portrait")
                              : QStringLiteral("popover-date-turned-landscape"));
        }
        pressEscape();
        // The next case takes whatever shownPopover() returns, so this one has to be gone first.
        ASSERT_EVENTUALLY(shownPopover() == nullptr);
    }
}

// The options of a diary entry and of an anniversary point at their panel
// from inside the window, and follow it when the window turns.
TEST_F(EditorPopoverTurn, TheOptionsOfTypedNotesPointAtTheirPanel)
{
    for (int kind : {4, 3}) {
        SCOPED_TRACE(kind == 4 ? "diary" : "anniversary");
        ASSERT_TRUE(turnTo(InterfaceOrientation::LandscapeRight));
        Data_Note item = typedItem(kind, kind == 4 ? QStringLiteral("A long walk") : QStringLiteral("First met"));
        ASSERT_TRUE(openStored(item));
        auto* panel = dynamic_cast<TodoInfo*>(editor()->infoPanel());
        ASSERT_NE(panel, nullptr);
        ASSERT_EVENTUALLY(panel->isVisible());
        tap(panel);
        Popover* pop = nullptr;
        ASSERT_EVENTUALLY((pop = shownPopover()) != nullptr);
        // The first pass keeps the orientation already set, which checks the placement as opened
        // before any turn.
        for (InterfaceOrientation o : {InterfaceOrientation::LandscapeRight, InterfaceOrientation::Portrait,
                                       InterfaceOrientation::LandscapeRight}) {
            const bool portrait = o == InterfaceOrientation::Portrait;
            SCOPED_TRACE(portrait ? "portrait" : "landscape");
            ASSERT_TRUE(turnTo(o));
            QCoreApplication::processEvents();
            ASSERT_EQ(shownPopover(), pop);
            const QRect anchor = panel->popoverPlace().rect;
            EXPECT_EQ(pop->anchorRect(), anchor);
            // What it points at is on the panel, inside the window.
            EXPECT_TRUE(inWindow(panel, panel->rect()).intersects(anchor));
            // Intersecting the panel would still allow an anchor lying mostly outside the window,
            // so its centre is checked too.
            EXPECT_TRUE(top()->rect().contains(anchor.center()));
            expectPointsAt(pop, anchor);
            shot(QStringLiteral("options-kind%1-%2").arg(kind).arg(portrait ? "portrait" : "landscape"));
        }
        pressEscape();
        ASSERT_EVENTUALLY(shownPopover() == nullptr);
    }
}
