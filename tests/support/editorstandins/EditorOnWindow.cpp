/*
 * Drives a real TextEditor inside a shown window with synthetic mouse and key events. The
 * constructor builds window and editor, and open() must succeed before the body, the pictures or
 * the taps are used, since they go through the single view of a loaded note. Actions end in
 * settle(), so their queued effects have run when they return.
 */
#include "tests/support/editorstandins/EditorOnWindow.h"

#include "editor/screen/SingleViewBody.h"
#include "editor/screen/TextEditor.h"
#include "model/settingsblock/SettingsBlock.h"
#include "platform/ui/AlertOverlay.h"
#include "toolkit/controls/DrawnButton.h"

#include <QCoreApplication>
#include <QTest>
#include <QTextEdit>

EditorOnWindow::EditorOnWindow()
{
    gSettings.animateTransitions = false;
    window_ = std::make_unique<QWidget>();
    window_->resize(784, 1020);
    // The editor keeps company with host_ and companions_, which are declared before window_ and
    // so outlive it and the editor it owns.
    editor_ = new TextEditor(&host_, window_.get(), &companions_);
}

EditorOnWindow::~EditorOnWindow() = default;

void EditorOnWindow::settle()
{
    QCoreApplication::processEvents();
    // The second pass delivers events that the first one queued.
    QCoreApplication::processEvents();
}

bool EditorOnWindow::open(int noteIdx)
{
    editor_->loadNote(noteIdx, 0, false, false);
    window_->show();
    window_->activateWindow();
    if (!QTest::qWaitForWindowActive(window_.get()))
        return false;
    if (!QTest::qWaitFor([this] { return !editor_->isSaving(); }))
        return false;
    settle();
    return editor_->singleView() && editor_->isShowedEditor();
}

QTextEdit* EditorOnWindow::bodyEdit() const { return editor_->singleView()->textEdit(); }

QStringList EditorOnWindow::shownPictures() const { return editor_->singleView()->pictureFileNames(); }

bool EditorOnWindow::asking() const { return window_->findChild<AlertOverlay*>() != nullptr; }

void EditorOnWindow::clickAt(QWidget* w, const QPoint& at)
{
    const QPoint inWindow = w->mapTo(window_.get(), at);
    // An overlay covering w takes the click, as it would from a user. With no child at that point,
    // w itself gets it.
    QWidget* target = window_->childAt(inWindow);
    if (!target)
        target = w;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window_.get(), inWindow));
    settle();
}

void EditorOnWindow::typeIntoBody(const QString& words)
{
    QTextEdit* edit = bodyEdit();
    QTextCursor first(edit->document());
    first.setPosition(1);
    clickAt(edit->viewport(), edit->cursorRect(first).center());
    // The tap left the caret near the start, so it moves to the end before typing.
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(edit, words);
    settle();
}

bool EditorOnWindow::pressDone()
{
    DrawnButton* done = editor_->doneButton();
    if (!done || !done->isVisible())
        return false;
    clickAt(done, done->rect().center());
    const bool saved = QTest::qWaitFor([this] { return !editor_->isSaving(); });
    settle();
    return saved;
}
