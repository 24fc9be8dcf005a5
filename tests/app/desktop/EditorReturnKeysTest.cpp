// Return in the editor's two lines, pressed as the keyboard gives it: in the
// tag line it adds the tag and nothing else (the body and its title stay as
// they were), in the title it ends the title and typing goes on in the body.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "editor/tags/TagField.h"
#include "list/view/ListView.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"

#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

namespace {

class EditorReturnKeys : public AppFixture {
protected:
    // Keys as the keyboard gives them: to the window, which hands them to its focus.
    void type(const QString& text)
    {
        for (QChar c : text) {
            const bool ret = c == QLatin1Char('\n');
            const Qt::Key key = ret                ? Qt::Key_Return
                                : c.isLetter()     ? Qt::Key(c.toUpper().unicode())
                                : c == QLatin1Char(' ') ? Qt::Key_Space
                                                   : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, top()->windowHandle(), key, ret ? QStringLiteral("\r") : QString(c),
                                Qt::NoModifier);
        }
        QCoreApplication::processEvents();
    }
    QString bodyText() const { return qobject_cast<QTextEdit*>(editor()->body()->widget())->toPlainText(); }
    // Done, and the note as stored after it.
    void finish()
    {
        tap(editor()->doneButton());
        ASSERT_EVENTUALLY(!editor()->isSaving() && !editor()->doneButton()->isVisible());
    }
};

using EditorReturnKeysTurned = InBothOrientations<EditorReturnKeys>;

} // namespace

TEST_P(EditorReturnKeysTurned, ReturnInTheTagLineAddsTheTagAndLeavesBodyAndTitle)
{
    Data_Note note = typedItem(0, QStringLiteral("Errands"));
    note.setSettitle(0);   // the title comes from the body's first line
    note.setTags(QStringLiteral("00000|home"));
    ASSERT_TRUE(openStored(note, QStringLiteral("Errands\nthe list")));
    ASSERT_EVENTUALLY(editor()->tagField()->isVisible());
    QLineEdit* line = editor()->tagField()->lineEdit();
    const QString body = bodyText();
    ASSERT_TRUE(body.startsWith(QStringLiteral("Errands\nthe list"))) << body.toStdString();

    tap(line);
    ASSERT_TRUE(line->hasFocus());
    type(QStringLiteral("garden\n"));
    EXPECT_EQ(editor()->tagField()->tokens(), (QStringList{QStringLiteral("home"), QStringLiteral("garden")}));
    EXPECT_TRUE(line->text().isEmpty());
    EXPECT_EQ(bodyText(), body) << "the body is untouched";
    shot(QStringLiteral("tag-added-with-return"));

    finish();
    const QString stored = gDBAccess->getNoteTextByIdx(note.idx());
    EXPECT_TRUE(stored.startsWith(QStringLiteral("Errands\nthe list"))) << stored.toStdString();
    const std::optional<Data_Note> saved = gDBAccess->getNoteWithIdx(note.idx());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title(), QStringLiteral("Errands"));
    EXPECT_TRUE(gDBAccess->getTagStrByNoteIdx(note.idx()).contains(QStringLiteral("garden")));
}

TEST_P(EditorReturnKeysTurned, ReturnInTheTitleGoesOnInTheBody)
{
    Data_Note note = typedItem(0, QStringLiteral("Plan"));
    ASSERT_TRUE(openStored(note, QStringLiteral("Plan\nfirst steps")));
    QLineEdit* title = editor()->titleField();
    tap(title);
    ASSERT_TRUE(title->hasFocus());
    QTest::keyClick(top()->windowHandle(), Qt::Key_A, Qt::ControlModifier);   // the old title goes as typing starts
    type(QStringLiteral("Dark title\ndark body line "));
    EXPECT_EQ(title->text(), QStringLiteral("Dark title"));
    EXPECT_TRUE(editor()->body()->hasFocus());
    EXPECT_TRUE(bodyText().contains(QStringLiteral("dark body line"))) << bodyText().toStdString();
    shot(QStringLiteral("title-ended-with-return"));

    finish();
    const std::optional<Data_Note> saved = gDBAccess->getNoteWithIdx(note.idx());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title(), QStringLiteral("Dark title"));
    EXPECT_TRUE(gDBAccess->getNoteTextByIdx(note.idx()).contains(QStringLiteral("dark body line")));
}

VQ_IN_BOTH_ORIENTATIONS(EditorReturnKeysTurned);
