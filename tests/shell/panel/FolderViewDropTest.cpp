#include "PanelTestSupport.h"

#include "NoticeRecorder.h"
#include "WriterGate.h"
#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/ui/Alerts.h"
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
    {
        // The panel never waits for the store: the move is made once the writer is free.
        WriterGate busy;
        view->dropNoteIdx(note, b);
        EXPECT_EQ(gDBAccess->getNoteWithIdx(note)->folderidx(), a);
        EXPECT_TRUE(delegate.folder.isEmpty());
    }
    writesSettled();
    const Data_Note moved = *gDBAccess->getNoteWithIdx(note);
    EXPECT_EQ(moved.folderidx(), b);
    EXPECT_EQ(*moved.regdate(), Clock::now());
    EXPECT_TRUE(delegate.folder.contains(QPair<int, int>(11, b)));
    EXPECT_EQ(sync.count(QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT")), 1);

    // Out of its folder through the all-notes bar, then again: nothing more changes.
    view->dropNoteIdx(note, 0);
    writesSettled();
    EXPECT_EQ(gDBAccess->getNoteWithIdx(note)->folderidx(), 0);
    const int before = int(delegate.folder.size());
    view->dropNoteIdx(note, 0);
    writesSettled();
    EXPECT_EQ(int(delegate.folder.size()), before);
    // A note that is gone is left alone.
    view->dropNoteIdx(99999, b);
    writesSettled();
    EXPECT_EQ(int(delegate.folder.size()), before);
    EXPECT_EQ(sync.count(QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT")), 2);
}

// A move the store refuses: the user is told, the note stays in its folder,
// the main screen hears of no change.
TEST_F(FolderViewDropTest, ARefusedMoveAlertsAndLeavesTheNote)
{
    ScriptedAlerts alerts;
    const int note = addNote(1, a, QStringLiteral("Plan"));
    const double regdate = *gDBAccess->getNoteWithIdx(note)->regdate();
    NoticeRecorder sync({QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT")});
    ASSERT_TRUE(gDBAccess->exec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON note BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    Clock::advance(60);
    view->dropNoteIdx(note, b);
    writesSettled();
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.last().message, LocalizedString(QStringLiteral("panel.moveFailed")));
    const Data_Note kept = *gDBAccess->getNoteWithIdx(note);
    EXPECT_EQ(kept.folderidx(), a);
    EXPECT_EQ(*kept.regdate(), regdate);
    EXPECT_TRUE(delegate.folder.isEmpty());
    EXPECT_EQ(sync.count(QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT")), 0);
    alerts.answer(0);
    ASSERT_TRUE(gDBAccess->exec(QStringLiteral("DROP TRIGGER refuse")));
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
