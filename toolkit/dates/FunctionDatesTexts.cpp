// Date patterns, the shared formatters and every text form of a date.

#include "toolkit/dates/FunctionDates.h"

#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "toolkit/dates/IcuBridge.h"
#include "toolkit/dates/UsDateText.h"

#include <QMutex>
#include <QRegularExpression>
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

using namespace icubridge;

namespace {

// Turns dates into text and reads them back. For display, a code selects a pattern, derived from
// the locale's own by cutting or adding fields; formatter keeps one ICU formatter per code, and
// the public text methods mostly choose a code and call format. The fixed US and numeric forms
// take another path, with formatters or calendars kept per thread. mutex_ guards the members'
// formatters and calendars, while todayBegin_, yearBegin_ and their end fields decide which form a
// date gets. After a change of locale or zone, initDateFormatter has to run again.
constexpr double kDay = 86400.0;
constexpr double kTwoDays = 172800.0;

const QString kDayChar = QStringLiteral("\u65E5");      // 日
const QString kIlChar = QStringLiteral("\uC77C");       // 일
const QString kYearCjk = QStringLiteral("\u5E74");      // 年
const QString kYearKo = QStringLiteral("\uB144");       // 년
const QString kMonthKo = QStringLiteral("\uC6D4");      // 월
const QString kMonthCjk = QStringLiteral("\u6708");     // 月

// Takes the locale's pattern out of a ready-made ICU formatter, since the factories choose the
// field order and separators. If none is made, or it is not a SimpleDateFormat, the pattern is
// empty, and callers treat that as no text.
QString makePattern(const icu::Locale& locale, icu::DateFormat::EStyle date, icu::DateFormat::EStyle time)
{
    std::unique_ptr<icu::DateFormat> df;
    if (date == icu::DateFormat::kNone)
        df.reset(icu::DateFormat::createTimeInstance(time, locale));
    else if (time == icu::DateFormat::kNone)
        df.reset(icu::DateFormat::createDateInstance(date, locale));
    else
        df.reset(icu::DateFormat::createDateTimeInstance(date, time, locale));
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(df.get());
    if (!simple)
        return QString();
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return toQt(pattern);
}

void monthToShort(QString& p)
{
    // Numeric months have no "MMMM" and stay as they are.
    p.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
}

// Puts the weekday beside the day: after the CJK day character, else in front.
void insertWeekday(QString& p, const QString& field)
{
    // "y年M月d日" with EE becomes "y年M月d日 EE ", while "MMM d, y" becomes "EE MMM d, y".
    if (p.contains(kDayChar))
        p.replace(kDayChar, kDayChar + ' ' + field + ' ');
    else if (p.contains(kIlChar))
        p.replace(kIlChar, kIlChar + ' ' + field);
    else
        p = field + ' ' + p;
}

// Works on bare characters, so all commas go along with the year. "MMM d, y, h:mm a" becomes "MMM
// d  h:mm a" with two blanks, which collapse then joins where it is called.
void removeYear(QString& p)
{
    p.remove('y');
    p.remove(kYearCjk);
    p.remove(kYearKo + ' ');
    p.remove(',');
    p.replace(QStringLiteral(" M") + kMonthKo, QStringLiteral("M") + kMonthKo);
    p.remove('G');
}

void collapse(QString& p)
{
    p.replace(QLatin1String("  "), QLatin1String(" "));
}

// The year field with its dot ("yyyy. M. d."; CLDR now writes it "y. M. d.").
void removeDottedYear(QString& p)
{
    // The longest form goes first: removing "y." from "yyyy." would leave "yyy" behind. This also
    // has to run before removeYear, which takes out the letters but not the dot.
    p.remove(QLatin1String("yyyy."));
    p.remove(QLatin1String("y. "));
    p.remove(QLatin1String("y."));
}

bool hasDayChar(const QString& p)
{
    return p.contains(kIlChar) || p.contains(kDayChar);
}

// First line, trimmed, without U+0003 and line breaks, tabs made blanks.
QString cleanedLine(const QString& text)
{
    // Built once per thread, so reading many dates does not compile the expression each time.
    thread_local const QRegularExpression lineBreak(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]"));
    QString s = text;
    const qsizetype br = s.indexOf(lineBreak);
    // Cut before trimming, so a text that begins with a line break ends up empty and does not
    // parse.
    if (br >= 0)
        s.truncate(br);
    s.remove(QChar(0x0003));
    s.replace('\t', ' ');
    return s.trimmed();
}

// Making a formatter costs far more than using it: an upload writes a date
// into every note's footer and a download reads one back. One per thread (a
// formatter is not safe to share), pattern, locale and use (a parser is made
// strict, a formatter is not).
icu::SimpleDateFormat* madeFormat(const char* pattern, const icu::Locale& locale, bool forParsing)
{
    using Key = std::tuple<std::string, std::string, bool>;
    // The time zone is not part of the key. Callers therefore compare the zone and set it before
    // each use.
    thread_local std::map<Key, std::unique_ptr<icu::SimpleDateFormat>> made;
    const Key key{pattern, locale.getName(), forParsing};
    auto it = made.find(key);
    if (it == made.end()) {
        UErrorCode status = U_ZERO_ERROR;
        auto f = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern, -1, US_INV), locale, status);
        if (U_FAILURE(status))
            return nullptr;
        // A lenient parser would accept February 30 and roll it into March; a strict one refuses
        // it.
        if (forParsing)
            f->setLenient(false);
        // Keeps the store small by dropping everything at once. Pointers handed out earlier on
        // this thread then dangle, so a caller must finish with a formatter before asking for
        // another.
        if (made.size() >= 32)
            made.clear();
        // The iterator is set anew from emplace, as the old one does not point at an entry.
        it = made.emplace(key, std::move(f)).first;
    }
    return it->second.get();
}

