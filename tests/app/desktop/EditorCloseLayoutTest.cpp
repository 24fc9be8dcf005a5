// Closing the editor as a user does, in both orientations: whatever was done
// in the note (nothing, a line and a photo, a tag), "‹" brings the main
// screen back to its page with the list, the folder panel and the recent
// list where the layout puts them; and Done after a photo takes the key bar
// away with the keyboard.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/screen/EditorBody.h"
#include "editor/screen/KeyBar.h"
#include "editor/screen/SingleViewBody.h"
#include "editor/screen/TextEditor.h"
#include "editor/tags/TagField.h"
#include "list/view/ListView.h"
#include "platform/popover/Popover.h"
#include "platform/ui/DimmingLayer.h"
#include "platform/ui/Orientation.h"
#include "platform/ui/PagingScrollView.h"
#include "shell/main/MainChildren.h"
#include "shell/main/MainLayout.h"
#include "shell/main/MainView.h"
#include "shell/panel/FolderView.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/PopupMenuCtrl.h"
#include "toolkit/controls/UIButtonWithLongTap.h"

#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

#include <functional>

namespace {

class EditorCloseLayout : public AppFixture {
protected:
    bool portrait() const { return main()->isPortrait(); }
    void key(Qt::Key k, const QString& text = QString())
    {
        QTest::sendKeyEvent(QTest::Click, top()->windowHandle(), k, text, Qt::NoModifier);
        QCoreApplication::processEvents();
    }
    void typeWord(const QString& word)
    {
        for (QChar c : word)
            key(Qt::Key(c.toUpper().unicode()), QString(c));
    }
    QWidget* listAddButton() const { return list()->findChild<UIButtonWithLongTap*>(); }
    // A new note opened by a "+", typing in its body.
    void openNewNoteWith(QWidget* plus)
    {
        tap(plus);
        ASSERT_EVENTUALLY(editor() && editor()->memoData() && main()->isShowTextView());
        ASSERT_EVENTUALLY(editor()->body()->hasFocus());
        QCoreApplication::processEvents();
    }
    // The photo picked through the key bar's attach key and its menu's Photo.
    void attachPhotoThroughTheKeyBar(const QString& file)
    {
        ASSERT_TRUE(editor()->keyBar()->isVisible());
        tap(editor()->keyBar()->key(KeyBar::Attach));
        auto* rows = shownPopover() ? qobject_cast<PopupMenuCtrl*>(shownPopover()->content()) : nullptr;
        ASSERT_NE(rows, nullptr);
        tap(rows->button(0));
        QFileDialog* picker = nullptr;
        ASSERT_EVENTUALLY((picker = top()->findChild<QFileDialog*>()) != nullptr && picker->isVisible());
        // The file's path typed into the picker's name line, then Return.
        QWindow* pickerWindow = picker->windowHandle();
        ASSERT_NE(pickerWindow, nullptr);
        for (QChar c : file)
            QTest::keyClick(pickerWindow, c.toLatin1());
        QPointer<QFileDialog> open(picker);
        QTest::keyClick(pickerWindow, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EVENTUALLY(!open || !open->isVisible());
        ASSERT_EVENTUALLY(editor() && static_cast<SingleViewBody*>(editor()->body())->pictureFileNames().size() == 1);
        QCoreApplication::processEvents();
    }
    // "‹", then the screen as the layout without the editor puts it.
    void backAndExpectTheScreenLaidOut()
    {
        tap(editor()->backButton());
        ASSERT_EVENTUALLY(main()->editor() == nullptr);
        // Later turns of the event loop (animations, queued answers) change nothing.
        QTest::qWait(400);
        QCoreApplication::processEvents();
        PagingScrollView* scroll = main()->scrollView();
        const double offset = scroll->contentOffset().x();
        const int page = portrait() ? MainLayout::ListPage : MainLayout::FoldersPage;
        EXPECT_TRUE(offset == MainLayout::pageOffset(MainLayout::FoldersPage, portrait())
                    || offset == MainLayout::pageOffset(page, portrait()))
            << "offset " << offset;
        const MainLayout::Frames frames = MainLayout::resetScrollView(portrait(), false);
        const QRect listOnScreen = scroll->visibleFrame(main()->listPanel()->view());
        EXPECT_NEAR(listOnScreen.x(), frames.list.x() - offset, 2) << "the list where the layout puts it";
        EXPECT_EQ(listOnScreen.width(), frames.list.width());
        const MainLayout::Pinned pinned = MainLayout::lockPos(portrait(), offset);
        EXPECT_EQ(scroll->visibleFrame(main()->folderPanel()->view()), pinned.folder.translated(-int(offset), 0));
        if (!portrait()) {
            EXPECT_GE(listOnScreen.left(), pinned.folder.translated(-int(offset), 0).right() - 4)
                << "the folder panel is not covered";
            EXPECT_LE(listOnScreen.right(), pinned.recent.translated(-int(offset), 0).left() + 4)
                << "the recent list is not covered";
        }
        EXPECT_FALSE(main()->fadeView()->isVisible()) << "no dimming without the editor";
        shot(QStringLiteral("closed-%1").arg(::testing::UnitTest::GetInstance()->current_test_info()->name())
                 .section(QLatin1Char('/'), 0, 0));
    }
    static QString savedPhoto(const QTemporaryDir& dir)
    {
        const QString file = dir.filePath(QStringLiteral("hut.png"));
        QImage hut(600, 400, QImage::Format_RGB32);
        hut.fill(QColor(90, 140, 200));
        return hut.save(file) ? file : QString();
    }
};

using EditorCloseLayoutTurned = InBothOrientations<EditorCloseLayout>;

} // namespace

TEST_P(EditorCloseLayoutTurned, AnEmptyNewNoteClosedFromTheListsPlus)
{
    openNewNoteWith(listAddButton());
    backAndExpectTheScreenLaidOut();
}

TEST_P(EditorCloseLayoutTurned, AnEmptyNewNoteClosedFromTheFolderPanelsPlus)
{
    openNewNoteWith(folders()->addButton());
    backAndExpectTheScreenLaidOut();
}

TEST_P(EditorCloseLayoutTurned, ALineAndAPhotoThenDoneTakesTheKeyBarAwayAndBackClosesInPlace)
{
    QTemporaryDir dir;
    const QString photo = savedPhoto(dir);
    ASSERT_FALSE(photo.isEmpty());
    openNewNoteWith(listAddButton());
    typeWord(QStringLiteral("hut"));
    attachPhotoThroughTheKeyBar(photo);
    ASSERT_TRUE(editor()->doneButton()->isVisible());
    tap(editor()->doneButton());
    (void)QTest::qWaitFor([&] { return !editor()->getEditingState(); }, kEventuallyMs);
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor()->getEditingState()) << "Done ends the editing";
    EXPECT_FALSE(editor()->keyBar()->isVisible()) << "the key bar goes with Done";
    EXPECT_FALSE(editor()->keyBarAttached());
    EXPECT_FALSE(editor()->body()->hasFocus());
    shot(QStringLiteral("photo-then-done"));
    backAndExpectTheScreenLaidOut();
}

TEST_P(EditorCloseLayoutTurned, ATagAddedWithReturnThenBackClosesInPlace)
{
    // A new note with a line; Done, then the wheel at the body's top pulls
    // its tag line in.
    openNewNoteWith(listAddButton());
    typeWord(QStringLiteral("hut"));
    tap(editor()->doneButton());
    ASSERT_EVENTUALLY(!editor()->getEditingState());
    QWidget* body = qobject_cast<QTextEdit*>(editor()->body()->widget())->viewport();
    for (int turn = 0; turn < 3; ++turn)
        wheel(body, body->rect().center(), QPoint(0, 120));
    TagField* tags = editor()->tagField();
    ASSERT_NE(tags, nullptr);
    ASSERT_EVENTUALLY(tags->lineEdit()->isVisible());
    tap(tags->lineEdit());
    ASSERT_TRUE(tags->lineEdit()->hasFocus());
    typeWord(QStringLiteral("garden"));
    key(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(tags->tokens(), QStringList{QStringLiteral("garden")});
    backAndExpectTheScreenLaidOut();
}

VQ_IN_BOTH_ORIENTATIONS(EditorCloseLayoutTurned);
