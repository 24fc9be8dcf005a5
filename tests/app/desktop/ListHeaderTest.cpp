// The list's header in the running app: a click on the folder title opens the
// folder's settings, as the settings button does.

#include "AppFixture.h"
#include "Eventually.h"

#include "list/view/ListView.h"
#include "platform/popover/Popover.h"
#include "settings/folders/FolderSettingDlg.h"
#include "settings/folders/FolderSettingModel.h"
#include "shell/adapters/ListPanelAdapter.h"
#include "shell/main/MainView.h"

#include <QLabel>
#include <QTest>

namespace {

constexpr int kMyNotes = 1;   // the first folder of a new store (tile view)

class ListHeader : public AppFixture {
protected:
    ListPanelAdapter* adapter() const { return static_cast<ListPanelAdapter*>(main()->listPanel()); }
    void show(int folder)
    {
        main()->showFolder(folder);
        ASSERT_EVENTUALLY(list()->folderIdx() == folder && !list()->isLoading());
    }
};

} // namespace

TEST_F(ListHeader, TheFolderTitleOpensTheFolderSettingsAsTheSettingsButtonDoes)
{
    show(kMyNotes);
    QLabel* title = list()->titleLabel();
    ASSERT_TRUE(title && title->isVisible());
    clickAt(title, title->rect().center());
    Popover* pop = adapter()->settingsPopover();
    ASSERT_TRUE(pop);
    ASSERT_EVENTUALLY(pop->isVisible());
    auto* dlg = pop->findChild<FolderSettingDlg*>();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->model().folder().idx(), kMyNotes);
    shot(QStringLiteral("folder-title-opens-settings"));
}
