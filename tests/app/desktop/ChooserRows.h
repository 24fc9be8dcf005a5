#pragma once
// Where a folder's row of a folder chooser ("Choose Folder") is on the
// window, for a click as the mouse gives it. Kept apart from the list's
// table headers, which name their own table index.

#include <QPoint>

#include <optional>

class EditFolderListDlg;
class QWidget;

// The centre of the row of `folderIdx` in `window`'s coordinates; none when
// the chooser has no such row or the row is not in view.
std::optional<QPoint> folderRowInWindow(EditFolderListDlg& chooser, int folderIdx, const QWidget& window);
