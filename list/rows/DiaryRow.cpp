/*
 * Lays an item out as a diary line: a day column 80 wide at the left, the content right of it.
 * compute() fills the same State as the detail row, plus the day block, and paint() and hit() then
 * use it. The caller decides through showDate whether the day is painted, but the labels exist
 * only if compute() found isShowDate() set. Unlike the detail row, nothing shifts in editing mode:
 * the select mark takes over the day column instead.
 */
#include "list/rows/DiaryRow.h"

#include "list/rows/RowText.h"
#include "platform/core/Strings.h"
#include "toolkit/Function.h"

#include <QPainter>

using namespace Rows;

namespace DiaryRow {

DetailRow::State compute(const Data_Note& n, bool editing, const Function& f)
{
    DetailRow::State s;
    const int k = n.notetype();
    const double x = dueSeconds(n);
    const bool undated = isUndated(n);
    if (k == Reminder)
        s.checkSelected = QStringLiteral("list_reminder_done.png");
    else if (k == Todo)
        s.checkSelected = QStringLiteral("list_todo_done.png");
    if (k == Diary) {
        s.feelingIcon = DetailRow::feelingIconName(n.extraint2());
        s.weatherIcon = DetailRow::weatherIconName(n.extraint1());
    }
    s.showSelect = editing;
    s.selectOn = editing && n.isSelected();
    s.priorityIcon = priorityIconName(n.priority());
    s.checkOn = n.checked() != 0;
    s.checkNormal = k == Reminder ? QStringLiteral("list_reminder_normal.png") : QStringLiteral("list_todo_normal.png");

    // Event is left out here although isDueKind() steers other choices, so an event always takes
    // the due date below and keeps its day block.
    const bool undatedDue = (k == Todo || k == Reminder || k == Anniversary) && undated;
    if (undatedDue) {
        s.date = n.createdate().value_or(0);
        // Such an item has only its creation date, so its day must not head the column; the test
        // before the day block reads this flag.
        s.clearShowDate = true;
        s.checkHidden = k == Anniversary;
    } else if (k != Note && k != Diary) {
        s.date = x;
        s.datedByDue = true;
        s.checkHidden = k == Anniversary || k == Event;
    } else {
        s.date = n.createdate().value_or(0);
        s.checkHidden = true;
    }

    // Otherwise dayCount and c both keep their 0, and no D-day label or mark is set.
    if (isDueKind(k) && n.nodate() == 0) {
        s.dayCount = f.getDayFromDate(x);
        bool alarm = false;
        switch (s.dayCount) {
        case 1:
            alarm = true;
            s.labelDDay = LocalizedString(QStringLiteral("05_04"));
            break;
        case 2:
            alarm = true;
            // c is only stored here; the label set next survives only when c is 0 or 1, because
            // the step after the status icon overwrites it for other counts.
            s.c = f.getDayCountFromToday(s.date);
            s.labelDDay = LocalizedString(QStringLiteral("22_09"));
            break;
        case 0: s.c = f.getDayCountFromToday(s.date); break;
        case 3: break;
        default:
            alarm = true;
            s.c = f.getDayCountFromToday(s.date);
            break;
        }
        if (alarm && n.alarm())
            s.mark = QStringLiteral("icon_alarm.png");
        if (n.repeatmode() != 0)
            s.mark = QStringLiteral("icon_repeat.png");
    }
    // Must follow the switch: a status icon clears the alarm or repeat mark chosen there.
    s.statusIcon = statusIconName(n.status());
    if (!s.statusIcon.isEmpty())
        s.mark.clear();
    // Needs no test of the kind, since c leaves 0 only inside the due-date block above.
    if (s.c != 0 && s.c != 1)
        s.labelDDay = ddayText(s.c);

    // Has to come after the date is chosen. When skipped, the labels stay empty and weekDay stays
    // 0, which is no valid day.
    if (n.isShowDate() && !s.clearShowDate) {
        s.weekDay = f.getWeekDay(s.date);
        s.labelWeekOfDay = f.getWeekDayName(s.weekDay).toUpper();
        s.labelDay = f.getLocalDayNameFromDay(f.getDayInt(s.date));
    }

    // A diary entry passes false because its extraint1 holds the weather index; read as the flag,
    // any weather but the first would change the date text.
    s.labelTime = f.getDateStr(s.date, k == Diary ? false : n.extraint1() != 0, 0);
    // Wipes the creation date just formatted and puts one of two fixed texts in its place, or
    // leaves the label empty.
    if (undatedDue) {
        s.labelTime.clear();
        if (n.nodate() == 1)
            s.labelTime = LocalizedString(QStringLiteral("22_02"));
        else if (x == kSomeday)
            s.labelTime = LocalizedString(QStringLiteral("22_03"));
    }
    // Zero for an empty label, which lets the map mark follow directly at x + 6.
    s.labelWidth = s.labelTime.isEmpty() ? 0 : int(RowText::width(FunctionAppearance::defaultFontWithSize(11), s.labelTime));
    return s;
}

DetailRow::Hit hit(const Data_Note&, const DetailRow::State& s, QPointF local, bool editing)
{
    // The select area is the whole day column. The check area, 30 wide with 4 added on each side,
    // spans x 80 to 118, so the two share only the edge at 80, where select wins.
    if (editing && s.showSelect && QRectF(0, 0, 80, 90).contains(local))
        return DetailRow::Select;
    if (!s.checkHidden && QRectF(84, 4, 30, 30).adjusted(-4, -4, 4, 4).contains(local))
        return DetailRow::Check;
    return DetailRow::None;
}

void paint(QPainter& p, const QRectF& rect, const Data_Note& n, const DetailRow::State& s, bool showDate,
           const Look& look)
{
    const Function& f = *gFunction;
    const int k = n.notetype();
    const double W = rect.width();
    const double H = rect.height();
    p.save();
    p.translate(rect.topLeft());
    p.fillRect(QRectF(0, 0, W, H), look.selected ? QColor(247, 247, 247) : Qt::white);
    // Column line.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(234, 234, 234), 0.5));
    // The line stands on the border between the select area and the check area of hit().
    p.drawLine(QPointF(80, 0), QPointF(80, H));
    const double a = dimAlpha(n, s.dayCount);
    // Day block.
    if (showDate && !look.editing) {
        // Skipped in editing mode because the select mark is centred in this same column.
        RowText::draw(p, s.labelDay, QRectF(0, 34, 80, 40), FunctionAppearance::defaultFontWithSize(34),
                      f.darkGrayColor, Qt::AlignHCenter, RowText::Wrap::None);
        RowText::draw(p, s.labelWeekOfDay, QRectF(0, 15, 80, 18), FunctionAppearance::defaultFontWithSize(14),
                      s.weekDay == 1 ? f.redColor : f.darkGrayColor, Qt::AlignHCenter, RowText::Wrap::None);
    }
    // Picture.
    const bool P = hasPictures(n);
    // The picture is 70 wide, yet 64 is enough to reserve: the summary starts at 91 and ends at W
    // - 77, 7 short of it.
    const double pw = P ? 64 : 0;
    if (P)
        DetailRow::drawThumbCut(p, n.thumbImage(), QRectF(W - 70, 0, 70, 92), 0.76);
    // Summary.
    const double size = n.fontidx() == 13 ? 15 : 13;
    const QColor detailColor = a == 0.5 ? withAlpha(f.grayColor, 0.5) : f.grayColor;
    if (!n.summary().isEmpty()) {
        const double D = W - 104 - pw;
        const double h = RowText::measure(FunctionAppearance::defaultBoldFontWithSize(size), n.summary(), D, 30).height();
        // Font 13 is drawn at size 15 and sits one pixel higher. A measured height of 16 gives y
        // 33 for it and 34 for other fonts.
        const double y = (n.fontidx() == 13 ? 41 : 42) - h / 2;
        RowText::draw(p, n.summary(), QRectF(91, y, D, 30), f.getFontWithIdx(n.fontidx(), size), detailColor,
                      Qt::AlignLeft, RowText::Wrap::Char);
    }
    // Title.
    const QColor titleColor = a == 0.5 ? withAlpha(f.blackButtonTextColor, 0.5) : f.blackButtonTextColor;
    const QFont bold15 = FunctionAppearance::defaultBoldFontWithSize(15);
    // measureW limits only the measured width that the strike uses; tw is the room the title is
    // drawn in. Each kind below sets both along with tx, so a change to one start position needs
    // all three.
    double measureW = W - 104 - pw, tx = 91, tw = W - 104 - pw;
    if (k == Anniversary || k == Todo || k == Reminder || k == Event) {
        if (k == Anniversary)
            drawImage(p, QStringLiteral("list_aniv.png"), QPointF(87, 4), a);
        if (k == Event)
            drawDot(p, QRectF(91, 9, 14, 14), n.getBGColor());
        // Room for the check box, anniversary symbol or event dot: the title starts at 114, where
        // the box ends, and runs to W - 6 - pw.
        measureW = W - 129 - pw;
        tx = 114;
        tw = W - 120 - pw;
    } else if (k == Diary) {
        drawImageIn(p, s.weatherIcon, QRectF(87, 8, 21, 21), a);
        drawImageIn(p, s.feelingIcon, QRectF(106, 8, 21, 21), a);
        measureW = W - 140 - pw;
        tx = 132;
        tw = W - 138 - pw;
    }
    const double titleWidth = RowText::measure(bold15, n.title(), measureW, 24, RowText::Wrap::None).width();
    RowText::draw(p, n.title(), QRectF(tx, 10, tw, 24), bold15, titleColor, Qt::AlignLeft, RowText::Wrap::None);
    drawPriority(p, n.priority(), QPointF(W - 58, 68), a);
    // Bottom line.
    double x = 91;
    if (!s.labelDDay.isEmpty()) {
        const QColor box = DetailRow::boxColor(n, s, a);
        // boxColor() returns only a colour, so grey is recognised as neither blue nor red; the
        // grey box is drawn one pixel lower in height, 13 instead of 14.
        const bool grey = box != f.blueColor && box != f.redColor;
        FunctionAppearance::drawArcBox(p, box, QRectF(91, 67, 38, grey ? 13 : 14));
        p.setFont(FunctionAppearance::defaultBoldFontWithSize(9));
        p.setPen(Qt::white);
        p.drawText(QRectF(91, 67.5, 38, 13), Qt::AlignCenter, s.labelDDay);
        // The left edge 91 plus the box width 38 and a gap of 6.
        x = 135;
    }
    // Here an item with nodate set shows no status icon either, unlike in the detail row. The icon
    // moves the date by 16, a plain mark by 14.
    if (isDueKind(k) && n.nodate() == 0) {
        if (!s.statusIcon.isEmpty()) {
            drawMark(p, s.statusIcon, QPointF(x - 2, 66), a);
            x += 16;
        } else if (!s.mark.isEmpty()) {
            drawMark(p, s.mark, QPointF(x - 2, 66), a);
            x += 14;
        }
    }
    const QColor timeColor = a == 0.5 ? withAlpha(f.lightGrayColor, 0.5) : f.lightGrayColor;
    RowText::draw(p, s.labelTime, QRectF(x, 65, s.labelWidth + 10, 20), FunctionAppearance::defaultFontWithSize(11),
                  timeColor, Qt::AlignLeft, RowText::Wrap::None);
    // x already includes the label box and mark, so the map mark lands 6 after the measured date
    // text.
    if (k != Reminder && (n.html() & 0x10))
        drawMark(p, QStringLiteral("icon_s_map.png"), QPointF(x + s.labelWidth + 6, 66));
    if (n.checked() == 1)
        drawStrike(p, QRectF(92, 1, std::min(titleWidth + 10, W - 102), 30), tx, titleWidth);
    if (!s.checkHidden)
        drawCentered(p, s.checkOn ? s.checkSelected : s.checkNormal, QRectF(84, 4, 30, 30));
    if (s.showSelect)
        drawCentered(p, s.selectOn ? QStringLiteral("check_select.png") : QStringLiteral("check_select_none.png"),
                     QRectF(0, 0, 80, H));
    // Comes after all other drawing so that the flash lies over the whole row, day column
    // included.
    drawFlash(p, QRectF(0, 0, W, H), look.flash);
    p.restore();
}

} // namespace DiaryRow
