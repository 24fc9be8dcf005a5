// Controllers of the editor panel on their own: each made from the few parts
// it uses and a recording stand-in for the rest of the panel.

#include "editor/content/NoteEditSession.h"
#include "editor/screen/EditingState.h"
#include "editor/screen/EditorKeyBarController.h"
#include "editor/screen/EditorTagController.h"
#include "editor/screen/KeyBar.h"
#include "editor/screen/SingleViewBody.h"
#include "editor/tags/TagField.h"
#include "editor/tags/TagRules.h"

#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Satisfies the session's need for note fields with empty answers. The tests look at the widgets
// directly, so nothing they check passes through here.
class NoFields : public NoteEditFields {
public:
    NoteContent::Body bodyContent() const override { return {}; }
    void setBodyContent(const NoteContent::Body&) override {}
    bool bodyHasText() const override { return false; }
    bool bodyIsModified() const override { return false; }
    QString titleFieldText() const override { return {}; }
    void setTitleFieldText(const QString&) override {}
};

// Records the requests in order, so a test can check both what was asked of the panel and that
// nothing was.
class KeyPanel : public EditorKeyBarController::Panel {
public:
    void doneEditing() override { asked << QStringLiteral("done"); }
    void attachFromKeyBar() override { asked << QStringLiteral("attach"); }
    QStringList asked;
};

class KeyBarAlone : public ::testing::Test {
protected:
    void typeIntoBody(const QString& text)
    {
        // Inserting through a cursor leaves an undo step, whereas replacing the whole text would
        // clear the undo history.
        QTextCursor c(body.textEdit()->document());
        c.movePosition(QTextCursor::End);
        c.insertText(text);
    }

    // The order of the members matters. The widgets are children of the page and are destroyed
    // before it; a page that went first would try to delete them. The controller comes last
    // because it is given everything above it.
    QWidget page;
    SingleViewBody body{&page};
    QLineEdit title{&page};
    KeyBar bar{&page};
    NoFields fields;
    NoteEditSession session{fields};
    EditingState state;
    KeyPanel panel;
    EditorKeyBarController keys{{body, title, bar, session, state}, panel};
};

} // namespace

TEST_F(KeyBarAlone, UndoAndRedoActOnTheControlBeingEdited)
{
    // Undo takes back " today" in the title or "Milk" in the body, whichever is being edited. With
    // the tag control current, neither text may change.
    const struct {
        int control;
        QString title, body;   // after the undo key
    } cases[] = {
        {EditingState::TitleControl, QStringLiteral("Errands"), QStringLiteral("Milk")},
        {EditingState::BodyControl, QStringLiteral("Errands today"), QString()},
        {EditingState::TagControl, QStringLiteral("Errands today"), QStringLiteral("Milk")},
    };
    for (const auto& c : cases) {
        // setText clears the line edit's undo history and insert adds one step, so a single undo
        // ends at "Errands".
        title.setText(QStringLiteral("Errands"));
        title.insert(QStringLiteral(" today"));
        body.textEdit()->clear();
        body.clearUndoHistory();
        typeIntoBody(QStringLiteral("Milk"));
        state.currentEditingControl = c.control;

        keys.sendKey(3);
        EXPECT_EQ(title.text(), c.title) << c.control;
        EXPECT_EQ(body.textEdit()->toPlainText(), c.body) << c.control;

        keys.sendKey(4);
        EXPECT_EQ(title.text(), QStringLiteral("Errands today")) << c.control;
        EXPECT_EQ(body.textEdit()->toPlainText(), QStringLiteral("Milk")) << c.control;
    }
    // Undo and redo are done by the controller itself, without asking the panel.
    EXPECT_TRUE(panel.asked.isEmpty());
}

TEST_F(KeyBarAlone, DoneAndAttachKeysAreHandedToThePanel)
{
    keys.sendKey(0);
    keys.sendKey(11);
    EXPECT_EQ(panel.asked, (QStringList{QStringLiteral("done"), QStringLiteral("attach")}));
}

namespace {

// Never refuses for a lock, so tag changes go through.
class TagPanel : public EditorTagController::Panel {
public:
    void resizeScrollView() override { ++layouts; }
    void showEditingLook(bool) override {}
    void bodyScrolled() override {}
    bool refuseWhenLocked() override { return false; }
    int layouts = 0;
};

class TagRowAlone : public ::testing::Test {
protected:
    QWidget view;
    SingleViewBody body{&view};
    NoFields fields;
    NoteEditSession session{fields};
    EditingState state;
    EditorLayout::Frames frames;
    // Stays null throughout, so the controller has to work without an info panel.
    std::unique_ptr<InfoPanel> infoPanel;
    int fontHeight = 19;
    bool closing = false;
    TagPanel panel;
    EditorTagController tags{{view, body, session, state, frames, infoPanel, fontHeight, closing}, panel};
};

} // namespace

TEST_F(TagRowAlone, AWordLeftInTheFieldIsStoredAsATagAtTheSave)
{
    // The session needs a note before the tag list is set up, since the tags are stored on that
    // note.
    session.startNewNote(Data_Note());
    tags.initTagList();
    tags.tagField()->lineEdit()->setText(QStringLiteral("Garden"));   // typed, never confirmed

    // The save first turns the leftover text into a token, then reports that the tags changed. A
    // second call finds the same tags and returns false.
    EXPECT_TRUE(tags.storeChangedTags());
    EXPECT_EQ(tags.tagField()->tokens(), QStringList{QStringLiteral("Garden")});
    EXPECT_EQ(TagRules::namesOf(session.memoData()->tags()), QStringList{QStringLiteral("Garden")});
    EXPECT_FALSE(tags.storeChangedTags()) << "nothing changed since the last save";
}
