#include "list/view/NoteTable.h"

#include "toolkit/appearance/ImageCatalog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <qdrawutil.h>

#include <algorithm>

NoteTable::NoteTable(QWidget* parent) : QAbstractScrollArea(parent), painter_(std::make_shared<PlainRowPainter>())
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    verticalScrollBar()->setSingleStep(20);
}

void NoteTable::setRowPainter(std::shared_ptr<ListRowPainter> painter)
{
    painter_ = painter ? std::move(painter) : std::make_shared<PlainRowPainter>();
    reloadData();
}

void NoteTable::setContent(const QList<Data_Note>* items, const ListSections* sections, int viewMode)
{
    items_ = items;
    sections_ = sections;
    viewMode_ = viewMode;
}

int NoteTable::sectionCount() const
{
    if (!items_)
        return 0;
    return sections_ ? sections_->sectionCount() : 1;
}

int NoteTable::rowCount(int section) const
{
    if (!items_ || section < 0 || section >= sectionCount())
        return 0;
    const int n = sections_ ? int(sections_->rows[section].size()) : int(items_->size());
    const int per = painter_->itemsPerRow(viewMode_);
    return (n + per - 1) / per;
}

QList<const Data_Note*> NoteTable::rowItems(const IndexPath& path) const
{
    QList<const Data_Note*> out;
    if (!items_ || path.section < 0 || path.section >= sectionCount())
        return out;
    const int per = painter_->itemsPerRow(viewMode_);
    const int n = sections_ ? int(sections_->rows[path.section].size()) : int(items_->size());
    for (int k = path.row * per; k < std::min(n, (path.row + 1) * per); ++k)
        out.append(&(*items_)[sections_ ? sections_->rows[path.section][k] : k]);
    return out;
}

void NoteTable::reloadData()
{
    ++reloads_;
    entries_.clear();
    int y = 0;
    for (int s = 0; s < sectionCount(); ++s) {
        if (sections_) {
            const int h = painter_->sectionHeaderHeight(viewMode_);
            entries_.push_back({s, -1, y, h});
            y += h;
        }
        const int rows = rowCount(s);
        for (int r = 0; r < rows; ++r) {
            const int h = painter_->rowHeight(rowItems({s, r}), viewMode_);
            entries_.push_back({s, r, y, h});
            y += h;
        }
    }
    contentHeight_ = y + (footer_ ? footer_->height() : 0);
    if (selected_ && entryOf(*selected_) < 0)
        selected_.reset();
    updateScrollRange();
    placeChildren();
    viewport()->update();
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
    if (overlay_ && overlay_ != block)
        overlay_->hide();
    overlay_ = block;
    overlayOffset_ = originFromCentre;
    if (block) {
        block->setParent(viewport());
        block->show();
    }
    placeChildren();
}

void NoteTable::setFooter(QWidget* footer)
{
    if (footer_ && footer_ != footer)
        footer_->hide();
    footer_ = footer;
    if (footer) {
        footer->setParent(viewport());
        footer->show();
    }
    reloadData();
}

void NoteTable::selectRow(std::optional<IndexPath> path, int sub)
{
    selected_ = path && entryOf(*path) >= 0 ? path : std::nullopt;
    selectedSub_ = selected_ ? sub : -1;
    viewport()->update();
}

int NoteTable::contentOffset() const { return verticalScrollBar()->value(); }

void NoteTable::scrollToRow(const IndexPath& path, bool toTop)
{
    const int e = entryOf(path);
    if (e < 0)
        return;
    const Entry& en = entries_[size_t(e)];
    QScrollBar* bar = verticalScrollBar();
    if (toTop)
        bar->setValue(en.y);
    else if (en.y < bar->value())
        bar->setValue(en.y);
    else if (en.y + en.h > bar->value() + viewport()->height())
        bar->setValue(en.y + en.h - viewport()->height());
}

void NoteTable::scrollToTop() { verticalScrollBar()->setValue(0); }

