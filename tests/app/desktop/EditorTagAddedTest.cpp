// A tag typed into the running app's tag line and added with Return: undo
// right after it does not bring the typed word back beside the tag, and Done
// ends the line's editing, its caret and its search status gone; a tag past
// the most a note takes is refused with a hint in the line's row.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/screen/TextEditor.h"
#include "editor/tags/TagField.h"
#include "editor/tags/TagSuggestions.h"
#include "store/DBAccess.h"
#include "store/TagText.h"
#include "toolkit/controls/DrawnButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

namespace {

class EditorTagAdded : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Data_Note note = typedItem(0, QStringLiteral("Errands"));
        note.setTags(QStringLiteral("00000|home"));
        ASSERT_TRUE(openStored(note, QStringLiteral("Errands\nthe list")));
        noteIdx = note.idx();
        ASSERT_EVENTUALLY(editor()->tagField()->isVisible());
        line = editor()->tagField()->lineEdit();
        tap(line);
        ASSERT_TRUE(line->hasFocus());
    }
    // Keys as the keyboard gives them: to the window, which hands them to its focus.
    void key(Qt::Key k, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::sendKeyEvent(QTest::Click, top()->windowHandle(), k, text, mods);
        QCoreApplication::processEvents();
    }
    void type(const QString& ascii)
    {
        for (QChar c : ascii)
            key(Qt::Key(c.toUpper().unicode()), QString(c));
    }
    QStringList tokens() const { return editor()->tagField()->tokens(); }

    int noteIdx = 0;
    QLineEdit* line = nullptr;
};

} // namespace

TEST_F(EditorTagAdded, UndoRightAfterATagIsAddedBringsNoTypedWordBack)
{
    type(QStringLiteral("trip"));
    key(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(tokens(), (QStringList{QStringLiteral("home"), QStringLiteral("trip")}));
    ASSERT_TRUE(line->text().isEmpty());

    key(Qt::Key_Z, QString(), Qt::ControlModifier);
    EXPECT_TRUE(line->text().isEmpty()) << line->text().toStdString();
    EXPECT_FALSE(line->hasSelectedText());
    EXPECT_EQ(tokens(), (QStringList{QStringLiteral("home"), QStringLiteral("trip")}));
    shot(QStringLiteral("tag-added-then-undo"));

    // Undo still takes back what is typed after the tag.
    type(QStringLiteral("sun"));
    key(Qt::Key_Z, QString(), Qt::ControlModifier);
    EXPECT_TRUE(line->text().isEmpty()) << line->text().toStdString();
}

TEST_F(EditorTagAdded, DoneAfterATagAddedWithReturnEndsTheTagLine)
{
    auto* suggestions = line->findChild<TagSuggestions*>();
    ASSERT_NE(suggestions, nullptr);
    type(QStringLiteral("zq"));
    ASSERT_FALSE(suggestions->statusText().isEmpty()) << "a word nothing matches";
    key(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(tokens(), (QStringList{QStringLiteral("home"), QStringLiteral("zq")}));
    EXPECT_TRUE(suggestions->statusText().isEmpty()) << "the word became a tag";

    DrawnButton* done = editor()->doneButton();
    ASSERT_TRUE(done->isVisible());
    tap(done);
    ASSERT_EVENTUALLY(!editor()->isSaving() && !editor()->doneButton()->isVisible());
    EXPECT_FALSE(line->hasFocus()) << "the caret stays in the tag line";
    EXPECT_TRUE(suggestions->statusText().isEmpty());
    EXPECT_FALSE(suggestions->statusLabel()->isVisible());
    EXPECT_EQ(tokens(), (QStringList{QStringLiteral("home"), QStringLiteral("zq")}));
    EXPECT_EQ(gDBAccess->getTagStrByNoteIdx(noteIdx).split(QLatin1Char('|')).value(3), QStringLiteral("zq"));
    shot(QStringLiteral("tag-added-then-done"));
}

TEST_F(EditorTagAdded, ATagPastTheBoundIsRefusedWithAHintInTheRow)
{
    // "home" and 99 typed tags make the most a note takes.
    for (int i = 1; i < TagText::kMaxTagsPerNote; ++i)
        type(QStringLiteral("t%1,").arg(i));
    ASSERT_EQ(tokens().size(), TagText::kMaxTagsPerNote);
    TagField* field = editor()->tagField();
    EXPECT_FALSE(field->refusalHint()->isVisible());

    type(QStringLiteral("t100"));
    key(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(tokens().size(), TagText::kMaxTagsPerNote);
    EXPECT_FALSE(tokens().contains(QStringLiteral("t100")));
    QLabel* hint = field->refusalHint();
    ASSERT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("A note can have at most 100 tags: \u201ct100\u201d was not added."));
    // Seen: inside the field's row, in full.
    EXPECT_TRUE(field->rect().contains(hint->geometry()));
    EXPECT_GE(hint->width(), hint->fontMetrics().horizontalAdvance(hint->text()));
    shot(QStringLiteral("tag-refused-past-the-bound"));

    // Typing again puts the hint away; a tag already there is still no new one.
    type(QStringLiteral("t5"));
    EXPECT_FALSE(hint->isVisible());
    key(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_FALSE(hint->isVisible());

    // With one tag taken away the refused one goes in.
    key(Qt::Key_Backspace);
    ASSERT_EQ(tokens().size(), TagText::kMaxTagsPerNote - 1);
    type(QStringLiteral("t100,"));
    EXPECT_EQ(tokens().size(), TagText::kMaxTagsPerNote);
    EXPECT_EQ(tokens().last(), QStringLiteral("t100"));
    EXPECT_FALSE(hint->isVisible());

    tap(editor()->doneButton());
    ASSERT_EVENTUALLY(!editor()->isSaving() && !editor()->doneButton()->isVisible());
    EXPECT_EQ(gDBAccess->getTagsFromNote(noteIdx).size(), TagText::kMaxTagsPerNote);
}
