#pragma once
// Lays a month page's items out as bar pieces: each item takes the first line
// (0..19) free on every day it touches, and is cut into one piece per week
// row it crosses. Public days off are collected as red days. Days are counted
// in calendar days in the device's time zone (a summer-time change never
// shifts an item to another cell).

#include "calendar/monthlayout/MonthGrid.h"

#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <optional>

class FunctionDates;

// What the layout reads of an item (a note, event, reminder or holiday).
struct MonthItem {
    int notetype = 0;                 // 0 note, 1 to-do, 2 event, 3 anniversary, 4 diary, 7 reminder, 8 holiday
    std::optional<double> duedate;    // seconds since 1970
    std::optional<double> createdate;
    int nodate = 1;
    int extraint1 = 0;                // all-day
    int extraint2 = 0;                // holiday: a day off
    int checked = 0;
    QString title;
};

// One bar piece: the part of one item in one week row.
struct CalItem {
    int source = -1;                  // the item's index in the page's item list
    int itemType = 0;
    bool allDay = false;
    QString itemTitle;
    int drawBeginBlockX = 0;          // first column
    int drawBeginBlockY = 0;          // week row
    int drawEndBlockX = 0;            // last column
    int drawEndBlockY = 0;            // same week row
    int drawLineInBlock = 0;          // line 0..19
    bool isFirstItem = false;         // the piece begins the item
    bool isLastItem = false;          // the piece ends the item
    bool checked = false;
    bool dayOff = false;              // a holiday that is a public day off
};

class MonthLayout {
public:
    static constexpr int kColumns = 7;
    static constexpr int kRows = 6;
    static constexpr int kLines = 20;

    // dates converts seconds to local calendar days; it must outlive the layout.
    MonthLayout(const MonthGrid& grid, const FunctionDates& dates);

    // Empties the pieces, the occupancy and the red days.
    void clear();
    // Lays out one item; false when it is not shown (no free line, or no date).
    bool addCalendarItem(const MonthItem& item, int source);

    const QList<CalItem>& weekArray(int row) const { return weeks_[std::size_t(row)]; }
    bool isLineTaken(int column, int row, int line) const;
    bool isRedDay(const QDate& day) const { return redDays_.contains(day); }
    const QSet<QDate>& redDays() const { return redDays_; }
    const MonthGrid& grid() const { return grid_; }

    // The item's start and end moment: events and holidays run from the due
    // date to the creation date; dated to-dos, reminders and anniversaries sit
    // on the due date; everything else on the creation date.
    static std::optional<double> startOf(const MonthItem& item);
    static std::optional<double> endOf(const MonthItem& item);

    // The cell of a moment, before clamping: calendar days from the first
    // cell, where the day just before the page still counts as cell 0.
    int rawCellOf(double seconds) const;

private:
    void markRedDays(double start, double end);

    MonthGrid grid_;
    const FunctionDates& dates_;
    std::array<QList<CalItem>, kRows> weeks_;
    // [column][week row][line], 1 = taken.
    quint8 checkFilledEvent_[kColumns][kRows][kLines] = {};
    QSet<QDate> redDays_;
};
