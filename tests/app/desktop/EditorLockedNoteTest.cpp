// A note locked against editing in the running app's editor: its tag row
// takes neither a chip's cross nor typed tags, and a tap on its body shows
// the lock's message instead of the editing look. Unlocked, the row takes
// both again and they are stored.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "editor/tags/TagField.h"
#include "editor/tags/TagRules.h"
#include "platform/core/Strings.h"
#include "shell/main/MainView.h"
#include "store/DBAccess.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/PopupMsg.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QStyleHints>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

namespace {

const QStringList kTags{QStringLiteral("home"), QStringLiteral("garden")};

class EditorLockedNote : public InBothOrientations<AppFixture> {
protected:
    // A stored note with two tags, locked, open in the editor.
    void openLocked()
    {
        Data_Note note = typedItem(0, QStringLiteral("Errands"));
        note.setTags(QStringLiteral("00000|home|00000|garden"));
        note.setEditlock(1);
        ASSERT_TRUE(openStored(note, QStringLiteral("Errands\nthe list\n")));
        noteIdx = note.idx();
        ASSERT_EVENTUALLY(field()->isVisible());
        ASSERT_EQ(field()->tokens(), kTags);
    }
    TagField* field() const { return editor()->tagField(); }
    // The chip of a tag, laid out in the row.
    QWidget* chip(const QString& name) const
    {
        const int index = int(field()->tokens().indexOf(name));
        QList<QWidget*> chips;
        for (QWidget* w : field()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w != field()->lineEdit() && w != field()->listButton() && w != field()->tagIcon()
                && w != field()->refusalHint() && w->isVisible())
                chips << w;
        }
        return index >= 0 && index < chips.size() ? chips[index] : nullptr;
    }
    // A click on the window at the chip's cross.
    void clickCross(const QString& name)
    {
        QWidget* c = chip(name);
        ASSERT_NE(c, nullptr) << name.toStdString();
        const QPoint cross(c->width() - 10, c->height() / 2);
        QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {}, c->mapTo(top(), cross));
        QCoreApplication::processEvents();
    }
    // Keys as the keyboard gives them: to the window, which hands them to its focus.
    void type(const QString& ascii)
    {
        for (QChar c : ascii)
            QTest::sendKeyEvent(QTest::Click, top()->windowHandle(), Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Click, top()->windowHandle(), Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    int lockMessagesShown() const
    {
        int n = 0;
        for (PopupMsg* m : editor()->findChildren<PopupMsg*>())
            n += m->message() == LocalizedString(QStringLiteral("31_04")) ? 1 : 0;
        return n;
    }
    QStringList storedTags() const { return TagRules::namesOf(gDBAccess->getTagStrByNoteIdx(noteIdx)); }
    void closeEditor()
    {
        tap(editor()->button(QStringLiteral("back")));
        ASSERT_EVENTUALLY(!main()->isShowTextView() || main()->isEditorHidden());
    }

    int noteIdx = 0;
};

} // namespace

TEST_P(EditorLockedNote, TheTagRowRefusesACrossAndTypedTags)
{
    openLocked();
    ASSERT_FALSE(HasFatalFailure());

    clickCross(QStringLiteral("home"));
    EXPECT_EQ(field()->tokens(), kTags) << "a cross took a tag off a locked note";

    tap(field()->lineEdit());
    EXPECT_FALSE(field()->lineEdit()->hasFocus());
    type(QStringLiteral("trip"));
    EXPECT_EQ(field()->tokens(), kTags) << "a typed tag went into a locked note";
    EXPECT_TRUE(field()->lineEdit()->text().isEmpty());
    EXPECT_FALSE(editor()->doneButton()->isVisible());
    shot(QStringLiteral("locked-tag-row"));

    closeEditor();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(storedTags(), kTags);
    const std::optional<Data_Note> stored = gDBAccess->getNoteWithIdx(noteIdx);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->editlock(), 1);
}

TEST_P(EditorLockedNote, ABodyTapShowsTheLockMessageAndKeepsTheViewingLook)
{
    openLocked();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(lockMessagesShown(), 0);
    auto* text = qobject_cast<QTextEdit*>(editor()->body()->widget());
    ASSERT_NE(text, nullptr);
    const QString before = text->toPlainText();

    QTest::mouseClick(top()->windowHandle(), Qt::LeftButton, {},
                      text->viewport()->mapTo(top(), text->viewport()->rect().center()));
    QCoreApplication::processEvents();
    EXPECT_EQ(lockMessagesShown(), 1);
    EXPECT_TRUE(alerts.isEmpty());
    // The viewing look: no Done, no key bar, the add button still there.
    EXPECT_FALSE(editor()->doneButton()->isVisible());
    EXPECT_FALSE(editor()->keyBarAttached());
    EXPECT_TRUE(editor()->button(QStringLiteral("add"))->isVisible());
    EXPECT_FALSE(text->hasFocus());
    type(QStringLiteral("x"));
    EXPECT_EQ(text->toPlainText(), before);
    shot(QStringLiteral("locked-body-tap"));

    // Unlocked, the body that was refused shows no caret of its own until it
    // is tapped: nothing blinks where the tap put the cursor.
    tap(editor()->button(QStringLiteral("lock")));
    ASSERT_EQ(editor()->memoData()->editlock(), 0);
    ASSERT_FALSE(text->hasFocus());
    const QRect caret = text->cursorRect().adjusted(-2, -2, 2, 2);
    const QImage first = text->viewport()->grab(caret).toImage();
    const int blink = QGuiApplication::styleHints()->cursorFlashTime();
    for (int i = 0; i < 6; ++i) {
        QTest::qWait(blink / 5);
        EXPECT_EQ(text->viewport()->grab(caret).toImage(), first) << "a caret blinks in the body at " << i;
    }
    // A tap now begins editing as on any note.
    tap(text->viewport());
    EXPECT_TRUE(text->hasFocus());
    EXPECT_TRUE(editor()->doneButton()->isVisible());
    type(QStringLiteral("x"));
    EXPECT_NE(text->toPlainText(), before);
}

TEST_P(EditorLockedNote, UnlockedTheTagRowTakesACrossAndTypedTagsAgain)
{
    openLocked();
    ASSERT_FALSE(HasFatalFailure());
    tap(editor()->button(QStringLiteral("lock")));
    ASSERT_EQ(editor()->memoData()->editlock(), 0);

    clickCross(QStringLiteral("home"));
    EXPECT_EQ(field()->tokens(), QStringList{QStringLiteral("garden")});
    tap(field()->lineEdit());
    ASSERT_TRUE(field()->lineEdit()->hasFocus());
    type(QStringLiteral("trip"));
    EXPECT_EQ(field()->tokens(), (QStringList{QStringLiteral("garden"), QStringLiteral("trip")}));
    shot(QStringLiteral("unlocked-tag-row"));

    tap(editor()->doneButton());
    ASSERT_EVENTUALLY(!editor()->isSaving() && !editor()->doneButton()->isVisible());
    closeEditor();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(storedTags(), (QStringList{QStringLiteral("garden"), QStringLiteral("trip")}));
    const std::optional<Data_Note> stored = gDBAccess->getNoteWithIdx(noteIdx);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->editlock(), 0);
}

VQ_IN_BOTH_ORIENTATIONS(EditorLockedNote);
