#pragma once
// The status editor of a to-do (320 x 390 in its popover): a grouped table of
// five statuses, 60 points a row, title and subtitle, a check mark on the
// current one. The rules live in StatusSettingLogic. Cancel restores and
// pops; Done pops.

#include "calendar/options/StatusSettingLogic.h"
#include "platform/popover/NavScreen.h"

class GroupedTable;

class StatusSetting : public NavScreen {
    Q_OBJECT
public:
    // note: edited in place; must outlive the screen.
    explicit StatusSetting(Data_Note& note, StatusSettingDelegate* delegate = nullptr, QWidget* parent = nullptr);

    StatusSettingLogic& logic() { return logic_; }
    GroupedTable* table() const { return table_; }
    void cancelSetting();
    void doneSetting();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reload();

    StatusSettingLogic logic_;
    GroupedTable* table_;
};
