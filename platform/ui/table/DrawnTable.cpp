/*
 * Draws a scrolling table straight onto its viewport, asking a source for counts, heights and
 * painting instead of keeping a widget per row. Headers and rows form one flat list of entries,
 * each section's header just before its rows, and heights_ turns entries into offsets. Row heights
 * start as estimates and are measured when a row comes into view or its rectangle is asked for,
 * which can change the scroll range. The scroll bar's value is the content offset; drags, flings
 * and the wheel move the table through it. Counts are read only in reloadData, so it must run when
 * they change.
 */
#include "platform/ui/table/DrawnTable.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kDragSlop = 8;             // points before a press becomes a scroll
constexpr double kFlingMin = 120;        // points per second that keep a fling going
constexpr double kDecelPerMs = 0.998;    // the platform's normal deceleration rate
constexpr int kFrameMs = 16;
} // namespace

DrawnTable::DrawnTable(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(20);
    viewport()->setMouseTracking(false);
    deselectTimer_.setSingleShot(true);
    connect(&deselectTimer_, &QTimer::timeout, this, [this] { selectRow(std::nullopt); });
    decelTimer_.setInterval(kFrameMs);
    connect(&decelTimer_, &QTimer::timeout, this, &DrawnTable::stepDeceleration);
    wheelIdle_.setSingleShot(true);
    wheelIdle_.setInterval(150);
    // A wheel turn ends like a fling: the caller completes what it skipped meanwhile.
    connect(&wheelIdle_, &QTimer::timeout, this, &DrawnTable::didEndDecelerating);
    connect(verticalScrollBar(), &QScrollBar::sliderPressed, this, &DrawnTable::willBeginDragging);
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] { emit didEndDragging(false); });
    flashAnim_ = new QVariantAnimation(this);
    connect(flashAnim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        flashAlpha_ = v.toDouble();
        if (flashIndex_)
            updateRow(*flashIndex_);
    });
}

DrawnTable::~DrawnTable() = default;

void DrawnTable::setSource(DrawnTableSource* source)
{
    source_ = source;
    reloadData();
}

int DrawnTable::rowCount(int section) const
{
    return section >= 0 && section < sectionCount() ? sectionRows_[size_t(section)] : 0;
}

// Sections of 3 and 2 rows give starts 0 and 4 and 7 entries in all: entries 0 and 4 are headers,
// and the first row of the second section is entry 5. Header heights are asked for at once, row
// heights later. A selection or flash survives only if its index still exists, and then stays on
// that index whatever row is there now.
void DrawnTable::reloadData()
{
    ++reloads_;
    measuredRows_ = 0;
    sectionStart_.clear();
    sectionRows_.clear();
    int entries = 0;
    const int sections = source_ ? source_->numberOfSections() : 0;
    for (int s = 0; s < sections; ++s) {
        sectionStart_.push_back(entries);
        const int rows = std::max(0, source_->numberOfRows(s));
        sectionRows_.push_back(rows);
        entries += 1 + rows;
    }
    heights_.reset(entries, source_ ? source_->estimatedRowHeight() : 44);
    for (int s = 0; s < sections; ++s)
        heights_.setHeight(sectionStart_[size_t(s)], std::max(0, source_->heightForHeader(s)));
    if (selected_ && entryOf(*selected_) < 0)
        selected_.reset();
    if (flashIndex_ && entryOf(*flashIndex_) < 0)
        flashIndex_.reset();
    updateScrollRange();
    layoutChildren();
    viewport()->update();
}

void DrawnTable::reloadRows(const std::vector<TableIndex>& rows)
{
    for (const TableIndex& i : rows) {
        const int e = entryOf(i);
        if (e >= 0 && heights_.isMeasured(e)) {
            --measuredRows_;
            measure(e);
        }
    }
    updateScrollRange();
    layoutChildren();
    viewport()->update();
}

