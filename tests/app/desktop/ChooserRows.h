#pragma once
// The list's folder chooser ("Choose Folder") as its Move reaches it: the
// note picked in edit mode, the chooser's stack once up, and where a folder's
// row is on the window, for a click as the mouse gives it. Kept apart from
// the list's table headers, which name their own table index.

#include <QPoint>

#include <optional>

class EditFolderListDlg;
class ListTopBar;
class ListView;
class NavController;
class QWidget;

// Edit mode on the list, its first listed note selected as a tap on the
// note's tile selects it there. The list must list a note.
void selectFirstInEditMode(ListView& list);

// The stack of the chooser the list's Move opened, once its popover is up
// and the stack stands still; null when it never came.
NavController* shownFolderChooser(ListTopBar& bar);

// The centre of the row of `folderIdx` in `window`'s coordinates; none when
// the chooser has no such row or the row is not in view.
std::optional<QPoint> folderRowInWindow(EditFolderListDlg& chooser, int folderIdx, const QWidget& window);
