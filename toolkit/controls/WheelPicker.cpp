/*
 * Shows columns of rows as drums that are turned by dragging, tapping, the mouse wheel or keys.
 * The input handlers go through userSelect(), which clamps with selectRow() and emits only on a
 * change; selectRow() also rebuilds the columns whose rows depend on others. A drag only shifts
 * the drawing through dragOffset_ until the release turns it into a row. For a tap, the release
 * undoes the drum projection of paintEvent(), so the two must change together.
 */
#include "toolkit/controls/WheelPicker.h"

#include "toolkit/appearance/FunctionAppearance.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {
constexpr int kDragSlop = 4;
}

WheelPicker::WheelPicker(QWidget* parent)
    : QWidget(parent)
    , font_(FunctionAppearance::defaultFontWithSize(20))
{
    setFocusPolicy(Qt::StrongFocus);
}

void WheelPicker::setColumns(const QList<WheelColumn>& columns)
{
    columns_.clear();
    for (const WheelColumn& c : columns)
        columns_.append(Col{c, c.rows.isEmpty() ? -1 : 0, {}});
    focus_ = 0;
    update();
}

QStringList WheelPicker::rows(int column) const
{
    return column >= 0 && column < columns_.size() ? columns_[column].def.rows : QStringList();
}

int WheelPicker::rowCount(int column) const
{
    return int(rows(column).size());
}

void WheelPicker::setRows(int column, const QStringList& rows)
{
    if (column < 0 || column >= columns_.size())
        return;
    Col& c = columns_[column];
    c.def.rows = rows;
    // A selection past the end moves to the last row: 30 becomes 27 when 28 rows remain. A column
    // that had no rows goes from -1 to row 0.
    c.selected = rows.isEmpty() ? -1 : qBound(0, c.selected, int(rows.size()) - 1);
    update();
}

void WheelPicker::setDependentRows(int column, RowsOf rows)
{
    if (column < 0 || column >= columns_.size())
        return;
    columns_[column].dependent = std::move(rows);
    if (columns_[column].dependent)
        setRows(column, columns_[column].dependent(selection()));
}

// One pass from left to right, with the selection read afresh for each column: a dependent column
// sees what was clamped to its left, but not what is clamped later to its right. The changed
// column is skipped to keep the row just chosen.
void WheelPicker::rebuildDependents(int changed)
{
    for (int i = 0; i < columns_.size(); ++i) {
        if (i != changed && columns_[i].dependent)
            setRows(i, columns_[i].dependent(selection()));
    }
}

void WheelPicker::selectRow(int column, int row)
{
    if (column < 0 || column >= columns_.size())
        return;
    Col& c = columns_[column];
    c.selected = c.def.rows.isEmpty() ? -1 : qBound(0, row, int(c.def.rows.size()) - 1);
    rebuildDependents(column);
    update();
}

void WheelPicker::userSelect(int column, int row)
{
    if (column < 0 || column >= columns_.size() || columns_[column].def.rows.isEmpty())
        return;
    const int before = columns_[column].selected;
    selectRow(column, row);
    // Compared after clamping, so a step beyond the last row emits nothing.
    if (columns_[column].selected != before)
        emit rowSelected(column, columns_[column].selected);
}

int WheelPicker::selectedRow(int column) const
{
    return column >= 0 && column < columns_.size() ? columns_[column].selected : -1;
}

QList<int> WheelPicker::selection() const
{
    QList<int> s;
    for (const Col& c : columns_)
        s.append(c.selected);
    return s;
}

void WheelPicker::setRowHeight(int height)
{
    // Painting, dragging and paging divide by this height, so it must never reach 0.
    rowHeight_ = qMax(8, height);
    update();
}

void WheelPicker::setRowFont(const QFont& font)
{
    font_ = font;
    update();
}

void WheelPicker::setColumnSpacing(int spacing)
{
    spacing_ = qMax(0, spacing);
    update();
}

