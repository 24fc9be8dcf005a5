/*
 * Shows a borrowed list of notes as sections of rows and turns touches on them into taps, button
 * presses, selections and drags. The base table asks for counts, heights and painting through the
 * source interface, and the answers go through rowItems, which maps a row to its notes. A touch
 * runs from touchBegan through an optional holdFired and moves to touchEnded or touchCancelled,
 * sharing the pressed button, the hold trackers and the lost flag. Changes to a note go through
 * mutableItem, except thumbnail replies, which are matched by idx across the whole list.
 */
#include "list/view/NoteTable.h"

#include "list/rows/Thumbnails.h"
#include "list/rows/TileRow.h"
#include "platform/core/SideDrags.h"
#include "toolkit/appearance/ImageCatalog.h"

#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>
#include <array>

NoteTable::NoteTable(QWidget* parent) : DrawnTable(parent), painter_(std::make_shared<PlainRowPainter>())
{
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    holdTimer_.setSingleShot(true);
    holdTimer_.setInterval(RowTouch::kHoldMs);
    connect(&holdTimer_, &QTimer::timeout, this, &NoteTable::holdFired);
    connect(this, &DrawnTable::willBeginDragging, this, &NoteTable::userBeganDragging);
    // Thumbnails are made when the table comes to rest.
    connect(this, &DrawnTable::didEndDragging, this, [this](bool decelerate) {
        // With deceleration still to come, the request waits for didEndDecelerating, so pictures
        // are asked for once the rows have settled.
        if (!decelerate)
            loadImagesForOnscreenRows();
    });
    connect(this, &DrawnTable::didEndDecelerating, this, &NoteTable::loadImagesForOnscreenRows);
    thumbs_ = new Thumbnails::Loader(this);
    connect(thumbs_, &Thumbnails::Loader::ready, this,
            [this](int idx, const QImage& img) { thumbArrived(idx, img, false); });
    connect(thumbs_, &Thumbnails::Loader::missing, this, [this](int idx) { thumbArrived(idx, {}, true); });
    // A failure stores a substitute picture, while missing only lifts the pending mark, so a later
    // paint can ask again.
    connect(thumbs_, &Thumbnails::Loader::failed, this,
            [this](int idx) { thumbArrived(idx, Thumbnails::kindMark(), false); });
    setSource(this);
}

NoteTable::~NoteTable() = default;

void NoteTable::setRowPainter(std::shared_ptr<ListRowPainter> painter)
{
    // A null argument falls back to the plain painter, so painter_ is never null and the other
    // methods use it without a check.
    painter_ = painter ? std::move(painter) : std::make_shared<PlainRowPainter>();
    reloadData();
}

void NoteTable::setContent(QList<Data_Note>* items, const ListSections* sections, int viewMode)
{
    // New rows under a pressed pointer: that touch no longer points at the
    // row it began on, so it neither drags nor taps.
    if (touchIndex_ || heldDrag_.armed()) {
        holdTimer_.stop();
        touchIndex_.reset();
        heldDrag_.reset();
        SideDrags::keep(viewport(), false);
        // The rest of this touch is swallowed: moves return at once, and the end or cancel clears
        // the flag. A new touchBegan clears it too.
        touchLost_ = true;
    }
    // Both pointers are borrowed and must outlive their use here. Null items give zero sections,
    // whatever sections holds.
    items_ = items;
    sections_ = sections;
    viewMode_ = viewMode;
}

void NoteTable::reloadData()
{
    // Forgotten first, so whatever the base class asks of the painter while reloading is not
    // answered from old rows.
    painter_->forgetRowStates();
    DrawnTable::reloadData();
}

void NoteTable::setEditing(bool on)
{
    editing_ = on;
    // A repaint is enough, because row heights depend on the items and the view mode, not on
    // editing.
    viewport()->update();
}

// ---- Counts and items -----------------------------------------------------------

int NoteTable::sectionCount() const
{
    if (!items_)
        return 0;
    return sections_ ? sections_->sectionCount() : 1;
}

