/*
 * Paints the Today button by hand, with the count kept both as a number, which picks the colours,
 * and as the text to measure and draw. paintEvent first measures the title, the count and the
 * arrow, then lets FolderPanelRules::todayBadge place them all. The parts are painted back to
 * front, so the count lies on its badge.
 */
#include "shell/panel/TodayButton.h"

#include "platform/core/Strings.h"
#include "shell/panel/FolderPanelRules.h"
#include "toolkit/Function.h"
#include "toolkit/appearance/ImageCatalog.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

TodayButton::TodayButton(QWidget* parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void TodayButton::setTodayCount(int count)
{
    todayCount_ = count;
    strTodayCount_ = QString::number(count);
    update();
}

void TodayButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    p.setClipPath(clip);
    if (isDown())
        p.fillRect(rect(), QColor(255, 255, 255, 102));

    const QFont countFont = FunctionAppearance::defaultFontWithSize(11);
    const QFont titleFont = FunctionAppearance::defaultBoldFontWithSize(14);
    const double cw = QFontMetricsF(countFont).horizontalAdvance(strTodayCount_);
    const QString title = LocalizedString(QStringLiteral("05_04")).toUpper();
    const double tw = QFontMetricsF(titleFont).horizontalAdvance(title);
    const QImage arrow = ImageCatalog::image(QStringLiteral("m_icon_arrow.png"));
    // The width in layout units: an arrow 20 pixels wide at a ratio of 2 counts as 10.
    const double aw = arrow.width() / arrow.devicePixelRatio();
    const auto b = FolderPanelRules::todayBadge(width(), tw, cw, aw);

    p.setFont(titleFont);
    // A faint dark copy half a unit lower goes under the white title as its shadow.
    p.setPen(QColor(0, 0, 0, 26));
    p.drawText(b.titleRect.translated(0, 0.5), Qt::AlignLeft | Qt::AlignTop, title);
    p.setPen(Qt::white);
    p.drawText(b.titleRect, Qt::AlignLeft | Qt::AlignTop, title);

    // The fixed red stands in while gFunction is not set.
    const QColor badge = todayCount_ != 0 ? (gFunction ? gFunction->redColor : QColor(218, 55, 55))
                                          : QColor(255, 255, 255, 77);
    p.setPen(Qt::NoPen);
    p.setBrush(badge);
    for (const QRectF& c : b.circles)
        p.drawEllipse(c);
    // The rectangle fills the space between the circles, which makes the pill.
    if (b.pill)
        p.drawRect(b.middle);

    p.setFont(countFont);
    p.setPen(todayCount_ != 0 ? QColor(Qt::white) : QColor(0, 0, 0, 51));
    p.drawText(b.countRect.translated(0, -2), Qt::AlignHCenter | Qt::AlignVCenter, strTodayCount_);

    p.drawImage(QPointF(b.arrowX, 9), arrow);
}
