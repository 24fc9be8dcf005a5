/*
 * Lays out, paints and handles the mouse for a scrolling list of sections, all on one viewport
 * with no child widget per row. relayout() turns sections_ into content coordinates in layout_;
 * the rect functions subtract the scroll offset from these, and both painting and hit testing go
 * through them, so what is drawn and what reacts stay together. sections_ and layout_ are indexed
 * side by side, so a change to the number or height of rows must be followed by relayout(). A
 * press, its moves and its release work through pressed_, dragging_, selected_ and confirm_, and
 * tap() decides which signal a completed click sends.
 */
#include "toolkit/controls/GroupedTable.h"

#include "toolkit/appearance/FunctionAppearance.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr int kSwitchW = 51;
constexpr int kSwitchH = 31;
constexpr int kEditShift = 38;    // content moves right by this in editing mode
constexpr int kDeleteW = 82;
constexpr int kGripW = 38;
// Horizontal plus vertical travel allowed in a click: 2 right and 2 down still counts, 3 right and
// 2 down does not.
constexpr int kDragSlop = 4;

// Shared by footerHeight() and paintEvent(): the footer must be measured and drawn in the same
// font, or the space reserved for its wrapped lines would not match them.
QFont footerFont()
{
    return FunctionAppearance::defaultFontWithSize(13);
}

// The largest point size, down to 60 % of the font's, at which text fits width.
QFont fitted(QFont font, const QString& text, int width)
{
    // pixelSize() is -1 for a font set in points, so the point size is the start then. The result
    // is set in pixels either way.
    const double base = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    // From a base of 15 the steps of 0.5 end at 9. If even that is too wide, the font comes back
    // at the last size tried, so the caller must still cope with text that does not fit.
    for (double size = base; size >= base * 0.6; size -= 0.5) {
        font.setPixelSize(qRound(size));
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            break;
    }
    return font;
}

} // namespace