void DrawnTable::updateRow(const TableIndex& index)
{
    const int e = entryOf(index);
    if (e < 0)
        return;
    const int top = int(heights_.offsetOf(e)) - contentOffset();
    viewport()->update(QRect(0, top, viewport()->width(), heights_.height(e)));
}

// Every section takes at least its header entry, so the starts rise strictly and can be searched
// by halving.
bool DrawnTable::isHeaderEntry(int entry) const
{
    return std::binary_search(sectionStart_.begin(), sectionStart_.end(), entry);
}

int DrawnTable::entryOf(const TableIndex& index) const
{
    if (index.section < 0 || index.section >= sectionCount() || index.row < 0 ||
        index.row >= sectionRows_[size_t(index.section)])
        return -1;
    return sectionStart_[size_t(index.section)] + 1 + index.row;
}

// The reverse of entryOf; a header comes back as row -1. With starts 0 and 4, entry 3 is row 2 of
// section 0 and entry 4 is the header of section 1. The entry has to be in range, as nothing
// checks it here.
TableIndex DrawnTable::indexOfEntry(int entry) const
{
    auto it = std::upper_bound(sectionStart_.begin(), sectionStart_.end(), entry);
    const int s = int(it - sectionStart_.begin()) - 1;
    return {s, entry - sectionStart_[size_t(s)] - 1};
}

void DrawnTable::measure(int entry)
{
    if (heights_.isMeasured(entry) || !source_)
        return;
    const TableIndex i = indexOfEntry(entry);
    heights_.setHeight(entry, std::max(0, source_->heightForRow(i)));
    ++measuredRows_;
}

// In content coordinates. Measuring may change the scroll range, and rows above that are still
// estimates can later shift y.
QRect DrawnTable::rectForRow(const TableIndex& index)
{
    const int e = entryOf(index);
    if (e < 0)
        return {};
    if (!heights_.isMeasured(e)) {
        measure(e);
        updateScrollRange();
    }
    return QRect(0, int(heights_.offsetOf(e)), viewport()->width(), heights_.height(e));
}

QRect DrawnTable::rectForHeader(int section) const
{
    if (section < 0 || section >= sectionCount())
        return {};
    const int e = sectionStart_[size_t(section)];
    return QRect(0, int(heights_.offsetOf(e)), viewport()->width(), heights_.height(e));
}

qint64 DrawnTable::contentHeight() const { return heights_.total() + (footer_ ? footer_->height() : 0); }

int DrawnTable::contentOffset() const { return verticalScrollBar()->value(); }

void DrawnTable::setContentOffset(int y) { verticalScrollBar()->setValue(y); }

// Content of 3000 points in a viewport of 800 gives a range of 0 to 2200; content that fits gives
// 0. The range is capped because the bar counts in int.
void DrawnTable::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(1, viewport()->height()));
    const qint64 range = std::max<qint64>(0, contentHeight() - viewport()->height());
    bar->setRange(0, int(std::min<qint64>(range, INT32_MAX)));
}

// Measures the rows in view, keeping the top row where it stands on screen:
// rows measured above it would otherwise push the content about.
void DrawnTable::measureVisible()
{
    // updateScrollRange below can move the bar and so emit contentOffsetChanged; a listener that
    // then asks for the visible rows must not start a second measuring.
    if (measuring_ || !source_ || heights_.count() == 0)
        return;
    measuring_ = true;
    QScrollBar* bar = verticalScrollBar();
    // Measuring can move the offset or bring further rows into view, so the pass repeats until
    // nothing new is measured, at most four times.
    for (int guard = 0; guard < 4; ++guard) {
        const int offset = bar->value();
        const int anchor = heights_.indexAt(offset);
        const qint64 into = offset - heights_.offsetOf(anchor);
        bool changed = false;
        for (int e = anchor; e < heights_.count(); ++e) {
            if (heights_.offsetOf(e) >= offset + viewport()->height())
                break;
            if (!heights_.isMeasured(e)) {
                measure(e);
                changed = true;
            }
        }
        if (!changed)
            break;
        // Keeps the same distance into the top row unless it turned out shorter: 30 points into a
        // row that measures 20 becomes 20, the top of the next row.
        const qint64 wanted = heights_.offsetOf(anchor) + std::min<qint64>(into, heights_.height(anchor));
        updateScrollRange();
        // Blocked signals keep this correction from running scrollContentsBy, so no
        // contentOffsetChanged is sent and the footer is not moved; paintEvent places it
        // afterwards.
        const QSignalBlocker block(bar);
        bar->setValue(int(wanted));
    }
    measuring_ = false;
}

