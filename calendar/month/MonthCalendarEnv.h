#pragma once
// The toolkit facts the month calendar reads: the dates object, today, the
// shared colours and fonts, the orientation and the Korean flag. Falls back
// to a host-zone dates object and the standard colours without the toolkit
// object (bench and early start-up).

#include <QColor>
#include <QDate>
#include <QFont>

class FunctionDates;

namespace MonthCalendarEnv {

const FunctionDates& dates();
QDate today();                 // the toolkit's today (todayYear/Month/Day)
int firstWeekday();            // of the user's calendar, 1 = Sunday .. 7
bool isKorea();
bool isUpright();              // portrait: day numbers of 15 points, else 10

struct Colors {
    QColor red{218, 55, 55};
    QColor darkGray{90, 90, 90};
    QColor gray{127, 127, 127};
    QColor lightGray{170, 170, 170};
    QColor darkText{63, 63, 63};
    QColor tint{255, 170, 0};
};
Colors colors();

QFont defaultFont(double size);
QFont boldFont(double size);
QFont lightFont(double size);

// Seconds of a day at a wall time in the toolkit's zone (0 when it cannot be built).
double secondsOf(const QDate& day, int hour = 0, int minute = 0);
// The local calendar day of a moment.
QDate dayOf(double seconds);

} // namespace MonthCalendarEnv