// Accepts a text only if the pattern uses up all of it; a valid date followed by other characters
// gives nothing.
std::optional<double> parseWith(const QString& text, const char* pattern, const icu::Locale& locale,
                                const icu::TimeZone& zone)
{
    icu::SimpleDateFormat* f = madeFormat(pattern, locale, true);
    if (!f)
        return std::nullopt;
    // The formatter may still carry the zone of an earlier call. It is replaced only when
    // different.
    if (!(f->getTimeZone() == zone))
        f->setTimeZone(zone);
    const icu::UnicodeString source = toIcu(text);
    icu::ParsePosition pos(0);
    const UDate t = f->parse(source, pos);
    if (pos.getErrorIndex() >= 0 || pos.getIndex() == 0 || pos.getIndex() != source.length())
        return std::nullopt;
    return toSeconds(t);
}

// Shares the store with parseWith but under its own key, so the strict setting of a parser does
// not reach it. Gives an empty text when ICU cannot make the formatter.
QString formatWith(double date, const char* pattern, const icu::Locale& locale,
                   const icu::TimeZone& zone)
{
    icu::SimpleDateFormat* f = madeFormat(pattern, locale, false);
    if (!f)
        return QString();
    if (!(f->getTimeZone() == zone))
        f->setTimeZone(zone);
    icu::UnicodeString out;
    f->format(toUDate(date), out);
    return toQt(out);
}

// The calendar of the US form's parser (strict) or formatter, one per thread
// and use: the plain text path needs only its field arithmetic.
icu::Calendar* usCalendar(bool forParsing, const icu::TimeZone& zone)
{
    // Slot 1 serves reading and slot 0 writing, as only the reading calendar is strict.
    thread_local std::unique_ptr<icu::Calendar> made[2];
    std::unique_ptr<icu::Calendar>& cal = made[forParsing ? 1 : 0];
    if (!cal) {
        icu::SimpleDateFormat* f = madeFormat("MMM d, y, h:mm a", icu::Locale("en_US"), forParsing);
        if (!f || !f->getCalendar())
            return nullptr;
        // A copy, not a borrowed pointer: madeFormat may drop its formatter later. The copy keeps
        // the formatter's calendar settings, strictness included.
        cal.reset(f->getCalendar()->clone());
        if (!cal)
            return nullptr;
    }
    if (!(cal->getTimeZone() == zone))
        cal->setTimeZone(zone);
    return cal.get();
}

