// Editing a note in the running app: the key bar's keys act and leave the
// caret in the body, and the editor's own dialogs (the attach menu, the
// photo picker, the map sheet) do not end the editing or close the note.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/map/MapDlg.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/KeyBar.h"
#include "editor/screen/SingleViewBody.h"
#include "editor/screen/TextEditor.h"
#include "list/view/ListView.h"
#include "platform/popover/Popover.h"
#include "platform/ui/KeyboardModel.h"
#include "shell/adapters/EditorPanelAdapter.h"
#include "shell/adapters/ListPanelAdapter.h"
#include "shell/main/MainView.h"
#include "toolkit/controls/DrawnButton.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>

namespace {

class EditingKeys : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        KeyboardModel::shared().install();
    }
    ListView* list() const { return static_cast<ListPanelAdapter*>(main()->listPanel())->list(); }
    TextEditor* editor() const
    {
        auto* e = static_cast<EditorPanelAdapter*>(main()->editor());
        return e ? e->editor() : nullptr;
    }
    QTextEdit* bodyEdit() const { return qobject_cast<QTextEdit*>(editor()->body()->widget()); }
    QString bodyText() const { return editor()->body()->content().text; }

    // Opens the first note of the list and puts the caret at the end of its
    // first line, as a click there would.
    void editFirstNote()
    {
        ASSERT_EVENTUALLY(!list()->noteArray().isEmpty());
        list()->responseClickNote(list()->noteArray().first().idx());
        ASSERT_EVENTUALLY(editor() && editor()->memoData());
        // What the opening left queued (the lock's look) runs first.
        QCoreApplication::processEvents();
        QTextEdit* e = bodyEdit();
        ASSERT_NE(e, nullptr);
        e->setFocus(Qt::MouseFocusReason);
        QTextCursor c = e->textCursor();
        c.movePosition(QTextCursor::Start);
        c.movePosition(QTextCursor::EndOfBlock);
        e->setTextCursor(c);
        ASSERT_EVENTUALLY(editor()->keyBar()->isVisible());
    }
    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    bool stillEditing() const
    {
        return editor() && bodyEdit()->hasFocus() && editor()->keyBar()->isVisible()
               && editor()->editingState().currentEditingControl == EditingState::BodyControl;
    }
};

} // namespace

TEST_F(EditingKeys, EveryKeyActsAndLeavesTheCaretInTheBody)
{
    struct Case {
        KeyBar::Key key;
        const char* name;
        QString added;   // what the key puts before the caret; empty for a moving key
    };
    const Case cases[] = {
        {KeyBar::Tab, "tab", QStringLiteral("\t")},
        {KeyBar::Bullet, "bullet", QStringLiteral("\u2022 ")},
        {KeyBar::Dash, "dash", QStringLiteral("- ")},
        {KeyBar::Checkbox, "checkbox", QString()},
        {KeyBar::CursorLeft, "cursor left", QString()},
        {KeyBar::CursorRight, "cursor right", QString()},
    };
    editFirstNote();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = bodyText();
        const int caret = bodyEdit()->textCursor().position();
        click(editor()->keyBar()->key(c.key));
        ASSERT_TRUE(stillEditing());
        if (c.key == KeyBar::CursorLeft)
            EXPECT_EQ(bodyEdit()->textCursor().position(), caret - 1);
        else if (c.key == KeyBar::CursorRight)
            EXPECT_EQ(bodyEdit()->textCursor().position(), caret + 1);
        else if (c.key == KeyBar::Checkbox)
            EXPECT_NE(bodyText(), before);
        else
            EXPECT_EQ(bodyText().mid(caret, c.added.size()), c.added);
        // What is typed next goes into the body.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("q"));
        EXPECT_TRUE(bodyText().contains(QLatin1Char('q'))) << bodyText().toStdString();
        bodyEdit()->undo();
    }
    shot(QStringLiteral("editing-keys"));
}

TEST_F(EditingKeys, TheAttachMenuAndThePhotoPickerKeepTheEditingAndThePictureComesIn)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("red.png"));
    QImage red(120, 80, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picture));

    editFirstNote();
    const int pictures = int(static_cast<SingleViewBody*>(editor()->body())->pictureFileNames().size());
    const int caret = bodyEdit()->textCursor().position();
    click(editor()->keyBar()->key(KeyBar::Attach));
    Popover* menu = editor()->window()->findChild<Popover*>();
    ASSERT_TRUE(menu && menu->isVisible());
    ASSERT_TRUE(stillEditing()) << "the menu leaves the keyboard to the body";
    // Escape closes the menu and keeps the editing.
    pressEscape();
    ASSERT_EVENTUALLY(!menu || !menu->isVisible());
    ASSERT_TRUE(stillEditing());

    editor()->OnAttachPhoto();   // the menu's Photo
    QFileDialog* picker = nullptr;
    ASSERT_EVENTUALLY((picker = editor()->window()->findChild<QFileDialog*>()) != nullptr && picker->isVisible());
    // The picker's own file name field has the keyboard now.
    if (auto* field = picker->findChild<QLineEdit*>())
        field->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_NE(editor(), nullptr) << "the picker must not close the note";
    // The user picks the file (what the dialog's accepting reports).
    emit picker->fileSelected(picture);
    picker->close();
    // The window manager hands the activation back to the app's window.
    editor()->window()->activateWindow();
    ASSERT_EVENTUALLY(editor() && static_cast<SingleViewBody*>(editor()->body())->pictureFileNames().size()
                                      == pictures + 1);
    ASSERT_EVENTUALLY(stillEditing());
    EXPECT_GT(bodyEdit()->textCursor().position(), caret) << "inserted where the caret was, caret after it";
    shot(QStringLiteral("editing-photo-inserted"));
}

TEST_F(EditingKeys, TheMapSheetsSearchFieldDoesNotCloseTheNote)
{
    editFirstNote();
    editor()->OnAttachMap();   // the menu's Map
    MapDlg* map = nullptr;
    ASSERT_EVENTUALLY((map = editor()->window()->findChild<MapDlg*>()) != nullptr && map->isVisible());
    // The sheet's search field (or the field an alert hands the focus back
    // to) takes the keyboard.
    QLineEdit* field = map->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_NE(editor(), nullptr) << "the map sheet must not close the note";
    map->cancelSetting();
    ASSERT_EVENTUALLY(editor()->window()->findChild<MapDlg*>() == nullptr);
    EXPECT_NE(editor(), nullptr);
}
