#pragma once
// The pen chooser panel (320 x 230): five widths and 18 colours of one tool.
// It answers one choice and closes: (tool, size, -1) or (tool, -1, colour),
// then (-1, -1, -1) when it has closed. Closing fades it out over 0.2 s.

#include <QPointer>
#include <QWidget>

#include <functional>

class Popover;
class QVariantAnimation;

class PenStyleView : public QWidget {
    Q_OBJECT
public:
    PenStyleView(int penStyle, int sizeIdx, int colorIdx, QWidget* parent = nullptr);

    static QRect sizeButtonRect(int i) { return QRect(24 + 54 * i, 18, 54, 44); }
    static QRect colorButtonRect(int idx) { return QRect(24 + 45 * (idx % 6), 78 + 45 * (idx / 6), 45, 45); }

    int selectedSize() const { return size_; }
    int selectedColor() const { return color_; }
    // A tap at a point of the panel (what a mouse release does).
    void tapAt(QPoint p);

    static constexpr int kFadeMs = 200;
    // What fades when the panel closes: the panel itself unless set (the
    // popover holding it fades as one).
    void setFadeTarget(QWidget* target) { fadeTarget_ = target; }
    // The closing fade while it runs (or after); null before the panel closes.
    QVariantAnimation* fadeAnimation() const { return fade_; }

signals:
    void answered(int penStyle, int sizeIdx, int colorIdx);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void close_();
    int style_, size_, color_;
    bool closed_ = false;
    QPointer<QWidget> fadeTarget_;
    QVariantAnimation* fade_ = nullptr;
};

// Shows a chooser in a popover from anchor (window coordinates); the answer
// goes to `answer`, and the popover closes after it.
Popover* showPenMenu(QWidget* window, const QRect& anchor, int penStyle, int sizeIdx, int colorIdx,
                     std::function<void(int, int, int)> answer);
