#pragma once
// The selected day of a month page and what a tap or long press makes of it:
// a tap on the selected day clears the selection, a tap elsewhere selects
// that day, a long press always selects (and says so).

#include <QDate>

#include <optional>

struct MonthSelectionReport {
    std::optional<QDate> date;   // none: the selection was cleared
    bool longTap = false;
};

class MonthSelection {
public:
    MonthSelectionReport tap(const QDate& day);
    MonthSelectionReport longPress(const QDate& day);
    // Sets (or clears) the selection directly; returns what to report.
    MonthSelectionReport select(const std::optional<QDate>& day, bool longTap);
    void clear() { selected_.reset(); }
    const std::optional<QDate>& selected() const { return selected_; }

private:
    std::optional<QDate> selected_;
};
