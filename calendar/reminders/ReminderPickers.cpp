/*
 * Gives the pickers a common frame and turns what the user does on the wheel into delegate calls.
 * The base class places a clear closing area, a bar and a wheel; each subclass creates its wheel
 * and hands it over with setWheel. A change runs from the wheel's signal, directly or through
 * rowChosen, to the delegate with code 1, while the close key and the clear area both end in the
 * virtual onClose, which sends code 0. Closing only reports: the view neither hides nor deletes
 * itself here.
 */
#include "calendar/reminders/ReminderPickers.h"

#include "calendar/reminders/ReminderEditState.h"
#include "platform/core/Strings.h"
#include "toolkit/controls/DatePicker.h"
#include "toolkit/controls/WheelPicker.h"

#include <QPainter>
#include <QResizeEvent>

namespace Reminders {

namespace {

// The close key: a small rounded key with a down chevron.
QPushButton* makeCloseKey(QWidget* parent, bool wide)
{
    auto* b = new QPushButton(parent);
    b->setFlat(true);
    b->setText(QStringLiteral("\u2304"));
    b->setToolTip(QStringLiteral("Close"));
    b->setStyleSheet(wide ? QStringLiteral("QPushButton{background:rgba(255,255,255,0.85);border:1px solid #A0A4AA;"
                                           "border-radius:5px;font-size:20px;color:#3F3F3F;margin:4px 4px 3px 4px;}")
                          : QStringLiteral("QPushButton{background:#F4F5F7;border:1px solid #A0A4AA;"
                                           "border-radius:5px;font-size:20px;color:#3F3F3F;margin:4px 4px 3px 4px;}"));
    return b;
}

} // namespace

ReminderPickerView::ReminderPickerView(const QRect& frame, bool wideCloseKey, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
    background_ = new QPushButton(this);
    background_->setFlat(true);
    background_->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;}"));
    // onClose is pure virtual in this class, so it is called from the click and not from the
    // constructor; by then the subclass is complete.
    connect(background_, &QPushButton::clicked, this, [this] { onClose(); });
    bar_ = new QWidget(this);
    close_ = makeCloseKey(bar_, wideCloseKey);
    connect(close_, &QPushButton::clicked, this, [this] { onClose(); });
    // No wheel exists yet, so this pass places only the other parts; setWheel runs the layout
    // again.
    layoutParts();
}

void ReminderPickerView::setWheel(QWidget* wheel)
{
    // The wheel is not reparented here, so it must already be a child of this view for the layout
    // coordinates to fit. The view itself is translucent, hence the wheel fills its own background
    // in white.
    wheel_ = wheel;
    wheel_->setAutoFillBackground(true);
    QPalette p = wheel_->palette();
    p.setColor(QPalette::Window, Qt::white);
    wheel_->setPalette(p);
    layoutParts();
}

void ReminderPickerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void ReminderPickerView::layoutParts()
{
    const int w = width(), h = height();
    background_->setGeometry(0, 0, w, h);
    // 253 is kWheelHeight plus kBarHeight (216 + 37), which seats the bar directly on the wheel:
    // at a height of 480 the bar starts at 227 and the wheel at 264. A change to either constant
    // must be made here too.
    bar_->setGeometry(0, h - 253, w, kBarHeight);
    close_->setGeometry(w - 45, 0, 45, kBarHeight);
    if (wheel_)
        wheel_->setGeometry(0, h - kWheelHeight, w, kWheelHeight);
}

// ---- Date ---------------------------------------------------------------

ReminderDateView::ReminderDateView(const QRect& frame, double date, int mode, double minimumDate, QWidget* parent)
    : ReminderPickerView(frame, mode == 2, parent), mode_(mode)
{
    // Mode 2 picks a day alone; the other modes pick a time as well, in steps of five minutes.
    picker_ = new DatePicker(mode == 2 ? DatePicker::Mode::Date : DatePicker::Mode::DateAndTime, this);
    if (mode != 2)
        picker_->setMinuteInterval(5);
    if (!std::isnan(minimumDate))
        picker_->setMinimumDate(minimumDate);
    // Set before dateChanged is connected, so the starting date is not reported as a change.
    picker_->setDate(date);
    setWheel(picker_);
    connect(picker_, &DatePicker::dateChanged, this, [this](double d) {
        if (delegate)
            delegate(1, d, mode_);
    });
    if (mode == 2) {
        bar()->setAutoFillBackground(true);
        QPalette p = bar()->palette();
        p.setColor(QPalette::Window, QColor(200, 204, 210, 128));
        bar()->setPalette(p);
        // Created for mode 2 alone; in the other modes noEndButton() returns null.
        noEnd_ = new QPushButton(LocalizedString(QStringLiteral("108_25")), bar());
        noEnd_->setGeometry(6, 4, 130, 30);
        noEnd_->setStyleSheet(QStringLiteral("QPushButton{background:#FFFFFF;border:1px solid #A0A4AA;border-radius:6px;"
                                             "color:#3F3F3F;font-weight:bold;font-size:15px;}"));
        connect(noEnd_, &QPushButton::clicked, this, [this] { onNoRepeatEnd(); });
    }
}