GroupedTable::GroupedTable(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(false);
    // A wheel notch (three steps) moves about a row, as desktop lists do.
    verticalScrollBar()->setSingleStep(20);
    // The member initialiser only stores the default colour; this call carries it into the
    // palettes and fill flags.
    setBackgroundColor(background_);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

// Gives 0 for a section out of range, so the test "row < 0 or row >= rowCount(section)" used by
// the other methods rejects a bad section and a bad row at once, before either list is indexed.
int GroupedTable::rowCount(int section) const
{
    return section >= 0 && section < sections_.size() ? int(sections_[section].rows.size()) : 0;
}

TableRow GroupedTable::row(const TableIndex& index) const
{
    if (index.row < 0 || index.row >= rowCount(index.section))
        return TableRow{};
    return sections_[index.section].rows[index.row];
}

void GroupedTable::setSections(const QList<TableSection>& sections)
{
    sections_ = sections;
    // The highlight stays if its position still exists in the new rows. A pending Delete button or
    // drag is dropped regardless, since it was meant for a row of the old list.
    if (selected_.row >= rowCount(selected_.section))
        selected_ = {};
    confirm_ = {};
    dragging_ = {};
    relayout();
}

void GroupedTable::setRow(const TableIndex& index, const TableRow& row)
{
    if (index.row < 0 || index.row >= rowCount(index.section))
        return;
    sections_[index.section].rows[index.row] = row;
    // The new row may have another height, which moves everything below it.
    relayout();
}

void GroupedTable::removeRow(const TableIndex& index)
{
    if (index.row < 0 || index.row >= rowCount(index.section))
        return;
    sections_[index.section].rows.removeAt(index.row);
    // Later rows move up by one, so a stored index could now mean a different row: after row 1 is
    // removed, the old row 2 answers to index 1.
    confirm_ = {};
    selected_ = {};
    relayout();
}

// to.row is the position the row has afterwards: moving 0 to 2 in A, B, C gives B, C, A. Equal
// positions succeed without a change. It emits nothing; rowMoved() comes from mouseReleaseEvent(),
// so an owner calling this gets no echo.
bool GroupedTable::moveRow(const TableIndex& from, const TableIndex& to)
{
    if (from.section != to.section || from.row < 0 || from.row >= rowCount(from.section) || to.row < 0
        || to.row >= rowCount(to.section))
        return false;
    if (from.row != to.row)
        sections_[from.section].rows.move(from.row, to.row);
    relayout();
    return true;
}

// Needs no relayout(), because row heights and tops are the same in both modes and only the inside
// of the rows differs. A pending Delete button or drag ends here, as both belong to editing mode.
void GroupedTable::setEditing(bool editing)
{
    editing_ = editing;
    confirm_ = {};
    dragging_ = {};
    viewport()->update();
}

void GroupedTable::setScrollEnabled(bool enabled)
{
    scrollEnabled_ = enabled;
    setVerticalScrollBarPolicy(enabled ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (!enabled)
        verticalScrollBar()->setValue(0);
}

// Only alpha 0 counts as clear; a partly transparent colour still switches the automatic fill on.
// The viewport is a widget of its own on top of the scroll area, so both need the palette and the
// flag.
void GroupedTable::setBackgroundColor(const QColor& color)
{
    background_ = color;
    const bool clear = color.alpha() == 0;
    setAttribute(Qt::WA_TranslucentBackground, clear);
    viewport()->setAutoFillBackground(!clear);
    setAutoFillBackground(!clear);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, color);
    pal.setColor(QPalette::Base, color);
    viewport()->setPalette(pal);
    setPalette(pal);
    viewport()->update();
}

// The height depends on the viewport width through word wrapping, which is why a resize has to run
// relayout(). The section must be a valid index. The lower bound of 1 keeps the wrapping width
// positive while the viewport is narrower than its margins.
int GroupedTable::footerHeight(int section) const
{
    const QString& text = sections_[section].footer;
    if (text.isEmpty())
        return kFooterSpace;
    const QRect r = QFontMetrics(footerFont())
                        .boundingRect(QRect(0, 0, qMax(1, viewport()->width() - 2 * kSideMargin), 10000),
                                      Qt::TextWordWrap, text);
    // 7 pixels above the text, where paintEvent() starts drawing it, and 7 below.
    return r.height() + 14;
}

// Stacks the sections from the top. With a first section without header or footer text and two
// rows of 44, the rows start at 35 and 79, the footer at 123, and the section ends at 141; a
// second one without header text then has its rows from 158.
void GroupedTable::relayout()
{
    Layout l;
    int y = 0;
    for (int s = 0; s < sections_.size(); ++s) {
        const bool text = !sections_[s].header.isEmpty();
        y += text ? kHeaderTextSpace : (s == 0 ? kFirstHeaderSpace : kHeaderSpace);
        l.headerTop.append(y);
        QList<int> tops;
        for (const TableRow& r : sections_[s].rows) {
            tops.append(y);
            y += r.height;
        }
        l.rowTop.append(tops);
        l.footerTop.append(y);
        y += footerHeight(s);
    }
    l.height = y;
    // Stored before the scroll bar is touched: a new range can show or hide the bar, which resizes
    // the viewport and leads back here through resizeEvent().
    layout_ = l;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, scrollEnabled_ ? qMax(0, l.height - viewport()->height()) : 0);
    viewport()->update();
}

int GroupedTable::contentHeight() const
{
    return layout_.height;
}

int GroupedTable::offsetY() const
{
    return verticalScrollBar()->value();
}

// Every other rect function starts from this one and returns an empty rectangle when this is null,
// so an invalid index passes through them without harm and contains no point.
QRect GroupedTable::rowRect(const TableIndex& index) const
{
    if (index.row < 0 || index.row >= rowCount(index.section) || index.section >= layout_.rowTop.size())
        return {};
    return QRect(0, layout_.rowTop[index.section][index.row] - offsetY(), viewport()->width(),
                 sections_[index.section].rows[index.row].height);
}

