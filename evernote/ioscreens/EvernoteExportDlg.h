#pragma once
// The note-service export screen: every local note but those of folders
// that do not sync, sortable by the store's list orders, ticked notes sent
// as new notes to the account's default notebook on a worker thread. A quota
// refusal ends with the failure text and the quota alert. Leaving the screen
// stops the export after the current note.

#include "evernote/io/EvernoteExportList.h"
#include "evernote/ioscreens/EvernoteIoDeps.h"

#include "platform/popover/NavScreen.h"
#include "platform/popover/Popover.h"
#include "toolkit/controls/PopupMenuCtrl.h"

#include <QPointer>

class OneWayListPanel;
class OneWayRunner;


class EvernoteExportDlg : public NavScreen, public PopupMenuCtrlDelegate {
    Q_OBJECT
public:
    explicit EvernoteExportDlg(QWidget* parent = nullptr);
    EvernoteExportDlg(EvernoteIoDeps deps, QWidget* parent = nullptr);
    ~EvernoteExportDlg() override;

    void OnReloadList();
    void tapRow(int row);
    void OnSort();
    void startExport();
    void Response_PopupMenuCtrl(int menuType, int buttonIdx) override;

    OneWayListPanel* panel() const { return panel_; }
    const EvernoteExportList& list() const { return list_; }
    OneWayRunner* runner() const { return runner_; }
    Popover* sortPopover() const { return sortPopover_; }

signals:
    void listLoaded();
    void exportEnded();

private:
    void fillRows(bool keepScroll);
    void setSortBtn(int listOrder);
    void showQuotaAlert();

    EvernoteIoDeps deps_;
    EvernoteExportList list_;
    OneWayListPanel* panel_;
    OneWayRunner* runner_;
    QPointer<Popover> sortPopover_;
    quint64 loadGeneration_ = 0;
};
