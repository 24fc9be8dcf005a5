#pragma once
// A short-lived message bubble over a view: fades in (0.2 s) to 0.9, stays
// 0.3 s, fades out (0.2 s) and deletes itself. Mode 0 sits at the parent's
// centre, any other mode 40 points higher. Touches pass through it.

#include <QWidget>

class PopupMsg : public QWidget {
    Q_OBJECT
public:
    PopupMsg(const QString& message, int mode, QWidget* parent);

    QString message() const { return message_; }
    double opacity() const { return opacity_; }
    // Where the bubble picture and the text go, in the parent's coordinates.
    QRectF bubbleRect() const { return bubble_; }
    QRectF labelRect() const { return label_; }

    void showMessage();
    void hideMessage();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fadeTo(double target, int ms, bool easeOut, std::function<void()> done);

    QString message_;
    QRectF bubble_;
    QRectF label_;
    double opacity_ = 0.0;
};
