/*
 * Converts lunar dates to and from their stored text, and links that text to solar dates through
 * LunarCal: one FunctionDates method writes lunar text for a solar date, the other reads it back.
 */
#include "toolkit/dates/LunarText.h"

#include "toolkit/dates/FunctionDates.h"
#include "toolkit/dates/LunarCal.h"

#include <QStringList>

namespace lunartext {

QString format(const LunarDate& date)
{
    const char* pattern = date.leap ? "(윤) %04d년 %02d월 %02d일" : "(음) %04d년 %02d월 %02d일";
    return QString::asprintf(pattern, date.year, date.month, date.day);
}

std::optional<LunarDate> parse(const QString& text)
{
    if (text.isNull())
        return std::nullopt;
    QString s = text;
    LunarDate date;
    // Must run before the markers are removed, since the leap flag survives nowhere else.
    date.leap = s.contains(QStringLiteral("윤"));
    s.remove(QStringLiteral("(윤) "));
    s.remove(QStringLiteral("(음) "));
    // The trailing space is part of the match: "(윤) 2012년 03월 01일" becomes "2012|03|01", while
    // "2012년03월01일" yields one part and is rejected.
    s.replace(QStringLiteral("년 "), QStringLiteral("|"));
    s.replace(QStringLiteral("월 "), QStringLiteral("|"));
    s.remove(QStringLiteral("일"));
    const QStringList parts = s.split('|');
    if (parts.size() != 3)
        return std::nullopt;
    // toInt gives 0 for non-numeric text, so parse still succeeds; LunarToSolar then refuses the
    // zero.
    date.year = parts[0].trimmed().toInt();
    date.month = parts[1].trimmed().toInt();
    date.day = parts[2].trimmed().toInt();
    return date;
}

} // namespace lunartext

QString FunctionDates::changeSolarToLunar(double date) const
{
    const DateParts p = getDateComponents(date);
    LunarCal cal;
    cal.SolarToLunar(p.year, p.month, p.day);   // outside the table: all fields 0
    // After a failed conversion this returns "(음) 0000년 00월 00일", which
    // getDuedateFromLunarDuedateStr turns into no date.
    return lunartext::format({cal.lunarYear(), cal.lunarMonth(), cal.lunarDay(), cal.isYoondal()});
}

std::optional<double> FunctionDates::getDuedateFromLunarDuedateStr(const QString& text) const
{
    const auto lunar = lunartext::parse(text);
    if (!lunar)
        return std::nullopt;
    LunarCal cal;
    if (!cal.LunarToSolar(lunar->year, lunar->month, lunar->day, lunar->leap))
        return std::nullopt;
    return getDateFromDay(cal.sunYear(), cal.sunMonth(), cal.sunDay(), 0, 0);
}
