#pragma once
// The Drive import screen: the signed-in Drive's documents (every page), a
// sort menu (date or title), ticks, and the import of the ticked documents
// on the shared one-way runner, with the progress overlay and its endings.
// Thin: the list is DriveImportList's, the listing DriveDocumentListing's,
// the import DriveOneWayRun's.

#include "drive/model/DriveFile.h"
#include "platform/popover/NavScreen.h"
#include "platform/popover/Popover.h"
#include "sync/oneway/OneWayOverlay.h"
#include "sync/settingsmodel/ImportLists.h"
#include "store/ports/DriveStore.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <optional>

class DriveClient;
class DrawnButton;
class OneWayListPanel;
class OneWayRunner;
class ProgressView;
class QListWidget;

class GoogleImportViewController : public NavScreen {
    Q_OBJECT
public:
    struct Deps {
        // Where the imported notes go (the jobs reach it through their port).
        std::optional<DriveStore> store;
        // The Drive client of the signed-in session (null: none).
        std::function<DriveClient*()> service;
        // True while the shared Drive session is signed in.
        std::function<bool()> isSignedIn;
        // The help page the failure texts name, and how "More Info" opens it.
        QString helpAddress;
        std::function<void(QWidget* over)> openHelp;
    };

    explicit GoogleImportViewController(Deps deps, QWidget* parent = nullptr);
    ~GoogleImportViewController() override;

    // Widgets and parts, for tests.
    OneWayListPanel* panel() const { return panel_; }
    QListWidget* listView() const;
    DrawnButton* downloadButton() const;
    DrawnButton* sortButton() const;
    ProgressView* progressView() const;
    Popover* sortPopover() const { return popover_; }
    OneWayRunner* runner() const { return runner_; }
    const DriveImportList& importList() const { return list_; }
    bool listLoaded() const { return listLoaded_; }

    // The actions behind the taps.
    void selectRow(int row);
    void OnSort();
    void Response_PopupMenuCtrl(int menuType, int row);
    void startImport();

private:
    bool authenticate();
    void loadDocFileList();
    void changeListOrder(int order);
    void setSortBtn(int order);
    void fillList(bool keepScroll);
    void finished(const OneWayResult& result);
    void showErrorAlert(const QString& errorText);

    Deps deps_;
    DriveClient* driveService_ = nullptr;
    DriveImportList list_;
    QHash<QString, DriveFile> files_;   // the listed documents by id
    OneWayTexts texts_;
    OneWayRunner* runner_ = nullptr;
    OneWayListPanel* panel_ = nullptr;
    QPointer<Popover> popover_;
    bool listLoaded_ = false;
};
