/*
 * Connects the folder list editor to the real settings dialog, passing on the first number of the
 * dialog's answer and dropping the second.
 */
#include "settings/folderlist/FolderSettingsDlgOpener.h"

#include "settings/folders/FolderSettingDlg.h"

namespace {

class FolderSettingsDlgOpener : public FolderSettingsOpener {
public:
    NavScreen* makeFolderSettings(const DBAccess::FolderRef& folder, int initType,
                                  std::function<void(int code)> answer) override
    {
        // Without a folder the dialog starts as a new one, and initType has no effect.
        FolderSettingDlg* dlg = folder ? new FolderSettingDlg(*folder, initType) : FolderSettingDlg::initNew();
        dlg->setDelegate(dlg, [answer = std::move(answer)](int code, int) {
            if (answer)
                answer(code);
        });
        return dlg;
    }
};

} // namespace

std::unique_ptr<FolderSettingsOpener> makeFolderSettingsDlgOpener()
{
    return std::make_unique<FolderSettingsDlgOpener>();
}
