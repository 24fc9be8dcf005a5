/*
 * Builds the table of to-do settings from gSettings and writes the user's choices back to it. A
 * tapped row pushes a picker that starts from the stored value; when this screen is shown again,
 * viewWillAppear copies the choice of each picker still alive into gSettings and reload rebuilds
 * the rows. The alarm switch skips that path and is stored at once by setAutoAlarm. The section
 * order in reload and the indices in tapRow must agree.
 */
#include "settings/options/TaskSetupDlg.h"

#include "calendar/options/AlarmSoundDlg.h"
#include "platform/core/Strings.h"
#include "platform/popover/NavController.h"
#include "settings/options/OptionPickers.h"
#include "settings/options/OptionRules.h"
#include "model/settingsblock/SettingsBlock.h"
#include "toolkit/Function.h"
#include "toolkit/controls/GroupedTable.h"

#include <QResizeEvent>

namespace {

// An option value outside its range has an empty key; its row then shows a blank value and no
// lookup is made.
QString textOf(const QString& key) { return key.isEmpty() ? QString() : LocalizedString(key); }

// A row with a title and a value on the right, in the screen's fonts.
void fillValueRow(TableRow& row, const QString& titleKey, const QString& valueKey)
{
    row.title = LocalizedString(titleKey);
    row.titleFont = FunctionAppearance::defaultBoldFontWithSize(15);
    row.titleColor = gFunction ? gFunction->blackButtonTextColor : QColor(40, 40, 40);
    row.detail = textOf(valueKey);
    row.detailFont = FunctionAppearance::defaultFontWithSize(15);
    row.shrinkTitleToFit = true;
}

} // namespace

TaskSetupDlg::TaskSetupDlg(QWidget* parent) : NavScreen(parent), table_(new GroupedTable(this))
{
    setTitle(LocalizedString(QStringLiteral("13_01")));
    setContentSize(QSize(540, 576));
    connect(table_, &GroupedTable::rowTapped, this, [this](TableIndex i) { tapRow(i.section, i.row); });
    // The index can be ignored because the table holds just one switch.
    connect(table_, &GroupedTable::switchToggled, this, [this](TableIndex, bool on) { setAutoAlarm(on); });
    connect(this, &NavScreen::shownAgain, this, [this] { viewWillAppear(); });
    reload();
}

void TaskSetupDlg::reload()
{
    TableSection badge;
    TableRow b;
    fillValueRow(b, QStringLiteral("13_02"), OptionRules::badgeKey(gSettings.OPT_BADGEMODE));
    b.accessory = TableRow::Accessory::Disclosure;
    badge.rows << b;

    TableSection alarm;
    TableRow a;
    fillValueRow(a, QStringLiteral("40_04"), QString());
    a.accessory = TableRow::Accessory::Switch;
    a.switchOn = OptionRules::switchShows(gSettings.OPT_NOAUTOALARM);
    // Only the switch itself acts; tapRow has no case for section 1.
    a.selectable = false;
    alarm.rows << a;

    TableSection sounds;
    sounds.header = LocalizedString(QStringLiteral("40_01"));
    TableRow todo;
    fillValueRow(todo, QStringLiteral("13_01"), OptionRules::todoSoundKey(gSettings.OPT_DEFALARMSOUND1));
    TableRow anniversary;
    fillValueRow(anniversary, QStringLiteral("38_01"), OptionRules::anniversarySoundKey(gSettings.OPT_DEFALARMSOUND2));
    sounds.rows << todo << anniversary;
    // The order makes badge, alarm and sounds sections 0, 1 and 2, the numbers tapRow tests.
    table_->setSections({badge, alarm, sounds});
}

void TaskSetupDlg::viewWillAppear()
{
    // A QPointer turns null once its picker is destroyed, so an option whose picker was never
    // opened or is gone keeps its stored value. The copies must come before reload, which reads
    // gSettings.
    if (badgeDlg_)
        gSettings.OPT_BADGEMODE = badgeDlg_->idx();
    if (alarmDlg_)
        gSettings.OPT_DEFALARMSOUND1 = alarmDlg_->alarmSound();
    if (alarmDlg2_)
        gSettings.OPT_DEFALARMSOUND2 = alarmDlg2_->alarmSound();
    reload();
}

void TaskSetupDlg::setAutoAlarm(bool on)
{
    // The stored flag is the opposite of the switch: switching on stores false.
    gSettings.OPT_NOAUTOALARM = OptionRules::flagFor(on);
}

void TaskSetupDlg::tapRow(int section, int row)
{
    // Pickers go with the navigation stack when popped; a new one starts from
    // the stored choice, so a second visit shows the choice already made.
    if (section == 0 && row == 0) {
        badgeDlg_ = new Task_BadgeDlg(gSettings.OPT_BADGEMODE);
        push(badgeDlg_);
    } else if (section == 2 && row == 0) {
        alarmDlg_ = new AlarmSoundDlg(0, gSettings.OPT_DEFALARMSOUND1, 0);
        push(alarmDlg_);
    } else if (section == 2 && row == 1) {
        alarmDlg2_ = new AlarmSoundDlg(1, gSettings.OPT_DEFALARMSOUND2, 0);
        push(alarmDlg2_);
    }
}

void TaskSetupDlg::push(NavScreen* screen)
{
    if (NavController* nav = navController())
        nav->push(screen, true);
}

void TaskSetupDlg::resizeEvent(QResizeEvent* event)
{
    NavScreen::resizeEvent(event);
    table_->setGeometry(rect());
}
