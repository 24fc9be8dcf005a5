#pragma once
// Korean lunar <-> solar (Gregorian) conversion over the month table of the
// lunar years 1841 to 2043 (toolkit/dates/LunarMonthTable.h).
//
// A plain object: make one per conversion, call a conversion, read the fields
// it sets. A new object has every field 0. A failed conversion (false) leaves
// the fields as they were. Owned by its one caller; nothing is shared.

class LunarCal {
public:
    LunarCal() = default;

    // Solar date -> lunar date. False for a year outside 1841..2043, a month
    // outside 1..12, a day below 1 or beyond the month, or a day before the
    // table's first day (1 to 22 January 1841). Sets lunarYear, lunarMonth,
    // lunarDay and isYoondal (the date lies in a leap month).
    bool SolarToLunar(int year, int month, int day);

    // Lunar date -> solar date. leaf asks for the leap month that follows
    // month; where the month has none, the ordinary month is converted.
    // False for a year outside 1841..2043, a month outside 1..12, or a day
    // below 1 or beyond the chosen month. Sets sunYear, sunMonth, sunDay
    // (a date late in lunar 2043 lands in solar 2044).
    bool LunarToSolar(int year, int month, int day, bool leaf);

    // Days of a lunar month: with leaf, the length of its leap month (0 when
    // it has none); otherwise its own length. 0 outside the table.
    static int getLunarMonthCount(int year, int month, bool leaf);
    // True when a leap month follows month in year. False outside the table.
    static bool isYoondal(int year, int month);

    // Days of a lunar year (all months, leap month included); 0 outside the table.
    static int lunarYearLength(int year);
    // Solar day number: 1 January of year 1 (proleptic Gregorian) is day 1.
    // 0 for a date that does not exist (year below 1, month outside 1-12,
    // day outside the month).
    static long solarDayNumber(int year, int month, int day);

    int sunYear() const { return sunYear_; }
    int sunMonth() const { return sunMonth_; }
    int sunDay() const { return sunDay_; }
    int lunarYear() const { return lunarYear_; }
    int lunarMonth() const { return lunarMonth_; }
    int lunarDay() const { return lunarDay_; }
    bool isYoondal() const { return isYoondal_; }

private:
    int sunYear_ = 0;
    int sunMonth_ = 0;
    int sunDay_ = 0;
    int lunarYear_ = 0;
    int lunarMonth_ = 0;
    int lunarDay_ = 0;
    bool isYoondal_ = false;
};
