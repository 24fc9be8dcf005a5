/*
 * Shows a message bubble that runs its whole life by itself. The constructor lays it out, shows it
 * and starts showMessage(); the end of that fade starts a timer, the timer calls hideMessage(),
 * and the end of the second fade deletes the widget. It must therefore be created with new, and a
 * stored pointer goes stale after about 0.7 s.
 */
#include "toolkit/controls/PopupMsg.h"

#include "toolkit/Function.h"
#include "toolkit/appearance/ImageCatalog.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

PopupMsg::PopupMsg(const QString& message, int mode, QWidget* parent)
    : QWidget(parent)
    , message_(message)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    const double W = parent ? parent->width() : 0;
    const double H = parent ? parent->height() : 0;
    const double lift = mode == 0 ? 0 : 40;
    // In a 320 x 480 parent, mode 0 puts the bubble at (60, 210) and other modes at (60, 170).
    bubble_ = QRectF(W / 2 - 100, H / 2 - 30 - lift, 200, 60);
    label_ = QRectF(W / 2 - 80, H / 2 - 15 - lift, 160, 30);
    // The bubble is not clipped to a small view: cover the parent.
    setGeometry(0, 0, int(W), int(H));
    raise();
    QWidget::show();
    showMessage();
}

void PopupMsg::fadeTo(double target, int ms, bool easeOut, std::function<void()> done)
{
    auto* anim = new QVariantAnimation(this);
    anim->setDuration(ms);
    anim->setEasingCurve(easeOut ? QEasingCurve::OutQuad : QEasingCurve::InQuad);
    // Starts from the current opacity, so the fade out continues from the 0.9 reached by the fade
    // in.
    anim->setStartValue(opacity_);
    anim->setEndValue(target);
    connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        opacity_ = v.toDouble();
        update();
    });
    connect(anim, &QVariantAnimation::finished, this, std::move(done));
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void PopupMsg::showMessage()
{
    fadeTo(0.9, 200, true, [this] { QTimer::singleShot(300, this, [this] { hideMessage(); }); });
}

void PopupMsg::hideMessage()
{
    fadeTo(0.0, 200, false, [this] {
        hide();
        // Deletion is deferred because this runs inside a signal of the animation, which is a
        // child of this widget.
        deleteLater();
    });
}

void PopupMsg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(opacity_);
    p.drawImage(bubble_, ImageCatalog::image(QStringLiteral("popup_msg.png")));
    QFont font = FunctionAppearance::defaultBoldFontWithSize(20);
    // Shrinks the font pixel by pixel until the text fits, down to 8; a text still too wide is
    // elided below.
    for (int px = 20; px > 8 && QFontMetricsF(font).horizontalAdvance(message_) > label_.width(); --px)
        font.setPixelSize(px - 1);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(label_, Qt::AlignCenter | Qt::TextSingleLine,
               QFontMetricsF(font).elidedText(message_, Qt::ElideRight, label_.width()));
}
