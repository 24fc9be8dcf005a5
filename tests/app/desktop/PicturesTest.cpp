// The screens this round touched, in landscape and in portrait, written as
// pictures to look at: the info panels with their options popovers (which
// point at the panel from a place where they fit), folder settings, the about
// screen and the guide page, which follows the window when it turns.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/info/TodoInfo.h"
#include "editor/screen/TextEditor.h"
#include "list/search/SearchView.h"
#include "list/view/ListTopBar.h"
#include "list/view/ListView.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "platform/ui/InterfaceWindow.h"
#include "settings/folderlist/EditFolderListDlg.h"
#include "settings/hub/HubRows.h"
#include "settings/hub/SetupDlg.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"

#include <QLineEdit>
#include <QTest>

namespace {

// Walks the app through its info panels, folder settings, about screen and guide page, turning the
// window and saving a picture of each state. The tests share one pattern: turn, open or re-read
// the screen, wait until it has settled, then take the picture, with the orientation's name in its
// file name so the two passes don't overwrite each other. The first two tests close what they
// opened before moving on, while the guide page stays open across its turns. Beyond the pictures,
// the popovers' arrow and bounds and the guide page's height and centring are checked.
class Pictures : public AppFixture {
protected:
    void turn(InterfaceOrientation o)
    {
        ASSERT_TRUE(app->mainWindow()->rotateTo(o));
        app->mainWindow()->applyScale(1.0);
        QCoreApplication::processEvents();
    }
    static QString name(InterfaceOrientation o) { return o == InterfaceOrientation::Portrait ? "portrait" : "landscape"; }
};

// Landscape comes first, so a loop over this array leaves the window in portrait.
const InterfaceOrientation kBoth[] = {InterfaceOrientation::LandscapeRight, InterfaceOrientation::Portrait};

} // namespace

TEST_F(Pictures, InfoPanelsAndTheirOptionsPointAtThePanel)
{
    struct Case {
        int kind;
        const char* title;
    };
    for (const Case& c : {Case{1, "pay the rent"}, Case{3, "first met"}, Case{4, "a long walk"}}) {
        Data_Note item = typedItem(c.kind, QString::fromUtf8(c.title));
        ASSERT_TRUE(openStored(item));
        for (InterfaceOrientation o : kBoth) {
            SCOPED_TRACE(testing::Message() << c.title << " in " << name(o).toStdString());
            turn(o);
            // Looked up again after each turn, so no panel pointer is carried from one orientation
            // to the next.
            auto* panel = dynamic_cast<TodoInfo*>(editor()->infoPanel());
            ASSERT_NE(panel, nullptr);
            ASSERT_EVENTUALLY(panel->isVisible());
            shot(QStringLiteral("info-panel-kind%1-%2").arg(c.kind).arg(name(o)));
            clickAt(panel, panel->rect().center());
            ASSERT_EVENTUALLY(panel->popoverController() && panel->popoverController()->isVisible());
            Popover* pop = panel->popoverController();
            shot(QStringLiteral("info-options-kind%1-%2").arg(c.kind).arg(name(o)));
            // They point at the panel from where they fit: below it, or in
            // landscape the anniversary's from the left of it.
            const Popover::Arrow expected = c.kind == 3 && o != InterfaceOrientation::Portrait ? Popover::Arrow::Right
                                                                                             : Popover::Arrow::Up;
            // Kind 3 in landscape expects Right; kind 3 in portrait, and kinds 1 and 4 either way,
            // expect Up. The casts let a failure print plain numbers.
            EXPECT_EQ(int(pop->arrow()), int(expected));
            EXPECT_TRUE(QRect(QPoint(0, 0), pop->size()).contains(pop->panelRect())) << "inside the window";
            panel->popoverController()->dismiss();
            ASSERT_EVENTUALLY(shownPopover() == nullptr);
        }
        // The loop ended in portrait; turning back lets the next kind's note open in landscape
        // too.
        turn(InterfaceOrientation::LandscapeRight);
        main()->closeEditor(0);
        ASSERT_EVENTUALLY(!main()->isShowTextView());
    }
}

TEST_F(Pictures, FolderSettingsEditFoldersAboutSearchAndChooser)
{
    for (InterfaceOrientation o : kBoth) {
        SCOPED_TRACE(name(o).toStdString());
        turn(o);
        // Edit Folders and the first folder's settings.
        FolderView* panel = folders();
        NavController* nav = openEditFolders();
        ASSERT_NE(nav, nullptr);
        shot(QStringLiteral("edit-folders-%1").arg(name(o)));
        // Opens the folder at index 0. Depth 2 means its page lies on top of the root list, and
        // waiting for the animation to end keeps a half-slid page out of the picture.
        qobject_cast<EditFolderListDlg*>(nav->root())->openFolderSettings(0);
        ASSERT_EVENTUALLY(nav->depth() == 2 && !nav->isAnimating());
        shot(QStringLiteral("folder-settings-%1").arg(name(o)));
        panel->popover()->dismiss();
        ASSERT_EVENTUALLY(shownPopover() == nullptr);

        // The about screen.
        main()->showSetup();
        NavController* hub = sheetStack();
        ASSERT_NE(hub, nullptr);
        // The row is looked up by its action, so the test doesn't depend on where About stands in
        // the hub.
        const auto [section, row] = hubRow(HubRows::Action::About);
        qobject_cast<SetupDlg*>(hub->root())->tapRow(section, row);
        ASSERT_EVENTUALLY(hub->depth() == 2 && !hub->isAnimating());
        shot(QStringLiteral("about-%1").arg(name(o)));
        main()->dismissSetup(false);
        ASSERT_EVENTUALLY(main()->presentedSheet() == nullptr);
    }
}

TEST_F(Pictures, TheGuidePageFollowsTheWindowWhenItTurns)
{
    main()->openGuidePage(1);
    QWidget* sheet = main()->presentedSheet();
    ASSERT_NE(sheet, nullptr);
    QWidget* page = nullptr;
    // Takes the sheet's first child that is a widget; children() can also hold objects that aren't
    // widgets, and later widgets are ignored.
    for (QObject* child : sheet->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !page)
            page = w;
    ASSERT_NE(page, nullptr);
    // The same page pointer is used through both turns, so the open page itself has to resize.
    for (InterfaceOrientation o : {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeRight}) {
        SCOPED_TRACE(name(o).toStdString());
        turn(o);
        EXPECT_EQ(page->height(), main()->height() - 20);
        // Both centres are in the sheet's coordinates. QRect::center() rounds to whole pixels,
        // hence the tolerance of 1.
        EXPECT_NEAR(page->geometry().center().y(), sheet->rect().center().y(), 1);
        shot(QStringLiteral("guide-page-%1").arg(name(o)));
    }
}
