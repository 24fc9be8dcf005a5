/*
 * Checks where this text view has behaviour of its own: pasting, placing the caret by a click, and
 * switching scrolling off. A picture on the clipboard leaves through a signal for the owner to
 * handle, while text is inserted in the usual way. Both paste tests fill the clipboard themselves,
 * since it is shared by the whole process.
 */
#include "editor/textview/UITextViewEX.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>
#include <gtest/gtest.h>

TEST(UITextViewEX, PastedPictureGoesToTheOwnerAndAddsNoText)
{
    UITextViewEX view;
    view.setPlainText(QStringLiteral("abc"));
    view.moveCursor(QTextCursor::End);
    QSignalSpy spy(&view, &UITextViewEX::responseUITextViewEX);
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    QApplication::clipboard()->setImage(img);
    view.paste();
    ASSERT_EQ(spy.size(), 1);
    // The signal's first argument is 1 for a pasted picture, and the second carries the image
    // itself.
    EXPECT_EQ(spy[0][0].toInt(), 1);
    EXPECT_EQ(spy[0][1].value<QImage>().size(), QSize(40, 30));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("abc"));
}

TEST(UITextViewEX, TextPastesAsUsual)
{
    UITextViewEX view;
    view.setPlainText(QStringLiteral("abc"));
    view.moveCursor(QTextCursor::End);
    QSignalSpy spy(&view, &UITextViewEX::responseUITextViewEX);
    QApplication::clipboard()->setText(QStringLiteral(" def"));
    view.paste();
    EXPECT_EQ(spy.size(), 0);
    EXPECT_EQ(view.toPlainText(), QStringLiteral("abc def"));
}

// Compares real mouse clicks with the position lookup at the same points, so the two cannot drift
// apart.
TEST(UITextViewEX, ClickRightOfTheLastCharacterPutsTheCaretAtTheEnd)
{
    UITextViewEX view;
    view.resize(400, 200);
    view.setPlainText(QStringLiteral("hello"));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.moveCursor(QTextCursor::Start);
    // The last character's right half, and far right of the line.
    const QTextBlock block = view.document()->firstBlock();
    const QTextLine line = block.layout()->lineAt(0);
    const QPointF origin = view.document()->documentLayout()->blockBoundingRect(block).topLeft();
    // The left and right edges of the "o", the fifth character. A point at 0.8 of its width must
    // give position 5, and one at 0.2 must give 4.
    const double x4 = line.cursorToX(4), x5 = line.cursorToX(5);
    const double y = origin.y() + line.y() + line.height() / 2;
    for (double x : {origin.x() + x4 + (x5 - x4) * 0.8, origin.x() + x5 + 100}) {
        // Puts the caret back to 0 each time, so a click that did nothing could not pass on the
        // result of the one before.
        view.moveCursor(QTextCursor::Start);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPointF(x, y).toPoint());
        EXPECT_EQ(view.textCursor().position(), 5) << x;
        EXPECT_EQ(view.closestPositionToPoint(QPointF(x, y)), 5) << x;
    }
    // The left half of the last character stays before it.
    EXPECT_EQ(view.closestPositionToPoint(QPointF(origin.x() + x4 + (x5 - x4) * 0.2, y)), 4);
    // An empty text gives -1 rather than 0, so the result cannot be used as a caret position
    // unchecked.
    UITextViewEX empty;
    EXPECT_EQ(empty.closestPositionToPoint(QPointF(5, 5)), -1);
}

// The call is accepted but changes neither the scroll bar policy nor whether the bar is enabled.
TEST(UITextViewEX, TurningScrollingOffIsIgnored)
{
    UITextViewEX view;
    const auto before = view.verticalScrollBarPolicy();
    view.setScrollEnabled(false);
    EXPECT_EQ(view.verticalScrollBarPolicy(), before);
    EXPECT_TRUE(view.verticalScrollBar()->isEnabled());
}
