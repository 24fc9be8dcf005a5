// A note's tag list, faded in from the tag line's list button, then the
// window turned (Ctrl+R) from either orientation: the list is drawn where it
// now is, as it draws itself afresh, not where it was before the turn.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/screen/TextEditor.h"
#include "editor/tags/TagField.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/controls/DrawnButton.h"

#include <QGraphicsOpacityEffect>
#include <QImage>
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
    tap(editor()->tagField()->listButton());
    QWidget* list = nullptr;
    ASSERT_EVENTUALLY((list = top()->findChild<QWidget*>(QStringLiteral("tagListView"))) != nullptr);
    // Its fade-in over.
    ASSERT_EVENTUALLY(list->isVisible() && (!list->graphicsEffect() ||
                                            qobject_cast<QGraphicsOpacityEffect*>(list->graphicsEffect())->opacity() >= 1.0));

    ASSERT_TRUE(pressRotate());
    shot(QStringLiteral("tag-list-turned"));
    const QImage shown = top()->grab().toImage();
    list->update();
    QCoreApplication::processEvents();
    const QImage afresh = top()->grab().toImage();
    EXPECT_TRUE(shown == afresh) << "the tag list is drawn where it was before the turn";
}

VQ_IN_BOTH_ORIENTATIONS(TagListTurned);
