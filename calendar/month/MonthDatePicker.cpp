/*
 * Draws a whole month as one clickable button and keeps the few values the drawing needs.
 * resetCalendar turns two optional dates, given in seconds, into a month grid, a title and cell
 * positions, and paintEvent only reads them. A new day, month or first weekday therefore shows up
 * only after another resetCalendar. Sizes are worked out afresh from the widget at each paint, and
 * the lit look is read from the highlight, selection and pressed states at that moment.
 */
#include "calendar/month/MonthDatePicker.h"

#include "calendar/month/MonthCalendarEnv.h"
#include "calendar/monthlayout/MonthTexts.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/dates/FunctionDates.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Turns an opacity of 0 to 1 into the 0 to 255 that QColor takes, rounded to nearest: 0.65 gives
// 165.75, and with the added half it is cut to 166.
QColor dark(double a) { return QColor(0, 0, 0, int(a * 255 + 0.5)); }
QColor light(double a) { return QColor(255, 255, 255, int(a * 255 + 0.5)); }
QColor sundayRed(double a) { return QColor(199, 57, 8, int(a * 255 + 0.5)); }

} // namespace

// Any mode other than FolderPanel becomes PickerTile, so the rest of the class has just two cases
// to tell apart.
MonthDatePicker::MonthDatePicker(int mode, std::optional<double> calendarDate, std::optional<double> selectedDate,
                                 bool userInteractionEnabled, const QRect& frame, QWidget* parent)
    : QAbstractButton(parent), mode_(mode == FolderPanel ? FolderPanel : PickerTile)
{
    // The flag does not stop the picker's own click: the folder panel's small
    // calendar takes no taps on its days, yet a click on it opens the month.
    (void)userInteractionEnabled;
    // A picture that is clicked, like the toolkit's buttons: it never takes
    // the keyboard from the text being typed.
    setFocusPolicy(Qt::NoFocus);
    setGeometry(frame);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (delegate_)
            delegate_->Response_MonthDatePicker(this);
    });
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
    // Comes after mode_ is set, because the form of the title depends on it.
    resetCalendar(calendarDate, selectedDate);
}

void MonthDatePicker::setHighlighted(bool on)
{
    highlighted_ = on;
    update();
}

// Lights a picker tile only: the folder panel's fill looks at the highlight and the pressed state,
// not at this flag.
void MonthDatePicker::setSelected(bool on)
{
    selected_ = on;
    update();
}

MiniMonthMetrics MonthDatePicker::metrics() const
{
    return MiniMonthMetrics::make(mode_, size(), grid_.rows());
}

void MonthDatePicker::resetCalendar(std::optional<double> calendarDate, std::optional<double> selectedDate)
{
    const FunctionDates& dates = MonthCalendarEnv::dates();
    if (calendarDate) {
        const QDate d = MonthCalendarEnv::dayOf(*calendarDate);
        calendarYear_ = d.year();
        calendarMonth_ = d.month();
        calendarDay_ = d.day();
    } else {
        calendarYear_ = calendarMonth_ = calendarDay_ = -1;
    }
    // Without a calendar date the fields hold -1, fail the test for being above 0, and the current
    // year and month stand in.
    const int year = calendarYear_ > 0 ? calendarYear_ : MonthCalendarEnv::today().year();
    const int month = calendarMonth_ > 0 ? calendarMonth_ : MonthCalendarEnv::today().month();
    grid_ = MonthGrid::make(year, month, MonthCalendarEnv::firstWeekday());

    selectPosInMonth_ = -1;
    if (selectedDate) {
        const QDate s = MonthCalendarEnv::dayOf(*selectedDate);
        // firstStartPos is the cell of the 1st, so with 3 the 10th lands in cell 12. A selected
        // day of another month leaves the position at -1, even if the grid shows that day at its
        // edge.
        if (s.year() == year && s.month() == month)
            selectPosInMonth_ = grid_.firstStartPos + s.day() - 1;
    }
    strMonth_ = mode_ == PickerTile ? MonthTexts::shortMonthName(dates, month)
                                    : dates.getYearMonthStrFromDate(calendarDate);
    const QDate today = MonthCalendarEnv::today();
    // Limited to the shown month as well: today is not circled where it appears as a leading or
    // trailing day in a neighbouring month's picture.
    todayPosInMonth_ = (today.year() == year && today.month() == month) ? grid_.firstStartPos + today.day() - 1 : -1;
    update();
}

void MonthDatePicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    // All that follows, fills included, is cut to these rounded corners.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    p.setClipPath(clip);

    const MiniMonthMetrics m = metrics();
    const QColor tint = MonthCalendarEnv::colors().tint;
    const bool lit = highlighted_ || selected_ || isDown();
    const bool background4 = gSettings.OPT_DEFAULTBACKGROUND == 4;
    // Lighten over the dark desktop background, darken over the others.
    const QPainter::CompositionMode blend =
        background4 ? QPainter::CompositionMode_Lighten : QPainter::CompositionMode_Multiply;

    if (mode_ == PickerTile && lit)
        p.fillRect(rect(), tint);
    else if (mode_ == FolderPanel && (highlighted_ || isDown()))
        p.fillRect(rect(), light(0.4));

    if (mode_ == FolderPanel) {
        p.setFont(MonthCalendarEnv::defaultFont(m.dayFontSize * 0.9));
        const FunctionDates& dates = MonthCalendarEnv::dates();
        for (int c = 0; c < 7; ++c) {
            const int weekday = grid_.weekdayOfColumn(c);
            p.setPen(weekday == 1 ? sundayRed(0.8) : light(0.8));
            p.drawText(m.weekdayRect(c), Qt::AlignCenter, dates.getShortWeekDayName(weekday));
        }
        // Set after the weekday row, so those names are painted plainly while the title and the
        // digits blend with the background. A picker tile stays in the default mode throughout.
        p.setCompositionMode(blend);
    }

    // Strong enough to read: the digits and the month name stand out from the
    // blue desktop and from the white picker tiles.
    QColor monthColor = dark(0.65);
    if (mode_ == FolderPanel && background4)
        monthColor = light(0.7);
    if (mode_ == PickerTile && lit)
        monthColor = light(0.7);
    p.setPen(monthColor);
    p.setFont(MonthCalendarEnv::defaultFont(m.monthFontSize));
    p.drawText(m.monthRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, strMonth_.toUpper());

    // A lit tile is filled with the tint: red Sundays would hardly show on
    // it, so they are drawn light there, as the month name is.
    const bool litTile = mode_ == PickerTile && lit;
    // On a lit tile the opacity is raised a little, so 0.35 becomes 0.5. The cap keeps 1 + 0.15
    // from giving an alpha above 255, which QColor does not accept.
    auto sundayColor = [litTile](double a) { return litTile ? light(std::min(1.0, a + 0.15)) : sundayRed(a); };

    const QFont dayFont = MonthCalendarEnv::defaultFont(m.dayFontSize);
    const QFont todayFont = MonthCalendarEnv::boldFont(m.dayFontSize);
    const bool lightDays = mode_ == FolderPanel && background4;
    for (int cell = 0; cell < grid_.cellCount(); ++cell) {
        const QRectF r = m.dayRect(cell);
        const bool sunday = cell % 7 == grid_.sundayPosOfCal;
        const QString text = QString::number(grid_.dateOfCell(cell).day());
        // In the folder panel today's circle needs plain painting, as white under Multiply would
        // leave the background unchanged. The blend mode has to be put back before the loop goes
        // on, or the remaining days would be drawn without it.
        if (cell == todayPosInMonth_) {
            if (mode_ == FolderPanel)
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.setPen(Qt::NoPen);
            p.setBrush(mode_ == PickerTile ? tint : light(0.7));
            p.drawEllipse(m.todayCircle(cell));
            p.setFont(todayFont);
            p.setPen(sunday ? sundayColor(1) : (mode_ == PickerTile ? QColor(Qt::white) : dark(0.8)));
            p.drawText(r, Qt::AlignHCenter | Qt::AlignTop, text);
            if (mode_ == FolderPanel)
                p.setCompositionMode(blend);
            continue;
        }
        // Days outside the month keep their hue and only lose opacity, so a Sunday among them is
        // still recognisable.
        QColor color;
        if (grid_.isInMonth(cell))
            color = sunday ? sundayColor(1) : (lightDays ? light(0.9) : dark(0.8));
        else
            color = sunday ? sundayColor(0.35) : (lightDays ? light(0.45) : dark(0.35));
        p.setFont(dayFont);
        p.setPen(color);
        p.drawText(r, Qt::AlignHCenter | Qt::AlignTop, text);
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}
