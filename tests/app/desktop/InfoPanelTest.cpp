// The info panel of a to-do, an anniversary and a diary entry in the running
// app: a click anywhere on it opens the options, also after the body was
// typed into and left with Done, and never starts typing in the body.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/info/TodoInfo.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "list/view/ListView.h"
#include "platform/popover/Popover.h"
#include "shell/adapters/EditorPanelAdapter.h"
#include "shell/adapters/ListPanelAdapter.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"

#include <QApplication>
#include <QTest>
#include <QTextEdit>

namespace {

class InfoPanelClicks : public AppFixture {
protected:
    ListView* list() const { return static_cast<ListPanelAdapter*>(main()->listPanel())->list(); }
    TextEditor* editor() const
    {
        auto* e = static_cast<EditorPanelAdapter*>(main()->editor());
        return e ? e->editor() : nullptr;
    }
    TodoInfo* panel() const { return editor() ? dynamic_cast<TodoInfo*>(editor()->infoPanel()) : nullptr; }
    QTextEdit* bodyEdit() const { return qobject_cast<QTextEdit*>(editor()->body()->widget()); }

    // Stores a note of the kind and opens it from the list.
    void openNew(int kind, const QString& title)
    {
        Data_Note note = typedItem(kind, title);
        ASSERT_TRUE(gDBAccess->insertNoteWithNoteData(note, QString(), QString()));
        main()->showFolder(-1);
        main()->showFolder(0);
        int idx = -1;
        ASSERT_EVENTUALLY([&] {
            for (const Data_Note& n : list()->noteArray())
                if (n.title() == title)
                    idx = n.idx();
            return idx > 0 && !list()->isLoading();
        }());
        list()->responseClickNote(idx);
        ASSERT_EVENTUALLY(editor() && editor()->memoData() && panel() && panel()->isVisible());
        QCoreApplication::processEvents();
    }
    // Clicks the panel at a point as the mouse does: press and release at the window.
    void clickPanel(const QPoint& at)
    {
        QWidget* w = panel();
        const QPoint inWindow = w->mapTo(window(), at);
        QWidget* target = window()->childAt(inWindow);
        ASSERT_TRUE(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window(), inWindow));
        QCoreApplication::processEvents();
    }
    bool optionsOpen() const
    {
        return panel() && panel()->popoverController() && panel()->popoverController()->isVisible();
    }
    bool typingInBody() const
    {
        return editor()->editingState().currentEditingControl == EditingState::BodyControl;
    }
};

} // namespace

TEST_F(InfoPanelClicks, EveryPartOfThePanelOpensTheOptions)
{
    struct Case {
        int kind;
        const char* title;
    };
    for (const Case& c : {Case{1, "pay rent"}, Case{3, "wedding day"}, Case{4, "a quiet day"}}) {
        SCOPED_TRACE(c.title);
        openNew(c.kind, QString::fromUtf8(c.title));
        const QRect r = panel()->rect();
        // The left part (the big date or the state), the middle and the right (the pencil).
        for (const QPoint at : {QPoint(r.width() / 4, r.height() / 3), r.center(),
                                QPoint(r.width() - 30, 36)}) {
            SCOPED_TRACE(testing::Message() << "at " << at.x() << "," << at.y());
            if (c.kind == 1 && panel()->checkButton() && panel()->checkButton()->geometry().contains(at))
                continue;
            clickPanel(at);
            ASSERT_EVENTUALLY(optionsOpen());
            EXPECT_FALSE(typingInBody());
            panel()->popoverController()->dismiss();
            ASSERT_EVENTUALLY(!optionsOpen());
        }
        // Typed into the body and left with Done, the panel comes back and answers.
        bodyEdit()->setFocus(Qt::MouseFocusReason);
        ASSERT_EVENTUALLY(typingInBody());
        editor()->doneButton()->click();
        ASSERT_EVENTUALLY(!typingInBody() && panel()->isVisible());
        EXPECT_FALSE(editor()->editingState().isScreenKeyboard);
        clickPanel(panel()->rect().center());
        ASSERT_EVENTUALLY(optionsOpen());
        panel()->popoverController()->dismiss();
        shot(QStringLiteral("info-panel-kind%1").arg(c.kind));
        main()->closeEditor(0);
        ASSERT_EVENTUALLY(!main()->isShowTextView());
    }
}