int NoteTable::rowCount(int section) const
{
    // An empty list gives no rows even when sections are set.
    if (!items_ || section < 0 || section >= sectionCount() || items_->isEmpty())
        return 0;
    const int n = sections_ ? int(sections_->rows[section].size()) : int(items_->size());
    const int per = painter_->itemsPerRow(viewMode_);
    // Rounds up so a partly filled last row counts: 7 items at 3 per row give (7 + 2) / 3 = 3
    // rows. The painter must return at least 1 per row.
    return (n + per - 1) / per;
}

// Returns pointers into the list itself, good only until the list is changed or detached. With 7
// items at 3 per row, row 2 covers k = 6 up to min(7, 9), so it holds one item.
QList<const Data_Note*> NoteTable::rowItems(const IndexPath& path) const
{
    QList<const Data_Note*> out;
    if (!items_ || path.section < 0 || path.section >= sectionCount())
        return out;
    const int per = painter_->itemsPerRow(viewMode_);
    const int n = sections_ ? int(sections_->rows[path.section].size()) : int(items_->size());
    for (int k = path.row * per; k < std::min(n, (path.row + 1) * per); ++k) {
        // With sections, each entry is a position in items_, not a note. Positions outside the
        // list are skipped, so a row can come back shorter or empty, and callers check for that.
        const int pos = sections_ ? sections_->rows[path.section][k] : k;
        if (pos >= 0 && pos < items_->size())
            out.append(&items_->at(pos));   // const: reading never copies a shared list
    }
    return out;
}

// Finds the note at place sub of a row for writing, or null when there is no such place. The
// detach has to come before rowItems: pointers taken earlier could still lead into the buffer
// shared with another holder.
Data_Note* NoteTable::mutableItem(const IndexPath& path, int sub) const
{
    // Writing must not reach another holder of the same list.
    if (items_)
        items_->detach();
    const QList<const Data_Note*> row = rowItems(path);
    if (sub < 0 || sub >= row.size())
        return nullptr;
    return const_cast<Data_Note*>(row[sub]);
}

int NoteTable::numberOfSections() const { return sectionCount(); }
int NoteTable::numberOfRows(int section) const { return rowCount(section); }

int NoteTable::heightForHeader(int section) const
{
    // Without sections the header has no height, matching paintHeader, which then draws nothing.
    return sections_ ? painter_->sectionHeaderHeight(viewMode_, section) : 0;
}

int NoteTable::heightForRow(const TableIndex& index) const
{
    return painter_->rowHeight(rowItems({index.section, index.row}), viewMode_);
}

int NoteTable::estimatedRowHeight() const { return painter_->estimatedRowHeight(viewMode_); }

// ---- Drawing ----------------------------------------------------------------------

RowPaintState NoteTable::stateFor(const TableIndex& index) const
{
    RowPaintState st;
    st.viewMode = viewMode_;
    st.separators = separators_;
    st.editing = editing_;
    const auto sel = DrawnTable::selectedRow();
    const bool isSel = sel && *sel == index;
    // Exactly one of the two fields can carry the selection: list modes mark the whole row, tile
    // modes leave selected false and name the tile in selectedSub.
    st.selected = isSel && !tiles();
    st.selectedSub = isSel && tiles() ? selectedSub_ : -1;
    return st;
}

void NoteTable::paintHeader(QPainter& p, const QRect& r, int section) const
{
    if (!sections_)
        return;
    // The number handed over counts the section's items, not its rows, which differ when a row
    // holds several tiles.
    painter_->paintSectionHeader(p, r, section, sections_->titles.value(section),
                                 int(sections_->rows[section].size()), viewMode_);
}

void NoteTable::paintRow(QPainter& p, const QRect& r, const TableIndex& index, const TableRowState& s) const
{
    RowPaintState st = stateFor(index);
    // Flash belongs to this one paint, so it is added here and not in stateFor, which hit testing
    // uses as well.
    st.flash = s.flash;
    painter_->paintRow(p, r, rowItems({index.section, index.row}), st);
}