// The time of a canonical US text as the strict parser reads it; none when
// the text is not canonical or the calendar refuses the fields.
std::optional<double> plainUsTime(const QString& line, const icu::TimeZone& zone)
{
    const std::optional<UsDateFields> f = readUsDateText(line);
    icu::Calendar* cal = f ? usCalendar(true, zone) : nullptr;
    if (!cal)
        return std::nullopt;
    // Removes what the last use left, milliseconds included, so that the result depends only on
    // the fields set next.
    cal->clear();
    cal->set(f->year, f->month - 1, f->day, f->hour, f->minute, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate t = cal->getTime(status);
    // The strict calendar checks the fields when the time is worked out, so an impossible day such
    // as February 30 is refused here and not in set.
    if (U_FAILURE(status))
        return std::nullopt;
    return toSeconds(t);
}

// The US text of a date as the formatter writes it; empty when out of the
// plain range.
QString plainUsText(double date, const icu::TimeZone& zone)
{
    // NaN or an infinity has no calendar fields; the empty text sends the caller to the ICU
    // formatter.
    if (!std::isfinite(date))
        return QString();
    icu::Calendar* cal = usCalendar(false, zone);
    if (!cal)
        return QString();
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(toUDate(date), status);
    UsDateFields f;
    const int era = cal->get(UCAL_ERA, status);
    f.year = cal->get(UCAL_YEAR, status);
    f.month = cal->get(UCAL_MONTH, status) + 1;
    f.day = cal->get(UCAL_DATE, status);
    f.hour = cal->get(UCAL_HOUR_OF_DAY, status);
    f.minute = cal->get(UCAL_MINUTE, status);
    // ICU leaves the other calls without effect once status has failed, so one check covers all of
    // them. Era 1 is AD; earlier years are left to the formatter, because UsDateFields gets no era
    // here.
    if (U_FAILURE(status) || era != 1)
        return QString();
    return writeUsDateText(f);
}

} // namespace

// Looks up the pattern by locale and the two style numbers, which are ICU EStyle values, and makes
// it on the first request. An empty result is kept too.
QString FunctionDates::platformPattern(const QString& localeId, int dateStyle, int timeStyle)
{
    // Kept per process: the pattern is the locale data's, the same on every
    // thread and at every moment.
    static QMutex mutex;
    static std::map<std::tuple<QString, int, int>, QString> made;
    const auto key = std::make_tuple(localeId, dateStyle, timeStyle);
    {
        QMutexLocker lock(&mutex);
        if (const auto it = made.find(key); it != made.end())
            return it->second;
    }
    // Made without holding the lock, so other threads can go on reading. Two threads may both make
    // the same pattern; emplace keeps the first, and both are equal.
    const QString p = makePattern(icu::Locale(localeId.toLatin1().constData()),
                                  icu::DateFormat::EStyle(dateStyle), icu::DateFormat::EStyle(timeStyle));
    QMutexLocker lock(&mutex);
    made.emplace(key, p);
    return p;
}

