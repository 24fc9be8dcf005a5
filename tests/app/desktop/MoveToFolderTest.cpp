// The list's "move to folder" chooser in the running app: one title, the
// chooser's own, above the folders.

#include "AppFixture.h"
#include "ChooserRows.h"
#include "Eventually.h"

#include "list/view/ListTopBar.h"
#include "list/view/ListView.h"
#include "platform/core/Clock.h"
#include "platform/popover/NavController.h"
#include "platform/popover/NavScreen.h"
#include "platform/popover/Popover.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"

namespace {

class MoveToFolder : public InBothOrientations<AppFixture> {};

} // namespace

TEST_P(MoveToFolder, TheChooserShowsOneTitle)
{
    Data_Note note;
    note.setTitle(QStringLiteral("recipes"));
    note.setSettitle(1);
    note.setCreatedate(Clock::now());
    note.setRegdate(Clock::now());
    ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(note, QStringLiteral("recipes"), QString()));
    // The note went straight into the store, so the list is sent to folder -1 and back to 0, then
    // waited on until it has rows and is no longer loading.
    main()->showFolder(-1);
    main()->showFolder(0);
    ASSERT_EVENTUALLY(!list()->noteArray().isEmpty() && !list()->isLoading());
    ListTopBar* bar = list()->topBar();
    selectFirstInEditMode(*list());
    ASSERT_EQ(list()->selectNoteCount(), 1);
    bar->OnSelectMove();
    NavController* nav = shownFolderChooser(*bar);
    ASSERT_NE(nav, nullptr);
    Popover* pop = bar->popover();
    ASSERT_NE(pop, nullptr);
    shot(QStringLiteral("move-to-folder"));
    // A title can come from the popover or from the screen on top of its stack, so one title means
    // the first is empty and the second is not.
    EXPECT_TRUE(pop->title().isEmpty()) << "the popover adds no title of its own: " << pop->title().toStdString();
    EXPECT_FALSE(nav->top()->title().isEmpty()) << "the chooser names itself";
    // The two checks above do not stop the test on failure, so the popover is dismissed even when
    // a title is wrong.
    pop->dismiss();
}

VQ_IN_BOTH_ORIENTATIONS(MoveToFolder);
