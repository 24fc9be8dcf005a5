#pragma once
// The rows of the lunar date wheels (year, month, day) and the way between a
// wheel selection and a lunar date. Years 1900 to 2043; a year's month rows
// are its twelve months with its leap month, if any, right after the month it
// follows ("%d월(윤달)"); a month has 29 or 30 day rows.
//
// The month names are built once per year and kept with that year; each
// LunarWheels object keeps its own list.

#include <QString>
#include <QStringList>

struct LunarSelection {
    int yearRow = 0;   // 0 = 1900
    int monthRow = 0;  // from 0, leap month included
    int dayRow = 0;    // from 0
};

// A lunar month as a wheel row stands for it.
struct LunarMonth {
    int month = 1;
    bool leap = false;
};

class LunarWheels {
public:
    static constexpr int kFirstYear = 1900;
    static constexpr int kLastYear = 2043;   // the last year of the lunar table and of the month calendar
    static constexpr int kYearRows = kLastYear - kFirstYear + 1;

    static QStringList yearRows();
    // Month names of year (cached for the last year asked).
    const QStringList& monthNames(int year);
    int monthNamesYear() const { return namesYear_; }
    // The month a row (from 0) of year stands for.
    static LunarMonth monthOfRow(int year, int monthRow);
    // The row (from 0) of a month of year.
    static int rowOfMonth(int year, int month, bool leap);
    // 29 or 30 (0 outside the table).
    static int dayCount(int year, int monthRow);
    static QStringList dayRows(int year, int monthRow);

private:
    int namesYear_ = 0;
    QStringList names_;
};
