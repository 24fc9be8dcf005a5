/*
 * Lets the user set a date and a time on two pickers that start from the same moment. Any change
 * on either one sets a shared flag, and Done reads that flag to choose between an empty answer and
 * the joined date.
 */
#include "editor/popovers/ChangeDateTime.h"

#include "editor/popovers/PopoverRules.h"
#include "platform/core/Strings.h"
#include "toolkit/Function.h"
#include "toolkit/controls/DatePicker.h"

ChangeDateTime::ChangeDateTime(double date, QWidget* parent)
    : NavScreen(parent)
    , datePicker_(new DatePicker(DatePicker::Mode::Date, this))
    , timePicker_(new DatePicker(DatePicker::Mode::Time, this))
{
    setTitle(LocalizedString(QStringLiteral("23_21")));
    setContentSize(QSize(452, 216));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setRightItem(BarItem::done([this] { onDone(); }));

    datePicker_->setGeometry(-3, 0, 280, 230);
    timePicker_->setGeometry(268, 0, 184, 230);
    // The hours as the note's date texts write them.
    timePicker_->setTwelveHourClock(gFunction && gFunction->hasTwelveHourClock());
    for (DatePicker* p : {datePicker_, timePicker_}) {
        p->setMinuteInterval(1);
        // Set before the connection below, so filling in the starting date cannot count as a
        // change by the user.
        p->setDate(date);
        connect(p, &DatePicker::dateChanged, this, [this] { isModify_ = true; });
    }
}

void ChangeDateTime::onDone()
{
    if (!isModify_) {
        emit responseChangeDateTime(std::nullopt);
        return;
    }
    // Turning a wheel back to its start still answers a date, as the flag stays set.
    emit responseChangeDateTime(
        PopoverRules::combineDateAndTime(datePicker_->date(), timePicker_->date(), datePicker_->timeZone()));
}