// Maps a code to a pattern for the current locale. Codes without a case, such as 4, 11 and 12,
// give an empty pattern, and format then returns an empty text.
QString FunctionDates::getDateFormatterString(int code) const
{
    using DF = icu::DateFormat;
    const QString locale = localeId();
    QString p;
    switch (code) {
    case 0:
        // In this chain the year has to go before collapse, because its removal is what leaves
        // doubled blanks.
        p = platformPattern(locale, DF::kLong, DF::kShort);
        monthToShort(p);
        insertWeekday(p, QStringLiteral("EE"));
        removeYear(p);
        collapse(p);
        return p;
    case 1:
        p = platformPattern(locale, DF::kLong, DF::kNone);
        // Only patterns with a CJK day character are cut down; for the other locales a fixed
        // pattern replaces the locale's. "y年M月d日" becomes "y年M月".
        if (!hasDayChar(p))
            return QStringLiteral("MMMM y");
        p.remove('d');
        p.remove(kIlChar);
        p.remove(kDayChar);
        return p;
    case 2:
        p = platformPattern(locale, DF::kLong, DF::kNone);
        // As in case 1, a locale without a day character gets a fixed order, here day before
        // month.
        if (!hasDayChar(p))
            return QStringLiteral("d MMM");
        p.replace(QLatin1String("d,"), QLatin1String("d"));
        monthToShort(p);
        p.remove('y');
        p.remove(kYearCjk);
        p.remove(kYearKo);
        p.replace(QStringLiteral(" M") + kMonthKo, QStringLiteral("M") + kMonthKo);
        p.remove('G');
        return p;
    case 3:
        return platformPattern(locale, DF::kNone, DF::kShort);
    case 5:
        p = platformPattern(locale, DF::kLong, DF::kNone);
        monthToShort(p);
        insertWeekday(p, QStringLiteral("EEE"));
        removeYear(p);
        return p;
    case 6:
        p = platformPattern(locale, DF::kLong, DF::kNone);
        monthToShort(p);
        insertWeekday(p, QStringLiteral("EE"));
        return p;
    case 7:
        return platformPattern(locale, DF::kShort, DF::kNone);
    case 8:
        return platformPattern(locale, DF::kFull, DF::kNone);
    case 9:
    case 10:
        p = platformPattern(locale, DF::kMedium, code == 9 ? DF::kShort : DF::kNone);
        // Must come before removeYear, which would take the letter and leave the dot of "y." in
        // front.
        removeDottedYear(p);
        removeYear(p);
        collapse(p);
        return p;
    case 13:
        p = platformPattern(locale, DF::kLong, DF::kNone);
        if (!hasDayChar(p))
            return QStringLiteral("y");
        // Removes everything but the year and its character: "y年M月d日" becomes "y年".
        for (const QString& s : {QStringLiteral("d"), kIlChar, kDayChar, kMonthKo, kMonthCjk,
                                 QStringLiteral("M")})
            p.remove(s);
        return p;
    default:
        return QString();
    }
}

// The pointer belongs to formatters_ and stays valid only until initDateFormatter resets it, so it
// must be used under the same lock. A failed attempt is not kept; the next call tries again.
icu::SimpleDateFormat* FunctionDates::formatter(int code) const
{
    // Caller holds mutex_. Made on first use when initDateFormatter has not run yet.
    if (code < 0 || code >= int(std::size(formatters_)))
        return nullptr;
    auto& f = formatters_[code];
    if (!f) {
        const QString pattern = getDateFormatterString(code);
        if (pattern.isEmpty())
            return nullptr;
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::SimpleDateFormat>(
            toIcu(pattern), icu::Locale(localeId_.toLatin1().constData()), status);
        if (U_FAILURE(status))
            return nullptr;
        // The zone is set only when the formatter is made, and a kept one is not compared with the
        // calendar again here. A new zone or locale shows once the kept formatters are reset.
        made->setTimeZone(gregorianCalendar_->getTimeZone());
        f = std::move(made);
    }
    return f.get();
}

// Drops all formatters before making new ones, since formatter returns any it still holds
// unchanged. The listed codes are the ones that have a pattern.
void FunctionDates::initDateFormatter()
{
    std::lock_guard lock(mutex_);
    for (auto& f : formatters_)
        f.reset();
    for (int code : {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 13})
        formatter(code);
}

// Holds the lock through the ICU call as well, because the formatter is shared by all threads that
// use this object.
QString FunctionDates::format(int code, double date) const
{
    std::lock_guard lock(mutex_);
    icu::SimpleDateFormat* f = formatter(code);
    if (!f)
        return QString();
    icu::UnicodeString out;
    f->format(toUDate(date), out);
    return toQt(out);
}

// Names the day relative to today, or returns an empty text so that the caller shows a date. The
// windows are today's bounds moved by whole multiples of 24 hours, with the end left out. Days two
// away are named only when a time is shown as well.
QString FunctionDates::relativeLabel(double t, bool onlyDate) const
{
    const double b = todayBegin_;
    const double e = todayEnd_;
    if (b <= t && t < e)
        return LocalizedString(QStringLiteral("22_08"));
    if (b + kDay <= t && t < e + kDay)
        return LocalizedString(QStringLiteral("22_09"));
    if (b - kDay <= t && t < e - kDay)
        return LocalizedString(QStringLiteral("113_02"));
    if (!onlyDate) {
        // These two count as missing when the table has no text for them.
        auto optional = [](const char* key) {
            const QString k = QString::fromLatin1(key);
            const QString text = LocalizedString(k);
            // LocalizedString hands back the key when it has no text, and the key must not reach
            // the user.
            return text == k ? QString() : text;
        };
        if (b + kTwoDays <= t && t < e + kTwoDays)
            return optional("113_01");
        if (b - kTwoDays <= t && t < e - kTwoDays)
            return optional("113_03");
    }
    return QString();
}

