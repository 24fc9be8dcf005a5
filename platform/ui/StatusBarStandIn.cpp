/*
 * Paints the current time over the top of its parent and reports a left click released inside the
 * strip. The text is read from the clock at each paint, so the 30-second timer only asks for a
 * repaint.
 */
#include "platform/ui/StatusBarStandIn.h"

#include "platform/core/Clock.h"

#include <QDateTime>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

StatusBarStandIn::StatusBarStandIn(QWidget* parent) : QWidget(parent)
{
    tick_.setInterval(30 * 1000);
    connect(&tick_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    tick_.start();
    placeOnTop();
}

// Takes the parent's width as it is now, so it has to be called again after the parent is resized.
void StatusBarStandIn::placeOnTop()
{
    if (QWidget* p = parentWidget())
        setGeometry(0, 0, p->width(), kHeight);
    raise();
}

QString StatusBarStandIn::text() const
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(qint64(Clock::now() * 1000.0));
    return QLocale().toString(t.time(), QStringLiteral("H:mm"));
}

void StatusBarStandIn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 90));
    p.setPen(Qt::white);
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(rect(), Qt::AlignCenter, text());
}

void StatusBarStandIn::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void StatusBarStandIn::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}
