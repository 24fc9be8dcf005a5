#pragma once
// The to-do row: check button, title, summary, folder tag, marks, date line,
// the D-day badge, attachment marks and priority stars. State comes from the
// item (compute), then one drawing pass (paint) and the hit regions of its
// buttons (hit).

#include "list/rows/RowCommon.h"

#include <QSizeF>

class FunctionDates;

namespace TodoRow {

enum class Badge { None, General, Today, Overdue, TodayLong };

struct Input {
    bool editing = false;
    double theDate = 0;       // the day the list shows (chosen day, or now)
    QString folderTitle;      // Today and all-notes folders only; empty: none
    QString location;         // a reminder's location title; empty: none
    int locationProximity = 0;   // 2: on leaving
};

struct State {
    double date = 0;          // duedate or createdate, as the row computes with it
    bool datedByDue = false;
    int isToday = 0;          // 1 today, 2 tomorrow
    int dayCount = 0;         // bucket: 3 none, 0 overdue, 1 today, 2 tomorrow, -1 later
    int c = 0;                // days from today
    bool isEventOnToday = false;
    QString strDDay;
    QString strDate;
    QString strLocation;
    QString folderTitle;
    double labelWidth = 0;
    // Check button.
    QString checkNormal, checkSelected;
    bool checkEnabled = true, checkHidden = false, checkOn = false;
    bool showSelect = false, selectOn = false;
    bool alarmMark = false;
    QString statusIcon, priorityIcon;
    Badge badge = Badge::None;
    bool badgeEnabled = true;
};

State compute(const Data_Note& n, const Input& in, const FunctionDates& dates);

// Row height in the to-do mode (430 points wide); folderLine: Today or all-notes folder.
int height(const Data_Note& n, bool editing, bool folderLine);

// Buttons: 1 check, 2 select, 3 badge; 0 none.
enum Hit { None = 0, Check = 1, Select = 2, BadgeHit = 3 };
Hit hit(const Data_Note& n, const State& s, QPointF local, double width, bool editing);
// The badge's frame at the row's right (for hit testing and popover anchors).
QRectF badgeFrame(const State& s, double width, double r);

void paint(QPainter& p, const QRectF& rect, const Data_Note& n, const State& s, const Rows::Look& look);

// Step of the right column: y / n + 2, at most 22; n = 0 gives 22.
double columnStep(double y, int n);

} // namespace TodoRow
