#pragma once
// Draws the rows and section headers of the note table. The table asks it for
// heights and hands it a painter and a rectangle per row; the row kinds of
// each view mode replace the plain painter without touching the table.

#include "model/Data_Note.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>

class QPainter;

struct RowPaintState {
    int viewMode = 0;          // 0 tile, 1 list, 2 to-do, 3 diary, 4 detail, 5 photo
    bool selected = false;     // the whole row (list-like modes)
    int selectedSub = -1;      // tile and photo modes: the highlighted tile, -1 none
    bool separators = true;
    bool editing = false;      // edit (multi-select) mode
    double flash = 0;          // opacity of the flash overlay
};

// What a touch at a point of a row lands on.
struct RowHit {
    enum Kind { Row, Check, Select, Badge };
    Kind kind = Row;
};

class ListRowPainter {
public:
    virtual ~ListRowPainter() = default;
    // Items per row: 3 in the tile and photo modes, else 1.
    virtual int itemsPerRow(int viewMode) const { return viewMode == 0 || viewMode == 5 ? 3 : 1; }
    virtual int rowHeight(const QList<const Data_Note*>& items, int viewMode) const = 0;
    // What a row counts as before it is measured (exact for fixed-height modes).
    virtual int estimatedRowHeight(int viewMode) const { return viewMode == 0 || viewMode == 5 ? 120 : 44; }
    virtual int sectionHeaderHeight(int viewMode) const = 0;
    // The header of one section (the to-do mode's today section is higher).
    virtual int sectionHeaderHeight(int viewMode, int section) const
    {
        (void)section;
        return sectionHeaderHeight(viewMode);
    }
    virtual void paintSectionHeader(QPainter& p, const QRect& r, const QString& title, int count,
                                    int viewMode) const = 0;
    virtual void paintSectionHeader(QPainter& p, const QRect& r, int section, const QString& title, int count,
                                    int viewMode) const
    {
        (void)section;
        paintSectionHeader(p, r, title, count, viewMode);
    }
    // items: the row's items (one, or up to three tiles).
    virtual void paintRow(QPainter& p, const QRect& r, const QList<const Data_Note*>& items,
                          const RowPaintState& state) const = 0;
    // The list was reloaded: whatever the painter kept of the rows is forgotten.
    virtual void forgetRowStates() {}
    // The button under a point of a one-item row (row coordinates); Row when none.
    virtual RowHit hitTest(const QList<const Data_Note*>& items, QPointF local, QSize rowSize,
                           const RowPaintState& state) const
    {
        (void)items, (void)local, (void)rowSize, (void)state;
        return {};
    }
};

// Title, kind and date on one line.
class PlainRowPainter : public ListRowPainter {
public:
    int rowHeight(const QList<const Data_Note*>& items, int viewMode) const override;
    int sectionHeaderHeight(int viewMode) const override;
    void paintSectionHeader(QPainter& p, const QRect& r, const QString& title, int count,
                            int viewMode) const override;
    void paintRow(QPainter& p, const QRect& r, const QList<const Data_Note*>& items,
                  const RowPaintState& state) const override;
};
