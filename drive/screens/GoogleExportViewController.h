#pragma once
// The Drive export screen: every note of folders that sync, in the store's
// order chosen by sort menu 5, ticks, and the export of the ticked notes to
// the root of the Drive on the shared one-way runner; the closing alerts
// name the notes too large to send and the service's refusal (quota).
// Thin: the list is DriveExportList's, the sort ExportSort's, the export
// DriveOneWayRun's.

#include "platform/popover/NavScreen.h"
#include "platform/popover/Popover.h"
#include "sync/oneway/OneWayOverlay.h"
#include "store/ports/DriveStore.h"

#include <QPointer>

#include <functional>
#include <optional>

class DriveClient;
class DriveExportList;
class DrawnButton;
class OneWayListPanel;
class OneWayRunner;
class ProgressView;
class QListWidget;

class GoogleExportViewController : public NavScreen {
    Q_OBJECT
public:
    struct Deps {
        std::optional<DriveStore> store;
        std::function<DriveClient*()> service;
        std::function<bool()> isSignedIn;
        QString helpAddress;
    };

    explicit GoogleExportViewController(Deps deps, QWidget* parent = nullptr);
    ~GoogleExportViewController() override;

    OneWayListPanel* panel() const { return panel_; }
    QListWidget* listView() const;
    DrawnButton* uploadButton() const;
    DrawnButton* sortButton() const;
    ProgressView* progressView() const;
    Popover* sortPopover() const { return popover_; }
    OneWayRunner* runner() const { return runner_; }
    DriveExportList& exportList() const { return *list_; }

    void selectRow(int row);
    void OnSort();
    void Response_PopupMenuCtrl(int menuType, int row);
    void startExport();

private:
    bool authenticate();
    void OnReloadList();
    void fillList(bool keepScroll);
    void setSortBtn(int listOrder);
    void finished(const OneWayResult& result);

    Deps deps_;
    DriveClient* driveService_ = nullptr;
    DriveExportList* list_ = nullptr;
    OneWayTexts texts_;
    OneWayRunner* runner_ = nullptr;
    OneWayListPanel* panel_ = nullptr;
    QPointer<Popover> popover_;
};
