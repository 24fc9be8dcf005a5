/*
 * Holds the popovers' numbers and tables as functions without state, so each result depends on the
 * arguments alone. The widgets ask here for sizes, frames, text keys and answer codes and do the
 * drawing and signalling themselves.
 */
#include "editor/popovers/PopoverRules.h"

#include <QDateTime>
#include <QRect>
#include <algorithm>

namespace PopoverRules {

int smallerFontSize(int size)
{
    // Steps down land on odd sizes until the floor: 14, 13, 11, 10. Steps up land on even ones, so
    // the two don't undo each other: 12 goes up to 14, and 14 goes down to 13.
    if (size < kMinFontSize + 1)
        return size;
    return std::max(kMinFontSize, size % 2 == 0 ? size - 1 : size - 2);
}

int largerFontSize(int size)
{
    if (size > kMaxFontSize - 1)
        return size;
    return std::min(kMaxFontSize, size % 2 == 0 ? size + 2 : size + 1);
}

QString noteKindKey(int kind)
{
    switch (kind) {
    case -1: return QStringLiteral("103_04");
    case 1: return QStringLiteral("21_19");
    case 2: return QStringLiteral("103_02");
    case 3: return QStringLiteral("38_01");
    case 4: return QStringLiteral("38_02");
    case 7: return QStringLiteral("108_02");
    default: return QStringLiteral("21_18");
    }
}

QList<MenuButton> menuButtons(int kind)
{
    // The codes name actions, not positions: the last button answers 2, 5 or 3 by kind, and
    // PopupMenu passes the code on unchanged.
    switch (kind) {
    case 1: return {{QStringLiteral("39_02"), 1}, {QStringLiteral("21_15"), 2}};
    case 2: return {{QStringLiteral("163_01"), 4}, {QStringLiteral("39_02"), 1}, {QStringLiteral("21_15"), 5}};
    case 3: return {{QStringLiteral("39_02"), 1}, {QStringLiteral("21_15"), 3}};
    default: return {};
    }
}

QRect menuButtonFrame(const QRectF& menuRect, int i)
{
    return QRect(int(menuRect.width() - 180), int(menuRect.y() + 44 * i), 180, 40);
}

QRectF themeButtonFrame(int theme)
{
    // Three columns, with gaps of 5 across and 10 down. Theme 7 is in row 2, column 1, at x 112.5
    // and y 12 + 257 = 269. The theme must not be negative, as it picks the array element.
    static const double xs[3] = {10, 112.5, 215};
    const int row = theme / 3;
    return QRectF(xs[theme % 3], 12 + 128.5 * row, 97.5, 118.5);
}

int fontRowHeight(int row)
{
    if (row == 12)
        return 90;
    if (row == 13 || row == 14)
        return 70;
    return 50;
}

double combineDateAndTime(double dateWheel, double timeWheel, const QTimeZone& zone)
{
    const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(dateWheel * 1000), zone).date();
    const QTime t = QDateTime::fromMSecsSinceEpoch(qint64(timeWheel * 1000), zone).time();
    // Both wheels are read in the same zone, or the day and the hour could come from different
    // local dates.
    const QDateTime joined(day, QTime(t.hour(), t.minute(), 0), zone);
    return joined.toMSecsSinceEpoch() / 1000.0;
}

} // namespace PopoverRules
