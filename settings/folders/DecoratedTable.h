#pragma once
// The grouped table with extras placed in its rows: pictures and texts drawn
// over a row at frames relative to the row (larger than a row's own picture),
// and child widgets (a text field) that follow their row when it scrolls.

#include "toolkit/controls/GroupedTable.h"

#include <QPointer>

struct RowDecoration {
    QImage image;         // drawn scaled into frame, when set
    QString text;         // drawn in frame, when set
    QFont font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::TextElideMode elide = Qt::ElideRight;
    QRect frame;          // relative to the row's top left
    double opacity = 1.0;
    bool shadow = false;  // a soft shadow half a point below and right
};

class DecoratedTable : public GroupedTable {
    Q_OBJECT
public:
    explicit DecoratedTable(QWidget* parent = nullptr);

    void setDecorations(const TableIndex& index, const QList<RowDecoration>& items);
    void clearDecorations() { decorations_.clear(); viewport()->update(); }
    QList<RowDecoration> decorations(const TableIndex& index) const;
    // Keeps w (a child of viewport()) at frame relative to the row's top left.
    void placeWidget(QWidget* w, const TableIndex& index, const QRect& frame);
    void placeWidgets();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Placed {
        QPointer<QWidget> widget;
        TableIndex index;
        QRect frame;
    };
    QList<QPair<TableIndex, QList<RowDecoration>>> decorations_;
    QList<Placed> placed_;
};
