/*
 * Paints the rows and section headers of the list straight onto a painter and maps clicks back to
 * parts of a row. The view mode selects the row class, and the same modes run through the height,
 * paint and hit functions, so a change to one of them has to be carried to the others. Outside the
 * tile modes paintRow takes its layouts from states_, while hitTest computes them anew. Titles,
 * locations and section data come from ctx_.
 */
#include "list/view/DrawnRowPainter.h"

#include "list/rows/DetailRow.h"
#include "list/rows/DiaryRow.h"
#include "list/rows/ListRow.h"
#include "list/rows/RowText.h"
#include "list/rows/TileRow.h"
#include "list/rows/TodoRow.h"
#include "platform/core/Strings.h"
#include "toolkit/Function.h"
#include "toolkit/controls/SectionHeaderView.h"

#include <QPainter>

#include <array>

namespace {

bool folderLine(int folderIdx) { return folderIdx == 0 || folderIdx == -2; }

const QColor kSeparator(224, 224, 224);

} // namespace

// Gives a title only while folder 0 or -2 is open. Events and reminders take it from their
// calendar, looked up by extratext3; other kinds take it from their folder, with folder 0 named
// from two localized strings.
QString DrawnRowPainter::folderTitleFor(const Data_Note& n) const
{
    if (!folderLine(ctx_.folderIdx))
        return {};
    if (n.notetype() == Rows::Event || n.notetype() == Rows::Reminder)
        return ctx_.calendarTitles.value(n.extratext3());
    if (n.folderidx() != 0)
        return ctx_.folderTitles.value(n.folderidx());
    const QString a = LocalizedString(QStringLiteral("05_06"));
    const QString b = LocalizedString(QStringLiteral("05_07"));
    return b.isEmpty() ? a : a + QLatin1Char(' ') + b;
}

// Only the first item can affect the height, as a row outside the tile modes shows just that one.
// An empty list gives the same constants as estimatedRowHeight.
int DrawnRowPainter::rowHeight(const QList<const Data_Note*>& items, int viewMode) const
{
    switch (viewMode) {
    case 0:
    case 5: return TileRow::kRowHeight;
    case 3: return 90;
    case 4: return items.isEmpty() ? 76 : DetailRow::height(*items.first());
    case 2: return items.isEmpty() ? 50 : TodoRow::height(*items.first(), ctx_.editing, folderLine(ctx_.folderIdx));
    default: return 55;
    }
}

int DrawnRowPainter::estimatedRowHeight(int viewMode) const
{
    switch (viewMode) {
    case 0:
    case 5: return TileRow::kRowHeight;
    case 3: return 90;
    case 4: return 76;
    case 2: return 50;
    default: return 55;
    }
}

int DrawnRowPainter::sectionHeaderHeight(int) const { return 24; }

bool DrawnRowPainter::isTodayHeader(int viewMode, int section) const
{
    return viewMode == 2 && ctx_.folderIdx != -2 && ctx_.sectionTypes.value(section, -1) == 2;
}

int DrawnRowPainter::sectionHeaderHeight(int viewMode, int section) const
{
    if (isTodayHeader(viewMode, section) && !ctx_.calendarDayChosen)
        return 34;
    return 24;
}

void DrawnRowPainter::paintSectionHeader(QPainter& p, const QRect& r, const QString& title, int count,
                                         int viewMode) const
{
    paintSectionHeader(p, r, -1, title, count, viewMode);
}

