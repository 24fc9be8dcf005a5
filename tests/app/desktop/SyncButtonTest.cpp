// The folder panel's sync button before any service is chosen: it offers the
// services to choose from, and the chooser goes away by its Cancel.

#include "AppFixture.h"
#include "Eventually.h"

#include "model/settingsblock/SettingsBlock.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "sync/screens/SelectDefaultSyncView.h"
#include "toolkit/controls/DrawnButton.h"

#include <QTest>

namespace {

class SyncButton : public InBothOrientations<AppFixture> {};

SelectDefaultSyncView* chooser(QWidget* window)
{
    for (auto* v : window->findChildren<SelectDefaultSyncView*>())
        if (v->isVisible())
            return v;
    return nullptr;
}

} // namespace

TEST_P(SyncButton, WithNoServiceChosenItOpensTheServiceChooser)
{
    ASSERT_EQ(gSettings.OPT_SYNCSITE, 0);
    auto* panel = dynamic_cast<FolderView*>(main()->folderPanel());
    ASSERT_NE(panel, nullptr);
    DrawnButton* sync = panel->syncButton();
    ASSERT_NE(sync, nullptr);
    ASSERT_TRUE(sync->isVisible());
    QTest::mouseClick(sync, Qt::LeftButton, {}, sync->rect().center());
    ASSERT_EVENTUALLY(chooser(window()) != nullptr);
    shot(QStringLiteral("sync-chooser"));
    SelectDefaultSyncView* view = chooser(window());
    QTest::mouseClick(view->btnCancel(), Qt::LeftButton, {}, view->btnCancel()->rect().center());
    ASSERT_EVENTUALLY(chooser(window()) == nullptr);
    EXPECT_EQ(gSettings.OPT_SYNCSITE, 0);
}

VQ_IN_BOTH_ORIENTATIONS(SyncButton);
