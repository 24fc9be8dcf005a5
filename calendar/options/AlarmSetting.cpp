/*
 * Builds the alarm editor's widgets and wires them to AlarmSettingLogic. Each control passes its
 * change to the logic, which edits the note at once, and applyControls() then copies the logic's
 * resulting state back into the widgets. Timed and all-day notes use different wheels; both sets
 * are created and the unsuitable one is hidden. Since edits go straight into the note, Done has
 * nothing to save and Cancel has to write the old values back.
 */
#include "calendar/options/AlarmSetting.h"

#include "calendar/options/AlarmSoundDlg.h"
#include "calendar/options/OptionScreen.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "toolkit/Function.h"
#include "toolkit/controls/DatePicker.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/ToggleSwitch.h"
#include "toolkit/controls/UIRoundedButton.h"
#include "toolkit/controls/WheelPicker.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QTimeZone>

namespace {

// Makes a preset button whose title is looked up under key; the parent owns it.
UIRoundedButton* presetButton(QWidget* parent, const QString& key, const QRect& frame)
{
    auto* b = new UIRoundedButton(parent);
    b->setButtonStyle(0, 1);
    b->setTitleFont(OptionScreen::boldFont(12));
    b->setText(LocalizedString(key));
    b->setGeometry(frame);
    return b;
}

} // namespace

AlarmSetting::AlarmSetting(Data_Note& note, AlarmSettingDelegate* delegate, QWidget* parent)
    : NavScreen(parent)
    , logic_(note, delegate)
{
    setTitle(LocalizedString(QStringLiteral("22_57")));
    setContentSize(QSize(320, 370));
    setLeftItem(BarItem::cancel([this] { cancelSetting(); }));
    setRightItem(BarItem::done([this] { doneSetting(); }));

    // To-dos have the every-day row at y 56, so the wheels and the sound table move down 36
    // points: the wheels start at 90 instead of 54.
    const int t = logic_.isTodo() ? 36 : 0;
    noneAlarmBtn_ = presetButton(this, QStringLiteral("22_23"), QRect(8, 10, 74, 34));
    btnOnTime_ = presetButton(this, QStringLiteral("22_61"), QRect(85, 10, 74, 34));
    btnBefore15Min_ = presetButton(this, QStringLiteral("22_62"), QRect(162, 10, 74, 34));
    btnBefor1Hour_ = presetButton(this, QStringLiteral("22_63"), QRect(239, 10, 74, 34));
    btnBefore15Min_->setTitleInsets(QMarginsF(2, 0, 2, 0));
    btnBefor1Hour_->setTitleInsets(QMarginsF(2, 0, 2, 0));
    connect(noneAlarmBtn_, &QAbstractButton::clicked, this, [this] { logic_.OnAlarmNone(); applyControls(); });
    connect(btnOnTime_, &QAbstractButton::clicked, this, [this] { logic_.OnAlarmSetOnTime(); applyControls(); });
    connect(btnBefore15Min_, &QAbstractButton::clicked, this, [this] { logic_.OnAlarmSet15Min(); applyControls(); });
    connect(btnBefor1Hour_, &QAbstractButton::clicked, this, [this] { logic_.OnAlarmSet1Hour(); applyControls(); });

    // For other notes the label and switch stay null, which is why applyControls() tests the
    // switch before using it.
    if (logic_.isTodo()) {
        const int sw = int(FunctionAppearance::getSwitchWidth());
        labelEveryday_ = new QLabel(LocalizedString(QStringLiteral("40_02")), this);
        labelEveryday_->setGeometry(10, 58, 320 - sw - 20, 26);
        labelEveryday_->setFont(OptionScreen::boldFont(12));
        labelEveryday_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        labelEveryday_->setStyleSheet(QStringLiteral("color: rgb(51,51,51);"));
        auto* shadow = new QGraphicsDropShadowEffect(labelEveryday_);
        // White, one point lower and without blur, the shadow draws a sharp light edge under the
        // letters.
        shadow->setColor(Qt::white);
        shadow->setOffset(0, 1);
        shadow->setBlurRadius(0);
        labelEveryday_->setGraphicsEffect(shadow);
        switchEveryday_ = new ToggleSwitch(this);
        switchEveryday_->setGeometry(320 - sw, 56, sw, 26 + 5);
        // Uses clicked, which setChecked() does not emit, so applyControls() can set the switch
        // without coming back here.
        connect(switchEveryday_, &QAbstractButton::clicked, this, [this](bool on) {
            logic_.OnSwitchEveryAlarm(on);
            applyControls();
        });
    }

    alarmDatePicker_ = new WheelPicker(this);
    alarmDatePicker_->setGeometry(0, t + 54, 320, 216);
    // The amount column starts empty because its rows depend on the unit; applyControls() fills
    // it.
    alarmDatePicker_->setColumns({{70, {}, Qt::AlignHCenter}, {220, AlarmSettingLogic::unitRows(), Qt::AlignLeft}});
    connect(alarmDatePicker_, &WheelPicker::rowSelected, this, [this](int column, int row) {
        // Column 1 is the unit, column 0 the amount. A new unit also resets the amount to its
        // first row, so the controls are applied again after either.
        if (column == 1)
            logic_.selectUnitRow(row);
        else
            logic_.selectAmountRow(row);
        applyControls();
    });

    alarmDatePicker2Left_ = new WheelPicker(this);
    alarmDatePicker2Left_->setGeometry(-30, t + 54, 170, 216);
    // Wider than the other wheels' first column: its rows are words, not numbers.
    alarmDatePicker2Left_->setColumns({{120, AlarmSettingLogic::daysBeforeRows(), Qt::AlignHCenter}});
    alarmDatePicker2_ = new DatePicker(DatePicker::Mode::Time, this);
    alarmDatePicker2_->setGeometry(110, t + 54, 210, 216);
    alarmDatePicker2_->setMinuteInterval(5);
    // The hours as the alarm texts write them.
    alarmDatePicker2_->setTwelveHourClock(gFunction && gFunction->hasTwelveHourClock());
    // changeAlarmDate() gets the minute of the day through gFunction, so the wheel shows its times
    // in gFunction's zone.
    if (gFunction)
        alarmDatePicker2_->setTimeZone(QTimeZone(gFunction->timeZoneId().toUtf8()));
    // Both all-day wheels share this handler because the logic takes the day row and the time
    // together; moving one sends the current value of the other too.
    auto allDayChanged = [this] {
        logic_.changeAlarmDate(alarmDatePicker2Left_->selectedRow(0), alarmDatePicker2_->date());
        applyControls();
    };
    connect(alarmDatePicker2Left_, &WheelPicker::rowSelected, this, allDayChanged);
    connect(alarmDatePicker2_, &DatePicker::dateChanged, this, allDayChanged);

    tView_ = new GroupedTable(this);
    // The table begins 44 points above the wheels' lower edge (t + 226 against t + 270), so it is
    // raised over them once everything is built.
    tView_->setGeometry(0, t + 270 - 44, 320, 204);
    tView_->setBackgroundColor(Qt::transparent);
    tView_->setScrollEnabled(false);
    connect(tView_, &GroupedTable::rowTapped, this, [this](TableIndex) { openSoundChooser(); });
    connect(this, &NavScreen::shownAgain, this, [this] { reloadSoundRow(); });

    // The none button is left out of this list because it serves both kinds of note.
    const bool allDay = logic_.isAllDay();
    for (QWidget* w : {static_cast<QWidget*>(btnOnTime_), static_cast<QWidget*>(btnBefore15Min_),
                       static_cast<QWidget*>(btnBefor1Hour_), static_cast<QWidget*>(alarmDatePicker_)})
        w->setVisible(!allDay);
    alarmDatePicker2Left_->setVisible(allDay);
    alarmDatePicker2_->setVisible(allDay);
    tView_->raise();
    // Comes last because applyControls() touches the wheels and the table, which must exist by
    // then. It also reports to the delegate once, before the user has changed anything.
    updateAlarm();
}