std::vector<TableIndex> DrawnTable::visibleRows()
{
    measureVisible();
    std::vector<TableIndex> out;
    if (heights_.count() == 0)
        return out;
    const int top = contentOffset();
    const int bottom = top + viewport()->height();
    for (int e = heights_.indexAt(top); e < heights_.count() && heights_.offsetOf(e) < bottom; ++e)
        if (!isHeaderEntry(e) && heights_.height(e) > 0)
            out.push_back(indexOfEntry(e));
    return out;
}

std::optional<TableIndex> DrawnTable::rowAt(QPoint viewportPos)
{
    measureVisible();
    if (heights_.count() == 0)
        return std::nullopt;
    const qint64 y = qint64(viewportPos.y()) + contentOffset();
    // The footer lies below heights_.total(), so a point on it finds no row.
    if (y < 0 || y >= heights_.total())
        return std::nullopt;
    const int e = heights_.indexAt(y);
    if (e < 0 || isHeaderEntry(e))
        return std::nullopt;
    return indexOfEntry(e);
}

// Stopping the timer keeps a delayed deselection meant for the previous row from clearing this
// one. An index outside the table clears the selection.
void DrawnTable::selectRow(std::optional<TableIndex> index)
{
    deselectTimer_.stop();
    if (selected_)
        updateRow(*selected_);
    selected_ = index && entryOf(*index) >= 0 ? index : std::nullopt;
    if (selected_)
        updateRow(*selected_);
}

void DrawnTable::deselectRow(int delayMs)
{
    if (delayMs <= 0)
        selectRow(std::nullopt);
    else
        deselectTimer_.start(delayMs);
}

void DrawnTable::flashRow(const TableIndex& index)
{
    if (entryOf(index) < 0)
        return;
    if (flashIndex_)
        updateRow(*flashIndex_);
    flashIndex_ = index;
    flashAnim_->stop();
    flashAnim_->setDuration(800);
    flashAnim_->setStartValue(0.0);
    flashAnim_->setKeyValueAt(0.375, 1.0);
    flashAnim_->setEndValue(0.0);
    // The curve maps 0.375 to itself, so the peak stays at 300 ms. At 150 ms u is 0.5 and the
    // progress 0.094, which gives an alpha of a quarter; at 550 ms the alpha has fallen back to a
    // quarter.
    QEasingCurve curve(QEasingCurve::Linear);
    // 0.3 s in, easing in; 0.5 s out, easing out.
    curve.setCustomType([](qreal t) {
        if (t < 0.375) {
            const double u = t / 0.375;
            return 0.375 * u * u;
        }
        const double u = (t - 0.375) / 0.625;
        return 0.375 + 0.625 * (1 - (1 - u) * (1 - u));
    });
    flashAnim_->setEasingCurve(curve);
    // Each flash connects its own handler; without the disconnect they would pile up and all run
    // at the end.
    disconnect(flashAnim_, &QVariantAnimation::finished, this, nullptr);
    connect(flashAnim_, &QVariantAnimation::finished, this, [this] {
        const auto was = flashIndex_;
        flashIndex_.reset();
        flashAlpha_ = 0;
        if (was)
            updateRow(*was);
    });
    flashAnim_->start();
}

