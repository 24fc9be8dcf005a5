// The list's Sort and View Mode menus when the window turns: each keeps
// pointing at the button that opened it, at the button's new place.

#include "AppFixture.h"
#include "Eventually.h"

#include "list/view/ListView.h"
#include "platform/core/Strings.h"
#include "platform/popover/Popover.h"
#include "shell/main/MainView.h"
#include "toolkit/controls/DrawnButton.h"

#include <QTest>
#include <QWindow>

#include <functional>

namespace {

// Opens two of the list's menus in landscape, turns the window to portrait and back, and after
// each turn compares the popover's anchor and panel with the button's current rectangle. The
// fixture finds a button by its title and measures it; the test's table pairs a name for messages
// and screenshots with a way to get each button. The folder must have loaded before a button is
// looked up.
class ListPopoverTurn : public AppFixture {
protected:
    static QRect inWindow(QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }
    // The bottom bar's button of that title.
    static QWidget* textButton(ListView* l, const QString& key)
    {
        for (DrawnButton* b : l->findChildren<DrawnButton*>())
            if (b->text() == LocalizedString(key))
                return b;
        return nullptr;
    }
};

} // namespace

TEST_F(ListPopoverTurn, SortAndViewModeFollowTheirButtons)
{
    struct Case {
        const char* name;
        std::function<QWidget*(ListView*)> button;
    };
    const Case cases[] = {
        {"sort", [](ListView* l) { return textButton(l, QStringLiteral("23_15")); }},
        {"view", [](ListView* l) { return l->viewButton(); }},
    };
    main()->showFolder(0);
    ASSERT_EVENTUALLY(list()->folderIdx() == 0 && !list()->isLoading());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(turnTo(InterfaceOrientation::LandscapeRight));
        QWidget* button = c.button(list());
        tap(button);
        Popover* pop = nullptr;
        ASSERT_EVENTUALLY((pop = shownPopover()) != nullptr);
        EXPECT_EQ(pop->anchorRect(), inWindow(button));
        // Ending in landscape also tests the way back, with the same popover open through both
        // turns.
        for (InterfaceOrientation o : {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeRight}) {
            const bool portrait = o == InterfaceOrientation::Portrait;
            SCOPED_TRACE(portrait ? "turned to portrait" : "turned back");
            ASSERT_TRUE(turnTo(o));
            QCoreApplication::processEvents();
            // The same pointer shows the menu stayed open instead of being replaced, and the
            // checks below still use it.
            ASSERT_EQ(shownPopover(), pop);
            const QRect anchor = inWindow(button);
            EXPECT_EQ(pop->anchorRect(), anchor);
            const QRect panel = pop->panelRect();
            EXPECT_FALSE(panel.intersects(anchor)) << "the menu leaves its button in sight";
            // QRect::right() is left + width - 1, so a panel at 100 and 200 wide accepts centres
            // from 100 to 299.
            EXPECT_TRUE(panel.left() <= anchor.center().x() && anchor.center().x() <= panel.right())
                << "the arrow reaches the button";
            shot(QStringLiteral("list-%1-menu-turned-%2").arg(c.name).arg(portrait ? "portrait" : "landscape"));
        }
        pressEscape();
        // Without this wait the next case could take the old menu for its own.
        ASSERT_EVENTUALLY(shownPopover() == nullptr);
    }
}
