// A note's tag list, faded in from the tag line's list button, then the
// window turned (Ctrl+R) from either orientation: the list is drawn where it
// now is, as it draws itself afresh, not where it was before the turn.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/screen/TextEditor.h"
#include "editor/tags/TagField.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/ui/ViewAnimation.h"
#include "toolkit/controls/DrawnButton.h"

#include <QTest>

namespace {

class TagListTurn : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        gSettings.animateTransitions = true;   // the fade is what is tried
    }
    void TearDown() override
    {
        gSettings.animateTransitions = false;
        AppFixture::TearDown();
    }
};

using TagListTurned = InBothOrientations<TagListTurn>;

} // namespace

TEST_P(TagListTurned, TheTagListIsDrawnWhereItNowIs)
{
    Data_Note note = typedItem(0, QStringLiteral("Errands"));
    note.setTags(QStringLiteral("00000|home"));
    ASSERT_TRUE(openStored(note, QStringLiteral("Errands\nthe list")));
    ASSERT_EVENTUALLY(editor()->tagField()->isVisible());
    ViewAnimation::setEnabled(true);   // from the list on (the fixture's editor comes in at once)
    tap(editor()->tagField()->listButton());
    QWidget* list = nullptr;
    ASSERT_EVENTUALLY((list = top()->findChild<QWidget*>(QStringLiteral("tagListView"))) != nullptr);
    ASSERT_EVENTUALLY(list->isVisible() && ViewAnimation::alpha(list) >= 1.0);   // its fade-in over

    ASSERT_TRUE(pressRotate());
    shot(QStringLiteral("tag-list-turned"));
    EXPECT_TRUE(showsAsDrawnAfresh(list)) << "the tag list is drawn where it was before the turn";
}

VQ_IN_BOTH_ORIENTATIONS(TagListTurned);
