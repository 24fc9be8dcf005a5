/*
 * Shows the statuses as a table and passes each tapped row to StatusSettingLogic, which changes
 * the note. The check mark follows the logic's idx(), so the table is rebuilt after each tap.
 */
#include "calendar/options/StatusSetting.h"

#include "calendar/options/OptionScreen.h"
#include "platform/core/Strings.h"
#include "toolkit/controls/GroupedTable.h"

StatusSetting::StatusSetting(Data_Note& note, StatusSettingDelegate* delegate, QWidget* parent)
    : NavScreen(parent)
    , logic_(note, delegate)
    , table_(new GroupedTable(this))
{
    setTitle(LocalizedString(QStringLiteral("37_08")));
    setContentSize(QSize(320, 390));
    setLeftItem(BarItem::cancel([this] { cancelSetting(); }));
    setRightItem(BarItem::done([this] { doneSetting(); }));
    table_->setTintColor(OptionScreen::tintColor());
    connect(table_, &GroupedTable::rowTapped, this, [this](TableIndex index) {
        logic_.choose(index.row);
        reload();
    });
    reload();
}

void StatusSetting::resizeEvent(QResizeEvent*)
{
    // No layout manages the table, so it is fitted to the screen by hand here.
    table_->setGeometry(rect());
}

void StatusSetting::reload()
{
    TableSection section;
    for (int r = 0; r < StatusSettingLogic::kRowCount; ++r) {
        TableRow row;
        row.style = TableRow::Style::Subtitle;
        row.height = 60;
        row.title = LocalizedString(StatusSettingLogic::titleKey(r));
        row.titleFont = OptionScreen::boldFont(15);
        const QString sub = StatusSettingLogic::subtitleKey(r);
        // An empty key is not looked up, and the row then has no detail text.
        row.detail = sub.isEmpty() ? QString() : LocalizedString(sub);
        row.detailFont = OptionScreen::font(12);
        row.detailLines = 2;
        row.accessory = r == logic_.idx() ? TableRow::Accessory::Check : TableRow::Accessory::None;
        section.rows << row;
    }
    // The whole section is replaced, which also takes the check mark off the earlier row.
    table_->setSections({section});
}

void StatusSetting::cancelSetting()
{
    logic_.cancelSetting();
    OptionScreen::popSelf(this);
}

void StatusSetting::doneSetting()
{
    // The chosen status is already in the note, so Done has only to leave.
    OptionScreen::popSelf(this);
}
