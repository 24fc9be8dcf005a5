#pragma once
// The list row: kind / done button at the left, bold title, picture and map
// marks, the date at the right edge (red when due today or overdue), the
// priority mark, a strike line over done items and a dot for events.

#include "list/rows/RowCommon.h"

class FunctionDates;

namespace ListRow {

struct State {
    int dayCount = 0;
    QString checkNormal, checkSelected;
    bool checkEnabled = true, checkHidden = false, checkOn = false;
    bool showSelect = false, selectOn = false;
    bool dateHidden = false;
    QString dateText;
    bool dateRed = false;
    double dateAlpha = 1;
    QString priorityIcon;
};

// listorder: the folder's order (0 by last change: the date is regdate).
State compute(const Data_Note& n, bool editing, int listorder, const FunctionDates& dates);

enum Hit { None = 0, Check = 1, Select = 2 };
Hit hit(const State& s, QPointF local, double height, bool editing);

void paint(QPainter& p, const QRectF& rect, const Data_Note& n, const State& s, const Rows::Look& look);

} // namespace ListRow
