/*
 * Keeps at most one selected day; tap() and longPress() both go through select(), where an invalid
 * date counts as none and clears the selection.
 */
#include "calendar/monthlayout/MonthSelection.h"

MonthSelectionReport MonthSelection::tap(const QDate& day)
{
    if (selected_ && *selected_ == day)
        return select(std::nullopt, false);
    return select(day, false);
}

MonthSelectionReport MonthSelection::longPress(const QDate& day)
{
    return select(day, true);
}

MonthSelectionReport MonthSelection::select(const std::optional<QDate>& day, bool longTap)
{
    selected_ = (day && day->isValid()) ? day : std::nullopt;
    return {selected_, longTap};
}
