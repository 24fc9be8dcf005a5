#pragma once
// Month-page numbers of the calendar and year pages of the month picker.
//
// page = year x 12 + month - 22,800 (month 1..12): page 0 is December 1899,
// page 1 January 1900, and the last page is December 2043, the last month the
// lunar table covers. The picker's year pages run from 1900 to 2043.

#include <QtGlobal>

namespace MonthPages {

constexpr int kFirstPage = 0;
constexpr int kLastPage = 1728;   // December 2043
constexpr int kPageCount = kLastPage + 1;

struct YearMonth {
    int year = 0;
    int month = 0;   // 1..12
    bool operator==(const YearMonth&) const = default;
};

// The page of a year and month; may lie outside the range (see isValid).
constexpr int pageOf(int year, int month) { return year * 12 + month - 22800; }

// The year and month of a page number (any number, valid or not).
YearMonth yearMonthOf(int page);

constexpr bool isValid(int page) { return page >= kFirstPage && page <= kLastPage; }
// The nearest page of the range.
constexpr int clamp(int page) { return page < kFirstPage ? kFirstPage : (page > kLastPage ? kLastPage : page); }

// The page a paging scroller shows at a content offset with pages of a width:
// floor((offset - width / 2) / width) + 1.
int pageAtOffset(double offsetX, double pageWidth);

// ---- Month picker: one page per year -----------------------------------
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2043;
constexpr int kYearPageCount = kLastYear - kFirstYear + 1;
constexpr int yearPageOf(int year) { return year - kFirstYear; }
constexpr int yearOfYearPage(int yearPage) { return yearPage + kFirstYear; }
constexpr bool isValidYearPage(int yearPage) { return yearPage >= 0 && yearPage < kYearPageCount; }

} // namespace MonthPages
