#pragma once
// The diary row: an 80-point day column (the day of the month in large
// figures and the weekday above it, red on Sundays, for the first item of a
// day) closed by a thin line, and right of it the item as a detail row shows it.

#include "list/rows/DetailRow.h"

namespace DiaryRow {

// The detail row's state with the diary's differences and the day block.
DetailRow::State compute(const Data_Note& n, bool editing, const Function& f);

DetailRow::Hit hit(const Data_Note& n, const DetailRow::State& s, QPointF local, bool editing);

// showDate: the item opens a day block (its isShowDate after compute's clearShowDate).
void paint(QPainter& p, const QRectF& rect, const Data_Note& n, const DetailRow::State& s, bool showDate,
           const Rows::Look& look);

} // namespace DiaryRow
