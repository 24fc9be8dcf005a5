// Turning the window while a note is typed into: the title stays, the typing
// goes on, and "‹" then closes the note rather than editing the title.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "list/view/ListView.h"
#include "platform/ui/InterfaceWindow.h"
#include "shell/adapters/EditorPanelAdapter.h"
#include "shell/adapters/ListPanelAdapter.h"
#include "shell/main/MainView.h"
#include "toolkit/controls/DrawnButton.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

namespace {

// Opens the first listed note, types a letter into its body, turns the window and compares the
// title, then presses back and checks that the note closes. The helpers look up the list, editor
// and body on every call and keep no pointers, so the checks after the turn and after the close
// see whatever is current then. Both turns run in one test on one window, so the landscape pass
// starts from the state the portrait pass left.
class RotateWhileTyping : public AppFixture {
protected:
    ListView* list() const { return static_cast<ListPanelAdapter*>(main()->listPanel())->list(); }
    // Null when the main view has no editor panel, so callers that may run after a close test it
    // first.
    TextEditor* editor() const
    {
        auto* e = static_cast<EditorPanelAdapter*>(main()->editor());
        return e ? e->editor() : nullptr;
    }
    QTextEdit* bodyEdit() const { return qobject_cast<QTextEdit*>(editor()->body()->widget()); }
};

} // namespace

TEST_F(RotateWhileTyping, TheTitleStaysAndBackClosesTheNote)
{
    for (InterfaceOrientation to : {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeRight}) {
        SCOPED_TRACE(to == InterfaceOrientation::Portrait ? "to portrait" : "to landscape");
        ASSERT_EVENTUALLY(!list()->noteArray().isEmpty());
        list()->responseClickNote(list()->noteArray().first().idx());
        ASSERT_EVENTUALLY(editor() && editor()->memoData() && main()->isShowTextView());
        QCoreApplication::processEvents();
        bodyEdit()->setFocus(Qt::MouseFocusReason);
        // The body must be the recorded control before the turn, or the last check, that the title
        // did not become it, would prove little.
        ASSERT_EVENTUALLY(editor()->editingState().currentEditingControl == EditingState::BodyControl);
        QTest::keyClicks(bodyEdit(), QStringLiteral("x"));
        QCoreApplication::processEvents();
        // Read after the keystroke, so that only the turn lies between the two readings; an empty
        // title would make the comparison pass for nothing.
        const QString title = editor()->titleField()->text();
        ASSERT_FALSE(title.isEmpty());

        ASSERT_TRUE(app->mainWindow()->rotateTo(to));
        QCoreApplication::processEvents();
        EXPECT_EQ(editor()->titleField()->text(), title);
        EXPECT_FALSE(editor()->titleField()->hasFocus());
        shot(to == InterfaceOrientation::Portrait ? "rotated-typing-portrait" : "rotated-typing-landscape");

        editor()->backButton()->click();
        ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
        // A closed editor may be gone or merely hidden; when it is gone the condition is false and
        // the check passes.
        EXPECT_FALSE(editor() && editor()->titleField()->hasFocus());
        EXPECT_FALSE(editor() && editor()->editingState().currentEditingControl == EditingState::TitleControl);
    }
}
