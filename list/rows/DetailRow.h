#pragma once
// The detail row (and the state the diary row shares with it): bold title,
// two lines of summary in the note's font, the first attachment's picture at
// the right, the weather and mood of a diary entry, and a bottom line with a
// D-day box, a mark, the date and the map mark.

#include "list/rows/RowCommon.h"

class Function;
class FunctionDates;

namespace DetailRow {

struct State {
    double date = 0;
    bool datedByDue = false;
    int dayCount = 0;
    int c = 0;
    QString labelDDay;
    QString labelTime;
    int labelWidth = 0;
    QString mark;             // alarm or repeat mark; empty: none
    QString statusIcon, priorityIcon;
    QString feelingIcon, weatherIcon;
    QString checkNormal, checkSelected;
    bool checkHidden = false, checkOn = false;
    bool showSelect = false, selectOn = false;
    // Diary rows: the day block.
    bool clearShowDate = false;   // the row takes the day block away from this item
    QString labelDay, labelWeekOfDay;
    int weekDay = 0;              // 1 Sunday .. 7
};

State compute(const Data_Note& n, bool editing, const FunctionDates& dates);
int height(const Data_Note& n);   // 90 with summary or pictures, else 76

// Grey, blue or red box of the D-day text.
QColor boxColor(const Data_Note& n, const State& s, double a);
// Mood and weather marks of a diary entry; empty outside the tables.
QString feelingIconName(int value);
QString weatherIconName(int value);

enum Hit { None = 0, Check = 1, Select = 2 };
Hit hit(const Data_Note& n, const State& s, QPointF local, bool editing);

void paint(QPainter& p, const QRectF& rect, const Data_Note& n, const State& s, const Rows::Look& look);
// The middle `share` of the thumbnail's width, full height, drawn into the rect.
void drawThumbCut(QPainter& p, const QImage& thumb, const QRectF& target, double share);

} // namespace DetailRow
