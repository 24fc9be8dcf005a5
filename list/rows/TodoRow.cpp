/*
 * Turns a list item into a drawn row in two passes. compute reads the item once and gathers dates,
 * texts, icons and the badge in a State; paint and hit then work from that State, so both need one
 * computed for the same item and the same editing flag. paint moves a cursor down the text and a
 * second one down the right column, while badgeFrame gives paint and hit the same badge position.
 * height has no State to read and repeats paint's measurements from the item alone for a 430-point
 * row, so a change to fonts, margins or line limits has to be made in both.
 */
#include "list/rows/TodoRow.h"

#include "list/rows/RowText.h"
#include "platform/core/Strings.h"
#include "toolkit/Function.h"
#include "toolkit/dates/FunctionDates.h"

#include <QPainter>

#include <cmath>

using namespace Rows;

namespace TodoRow {

namespace {

QFont regular(double s) { return FunctionAppearance::defaultFontWithSize(s); }

// Decides whether the title gives up room at the right. An html value of exactly 0x10000 reserves
// nothing by itself, while that bit together with others does.
bool hasRightColumn(const Data_Note& n, bool hasDDay)
{
    return hasDDay || n.priority() != 0 || (n.notetype() != Reminder && n.html() != 0 && n.html() != 0x10000);
}

} // namespace

double columnStep(double y, int n)
{
    // Guards the division for an empty column. With y 40 and three entries the step is 40 / 3 + 2
    // = 15.3; with y 60 and two entries 32 is cut to 22.
    if (n <= 0)
        return 22;
    return std::min(22.0, y / n + 2);
}

// The steps build on each other: the date and day bucket come first, the count and isToday follow
// from them, the texts from those, and the badge last, since it exists only when there is a D-day
// text.
State compute(const Data_Note& n, const Input& in, const FunctionDates& dates)
{
    State s;
    const int k = n.notetype();
    const double x = dueSeconds(n);
    const bool undated = isUndated(n);
    s.folderTitle = in.folderTitle;
    s.showSelect = in.editing && k != DayHeader && k != Holiday;
    s.selectOn = s.showSelect && n.isSelected();
    if (k == Reminder) {
        s.checkSelected = QStringLiteral("list_reminder_done.png");
    } else if (k == Todo) {
        s.checkSelected = QStringLiteral("list_todo_done.png");
    }
    // Line breaks in the place name become spaces because paint draws the location as a single
    // unwrapped line.
    if (k == Reminder && !in.location.isEmpty()) {
        QString title = in.location;
        title.replace(QLatin1Char('\n'), QLatin1Char(' '));
        s.strLocation = QStringLiteral("%1: %2").arg(
            LocalizedString(in.locationProximity == 2 ? QStringLiteral("108_06") : QStringLiteral("108_07")), title);
    }

    // 1. Check button and the date the row computes with.
    if ((k == Todo || k == Reminder) && undated) {
        // An undated item computes with its creation date, or 0 if that is missing. datedByDue
        // stays false here.
        s.date = n.createdate().value_or(0);
        s.checkNormal = k == Reminder ? QStringLiteral("list_reminder_normal.png") : QStringLiteral("list_todo_normal.png");
    } else if (k == Note || k == Diary) {
        s.date = n.createdate().value_or(0);
        s.checkNormal = k == Note ? QStringLiteral("list.png") : QStringLiteral("list_diary.png");
        s.checkEnabled = k == Note;
    } else {
        // Dated to-dos and reminders, anniversaries, events and the remaining kinds all work with
        // the due seconds.
        s.date = x;
        s.datedByDue = true;
        if (k == Anniversary) {
            s.checkNormal = QStringLiteral("list_aniv.png");
            s.checkEnabled = false;
        } else {
            s.checkNormal = k == Reminder ? QStringLiteral("list_reminder_normal.png") : QStringLiteral("list_todo_normal.png");
        }
    }
    s.checkOn = (k == Todo || k == Reminder) && n.checked() != 0;
    s.checkHidden = k == Event;

    // 2. Day bucket.
    if (k == Todo || k == Reminder || k == Anniversary) {
        s.dayCount = dates.getDayFromDate(x);
    } else if (k == Event) {
        // For an event createdate serves as the end. Bucket 1 means that the event touches the
        // shown day: the day's start lies in it, the day's end lies in it, or it lies wholly
        // inside the day. An event from 23:00 the evening before to 01:00 passes the first test.
        // One that ended before the day gets 0, and a later one takes its bucket from its start.
        // Flooring compares whole seconds.
        const double start = std::floor(x);
        const double end = std::floor(n.createdate().value_or(0));
        const double dayStart = std::floor(dates.getDayBegin(in.theDate));
        const double dayEnd = std::floor(dates.getDayEnd(in.theDate));
        if ((start <= dayStart && dayStart <= end) || (start <= dayEnd && dayEnd <= end) ||
            (start >= dayStart && end <= dayEnd))
            s.dayCount = 1;
        else if (dayStart > end)
            s.dayCount = 0;
        else
            s.dayCount = dates.getDayFromDate(x);
    }

    // 3. Day count and today / tomorrow.
    if (isDueKind(k)) {
        // With nodate set, c and isToday both stay 0, which leaves the D-day text empty and so
        // shows no badge.
        if (n.nodate() != 0) {
            s.c = 0;
        } else {
            // Bucket 0 gets its count but no alarm mark, and bucket 3 gets neither. Only buckets 1
            // and 2 set isToday, which later picks a time or label instead of a day count.
            switch (s.dayCount) {
            case 1:
                s.alarmMark = n.alarm();
                s.isToday = 1;
                s.c = 0;
                break;
            case 2:
                s.alarmMark = n.alarm();
                s.isToday = 2;
                s.c = dates.getDayCountFromToday(s.date);
                break;
            case 0: s.c = dates.getDayCountFromToday(s.date); break;
            case 3: s.c = 0; break;
            default:
                s.alarmMark = n.alarm();
                s.c = dates.getDayCountFromToday(s.date);
                break;
            }
        }
    } else {
        // The other kinds have no bucket to go by, so isToday follows from the count: 0 days gives
        // 1 (today), 1 day gives 2 (tomorrow).
        s.c = dates.getDayCountFromToday(s.date);
        s.isToday = s.c == 1 ? 2 : s.c == 0 ? 1 : 0;
    }

    // 4. Status mark replaces the alarm mark.
    s.statusIcon = statusIconName(n.status());
    // paint has one place for both marks, so an item with a status icon never shows its alarm.
    if (!s.statusIcon.isEmpty())
        s.alarmMark = false;
    s.priorityIcon = priorityIconName(n.priority());

    // 5. D-day text.
    if (isDueKind(k)) {
        const double dayStart = dates.getDayBegin(in.theDate);
        const double dayEnd = dates.getDayEnd(in.theDate);
        // Counts other than 0 and 1 are written as a day count. A count of 0 or 1 with isToday
        // still 0 matches no branch and leaves the text empty.
        if (s.c != 0 && s.c != 1) {
            s.strDDay = ddayText(s.c);
        } else if (s.isToday == 2) {
            if (k == Event) {
                // If duedate2 differs from the due seconds and is not past the end of the shown
                // day, the text is a label with the days from today to the event's end. Otherwise
                // it is the plain label.
                const double own = n.duedate2().value_or(0);
                if (own == x)
                    s.strDDay = LocalizedString(QStringLiteral("22_09"));
                else if (own <= dayEnd)
                    s.strDDay = QStringLiteral("%1 - %2").arg(LocalizedString(QStringLiteral("103_20")))
                                    .arg(dates.getDayCountFromToday(n.createdate().value_or(0)));
                else
                    s.strDDay = LocalizedString(QStringLiteral("22_09"));
            } else {
                // extraint1 replaces the clock time with a fixed label.
                s.strDDay = n.extraint1() != 0 ? LocalizedString(QStringLiteral("22_09")) : dates.getTimeStrFromDate(s.date);
            }
        } else if (s.isToday == 1) {
            if (k == Event) {
                const double start = std::floor(x);
                const double end = std::floor(n.createdate().value_or(0));
                // The order matters: events covering the whole day are taken out first, so the
                // later branches deal with a start or an end inside it. 09:00 to 11:00 gives two
                // lines and sets isEventOnToday, which selects the taller badge; an event running
                // past the day's end shows its start and "~"; one begun earlier shows "~" and its
                // end.
                if (n.extraint1() != 0 || (start <= dayStart && dayEnd <= end)) {
                    s.strDDay = LocalizedString(QStringLiteral("38_35"));
                } else if (end <= dayEnd && start >= dayStart) {
                    s.strDDay = dates.getTimeStrFromDate(start) + QLatin1Char('\n') + dates.getTimeStrFromDate(end);
                    s.isEventOnToday = true;
                } else if (end > dayEnd && start >= dayStart) {
                    s.strDDay = dates.getTimeStrFromDate(start) + QLatin1Char('~');
                } else if (start < dayStart && end <= dayEnd) {
                    s.strDDay = QLatin1Char('~') + dates.getTimeStrFromDate(end);
                }
            } else {
                s.strDDay = n.extraint1() != 0 ? LocalizedString(QStringLiteral("05_04"))
                                               : dates.getShortDateStrForCell(s.date);
            }
        }
    }

    // 6. Date line.
    if (n.nodate() == 0) {
        // An event's line is built from both its start and its end; the other kinds format the
        // single date chosen in step 1.
        if (k == Event)
            s.strDate = dates.getEventDateStrWithStartDate(n.duedate(), n.createdate(), n.extraint1() != 0);
        else if (s.isToday == 1 || s.isToday == 2 || s.datedByDue)
            s.strDate = dates.getDateStr(s.date, n.extraint1() != 0, 0);
        else
            s.strDate = dates.getDateStr(s.date, false, 1);
    }
    // The date formatted above would be the creation date, which must not read as a due date. It
    // is dropped, and only a status or the someday value puts a label in its place.
    if ((k == Todo || k == Reminder) && undated) {
        s.strDate.clear();
        if (n.nodate() == 1 && n.status() != 0)
            s.strDate = LocalizedString(QStringLiteral("22_02"));
        else if (x == kSomeday)
            s.strDate = LocalizedString(QStringLiteral("22_03"));
    }
    // Measured with the same 11-point font paint uses, because paint sizes the date's rectangle
    // from this width.
    if (!s.strDate.isEmpty())
        s.labelWidth = RowText::width(regular(11), s.strDate);

    // Layout: which badge shows.
    if (!s.strDDay.isEmpty()) {
        // Done is tested first, so a checked to-do that is overdue gets the grey General badge and
        // not the red one, and hit ignores taps on it. An anniversary in bucket 0 counts as done
        // too.
        const bool done = ((k == Todo || k == Reminder) && n.checked() != 0) || (k == Anniversary && s.dayCount == 0);
        if (done) {
            s.badge = Badge::General;
            s.badgeEnabled = false;
        } else if (s.dayCount == 0 && n.checked() == 0) {
            // A past event keeps its D-day text but shows no badge, and paint writes that text
            // only inside a badge.
            s.badge = k == Event ? Badge::None : Badge::Overdue;
        } else if (s.isToday == 1 && n.checked() == 0) {
            s.badge = s.isEventOnToday ? Badge::TodayLong : Badge::Today;
        } else {
            s.badge = Badge::General;
        }
    }
    return s;
}

// Adds up the lines paint will stack. A title 20 high with a date line and nothing else gives 20 +
// 20 + 4 + 15 = 59; without the date line the 44 is raised to the minimum of 50.
int height(const Data_Note& n, bool editing, bool folderLine)
{
    double h = 20;
    const double m = editing ? 88 : 62;
    const bool right = n.nodate() == 0 || n.priority() != 0 ||
                       (n.notetype() != Reminder && n.html() != 0 && n.html() != 0x10000);
    // 50 + 4 is the same 54 points that paint takes off for the right column.
    const double w = right ? 430 - m - 10 - 50 - 4 : 430 - m - 10;
    const double limit = n.checked() == 1 ? 20 : 40;
    h += RowText::measure(regular(16), n.title(), w, limit).height() + 4;
    const bool dateLine = n.nodate() == 0 || n.status() != 0;
    if (dateLine)
        h += 15;
    if (n.notetype() == Reminder && (n.html() & 0x10))
        h += 18;
    if (!n.summary().isEmpty())
        h += RowText::measure(regular(11), n.summary(), w, 33).height() + 5;
    // The folder tag shares the date's line, so it costs 2 points more beside a date and a full 18
    // when it stands alone.
    if (folderLine)
        h += dateLine ? 2 : 18;
    return std::max(50, int(std::ceil(h)));
}

// Each badge ends 10 points from the right edge, whatever its width. In a 430-point row a General
// badge of bucket 1, 2 or 3 runs from 364 to 420, and an Overdue one from 374 to 420. Badge::None
// gives an empty rectangle.
QRectF badgeFrame(const State& s, double width, double r)
{
    switch (s.badge) {
    case Badge::General: {
        const double w = (s.dayCount == 1 || s.dayCount == 2 || s.dayCount == 3) ? 56 : 42;
        return {width - w - 10, r, w, 16};
    }
    case Badge::Today: return {width - 60, r, 50, 16};
    case Badge::Overdue: return {width - 56, r, 46, 16};
    case Badge::TodayLong: return {width - 60, r, 50, 30};
    case Badge::None: break;
    }
    return {};
}


// The rectangles must match those paint uses for the buttons. In editing mode the check button
// moves right to 50 to make room for the select button, so the two areas do not overlap.
Hit hit(const Data_Note& n, const State& s, QPointF local, double width, bool editing)
{
    const bool e = editing && n.notetype() != DayHeader && n.notetype() != Holiday;
    if (e && s.showSelect && QRectF(2, 0, 40, 44).contains(local))
        return Select;
    const QRectF check = e ? QRectF(50, 0, 46, 40) : QRectF(2, 0, 50, 40);
    if (!s.checkHidden && s.checkEnabled && check.contains(local))
        return Check;
    // The badge stands in the right column near the top; its top is 10 or 12.
    if (s.badge != Badge::None && s.badgeEnabled) {
        // paint starts the badge at 10 or 12 depending on the column's crowding. Taking 10 and
        // adding 2 at the bottom covers both: a 16-point badge reacts from 10 to 28.
        const QRectF b = badgeFrame(s, width, 10).adjusted(0, 0, 0, 2);
        if (b.contains(local))
            return BadgeHit;
    }
    return None;
}

void paint(QPainter& p, const QRectF& rect, const Data_Note& n, const State& s, const Look& look)
{
    // gFunction has to be set before the first row is painted.
    const Function& f = *gFunction;
    const int k = n.notetype();
    const bool plain = k == DayHeader || k == Holiday;
    const bool e = look.editing && !plain;
    const double m = e ? 88 : 62;
    const double W = rect.width();
    p.save();
    // From here on coordinates are relative to the row, as in hit and badgeFrame.
    p.translate(rect.topLeft());
    const QRectF r(0, 0, W, rect.height());

    // 1. Background.
    if (plain)
        p.fillRect(r, Qt::white);
    else
        drawStretched(p, look.selected ? QStringLiteral("list_cell_todo_on.png") : QStringLiteral("list_cell_todo.png"),
                      r, 10, 60, 10, 10);
    // 2. Event dot.
    if (k == Event)
        drawDot(p, QRectF(e ? 66 : 20, 15, 14, 14), n.getBGColor());
    // 3. Dimming.
    const double a = dimAlpha(n, s.dayCount);
    // 4. Title rectangle.
    const bool right = hasRightColumn(n, !s.strDDay.isEmpty());
    // A 430-point row with a right column, not editing, leaves 430 - 62 - 10 - 54 = 304 for the
    // title.
    const double tw = W - m - 10 - (right ? 54 : 0);
    // A checked item's title is held to one line of 20; height applies the same limits.
    const double limit = n.checked() == 1 ? 20 : 40;
    const QFont f16 = regular(16);
    const QSizeF titleSize = RowText::measure(f16, n.title(), tw, limit);
    // Only measured here and drawn in step 12, because the title's place depends on what follows.
    // A 20-point title with no other line leaves y at 8 + 20 + 4 = 32, below 40, so without a
    // folder tag it moves down by 3.
    QRectF titleRect(m, 8, tw, limit);
    double y = 8 + titleSize.height() + 4;
    // 5. Summary.
    const QColor secondary = a == 0.5 ? withAlpha(f.lightGrayColor, 0.5) : f.grayColor;
    if (!n.summary().isEmpty()) {
        const QFont f11 = regular(11);
        const QSizeF sz = RowText::measure(f11, n.summary(), tw, 33);
        RowText::draw(p, n.summary(), QRectF(m + 1, y, tw, 33), f11, secondary);
        y += sz.height() + 4;
    }
    // 6. Location of a reminder.
    if (k == Reminder && (n.html() & 0x10)) {
        drawMark(p, QStringLiteral("icon_location.png"), QPointF(m - 2, y), a);
        RowText::draw(p, s.strLocation, QRectF(m + 13, y + 1, tw, 20), regular(11), secondary, Qt::AlignLeft,
                      RowText::Wrap::None);
        y += 18;
    }
    // 7.
    double x = m;
    const QColor timeColor = a == 0.5 ? withAlpha(f.lightGrayColor, 0.5) : f.lightGrayColor;
    // 8. Folder tag.
    const bool tag = !s.folderTitle.isEmpty() && !plain;
    if (tag) {
        const QFont f9 = regular(9);
        const double tWidth = RowText::width(f9, s.folderTitle);
        // The tag: a small rounded label behind the folder's title.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(234, 232, 228));
        p.drawRoundedRect(QRectF(x, y + 4, tWidth + 12, 14), 4, 4);
        p.restore();
        RowText::draw(p, s.folderTitle, QRectF(x + 6, y + 3.5, tWidth + 1, 12), f9, f.grayColor, Qt::AlignLeft,
                      RowText::Wrap::None);
        // The label is the text plus 12, and 6 more separate it from what follows: a 40-point
        // title moves x by 58. y stays, since the date goes on the same line.
        x += std::floor(tWidth + 18);
    }
    // 9. Marks before the date.
    if (k == Todo || k == Reminder || k == Anniversary) {
        // The status icon wins; the alarm is drawn only for a dated item. Each mark drawn pushes
        // the date 13 points right, and an absent one leaves no gap.
        QString mark = s.statusIcon;
        if (mark.isEmpty() && n.nodate() == 0 && s.alarmMark)
            mark = QStringLiteral("icon_alarm.png");
        if (!mark.isEmpty()) {
            drawMark(p, mark, QPointF(x - 2, y + 3), a);
            x += 13;
        }
        if (n.repeatmode() != 0) {
            drawMark(p, QStringLiteral("icon_repeat.png"), QPointF(x - 2, y + 3), a);
            x += 13;
        }
    }
    // 10. Date line.
    if (!s.strDate.isEmpty() && !plain) {
        RowText::draw(p, s.strDate, QRectF(x, y + 2, s.labelWidth + 10, 20), regular(11), timeColor, Qt::AlignLeft,
                      RowText::Wrap::None);
        x += std::floor(s.labelWidth + 6);
        // The right column spreads its entries over y, so a date line gives them more room.
        y += 18;
    }
    // 11.
    if (y < 40 && !tag)
        titleRect.translate(0, 3);
    // 12. Title.
    const QColor titleColor = a == 0.5 ? withAlpha(f.blackButtonTextColor, 0.5) : f.blackButtonTextColor;
    if (plain)
        RowText::draw(p, n.title(), QRectF(0, 10, W, 24), f16, titleColor, Qt::AlignHCenter, RowText::Wrap::None);
    else
        RowText::draw(p, n.title(), titleRect, f16, titleColor);
    // 13. Stroke over a done title.
    if (n.checked() == 1)
        drawStrike(p, QRectF(e ? 88 : 58, titleRect.y() - 5, titleSize.width() + 14, 30), titleRect.x(),
                   titleSize.width());
    // 14. Right column.
    const int count = (n.priority() != 0 ? 1 : 0) + (k != Reminder && n.html() != 0 ? 1 : 0) +
                      (s.strDDay.isEmpty() ? 0 : 1);
    const double step = columnStep(y, count);
    // Three entries start 2 points higher when the row is short. Below y 60 the step is y / 3 + 2
    // and the test holds; from 60 on the step is 22, so it holds until y reaches 3 * 22 + 12 = 78.
    double rr = count == 3 && y < 3 * step + 12 ? 10 : 12;
    // 15. Badge.
    if (s.badge != Badge::None) {
        const QRectF b = badgeFrame(s, W, rr);
        QColor box;
        switch (s.badge) {
        case Badge::General: box = QColor::fromRgbF(0.76f, 0.76f, 0.76f); break;
        case Badge::Overdue: box = f.redColor; break;
        default: box = f.blueColor; break;
        }
        const bool two = s.badge == Badge::TodayLong;
        QFont bf = regular(two ? 9 : 11);
        const QRectF inner = b.adjusted(4, 0, -4, 0);
        if (!two) {
            // The text shrinks to fit the badge.
            const double need = RowText::width(bf, s.strDDay);
            // Shrinks in proportion, but not below 7 pixels. A 12-pixel font needing 56 points in
            // the 42 of a Today badge becomes 12 * 42 / 56 = 9.
            if (need > inner.width())
                bf.setPixelSize(std::max(7, int(bf.pixelSize() * inner.width() / need)));
        }
        // The same few badges recur on every row: drawn once, then copied.
        const QString key = QStringLiteral("badge") + QChar(two ? u'2' : u'1') + QString::number(box.rgba(), 16) +
                            QLatin1Char('|') + s.strDDay;
        drawKept(
            p, b.adjusted(-2, -2, 2, 2), key,
            [&](QPainter& q) {
                FunctionAppearance::drawArcBox(q, box, b);
                q.setFont(bf);
                q.setPen(Qt::white);
                q.drawText(inner, (two ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter, s.strDDay);
            },
            bf);
        p.setFont(bf);
        p.setPen(Qt::white);
        // Moves on only after a badge was drawn, so without one the marks take its place at the
        // top.
        rr += step;
    }
    // 16. Attachment marks, right to left.
    if (k != Reminder && n.html() != 0) {
        // Each mark found takes the next place to the left, so a missing one leaves no hole. At
        // width 430, bits 0x10 and 0x1 put the map at 406 and the picture at 388.
        double ax = W - 24;
        bool any = false;
        for (const auto& [bit, name] : {std::pair{0x10, "icon_s_map.png"}, std::pair{0x100, "icon_s_draw.png"},
                                        std::pair{0x1, "icon_s_img.png"}}) {
            if (n.html() & bit) {
                drawMark(p, QString::fromLatin1(name), QPointF(ax, rr), a);
                ax -= 18;
                any = true;
            }
        }
        // Bits without a mark of their own draw nothing and must not push the priority down.
        if (any)
            rr += step;
    }
    // 17. Priority.
    drawPriority(p, n.priority(), QPointF(W - 58, rr), a);

    // Buttons and the flash overlay (the row's only views).
    if (s.showSelect)
        drawCentered(p, s.selectOn ? QStringLiteral("check_select.png") : QStringLiteral("check_select_none.png"),
                     QRectF(2, 0, 40, 44));
    if (!s.checkHidden) {
        const QRectF cb = e ? QRectF(50, 0, 46, 40) : QRectF(2, 0, 50, 40);
        // Kinds without a selected picture keep the normal one even when checked.
        const QString img = s.checkOn && !s.checkSelected.isEmpty() ? s.checkSelected : s.checkNormal;
        drawCentered(p, img, cb);
    }
    // Drawn last so that it lies over the whole content of the row.
    drawFlash(p, QRectF(0, 2, W, r.height() - 2), look.flash);
    p.restore();
}

} // namespace TodoRow