// Asking for the rectangle first measures the row, and updates the range with it, before the bar
// is moved. Without toTop the table moves only as far as needed: a row from 900 to 950 in a
// viewport of 800 at offset 0 scrolls to 150.
void DrawnTable::scrollToRow(const TableIndex& index, bool toTop)
{
    const QRect r = rectForRow(index);
    if (r.isNull())
        return;
    QScrollBar* bar = verticalScrollBar();
    if (toTop) {
        // A section's first row comes to the top with its header above it.
        const QRect header = index.row == 0 ? rectForHeader(index.section) : QRect();
        bar->setValue(header.height() > 0 ? header.y() : r.y());
    } else if (r.y() < bar->value()) {
        bar->setValue(r.y());
    } else if (r.bottom() + 1 > bar->value() + viewport()->height()) {
        bar->setValue(r.bottom() + 1 - viewport()->height());
    }
}

void DrawnTable::scrollToTop() { verticalScrollBar()->setValue(0); }

void DrawnTable::setTableFooter(QWidget* footer)
{
    if (footer_ && footer_ != footer)
        footer_->hide();
    footer_ = footer;
    if (footer) {
        footer->setParent(viewport());
        footer->show();
    }
    // The footer's height counts in contentHeight, so the range is set first; that may change the
    // offset placeFooter uses.
    updateScrollRange();
    placeFooter();
}

void DrawnTable::placeFooter()
{
    if (footer_)
        footer_->move(0, int(heights_.total() - contentOffset()));
}

void DrawnTable::layoutChildren() { placeFooter(); }

// Draws nothing here. paintEvent calls it before the headers and rows, and also when the table is
// empty.
void DrawnTable::paintBackground(QPainter&, const QRect&) {}

void DrawnTable::paintEvent(QPaintEvent* e)
{
    // Measuring can move the offset, so it has to come before top is read.
    measureVisible();
    QPainter p(viewport());
    const QRect all = viewport()->rect();
    paintBackground(p, all);
    if (!source_ || heights_.count() == 0)
        return;
    const int top = contentOffset();
    const QRect dirty = e->rect();
    TableRowState state;
    for (int en = heights_.indexAt(top + dirty.top()); en < heights_.count(); ++en) {
        const qint64 y = heights_.offsetOf(en);
        if (y >= top + dirty.bottom() + 1)
            break;
        const int h = heights_.height(en);
        if (h <= 0)
            continue;
        const QRect r(0, int(y - top), all.width(), h);
        const TableIndex i = indexOfEntry(en);
        if (i.row < 0) {
            source_->paintHeader(p, r, i.section);
            continue;
        }
        state.selected = selected_ && *selected_ == i;
        state.flash = flashIndex_ && *flashIndex_ == i ? flashAlpha_ : 0;
        p.save();
        p.setClipRect(r);
        source_->paintRow(p, r, i, state);
        p.restore();
    }
    placeFooter();
}

void DrawnTable::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollRange();
    layoutChildren();
}

void DrawnTable::scrollContentsBy(int, int)
{
    layoutChildren();
    viewport()->update();
    emit contentOffsetChanged(contentOffset());
}

// ---- Touches and scrolling ---------------------------------------------------------

void DrawnTable::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (decelTimer_.isActive()) {
        // A touch on a moving table stops it and is no tap.
        decelTimer_.stop();
        emit didEndDecelerating();
    }
    touching_ = true;
    dragging_ = false;
    touchCaptured_ = false;
    pressPos_ = lastPos_ = e->position().toPoint();
    velocity_ = 0;
    moveClock_.start();
    touchRow_ = rowAt(pressPos_);
    if (touchRow_ && source_) {
        const QRect r = rectForRow(*touchRow_);
        // A press at viewport y 100 with offset 500 lies at content y 600; in a row that starts at
        // 580 the source gets 20 as the local y.
        const QPointF content(pressPos_.x(), pressPos_.y() + contentOffset());
        source_->touchBegan(*touchRow_, content - QPointF(r.topLeft()), content);
    }
}