void NoteTable::paintBackground(QPainter& p, const QRect& all)
{
    // Clear matches neither branch and paints nothing, leaving the translucent viewport to show
    // what lies behind.
    if (backdrop_ == Backdrop::White) {
        p.fillRect(all, Qt::white);
    } else if (backdrop_ == Backdrop::Stretched) {
        // Without art for the to-do paper, a plain paper tone.
        const QPixmap pic = ImageCatalog::hasArt(QStringLiteral("list_cell_todo.png"))
                                ? QPixmap::fromImage(ImageCatalog::image(QStringLiteral("list_cell_todo.png")))
                                : QPixmap();
        // The side margins keep their width while the middle stretches. They are capped at half
        // the picture: 400 pixels wide gives 150 each, 200 wide gives 100 each. The zero top and
        // bottom margins let the full height stretch.
        if (pic.isNull())
            p.fillRect(all, QColor(252, 250, 245));
        else
            qDrawBorderPixmap(&p, all, QMargins(std::min(150, pic.width() / 2), 0, std::min(150, pic.width() / 2), 0),
                              pic);
    }
}

void NoteTable::paintEvent(QPaintEvent* e)
{
    // Every paint asks for pictures of the visible rows, so newly scrolled-in rows need no
    // separate hook. The argument is false while the table is dragged or decelerating.
    if (showsThumbnails())
        requestThumbnails(!isDragging() && !isDecelerating());
    DrawnTable::paintEvent(e);
}

void NoteTable::setBackdrop(Backdrop b)
{
    backdrop_ = b;
    viewport()->update();
}

void NoteTable::setSeparators(bool on)
{
    separators_ = on;
    viewport()->update();
}

void NoteTable::setOverlay(QWidget* block, QPoint originFromCentre)
{
    // The previous block is only hidden. It stays a child of the viewport and is not deleted here.
    if (overlay_ && overlay_ != block)
        overlay_->hide();
    overlay_ = block;
    overlayOffset_ = originFromCentre;
    if (block) {
        // Qt hides a widget when its parent changes, so show must follow setParent.
        block->setParent(viewport());
        block->show();
    }
    layoutChildren();
}

void NoteTable::layoutChildren()
{
    DrawnTable::layoutChildren();
    const QSize vs = viewport()->size();
    // The offset runs from the centre to the block's top left corner: in a 400 by 600 viewport,
    // (-100, -50) puts it at (100, 250).
    if (overlay_)
        overlay_->move(vs.width() / 2 + overlayOffset_.x(), vs.height() / 2 + overlayOffset_.y());
}

// ---- Selection and scrolling -----------------------------------------------------------

void NoteTable::selectRow(std::optional<IndexPath> path, int sub)
{
    DrawnTable::selectRow(path ? std::optional<TableIndex>(TableIndex{path->section, path->row}) : std::nullopt);
    // The selection is read back from the base class, so a tile number is kept only while some row
    // is selected.
    selectedSub_ = DrawnTable::selectedRow() ? sub : -1;
    viewport()->update();
}

std::optional<IndexPath> NoteTable::selectedRow() const
{
    const auto s = DrawnTable::selectedRow();
    return s ? std::optional<IndexPath>(IndexPath{s->section, s->row}) : std::nullopt;
}

void NoteTable::scrollToRow(const IndexPath& path, bool toTop) { DrawnTable::scrollToRow({path.section, path.row}, toTop); }

bool NoteTable::isInnerVisibleRow(const IndexPath& path)
{
    const std::vector<TableIndex> rows = visibleRows();
    if (rows.size() < 3)
        return false;
    const TableIndex i{path.section, path.row};
    // The search skips the first and last entry, and its end marker is the last entry itself. With
    // rows 4 to 8 visible, 5, 6 and 7 give true.
    return std::find(rows.begin() + 1, rows.end() - 1, i) != rows.end() - 1;
}

