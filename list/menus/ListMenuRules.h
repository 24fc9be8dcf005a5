#pragma once
// What the list does with the rows of its pop-up menus (sort, view mode, kind
// to add, quick-entry kind, add on a day, later dates), the enabled-row mask
// of the kind menus and the pictures of the sort and view buttons. Plain
// functions over the folder; the widgets only show menus and call these.

#include "model/Data_Folder.h"

#include <QString>

#include <optional>

namespace ListMenuRules {

// Menu types.
inline constexpr int kSortMenu = 0;
inline constexpr int kViewMenu = 1;
inline constexpr int kAddMenu = 11;
inline constexpr int kLaterMenu = 12;
inline constexpr int kQuickKindMenu = 15;
inline constexpr int kDayMenu = 16;

// Sort menu: rows 0..4 set listorder to 0, 2, 1, 3, 4; row 5 sets ascending
// and row 6 reversed (listorder2 0 / 1), keeping the key. False for other rows
// (the folder untouched).
bool applySortRow(Data_Folder& folder, int row);
// View menu: the row is the new listviewmode (0..5); the to-do mode also
// sorts by due date. False for other rows.
bool applyViewRow(Data_Folder& folder, int row);

// Menu 11: the kind for a row (0 for row 0 and rows outside 1..6).
int addMenuKind(int row);
// Menu 15: the quick-entry kind for rows 0..5, none for others.
std::optional<int> quickMenuKind(int row);
// Menu 16: the kind for rows 1..5, 0 otherwise.
int dayMenuKind(int row);
// Menu 12: the drop code (3..9) of rows 0..6, none for others.
std::optional<int> laterDropCode(int row);

// The enabled-row mask of menus 11 and 15 (one hex digit per row) from the
// folder's kind filter and the device grants.
int kindMask(int filter, double platformVersion, int calendarGrant, int reminderGrant);

// Images of the sort and view buttons; empty for values that leave the image.
QString sortButtonImage(int listorder);
QString viewButtonImage(int listviewmode);

// Whether the view button can be used in a folder (not in calendar or
// reminder-list folders, nor in the Today folder).
bool viewButtonEnabled(int folderIdx, int folderType);

// The folder stored as the last folder on close: 0 for a locked one.
int latestFolderToStore(int folderIdx, bool locked);

// The text key of the destructive button that confirms deleting the selected
// items: one item's text for one, the plural text for several.
QString deleteSelectedKey(int selectedCount);

} // namespace ListMenuRules
