#pragma once
// Draws the rows and section headers of the note table. The table asks it for
// heights and hands it a painter and a rectangle per row; the row kinds of
// each view mode replace the plain painter without touching the table.

#include "store/Data_Note.h"

#include <QList>
#include <QRect>
#include <QString>

class QPainter;

struct RowPaintState {
    int viewMode = 0;          // 0 tile, 1 list, 2 to-do, 3 diary, 4 detail, 5 photo
    bool selected = false;     // the whole row (list-like modes)
    int selectedSub = -1;      // tile and photo modes: the highlighted tile, -1 none
    bool separators = true;
};

class ListRowPainter {
public:
    virtual ~ListRowPainter() = default;
    // Items per row: 3 in the tile and photo modes, else 1.
    virtual int itemsPerRow(int viewMode) const { return viewMode == 0 || viewMode == 5 ? 3 : 1; }
    virtual int rowHeight(const QList<const Data_Note*>& items, int viewMode) const = 0;
    virtual int sectionHeaderHeight(int viewMode) const = 0;
    virtual void paintSectionHeader(QPainter& p, const QRect& r, const QString& title, int count,
                                    int viewMode) const = 0;
    // items: the row's items (one, or up to three tiles).
    virtual void paintRow(QPainter& p, const QRect& r, const QList<const Data_Note*>& items,
                          const RowPaintState& state) const = 0;
};

// Title, kind and date on one line; until the drawn rows take over.
class PlainRowPainter : public ListRowPainter {
public:
    int rowHeight(const QList<const Data_Note*>& items, int viewMode) const override;
    int sectionHeaderHeight(int viewMode) const override;
    void paintSectionHeader(QPainter& p, const QRect& r, const QString& title, int count,
                            int viewMode) const override;
    void paintRow(QPainter& p, const QRect& r, const QList<const Data_Note*>& items,
                  const RowPaintState& state) const override;
};
