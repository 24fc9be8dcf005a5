/*
 * Shows the chooser's rows as a table and hands taps, Cancel and Done on to it. The mode and the
 * chosen position live in chooser_ alone; a tap and the two setters change it first and then call
 * reload(), which builds the section anew from that state.
 */
#include "calendar/options/AlarmSoundDlg.h"

#include "calendar/options/OptionScreen.h"
#include "platform/core/Strings.h"
#include "toolkit/controls/GroupedTable.h"

#include <QPointer>
#include <QTimer>

AlarmSoundDlg::AlarmSoundDlg(int mode, int alarmSound, int, QWidget* parent)
    : NavScreen(parent)
    , chooser_(mode, alarmSound)
    , table_(new GroupedTable(this))
{
    setTitle(LocalizedString(QStringLiteral("38_36")));
    setContentSize(QSize(320, 370));
    setLeftItem(BarItem::cancel([this] { cancelSetting(); }));
    setRightItem(BarItem::done([this] { doneSetting(); }));
    table_->setTintColor(OptionScreen::tintColor());
    connect(table_, &GroupedTable::rowTapped, this, [this](TableIndex index) {
        chooser_.tapRow(index.row);
        reload();
    });
    reload();
}

void AlarmSoundDlg::resizeEvent(QResizeEvent*)
{
    table_->setGeometry(rect());
}

void AlarmSoundDlg::setAlarmMode(int mode)
{
    chooser_.setAlarmMode(mode);
    reload();
}

void AlarmSoundDlg::setAlarmSound(int sound)
{
    chooser_.setAlarmSound(sound);
    reload();
}

void AlarmSoundDlg::reload()
{
    TableSection section;
    for (int r = 0; r < chooser_.rowCount(); ++r) {
        TableRow row;
        row.title = AlarmSounds::title(chooser_.alarmMode(), r);
        row.titleFont = OptionScreen::boldFont(15);
        row.shrinkTitleToFit = true;
        // A position outside the list checks no row: with sound 4, a change to mode 1 leaves rows
        // 0 to 2 unmarked.
        row.accessory = r == chooser_.alarmSound() ? TableRow::Accessory::Check : TableRow::Accessory::None;
        section.rows << row;
    }
    table_->setSections({section});
}

void AlarmSoundDlg::cancelSetting()
{
    chooser_.cancel();
    OptionScreen::popSelf(this);
}

void AlarmSoundDlg::doneSetting()
{
    chooser_.done(delegate_);
    // The delegate has been answered before the pop is queued. If the dialog is deleted in
    // between, the QPointer is null and nothing is popped.
    QPointer<AlarmSoundDlg> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            OptionScreen::popSelf(self);
    });
}
