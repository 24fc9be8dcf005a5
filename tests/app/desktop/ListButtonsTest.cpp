// The list's bottom bar in the running app: its view and sort buttons show
// the folder on screen, and the Today folder's view button, which does
// nothing there, looks disabled.

#include "AppFixture.h"
#include "Eventually.h"

#include "list/menus/ListMenuRules.h"
#include "list/view/ListView.h"
#include "shell/adapters/ListPanelAdapter.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "toolkit/appearance/ImageCatalog.h"
#include "toolkit/controls/DrawnButton.h"

namespace {

class ListButtons : public AppFixture {
protected:
    ListView* list() const { return static_cast<ListPanelAdapter*>(main()->listPanel())->list(); }
    DrawnButton* viewButton() const { return static_cast<DrawnButton*>(list()->viewButton()); }
    void show(int idx)
    {
        main()->showFolder(idx);
        ASSERT_EVENTUALLY(list()->folderIdx() == idx && !list()->isLoading());
    }
};

} // namespace

TEST_F(ListButtons, TheViewButtonShowsTheFolderOnScreen)
{
    // Two folders of different views, each with its own order.
    const int tiles = gDBAccess->insertFolderWithTitle(QStringLiteral("Tiles"), {}, {}, 1, 1, false, 0, 16, 0,
                                                       0, 1, 0, true, 0, 1, 0x1111);
    const int diary = gDBAccess->insertFolderWithTitle(QStringLiteral("Diary"), {}, {}, 1, 1, false, 0, 16, 0,
                                                       3, 2, 0, true, 0, 1, 0x1111);
    ASSERT_GT(tiles, 0);
    ASSERT_GT(diary, 0);
    struct Case {
        int idx;
        int view;
    };
    for (const Case& c : {Case{tiles, 0}, Case{diary, 3}, Case{tiles, 0}}) {
        SCOPED_TRACE(c.idx);
        show(c.idx);
        const QImage wanted = ImageCatalog::image(ListMenuRules::viewButtonImage(c.view));
        ASSERT_EVENTUALLY(viewButton()->image(DrawnButton::Normal) == wanted);
    }
}

TEST_F(ListButtons, TodaysViewButtonLooksDisabled)
{
    show(0);
    ASSERT_TRUE(viewButton()->isEnabled());
    const QImage enabled = viewButton()->grab().toImage();
    show(-2);
    EXPECT_FALSE(viewButton()->isEnabled());
    EXPECT_NE(viewButton()->grab().toImage(), enabled);
}
