#pragma once
// The text form of a lunar date as notes store it (extratext3 of a lunar
// anniversary): "(음) 2013년 08월 15일", or "(윤) 2012년 03월 01일" for a
// date in a leap month.

#include <QString>
#include <optional>

struct LunarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool leap = false;
};

namespace lunartext {

// Fills the text form; the fields are written as they are (0000 for year 0).
QString format(const LunarDate& date);

// Reads the text form: the leap month is meant when the text holds "윤".
// None when the text does not split into year, month and day.
std::optional<LunarDate> parse(const QString& text);

} // namespace lunartext
