/*
 * Turns one item into a fixed-layout row: compute works out pictures, flags and date text, hit
 * maps a point to a button, and paint draws. hit and paint share no rectangles, so the 30-point
 * shift in edit mode and the h by h button squares are written in both and must change together.
 * Both expect a State that compute made with the same editing flag. paint still reads the title,
 * html bits, priority and colour from the item itself, and needs gFunction to be set.
 */
#include "list/rows/ListRow.h"

#include "list/rows/RowText.h"
#include "platform/core/Strings.h"
#include "toolkit/Function.h"

#include <QPainter>

#include <cmath>

using namespace Rows;

namespace ListRow {

// Sets only what differs from State's defaults. Notes and diaries skip the due-date branch, so
// their dayCount stays 0; paint therefore checks the kind before it gives 0 a meaning.
State compute(const Data_Note& n, bool editing, int listorder, const FunctionDates& dates)
{
    State s;
    const int k = n.notetype();
    s.priorityIcon = priorityIconName(n.priority());
    if (k == Reminder) {
        s.checkNormal = QStringLiteral("list_reminder_normal.png");
        s.checkSelected = QStringLiteral("list_reminder_done.png");
    } else if (k == Todo) {
        s.checkNormal = QStringLiteral("list_todo_normal.png");
        s.checkSelected = QStringLiteral("list_todo_done.png");
    }
    s.showSelect = editing;
    s.selectOn = editing && n.isSelected();
    if (k != Note && k != Diary) {
        s.dayCount = dates.getDayFromDate(dueSeconds(n));
        if (k == Anniversary) {
            s.checkEnabled = false;
            s.checkNormal = QStringLiteral("list_aniv.png");
        }
        s.checkHidden = k == Event;
        const bool done = n.checked() != 0;
        s.checkOn = done;
        s.dateAlpha = done ? 0.5 : 1;
        if (n.nodate() == 1) {
            s.dateHidden = true;
        } else {
            const QString shortDate = dates.getShortDateStrForCell(n.duedate());
            // 0 and 1 can be red while the item is not done, 2 and 3 take fixed localized words,
            // and other counts show the date. An open to-do with dayCount 1 and extraint1 0 shows
            // its short date in red.
            switch (s.dayCount) {
            case 0:
                s.dateText = shortDate;
                s.dateRed = !done && k != Anniversary && k != Event;
                break;
            case 1:
                s.dateText = n.extraint1() != 0 ? LocalizedString(QStringLiteral("22_08")) : shortDate;
                s.dateRed = !done;
                break;
            case 2: s.dateText = LocalizedString(QStringLiteral("22_09")); break;
            case 3: s.dateText = LocalizedString(QStringLiteral("22_10")); break;
            default: s.dateText = shortDate; break;
            }
        }
    } else {
        s.checkEnabled = k == Note;
        s.checkNormal = k == Note ? QStringLiteral("list.png") : QStringLiteral("list_diary.png");
        s.dateText = dates.getShortDateStrForCell(listorder != 0 ? n.createdate() : n.regdate());
    }
    return s;
}

Hit hit(const State& s, QPointF local, double h, bool editing)
{
    // Select is tested first because the squares overlap in edit mode: with h 60 it covers x 0 to
    // 60 and the check square 30 to 90, so x 45 gives Select and x 70 gives Check.
    if (editing && QRectF(0, 0, h, h).contains(local) && s.showSelect)
        return Select;
    const QRectF check = editing ? QRectF(30, 0, h, h) : QRectF(0, 0, h, h);
    if (!s.checkHidden && s.checkEnabled && check.contains(local))
        return Check;
    return None;
}

void paint(QPainter& p, const QRectF& rect, const Data_Note& n, const State& s, const Look& look)
{
    const Function& f = *gFunction;
    const int k = n.notetype();
    const double w = rect.width();
    const double h = rect.height();
    const double e = look.editing ? 30 : 0;
    p.save();
    p.translate(rect.topLeft());
    p.fillRect(QRectF(0, 0, w, h), look.selected ? QColor(247, 247, 247) : Qt::white);
    const bool faded = ((k == Todo || k == Reminder) && (n.checked() != 0 || n.status() == -20)) ||
                       (k == Anniversary && s.dayCount == 0);
    const double a = faded ? 0.5 : 1;
    const double r = ((n.html() & 0x1) ? 22 : 0) + ((n.html() & 0x10) ? 15 : 0);
    // An undated item with priority 0 and status 0 gets 68 more points for its title. A 375-point
    // row outside edit mode gives 375 - 120 = 255, or 323 with the extra, and 37 less when both
    // html marks are drawn.
    const double extra = ((k == Todo || k == Reminder || k == Anniversary) && n.nodate() == 1 && n.priority() == 0 &&
                          n.status() == 0)
                             ? 68
                             : 0;
    const double W = extra + (w - 120 - e) - r;
    const QFont bold17 = FunctionAppearance::defaultBoldFontWithSize(17);
    // The marks and the strike line are placed from this width, so it has to use the same font, W
    // and wrap mode as the draw below.
    const double labelWidth = RowText::measure(bold17, n.title(), W, h, RowText::Wrap::None).width();
    RowText::draw(p, n.title(), QRectF(46 + e, 16, W, 40), bold17,
                  faded ? withAlpha(f.blackButtonTextColor, 0.5) : f.blackButtonTextColor, Qt::AlignLeft,
                  RowText::Wrap::None);
    if (n.html() != 0) {
        double x0 = std::floor(labelWidth + 6) + 46 + e;
        if (n.html() & 0x1) {
            drawMark(p, QStringLiteral("icon_s_img.png"), QPointF(x0, 18), a);
            x0 += 22;
        }
        if (n.html() & 0x10)
            drawMark(p, QStringLiteral("icon_s_map.png"), QPointF(x0, 18), a);
    }
    if (n.checked() == 1)
        drawStrike(p, QRectF(39 + e, 11, labelWidth + 14, 30), 46 + e, labelWidth);
    if (!s.priorityIcon.isEmpty()) {
        const bool dueKind = k == Todo || k == Reminder || k == Anniversary || k == Event;
        // The stars sit at y 31, leaving room for the date text, and move up to 22 when nodate is
        // set on a due item.
        drawPriority(p, n.priority(), QPointF(w - 56, n.nodate() != 0 && dueKind ? 22 : 31), a);
    }
    if (k == Event)
        drawDot(p, QRectF(18 + e, 19, 14, 14), n.getBGColor());
    // The date label: right-aligned, shrinking to fit 54 points.
    if (!s.dateHidden && !s.dateText.isEmpty()) {
        const QRectF dr(w - 64, n.priority() != 0 ? 5 : 10, 54, 30);
        QFont f12 = FunctionAppearance::defaultFontWithSize(12);
        const double need = RowText::width(f12, s.dateText);
        // Shrinks by the overflow, but not below 8: text 72 wide gives 12 * 54 / 72 = 9.
        if (need > dr.width())
            f12.setPixelSize(std::max(8, int(12 * dr.width() / need)));
        p.setFont(f12);
        p.setPen(withAlpha(s.dateRed ? f.redColor : f.lightGrayColor, s.dateAlpha));
        p.drawText(dr, Qt::AlignRight | Qt::AlignVCenter, s.dateText);
    }
    // A checked item without a selected picture, such as an anniversary, falls back to its normal
    // one.
    if (!s.checkHidden)
        drawCentered(p, s.checkOn && !s.checkSelected.isEmpty() ? s.checkSelected : s.checkNormal,
                     look.editing ? QRectF(30, 0, h, h) : QRectF(0, 0, h, h));
    if (s.showSelect)
        drawCentered(p, s.selectOn ? QStringLiteral("check_select.png") : QStringLiteral("check_select_none.png"),
                     QRectF(0, 0, h, h));
    drawFlash(p, QRectF(0, 0, w, h), look.flash);
    p.restore();
}

} // namespace ListRow
