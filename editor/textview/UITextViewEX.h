#pragma once
// The text view the editor uses everywhere: a pasted picture goes to the
// owner (responseUITextViewEX) and adds no text, other pastes are as usual; a
// click right of the last character puts the caret after it. Turning
// scrolling off is ignored: the view always scrolls.
#include <QImage>
#include <QTextEdit>

class UITextViewEX : public QTextEdit {
    Q_OBJECT
public:
    explicit UITextViewEX(QWidget* parent = nullptr);

    // Ignored on purpose (kept for callers that still ask).
    void setScrollEnabled(bool enabled);

    // The caret position for a point in viewport coordinates; -1 for an empty text.
    int closestPositionToPoint(const QPointF& viewportPoint) const;

signals:
    // code 1: a picture was pasted.
    void responseUITextViewEX(int code, const QImage& image);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
