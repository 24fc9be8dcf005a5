#pragma once
// The note table: section headers and rows of the loaded list on the drawn
// table, drawn by a replaceable row painter, with selection, scrolling to a
// row, a background (clear, white or the stretched to-do picture), an overlay
// block and a footer. Rows own their hit regions: a touch on a row's button
// checks, selects or opens the badge; a hold of 0.2 seconds reports a drag;
// tiles answer their own taps. Thumbnails of the visible rows are made on a
// worker thread, only while the table stands still.
//
// It shows the list's own arrays (not copies); setContent and reloadData must
// follow every change of them. Items the rows change (check, selection) are
// changed in place and reported.

#include "list/sections/ListSections.h"
#include "list/view/ListRowPainter.h"
#include "list/rows/RowTouch.h"
#include "platform/ui/table/DrawnTable.h"

#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

namespace Thumbnails {
class Loader;
}

class NoteTable : public DrawnTable, private DrawnTableSource {
    Q_OBJECT
public:
    explicit NoteTable(QWidget* parent = nullptr);
    ~NoteTable() override;

    void setRowPainter(std::shared_ptr<ListRowPainter> painter);
    ListRowPainter& rowPainter() const { return *painter_; }

    // sections null: one unsectioned list of all items.
    void setContent(QList<Data_Note>* items, const ListSections* sections, int viewMode);
    // Also makes the row painter forget what it kept of the rows.
    void reloadData();
    int viewMode() const { return viewMode_; }
    void setEditing(bool on);
    bool editing() const { return editing_; }

    int sectionCount() const;
    int rowCount(int section) const;
    // The items of a row (one, or up to three tiles).
    QList<const Data_Note*> rowItems(const IndexPath& path) const;

    enum class Backdrop { Clear, White, Stretched };
    void setBackdrop(Backdrop b);
    Backdrop backdrop() const { return backdrop_; }
    void setSeparators(bool on);
    bool separators() const { return separators_; }
    // A block centred in the table (offset from the centre to its origin); null removes it.
    void setOverlay(QWidget* block, QPoint originFromCentre = {});
    QWidget* overlay() const { return overlay_; }
    // A view after the last row; null removes it (it is hidden, not deleted).
    void setFooter(QWidget* footer) { setTableFooter(footer); }
    QWidget* footer() const { return tableFooter(); }

    void selectRow(std::optional<IndexPath> path, int sub = -1);
    std::optional<IndexPath> selectedRow() const;
    int selectedSub() const { return selectedSub_; }
    // A row held long enough to be dragged, waiting for the pointer to move.
    bool holdsRow() const { return heldDrag_.armed(); }
    // Scrolls the row to the top, or just into view.
    void scrollToRow(const IndexPath& path, bool toTop);
    // True when the row lies fully inside the view, not the first or last one visible.
    bool isInnerVisibleRow(const IndexPath& path);
    void flashRow(const IndexPath& path) { DrawnTable::flashRow({path.section, path.row}); }

    // Thumbnails of the rows on screen, made now (the table stands still).
    void loadImagesForOnscreenRows();
    Thumbnails::Loader* thumbnails() const { return thumbs_; }

signals:
    void itemClicked(int idx);
    void userBeganDragging();
    // A tap on a row of the list, to-do, diary or detail modes; rowRect in table coordinates.
    void rowTapped(const IndexPath& path, const QRect& rowRect);
    // A row's check button changed the item (changed in place).
    void checkBoxClicked(const Data_Note& item);
    // Edit mode: the item's selection flipped.
    void selectionChanged(int idx, bool selected);
    // A to-do row's D-day badge.
    void todoSettingClicked(const Data_Note& item);
    // A tile tapped outside edit mode; anchor: 1 by 1 rect in table coordinates.
    void tileTapped(const Data_Note& item, const QRectF& anchor);
    // Drag phases of a held row: 1 start, 2 move, 0 end, 3 cancel; content coordinates.
    void dragCell(int phase, const QPointF& pos, const Data_Note& item);

protected:
    void paintBackground(QPainter& p, const QRect& all) override;
    void paintEvent(QPaintEvent* e) override;
    void layoutChildren() override;

private:
    // DrawnTableSource
    int numberOfSections() const override;
    int numberOfRows(int section) const override;
    int heightForHeader(int section) const override;
    int heightForRow(const TableIndex& index) const override;
    int estimatedRowHeight() const override;
    void paintHeader(QPainter& p, const QRect& r, int section) const override;
    void paintRow(QPainter& p, const QRect& r, const TableIndex& index, const TableRowState& s) const override;
    void touchBegan(const TableIndex& index, QPointF local, QPointF content) override;
    void touchMoved(const TableIndex& index, QPointF local, QPointF content) override;
    bool touchEnded(const TableIndex& index, QPointF local, QPointF content) override;
    void touchCancelled(const TableIndex& index) override;
    void didSelectRow(const TableIndex& index, QPointF local) override;

    bool tiles() const { return viewMode_ == 0 || viewMode_ == 5; }
    bool showsThumbnails() const { return viewMode_ == 0 || viewMode_ == 3 || viewMode_ == 4 || viewMode_ == 5; }
    Data_Note* mutableItem(const IndexPath& path, int sub) const;
    RowPaintState stateFor(const TableIndex& index) const;
    void holdFired();
    void holdPointer(bool on);
    void reportHeldDrag(const std::vector<RowTouch::Report>& reports, const Data_Note& item);
    void pressButton(Data_Note& item);
    void requestThumbnails(bool make);
    void thumbArrived(int idx, const QImage& img, bool clearOnly);

    std::shared_ptr<ListRowPainter> painter_;
    QList<Data_Note>* items_ = nullptr;
    const ListSections* sections_ = nullptr;
    int viewMode_ = 1;
    bool editing_ = false;
    Backdrop backdrop_ = Backdrop::White;
    bool separators_ = true;
    QPointer<QWidget> overlay_;
    QPoint overlayOffset_;
    int selectedSub_ = -1;

    // The touch on a row.
    RowTouch::HoldTouch hold_;
    RowTouch::TileTouch tileTouch_;
    RowTouch::HeldDrag heldDrag_;
    bool touchLost_ = false;   // the rows changed under the pressed pointer
    QTimer holdTimer_;
    std::optional<TableIndex> touchIndex_;
    RowHit::Kind pressed_ = RowHit::Row;   // a button under the finger
    int pressedTile_ = -1;                 // a tile's done button under the finger

    Thumbnails::Loader* thumbs_ = nullptr;
};