QRect GroupedTable::switchRect(const TableIndex& index) const
{
    const QRect r = rowRect(index);
    if (r.isNull() || row(index).accessory != TableRow::Accessory::Switch || editing_)
        return {};
    // QRect::right() is the last pixel inside, hence the + 1. In a viewport 320 wide, right() is
    // 319 and the switch covers 254 to 304, leaving 15 pixels free.
    return QRect(r.right() - kSideMargin - kSwitchW + 1, r.center().y() - kSwitchH / 2, kSwitchW, kSwitchH);
}

QRect GroupedTable::accessoryButtonRect(const TableIndex& index) const
{
    const QRect r = rowRect(index);
    const TableRow tr = row(index);
    if (r.isNull() || tr.accessory != TableRow::Accessory::Button || (editing_ && !tr.accessoryWhileEditing))
        return {};
    const QFontMetrics fm(FunctionAppearance::defaultFontWithSize(15));
    const int w = tr.buttonWidth > 0 ? tr.buttonWidth : fm.horizontalAdvance(tr.buttonTitle) + 20;
    // For a movable row in editing mode the button ends right where the grip begins: at a width of
    // 320 its last pixel is 281 and the grip starts at 282.
    const int right = editing_ && tr.movable ? r.right() - kGripW : r.right() - kSideMargin;
    return QRect(right - w + 1, r.center().y() - 15, w, 30);
}

QRect GroupedTable::deleteControlRect(const TableIndex& index) const
{
    const QRect r = rowRect(index);
    if (r.isNull() || !editing_ || !row(index).deletable)
        return {};
    // Taller and wider than the drawn circle, so a tap beside the minus counts too: it takes in x
    // from 8 to 45 over the full row height, while the circle spans 15 to 37.
    return QRect(r.left() + 8, r.top(), kEditShift, r.height());
}

QRect GroupedTable::deleteButtonRect(const TableIndex& index) const
{
    const QRect r = rowRect(index);
    if (r.isNull() || index != confirm_)
        return {};
    return QRect(r.right() - kDeleteW + 1, r.top(), kDeleteW, r.height());
}

QRect GroupedTable::moveGripRect(const TableIndex& index) const
{
    const QRect r = rowRect(index);
    if (r.isNull() || !editing_ || !row(index).movable)
        return {};
    return QRect(r.right() - kGripW + 1, r.top(), kGripW, r.height());
}

// Looks at y only, so any x within a row hits it. Header and footer gaps give an invalid index.
// The lower edge is exclusive: with rows of 44 at 35 and 79, y = 78 is row 0 and y = 79 is row 1.
TableIndex GroupedTable::indexAt(const QPoint& p) const
{
    const int y = p.y() + offsetY();
    for (int s = 0; s < layout_.rowTop.size(); ++s) {
        const QList<int>& tops = layout_.rowTop[s];
        for (int r = 0; r < tops.size(); ++r) {
            if (y >= tops[r] && y < tops[r] + sections_[s].rows[r].height)
                return {s, r};
        }
    }
    return {};
}

void GroupedTable::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void GroupedTable::wheelEvent(QWheelEvent* event)
{
    // When scrolling is off, the ignored event goes on to the parent, so a surrounding scroll area
    // can use it.
    if (scrollEnabled_)
        QAbstractScrollArea::wheelEvent(event);
    else
        event->ignore();
}

void GroupedTable::mousePressEvent(QMouseEvent* event)
{
    pressPos_ = event->position().toPoint();
    // Kept until the release, which counts as a tap only if it ends on this same row.
    pressed_ = indexAt(pressPos_);
    // While a row shows its Delete button, a press is that button's or a
    // cancel of it, never the start of a move (the button covers the grip).
    if (pressed_.isValid() && !confirm_.isValid() && moveGripRect(pressed_).contains(pressPos_)) {
        dragging_ = pressed_;
        dragY_ = pressPos_.y();
    } else if (pressed_.isValid() && row(pressed_).selectable && !editing_) {
        selected_ = pressed_;
    }
    viewport()->update();
}

