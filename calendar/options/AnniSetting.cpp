/*
 * Lays out the anniversary options and keeps the controls in step with AnniSettingLogic, which
 * edits the note. A user's change goes from a control to logic_, and the handler then reads the
 * result back into the wheels, switches or alarm row, since the logic may have corrected it.
 * setDuedatePicker() chooses the layout and the visible picker, fillLunarPicker() sets the wheels,
 * and reloadTable() rebuilds the alarm row. Only the switches, the wheels and the pickers are read
 * from the logic; no copy of the note is kept here.
 */
#include "calendar/options/AnniSetting.h"

#include "calendar/options/AlarmSetting.h"
#include "calendar/options/OptionScreen.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"
#include "toolkit/Function.h"
#include "toolkit/controls/DatePicker.h"
#include "toolkit/controls/GroupedTable.h"
#include "toolkit/controls/LineView.h"
#include "toolkit/controls/ToggleSwitch.h"
#include "toolkit/controls/WheelPicker.h"

#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTimeZone>

namespace {

QLabel* switchLabel(QWidget* parent, const QString& text, int width)
{
    auto* l = new QLabel(text, parent);
    l->resize(width, 24);
    l->setFont(OptionScreen::font(14));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(OptionScreen::darkTextColor().name()));
    return l;
}

} // namespace

// logic_ is the first member, so it is built before the controls and may already have moved a
// lunar note's due date when they are filled. An empty language takes the part before the first
// hyphen of the system's first UI language: "ko-KR" gives "ko".
AnniSetting::AnniSetting(Data_Note& note, AnniSettingDelegate* delegate, QWidget* parent, const QString& countryCode,
                         const QString& language)
    : NavScreen(parent)
    , logic_(note, nullptr)
    , country_(countryCode.isEmpty() ? QLocale::territoryToCode(QLocale::system().territory()) : countryCode)
    , language_(language.isEmpty() ? (QLocale::system().uiLanguages().value(0).section(QLatin1Char('-'), 0, 0))
                                   : language)
    , dueDatePicker_(new DatePicker(DatePicker::Mode::Date, this))
    , dueDatePickerLunar_(new WheelPicker(this))
    , tView_(new GroupedTable(this))
{
    setTitle(LocalizedString(QStringLiteral("38_01")));
    setModalInPopover(true);
    setContentSize(QSize(320, 372));
    setLeftItem(BarItem::cancel([this] { cancelSetting(); }));
    setRightItem(BarItem::done([this] { doneSetting(); }));

    const int sw = int(FunctionAppearance::getSwitchWidth());
    tView_->setGeometry(0, 226, 320, 86);
    tView_->setScrollEnabled(false);
    tView_->setBackgroundColor(Qt::transparent);
    tView_->setDeselectDelayMs(100);
    tView_->setTintColor(OptionScreen::tintColor());
    connect(tView_, &GroupedTable::rowTapped, this, [this](TableIndex) { openAlarm(); });

    dueDatePickerLunar_->setGeometry(0, 0, 320, 162);
    dueDatePickerLunar_->setShowsSelectionIndicator(true);
    dueDatePickerLunar_->setRowHeight(45);
    dueDatePickerLunar_->setRowFont(OptionScreen::boldFont(24));
    // Month and day start without rows because their contents depend on the year and month;
    // fillLunarPicker() supplies them.
    dueDatePickerLunar_->setColumns({{90, LunarWheels::yearRows(), Qt::AlignHCenter},
                                     {120, {}, Qt::AlignHCenter},
                                     {70, {}, Qt::AlignHCenter}});
    // The wheels are filled again after each move because the logic may limit the other rows: day
    // 30 becomes day 29 when the new month is shorter.
    connect(dueDatePickerLunar_, &WheelPicker::rowSelected, this, [this](int column, int row) {
        logic_.selectLunar(column, row);
        fillLunarPicker();
        reloadTable();
    });

    if (gFunction)
        dueDatePicker_->setTimeZone(QTimeZone(gFunction->timeZoneId().toUtf8()));
    dueDatePicker_->setMinuteInterval(5);
    // Set before the connection below, so showing the first date is not taken for a user's change.
    dueDatePicker_->setDate(logic_.pickerDate());
    connect(dueDatePicker_, &DatePicker::dateChanged, this, [this](double d) {
        logic_.changeDate(d);
        reloadTable();
    });

    labelRepeat_ = switchLabel(this, LocalizedString(QStringLiteral("38_37")), 320 - sw - 30);
    switchRepeat_ = new ToggleSwitch(this);
    // clicked comes from the user's action and not from setChecked(), so writing the state back
    // here does not call the handler again.
    connect(switchRepeat_, &QAbstractButton::clicked, this, [this](bool on) {
        logic_.OnSwitchRepeat(on);
        switchRepeat_->setChecked(logic_.repeatOn());
    });
    labelDueTime_ = switchLabel(this, QStringLiteral("음력"), 320 - sw - 30);
    switchDueTime_ = new ToggleSwitch(this);
    // The whole layout is worked out again, because the offer itself depends on the note: outside
    // a Korean region and language, switching lunar off also hides this switch.
    connect(switchDueTime_, &QAbstractButton::clicked, this, [this](bool on) {
        logic_.OnSwitchDueTime(on);
        setDuedatePicker();
        reloadTable();
    });

    auto* footer = new LineView(QRect(0, 312, 320, 60), 1, QColor(255, 255, 255, 128), 0.5, false, this);
    removeBtn_ = new QPushButton(LocalizedString(QStringLiteral("21_24")), footer);
    removeBtn_->setGeometry(10, 3, 300, 44);
    removeBtn_->setFont(OptionScreen::boldFont(16));
    const QColor red = gFunction ? gFunction->redColor : QColor(218, 55, 55);
    removeBtn_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; }"
                                             "QPushButton:pressed { color: %2; }")
                                  .arg(red.name(), red.lighter(150).name()));
    connect(removeBtn_, &QPushButton::clicked, this, [this] { OnDelete(); });

    // The alarm editor works on the same note, so its row text may be out of date when this screen
    // comes back.
    connect(this, &NavScreen::shownAgain, this, [this] { reloadTable(); });
    setDuedatePicker();
    switchRepeat_->setChecked(logic_.repeatOn());
    reloadTable();
    // Attached last, so nothing that happens during set-up can reach the owner.
    logic_.setDelegate(delegate);
}

