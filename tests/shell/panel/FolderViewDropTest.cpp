#include "PanelTestSupport.h"

#include "NoticeRecorder.h"
#include "platform/core/Clock.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"

#include <memory>

namespace {

class FolderViewDropTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        Clock::setFixed(1781000000.0);
        a = addFolder(QStringLiteral("A"));
        b = addFolder(QStringLiteral("B"));
        view = std::make_unique<FolderView>(true);
        view->setDelegate(&delegate);
        view->loadFolderList();
        view->loadFolderItems(true);
    }
    void TearDown() override
    {
        view.reset();
        Clock::reset();
        PanelTest::TearDown();
    }
    int a = 0, b = 0;
    RecordingDelegate delegate;
    std::unique_ptr<FolderView> view;
};

TEST_F(FolderViewDropTest, ADropMovesTheNoteAndTellsTheMainScreen)
{
    const int note = addNote(1, a, QStringLiteral("Plan"));
    NoticeRecorder sync({QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT")});
    view->dropNoteIdx(note, b);
    const Data_Note moved = *gDBAccess->getNoteWithIdx(note);
    EXPECT_EQ(moved.folderidx(), b);
    EXPECT_EQ(*moved.regdate(), Clock::now());
    EXPECT_TRUE(delegate.folder.contains(QPair<int, int>(11, b)));
    EXPECT_EQ(sync.count(QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT")), 1);

    // Out of its folder through the all-notes bar, then again: nothing more changes.
    view->dropNoteIdx(note, 0);
    EXPECT_EQ(gDBAccess->getNoteWithIdx(note)->folderidx(), 0);
    const int before = int(delegate.folder.size());
    view->dropNoteIdx(note, 0);
    EXPECT_EQ(int(delegate.folder.size()), before);
    // A note that is gone is left alone.
    view->dropNoteIdx(99999, b);
    EXPECT_EQ(int(delegate.folder.size()), before);
}

TEST_F(FolderViewDropTest, TileHighlightFollowsTheReports)
{
    FolderItem* tile = view->itemForFolder(b);
    ASSERT_TRUE(tile);
    // The list reports the pointer in the window, less the panel's shift.
    const QPoint centre = tile->mapTo(view->window(), tile->rect().center());
    const float x = float(centre.x() - 680);
    const float y = float(centre.y() + 140);
    EXPECT_TRUE(view->setDrag(7, a, 0, x, y));
    EXPECT_EQ(tile->dropAlpha(), 1.0);
    EXPECT_FALSE(view->setDrag(7, a, 2, 0, 0));
    EXPECT_EQ(tile->dropAlpha(), 0.0);
}

} // namespace
