// A picture handed over by a second start, as the program's own start wires
// it: the running app keeps it as a new note in all notes, and the folder
// panel follows: the folder chosen before is no longer highlighted, and a
// click on it opens it again.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/screen/TextEditor.h"
#include "list/view/ListView.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/FolderView.h"
#include "toolkit/controls/DrawnButton.h"

#include <QTest>
#include <QWindow>

namespace {

class HandedPicture : public AppFixture {
protected:
    bool onScreen(QWidget* control) const
    {
        return control->isVisible() && top()->rect().contains(control->mapTo(top(), control->rect().center()));
    }
    // A click as the mouse gives it: on the window, at the control's place.
    void tap(QWidget* control)
    {
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isVisible());
        const QPoint at = control->mapTo(top(), control->rect().center());
        ASSERT_TRUE(top()->rect().contains(at));
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
};

using HandedPictureTurned = InBothOrientations<HandedPicture>;

} // namespace

TEST_P(HandedPictureTurned, ThePanelLeavesTheOldFolderAndAClickOpensItAgain)
{
    FolderView* panel = folders();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->folderItems().isEmpty());
    FolderItem* tile = panel->folderItems().first();
    const int folder = tile->folderData().idx();
    tap(tile);
    ASSERT_EVENTUALLY(list()->folderIdx() == folder && !list()->isLoading());
    ASSERT_EQ(tile->selectionAlpha(), 1.0);

    // A second start hands a picture to this one.
    const QString file = writePicture(QStringLiteral("handed.jpg"));
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(handOver({file}));
    ASSERT_EVENTUALLY(editor() && editor()->memoData() && list()->folderIdx() == 0);
    // The new note comes up for typing, its page on screen: until then the
    // portrait editor lies beyond the window's edge, where no click reaches.
    ASSERT_EVENTUALLY(editor()->getEditingState() && onScreen(editor()->backButton()));

    // The panel shows what the list shows: all notes, no folder highlighted.
    EXPECT_NE(panel->selectedItemIdx(), folder);
    ASSERT_EVENTUALLY(tile->selectionAlpha() == 0.0);
    shot(QStringLiteral("handed-picture"));

    // The picture is kept; back to the screen, the old folder opens at a click.
    tap(editor()->backButton());
    ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
    tap(tile);
    ASSERT_EVENTUALLY(list()->folderIdx() == folder && !list()->isLoading());
    EXPECT_EQ(panel->selectedItemIdx(), folder);
    EXPECT_EQ(tile->selectionAlpha(), 1.0);
}

VQ_IN_BOTH_ORIENTATIONS(HandedPictureTurned);
