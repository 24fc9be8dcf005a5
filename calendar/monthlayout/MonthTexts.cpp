/*
 * Builds locale and lunar texts for the calendar; the locale functions fall back to the system
 * locale when the toolkit's id is empty.
 */
#include "calendar/monthlayout/MonthTexts.h"

#include "toolkit/dates/FunctionDates.h"
#include "toolkit/dates/LunarCal.h"

#include <QLocale>

namespace MonthTexts {

// Shifts Qt's numbering to start at Sunday: 7 becomes 1, Monday 1 becomes 2.
int userFirstWeekday(const FunctionDates& dates)
{
    const QString id = dates.localeId();
    const QLocale locale = id.isEmpty() ? QLocale::system() : QLocale(id);
    // Qt: 1 = Monday .. 7 = Sunday.
    return int(locale.firstDayOfWeek()) % 7 + 1;
}

QString lunarLabel(const QDate& day)
{
    LunarCal lunar;
    // The conversion fills lunar, so it must succeed before its month and day are read.
    if (!day.isValid() || !lunar.SolarToLunar(day.year(), day.month(), day.day()))
        return {};
    const QString text = QStringLiteral("%1.%2").arg(lunar.lunarMonth()).arg(lunar.lunarDay());
    return lunar.isYoondal() ? QStringLiteral("(윤)") + text : text;
}

QString shortMonthName(const FunctionDates& dates, int month)
{
    const QString id = dates.localeId();
    const QLocale locale = id.isEmpty() ? QLocale::system() : QLocale(id);
    return locale.standaloneMonthName(month, QLocale::ShortFormat);
}

} // namespace MonthTexts
