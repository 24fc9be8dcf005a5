#pragma once
// What the drawn rows share: item kinds, the undated test, day counts and the
// D-day texts, marks by status and priority, the dimming rule, the rows'
// images and colours, and the look of one drawing pass.

#include "model/Data_Note.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>

class FunctionDates;
class QPainter;

namespace Rows {

// Item kinds.
enum Kind { DayHeader = -1, Note = 0, Todo = 1, Event = 2, Anniversary = 3, Diary = 4, Reminder = 7, Holiday = 8 };

inline constexpr double kSomeday = 10000000000.0;   // the "due some day" date

// nodate 1, or a due date of 0 or of the some-day value.
bool isUndated(const Data_Note& n);
double dueSeconds(const Data_Note& n);   // 0 without a due date
bool isDueKind(int kind);                // to-do, reminder, anniversary, event
// Not a reminder, and html has pictures (0x1), a map (0x10) or drawings (0x100).
bool hasPictures(const Data_Note& n);
// "- %d" / "-%d" / "+ %d" / "+%d" for a day count outside 0 and 1; else empty.
QString ddayText(int c);
// Mark images; empty name for none.
QString statusIconName(int status);
QString priorityIconName(int priority);
// 0.5 for a done or cancelled to-do or reminder, and for an anniversary
// whose day has passed (dayCount 0); else 1.
double dimAlpha(const Data_Note& n, int dayCount);

// The look of one drawing pass of a row.
struct Look {
    bool selected = false;    // the table's selection
    bool editing = false;     // edit (multi-select) mode
    double flash = 0;         // flash overlay opacity
};

// A named picture of the catalog, drawn at its own size, or stretched with cap insets.
void drawImage(QPainter& p, const QString& name, QPointF at, double alpha = 1.0);
// Centred in the rect at its own size (a button's picture).
void drawCentered(QPainter& p, const QString& name, const QRectF& r, double alpha = 1.0);
void drawImageIn(QPainter& p, const QString& name, const QRectF& r, double alpha = 1.0);
void drawStretched(QPainter& p, const QString& name, const QRectF& r, int top, int left, int bottom, int right,
                   double alpha = 1.0);
// A small mark (alarm, repeat, status, attachment) in a 12-point box at `at`.
void drawMark(QPainter& p, const QString& name, QPointF at, double alpha = 1.0);
// The priority stars (1 to 5) from `at`; nothing for another value.
void drawPriority(QPainter& p, int priority, QPointF at, double alpha = 1.0);
// The strike line over a done title: the art stretched over r as laid out,
// or, without art, a stroke over the title itself (left edge and width), so
// it never runs past the text ("complete_line.png", caps 15 and 24).
void drawStrike(QPainter& p, const QRectF& r, double titleLeft, double titleWidth);
// A filled and stroked circle of the item's colour (events).
void drawDot(QPainter& p, const QRectF& r, const QColor& c);
// The flash overlay over the row.
void drawFlash(QPainter& p, const QRectF& r, double alpha);
QColor withAlpha(QColor c, double a);

// Draws what `paint` draws within `area` (painter coordinates) through a
// picture kept under `key`: made the first time at the same sub-pixel
// position, then only copied. `key` must name everything the drawing depends
// on. Draws directly when the painter is scaled or turned, or off the UI thread.
// `font`: the font of any text in it.
void drawKept(QPainter& p, const QRectF& area, const QString& key, const std::function<void(QPainter&)>& paint,
              const QFont& font = {});

} // namespace Rows
