// Construction, the calendars and the cached today and year bounds.

#include "toolkit/dates/FunctionDates.h"

#include "platform/core/Clock.h"
#include "toolkit/dates/IcuBridge.h"
#include "toolkit/dates/SystemZone.h"

#include <QTimeZone>

#include <unicode/calendar.h>
#include <unicode/dtfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

using namespace icubridge;

namespace {

// Takes the names for the calendar's own system as well as the locale. A failure gives an empty
// list, so check the size before taking an entry.
QStringList weekdaySymbols(const icu::Locale& locale, const icu::Calendar& calendar,
                           icu::DateFormatSymbols::DtWidthType width)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(locale, calendar.getType(), status);
    QStringList out;
    if (U_FAILURE(status))
        return out;
    int32_t count = 0;
    const icu::UnicodeString* days =
        symbols.getWeekdays(count, icu::DateFormatSymbols::FORMAT, width);
    // ICU's list starts with an empty entry; 1 is Sunday.
    for (int32_t i = 1; i < count && i <= 7; ++i)
        out << toQt(days[i]);
    return out;
}

} // namespace

FunctionDates::FunctionDates()
{
    setUp(QString(), QString::fromLatin1(icu::Locale::getDefault().getName()));
}

FunctionDates::FunctionDates(const QString& timeZoneId, const QString& localeId)
{
    setUp(timeZoneId, localeId);
}

FunctionDates::~FunctionDates() = default;

// The order matters: resetTimeZone creates the calendars that the weekday names and the day
// formatter are taken from, and the two resets at the end compute through the Gregorian one.
void FunctionDates::setUp(const QString& zoneId, const QString& localeId)
{
    fixedZoneId_ = zoneId;
    localeId_ = localeId;
    resetTimeZone();
    {
        std::lock_guard lock(mutex_);
        const icu::Locale locale(localeId_.toLatin1().constData());
        weekNames_ = weekdaySymbols(locale, *currentCalendar_, icu::DateFormatSymbols::ABBREVIATED);
        shortWeekNames_ = weekdaySymbols(locale, *currentCalendar_, icu::DateFormatSymbols::NARROW);
        UErrorCode status = U_ZERO_ERROR;
        dateFormatterDayName_ = std::make_unique<icu::SimpleDateFormat>(
            icu::UnicodeString(u"d"), locale, status);
        if (U_SUCCESS(status))
            dateFormatterDayName_->setCalendar(*currentCalendar_);
        else
            dateFormatterDayName_.reset();
    }
    resetToday();
    // The year bounds are valid from the start; the shell refreshes them.
    resetYearTimeCount();
}

// The objects made here are thrown away; what lasts is the data ICU loads for them and the
// patterns platformPattern keeps.
void FunctionDates::warmUpCaches()
{
    const icu::Locale& locale = icu::Locale::getDefault();
    const std::unique_ptr<icu::TimeZone> zone = SystemZone::make(hostTimeZoneId());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(*zone, locale, status));
    // ICU calls do nothing on a status that already holds a failure, so it is cleared to let the
    // symbols load even if the calendar failed.
    status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(locale, status);
    // The patterns the screens' date formats start from (getDateFormatterString).
    using DF = icu::DateFormat;
    const QString id = QString::fromLatin1(locale.getName());
    for (const auto& [date, time] : {std::pair{DF::kLong, DF::kNone}, std::pair{DF::kLong, DF::kShort},
                                      std::pair{DF::kNone, DF::kShort}, std::pair{DF::kShort, DF::kNone},
                                      std::pair{DF::kFull, DF::kNone}, std::pair{DF::kMedium, DF::kShort},
                                      std::pair{DF::kMedium, DF::kNone}})
        platformPattern(id, date, time);
}

void FunctionDates::settleDefaultLocale()
{
    (void)icu::Locale::getDefault();
}

QString FunctionDates::hostTimeZoneId()
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    if (zone)
        zone->getID(id);
    const QString found = toQt(id);
    // ICU gives up on some set-ups (an unusual /etc/localtime) and does not
    // know zones newer than its own data; Qt reads the system's names.
    if (found.isEmpty() || found == QLatin1String("Etc/Unknown") || !QTimeZone(found.toUtf8()).isValid())
        return QString::fromLatin1(QTimeZone::systemTimeZoneId());
    return found;
}

void FunctionDates::setDeviceTimeZoneId(const QString& timeZoneId)
{
    // Stores the id only. Calendars and formatters keep the old zone until resetTimeZone runs,
    // which DayChangeWatcher calls right after this.
    std::lock_guard lock(mutex_);
    fixedZoneId_ = timeZoneId;
}

// Takes no lock itself: call it with mutex_ held, as resetTimeZone does, because
// setDeviceTimeZoneId may replace the id from another thread.
QString FunctionDates::effectiveZoneId() const
{
    return fixedZoneId_.isEmpty() ? hostTimeZoneId() : fixedZoneId_;
}

QString FunctionDates::timeZoneId() const
{
    std::lock_guard lock(mutex_);
    icu::UnicodeString id;
    // Asks the calendar, not fixedZoneId_, so a zone that was set but not yet applied does not
    // show.
    gregorianCalendar_->getTimeZone().getID(id);
    return toQt(id);
}

