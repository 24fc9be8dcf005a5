/*
 * Puts EditFolderListDlg inside a NavController for three uses: a chooser without a selection, a
 * chooser in its own popover, and the plain folder list editor. An empty answer function is
 * accepted; the dialog's replies are then dropped.
 */
#include "shell/adapters/FolderChoosers.h"

#include "platform/popover/NavController.h"
#include "settings/folderlist/EditFolderListDlg.h"

QWidget* SettingsListFolderChooser::makeChooser(Answer answer)
{
    // The -1 stands where the editor's chooser passes its selected index.
    auto* dlg = new EditFolderListDlg(-1, [answer = std::move(answer)](int code, int folderIdx) {
        if (answer)
            answer(code, folderIdx);
    });
    return new NavController(dlg);
}

// editor must not be null, since its window carries the popover.
Popover* SettingsEditorFolderChooser::choose(QWidget* editor, const QRect& anchor, int selectedIdx,
                                             std::function<void(int code, int folderIdx)> answer)
{
    auto* dlg = new EditFolderListDlg(selectedIdx, [answer = std::move(answer)](int code, int folderIdx) {
        if (answer)
            answer(code, folderIdx);
    });
    return presentInPopover(new NavController(dlg), editor->window(), anchor);
}

QWidget* makeFolderListEditor(std::function<void(int code, int info)> answer)
{
    auto* dlg = new EditFolderListDlg([answer = std::move(answer)](int code, int info) {
        if (answer)
            answer(code, info);
    });
    return new NavController(dlg);
}
