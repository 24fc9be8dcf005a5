/*
 * A plain-text edit that hands pictures to its owner by signal and adjusts the caret after a
 * click. Incoming mime data is either emitted as an image or passed on to QTextEdit. On a mouse
 * release the base class acts first, then closestPositionToPoint works out where the caret
 * belongs, and it moves if the two differ.
 */
#include "editor/textview/UITextViewEX.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

UITextViewEX::UITextViewEX(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
}

void UITextViewEX::setScrollEnabled(bool) {}

bool UITextViewEX::canInsertFromMimeData(const QMimeData* source) const
{
    // With rich text off QTextEdit accepts data by its text, so a picture alone has to be let in
    // here.
    return source->hasImage() || QTextEdit::canInsertFromMimeData(source);
}

void UITextViewEX::insertFromMimeData(const QMimeData* source)
{
    if (source->hasImage()) {
        const QImage image = qvariant_cast<QImage>(source->imageData());
        // A null image falls through to the ordinary paste. A valid one returns early, so text
        // that came along with it is not inserted.
        if (!image.isNull()) {
            emit responseUITextViewEX(1, image);
            return;
        }
    }
    QTextEdit::insertFromMimeData(source);
}

int UITextViewEX::closestPositionToPoint(const QPointF& viewportPoint) const
{
    const QString text = toPlainText();
    if (text.isEmpty())
        return -1;
    // hitTest works in document coordinates, so the scroll offsets are added to the viewport
    // point.
    const QPointF docPoint = viewportPoint + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    int pos = document()->documentLayout()->hitTest(docPoint, Qt::FuzzyHit);
    if (pos < 0)
        return pos;
    const int length = int(text.size());
    const QChar last = text.back();
    const bool endsWithBreak = last == QLatin1Char('\n') || last == QChar::ParagraphSeparator;
    if (!endsWithBreak && pos == length - 1) {
        // The hit is on the last character: past half of it, the caret goes after it.
        const QTextBlock block = document()->findBlock(pos);
        const QTextLayout* layout = block.layout();
        const int inBlock = pos - block.position();
        const QTextLine line = layout->lineForTextPosition(inBlock);
        if (line.isValid()) {
            const QPointF origin = document()->documentLayout()->blockBoundingRect(block).topLeft();
            const double x0 = line.cursorToX(inBlock);
            const double x1 = line.cursorToX(inBlock + 1);
            const double x = docPoint.x() - origin.x();
            // If the last character spans x 100 to 110, a click at 103 gives 0.3 and keeps pos,
            // while 107 gives 0.7 and adds one. A character without width gives 0, which avoids
            // dividing by zero.
            const double fraction = x1 > x0 ? (x - x0) / (x1 - x0) : 0;
            if (std::lround(fraction) > 0)
                pos += 1;
        }
    }
    return pos;
}

void UITextViewEX::mouseReleaseEvent(QMouseEvent* event)
{
    QTextEdit::mouseReleaseEvent(event);
    // Setting a plain position would drop a selection just dragged or extended, so those releases
    // stay as the base class left them.
    if (event->button() != Qt::LeftButton || textCursor().hasSelection() || event->modifiers() != Qt::NoModifier)
        return;
    const int pos = closestPositionToPoint(event->position());
    if (pos >= 0 && pos != textCursor().position()) {
        QTextCursor c = textCursor();
        c.setPosition(pos);
        setTextCursor(c);
    }
}
