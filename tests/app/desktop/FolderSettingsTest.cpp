// A stored folder's settings in the running app, opened from Edit Folders:
// the title field has the row's width and every row, down to Lock, Sync and
// Delete, can be scrolled into the part of the popover that shows.

#include "AppFixture.h"
#include "Eventually.h"

#include "platform/popover/NavController.h"
#include "platform/ui/InterfaceWindow.h"
#include "platform/popover/Popover.h"
#include "settings/folderlist/EditFolderListDlg.h"
#include "settings/folders/DecoratedTable.h"
#include "settings/folders/FolderSettingDlg.h"
#include "settings/folders/FolderSettingsView_Basic.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "toolkit/controls/DrawnButton.h"

#include <QLineEdit>
#include <QScrollBar>

namespace {

class FolderSettingsScreen : public AppFixture {
protected:
};

} // namespace

TEST_F(FolderSettingsScreen, TheTitleFieldIsWideAndTheLastRowsCanBeReached)
{
    FolderView* panel = folders();
    ASSERT_NE(panel, nullptr);
    NavController* nav = openEditFolders();
    ASSERT_NE(nav, nullptr);
    auto* list = qobject_cast<EditFolderListDlg*>(nav->root());
    ASSERT_NE(list, nullptr);
    // The first stored folder ("My Notes").
    list->openFolderSettings(0);
    ASSERT_EVENTUALLY(nav->depth() == 2 && !nav->isAnimating());
    auto* dlg = qobject_cast<FolderSettingDlg*>(nav->top());
    ASSERT_NE(dlg, nullptr);
    FolderSettingsView_Basic* basic = dlg->viewBasic();
    DecoratedTable* table = basic->table();
    QCoreApplication::processEvents();
    shot(QStringLiteral("folder-settings-top"));

    QLineEdit* title = basic->findChild<QLineEdit*>();
    ASSERT_NE(title, nullptr);
    EXPECT_GE(title->width(), table->viewport()->width() - 100);

    // What shows of the table: its viewport cut by the popover and the window.
    QWidget* pop = panel->popover();
    const QRect shown = QRect(table->viewport()->mapToGlobal(QPoint()), table->viewport()->size())
                            .intersected(QRect(pop->mapToGlobal(panel->popover()->panelRect().topLeft()), panel->popover()->panelRect().size()))
                            .intersected(QRect(window()->mapToGlobal(QPoint()), window()->size()));
    ASSERT_FALSE(shown.isEmpty());
    // The wheel takes the table to its end in a few notches.
    QScrollBar* bar = table->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    int notches = 0;
    while (bar->value() < bar->maximum() && notches < 8) {
        wheel(table->viewport(), table->viewport()->rect().center(), QPoint(0, -120));
        ++notches;
    }
    EXPECT_EQ(bar->value(), bar->maximum()) << "after " << notches << " notches";
    const int lastSection = table->sectionCount() - 1;
    const QRect last = table->rowRect({lastSection, table->rowCount(lastSection) - 1});
    const QRect lastInPopover(table->viewport()->mapToGlobal(last.topLeft()), last.size());
    EXPECT_TRUE(shown.contains(lastInPopover)) << "last row at " << lastInPopover.y() << ".." << lastInPopover.bottom()
                                               << ", shown " << shown.y() << ".." << shown.bottom();
    shot(QStringLiteral("folder-settings-bottom"));
}

TEST_F(FolderSettingsScreen, FolderNamesInEditFoldersUseTheRoomOfTheirPicture)
{
    for (InterfaceOrientation o : {InterfaceOrientation::LandscapeRight, InterfaceOrientation::Portrait}) {
        SCOPED_TRACE(o == InterfaceOrientation::Portrait ? "portrait" : "landscape");
        ASSERT_TRUE(app->mainWindow()->rotateTo(o));
        app->mainWindow()->applyScale(1.0);
        FolderView* panel = folders();
        NavController* nav = openEditFolders();
        ASSERT_NE(nav, nullptr);
        auto* list = qobject_cast<EditFolderListDlg*>(nav->root());
        ASSERT_NE(list, nullptr);
        (void)list->table()->viewport()->grab();   // the rows as drawn
        int row = -1;
        for (int r = 0; r < list->logic().rowCount(); ++r)
            if (list->logic().rowTitle(r).startsWith(QLatin1String("My Notes")))
                row = r;
        ASSERT_GE(row, 0);
        EXPECT_EQ(list->shownTitle(row), list->logic().rowTitle(row)) << "drawn whole";
        shot(o == InterfaceOrientation::Portrait ? "edit-folders-names-portrait" : "edit-folders-names-landscape");
        panel->popover()->dismiss();
        QCoreApplication::processEvents();
    }
}
