#include "shell/recent/RecentRules.h"

#include "toolkit/appearance/FunctionAppearance.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace RecentRules {

double titleHeight(const QString& title, double width)
{
    if (title.isEmpty())
        return 0;
    const QFontMetricsF fm(FunctionAppearance::defaultFontWithSize(14));
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1.0, width), 1000), Qt::TextWordWrap, title);
    // Only whole lines that fit the 40-point box are shown.
    const double line = fm.lineSpacing();
    const double limited = std::min(r.height(), 40.0);
    const double lines = std::max(1.0, std::floor(limited / line));
    return std::min(limited, lines * line);
}

double titleWidth(double rowWidth) { return rowWidth - 42; }

int rowHeight(const QString& title, int tableWidth)
{
    if (title.isEmpty())
        return 34;
    // Measured as wide as it is drawn: a narrower measure would wrap a title
    // that fills the line and leave an empty line under it.
    return int(std::trunc(titleHeight(title, titleWidth(tableWidth)) + 34));
}

QString typeImage(int notetype)
{
    switch (notetype) {
    case 1: return QStringLiteral("list_todo_notetype.png");
    case 2: return QStringLiteral("list_event_notetype.png");
    case 3: return QStringLiteral("list_aniv.png");
    case 4: return QStringLiteral("list_diary.png");
    case 7: return QStringLiteral("list_reminder_notetype.png");
    default: return QStringLiteral("list.png");
    }
}

QRect posRect(const QRect& cell, const QPoint& origin)
{
    return QRect(cell.x() + origin.x() - 310, cell.y() + origin.y() + 100, cell.width(), cell.height());
}

Frames frames(int w, int h)
{
    return {QRect(10, 10, w - 20, h - 26), QRect(26, 21, 120, 20), QRect(w - 98, 20, 70, 24),
            QRect(20, h - 52, w - 40, 30), QRect(11, 51, w - 22, h - 108)};
}

} // namespace RecentRules
