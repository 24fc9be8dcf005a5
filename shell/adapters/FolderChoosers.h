#pragma once
// The folder list editor's chooser behind the list's move button and the
// editor's folder button.

#include "editor/toolbar/EditorFolderChooser.h"
#include "list/view/ListFolderChooser.h"

#include <functional>

class QWidget;

// The folder list editor in a navigation stack, as the folder panel's popover content.
QWidget* makeFolderListEditor(std::function<void(int code, int info)> answer);

// The chooser in a navigation stack, as the content of the list's popover.
class SettingsListFolderChooser : public ListFolderChooser {
public:
    QWidget* makeChooser(Answer answer) override;
};

// The chooser in its own popover over the editor's window.
class SettingsEditorFolderChooser : public EditorFolderChooser {
public:
    Popover* choose(QWidget* editor, const QRect& anchor, int selectedIdx,
                    std::function<void(int code, int folderIdx)> answer) override;
};