// Outside the kept year the text carries the year and no time, whatever onlyDate says. Within it,
// extraInfoMode 1 prefers a relative label, followed by the time unless onlyDate is set; without a
// label the normal date is used.
QString FunctionDates::getDateStr(std::optional<double> date, bool onlyDate,
                                  int extraInfoMode) const
{
    if (!date)
        return QString();
    const double t = *date;
    if (!(yearBegin_ <= t && t < yearEnd_))
        return format(6, t);
    if (extraInfoMode != 1)
        return format(onlyDate ? 5 : 0, t);
    const QString label = relativeLabel(t, onlyDate);
    if (onlyDate)
        return label.isEmpty() ? format(5, t) : label;
    if (label.isEmpty())
        return format(0, t);
    return QStringLiteral("%1 %2").arg(label, format(3, t));
}

// The same choice as getDateStr without the relative labels.
QString FunctionDates::getDateStrFromDate(std::optional<double> date, bool onlyDate) const
{
    if (!date)
        return QString();
    const double t = *date;
    if (yearBegin_ <= t && t < yearEnd_)
        return format(onlyDate ? 5 : 0, t);
    return format(6, t);
}

// An event within one day names the day once, followed by both times; otherwise both ends are
// written in full, with times unless onlyDate is set. Neither multi-day form shows a year. If
// either end is missing, the text is empty.
QString FunctionDates::getEventDateStrWithStartDate(std::optional<double> start,
                                                    std::optional<double> end, bool onlyDate) const
{
    if (!start || !end)
        return QString();
    bool sameDay = false;
    {
        std::lock_guard lock(mutex_);
        UErrorCode status = U_ZERO_ERROR;
        // The same calendar object is set to both times in turn, so the start's fields must be
        // copied out before it moves to the end.
        icu::Calendar& cal = *currentCalendar_;
        cal.setTime(toUDate(*start), status);
        const int y = cal.get(UCAL_EXTENDED_YEAR, status);
        const int m = cal.get(UCAL_MONTH, status);
        const int d = cal.get(UCAL_DATE, status);
        cal.setTime(toUDate(*end), status);
        sameDay = y == cal.get(UCAL_EXTENDED_YEAR, status) && m == cal.get(UCAL_MONTH, status)
                  && d == cal.get(UCAL_DATE, status);
        if (U_FAILURE(status))
            return QString();
    }
    if (sameDay) {
        const QString day = getDateStr(*start, true, 0);
        if (onlyDate)
            return day;
        return QStringLiteral("%1 %2 ~ %3").arg(day, format(3, *start), format(3, *end));
    }
    if (onlyDate)
        return QStringLiteral("%1~ %2").arg(format(10, *start), format(10, *end));
    return QStringLiteral("%1 ~ %2").arg(format(9, *start), format(9, *end));
}

QString FunctionDates::getDateEventStr(std::optional<double> date, bool onlyDate) const
{
    if (!date)
        return QString();
    return format(onlyDate ? 10 : 9, *date);
}

// Today shows the time, another day of the kept year day and month, any other year the short date.
// Today's bounds come from the clock here, the year's from the kept fields.
QString FunctionDates::getShortDateStrForCell(std::optional<double> date) const
{
    if (!date)
        return QString();
    const double t = *date;
    const double now = Clock::now();
    if (getDayBegin(now) <= t && t <= getDayEnd(now))
        return format(3, t);
    if (yearBegin_ <= t && t < yearEnd_)
        return format(2, t);
    return format(7, t);
}

QString FunctionDates::getFullDateStrFromDate(std::optional<double> date) const
{
    return date ? format(8, *date) : QString();
}

QString FunctionDates::getYearMonthStrFromDate(std::optional<double> date) const
{
    return date ? format(1, *date) : QString();
}

QString FunctionDates::getYearStrFromDate(std::optional<double> date) const
{
    return date ? format(13, *date) : QString();
}

QString FunctionDates::getHourStrFromDate(std::optional<double> date) const
{
    return date ? format(3, *date) : QString();
}

