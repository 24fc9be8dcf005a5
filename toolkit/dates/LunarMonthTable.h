#pragma once
// The month table of the Korean lunar calendar, lunar years 1841 to 2043.
// Row = year - 1841, column = month - 1. A code tells the month's length and
// whether a leap month of the same number follows it:
//   1: 29        2: 30
//   3: 29 + 29   4: 29 + 30   5: 30 + 29   6: 30 + 30   (month + leap month)
// Built from toolkit/dates/data/korean-lunar-months.txt at build time. The
// codes are those of the Korea Astronomy and Space Science Institute, except
// that the leap months of 1851 and 1862 come after months 11 and 10 (the month
// lengths, and so every solar date, are unchanged).

inline constexpr int kLunarFirstYear = 1841;
inline constexpr int kLunarLastYear = 2043;
inline constexpr int kLunarTableYears = kLunarLastYear - kLunarFirstYear + 1;   // 203

extern const unsigned char kLunarMonthCodes[kLunarTableYears][12];
