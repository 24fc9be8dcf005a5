// Escape in the drawing dialog, pressed on the window in both orientations:
// a canvas with strokes not kept yet asks before they are dropped (drop, or
// go on drawing); an unchanged one closes at once. With the pen chooser or the
// shape menu open, the first Escape closes the menu and the dialog keeps the
// keyboard, so the next one reaches it.

#include "AppFixture.h"
#include "Eventually.h"

#include "editor/content/NoteContent.h"
#include "editor/drawing/CanvasView.h"
#include "editor/drawing/DrawDlg.h"
#include "editor/drawing/DrawDlgLayout.h"
#include "editor/screen/EditorBody.h"
#include "editor/screen/TextEditor.h"
#include "model/Data_Note.h"
#include "platform/core/Strings.h"
#include "platform/popover/Popover.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextEdit>
#include <QWindow>

namespace {

class DrawingEscape : public AppFixture {
protected:
    // Escape as the keyboard gives it: to the window, which hands it to
    // whatever holds its keyboard.
    void escapeOnWindow()
    {
        QTest::keyClick(top()->windowHandle(), Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    // A line across the page, as the mouse draws it.
    void drawLine(DrawDlg* dlg, int y)
    {
        CanvasView* canvas = dlg->canvas();
        QWindow* win = top()->windowHandle();
        QTest::mousePress(win, Qt::LeftButton, {}, canvas->mapTo(top(), QPoint(200, y)));
        for (int x = 220; x <= 600; x += 20)
            QTest::mouseMove(win, canvas->mapTo(top(), QPoint(x, y)));
        QTest::mouseRelease(win, Qt::LeftButton, {}, canvas->mapTo(top(), QPoint(600, y)));
        QCoreApplication::processEvents();
    }
    QTextEdit* bodyEdit() const { return qobject_cast<QTextEdit*>(editor()->body()->widget()); }
    bool attached() const { return bodyEdit()->document()->toPlainText().contains(QChar(NoteContent::kObject)); }
    // The middle of the first picture card, in the body's viewport.
    QPoint cardMiddle() const
    {
        const int pos = int(bodyEdit()->document()->toPlainText().indexOf(QChar(NoteContent::kObject)));
        QTextCursor c(bodyEdit()->document());
        c.setPosition(pos);
        const QRect a = bodyEdit()->cursorRect(c);
        c.setPosition(pos + 1);
        const QRect b = bodyEdit()->cursorRect(c);
        return QPoint((a.left() + b.left()) / 2, a.top() + a.height() / 2);
    }
    static bool holdsKeyboard(DrawDlg* dlg)
    {
        QWidget* focus = dlg->window()->focusWidget();
        return focus && (focus == dlg || dlg->isAncestorOf(focus));
    }
    static bool asksToDiscard(const AlertQuestion& q)
    {
        return q.title == LocalizedString(QStringLiteral("draw_discard_title"))
            && q.buttons
            == QStringList{LocalizedString(QStringLiteral("draw_discard")), LocalizedString(QStringLiteral("draw_go_on"))};
    }
};

using DrawingEscapeTurned = InBothOrientations<DrawingEscape>;

} // namespace

// Each way to Escape from a new drawing, the question answered both ways.
TEST_P(DrawingEscapeTurned, EscapeAsksBeforeStrokesAreDroppedAndClosesAnUntouchedPage)
{
    enum class Menu { None, Pen, Shape };
    struct Case {
        const char* name;
        int lines;            // drawn before the first Escape
        Menu menu;            // open when Escape is first pressed
        bool asks;            // Escape (after the menu's) asks
    };
    const Case cases[] = {
        {"untouched page", 0, Menu::None, false},
        {"one line", 1, Menu::None, true},
        {"two lines", 2, Menu::None, true},
        {"untouched page, pen chooser open", 0, Menu::Pen, false},
        {"a line, pen chooser open", 1, Menu::Pen, true},
        {"a line, shape menu open", 1, Menu::Shape, true},
    };
    Data_Note note = typedItem(0, QStringLiteral("Harbor sketch"));
    ASSERT_TRUE(openStored(note, QStringLiteral("Harbor sketch")));
    for (const Case& c : cases) {
        for (const bool discard : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (discard ? ", discarded" : ", drawing on"));
            if (!c.asks && !discard)
                continue;   // nothing to answer
            DrawDlg* dlg = openDrawing();
            ASSERT_NE(dlg, nullptr);
            ASSERT_EVENTUALLY(shownPopover() == nullptr);
            for (int i = 0; i < c.lines; ++i)
                drawLine(dlg, 120 + 200 * i);
            ASSERT_EQ(dlg->canvas()->model().currentPaintCount(), c.lines);
            if (c.menu != Menu::None) {
                tap(dlg->button(c.menu == Menu::Pen ? DrawDlgLayout::Pen : DrawDlgLayout::Shape));
                ASSERT_EVENTUALLY(shownPopover() != nullptr);
                shot(QStringLiteral("drawing-menu-open"));
                escapeOnWindow();
                ASSERT_EVENTUALLY(shownPopover() == nullptr);
                QCoreApplication::processEvents();
                EXPECT_EQ(drawing(), dlg) << "the first Escape closes only the menu";
                EXPECT_TRUE(alerts.isEmpty());
                EXPECT_TRUE(holdsKeyboard(dlg)) << "the dialog keeps the keyboard after its menu";
            }
            const int asked = int(alerts.history().size());
            escapeOnWindow();
            if (!c.asks) {
                ASSERT_EVENTUALLY(drawing() == nullptr);   // at once, unasked
                EXPECT_EQ(alerts.history().size(), asked) << "without a question";
                EXPECT_FALSE(attached());
                continue;
            }
            ASSERT_EQ(alerts.history().size(), asked + 1) << "Escape asks";
            EXPECT_TRUE(asksToDiscard(alerts.last()));
            EXPECT_EQ(drawing(), dlg) << "the dialog stays while it asks";
            shot(QStringLiteral("drawing-escape-asks"));
            if (!discard) {
                alerts.answer(LocalizedString(QStringLiteral("draw_go_on")));
                QCoreApplication::processEvents();
                EXPECT_EQ(drawing(), dlg);
                EXPECT_EQ(dlg->canvas()->model().currentPaintCount(), c.lines) << "the strokes stay";
                EXPECT_TRUE(holdsKeyboard(dlg));
                // Drawing on, then Escape again: asked again.
                drawLine(dlg, 700);
                escapeOnWindow();
                ASSERT_EQ(alerts.history().size(), asked + 2);
            }
            alerts.answer(LocalizedString(QStringLiteral("draw_discard")));
            ASSERT_EVENTUALLY(drawing() == nullptr);
            EXPECT_TRUE(alerts.isEmpty());
            EXPECT_FALSE(attached()) << "nothing attached";
            ASSERT_TRUE(editor() && editor()->memoData());
            EXPECT_EQ(editor()->memoData()->idx(), note.idx()) << "the note stays open";
        }
    }
}

// A stored drawing opened from its card: unchanged, Escape closes it at once;
// changed, Escape asks, and Discard leaves the stored file as it was.
TEST_P(DrawingEscapeTurned, EscapeOnAChangedStoredDrawingAsksAndDiscardKeepsTheFile)
{
    Data_Note note = typedItem(0, QStringLiteral("Sketches"));
    ASSERT_TRUE(openStored(note, QStringLiteral("Sketches")));
    DrawDlg* dlg = openDrawing();
    ASSERT_NE(dlg, nullptr);
    // Two lines far apart: a card tall enough to be clicked.
    drawLine(dlg, 80);
    drawLine(dlg, 380);
    tap(dlg->button(DrawDlgLayout::Done));
    ASSERT_EVENTUALLY(drawing() == nullptr);
    ASSERT_EVENTUALLY(attached());
    QWindow* win = top()->windowHandle();

    QTest::mouseClick(win, Qt::LeftButton, {}, bodyEdit()->viewport()->mapTo(top(), cardMiddle()));
    ASSERT_EVENTUALLY((dlg = drawing()) != nullptr && dlg->isVisible());
    const QString path = QDir(dlg->canvas()->folder()).filePath(dlg->canvas()->drawImageName());
    QFile stored(path);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray before = stored.readAll();
    stored.close();
    escapeOnWindow();
    ASSERT_EVENTUALLY(drawing() == nullptr);   // unchanged: closed at once
    EXPECT_TRUE(alerts.history().isEmpty());

    QTest::mouseClick(win, Qt::LeftButton, {}, bodyEdit()->viewport()->mapTo(top(), cardMiddle()));
    ASSERT_EVENTUALLY((dlg = drawing()) != nullptr && dlg->isVisible());
    drawLine(dlg, 240);
    escapeOnWindow();
    ASSERT_EQ(alerts.history().size(), 1);
    EXPECT_TRUE(asksToDiscard(alerts.last()));
    alerts.answer(LocalizedString(QStringLiteral("draw_discard")));
    ASSERT_EVENTUALLY(drawing() == nullptr);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), before) << "the stored drawing is unchanged";
}

VQ_IN_BOTH_ORIENTATIONS(DrawingEscapeTurned);