void GroupedTable::mouseMoveEvent(QMouseEvent* event)
{
    // A drag has no slop and follows from the first move. Otherwise, too much travel gives up the
    // press and its highlight, and the release then finds no pressed row.
    if (dragging_.isValid()) {
        dragY_ = event->position().toPoint().y();
        viewport()->update();
    } else if (pressed_.isValid() && (event->position().toPoint() - pressPos_).manhattanLength() > kDragSlop) {
        if (selected_ == pressed_)
            selected_ = {};
        pressed_ = {};
        viewport()->update();
    }
}

// The target is the last row whose top lies at or above the dragged row's middle. With rows of 44
// at 35, 79 and 123, dragging row 0 down by 30 puts its middle at 35 + 30 + 22 = 87, so the target
// is 1; by 20 it is 77 and the row stays. Beyond either end the result is the first or last row.
TableIndex GroupedTable::dropTarget() const
{
    if (!dragging_.isValid())
        return {};
    const int s = dragging_.section;
    const int y = layout_.rowTop[s][dragging_.row] + (dragY_ - pressPos_.y())
                  + sections_[s].rows[dragging_.row].height / 2;
    int target = 0;
    const QList<int>& tops = layout_.rowTop[s];
    for (int r = 0; r < tops.size(); ++r) {
        if (y >= tops[r])
            target = r;
    }
    return {s, target};
}

void GroupedTable::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (dragging_.isValid()) {
        dragY_ = pos.y();
        const TableIndex from = dragging_;
        // dropTarget() reads dragging_ and dragY_, so it must run before dragging_ is cleared.
        const TableIndex to = dropTarget();
        dragging_ = {};
        pressed_ = {};
        if (to.isValid() && to != from && moveRow(from, to))
            emit rowMoved(from, to);
        viewport()->update();
        return;
    }
    const TableIndex index = pressed_;
    pressed_ = {};
    if (!index.isValid() || indexAt(pos) != index) {
        if (selected_ == index)
            selected_ = {};
        // A click in a gap between rows, or a press that was given up by moving, also takes the
        // Delete button away.
        if (confirm_.isValid() && !index.isValid()) {
            confirm_ = {};
        }
        viewport()->update();
        return;
    }
    tap(index, pos);
}

// Decides what a completed click means, in order of precedence: a showing Delete button, then the
// editing controls, then the switch or button, then the row itself. State is updated before each
// signal, because a handler may change the rows.
void GroupedTable::tap(const TableIndex& index, const QPoint& pos)
{
    QPointer<GroupedTable> self(this);
    // While a Delete button shows, a click on whichever row is used up by it: on the button it
    // requests the deletion, elsewhere it only cancels. The index is copied first, since confirm_
    // is cleared before the signal goes out.
    if (confirm_.isValid()) {
        const bool onDelete = deleteButtonRect(confirm_).contains(pos);
        const TableIndex c = confirm_;
        confirm_ = {};
        viewport()->update();
        if (onDelete)
            emit deleteRequested(c);
        return;
    }
    if (editing_) {
        if (deleteControlRect(index).contains(pos)) {
            confirm_ = index;
            viewport()->update();
        } else if (accessoryButtonRect(index).contains(pos)) {
            emit accessoryButtonTapped(index);
        }
        return;
    }
    const TableRow r = row(index);
    // The sensitive area is 6 pixels larger on each side than the switch, 63 x 43 instead of 51 x
    // 31.
    if (r.accessory == TableRow::Accessory::Switch && switchRect(index).adjusted(-6, -6, 6, 6).contains(pos)) {
        if (!r.accessoryEnabled)
            return;
        // r is a copy taken before the flip, so !r.switchOn is the new state both here and in the
        // signal below.
        sections_[index.section].rows[index.row].switchOn = !r.switchOn;
        selected_ = {};
        viewport()->update();
        emit switchToggled(index, !r.switchOn);
        return;
    }
    if (r.accessory == TableRow::Accessory::Button && accessoryButtonRect(index).contains(pos)) {
        selected_ = {};
        viewport()->update();
        emit accessoryButtonTapped(index);
        return;
    }
    if (!r.selectable) {
        selected_ = {};
        viewport()->update();
        return;
    }
    selected_ = index;
    viewport()->update();
    // With the default delay, a tap at 0 ms and another at 60 ms leave serials 1 and 2. The first
    // timer fires at 100 ms, sees 2 and does nothing; the second clears the highlight at 160 ms.
    // As the timer is bound to this, it does not fire once the table is gone.
    const quint64 serial = ++tapSerial_;
    // The highlight goes 0.1 s after the tap, unless a later tap took over.
    QTimer::singleShot(deselectMs_, this, [this, serial] {
        if (serial == tapSerial_) {
            selected_ = {};
            viewport()->update();
        }
    });
    emit rowTapped(index);
    // The handler may have deleted the table, in which case self is null and no member may be
    // touched.
    if (self)
        viewport()->update();
}

