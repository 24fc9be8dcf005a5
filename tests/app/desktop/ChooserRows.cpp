#include "ChooserRows.h"

#include "settings/folderlist/EditFolderListDlg.h"
#include "toolkit/controls/GroupedTable.h"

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
