#include "calendar/monthlayout/MonthPages.h"

#include <cmath>

namespace MonthPages {

YearMonth yearMonthOf(int page)
{
    // Floor division so that negative pages map to months before 1899 too.
    const int shifted = page + 22800 - 1;   // months since January of year 0
    int year = shifted / 12;
    int month = shifted % 12;
    if (month < 0) {
        month += 12;
        year -= 1;
    }
    return {year, month + 1};
}

int pageAtOffset(double offsetX, double pageWidth)
{
    if (pageWidth <= 0)
        return 0;
    return int(std::floor((offsetX - pageWidth / 2) / pageWidth)) + 1;
}

} // namespace MonthPages