void GroupedTable::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    if (background_.alpha() > 0)
        p.fillRect(viewport()->rect(), background_);
    const int w = viewport()->width();
    const int oy = offsetY();
    const QFont hf = FunctionAppearance::defaultFontWithSize(13);
    for (int s = 0; s < sections_.size(); ++s) {
        const TableSection& sec = sections_[s];
        const int top = layout_.headerTop[s] - oy;
        if (!sec.header.isEmpty()) {
            p.setFont(hf);
            p.setPen(QColor(109, 109, 114));
            p.drawText(QRect(kSideMargin, top - 28, w - 2 * kSideMargin, 22), Qt::AlignLeft | Qt::AlignBottom,
                       sec.header.toUpper());
        }
        const int bottom = layout_.footerTop[s] - oy;
        // A section without rows has equal top and bottom and gets no block. While a row is
        // dragged, the white of this block shows in the place it left.
        if (bottom > top) {
            p.fillRect(QRect(0, top, w, bottom - top), Qt::white);
            p.setPen(QColor(200, 199, 204));
            p.drawLine(QPointF(0, top + 0.5), QPointF(w, top + 0.5));
            p.drawLine(QPointF(0, bottom - 0.5), QPointF(w, bottom - 0.5));
        }
        for (int r = 0; r < sec.rows.size(); ++r) {
            const TableIndex idx{s, r};
            if (idx == dragging_)
                continue;
            paintRow(p, idx, rowRect(idx), false);
        }
        if (!sec.footer.isEmpty()) {
            p.setFont(footerFont());
            p.setPen(QColor(109, 109, 114));
            p.drawText(QRect(kSideMargin, bottom + 7, w - 2 * kSideMargin, footerHeight(s) - 7),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, sec.footer);
        }
    }
    // Painted after all sections so that the dragged row lies over its neighbours. Its shadow is
    // the same rectangle 3 pixels lower, of which the row itself then covers all but the lower
    // edge.
    if (dragging_.isValid()) {
        QRect r = rowRect(dragging_);
        r.translate(0, dragY_ - pressPos_.y());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 30));
        p.drawRect(r.translated(0, 3));
        paintRow(p, dragging_, r, true);
    }
}

