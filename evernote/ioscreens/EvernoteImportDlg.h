#pragma once
// The note-service import screen: signs in with the stored sign-in, lists
// every note of the account (the settings note left out), lets the user tick
// notes and sort the list, and copies the ticked notes into the notes
// without a folder on a worker thread, with the progress on the overlay.
// Leaving the screen stops the import after the current note; the notes
// stored so far stay.

#include "evernote/ioscreens/EvernoteIoDeps.h"
#include "sync/settingsmodel/ImportLists.h"

#include "platform/popover/NavScreen.h"
#include "platform/popover/Popover.h"
#include "toolkit/controls/PopupMenuCtrl.h"

#include <QPointer>

#include <atomic>
#include <memory>

class OneWayListPanel;
class OneWayRunner;


class EvernoteImportDlg : public NavScreen, public PopupMenuCtrlDelegate {
    Q_OBJECT
public:
    explicit EvernoteImportDlg(QWidget* parent = nullptr);
    EvernoteImportDlg(EvernoteIoDeps deps, QWidget* parent = nullptr);
    ~EvernoteImportDlg() override;

    // Actions (the panel's buttons and rows call them).
    void tapRow(int row);
    void OnSort();
    void startImport();
    void Response_PopupMenuCtrl(int menuType, int buttonIdx) override;

    // What the screen shows (tests).
    OneWayListPanel* panel() const { return panel_; }
    const EvernoteImportList& list() const { return list_; }
    OneWayRunner* runner() const { return runner_; }
    bool listed() const { return listed_; }
    Popover* sortPopover() const { return sortPopover_; }

signals:
    // The listing ended (shown or failed); the import ended.
    void listingDone();
    void importEnded();

private:
    void loginAndGetNoteList();
    void fillRows(bool keepScroll);
    void setSortBtn(int order);

    EvernoteIoDeps deps_;
    EvernoteImportList list_;
    OneWayListPanel* panel_;
    OneWayRunner* runner_;
    QPointer<Popover> sortPopover_;
    bool listed_ = false;
    // Set when the screen goes: a listing still running stops.
    std::shared_ptr<std::atomic<bool>> gone_ = std::make_shared<std::atomic<bool>>(false);
};
