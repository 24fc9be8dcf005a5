#pragma once
// The dates family of the toolkit object (see toolkit/Function.h): day bounds,
// building and taking apart dates, default times, date texts, repeat stepping,
// repeat and alarm texts and the lunar date text.
//
// Dates are seconds since 1970 (double). All day arithmetic uses a Gregorian
// calendar in the device's time zone; "now" is Clock::now(). Operations that
// can fail answer std::nullopt ("no date") or an empty text.
//
// Thread-safety: every operation may run on any thread. The calendars and
// formatters are guarded by one lock; the resets swap them under it. The
// cached today and year bounds change only in resetToday, resetYearTimeCount
// and resetTimeZone (callers: the application shell and DayChangeWatcher).

#include "model/Data_Note.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
class SimpleDateFormat;
U_NAMESPACE_END

// A date's Gregorian components, with the time zone they were taken in.
struct DateParts {
    int year = 0;
    int month = 0;    // 1..12
    int day = 0;
    int hour = 0;     // 0..23
    int minute = 0;
    QString timeZoneId;
};

class FunctionDates {
public:
    // Device time zone and locale (the host's zone and the system locale).
    FunctionDates();
    // A fixed time zone (IANA id, "Europe/Berlin") and locale ("ko_KR"):
    // tests and tools. resetTimeZone keeps that zone.
    FunctionDates(const QString& timeZoneId, const QString& localeId);
    ~FunctionDates();
    FunctionDates(const FunctionDates&) = delete;
    FunctionDates& operator=(const FunctionDates&) = delete;

    // ---- Environment ----------------------------------------------------
    // The zone that resetTimeZone takes as the device's; empty = the host's.
    void setDeviceTimeZoneId(const QString& timeZoneId);
    // The zone the calendars use now.
    QString timeZoneId() const;
    QString localeId() const;
    // The host's zone as the system reports it at this moment (re-read each call).
    static QString hostTimeZoneId();
    // Loads what a device-zone, system-locale object reads (zone rules,
    // calendar and date format data) into the date library's process-wide
    // caches, and the system locale's date patterns into platformPattern's,
    // so the next construction and format find them there. Any thread.
    static void warmUpCaches();
    // The locale's own date pattern for an ICU date and time style
    // (icu::DateFormat::EStyle; kNone leaves that part out). Made once per
    // process and kept: making it builds a formatter. Any thread.
    static QString platformPattern(const QString& localeId, int dateStyle, int timeStyle);
    // Fixes the date library's default locale from the process's locale
    // settings now, on this thread: later reads on other threads then never
    // touch those settings while this thread may still change them.
    static void settleDefaultLocale();

    // ---- Cached state ---------------------------------------------------
    // Re-creates both calendars in the device's zone (and puts the shared
    // formatters into it, so that texts follow the new zone).
    void resetTimeZone();
    // todayYear/Month/Day, todayBegin and todayEnd (the true end of today).
    void resetToday();
    // thisYear, yearBegin, yearEnd, todayBegin and todayEnd.
    void resetYearTimeCount();
    // Builds the eleven shared formatters from getDateFormatterString.
    void initDateFormatter();

    int thisYear() const { return thisYear_; }
    double yearBegin() const { return yearBegin_; }
    double yearEnd() const { return yearEnd_; }       // first second of next year
    double todayBegin() const { return todayBegin_; }
    double todayEnd() const { return todayEnd_; }     // last second of today
    int todayYear() const { return todayYear_; }
    int todayMonth() const { return todayMonth_; }
    int todayDay() const { return todayDay_; }
    QStringList weekNameArray() const;        // short weekday symbols, Sunday first
    QStringList shortWeekNameArray() const;   // very short weekday symbols, Sunday first

    // ---- Day bounds and tests ------------------------------------------
    double getDayBegin(double date) const;
    double getDateBegin(double date) const { return getDayBegin(date); }
    double getDateEnd(double date) const;        // the date's day at 23:59:59
    double getNextDayBegin(double date) const;
    double getDayEnd(double date) const;         // getNextDayBegin - 1
    double getNextDayEnd(double date) const;     // two calendar days on, minus 1
    double getOverdueBegin() const;              // getDayBegin(now) - 1
    bool isSameDay(std::optional<double> a, std::optional<double> b) const;
    bool isToday(std::optional<double> date) const;   // todayBegin <= t <= todayEnd
    // 3 due some day (10,000,000,000 s), 0 overdue, 1 today, 2 tomorrow, -1 later.
    int getDayFromDate(double date) const;
    // Whole calendar days from today to the date's day (negative before today).
    int getDayCountFromToday(double date) const;

    // ---- Building and taking apart dates --------------------------------
    // The date at those Gregorian components (second 0); out-of-range values
    // are normalised by the calendar (month 13 = January of the next year).
    std::optional<double> getDateFromDay(int year, int month, int day, int hour, int minute) const;
    // The ordinal-th weekday (1 Sunday .. 7 Saturday) of a month at 00:00; an
    // ordinal past the month's last such weekday falls into the next month.
    std::optional<double> getDateFromDay(int year, int month, int weekOfMonth, int weekDay) const;
    std::optional<double> getDateFromNSDateComponent(const DateParts& parts) const;
    DateParts getDateComponents(double date) const;
    int getYearInt(double date) const;
    int getMonthInt(double date) const;
    int getDayInt(double date) const;
    int getHourInt(double date) const;
    int getMinuteInt(double date) const;
    int getWeekDay(double date) const;                    // 1 Sunday .. 7 Saturday
    int getWeekDay(int year, int month, int day) const;   // taken at 12:00
    int getTimeMinute(double date) const;                 // hour * 60 + minute
    static bool isDayAvailable(int year, int month, int day);
    double getDateFromOffsetDay(double date, int days) const;      // at 00:00
    double getDateFromOffsetMonth(double date, int months) const;  // at 00:00, day clamped
    QString getWeekDayName(int weekDay) const;        // empty outside 1..7
    QString getShortWeekDayName(int weekDay) const;   // empty outside 1..7

