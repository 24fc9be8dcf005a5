/*
 * Picks the table's place by ordered tests: a row the user moved to on the first rows wins even
 * over a load without a scroll.
 */
#include "list/model/LoadScroll.h"

namespace LoadScroll {

Place placeFor(const Input& in)
{
    if (in.firstRowsNow && in.firstRowsNow != in.firstRowsPlaced)
        return Place::KeepUserRow;
    if (!in.needScroll)
        return Place::AsItIs;
    if (in.calendarOpen)
        return in.empty ? Place::AsItIs : Place::Top;
    if ((in.mode == SectionMode::Todo || in.mode == SectionMode::Diary) && in.hasTodayRow)
        return Place::TodayRow;
    return Place::Top;
}

} // namespace LoadScroll
