#pragma once
// A table drawn in one pass per frame, standing in for the touch platform's
// table view: sections with header views, variable row heights kept in a
// RowHeightCache (a reload measures no row; rows are measured as they come
// into view), only visible rows painted, touches routed to the row under the
// finger (which owns its hit regions: buttons, tiles), selection, a flash,
// scrolling to a row, and the drag / decelerate state that callers read to
// decide when to do expensive work. The wheel, the scroll bar and dragging
// with the mouse scroll it; a fling decelerates.
//
// The rows come from a DrawnTableSource; the table never owns the data.

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <vector>

#include "platform/ui/table/RowHeightCache.h"

class QVariantAnimation;

struct TableIndex {
    int section = 0;
    int row = 0;
    friend bool operator==(const TableIndex&, const TableIndex&) = default;
};

// How the table asks a row to draw itself.
struct TableRowState {
    bool selected = false;
    double flash = 0;   // 0..1: opacity of the flash overlay
};

class DrawnTableSource {
public:
    virtual ~DrawnTableSource() = default;
    virtual int numberOfSections() const = 0;
    virtual int numberOfRows(int section) const = 0;
    // Header heights are cheap and taken at reload; 0 means no header.
    virtual int heightForHeader(int section) const { (void)section; return 0; }
    // Asked only for rows that are shown or scrolled to.
    virtual int heightForRow(const TableIndex& index) const = 0;
    // What an unmeasured row counts as.
    virtual int estimatedRowHeight() const { return 44; }
    virtual void paintHeader(QPainter& p, const QRect& r, int section) const { (void)p, (void)r, (void)section; }
    virtual void paintRow(QPainter& p, const QRect& r, const TableIndex& index, const TableRowState& s) const = 0;

    // Touches on a row; `local` in the row's coordinates, `content` in the
    // table's content. touchEnded answers whether the table should take the
    // touch as a tap on the row (select it and call didSelectRow).
    virtual void touchBegan(const TableIndex& index, QPointF local, QPointF content) { (void)index, (void)local, (void)content; }
    virtual void touchMoved(const TableIndex& index, QPointF local, QPointF content) { (void)index, (void)local, (void)content; }
    virtual bool touchEnded(const TableIndex& index, QPointF local, QPointF content)
    {
        (void)index, (void)local, (void)content;
        return true;
    }
    virtual void touchCancelled(const TableIndex& index) { (void)index; }
    virtual void didSelectRow(const TableIndex& index, QPointF local) { (void)index, (void)local; }
};

class DrawnTable : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit DrawnTable(QWidget* parent = nullptr);
    ~DrawnTable() override;

    void setSource(DrawnTableSource* source);   // not owned
    DrawnTableSource* source() const { return source_; }

    // Re-reads the counts and header heights; every row becomes unmeasured.
    void reloadData();
    int reloadCount() const { return reloads_; }
    // Forgets the measured heights of those rows (their content changed).
    void reloadRows(const std::vector<TableIndex>& rows);
    // Repaints a row without measuring it again.
    void updateRow(const TableIndex& index);

    int sectionCount() const { return int(sectionStart_.size()); }
    int rowCount(int section) const;
    // How many rows have been measured since the last reload (for tests and benches).
    int measuredRowCount() const { return measuredRows_; }

    // Row geometry in content coordinates (measures the row).
    QRect rectForRow(const TableIndex& index);
    QRect rectForHeader(int section) const;
    // The rows wholly or partly on screen, top to bottom.
    std::vector<TableIndex> visibleRows();
    std::optional<TableIndex> rowAt(QPoint viewportPos);

    // Selection (one row); an index outside the table clears it.
    void selectRow(std::optional<TableIndex> index);
    std::optional<TableIndex> selectedRow() const { return selected_; }
    void deselectRow(int delayMs = 0);

    // The flash overlay: in 0.3 s to full, out in 0.5 s.
    void flashRow(const TableIndex& index);
    std::optional<TableIndex> flashingRow() const { return flashIndex_; }

    void scrollToRow(const TableIndex& index, bool toTop);
    void scrollToTop();
    int contentOffset() const;
    void setContentOffset(int y);
    qint64 contentHeight() const;

    // A view after the last row, scrolling with the rows; null removes it (hidden, not deleted).
    void setTableFooter(QWidget* footer);
    QWidget* tableFooter() const { return footer_; }

    // The finger (mouse) is dragging the content / a fling is slowing down.
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelTimer_.isActive() || wheelIdle_.isActive(); }
    // While set, moves go to the row (a drag of a note), not to scrolling.
    void setTouchCaptured(bool captured) { touchCaptured_ = captured; }
    bool touchCaptured() const { return touchCaptured_; }

signals:
    void willBeginDragging();
    void didEndDragging(bool willDecelerate);
    void didEndDecelerating();
    void contentOffsetChanged(int y);

protected:
    // Paints behind the rows; the default leaves the viewport clear.
    virtual void paintBackground(QPainter& p, const QRect& viewportRect);
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    // Called after every scroll and layout (overlay placement of subclasses).
    virtual void layoutChildren();

private:
    int entryOf(const TableIndex& index) const;   // -1 outside
    TableIndex indexOfEntry(int entry) const;     // row -1: a header
    bool isHeaderEntry(int entry) const;
    void measure(int entry);
    void measureVisible();
    void updateScrollRange();
    void placeFooter();
    void stepDeceleration();

    DrawnTableSource* source_ = nullptr;
    RowHeightCache heights_;
    std::vector<int> sectionStart_;   // entry of each section's header slot
    std::vector<int> sectionRows_;
    int reloads_ = 0;
    int measuredRows_ = 0;
    std::optional<TableIndex> selected_;
    std::optional<TableIndex> flashIndex_;
    double flashAlpha_ = 0;
    QVariantAnimation* flashAnim_ = nullptr;
    QPointer<QWidget> footer_;
    QTimer deselectTimer_;

    // Touch and scroll state.
    std::optional<TableIndex> touchRow_;
    QPoint pressPos_;
    QPoint lastPos_;
    bool touching_ = false;
    bool dragging_ = false;
    bool touchCaptured_ = false;
    double velocity_ = 0;    // points per second, content direction
    double decelPos_ = 0;
    QElapsedTimer moveClock_;
    QElapsedTimer decelClock_;
    QTimer decelTimer_;
    QTimer wheelIdle_;
    bool measuring_ = false;
};
