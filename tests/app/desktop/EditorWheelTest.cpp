// The mouse wheel over an open note in the running app: it scrolls the note
// and, at the top, shows or hides the tag row; it never closes the note or
// slides the main screen, in either orientation.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "list/view/ListView.h"
#include "platform/ui/InterfaceWindow.h"
#include "shell/adapters/EditorPanelAdapter.h"
#include "shell/adapters/ListPanelAdapter.h"
#include "shell/main/MainView.h"

#include <QTextEdit>

namespace {

class EditorWheel : public AppFixture {
protected:
    ListView* list() const { return static_cast<ListPanelAdapter*>(main()->listPanel())->list(); }
    TextEditor* editor() const
    {
        auto* e = static_cast<EditorPanelAdapter*>(main()->editor());
        return e ? e->editor() : nullptr;
    }
    void openFirstNote()
    {
        ASSERT_EVENTUALLY(!list()->noteArray().isEmpty());
        list()->responseClickNote(list()->noteArray().first().idx());
        ASSERT_EVENTUALLY(editor() && editor()->memoData() && main()->isShowTextView());
        QCoreApplication::processEvents();
    }
    QWidget* bodyViewport() const
    {
        return qobject_cast<QTextEdit*>(editor()->body()->widget())->viewport();
    }
};

} // namespace

TEST_F(EditorWheel, WheelUpAtTheTopShowsTheTagRowAndTheNoteStaysOpen)
{
    for (InterfaceOrientation o : {InterfaceOrientation::LandscapeRight, InterfaceOrientation::Portrait}) {
        SCOPED_TRACE(o == InterfaceOrientation::Portrait ? "portrait" : "landscape");
        app->mainWindow()->rotateTo(o);
        QCoreApplication::processEvents();
        openFirstNote();
        const QPointF offset = main()->scrollView()->contentOffset();
        QWidget* body = bodyViewport();
        const QPoint at = body->rect().center();
        ASSERT_FALSE(editor()->tagRowShown());
        for (int turn = 0; turn < 3; ++turn)
            wheel(body, at, QPoint(0, 120));
        EXPECT_TRUE(editor()->tagRowShown());
        wheel(body, at, QPoint(0, -120));
        EXPECT_FALSE(editor()->tagRowShown());
        for (int turn = 0; turn < 3; ++turn)
            wheel(body, at, QPoint(0, 120));
        // Nothing moved the main screen: the note is open where it was.
        QCoreApplication::processEvents();
        EXPECT_EQ(main()->scrollView()->contentOffset(), offset);
        EXPECT_FALSE(main()->scrollView()->isDragging());
        EXPECT_TRUE(main()->isShowTextView());
        EXPECT_FALSE(main()->isEditorHidden());
        shot(o == InterfaceOrientation::Portrait ? "editor-wheel-portrait" : "editor-wheel-landscape");
        main()->closeEditor(0);
        ASSERT_EVENTUALLY(!main()->isShowTextView());
    }
}
