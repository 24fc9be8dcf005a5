/*
 * Turns a note into a row in two steps. compute() settles the dates, labels, marks and check-box
 * state into a State; paint() and hit() then work from that State, so it has to be computed again
 * after the note or the editing mode changes. Painting still reads the note itself for texts,
 * fonts and pictures, and takes its colours from the global gFunction, which must be set by then.
 * hit() repeats the geometry of paint(), including the shift of 40 in editing mode, so the two
 * have to change together.
 */
#include "list/rows/DetailRow.h"

#include "list/rows/RowText.h"
#include "platform/core/Strings.h"
#include "toolkit/Function.h"

#include <QPainter>

#include <cmath>

using namespace Rows;

namespace DetailRow {

QString feelingIconName(int v)
{
    static const char* const names[] = {"happy", "excited", "calm", "confused", "boring",
                                        "surprised", "stressed", "gloomy", "sad", "angry"};
    return v >= 0 && v <= 9 ? QStringLiteral("diary_f_%1_s.png").arg(QLatin1String(names[v])) : QString();
}

// paint() looks only at this name to decide whether to draw both diary marks, so a value outside
// the table hides the mood as well.
QString weatherIconName(int v)
{
    static const char* const names[] = {"sunny", "cloudly", "pcloudly", "rainy", "showers",
                                        "snowy", "windy", "foggy", "thunder"};
    return v >= 0 && v <= 8 ? QStringLiteral("diary_w_%1_s.png").arg(QLatin1String(names[v])) : QString();
}

State compute(const Data_Note& n, bool editing, const FunctionDates& dates)
{
    State s;
    const int k = n.notetype();
    const double x = dueSeconds(n);
    const bool undated = isUndated(n);
    if (k == Reminder)
        s.checkSelected = QStringLiteral("check_reminder_s_done.png");
    else if (k == Todo)
        s.checkSelected = QStringLiteral("list_todo_done.png");
    // For a diary entry extraint1 is the weather index; for items dated by their due date the same
    // field is the flag passed to getDateStr() below.
    if (k == Diary) {
        s.feelingIcon = feelingIconName(n.extraint2());
        s.weatherIcon = weatherIconName(n.extraint1());
    }
    s.showSelect = editing;
    s.selectOn = editing && n.isSelected();
    s.priorityIcon = priorityIconName(n.priority());

    // Kinds without a usable due date fall back to the creation date, or 0 when that is missing.
    // datedByDue stays false for them, which later picks the other date formats.
    if ((isDueKind(k) && undated) || k == Note || k == Diary) {
        s.date = n.createdate().value_or(0);
    } else {
        s.date = x;
        s.datedByDue = true;
    }
    s.checkHidden = k == Note || k == Diary || k == Anniversary || k == Event;
    // Any nonzero value shows the box ticked, while paint() strikes the title through only for
    // exactly 1.
    s.checkOn = n.checked() != 0;
    s.checkNormal = k == Reminder ? QStringLiteral("list_reminder_normal.png") : QStringLiteral("list_todo_normal.png");

    if (isDueKind(k)) {
        // With nodate set, dayCount also keeps its 0, so neither a D-day label nor an alarm or
        // repeat mark arises.
        if (n.nodate() != 0) {
            s.c = 0;
        } else {
            s.dayCount = dates.getDayFromDate(x);
            bool alarm = false;
            // The day code decides three things: a fixed label, whether the alarm mark may show,
            // and whether c gets a real day count. Codes 0 and 3 never show the alarm; codes 1 and
            // 3 leave c at 0.
            switch (s.dayCount) {
            case 1:
                alarm = true;
                s.labelDDay = LocalizedString(QStringLiteral("05_04"));
                s.c = 0;
                break;
            case 2:
                alarm = true;
                s.c = dates.getDayCountFromToday(s.date);
                s.labelDDay = LocalizedString(QStringLiteral("22_09"));
                break;
            case 0: s.c = dates.getDayCountFromToday(s.date); break;
            case 3: s.c = 0; break;
            default:
                alarm = true;
                s.c = dates.getDayCountFromToday(s.date);
                break;
            }
            if (alarm && n.alarm())
                s.mark = QStringLiteral("icon_alarm.png");
            // Runs after the alarm test on purpose of order: a repeating item shows the repeat
            // mark in place of the alarm, whatever the day code.
            if (n.repeatmode() != 0)
                s.mark = QStringLiteral("icon_repeat.png");
        }
    } else {
        s.c = dates.getDayCountFromToday(s.date);
    }
    // A status icon outranks both marks, so this has to follow the switch that sets them.
    s.statusIcon = statusIconName(n.status());
    if (!s.statusIcon.isEmpty())
        s.mark.clear();
    // A count of 0 or 1 keeps the label from the switch. With day code 2, c = 1 keeps the fixed
    // text, while c = 5 replaces it with ddayText(5).
    if (isDueKind(k) && s.c != 0 && s.c != 1)
        s.labelDDay = ddayText(s.c);

    if (k == Diary)
        s.labelTime = dates.getDateStr(s.date, false, 0);
    else if (s.datedByDue)
        s.labelTime = dates.getDateStr(s.date, n.extraint1() != 0, 0);
    else if (s.c != 0)
        s.labelTime = dates.getDateStr(s.date, false, 0);
    else
        s.labelTime = dates.getShortDateStrForCell(s.date);
    // Replaces the creation date formatted above, which would mislead on an undated item. nodate 1
    // is tested before the kSomeday value; if neither matches, the label stays empty.
    if (isDueKind(k) && undated) {
        s.labelTime.clear();
        if (n.nodate() == 1)
            s.labelTime = LocalizedString(QStringLiteral("22_02"));
        else if (x == kSomeday)
            s.labelTime = LocalizedString(QStringLiteral("22_03"));
    }
    // Cut down to whole pixels; paint() adds 10 to the text rectangle, which also covers the lost
    // fraction. It must follow the last change of labelTime.
    s.labelWidth = s.labelTime.isEmpty() ? 0 : int(RowText::width(FunctionAppearance::defaultFontWithSize(11), s.labelTime));
    return s;
}

int height(const Data_Note& n)
{
    return !n.summary().isEmpty() || (n.notetype() != Reminder && (n.html() & (0x1 | 0x10 | 0x100))) ? 90 : 76;
}

QColor boxColor(const Data_Note& n, const State& s, double a)
{
    const QColor grey = QColor::fromRgbF(0.76f, 0.76f, 0.76f);
    // Grey wins over the other colours, so a dimmed or ticked item never gets blue or red. After
    // this test dayCount can only be 0 or 1.
    if (a == 0.5 || (s.dayCount != 0 && s.dayCount != 1) || n.status() == -20 || n.checked() != 0)
        return grey;
    if (s.dayCount == 1)
        return gFunction->blueColor;
    return n.notetype() == Anniversary ? grey : gFunction->redColor;
}

Hit hit(const Data_Note&, const State& s, QPointF local, bool editing)
{
    // In editing mode the check area spans x 42 to 80 and overlaps the select area, which ends at
    // 54. Select is tested first, so a tap at x 50, y 20 selects.
    const double u = editing ? 40 : 0;
    if (editing && s.showSelect && QRectF(0, 5, 54, 70).contains(local))
        return Select;
    if (!s.checkHidden && QRectF(u + 6, 4, 30, 30).adjusted(-4, -4, 4, 4).contains(local))
        return Check;
    return None;
}

void drawThumbCut(QPainter& p, const QImage& thumb, const QRectF& target, double share)
{
    if (thumb.isNull())
        return;
    // An image 200 wide with share 0.84 gives w = 168 and a source starting at x 16, cutting 16
    // from each side.
    const double w = thumb.width() * share;
    const QRectF src((thumb.width() - w) / 2, 0, w, thumb.height());
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, thumb, src);
    p.restore();
}

