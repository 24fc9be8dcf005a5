/*
 * Paints a month page in layers, where later ones cover earlier ones, so the order of the steps
 * matters. Each week gets its white ground, column lines, today's tint, lunar label and item bars;
 * weekday names, row lines, the selection frame and the day numbers then go over the finished
 * weeks. Places come from the scene's metrics, colours and fonts from MonthCalendarEnv. The scene
 * is only read, and its layout and items are borrowed through pointers.
 */
#include "calendar/month/MonthPagePainter.h"

#include "calendar/month/MonthCalendarEnv.h"
#include "calendar/monthlayout/MonthTexts.h"
#include "toolkit/dates/FunctionDates.h"

#include <QPainter>

namespace {

// Works on its own copy, so the shared palette keeps its colours; the given alpha replaces the one
// the colour had.
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

void fillLine(QPainter& p, const QRectF& r, const QColor& c) { p.fillRect(r, c); }

void drawPieces(QPainter& p, const MonthPageScene& s, int row, const MonthCalendarEnv::Colors& colors)
{
    const MonthPageMetrics& m = s.metrics;
    const QFont font = MonthCalendarEnv::defaultFont(9);
    for (const CalItem& piece : s.layout->weekArray(row)) {
        if (!m.isLineDrawn(piece.drawLineInBlock))
            continue;
        // source is an index into the items. Without a list, or with an index outside it, the bar
        // is still drawn, in pale grey instead of the note's colour.
        const Data_Note* note = (s.items && piece.source >= 0 && piece.source < s.items->size())
                                    ? &s.items->at(piece.source) : nullptr;
        const QRectF bar = m.barRect(piece);
        // White goes first to hide the column lines and today's tint, which would otherwise show
        // through a translucent bar.
        p.fillRect(bar, Qt::white);
        p.fillRect(bar, note ? note->getBGColor() : withAlpha(colors.darkGray, 0.2));
        if (piece.itemTitle.isEmpty())
            continue;
        QColor text = colors.darkText;
        // Type 8 is decided by dayOff alone; being checked fades the title, and strikes it through
        // below, just for types 1 and 7.
        if (piece.itemType == 8)
            text = piece.dayOff ? colors.red : colors.darkText;
        else if (piece.checked && (piece.itemType == 1 || piece.itemType == 7))
            text = withAlpha(colors.darkText, 0.5);
        const QRectF titleRect = m.titleRect(piece);
        p.setFont(font);
        p.setPen(text);
        p.save();
        p.setClipRect(titleRect);
        p.drawText(titleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, piece.itemTitle);
        p.restore();
        if (piece.checked && (piece.itemType == 1 || piece.itemType == 7)) {
            // Centres a line one unit thick on y: for 20 it covers 19.5 to 20.5. It spans the
            // title's whole rectangle, however short the text is.
            const double y = m.strikeY(piece);
            p.fillRect(QRectF(titleRect.left(), y - 0.5, titleRect.width(), 1), QColor(153, 153, 153));
        }
    }
}

} // namespace

void MonthPagePainter::paint(QPainter& p, const MonthPageScene& s)
{
    if (!s.layout)
        return;
    const MonthPageMetrics& m = s.metrics;
    const MonthGrid& g = s.layout->grid();
    const MonthCalendarEnv::Colors colors = MonthCalendarEnv::colors();
    const int rows = g.rows();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    // Rows must go from top to bottom: the column lines run on to the page's lower edge, and the
    // next row's white covers them before drawing its own.
    for (int row = 0; row < rows; ++row) {
        const double top = m.rowTop(row);
        p.fillRect(QRectF(0, top, m.width, m.dayHeight), Qt::white);
        for (int c = 1; c <= 6; ++c)
            fillLine(p, QRectF(c * m.dayWidth - 0.25, top, 0.5, m.height - top), QColor(233, 233, 233));
        if (s.todayPos >= 0 && s.todayPos / 7 == row) {
            const QRectF cell = m.cellRect(s.todayPos);
            p.fillRect(cell, withAlpha(colors.tint, 0.03));
            // This strong band lies behind the day number, which is why today's number is drawn
            // white further down.
            p.fillRect(QRectF(cell.left(), cell.top(), cell.width(), m.dayNumFontSize + 8), withAlpha(colors.tint, 0.8));
            p.fillRect(QRectF(0, top, m.width, 2), withAlpha(colors.tint, 0.16));
        }
        if (s.korea) {
            // One label a week, taken from the day in the row's first column.
            const QString lunar = MonthTexts::lunarLabel(g.dateOfCell(row * 7));
            if (!lunar.isEmpty()) {
                p.setFont(MonthCalendarEnv::defaultFont(m.weekDayFontSize));
                p.setPen(colors.lightGray);
                const QRectF r = m.lunarRect(row);
                p.save();
                p.setClipRect(r);
                p.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, lunar);
                p.restore();
            }
        }
        drawPieces(p, s, row, colors);
    }

    // Weekday initials in the first row.
    p.setFont(MonthCalendarEnv::lightFont(m.weekDayFontSize));
    const FunctionDates& dates = MonthCalendarEnv::dates();
    for (int c = 0; c < 7; ++c) {
        QColor color = c == g.sundayPosOfCal ? colors.red : colors.gray;
        // The names share the first row with its days, so the name turns white only if today is in
        // that row, in this column.
        if (s.todayPos >= 0 && s.todayPos < 7 && s.todayPos == c)
            color = Qt::white;
        p.setPen(color);
        const QRectF r = m.weekdayRect(c);
        p.save();
        p.setClipRect(r);
        p.drawText(r, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine,
                   dates.getShortWeekDayName(g.weekdayOfColumn(c)).toUpper());
        p.restore();
    }

    // Drawn once all rows are filled, since each line straddles a boundary and the lower row's
    // white would hide half of it.
    for (int row = 1; row < rows; ++row)
        fillLine(p, QRectF(0, m.rowTop(row) - 0.25, m.width, 0.5), QColor(223, 223, 223));

    if (s.selectedDayPos >= 0) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(colors.tint, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m.selectionFrame(s.selectedDayPos));
        p.restore();
    }

    // Day numbers come last, so neither bars nor the selection frame can cover them. Today's white
    // wins over red, and red days outside the month are faded to 0.4.
    p.setFont(MonthCalendarEnv::defaultFont(m.dayNumFontSize));
    for (int cell = 0; cell < g.cellCount(); ++cell) {
        const QDate day = g.dateOfCell(cell);
        const bool red = cell % 7 == g.sundayPosOfCal || s.layout->isRedDay(day);
        QColor color;
        if (cell == s.todayPos)
            color = Qt::white;
        else if (g.isInMonth(cell))
            color = red ? colors.red : colors.darkGray;
        else
            color = red ? withAlpha(colors.red, 0.4) : colors.lightGray;
        p.setPen(color);
        const QRectF r = m.dayNumberRect(cell);
        p.save();
        p.setClipRect(r);
        p.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, QString::number(day.day()));
        p.restore();
    }
}
