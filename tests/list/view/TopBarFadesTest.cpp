// The list panel's fades and slides run with animations on and end where a
// user sees them settle: the due-date button of the quick entry, the search
// bar leaving, the tag mode sliding open and shut, and the loading indicator.
// Only end states are pinned, plus that a change is not instant.

#include "Eventually.h"
#include "ListFixture.h"
#include "QuietListHost.h"

#include "list/quick/QuickNoteView.h"
#include "list/search/SearchRules.h"
#include "list/search/SearchView.h"
#include "list/view/ListHost.h"
#include "list/view/ListTopBar.h"
#include "list/view/ListView.h"
#include "list/view/QuickEntry.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/ui/ViewAnimation.h"
#include "toolkit/controls/DrawnButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace ListTest;

namespace {

// Puts a real ListView into a frame that is shown on screen, with a folder already loaded, so each
// test starts from a settled list and can read widget visibility and opacity directly.
class TopBarFades : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        // Has to come before the view is built, so that the first folder load already runs its
        // loading indicator animated.
        ViewAnimation::setEnabled(true);
        gSettings.OPT_CALFILTER = kCalFilterDefault;
        gSettings.OPT_TODAYCALFILTER = kTodayCalFilterDefault;
        frame = std::make_unique<QWidget>();
        frame->resize(446, 1004);
        view = new ListView(QRect(0, 0, 446, 1004), nullptr, &host, frame.get());
        // Qt reports a child as visible only while its parents are shown, so without this the
        // isVisible checks in the tests would fail.
        frame->show();
        addFolder(1, QStringLiteral("Errands"), false, 0, 0, 1, 1);   // list view, to-do kind
        view->changeFolder(1);
        // The folder loads asynchronously. A failure here is fatal, and gtest then skips the test
        // body.
        ASSERT_EVENTUALLY(view->completionCount() >= 1);
    }
    void TearDown() override
    {
        // The widgets go before the base fixture is taken down; view is a bare pointer and must
        // not be used after this.
        frame.reset();
        ListFixture::TearDown();
    }
    QuickNoteView* bar() const { return view->quickEntry()->bar(); }
    // Searches the widget tree, so it also finds a bar that is fading out and that searchView() no
    // longer returns.
    QList<SearchView*> searchBars() const { return bar()->findChildren<SearchView*>(); }

    // Declared before frame, so it is destroyed after it and outlives the view that holds its
    // address.
    QuietListHost host;
    std::unique_ptr<QWidget> frame;
    ListView* view = nullptr;
};

} // namespace

TEST_F(TopBarFades, TheLoadingIndicatorFadesOutWhenTheListHasLoaded)
{
    ASSERT_NE(view->loadingIndicator(), nullptr);
    // The shown flag drops first and the widget hides later, hence two separate waits.
    ASSERT_EVENTUALLY(!view->loadingIndicatorShown());
    ASSERT_EVENTUALLY(!view->loadingIndicator()->isVisible());
    EXPECT_FALSE(view->loadingBackdrop()->isVisible());
    EXPECT_EQ(ViewAnimation::alpha(view->loadingIndicator()), 0.0);
}

TEST_F(TopBarFades, TheDueDateButtonFadesInWithTheFirstCharacterAndOutWhenTheLineEmpties)
{
    ASSERT_EQ(bar()->getQuickNoteType(), 1);
    bar()->performQuickNote();
    QTest::keyClicks(bar()->textField(), QStringLiteral("b"));
    DrawnButton* due = bar()->dueButton();
    ASSERT_TRUE(bar()->dueButtonShown());
    EXPECT_TRUE(due->isVisible());
    // Read right after the key press, before any wait lets the fade finish.
    EXPECT_LT(ViewAnimation::alpha(due), 1.0) << "it fades in, it does not pop up";
    ASSERT_EVENTUALLY_EQ(ViewAnimation::alpha(due), 1.0);

    bar()->textField()->clear();
    // dueButtonShown() gives the state aimed for and flips at once, while isVisible() stays true
    // until the fade has ended.
    EXPECT_FALSE(bar()->dueButtonShown());
    EXPECT_TRUE(due->isVisible()) << "still fading out";
    ASSERT_EVENTUALLY(!due->isVisible());
    EXPECT_EQ(ViewAnimation::alpha(due), 0.0);

    // Typed again while it fades out: it comes back whole.
    QTest::keyClicks(bar()->textField(), QStringLiteral("c"));
    bar()->textField()->clear();
    QTest::keyClicks(bar()->textField(), QStringLiteral("d"));
    ASSERT_EVENTUALLY_EQ(ViewAnimation::alpha(due), 1.0);
    // Waits longer than one whole fade, so that an overtaken fade-out which still hid the button
    // at its end would be caught.
    QTest::qWait(QuickNoteView::kDueFadeMs + 50);
    EXPECT_TRUE(due->isVisible());
    EXPECT_EQ(ViewAnimation::alpha(due), 1.0);
}

TEST_F(TopBarFades, TheSearchBarFadesOutAndIsRemovedWhenSearchEnds)
{
    view->topBar()->OnSearch();
    ASSERT_TRUE(bar()->isSearchMode());
    ASSERT_EQ(searchBars().size(), 1);
    // Kept now because searchView() returns null once the search ends; the pointer is not used
    // after the bar is gone.
    SearchView* search = bar()->searchView();
    EXPECT_EQ(ViewAnimation::alpha(search), 1.0);

    bar()->HideSearch();
    EXPECT_FALSE(bar()->isSearchMode());
    EXPECT_EQ(bar()->searchView(), nullptr);
    ASSERT_EQ(searchBars().size(), 1) << "still fading out";
    EXPECT_FALSE(search->isEnabled()) << "a leaving bar takes no input";
    ASSERT_EVENTUALLY(searchBars().isEmpty());

    // Searching again at once gets a fresh, whole bar.
    view->topBar()->OnSearch();
    ASSERT_NE(bar()->searchView(), nullptr);
    EXPECT_EQ(ViewAnimation::alpha(bar()->searchView()), 1.0);
}

TEST_F(TopBarFades, TheTagModeSlidesOpenAndShut)
{
    view->topBar()->OnSearch();
    SearchView* search = bar()->searchView();
    ASSERT_NE(search, nullptr);
    const int w = search->width();
    // Expected places come from the layout rule for the actual width, 0 being the typing end and 1
    // the tag end of the slide.
    const QRect typing = SearchRules::barLayout(w, 0).searchField;
    const QRect choosing = SearchRules::barLayout(w, 1).searchField;
    ASSERT_EQ(search->field()->geometry(), typing);

    search->OnTag();
    EXPECT_NE(search->field()->geometry(), choosing) << "it slides, it does not jump";
    ASSERT_EVENTUALLY_EQ(search->field()->geometry(), choosing);
    // Gets no wait of its own: the label must have arrived when the field has.
    EXPECT_EQ(search->tagLabel()->geometry(), SearchRules::barLayout(w, 1).tagLabel);

    search->closeKeyboard();   // closes the tag mode
    ASSERT_EVENTUALLY_EQ(search->field()->geometry(), typing);
    EXPECT_EQ(search->tagLabel()->geometry(), SearchRules::barLayout(w, 0).tagLabel);
}