void DrawnRowPainter::paintSectionHeader(QPainter& p, const QRect& r, int section, const QString& title, int count,
                                         int viewMode) const
{
    const Function& f = *gFunction;
    p.save();
    p.translate(r.topLeft());
    const bool today = isTodayHeader(viewMode, section);
    // Only the list and detail modes of folder 0 hand a section number to the header; others pass
    // -1.
    const int extra = (viewMode == 1 || viewMode == 4) && ctx_.folderIdx == 0 ? ctx_.sectionInts.value(section, -1) : -1;
    {
        // A temporary widget does the drawing. For the today header its title is blank, as word,
        // day and weekday are painted over it below, while the count stays.
        const SectionHeaderView view(viewMode, today ? QString() : title, QString::number(count), extra,
                                     QRect(0, 0, r.width(), r.height()));
        // DrawChildren alone leaves out the window background, so what is already painted
        // underneath is not filled over by it.
        const_cast<SectionHeaderView&>(view).render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    if (today) {
        const QString word = LocalizedString(QStringLiteral("22_08")).toUpper();
        const QFont f12 = FunctionAppearance::defaultFontWithSize(12);
        const QFont f26 = FunctionAppearance::defaultFontWithSize(26);
        const double wordW = RowText::width(f12, word);
        // todayDay() wins unless it is 0; then the day comes from theDate.
        const QString day = QString::number(f.todayDay() ? f.todayDay() : f.getDayInt(ctx_.theDate));
        const double dayW = RowText::width(f26, day);
        const QColor grey(130, 130, 130);
        p.setFont(f12);
        p.setPen(grey);
        p.drawText(QRectF(10, 4, r.width() - 20, 26), Qt::AlignLeft | Qt::AlignVCenter, word);
        p.setFont(f26);
        p.setPen(QColor(72, 106, 159));
        p.drawText(QRectF(wordW + 16, 1, 80, 30), Qt::AlignLeft | Qt::AlignVCenter, day);
        p.setFont(f12);
        p.setPen(grey);
        const double now = ctx_.theDate;
        // Positions chain on the measured widths: with wordW 40 and dayW 30 the day starts at 56,
        // six after the word, and the weekday at 90, four after the day.
        p.drawText(QRectF(wordW + dayW + 20, 4, r.width() - wordW - dayW - 18, 26), Qt::AlignLeft | Qt::AlignVCenter,
                   f.getWeekDayName(f.getWeekDay(now)));
    }
    p.restore();
}

void DrawnRowPainter::paintRow(QPainter& p, const QRect& r, const QList<const Data_Note*>& items,
                               const RowPaintState& st) const
{
    if (items.isEmpty() || !gFunction)
        return;
    const Function& f = *gFunction;
    const Rows::Look look{st.selected, st.editing, st.flash};
    const Data_Note& n = *items.first();
    int inset = -1;
    switch (st.viewMode) {
    case 0:
    case 5: {
        std::array<const Data_Note*, 3> three{};
        // Unfilled places stay null, so two items leave the third pointer null for TileRow::paint.
        for (int i = 0; i < std::min<qsizetype>(3, items.size()); ++i)
            three[size_t(i)] = items[i];
        TileRow::paint(p, r, three, st.viewMode == 5, st.selectedSub, st.editing);
        return;
    }
    case 2: {
        TodoRow::Input in;
        in.editing = st.editing;
        in.theDate = ctx_.theDate;
        in.folderTitle = folderTitleFor(n);
        in.location = ctx_.locations.value(n.extratext3());
        in.locationProximity = ctx_.locationProximity.value(n.extratext3());
        TodoRow::paint(p, r, n, states_.todo(n, in, f), look);
        inset = 10;
        break;
    }
    case 3: {
        const DetailRow::State& s = states_.diary(n, st.editing, f);
        // byMonth sets the flag where a new day starts, and the row state can still suppress the
        // date.
        DiaryRow::paint(p, r, n, s, n.isShowDate() && !s.clearShowDate, look);
        inset = 0;
        break;
    }
    case 4:
        DetailRow::paint(p, r, n, states_.detail(n, st.editing, f), look);
        inset = 0;
        break;
    default:
        ListRow::paint(p, r, n, states_.list(n, st.editing, ctx_.listorder, f), look);
        inset = 36;
        break;
    }
    if (st.separators && inset >= 0) {
        p.setPen(QPen(kSeparator, 1));
        // bottom() is the last pixel row and right() the last column, so a row of height 55 at top
        // 0 gets its line at 54.5, the centre of that last row, running to the full right edge.
        p.drawLine(QPointF(r.left() + inset, r.bottom() + 0.5), QPointF(r.right() + 1, r.bottom() + 0.5));
    }
}

RowHit DrawnRowPainter::hitTest(const QList<const Data_Note*>& items, QPointF local, QSize size,
                                const RowPaintState& st) const
{
    RowHit out;
    if (items.isEmpty() || !gFunction)
        return out;
    const Function& f = *gFunction;
    const Data_Note& n = *items.first();
    int code = 0;
    switch (st.viewMode) {
    case 2: {
        TodoRow::Input in;
        in.editing = st.editing;
        in.theDate = ctx_.theDate;
        code = TodoRow::hit(n, TodoRow::compute(n, in, f), local, size.width(), st.editing);
        break;
    }
    case 3: code = DiaryRow::hit(n, DiaryRow::compute(n, st.editing, f), local, st.editing); break;
    case 4: code = DetailRow::hit(n, DetailRow::compute(n, st.editing, f), local, st.editing); break;
    case 0:
    // Tile rows leave here with the default result, before a code is mapped.
    case 5: return out;
    default:
        code = ListRow::hit(ListRow::compute(n, st.editing, ctx_.listorder, f), local, size.height(), st.editing);
        break;
    }
    // Any code besides 1, 2 and 3, including 0, counts as a hit on the row itself.
    out.kind = code == 1 ? RowHit::Check : code == 2 ? RowHit::Select : code == 3 ? RowHit::Badge : RowHit::Row;
    return out;
}
