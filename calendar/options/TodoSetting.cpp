#include "calendar/options/TodoSetting.h"

#include "calendar/options/AlarmSetting.h"
#include "calendar/options/OptionScreen.h"
#include "calendar/options/RepeatSetting.h"
#include "calendar/options/StatusSetting.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "toolkit/Function.h"
#include "toolkit/controls/DatePicker.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/LineView.h"
#include "toolkit/controls/ToggleSwitch.h"
#include "toolkit/controls/UIRoundedButton.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimeZone>

namespace {

UIRoundedButton* dateButton(QWidget* parent, const QString& key, const QRect& frame)
{
    auto* b = new UIRoundedButton(parent);
    b->setButtonStyle(0, 1);
    b->setTitleFont(OptionScreen::boldFont(12));
    b->setText(LocalizedString(key));
    b->setGeometry(frame);
    return b;
}

} // namespace

TodoSetting::TodoSetting(Data_Note& note, TodoSettingDelegate* delegate, QWidget* parent)
    : NavScreen(parent)
    , logic_(note, delegate)
    , noDateBtn_(dateButton(this, QStringLiteral("22_23"), QRect(8, 10, 74, 34)))
    , todayBtn_(dateButton(this, QStringLiteral("22_08"), QRect(85, 10, 74, 34)))
    , tomorrowBtn_(dateButton(this, QStringLiteral("22_09"), QRect(162, 10, 74, 34)))
    , somedayBtn_(dateButton(this, QStringLiteral("22_10"), QRect(239, 10, 74, 34)))
    , labelDueTime_(new QLabel(LocalizedString(QStringLiteral("38_35")), this))
    , switchDueTime_(new ToggleSwitch(this))
    , dueDatePicker_(new DatePicker(DatePicker::Mode::DateAndTime, this))
    , tView_(new GroupedTable(this))
{
    setTitle(LocalizedString(QStringLiteral("23_04")));
    setModalInPopover(true);
    setContentSize(QSize(320, 462));
    setLeftItem(BarItem::cancel([this] { cancelSetting(); }));
    setRightItem(BarItem::done([this] { doneSetting(); }));

    // No date and some day leave the logic's picker date and all-day flag alone, so only the rows
    // are read again; their repeat and alarm texts change because both choices clear those
    // settings.
    connect(noDateBtn_, &QAbstractButton::clicked, this, [this] { logic_.OnNoDate(); reloadTable(); });
    connect(somedayBtn_, &QAbstractButton::clicked, this, [this] { logic_.OnSomeday(); reloadTable(); });
    // Today and tomorrow move the logic's picker date, so the picker has to be set as well as the
    // rows.
    connect(todayBtn_, &QAbstractButton::clicked, this, [this] { logic_.OnToday(); syncControls(); });
    connect(tomorrowBtn_, &QAbstractButton::clicked, this, [this] { logic_.OnTomorrow(); syncControls(); });

    // The label takes what the switch leaves over: with a switch 50 wide it runs from 10 to 250,
    // and the switch from 260 to 310, which keeps 10 free at the right edge.
    const int sw = int(FunctionAppearance::getSwitchWidth());
    labelDueTime_->setGeometry(10, 58, 320 - sw - 30, 26);
    labelDueTime_->setFont(OptionScreen::font(14));
    labelDueTime_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labelDueTime_->setWordWrap(true);
    labelDueTime_->setStyleSheet(QStringLiteral("color: %1;").arg(OptionScreen::darkTextColor().name()));
    switchDueTime_->setGeometry(320 - sw - 10, 56, sw, ToggleSwitch::kHeight);
    // clicked comes from the user's tap and not from setChecked, so syncControls can set the
    // switch without calling OnSwitchDueTime again.
    connect(switchDueTime_, &QAbstractButton::clicked, this, [this](bool on) {
        logic_.OnSwitchDueTime(on);
        syncControls();
    });

    dueDatePicker_->setGeometry(0, 90, 320, 162);
    // The picker splits its seconds into day and hour by the zone gFunction names; without
    // gFunction it keeps the zone it was made with.
    if (gFunction)
        dueDatePicker_->setTimeZone(QTimeZone(gFunction->timeZoneId().toUtf8()));
    dueDatePicker_->setMinuteInterval(5);
    // The hours as the due-date texts write them.
    dueDatePicker_->setTwelveHourClock(gFunction && gFunction->hasTwelveHourClock());
    connect(dueDatePicker_, &DatePicker::dateChanged, this, [this](double d) { logic_.changeDate(d); });

    // The heights add up to the content size: the table ends at 226 + 176 = 402, where the footer
    // starts, and 402 + 60 = 462. A change to one of them has to move the others.
    tView_->setGeometry(0, 226, 320, 176);
    tView_->setScrollEnabled(false);
    tView_->setBackgroundColor(Qt::transparent);
    tView_->setDeselectDelayMs(100);
    tView_->setTintColor(OptionScreen::tintColor());
    connect(tView_, &GroupedTable::rowTapped, this, [this](TableIndex index) { openRow(index.row); });

    auto* footer = new LineView(QRect(0, 402, 320, 60), 1, QColor(255, 255, 255, 128), 0.5, false, this);
    deleteBtn_ = new QPushButton(LocalizedString(QStringLiteral("21_23")), footer);
    deleteBtn_->setGeometry(10, 3, 300, 44);
    deleteBtn_->setFont(OptionScreen::boldFont(16));
    // The fixed red is used only when gFunction is null.
    const QColor red = gFunction ? gFunction->redColor : QColor(218, 55, 55);
    deleteBtn_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; }"
                                             "QPushButton:pressed { color: %2; }")
                                  .arg(red.name(), red.lighter(150).name()));
    connect(deleteBtn_, &QPushButton::clicked, this, [this] { OnDelete(); });

    // An editor pushed by openRow may have changed the note while this screen was covered, so the
    // row texts are made anew.
    connect(this, &NavScreen::shownAgain, this, [this] { reloadTable(); });
    syncControls();
    // The picker reaches down to 90 + 162 = 252 and the table starts at 226, so they overlap by
    // 26. The table was created later and would lie on top, hence the raise.
    dueDatePicker_->raise();
}