bool NoteTable::isInnerVisibleRow(const IndexPath& path) const
{
    const int e = entryOf(path);
    if (e < 0)
        return false;
    const int top = contentOffset();
    const int bottom = top + viewport()->height();
    int first = -1;
    int last = -1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& en = entries_[i];
        if (en.row < 0 || en.y + en.h <= top || en.y >= bottom)
            continue;
        if (first < 0)
            first = int(i);
        last = int(i);
    }
    return e != first && e != last && first >= 0 && e > first && e < last;
}

int NoteTable::entryAt(int y) const
{
    auto it = std::upper_bound(entries_.begin(), entries_.end(), y,
                               [](int v, const Entry& en) { return v < en.y; });
    if (it == entries_.begin())
        return -1;
    --it;
    return y < it->y + it->h ? int(it - entries_.begin()) : -1;
}

int NoteTable::entryOf(const IndexPath& path) const
{
    auto it = std::lower_bound(entries_.begin(), entries_.end(), path, [](const Entry& en, const IndexPath& p) {
        return en.section < p.section || (en.section == p.section && en.row < p.row);
    });
    if (it != entries_.end() && it->section == path.section && it->row == path.row)
        return int(it - entries_.begin());
    return -1;
}

void NoteTable::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, contentHeight_ - viewport()->height()));
}

void NoteTable::placeChildren()
{
    const QSize vs = viewport()->size();
    if (overlay_)
        overlay_->move(vs.width() / 2 + overlayOffset_.x(), vs.height() / 2 + overlayOffset_.y());
    if (footer_) {
        const int last = entries_.empty() ? 0 : entries_.back().y + entries_.back().h;
        footer_->move(0, last - contentOffset());
    }
}

void NoteTable::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QRect all = viewport()->rect();
    if (backdrop_ == Backdrop::White) {
        p.fillRect(all, Qt::white);
    } else if (backdrop_ == Backdrop::Stretched) {
        // Without art for the to-do paper, a plain paper tone.
        const QPixmap pic = ImageCatalog::hasArt(QStringLiteral("list_cell_todo.png"))
                                ? QPixmap::fromImage(ImageCatalog::image(QStringLiteral("list_cell_todo.png")))
                                : QPixmap();
        if (pic.isNull())
            p.fillRect(all, QColor(252, 250, 245));
        else
            qDrawBorderPixmap(&p, all, QMargins(std::min(150, pic.width() / 2), 0, std::min(150, pic.width() / 2), 0),
                              pic);
    }
    if (!items_)
        return;
    const int top = contentOffset();
    int e = std::max(0, entryAt(top));
    RowPaintState state;
    state.viewMode = viewMode_;
    state.separators = separators_;
    for (; e < int(entries_.size()); ++e) {
        const Entry& en = entries_[size_t(e)];
        if (en.y >= top + all.height())
            break;
        const QRect r(0, en.y - top, all.width(), en.h);
        if (en.row < 0) {
            painter_->paintSectionHeader(p, r, sections_->titles.value(en.section),
                                         int(sections_->rows[en.section].size()), viewMode_);
            continue;
        }
        const bool isSel = selected_ && selected_->section == en.section && selected_->row == en.row;
        state.selected = isSel && selectedSub_ < 0;
        state.selectedSub = isSel ? selectedSub_ : -1;
        painter_->paintRow(p, r, rowItems({en.section, en.row}), state);
    }
}

void NoteTable::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollRange();
    placeChildren();
}

void NoteTable::scrollContentsBy(int, int)
{
    placeChildren();
    viewport()->update();
}

void NoteTable::mousePressEvent(QMouseEvent* e)
{
    pressPos_ = e->position().toPoint();
    emit userBeganDragging();
}

void NoteTable::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if ((pos - pressPos_).manhattanLength() > 8)
        return;
    const int en = entryAt(pos.y() + contentOffset());
    if (en < 0 || entries_[size_t(en)].row < 0)
        return;
    const Entry& hit = entries_[size_t(en)];
    const QList<const Data_Note*> row = rowItems({hit.section, hit.row});
    const int per = painter_->itemsPerRow(viewMode_);
    const int k = per > 1 ? std::clamp(pos.x() * per / std::max(1, viewport()->width()), 0, per - 1) : 0;
    if (k < row.size())
        emit itemClicked(row[k]->idx());
}
