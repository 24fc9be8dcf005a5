#pragma once
// The note table: section headers and rows of the loaded list, drawn by a
// replaceable row painter, with selection, scrolling to a row, a background
// (clear, white or the stretched to-do picture), an overlay block and a footer.
// It shows the list's own arrays (not copies); setContent and reloadData must
// follow every change of them.

#include "list/sections/ListSections.h"
#include "list/view/ListRowPainter.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class NoteTable : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit NoteTable(QWidget* parent = nullptr);

    void setRowPainter(std::shared_ptr<ListRowPainter> painter);
    ListRowPainter& rowPainter() const { return *painter_; }

    // sections null: one unsectioned list of all items.
    void setContent(const QList<Data_Note>* items, const ListSections* sections, int viewMode);
    void reloadData();
    int reloadCount() const { return reloads_; }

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
    void setFooter(QWidget* footer);
    QWidget* footer() const { return footer_; }

    void selectRow(std::optional<IndexPath> path, int sub = -1);
    std::optional<IndexPath> selectedRow() const { return selected_; }
    // Scrolls the row to the top, or just into view.
    void scrollToRow(const IndexPath& path, bool toTop);
    void scrollToTop();
    // True when the row lies fully inside the view, not the first or last one visible.
    bool isInnerVisibleRow(const IndexPath& path) const;
    int contentOffset() const;

signals:
    void itemClicked(int idx);
    void userBeganDragging();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Entry {
        int section;
        int row;   // -1 for a section header
        int y;
        int h;
    };
    int entryAt(int y) const;
    int entryOf(const IndexPath& path) const;
    void updateScrollRange();
    void placeChildren();

    std::shared_ptr<ListRowPainter> painter_;
    const QList<Data_Note>* items_ = nullptr;
    const ListSections* sections_ = nullptr;
    int viewMode_ = 1;
    std::vector<Entry> entries_;
    int contentHeight_ = 0;
    int reloads_ = 0;
    Backdrop backdrop_ = Backdrop::White;
    bool separators_ = true;
    QPointer<QWidget> overlay_;
    QPoint overlayOffset_;
    QPointer<QWidget> footer_;
    std::optional<IndexPath> selected_;
    int selectedSub_ = -1;
    QPoint pressPos_;
};
