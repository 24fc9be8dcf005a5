// The folder tiles' overdue badges while Edit Folders is open in the running
// app: the window turned (Ctrl+R) under it and Edit Folders closed with its
// Done, each tile still shows its folder's overdue count, as the store has it.

#include "AppFixture.h"
#include "Eventually.h"

#include "platform/core/Clock.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "shell/panel/FolderItem.h"
#include "shell/panel/FolderView.h"
#include "store/DBAccess.h"

#include <QAbstractButton>
#include <QPointer>

namespace {

class EditFoldersTurn : public InBothOrientations<AppFixture> {
protected:
    // Stores `count` to-dos overdue by days in the folder.
    static void storeOverdue(int folder, int count)
    {
        for (int n = 0; n < count; ++n) {
            Data_Note late = typedItem(1, QStringLiteral("overdue %1").arg(n), folder);
            late.setNodate(0);
            late.setDuedate(Clock::now() - (n + 2) * 86400.0);
            ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(late, QString(), QString()));
        }
    }
    // Each folder's tile shows a badge with its stored overdue count.
    void expectBadges(const QList<std::pair<int, int>>& expected, const char* when)
    {
        for (const auto& [folder, count] : expected) {
            FolderItem* tile = folders()->itemForFolder(folder);
            ASSERT_NE(tile, nullptr) << when;
            EXPECT_TRUE(tile->badgeVisible()) << when << ", folder " << folder;
            EXPECT_EQ(tile->overdueText(), QString::number(count)) << when << ", folder " << folder;
        }
    }
};

} // namespace

TEST_P(EditFoldersTurn, TheTilesKeepTheirOverdueBadgesThroughATurnAndDone)
{
    // Two folders with overdue to-dos: the first of a new home and one more.
    const int work = gDBAccess->insertFolderWithTitle(QStringLiteral("Work"), {}, {}, 1, 1, false, 0, 16, 0, 0, 0, 0,
                                                      true, 0, 0, 0x1111);
    ASSERT_GE(work, 1);
    constexpr int kMyNotes = 1;
    storeOverdue(kMyNotes, 1);
    storeOverdue(work, 3);
    folders()->refreshAllFoldeInfo();
    const QList<std::pair<int, int>> expected = {{kMyNotes, 1}, {work, 3}};
    ASSERT_EVENTUALLY(folders()->itemForFolder(work) && folders()->itemForFolder(work)->badgeVisible());
    expectBadges(expected, "before Edit Folders");

    // Edit Folders from its button, then the window turned under it.
    tap(folders()->editFoldersButton());
    QPointer<Popover> pop = folders()->popover();
    ASSERT_TRUE(pop);
    ASSERT_EVENTUALLY(pop->isVisible() && qobject_cast<NavController*>(pop->content()));
    auto* nav = qobject_cast<NavController*>(pop->content());
    ASSERT_TRUE(pressRotate());
    ASSERT_EVENTUALLY(!nav->isAnimating());
    expectBadges(expected, "turned with Edit Folders open");
    shot(QStringLiteral("edit-folders-turned-badges"));

    // Edit Folders' own Done, then a turn back.
    QAbstractButton* done = nav->leftButton();
    ASSERT_TRUE(done && done->isVisible());
    tap(done);
    ASSERT_EVENTUALLY(!pop || !pop->isVisible());
    expectBadges(expected, "after Done");
    ASSERT_TRUE(pressRotate());
    expectBadges(expected, "turned back after Done");
}

VQ_IN_BOTH_ORIENTATIONS(EditFoldersTurn);