// With the lunar switch offered, two rows at y 172 and 210 follow a picker 162 high. Without it
// the repeat row moves down to about 218 and the picker grows to 212. Switches end 10 short of the
// right edge: one 50 wide starts at x 260.
void AnniSetting::setDuedatePicker()
{
    const int sw = int(FunctionAppearance::getSwitchWidth());
    offered_ = AnniSettingLogic::lunarOffered(country_, language_, logic_.note());
    labelDueTime_->setVisible(offered_);
    switchDueTime_->setVisible(offered_);
    if (offered_) {
        labelRepeat_->move(8, 172);
        switchRepeat_->setGeometry(320 - sw - 10, 172, sw, ToggleSwitch::kHeight);
        labelDueTime_->move(0, 210);
        switchDueTime_->setGeometry(320 - sw - 10, 210, sw, ToggleSwitch::kHeight);
        dueDatePicker_->setGeometry(0, 0, 320, 162);
    } else {
        labelRepeat_->move(8, 218);
        switchRepeat_->setGeometry(320 - sw - 10, 216, sw, ToggleSwitch::kHeight);
        // The wheels end above the repeat row.
        dueDatePicker_->setGeometry(0, 0, 320, 212);
    }
    // Both pickers share the same place at the top, so exactly one of them is shown.
    const bool lunar = logic_.isLunar();
    switchDueTime_->setChecked(lunar);
    dueDatePickerLunar_->setVisible(lunar);
    dueDatePicker_->setVisible(!lunar);
    if (lunar)
        fillLunarPicker();
    // The alarm table begins at y 226 and the rows reach into it (the lower repeat label covers
    // 218 to 242), so they are raised to stay visible and clickable.
    for (QWidget* w : {static_cast<QWidget*>(labelRepeat_), static_cast<QWidget*>(switchRepeat_),
                       static_cast<QWidget*>(labelDueTime_), static_cast<QWidget*>(switchDueTime_)})
        w->raise();
}

// Runs from year to month to day, as each column's rows depend on the ones before it. A column
// gets its rows before its selection, since the old rows may be fewer than the new ones.
void AnniSetting::fillLunarPicker()
{
    const LunarSelection& s = logic_.lunarSelection();
    const int year = LunarWheels::kFirstYear + s.yearRow;
    dueDatePickerLunar_->selectRow(0, s.yearRow);
    dueDatePickerLunar_->setRows(1, logic_.wheels().monthNames(year));
    dueDatePickerLunar_->selectRow(1, s.monthRow);
    dueDatePickerLunar_->setRows(2, LunarWheels::dayRows(year, s.monthRow));
    dueDatePickerLunar_->selectRow(2, s.dayRow);
}

void AnniSetting::reloadTable()
{
    TableRow row;
    row.title = LocalizedString(QStringLiteral("22_57"));
    row.titleFont = OptionScreen::boldFont(15);
    row.detail = logic_.alarmDetail();
    row.detailFont = OptionScreen::font(15);
    row.accessory = TableRow::Accessory::Disclosure;
    TableSection section;
    section.rows << row;
    tView_->setSections({section});
}

void AnniSetting::openAlarm()
{
    // May give an undated note a due date, so the picker and the alarm row are refreshed before
    // the editor opens.
    logic_.prepareAlarmRow();
    {
        // Keeps setDate() from reaching changeDate(). The wheels do not update pickerDate(), so
        // for a lunar note that call could replace the due date with another day.
        const QSignalBlocker block(dueDatePicker_);
        dueDatePicker_->setDate(logic_.pickerDate());
    }
    reloadTable();
    // The editor shares this note and answers logic_, which passes its code 1 on to the owner as
    // 4.
    if (NavController* nav = navController())
        nav->push(new AlarmSetting(logic_.note(), &logic_), OptionScreen::animated());
}

// Only answer 0 confirms. The note is not deleted here: the logic reports 5 and the owner acts on
// it.
void AnniSetting::OnDelete()
{
    const AlertQuestion sheet = destructiveSheet(LocalizedString(QStringLiteral("21_24")), LocalizedString(QStringLiteral("31_06")), removeBtn_);
    showAlert(this, sheet, [this](int index, const QStringList&) {
        if (index == 0)
            logic_.confirmRemove();
    });
}

void AnniSetting::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::white);
}