void GroupedTable::paintRow(QPainter& p, const TableIndex& index, const QRect& rect, bool floating)
{
    const TableRow& r = sections_[index.section].rows[index.row];
    p.save();
    p.fillRect(rect, index == selected_ && !floating ? QColor(217, 217, 217) : QColor(Qt::white));
    // Separator under every row but the section's last (that one has the section's line).
    if (index.row + 1 < sections_[index.section].rows.size() && !floating) {
        p.setPen(QColor(200, 199, 204));
        // rect.bottom() is the row's own last pixel line, so the next row's background fill does
        // not cover the separator.
        p.drawLine(QPointF(kSideMargin, rect.bottom() + 0.5), QPointF(rect.right() + 1, rect.bottom() + 0.5));
    }
    // x and right close in on the space left for text: each control drawn below takes its part
    // from one side, and the title and detail share what remains.
    int x = rect.left() + kSideMargin;
    int right = rect.right() - kSideMargin;
    if (editing_ && r.deletable) {
        const QRectF c(rect.left() + 15, rect.center().y() - 10.5, 22, 22);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 59, 48));
        p.drawEllipse(c);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(c.left() + 5, c.center().y() - 1, 12, 2));
        // Content moves by 30, from 15 to 45, which clears the circle ending at 37.
        x += kEditShift - 8;
    }
    if (editing_ && r.movable) {
        p.setPen(QPen(QColor(170, 170, 170), 1.5));
        const int gx = rect.right() - kGripW + 10;
        for (int i = -1; i <= 1; ++i)
            p.drawLine(QPointF(gx, rect.center().y() + i * 5), QPointF(gx + 18, rect.center().y() + i * 5));
        right = rect.right() - kGripW;
    }
    const int contentLeft = x - kSideMargin;
    if (!r.picture.isNull() && !r.paintContent) {
        // Larger pictures shrink to the 29 x 29 box in proportion; smaller ones keep their size,
        // so 20 x 10 is drawn as 20 x 10. The text still moves by the full box plus 15, which
        // keeps titles aligned between rows.
        const QSize sz = r.picture.size().scaled(QSize(kPictureSize, kPictureSize), Qt::KeepAspectRatio)
                             .boundedTo(r.picture.size());
        p.drawImage(QRect(QPoint(x, rect.center().y() - sz.height() / 2), sz), r.picture);
        x += kPictureSize + 15;
    }
    // Accessory (hidden while editing, but for a button that asks to stay).
    if (!editing_ || (r.accessory == TableRow::Accessory::Button && r.accessoryWhileEditing)) {
        switch (r.accessory) {
        case TableRow::Accessory::Disclosure: {
            p.setPen(QPen(QColor(199, 199, 204), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF c(right - 3, rect.center().y());
            p.drawPolyline(QPolygonF{c + QPointF(-5, -6.5), c, c + QPointF(-5, 6.5)});
            right -= 20;
            break;
        }
        case TableRow::Accessory::Check: {
            p.setPen(QPen(tint_, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            const QPointF c(right - 8, rect.center().y());
            p.drawPolyline(QPolygonF{c + QPointF(-7, 0), c + QPointF(-2, 5), c + QPointF(7, -6)});
            right -= 26;
            break;
        }
        case TableRow::Accessory::Switch: {
            const QRectF s = switchRect(index).translated(0, rect.top() - rowRect(index).top());
            p.save();
            if (!r.accessoryEnabled)
                p.setOpacity(112.0 / 255.0);
            p.setPen(r.switchOn ? Qt::NoPen : QPen(QColor(229, 229, 234), 1.5));
            p.setBrush(r.switchOn ? QColor(76, 217, 100) : QColor(Qt::white));
            p.drawRoundedRect(s, s.height() / 2, s.height() / 2);
            // For a switch 51 x 31 the knob is 28 across: it starts 1.5 from the left when off and
            // 21.5 when on, ending 1.5 before the right edge.
            const QRectF knob = r.switchOn ? QRectF(s.right() - s.height() + 1.5, s.top() + 1.5, s.height() - 3, s.height() - 3)
                                           : QRectF(s.left() + 1.5, s.top() + 1.5, s.height() - 3, s.height() - 3);
            p.setPen(QPen(QColor(0, 0, 0, 40), 0.8));
            p.setBrush(Qt::white);
            p.drawEllipse(knob);
            p.restore();
            right = int(s.left()) - 10;
            break;
        }
        case TableRow::Accessory::Button: {
            // The rect functions give the resting place of the row. The shift is zero except for a
            // dragged row, whose button must travel with it.
            const QRectF b = accessoryButtonRect(index).translated(0, rect.top() - rowRect(index).top());
            p.setPen(QPen(tint_, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(b.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            p.setFont(fitted(FunctionAppearance::defaultFontWithSize(15), r.buttonTitle, int(b.width()) - 6));
            p.drawText(b, Qt::AlignCenter, r.buttonTitle);
            right = int(b.left()) - 10;
            break;
        }
        case TableRow::Accessory::None: break;
        }
    }
    // The confirming Delete button lies over whatever the row draws.
    const auto paintDeleteButton = [&] {
        if (index != confirm_)
            return;
        const QRect b = deleteButtonRect(index).translated(0, rect.top() - rowRect(index).top());
        p.fillRect(b, QColor(255, 59, 48));
        p.setPen(Qt::white);
        p.setFont(FunctionAppearance::defaultFontWithSize(16));
        p.drawText(b, Qt::AlignCenter, r.deleteTitle.isEmpty() ? tr("Delete") : r.deleteTitle);
    };
    if (r.paintContent) {
        // The inner save and restore keep pens, clipping or transforms set by the callback from
        // affecting the Delete button.
        p.save();
        r.paintContent(p, QRect(contentLeft, rect.top(), qMax(0, right - contentLeft), rect.height()));
        p.restore();
        paintDeleteButton();
        p.restore();
        return;
    }
    const QFont tf = r.titleFont.value_or(FunctionAppearance::defaultFontWithSize(16));
    const QColor tc = r.titleColor.value_or(QColor(0, 0, 0));
    const QColor dc = r.detailColor.value_or(QColor(142, 142, 147));
    const int textW = qMax(0, right - x);
    if (r.style == TableRow::Style::Subtitle) {
        const QFont df = r.detailFont.value_or(FunctionAppearance::defaultFontWithSize(12));
        const QFontMetrics tm(tf);
        const QFontMetrics dm(df);
        const int detailH = r.detail.isEmpty() ? 0 : qMin(r.detailLines, 8) * dm.lineSpacing();
        // The title and detail are centred as one block: a title 20 high with two detail lines of
        // 15 makes 20 + 2 + 30 = 52. The unshrunk title font is measured, so shrinking a title
        // does not move the detail.
        const int blockH = tm.height() + (detailH ? 2 + detailH : 0);
        int y = rect.center().y() - blockH / 2;
        QFont f = r.shrinkTitleToFit ? fitted(tf, r.title, textW) : tf;
        p.setFont(f);
        p.setPen(tc);
        p.drawText(QRect(x, y, textW, tm.height()), int(r.titleAlignment | Qt::AlignVCenter), r.title);
        if (detailH) {
            p.setFont(df);
            p.setPen(dc);
            p.drawText(QRect(x, y + tm.height() + 2, textW, detailH), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       r.detail);
        }
    } else {
        const QFont df = r.detailFont.value_or(FunctionAppearance::defaultFontWithSize(15));
        // The detail may take at most half the width, so a long one cannot push the title out.
        // With 290 pixels and a detail 200 wide, it gets min(202, 145) = 145 and the title 290 -
        // 145 - 8 = 137; the rest is elided.
        int detailW = r.detail.isEmpty() ? 0 : qMin(QFontMetrics(df).horizontalAdvance(r.detail) + 2, textW / 2);
        const int titleW = qMax(0, textW - detailW - (detailW ? 8 : 0));
        QFont f = r.shrinkTitleToFit ? fitted(tf, r.title, titleW) : tf;
        p.setFont(f);
        p.setPen(tc);
        // A centred title uses the whole text width, so it sits in the middle of that area and not
        // of the part left of the detail.
        const QRect titleRect(x, rect.top(), r.titleAlignment & Qt::AlignHCenter ? textW : titleW, rect.height());
        p.drawText(titleRect, int(r.titleAlignment | Qt::AlignVCenter),
                   QFontMetrics(f).elidedText(r.title, Qt::ElideRight, titleRect.width()));
        if (detailW) {
            p.setFont(df);
            p.setPen(dc);
            p.drawText(QRect(right - detailW, rect.top(), detailW, rect.height()), Qt::AlignRight | Qt::AlignVCenter,
                       QFontMetrics(df).elidedText(r.detail, Qt::ElideRight, detailW));
        }
    }
    paintDeleteButton();
    p.restore();
}