    // ---- Default times --------------------------------------------------
    double getHourDateAfterNow() const;
    double getSpecificHourDateOfDate(double date, int hour) const;
    double getHourDateOfDate(double date, double baseHourDate) const;
    double getNextHourDateOfDate(double date) const;
    double getSameTimeAfterToday(double date) const;
    double getNextDuedateFromDate(double date, int noteType) const;
    std::optional<double> getDuedateForTodayMode(int todayTab, int noteType) const;

    // ---- Texts ----------------------------------------------------------
    // Pattern codes 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 13; empty for another code.
    QString getDateFormatterString(int code) const;
    QString getDateStr(std::optional<double> date, bool onlyDate, int extraInfoMode) const;
    QString getDateStrFromDate(std::optional<double> date, bool onlyDate) const;
    QString getEventDateStrWithStartDate(std::optional<double> start, std::optional<double> end,
                                         bool onlyDate) const;
    QString getDateEventStr(std::optional<double> date, bool onlyDate) const;
    QString getShortDateStrForCell(std::optional<double> date) const;
    QString getFullDateStrFromDate(std::optional<double> date) const;
    QString getYearMonthStrFromDate(std::optional<double> date) const;
    QString getYearStrFromDate(std::optional<double> date) const;
    QString getHourStrFromDate(std::optional<double> date) const;
    QString getTimeStrFromDate(std::optional<double> date) const;
    // Whether those time texts count the hours 1 to 12 with a day-half mark
    // ("7:00 AM"), as the locale writes them; false for a 24-hour clock.
    bool hasTwelveHourClock() const;
    QString getDayNameStrFromDate(std::optional<double> date) const;   // pattern "d", user calendar
    QString getDateStr2FromDate(long long yyyymm) const;
    QString getDateStrUSFromDate(std::optional<double> date) const;      // "MMM d, y, h:mm a", en_US
    std::optional<double> getDateFromDateStrUS(const QString& text) const;
    QString getDateStrUSFromDate2(std::optional<double> date) const;     // "yyyy-M-d HH-mm-ss"
    std::optional<double> getDateFromDateStrUS2(const QString& text) const;

    // ---- Repeat stepping and descriptions --------------------------------
    // Moves a passed due date of a repeating note to the first occurrence at
    // or after now (all-day to-dos: the start of today).
    void resetDuedateForRepeat(Data_Note& note) const;
    // First flagged weekday strictly after the date's day, at its hour and
    // minute; 0 when no flag is set.
    double getNextWeekDayFromDate(double date, bool mon, bool tue, bool wed, bool thu, bool fri,
                                  bool sat, bool sun) const;
    double getNextMonthFromDate(double date, int monthCount) const;
    double getNextYearFromDate(double date, int yearCount) const;
    int getDayOfWeek(double date) const { return getWeekDay(date); }
    // 00:00 of the next day on or after the day of now on which the note's
    // lunar anniversary falls; none when its lunar text does not parse.
    std::optional<double> getDateFromNowByYearForLunar(const Data_Note& note, double now) const;
    // Null text for a repeatmode other than 0..2 or, in mode 1, a unit other than 0..3.
    QString getRepeatInfo(const Data_Note& note) const;
    // First sets a negative alarmvalcount or alarmvalunit to 0.
    QString getAlarmInfo(Data_Note& note) const;
    static void clearRepeat(Data_Note& note);
    static void clearAlarm(Data_Note& note);

    // ---- Lunar date text ----------------------------------------------------
    // "(음) %04d년 %02d월 %02d일", or "(윤) ..." in a leap month.
    QString changeSolarToLunar(double date) const;
    // 00:00 of the solar day of the lunar date in the text; none when it does
    // not parse or the conversion fails.
    std::optional<double> getDuedateFromLunarDuedateStr(const QString& text) const;

private:
    struct Parts { int y, mo, d, h, mi, s; };
    void setUp(const QString& zoneId, const QString& localeId);
    Parts partsOf(double date) const;
    std::optional<double> make(int y, int mo, int d, int h, int mi, int s) const;
    double addCalendarDays(double date, int days) const;   // keeps the wall time
    QString format(int code, double date) const;
    icu::SimpleDateFormat* formatter(int code) const;
    QString effectiveZoneId() const;
    QString relativeLabel(double t, bool onlyDate) const;

    mutable std::recursive_mutex mutex_;   // guards everything below but the atomics
    QString fixedZoneId_;                  // empty: the host's zone
    QString localeId_;
    std::unique_ptr<icu::Calendar> gregorianCalendar_;
    std::unique_ptr<icu::Calendar> currentCalendar_;
    mutable std::unique_ptr<icu::SimpleDateFormat> formatters_[14];
    std::unique_ptr<icu::SimpleDateFormat> dateFormatterDayName_;
    QStringList weekNames_;
    QStringList shortWeekNames_;

    std::atomic<int> thisYear_{0};
    std::atomic<double> yearBegin_{0};
    std::atomic<double> yearEnd_{0};
    std::atomic<double> todayBegin_{0};
    std::atomic<double> todayEnd_{0};
    std::atomic<int> todayYear_{0};
    std::atomic<int> todayMonth_{0};
    std::atomic<int> todayDay_{0};
};