void paint(QPainter& p, const QRectF& rect, const Data_Note& n, const State& s, const Look& look)
{
    const Function& f = *gFunction;
    const int k = n.notetype();
    const double W = rect.width();
    const double U = look.editing ? 40 : 0;
    p.save();
    p.translate(rect.topLeft());
    p.fillRect(QRectF(0, 0, W, rect.height()), look.selected ? QColor(247, 247, 247) : Qt::white);
    const double a = dimAlpha(n, s.dayCount);
    // Picture.
    const bool P = hasPictures(n);
    // The picture is 77 wide but text gives up only 72, since the text widths below already hold a
    // right margin: the summary ends at W - 83, 6 short of the picture.
    const double pw = P ? 72 : 0;
    if (P)
        drawThumbCut(p, n.thumbImage(), QRectF(W - 77, 0, 77, 92), 0.84);
    // Summary.
    const double size = n.fontidx() == 13 ? 15 : 13;
    const QColor detailColor = a == 0.5 ? withAlpha(f.grayColor, 0.5) : f.grayColor;
    if (!n.summary().isEmpty()) {
        const double D = W - pw - U - 24;
        // Centres the summary on y 42: a measured height of 16 starts it at 34, one of 30 at 27.
        const double h = RowText::measure(FunctionAppearance::defaultBoldFontWithSize(size), n.summary(), D, 30).height();
        RowText::draw(p, n.summary(), QRectF(U + 13, 42 - h / 2, D, 30), f.getFontWithIdx(n.fontidx(), size),
                      detailColor, Qt::AlignLeft, RowText::Wrap::Char);
    }
    // Title.
    const QColor titleColor = a == 0.5 ? withAlpha(f.blackButtonTextColor, 0.5) : f.blackButtonTextColor;
    const QFont bold16 = FunctionAppearance::defaultBoldFontWithSize(16);
    // The title starts just right of the box that ends at U + 36. Anniversaries and events put
    // their own symbol in that place; the remaining kinds have none and start at U + 13.
    double tx = U + 37;
    double tw = W - pw - 20 - U - 30;
    if (k == Anniversary) {
        drawImage(p, QStringLiteral("list_aniv.png"), QPointF(U + 10, 7), a);
    } else if (k == Event) {
        drawDot(p, QRectF(U + 13, 12, 14, 14), n.getBGColor());
    } else if (k != Todo && k != Reminder) {
        tx = U + 13;
        tw = W - pw - 20 - U - (s.weatherIcon.isEmpty() ? 0 : 38);
    }
    const QSizeF titleSize = RowText::measure(bold16, n.title(), tw, 24, RowText::Wrap::None);
    RowText::draw(p, n.title(), QRectF(tx, 9, tw, 24), bold16, titleColor, Qt::AlignLeft, RowText::Wrap::None);
    // Bottom line.
    const double L = (!n.summary().isEmpty() || hasPictures(n)) ? 10 : -18;
    drawPriority(p, n.priority(), QPointF(W - 58 - pw, L + 61), a);
    double x = U + 13;
    if (!s.labelDDay.isEmpty()) {
        FunctionAppearance::drawArcBox(p, boxColor(n, s, a), QRectF(x, L + 59, 38, 13));
        p.setFont(FunctionAppearance::defaultBoldFontWithSize(9));
        p.setPen(Qt::white);
        p.drawText(QRectF(x, L + 59.5, 38, 13), Qt::AlignCenter, s.labelDDay);
        // Box width 38 plus a gap of 6; x carries the shift on to the mark, the date and the map
        // mark.
        x += 44;
    }
    if (isDueKind(k)) {
        // The alarm or repeat mark needs a dated item, but a status icon shows on an undated one
        // too.
        const QString mark = n.nodate() == 0 ? (s.statusIcon.isEmpty() ? s.mark : s.statusIcon) : s.statusIcon;
        if (!mark.isEmpty()) {
            drawMark(p, mark, QPointF(x - 2, L + 58), a);
            x += 14;
        }
    }
    const QColor timeColor = a == 0.5 ? withAlpha(f.lightGrayColor, 0.5) : f.lightGrayColor;
    RowText::draw(p, s.labelTime, QRectF(x, L + 57, s.labelWidth + 10, 20), FunctionAppearance::defaultFontWithSize(11),
                  timeColor, Qt::AlignLeft, RowText::Wrap::None);
    if (k != Reminder && (n.html() & 0x10))
        drawMark(p, QStringLiteral("icon_s_map.png"), QPointF(x + s.labelWidth + 6, L + 58));
    // Stroke over a done title.
    if (n.checked() == 1)
        drawStrike(p, QRectF(34, 4, std::min(titleSize.width() + 10, W - (P ? 106 : 34) - 10), 30), tx,
                   titleSize.width());
    // Weather and mood.
    if (!s.weatherIcon.isEmpty()) {
        drawImageIn(p, s.weatherIcon, QRectF(W - 50 - pw, 5, 21, 21));
        drawImageIn(p, s.feelingIcon, QRectF(W - 30 - pw, 5, 21, 21));
    }
    // Buttons.
    if (!s.checkHidden)
        drawCentered(p, s.checkOn ? s.checkSelected : s.checkNormal, QRectF(U + 6, 4, 30, 30));
    if (s.showSelect)
        drawCentered(p, s.selectOn ? QStringLiteral("check_select.png") : QStringLiteral("check_select_none.png"),
                     QRectF(0, 5, 54, 70));
    // Drawn last so that the flash covers the finished row, and before restore() because it uses
    // the row's own origin.
    drawFlash(p, QRectF(0, 0, W, rect.height()), look.flash);
    p.restore();
}

} // namespace DetailRow