// ---- Touches --------------------------------------------------------------------------

void NoteTable::touchBegan(const TableIndex& index, QPointF local, QPointF content)
{
    // Clears whatever an earlier touch left behind before the new one is recorded.
    touchLost_ = false;
    heldDrag_.reset();
    SideDrags::keep(viewport(), false);
    touchIndex_ = index;
    pressed_ = RowHit::Row;
    pressedTile_ = -1;
    const IndexPath path{index.section, index.row};
    const QList<const Data_Note*> row = rowItems(path);
    if (tiles()) {
        // Places without an item stay null, so a short last row still hands over three slots.
        std::array<const Data_Note*, 3> three{};
        for (int i = 0; i < std::min<qsizetype>(3, row.size()); ++i)
            three[size_t(i)] = row[i];
        // content - local is the row's origin in content coordinates.
        tileTouch_.began(three, local, content - local, viewMode_ == 5, editing_);
        const int t = tileTouch_.position();
        // The done button counts only in mode 0 and outside edit mode. A negative position means
        // no tile was hit, and must be ruled out before indexing the row.
        if (t >= 0 && !editing_ && viewMode_ == 0) {
            const QRectF button = TileRow::doneButton(*row[t]);
            if (!button.isNull() && button.contains(local - TileRow::tileOrigin(t, false)))
                pressedTile_ = t;
        }
        holdTimer_.start();
        return;
    }
    const QRect r = rectForRow(index);
    // The kind found here decides the whole touch. For a button, neither hold_ nor the timer is
    // started, so later steps test pressed_ before they use hold_.
    pressed_ = painter_->hitTest(row, local, r.size(), stateFor(index)).kind;
    if (pressed_ != RowHit::Row)
        return;   // a button takes the touch
    hold_.began(content);
    holdTimer_.start();
}

void NoteTable::holdFired()
{
    // No touch is recorded any more, so there is nothing to hold.
    if (!touchIndex_)
        return;
    const QList<const Data_Note*> row = rowItems({touchIndex_->section, touchIndex_->row});
    // The drag itself begins when the pointer moves (HeldDrag).
    if (tiles()) {
        const auto out = tileTouch_.holdFired();
        if (out.drag && tileTouch_.item()) {
            holdPointer(true);
            heldDrag_.held(*out.drag, *tileTouch_.item());
        }
        return;
    }
    // Without a report the touch is not armed and can still end as a tap.
    if (const auto rep = hold_.holdFired(editing_); rep && !row.isEmpty()) {
        holdPointer(true);
        heldDrag_.held(*rep, *row.first());
    }
}

void NoteTable::holdPointer(bool on)
{
    // Held, the row takes the moves: neither the table's scrolling nor a
    // paging view around it starts on them.
    setTouchCaptured(on);
    SideDrags::keep(viewport(), on);
}

void NoteTable::reportHeldDrag(const std::vector<RowTouch::Report>& reports, const Data_Note& item)
{
    for (const RowTouch::Report& r : reports)
        emit dragCell(r.phase, r.pos, item);
}

void NoteTable::touchMoved(const TableIndex& index, QPointF local, QPointF content)
{
    // The first move ends the wait, so a hold needs a pointer that has not moved yet.
    holdTimer_.stop();
    if (touchLost_)
        return;
    if (heldDrag_.armed()) {
        // A copy, because a slot on dragCell may replace the list or reset the held drag while the
        // reports are still going out.
        const Data_Note item = *heldDrag_.item();
        // The tracker is kept up to date, but its own result is dropped: once armed, heldDrag_
        // supplies the reports.
        if (tiles())
            tileTouch_.moved(local);
        else
            hold_.moved(content);
        reportHeldDrag(heldDrag_.moved(content), item);
        return;
    }
    const QList<const Data_Note*> row = rowItems({index.section, index.row});
    if (tiles()) {
        const auto out = tileTouch_.moved(local);
        if (out.drag && tileTouch_.item())
            emit dragCell(out.drag->phase, out.drag->pos, *tileTouch_.item());
        return;
    }
    if (pressed_ != RowHit::Row || row.isEmpty())
        return;
    const auto rep = hold_.moved(content);
    emit dragCell(rep.phase, rep.pos, *row.first());
}

