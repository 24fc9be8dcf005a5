/*
 * Shows a panel of widths and colours, reports the one tapped, then fades out. A mouse release
 * goes to tapAt, which finds the button under the point, emits the choice and calls close_. The
 * closing answer of three -1s is sent when the fade ends, so a listener gets the choice first and
 * the end about 200 ms later. closed_ lets this happen once per panel.
 */
#include "PenStyleView.h"

#include "PenStyle.h"

#include "platform/popover/Popover.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>

PenStyleView::PenStyleView(int penStyle, int sizeIdx, int colorIdx, QWidget* parent)
    : QWidget(parent), style_(penStyle), size_(sizeIdx), color_(colorIdx) {
    setFixedSize(320, 230);
}

void PenStyleView::tapAt(QPoint p) {
    if (closed_) return;
    // The tap areas adjoin: button 1 covers x 78 to 131, so a tap at 100, 30 picks width index 1.
    for (int i = 0; i < PenStyle::kSizeCount; ++i)
        if (sizeButtonRect(i).contains(p)) {
            size_ = i;
            emit answered(style_, i, -1);
            update();
            close_();
            return;
        }
    // Colours lie six to a row: index 8 is column 2 of row 1, with its corner at 114, 123.
    for (int c = 0; c < PenStyle::kColorCount; ++c)
        if (colorButtonRect(c).contains(p)) {
            color_ = c;
            emit answered(style_, -1, c);
            update();
            close_();
            return;
        }
    // A tap beside the buttons closes the panel with no choice sent.
    close_();
}

void PenStyleView::close_() {
    if (closed_) return;
    closed_ = true;   // taps during the fade choose nothing
    // fadeTarget_ turns null when its widget is deleted; the panel itself is then the target.
    QWidget* target = fadeTarget_ ? fadeTarget_.data() : this;
    auto* effect = new QGraphicsOpacityEffect(target);
    effect->setOpacity(1.0);
    target->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(kFadeMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setEasingCurve(QEasingCurve::OutQuad);
    connect(fade, &QAbstractAnimation::finished, this, [this] {
        hide();
        emit answered(-1, -1, -1);
    });
    fade_ = fade;
    fade->start();
}

void PenStyleView::mouseReleaseEvent(QMouseEvent* e) { tapAt(e->position().toPoint()); }

void PenStyleView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor current = PenStyle::getPenColor(style_, color_);
    for (int i = 0; i < PenStyle::kSizeCount; ++i) {
        const QRect slot(24 + 54 * i, 20, 50, 44);
        p.setPen(Qt::NoPen);
        p.setBrush(i == size_ ? QColor(200, 220, 255) : QColor(245, 245, 245));
        p.drawRoundedRect(slot.adjusted(2, 2, -2, -2), 6, 6);
        p.setPen(QPen(current, PenStyle::getPenSize(style_, i), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // With round caps a 20-point highlighter line in slot 0 reaches from x 29 to 69, still
        // inside the tile at 26 to 72.
        p.drawLine(QPointF(39 + 54 * i, 42), QPointF(59 + 54 * i, 42));
    }
    for (int c = 0; c < PenStyle::kColorCount; ++c) {
        const QRect r = colorButtonRect(c).adjusted(2, 2, -2, -2);
        p.setPen(QPen(QColor(180, 180, 180), 1));
        p.setBrush(PenStyle::getPenColor(style_, c));
        p.drawRect(r);
        if (c == color_) {
            p.setPen(QPen(QColor(0, 122, 255), 3));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(1, 1, -1, -1));
        }
    }
}

Popover* showPenMenu(QWidget* window, const QRect& anchor, int penStyle, int sizeIdx, int colorIdx,
                     std::function<void(int, int, int)> answer) {
    auto* view = new PenStyleView(penStyle, sizeIdx, colorIdx);
    auto* pop = new Popover(view, window);
    view->setFadeTarget(pop);
    pop->setContentSize(QSize(320, 230));
    QObject::connect(view, &PenStyleView::answered, pop, [pop, answer](int s, int size, int color) {
        if (answer) answer(s, size, color);
        // Runs from the event loop, after the view's emit has returned, and is dropped if pop is
        // deleted before that.
        if (s == -1) QTimer::singleShot(0, pop, [pop] { pop->dismiss(); });
    });
    pop->presentFromRect(anchor, Popover::Arrow::Down);
    return pop;
}