void ReminderDateView::onNoRepeatEnd()
{
    if (!delegate)
        return;
    // Two answers in a fixed order: code 2 for no end date, then code 0 to close. Both carry NaN,
    // so the handler has to go by the code and not by the date.
    delegate(2, std::numeric_limits<double>::quiet_NaN(), mode_);
    delegate(0, std::numeric_limits<double>::quiet_NaN(), mode_);
}

void ReminderDateView::onClose()
{
    // The date is NaN on closing because each change has already gone out with code 1. A picker
    // closed untouched therefore reports no date at all.
    if (delegate)
        delegate(0, std::numeric_limits<double>::quiet_NaN(), mode_);
}

// ---- Rows ---------------------------------------------------------------

ReminderRowsView::ReminderRowsView(const QRect& frame, const QStringList& rows, int startRow, Qt::Alignment align,
                                   int fontSize, QWidget* parent)
    : ReminderPickerView(frame, false, parent)
{
    wheel_ = new WheelPicker(this);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(fontSize);
    wheel_->setRowFont(f);
    wheel_->setRowHeight(44);
    wheel_->setShowsSelectionIndicator(true);
    wheel_->setColumns({WheelColumn{frame.width(), rows, align}});
    // Keeps the start row inside the list: with six rows, 9 becomes 5 and -1 becomes 0. An empty
    // list is skipped, as its bounds would be 0 and -1, and qBound needs the lower one not to
    // exceed the upper.
    if (!rows.isEmpty())
        wheel_->selectRow(0, qBound(0, startRow, int(rows.size()) - 1));
    setWheel(wheel_);
    // Connected after selectRow, so the start row cannot reach rowChosen, which is still pure
    // virtual while this constructor runs.
    connect(wheel_, &WheelPicker::rowSelected, this, [this](int, int row) { rowChosen(row); });
}

int ReminderRowsView::selectedRow() const
{
    return wheel_->selectedRow(0);
}

QStringList ReminderRepeatView::rowTexts()
{
    QStringList out;
    // The row number is the repeat mode itself, 0 to 5. The constructor passes the mode as start
    // row on that basis, so the order must not change.
    for (int mode = 0; mode <= 5; ++mode)
        out << QStringLiteral("   %1   ").arg(ReminderEditState::repeatRowText(mode));
    return out;
}

ReminderRepeatView::ReminderRepeatView(const QRect& frame, int repeatMode, QWidget* parent)
    : ReminderRowsView(frame, rowTexts(), repeatMode, Qt::AlignLeft | Qt::AlignVCenter, 20, parent)
{
}

void ReminderRepeatView::onClose()
{
    // Closing sends the row the wheel stands on, so the handler gets an answer even when the wheel
    // was never moved.
    if (delegate)
        delegate(0, selectedRow());
}

void ReminderRepeatView::rowChosen(int row)
{
    if (delegate)
        delegate(1, row);
}

QStringList ReminderPriorityView::rowTexts()
{
    // The order must match ReminderEditState::priorityRow and priorityForRow, where rows 0 to 3
    // stand for the priorities 0, 9, 5 and 1.
    return {LocalizedString(QStringLiteral("108_08")), LocalizedString(QStringLiteral("108_09")),
            LocalizedString(QStringLiteral("108_10")), LocalizedString(QStringLiteral("108_11"))};
}

ReminderPriorityView::ReminderPriorityView(const QRect& frame, int priorityRow, QWidget* parent)
    : ReminderRowsView(frame, rowTexts(), priorityRow, Qt::AlignHCenter | Qt::AlignVCenter, 24, parent)
{
}

void ReminderPriorityView::onClose()
{
    if (delegate)
        delegate(0, selectedRow());
}

void ReminderPriorityView::rowChosen(int row)
{
    if (delegate)
        delegate(1, row);
}

namespace {
QStringList listTitles(const QList<ReminderListRow>& lists)
{
    QStringList out;
    for (const ReminderListRow& l : lists)
        out << l.title;
    return out;
}
} // namespace

// Falls back to 0 for an empty list too; the constructor of the rows view then selects nothing.
int ReminderGroupView::startRow(const QList<ReminderListRow>& lists, const QString& currentId)
{
    for (int i = 0; i < lists.size(); ++i)
        if (lists[i].identifier == currentId)
            return i;
    return 0;
}

// The titles and the start row come from the parameter, since lists_ is not built until the base
// constructor has finished.
ReminderGroupView::ReminderGroupView(const QRect& frame, const QList<ReminderListRow>& lists,
                                     const QString& currentId, QWidget* parent)
    : ReminderRowsView(frame, listTitles(lists), startRow(lists, currentId), Qt::AlignLeft | Qt::AlignVCenter, 14,
                       parent),
      lists_(lists)
{
}

void ReminderGroupView::onClose()
{
    // Unlike the repeat and priority pickers, closing sends no choice, only an empty identifier;
    // the chosen list has already gone out with code 1.
    if (delegate)
        delegate(0, QString());
}

void ReminderGroupView::rowChosen(int row)
{
    // The row indexes lists_, which has the same order as the titles on the wheel. A row outside
    // it changes nothing and is not reported.
    if (row < 0 || row >= lists_.size())
        return;
    selectedCal_ = lists_[row].identifier;
    if (delegate)
        delegate(1, selectedCal_);
}

} // namespace Reminders