// Finishes a touch and returns whether it may go on as a row tap. Only a press on the row itself
// in a list mode can return true; tiles, buttons, held rows and lost touches return false.
bool NoteTable::touchEnded(const TableIndex& index, QPointF local, QPointF content)
{
    holdTimer_.stop();
    touchIndex_.reset();
    if (touchLost_) {
        touchLost_ = false;
        return false;
    }
    if (heldDrag_.armed()) {
        // A held row takes no tap, whether or not the pointer moved.
        const Data_Note item = *heldDrag_.item();
        if (tiles())
            tileTouch_.ended(local);
        else
            hold_.ended(content, nullptr);
        // Released before the report goes out, so slots no longer find the side drags held back.
        SideDrags::keep(viewport(), false);
        if (const auto rep = heldDrag_.ended(content))
            emit dragCell(rep->phase, rep->pos, item);
        return false;
    }
    const IndexPath path{index.section, index.row};
    const QList<const Data_Note*> row = rowItems(path);
    if (tiles()) {
        const auto out = tileTouch_.ended(local);
        const Data_Note* item = tileTouch_.item();
        if (out.drag && item)
            emit dragCell(out.drag->phase, out.drag->pos, *item);
        if (out.action == RowTouch::TileTouch::Action::None || !item)
            return false;
        // Fetched anew for writing, since item may point into a shared buffer. The done button
        // fires when the touch began on it and ended on the same tile; the release point is not
        // tested against the button again.
        Data_Note* m = mutableItem(path, out.position);
        if (out.action == RowTouch::TileTouch::Action::Select) {
            m->setIsSelected(!m->isSelected());
            updateRow(index);
            emit selectionChanged(m->idx(), m->isSelected());
        } else if (pressedTile_ == out.position) {
            // The done button: checked like every other row.
            m->setCheck(m->checked() == 0);
            updateRow(index);
            emit checkBoxClicked(*m);
        } else {
            // The tile's anchor is relative to the row, so the row's corner is added.
            const QRect r = rectForRow(index);
            emit tileTapped(*m, out.anchor.translated(r.topLeft()));
        }
        return false;
    }
    if (row.isEmpty())
        return false;
    if (pressed_ != RowHit::Row) {
        const QRect r = rectForRow(index);
        const RowHit::Kind kind = pressed_;
        pressed_ = RowHit::Row;
        // A button fires only if the release hits the same kind as the press, so sliding off it
        // drops the action. pressed_ is already reset by then.
        if (painter_->hitTest(row, local, r.size(), stateFor(index)).kind != kind)
            return false;
        Data_Note* m = mutableItem(path, 0);
        switch (kind) {
        case RowHit::Check:
            // Check works only outside edit mode and Select only inside it, while Badge answers in
            // both.
            if (!editing_)
                pressButton(*m);
            break;
        case RowHit::Select:
            if (editing_) {
                m->setIsSelected(!m->isSelected());
                emit selectionChanged(m->idx(), m->isSelected());
            }
            break;
        case RowHit::Badge: emit todoSettingClicked(*m); break;
        case RowHit::Row: break;
        }
        updateRow(index);
        return false;
    }
    bool passOn = true;
    const auto rep = hold_.ended(content, &passOn);
    // Sent for a simple press as well, so listeners hear the end of a touch that never became a
    // drag.
    emit dragCell(rep.phase, rep.pos, *row.first());
    return passOn;
}

void NoteTable::pressButton(Data_Note& item)
{
    // A plain note becomes a to-do; every other kind flips its done state
    // (which also clears the status when it checks).
    if (item.notetype() == 0)
        item.setNoteType(1);
    else
        item.setCheck(item.checked() == 0);
    // Sent after the change, so listeners get the new state. Pressing a plain note twice first
    // makes it kind 1, then checks it.
    emit checkBoxClicked(item);
}

