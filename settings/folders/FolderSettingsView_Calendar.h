#pragma once
// The calendar page of the folder settings dialog: a grouped table over
// FolderCalendarModel (kinds of item, device calendars, reminder lists).

#include "settings/folders/FolderCalendarModel.h"

#include <QWidget>

class DecoratedTable;

class FolderSettingsView_Calendar : public QWidget {
    Q_OBJECT
public:
    explicit FolderSettingsView_Calendar(FolderSettings::FolderCalendarModel& model, QWidget* parent = nullptr);
    void reloadList();
    DecoratedTable* table() const { return table_; }
    // A row's tap (section as in model().sections()).
    void tapRow(int section, int row);

    static constexpr int kSectionReloadMs = 250;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    FolderSettings::FolderCalendarModel& model_;
    DecoratedTable* table_;
};
