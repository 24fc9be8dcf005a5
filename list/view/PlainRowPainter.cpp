/*
 * Draws notes with plain fills, lines and text, needing no artwork. Modes 0 and 5 get three
 * columns of tiles, the others one line per note with a kind mark, a title and a date. The two
 * helpers at the top supply the mark and the date of such a line, and all state comes in through
 * the arguments.
 */
#include "list/view/ListRowPainter.h"

#include "toolkit/Function.h"

#include <QPainter>

namespace {

QString kindMark(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("\u2610");
    case 2: return QStringLiteral("\u25A1");
    case 3: return QStringLiteral("\u2605");
    case 4: return QStringLiteral("\u270E");
    case 7: return QStringLiteral("\u25CB");
    default: return QStringLiteral("\u2022");
    }
}

QString dateText(const Data_Note& n)
{
    // Without the shared helper object there is no formatter, so the date stays blank.
    if (!gFunction)
        return {};
    const bool dueKind = n.notetype() == 1 || n.notetype() == 3 || n.notetype() == 7 || n.notetype() == 2;
    // Kinds 1, 2, 3 and 7 show their due date unless nodate is set; everything else falls back to
    // the creation date.
    const NoteDate d = dueKind && n.nodate() == 0 ? n.duedate() : n.createdate();
    return d ? gFunction->getShortDateStrForCell(d) : QString();
}

} // namespace

int PlainRowPainter::rowHeight(const QList<const Data_Note*>&, int viewMode) const
{
    // Must agree with the tile test in paintRow, or tiles would be drawn into a row of list
    // height.
    return viewMode == 0 || viewMode == 5 ? 120 : 44;
}

int PlainRowPainter::sectionHeaderHeight(int) const { return 24; }

void PlainRowPainter::paintSectionHeader(QPainter& p, const QRect& r, const QString& title, int count, int) const
{
    p.fillRect(r, QColor(244, 241, 236));
    p.setPen(QColor(120, 100, 80));
    QFont f = p.font();
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.drawText(r.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
    f.setBold(false);
    p.setFont(f);
    p.drawText(r.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignRight, QString::number(count));
    p.setPen(QColor(226, 226, 226));
    p.drawLine(r.bottomLeft(), r.bottomRight());
}

void PlainRowPainter::paintRow(QPainter& p, const QRect& r, const QList<const Data_Note*>& items,
                               const RowPaintState& state) const
{
    QFont f = p.font();
    f.setPixelSize(15);
    if (state.viewMode == 0 || state.viewMode == 5) {
        // Columns are always a third wide, even for a row with one item. At 320 pixels w is 106,
        // so the second tile starts at 112 and is 94 wide.
        const int w = r.width() / 3;
        for (int i = 0; i < items.size(); ++i) {
            const QRect tile(r.x() + i * w + 6, r.y() + 6, w - 12, r.height() - 12);
            p.fillRect(tile, state.selectedSub == i ? QColor(255, 236, 200) : QColor(250, 248, 242));
            p.setPen(QColor(210, 205, 195));
            // A one-pixel outline reaches one pixel beyond the rectangle's size, so it is shrunk
            // to stay on the fill.
            p.drawRect(tile.adjusted(0, 0, -1, -1));
            p.setPen(QColor(60, 60, 60));
            p.setFont(f);
            p.drawText(tile.adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       items[i]->title());
        }
        return;
    }
    if (items.isEmpty())
        return;
    const Data_Note& n = *items.first();
    if (state.selected)
        p.fillRect(r, QColor(255, 236, 200));
    // Only kinds 1 and 7 are struck out; a check on another kind does not show here.
    const bool done = (n.notetype() == 1 || n.notetype() == 7) && n.checked() == 1;
    p.setFont(f);
    p.setPen(n.getColor());
    p.drawText(QRect(r.x() + 10, r.y(), 22, r.height()), Qt::AlignCenter, kindMark(n.notetype()));
    f.setStrikeOut(done);
    p.setFont(f);
    p.setPen(done ? QColor(160, 160, 160) : QColor(40, 40, 40));
    const QString title = n.title().isEmpty() ? QStringLiteral("-") : n.title();
    // In a 320-pixel row the title takes 38 to 207 and the date starts at 209, so they do not
    // overlap.
    p.drawText(QRect(r.x() + 38, r.y(), r.width() - 150, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(title, Qt::ElideRight, r.width() - 150));
    QFont small = p.font();
    // The painter's font may still carry the title's strike-out, which must not reach the date.
    small.setStrikeOut(false);
    small.setPixelSize(12);
    p.setFont(small);
    p.setPen(QColor(140, 140, 140));
    QString right = dateText(n);
    if (state.viewMode == 3 && !n.isShowDate())
        right.clear();
    p.drawText(QRect(r.right() - 110, r.y(), 100, r.height()), Qt::AlignVCenter | Qt::AlignRight, right);
    if (state.separators) {
        p.setPen(QColor(226, 226, 226));
        p.drawLine(r.left() + 10, r.bottom(), r.right(), r.bottom());
    }
}
