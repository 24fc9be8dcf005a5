#pragma once
// The wheel picker: columns of rows side by side, each column with its own
// width and alignment, the selected row of every column on one band across
// the middle. A column may depend on the others (setDependentRows): its rows
// are rebuilt, its selection kept where it still exists, whenever another
// column's selection changes.
//
// Selection changes without animation. The user changes it by dragging a
// column (it settles on the nearest row), by the mouse wheel over a column,
// by tapping a row above or below the band, and by the keys (Up/Down,
// Page Up/Down, Home/End in the focused column, Left/Right to change column).
// rowSelected() reports the user's changes only, after dependent columns were
// rebuilt; selectRow() and setRows() never emit it.
//
// Rows are drawn in a 20-point font that shrinks to fit the column, with a
// white shadow 1 point below. A column without rows selects -1.

#include <QFont>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

struct WheelColumn {
    int width = 100;
    QStringList rows;
    Qt::Alignment alignment = Qt::AlignHCenter;
};

class WheelPicker : public QWidget {
    Q_OBJECT
public:
    explicit WheelPicker(QWidget* parent = nullptr);

    // Replaces every column; each selects row 0 (or -1 when it has no rows).
    void setColumns(const QList<WheelColumn>& columns);
    int columnCount() const { return int(columns_.size()); }
    const WheelColumn& column(int column) const { return columns_[column].def; }

    // Replaces one column's rows, keeping its selection (clamped to the new rows).
    void setRows(int column, const QStringList& rows);
    QStringList rows(int column) const;
    int rowCount(int column) const;

    using RowsOf = std::function<QStringList(const QList<int>& selection)>;
    // Makes column's rows a function of the selection of all columns; built at once.
    void setDependentRows(int column, RowsOf rows);

    // Selects a row (clamped) without a signal; dependent columns follow.
    void selectRow(int column, int row);
    int selectedRow(int column) const;
    QList<int> selection() const;

    void setRowHeight(int height);
    int rowHeight() const { return rowHeight_; }
    void setRowFont(const QFont& font);
    void setShowsSelectionIndicator(bool on) { indicator_ = on; update(); }
    void setColumnSpacing(int spacing);

    // The column's area (columns are centred as a block in the widget).
    QRect columnRect(int column) const;
    // The band of the selected rows (across the columns, 8 points either side).
    QRect bandRect() const;
    int columnAt(const QPoint& point) const;
    int focusedColumn() const { return focus_; }

    static constexpr int kDefaultRowHeight = 32;

signals:
    void rowSelected(int column, int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Col {
        WheelColumn def;
        int selected = -1;
        RowsOf dependent;
    };
    void rebuildDependents(int changed);
    // Selects by the user: clamps, rebuilds dependents, emits when the row changed.
    void userSelect(int column, int row);
    QFont fittedFont(const QString& text, int width) const;

    QList<Col> columns_;
    int rowHeight_ = kDefaultRowHeight;
    int spacing_ = 5;
    QFont font_;
    bool indicator_ = true;
    int focus_ = 0;
    int dragColumn_ = -1;
    int dragStartY_ = 0;
    int dragOffset_ = 0;
    bool dragMoved_ = false;
    int wheelAccum_ = 0;
};