QRect WheelPicker::columnRect(int column) const
{
    if (column < 0 || column >= columns_.size())
        return {};
    int total = 0;
    for (const Col& c : columns_)
        total += c.def.width;
    total += spacing_ * qMax(0, int(columns_.size()) - 1);
    // Two columns of 100 with a spacing of 5 take 205; in a width of 305 they start at 50 and 155.
    int x = (width() - total) / 2;
    for (int i = 0; i < column; ++i)
        x += columns_[i].def.width + spacing_;
    return QRect(x, 0, columns_[column].def.width, height());
}

QRect WheelPicker::bandRect() const
{
    // Across the columns and a margin, so that wheels side by side do not overlap bands.
    int left = 0;
    int right = width();
    if (!columns_.isEmpty()) {
        left = qMax(0, columnRect(0).left() - 8);
        // QRect::right() is the last pixel inside, one less than left + width, hence 9 here for a
        // margin of 8.
        right = qMin(width(), columnRect(int(columns_.size()) - 1).right() + 9);
    }
    return QRect(left, height() / 2 - rowHeight_ / 2, right - left, rowHeight_);
}

int WheelPicker::columnAt(const QPoint& point) const
{
    // Points left of the first column belong to it, right of the last to that one.
    for (int i = 0; i < columns_.size(); ++i) {
        if (point.x() <= columnRect(i).right() + spacing_ / 2)
            return i;
    }
    return int(columns_.size()) - 1;
}

QFont WheelPicker::fittedFont(const QString& text, int width) const
{
    QFont f = font_;
    const int base = f.pixelSize() > 0 ? f.pixelSize() : int(f.pointSizeF());
    // A base of 20 is tried at 20 down to 11; if none fits, 10 is used unmeasured and the text may
    // still be too wide.
    for (int size = base; size > qMax(8, base / 2); --size) {
        f.setPixelSize(size);
        if (QFontMetrics(f).horizontalAdvance(text) <= width)
            return f;
    }
    f.setPixelSize(qMax(8, base / 2));
    return f;
}

void WheelPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int centre = height() / 2;
    const QRect band = bandRect();
    if (indicator_) {
        p.fillRect(band, QColor(0, 0, 0, 8));
        p.setPen(QColor(0, 0, 0, 45));
        p.drawLine(band.left(), band.top(), band.right(), band.top());
        p.drawLine(band.left(), band.bottom() + 1, band.right(), band.bottom() + 1);
    }
    for (int ci = 0; ci < columns_.size(); ++ci) {
        const Col& c = columns_[ci];
        const QRect cr = columnRect(ci);
        if (c.selected < 0)
            continue;
        const int offset = ci == dragColumn_ ? dragOffset_ : 0;
        // Rows sit on a drum: a row's distance from the band is an arc, drawn
        // at the arc's height and squeezed as the drum turns away.
        const double radius = qMax(1.0, height() / 2.0);
        // Reaches to an angle of about 1.6, beyond the 1.45 cut-off below; the 2 spare rows make
        // up for the truncated divisions here and in shift.
        const int reach = int(radius * 1.6 / rowHeight_) + 2;
        const int shift = offset / rowHeight_;
        for (int r = c.selected - shift - reach; r <= c.selected - shift + reach; ++r) {
            if (r < 0 || r >= c.def.rows.size())
                continue;
            // With a height of 200 and rows of 32, the row after the selected one is at angle
            // 0.32: drawn 31.5 below the centre and squeezed to 0.95. The fifth, at 1.6, is
            // skipped.
            const double angle = ((r - c.selected) * rowHeight_ + offset) / radius;
            if (std::abs(angle) > 1.45)
                continue;
            const double y = centre + radius * std::sin(angle);
            const double squeeze = std::cos(angle);
            const QString& text = c.def.rows[r];
            const QRectF tr(cr.left() + 4, -rowHeight_ / 2.0, cr.width() - 8, rowHeight_);
            p.save();
            // tr is centred on y 0, so moving first and scaling after squeezes the row around its
            // own middle.
            p.translate(0, y);
            p.scale(1.0, squeeze);
            p.setFont(fittedFont(text, int(tr.width())));
            const int flags = int((c.def.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
            const int alpha = int(255 * qBound(0.0, squeeze * squeeze, 1.0));
            p.setPen(QColor(255, 255, 255, alpha));
            p.drawText(tr.translated(0, 1), flags, text);
            p.setPen(QColor(30, 30, 30, alpha));
            p.drawText(tr, flags, text);
            p.restore();
        }
    }
}

void WheelPicker::mousePressEvent(QMouseEvent* event)
{
    const int c = columnAt(event->position().toPoint());
    if (c < 0)
        return;
    focus_ = c;
    dragColumn_ = c;
    dragStartY_ = event->position().toPoint().y();
    dragOffset_ = 0;
    dragMoved_ = false;
}

void WheelPicker::mouseMoveEvent(QMouseEvent* event)
{
    if (dragColumn_ < 0)
        return;
    dragOffset_ = event->position().toPoint().y() - dragStartY_;
    // Set before the offset is clamped and kept until the next press, so a drag that returns to
    // its start does not count as a tap.
    if (std::abs(dragOffset_) > kDragSlop)
        dragMoved_ = true;
    // No dragging past the first or last row by more than half a row.
    const Col& c = columns_[dragColumn_];
    // At row 2 with rows of 32 the limit is 80 down. The release rounds these 2.5 rows to 3, and
    // selectRow() clamps the result to row 0.
    const int maxDown = c.selected * rowHeight_ + rowHeight_ / 2;
    const int maxUp = (int(c.def.rows.size()) - 1 - c.selected) * rowHeight_ + rowHeight_ / 2;
    dragOffset_ = qBound(-maxUp, dragOffset_, maxDown);
    update();
}

void WheelPicker::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragColumn_ < 0)
        return;
    const int column = dragColumn_;
    const int offset = dragOffset_;
    const bool moved = dragMoved_;
    // The drag ends before userSelect() emits, so slots and repaints see the column at rest.
    dragColumn_ = -1;
    dragOffset_ = 0;
    const int selected = columns_[column].selected;
    if (moved) {
        // Dragging down brings earlier rows to the band: 40 points with rows of 32 round to one
        // row back.
        userSelect(column, selected - int(std::lround(double(offset) / rowHeight_)));
    } else {
        // The tapped row: back from the drum's height to the arc along it.
        const double radius = qMax(1.0, height() / 2.0);
        // The clamp keeps asin() in its domain for releases outside the widget. With a radius of
        // 100, a tap 60 below the centre lies 64 along the arc, which is two rows of 32 down.
        const double dy = qBound(-1.0, (event->position().y() - height() / 2.0) / radius, 1.0);
        userSelect(column, selected + int(std::lround(std::asin(dy) * radius / rowHeight_)));
    }
    update();
}

void WheelPicker::wheelEvent(QWheelEvent* event)
{
    const int c = columnAt(event->position().toPoint());
    if (c < 0) {
        event->ignore();
        return;
    }
    focus_ = c;
    wheelAccum_ += event->angleDelta().y();
    // Some devices send less than 120 per event, so the rest is carried over: 250 makes two steps
    // up and leaves 10.
    while (std::abs(wheelAccum_) >= 120) {
        const int step = wheelAccum_ > 0 ? -1 : 1;
        wheelAccum_ += step * 120;
        userSelect(c, selectedRow(c) + step);
    }
    event->accept();
}

void WheelPicker::keyPressEvent(QKeyEvent* event)
{
    if (columns_.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int c = qBound(0, focus_, int(columns_.size()) - 1);
    // One row less than fits, so that a page overlaps the last one: a height of 200 with rows of
    // 32 moves by 5.
    const int page = qMax(1, height() / rowHeight_ - 1);
    switch (event->key()) {
    case Qt::Key_Up: userSelect(c, selectedRow(c) - 1); break;
    case Qt::Key_Down: userSelect(c, selectedRow(c) + 1); break;
    case Qt::Key_PageUp: userSelect(c, selectedRow(c) - page); break;
    case Qt::Key_PageDown: userSelect(c, selectedRow(c) + page); break;
    case Qt::Key_Home: userSelect(c, 0); break;
    case Qt::Key_End: userSelect(c, rowCount(c) - 1); break;
    case Qt::Key_Left: focus_ = qMax(0, c - 1); break;
    case Qt::Key_Right: focus_ = qMin(int(columns_.size()) - 1, c + 1); break;
    default: QWidget::keyPressEvent(event); return;
    }
    update();
}