// Follows the same branches as touchEnded but changes no note and reports no tap, only the end of
// a drag.
void NoteTable::touchCancelled(const TableIndex& index)
{
    holdTimer_.stop();
    touchIndex_.reset();
    if (touchLost_) {
        touchLost_ = false;
        return;
    }
    if (heldDrag_.armed()) {
        const Data_Note item = *heldDrag_.item();
        if (tiles())
            tileTouch_.cancelled();
        else
            hold_.cancelled();
        SideDrags::keep(viewport(), false);
        if (const auto rep = heldDrag_.cancelled())
            emit dragCell(rep->phase, rep->pos, item);
        return;
    }
    const QList<const Data_Note*> row = rowItems({index.section, index.row});
    if (tiles()) {
        const auto out = tileTouch_.cancelled();
        if (out.drag && tileTouch_.item())
            emit dragCell(out.drag->phase, out.drag->pos, *tileTouch_.item());
        return;
    }
    if (pressed_ != RowHit::Row || row.isEmpty()) {
        pressed_ = RowHit::Row;
        return;
    }
    const auto rep = hold_.cancelled();
    emit dragCell(rep.phase, rep.pos, *row.first());
}

void NoteTable::didSelectRow(const TableIndex& index, QPointF)
{
    if (tiles()) {
        // Tiles have already reported their taps in touchEnded, so the row selection is dropped
        // again.
        DrawnTable::selectRow(std::nullopt);
        return;
    }
    const QRect r = rectForRow(index);
    emit rowTapped({index.section, index.row}, r);
    // Read after rowTapped, whose slots may have changed the list. In edit mode rowTapped is still
    // sent but itemClicked is not.
    const QList<const Data_Note*> row = rowItems({index.section, index.row});
    if (!row.isEmpty() && !editing_)
        emit itemClicked(row.first()->idx());
}

// ---- Thumbnails -----------------------------------------------------------------------

void NoteTable::requestThumbnails(bool make)
{
    if (!items_)
        return;
    for (const TableIndex& i : visibleRows()) {
        const QList<const Data_Note*> row = rowItems({i.section, i.row});
        for (int k = 0; k < row.size(); ++k) {
            const Data_Note& n = *row[k];
            // Skips notes that have a picture, wait for one, are of kind 7 or have an idx below 1.
            // At least one of the three html bits must be set: 0x30 passes through 0x10, 0x20 does
            // not.
            if (!n.thumbImage().isNull() || n.isMakingThumb() || n.notetype() == 7 || n.idx() < 1 ||
                !(n.html() & (0x1 | 0x10 | 0x100)))
                continue;
            // If this detaches a shared list, the other holder keeps the old buffer alive, so n
            // can still be read below.
            Data_Note* m = mutableItem({i.section, i.row}, k);
            // Marked before the request, so neither the next paint nor an early reply finds the
            // note unmarked.
            m->setIsMakingThumb(true);
            thumbs_->request(n.idx(), n.html(), make);
        }
    }
}

void NoteTable::loadImagesForOnscreenRows()
{
    if (showsThumbnails())
        requestThumbnails(true);
}

void NoteTable::thumbArrived(int idx, const QImage& img, bool clearOnly)
{
    if (!items_)
        return;
    // The whole list is searched, so several entries with the same idx are all served. Entries not
    // waiting are passed over, which drops late replies for replaced notes.
    for (Data_Note& n : *items_) {
        if (n.idx() != idx || !n.isMakingThumb())
            continue;
        n.setIsMakingThumb(false);
        // A picture set in the meantime wins over the reply.
        if (!clearOnly && n.thumbImage().isNull())
            n.setThumbImage(img);
    }
    // After a mere clear no repaint is asked for: paintEvent would request the same picture again
    // at once and could go round endlessly.
    if (!clearOnly)
        viewport()->update();
}