QString FunctionDates::getTimeStrFromDate(std::optional<double> date) const
{
    return date ? format(3, *date) : QString();
}

bool FunctionDates::hasTwelveHourClock() const
{
    // The pattern of the time texts: "h" and "K" are the 12-hour fields;
    // text between quotes is literal.
    const QString p = getDateFormatterString(3);
    bool quoted = false;
    for (QChar c : p) {
        // A doubled quote, the escape for a literal one, flips the state twice and so leaves it
        // unchanged. "h:mm a" gives true, "HH:mm" false.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('h') || c == QLatin1Char('K')))
            return true;
    }
    return false;
}

QString FunctionDates::getDayNameStrFromDate(std::optional<double> date) const
{
    if (!date)
        return QString();
    std::lock_guard lock(mutex_);
    // This formatter is a member of its own outside formatters_, and formatter does not make it on
    // demand; until it exists the text is empty.
    if (!dateFormatterDayName_)
        return QString();
    icu::UnicodeString out;
    dateFormatterDayName_->format(toUDate(*date), out);
    return toQt(out);
}

QString FunctionDates::getDateStr2FromDate(long long yyyymm) const
{
    const QString digits = QString::number(yyyymm);
    // Six digits split after four: 202405 is year 2024, month 5. Four digits split after two: 2405
    // is year 24, month 5. The first of that month is then written with its year.
    const int split = digits.size() < 6 ? 2 : 4;
    const int year = digits.left(split).toInt();
    const int month = digits.mid(split).toInt();
    const auto date = getDateFromDay(year, month, 1, 0, 0);
    return date ? format(1, *date) : QString();
}

QString FunctionDates::getDateStrUSFromDate(std::optional<double> date) const
{
    if (!date)
        return QString();
    std::lock_guard lock(mutex_);
    // A reference into the shared calendar, so the lock has to be held until the text is made.
    const icu::TimeZone& zone = gregorianCalendar_->getTimeZone();
    if (plainUsDatesEnabled()) {
        QString text = plainUsText(*date, zone);
        // The plain path comes first because it is cheaper; an empty text means it declined the
        // date, and ICU writes it instead.
        if (!text.isEmpty())
            return text;
    }
    return formatWith(*date, "MMM d, y, h:mm a", icu::Locale("en_US"), zone);
}

// Reads the first line of a text in the form getDateStrUSFromDate writes, in the calendar's
// current zone. The cheap plain reader goes first, and whatever it refuses goes to the strict ICU
// parsers. Gives nothing when none of them accepts the whole line.
std::optional<double> FunctionDates::getDateFromDateStrUS(const QString& text) const
{
    const QString line = cleanedLine(text);
    std::lock_guard lock(mutex_);
    const icu::TimeZone& zone = gregorianCalendar_->getTimeZone();
    if (plainUsDatesEnabled()) {
        if (auto t = plainUsTime(line, zone))
            return t;
    }
    const icu::Locale us("en_US");
    if (auto t = parseWith(line, "MMM d, y, h:mm a", us, zone))
        return t;
    // The second pattern has no comma before the time, so "Jan 5, 2024 3:07 PM" is read as well as
    // "Jan 5, 2024, 3:07 PM".
    return parseWith(line, "MMM d, y h:mm a", us, zone);
}

// Unlike the US form this one keeps the seconds, though not fractions of them. It uses the current
// locale, and getDateFromDateStrUS2 reads with the same pattern and the locale current at that
// time.
QString FunctionDates::getDateStrUSFromDate2(std::optional<double> date) const
{
    if (!date)
        return QString();
    std::lock_guard lock(mutex_);
    return formatWith(*date, "yyyy-M-d HH-mm-ss", icu::Locale(localeId_.toLatin1().constData()),
                      gregorianCalendar_->getTimeZone());
}

// Only blanks around the text are removed; unlike getDateFromDateStrUS it does not cut at a line
// break, so text on a second line makes the parse fail.
std::optional<double> FunctionDates::getDateFromDateStrUS2(const QString& text) const
{
    std::lock_guard lock(mutex_);
    return parseWith(text.trimmed(), "yyyy-M-d HH-mm-ss",
                     icu::Locale(localeId_.toLatin1().constData()),
                     gregorianCalendar_->getTimeZone());
}