void DrawnTable::mouseMoveEvent(QMouseEvent* e)
{
    if (!touching_)
        return;
    const QPoint pos = e->position().toPoint();
    if (!dragging_ && !touchCaptured_ && std::abs(pos.y() - pressPos_.y()) > kDragSlop) {
        // The finger is scrolling: the row loses the touch.
        dragging_ = true;
        if (touchRow_ && source_)
            source_->touchCancelled(*touchRow_);
        touchRow_.reset();
        emit willBeginDragging();
    }
    if (dragging_) {
        // lastPos_ followed the finger through the slop, so the content does not jump by those
        // points when the scroll starts.
        const int dy = pos.y() - lastPos_.y();
        const qint64 ms = std::max<qint64>(1, moveClock_.restart());
        // A running average in points per second, positive when the offset grows. A finger moving
        // up 8 points every 16 ms makes 500, so from rest velocity_ goes to 200, then 320.
        velocity_ = 0.6 * velocity_ + 0.4 * (-dy * 1000.0 / double(ms));
        verticalScrollBar()->setValue(contentOffset() - dy);
    } else if (touchRow_ && source_) {
        const QRect r = rectForRow(*touchRow_);
        const QPointF content(pos.x(), pos.y() + contentOffset());
        source_->touchMoved(*touchRow_, content - QPointF(r.topLeft()), content);
    }
    lastPos_ = pos;
}

void DrawnTable::mouseReleaseEvent(QMouseEvent* e)
{
    if (!touching_ || e->button() != Qt::LeftButton)
        return;
    touching_ = false;
    const QPoint pos = e->position().toPoint();
    if (dragging_) {
        dragging_ = false;
        if (moveClock_.elapsed() > 100)
            velocity_ = 0;   // the finger rested before lifting
        const bool fling = std::abs(velocity_) >= kFlingMin && verticalScrollBar()->maximum() > 0;
        if (fling) {
            decelPos_ = contentOffset();
            decelClock_.start();
            decelTimer_.start();
        }
        // True means a didEndDecelerating follows, when the fling runs out or a new press stops
        // it.
        emit didEndDragging(fling);
        return;
    }
    if (!touchRow_ || !source_)
        return;
    const TableIndex row = *touchRow_;
    touchRow_.reset();
    const QRect r = rectForRow(row);
    const QPointF content(pos.x(), pos.y() + contentOffset());
    const QPointF local = content - QPointF(r.topLeft());
    const bool tap = source_->touchEnded(row, local, content);
    touchCaptured_ = false;
    // touchEnded may have reloaded the table, so the row is looked up again before it is selected.
    if (tap && entryOf(row) >= 0) {
        selectRow(row);
        source_->didSelectRow(row, local);
    }
}

void DrawnTable::stepDeceleration()
{
    const qint64 ms = std::max<qint64>(1, decelClock_.restart());
    velocity_ *= std::pow(kDecelPerMs, double(ms));
    // decelPos_ keeps the fractions the bar's whole numbers would lose. At 1000 points per second
    // a 16 ms step slows to about 968 and moves 15.5 points.
    decelPos_ += velocity_ * double(ms) / 1000.0;
    QScrollBar* bar = verticalScrollBar();
    const double clamped = std::clamp(decelPos_, double(bar->minimum()), double(bar->maximum()));
    bar->setValue(int(std::lround(clamped)));
    if (std::abs(velocity_) < 20 || clamped != decelPos_) {
        decelTimer_.stop();
        emit didEndDecelerating();
    }
}

void DrawnTable::wheelEvent(QWheelEvent* e)
{
    const QPoint px = e->pixelDelta();
    // A notch of 120 gives 120 points; pixel deltas, where the device sends them, are used as they
    // are.
    const int dy = !px.isNull() ? px.y() : e->angleDelta().y() * 40 / 120 * 3;
    verticalScrollBar()->setValue(contentOffset() - dy);
    wheelIdle_.start();
    // Accepted even when the table cannot move, so a parent never gets the turn.
    e->accept();
}