void AlarmSetting::updateAlarm()
{
    logic_.updateAlarm();
    applyControls();
}

void AlarmSetting::applyControls()
{
    // A reference to the logic's own state, so it shows what the last updateAlarm() left there.
    const AlarmControls& c = logic_.controls();
    if (!c.allDay) {
        alarmDatePicker_->selectRow(1, c.unitRow);
        // The rows are replaced before one is selected, because the selection refers to the new
        // unit's list. An amount row of -1, meaning an empty column, is passed as 0.
        alarmDatePicker_->setRows(0, c.amountRows);
        alarmDatePicker_->selectRow(0, qMax(0, c.amountRow));
        // "1 hour before", "2 hours before": the units read with the amount.
        alarmDatePicker_->setRows(1, AlarmSettingLogic::unitRows(c.amountRow == 0 ? 1 : 0));
    } else {
        // These values are unset until the alarm has been on, and the wheels then keep their
        // position.
        if (c.daysBeforeRow)
            alarmDatePicker2Left_->selectRow(0, *c.daysBeforeRow);
        if (c.timeOfDay)
            alarmDatePicker2_->setDate(*c.timeOfDay);
    }
    if (switchEveryday_)
        switchEveryday_->setChecked(c.everyDay);
    reloadSoundRow();
}

// Rebuilds the table's single row from the logic's controls, so the sound title must be up to date
// there first.
void AlarmSetting::reloadSoundRow()
{
    TableRow row;
    row.title = LocalizedString(QStringLiteral("38_36"));
    row.titleFont = OptionScreen::boldFont(15);
    row.shrinkTitleToFit = true;
    row.detail = logic_.controls().soundTitle;
    row.detailFont = OptionScreen::font(15);
    row.accessory = TableRow::Accessory::Disclosure;
    TableSection s;
    s.rows << row;
    tView_->setSections({s});
}

void AlarmSetting::openSoundChooser()
{
    // The chooser starts with the sound list for this kind of note and the position stored in
    // extraint3; its answer arrives in Response_AlarmSoundDlg().
    auto* dlg = new AlarmSoundDlg(logic_.soundMode(), logic_.note().extraint3(), 0);
    dlg->setDelegate(this);
    if (navController())
        navController()->push(dlg, OptionScreen::animated());
    else
        delete dlg;
}

void AlarmSetting::Response_AlarmSoundDlg(int code, int mode, int soundidx)
{
    logic_.Response_AlarmSoundDlg(code, mode, soundidx);
    applyControls();
}

// The old alarm fields are back in the note, and the delegate has been told, before the screen
// pops.
void AlarmSetting::cancelSetting()
{
    logic_.cancelSetting();
    applyControls();
    OptionScreen::popSelf(this);
}

void AlarmSetting::doneSetting()
{
    OptionScreen::popSelf(this);
}
