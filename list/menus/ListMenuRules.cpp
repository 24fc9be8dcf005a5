/*
 * Translates menu rows into folder settings, kinds and codes, and stored settings into button
 * images. Rows are range-checked before they index a table, since the menus' order differs from
 * the stored numbers. The two apply functions change the folder in memory only and report whether
 * the row was one of theirs; saving is up to the caller.
 */
#include "list/menus/ListMenuRules.h"
#include "model/ModelConstants.h"

namespace ListMenuRules {

bool applySortRow(Data_Folder& folder, int row)
{
    // Indexed by row, holding the stored listorder: row 1 stores 2 and row 2 stores 1. A change of
    // the menu's order belongs in this table, because sortButtonImage goes by the stored values.
    static const int orders[] = {0, 2, 1, 3, 4};
    if (row >= 0 && row <= 4) {
        folder.setListorder(orders[row]);
        return true;
    }
    if (row == 5 || row == 6) {
        folder.setListorder2(row - 5);
        return true;
    }
    return false;
}

bool applyViewRow(Data_Folder& folder, int row)
{
    if (row < 0 || row > 5)
        return false;
    folder.setListviewmode(row);
    // The same pairing of mode 2 with order 3 that ListRules::applyTodayView sets. The earlier
    // order is not kept, so choosing another mode later leaves the list sorted by due date.
    if (row == 2)
        folder.setListorder(3);
    return true;
}

// Row 0 and an invalid row both give 0 and cannot be told apart, unlike in quickMenuKind. Row 6,
// kind 6, exists only in this menu.
int addMenuKind(int row)
{
    static const int kinds[] = {0, 4, 3, 1, 7, 2, 6};
    return row >= 0 && row <= 6 ? kinds[row] : 0;
}

std::optional<int> quickMenuKind(int row)
{
    static const int kinds[] = {0, 4, 3, 1, 7, 2};
    if (row < 0 || row > 5)
        return std::nullopt;
    return kinds[row];
}

int dayMenuKind(int row)
{
    static const int kinds[] = {0, 4, 3, 1, 7, 2};
    return row >= 0 && row <= 5 ? kinds[row] : 0;
}

std::optional<int> laterDropCode(int row)
{
    if (row < 0 || row > 6)
        return std::nullopt;
    return row + 3;
}

int kindMask(int filter, double platformVersion, int calendarGrant, int reminderGrant)
{
    // Mind the order: the calendar grant comes first here, but kindMenuMask takes the reminder
    // grant first.
    return kindMenuMask(filter, platformVersion, reminderGrant == 1, calendarGrant == 1);
}

QString sortButtonImage(int listorder)
{
    switch (listorder) {
    case 0: return QStringLiteral("icon_sort_date_e.png");
    case 1: return QStringLiteral("icon_sort_name.png");
    case 2: return QStringLiteral("icon_sort_date_c.png");
    case 3: return QStringLiteral("icon_sort_duedate.png");
    case 4: return QStringLiteral("icon_sort_priority.png");
    default: return {};
    }
}

QString viewButtonImage(int listviewmode)
{
    switch (listviewmode) {
    case 0: return QStringLiteral("icon_view_tile.png");
    case 1: return QStringLiteral("icon_view_list.png");
    case 2: return QStringLiteral("icon_view_todo.png");
    case 3: return QStringLiteral("icon_view_diary.png");
    case 4: return QStringLiteral("icon_view_detail.png");
    case 5: return QStringLiteral("icon_view_photo.png");
    default: return {};
    }
}

bool viewButtonEnabled(int folderIdx, int folderType)
{
    return !(folderType == -3 || folderType == -4 || folderIdx == -2);
}

// The 0 that replaces a locked folder is the idx of ListRules::kAllNotes.
int latestFolderToStore(int folderIdx, bool locked) { return locked ? 0 : folderIdx; }

QString deleteSelectedKey(int selectedCount)
{
    return selectedCount > 1 ? QStringLiteral("list_delete_notes") : QStringLiteral("23_14");
}

} // namespace ListMenuRules
