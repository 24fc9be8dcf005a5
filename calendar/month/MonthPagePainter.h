#pragma once
// Draws a laid-out month page: rows, separators, today, lunar dates, bar
// pieces with their titles, weekday initials, the selection and day numbers.
// Used by the page widget and by anything that renders a page off screen.

#include "calendar/monthlayout/MonthLayout.h"
#include "calendar/monthlayout/MonthPageMetrics.h"
#include "model/Data_Note.h"

#include <QList>

class QPainter;

struct MonthPageScene {
    const MonthLayout* layout = nullptr;
    const QList<Data_Note>* items = nullptr;   // the pieces' sources, for their colours
    MonthPageMetrics metrics;
    int todayPos = -1;
    int selectedDayPos = -1;
    bool korea = false;
};

namespace MonthPagePainter {
void paint(QPainter& painter, const MonthPageScene& scene);
}
