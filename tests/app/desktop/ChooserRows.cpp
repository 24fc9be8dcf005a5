/*
 * Takes a test from the list's edit mode to a point it can click in the folder chooser. A note is
 * picked first, the caller then starts Move and waits for the chooser's stack, and the chooser is
 * searched for a folder's row. The helpers keep no state of their own between these steps.
 */
#include "ChooserRows.h"

#include "Eventually.h"

#include "list/view/ListTopBar.h"
#include "list/view/ListView.h"
#include "platform/popover/NavController.h"
#include "platform/popover/Popover.h"
#include "settings/folderlist/EditFolderListDlg.h"
#include "toolkit/controls/GroupedTable.h"

#include <QTest>

void selectFirstInEditMode(ListView& list)
{
    list.topBar()->editNoteList(true);
    auto& shown = const_cast<Data_Note&>(list.noteArray().first());
    shown.setIsSelected(true);
    list.responseSelectMultipleNote(shown.idx(), true);
}

NavController* shownFolderChooser(ListTopBar& bar)
{
    NavController* nav = nullptr;
    // The popover is looked up anew at each poll; after a timeout nav may still hold a moving
    // stack, so the wait's result decides what is returned.
    const bool still = QTest::qWaitFor(
        [&] {
            nav = bar.popover() ? qobject_cast<NavController*>(bar.popover()->content()) : nullptr;
            return nav && !nav->isAnimating();
        },
        kEventuallyMs);
    return still ? nav : nullptr;
}

std::optional<QPoint> folderRowInWindow(EditFolderListDlg& chooser, int folderIdx, const QWidget& window)
{
    for (int r = 0; r < chooser.logic().rowCount(); ++r) {
        const auto folder = chooser.logic().folderAtRow(r);
        if (!folder || folder->idx() != folderIdx)
            continue;
        GroupedTable* table = chooser.table();
        const QPoint centre = table->rowRect({0, r}).center();
        if (!table->viewport()->rect().contains(centre))
            return std::nullopt;
        return table->viewport()->mapTo(&window, centre);
    }
    return std::nullopt;
}
