// A tag typed into the running app's tag line and added with Return: undo
// right after it does not bring the typed word back beside the tag, and Done
// ends the line's editing, its caret and its search status gone.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/screen/TextEditor.h"
#include "editor/tags/TagField.h"
#include "editor/tags/TagSuggestions.h"
#include "store/DBAccess.h"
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