QString FunctionDates::localeId() const
{
    std::lock_guard lock(mutex_);
    return localeId_;
}

// Leaves the cached today and year values alone: after a zone change, resetToday and
// resetYearTimeCount have to follow.
void FunctionDates::resetTimeZone()
{
    std::lock_guard lock(mutex_);
    const icu::Locale locale(localeId_.toLatin1().constData());
    // The system's rules, as the clock and the store have them.
    const std::unique_ptr<icu::TimeZone> zone = SystemZone::make(effectiveZoneId());

    UErrorCode status = U_ZERO_ERROR;
    auto gregorian = std::make_unique<icu::GregorianCalendar>(*zone, locale, status);
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> current(icu::Calendar::createInstance(*zone, locale, status));
    // Falls back to a copy of the Gregorian calendar, so that currentCalendar_ can be dereferenced
    // for such a locale too.
    if (!current || U_FAILURE(status))
        current.reset(gregorian->clone());
    gregorianCalendar_ = std::move(gregorian);
    currentCalendar_ = std::move(current);

    // Formatters made before keep their patterns but follow the new zone.
    for (auto& f : formatters_)
        if (f)
            f->setTimeZone(*zone);
    // The formatter works on its own copy of the calendar, so the new one has to be handed over.
    if (dateFormatterDayName_)
        dateFormatterDayName_->setCalendar(*currentCalendar_);
}

void FunctionDates::resetToday()
{
    // One clock reading feeds all the values, so a midnight passing meanwhile cannot spread them
    // over two days.
    const double now = Clock::now();
    const Parts p = partsOf(now);
    todayYear_ = p.y;
    todayMonth_ = p.mo;
    todayDay_ = p.d;
    const double begin = getDayBegin(now);
    todayBegin_ = begin;
    todayEnd_ = getNextDayBegin(begin) - 1;
}

void FunctionDates::resetYearTimeCount()
{
    const double now = Clock::now();
    const int year = partsOf(now).y;
    thisYear_ = year;
    yearBegin_ = make(year, 1, 1, 0, 0, 0).value_or(0);
    // This bound is exclusive, the first second of the next year, while todayEnd_ is inclusive:
    // compare with < here and <= there.
    yearEnd_ = make(year + 1, 1, 1, 0, 0, 0).value_or(0);
    const double begin = getDayBegin(now);
    todayBegin_ = begin;
    // The true end of today, also on a day of 23 or 25 hours.
    todayEnd_ = getNextDayBegin(begin) - 1;
}

QStringList FunctionDates::weekNameArray() const
{
    std::lock_guard lock(mutex_);
    return weekNames_;
}

QStringList FunctionDates::shortWeekNameArray() const
{
    std::lock_guard lock(mutex_);
    return shortWeekNames_;
}

FunctionDates::Parts FunctionDates::partsOf(double date) const
{
    std::lock_guard lock(mutex_);
    UErrorCode status = U_ZERO_ERROR;
    // The calendar is shared and setTime moves it, so the lock must be held until the last field
    // is read.
    icu::Calendar& cal = *gregorianCalendar_;
    cal.setTime(toUDate(date), status);
    Parts p{cal.get(UCAL_YEAR, status), cal.get(UCAL_MONTH, status) + 1, cal.get(UCAL_DATE, status),
            cal.get(UCAL_HOUR_OF_DAY, status), cal.get(UCAL_MINUTE, status),
            cal.get(UCAL_SECOND, status)};
    // Counts years before 1 as make expects them: 1 BC becomes 0 and 2 BC becomes -1.
    if (cal.get(UCAL_ERA, status) == icu::GregorianCalendar::BC)
        p.y = 1 - p.y;
    return p;
}

std::optional<double> FunctionDates::make(int y, int mo, int d, int h, int mi, int s) const
{
    std::lock_guard lock(mutex_);
    icu::Calendar& cal = *gregorianCalendar_;
    // Wipes what the last user left behind; otherwise its milliseconds, which are not set below,
    // would end up in the result.
    cal.clear();
    cal.set(UCAL_EXTENDED_YEAR, y);
    cal.set(UCAL_MONTH, mo - 1);
    // Values out of range roll over: 30 February 2024 gives 1 March.
    cal.set(UCAL_DATE, d);
    cal.set(UCAL_HOUR_OF_DAY, h);
    cal.set(UCAL_MINUTE, mi);
    cal.set(UCAL_SECOND, s);
    UErrorCode status = U_ZERO_ERROR;
    const UDate t = cal.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return toSeconds(t);
}

double FunctionDates::addCalendarDays(double date, int days) const
{
    std::lock_guard lock(mutex_);
    UErrorCode status = U_ZERO_ERROR;
    icu::Calendar& cal = *gregorianCalendar_;
    cal.setTime(toUDate(date), status);
    cal.add(UCAL_DATE, days, status);
    const UDate t = cal.getTime(status);
    // The calendar keeps the wall time: noon to noon over a 23-hour day is 82800 seconds. Only the
    // fallback counts fixed days of 86400.
    return U_FAILURE(status) ? date + days * 86400.0 : toSeconds(t);
}