// Sets the switch, the picker and the rows from the logic. It changes nothing in the note, so it
// may follow any call that did.
void TodoSetting::syncControls()
{
    const bool allDay = logic_.allDay();
    switchDueTime_->setChecked(allDay);
    dueDatePicker_->setMode(allDay ? DatePicker::Mode::Date : DatePicker::Mode::DateAndTime);
    // A dateChanged sent by setDate would run changeDate, which writes the due date with nodate 0:
    // merely opening the screen could give an undated to-do a date.
    const QSignalBlocker block(dueDatePicker_);
    dueDatePicker_->setDate(logic_.pickerDate());
    reloadTable();
}

// Builds all three rows from the note on each call. No text is kept between calls, so a change to
// the note shows only after this has run.
void TodoSetting::reloadTable()
{
    TableSection section;
    for (int r = 0; r < 3; ++r) {
        TableRow row;
        row.title = LocalizedString(TodoSettingLogic::rowTitleKey(r));
        row.titleFont = OptionScreen::boldFont(15);
        row.detail = logic_.rowDetail(r);
        row.detailFont = OptionScreen::font(15);
        row.accessory = TableRow::Accessory::Disclosure;
        section.rows << row;
    }
    tView_->setSections({section});
}

void TodoSetting::openRow(int row)
{
    // Must come before the editor is made: it gives an undated to-do today's date if the repeat or
    // alarm row was tapped, and the editor then starts from a dated note. The sync after it shows
    // that new date in the picker.
    logic_.prepareRow(row);
    syncControls();
    NavController* nav = navController();
    Data_Note& note = logic_.note();
    NavScreen* next = nullptr;
    switch (row) {
    // The logic is the delegate of all three editors and passes their answers on to the owner
    // under its own codes.
    case 0: next = new StatusSetting(note, &logic_); break;
    case 1: next = new RepeatSetting(note, &logic_); break;
    case 2: next = new AlarmSetting(note, &logic_); break;
    default: return;
    }
    // With no stack to push onto, nothing would take over the new editor, so it is deleted here.
    if (nav)
        nav->push(next, OptionScreen::animated());
    else
        delete next;
}

void TodoSetting::OnDelete()
{
    const AlertQuestion sheet = destructiveSheet(LocalizedString(QStringLiteral("21_23")), LocalizedString(QStringLiteral("31_06")), deleteBtn_);
    showAlert(this, sheet, [this](int index, const QStringList&) {
        // Index 0 is the destructive answer; any other closes the sheet without effect. The logic
        // only reports code 5, and the to-do itself is left to the owner.
        if (index == 0)
            logic_.confirmDelete();
    });
}

void TodoSetting::paintEvent(QPaintEvent*)
{
    // The table's background is transparent, so this white is what shows around its rows.
    QPainter(this).fillRect(rect(), Qt::white);
}
