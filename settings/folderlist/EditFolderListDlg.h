#pragma once
// The folder list editor and the folder chooser: a table of folders in a
// popover (320 x 460) over FolderListEditor. The editor adds, moves and
// deletes folders and opens their settings; the chooser ticks one folder.
// It answers its owner through Response_EditFolderList and never closes
// itself.

#include "platform/popover/NavScreen.h"
#include "settings/folderlist/FolderListEditor.h"

#include <QPointer>

#include <QHash>

#include <functional>
#include <memory>

class FolderSettingsOpener;
class GroupedTable;
class PasscodeAsker;
class QLabel;
class QPushButton;
struct TableIndex;
namespace Reminders { class MirrorFolderSource; }

// What the screen needs from around it; tests give fakes.
struct EditFolderListEnv {
    PasscodeAsker* passcode = nullptr;             // not owned; the keypad when null
    FolderSettingsOpener* folderSettings = nullptr; // not owned; the placeholder when null
    Reminders::MirrorFolderSource* mirrors = nullptr; // not owned; the store's when null
    std::function<void()> setListRefresh;
    // Whether the device calendars / reminder lists are granted; the event
    // store's answer when unset.
    std::function<bool()> calendarsGranted;
    std::function<bool()> remindersGranted;
};

class EditFolderListDlg : public NavScreen {
    Q_OBJECT
public:
    using Respond = std::function<void(int code, int info)>;
    // The editor.
    EditFolderListDlg(Respond respond, EditFolderListEnv env = {}, QWidget* parent = nullptr);
    // The chooser with selIdx ticked (-1 none).
    EditFolderListDlg(int selIdx, Respond respond, EditFolderListEnv env = {}, QWidget* parent = nullptr);
    ~EditFolderListDlg() override;

    FolderListEditor& logic() { return logic_; }
    GroupedTable* table() const { return table_; }
    QWidget* header() const { return header_; }

    void addFolder();            // the Add sheet
    void doneFolder();
    // A row's delete button was confirmed (editor).
    void confirmDelete(int row);
    void openFolderSettings(int row);   // the row's options button
    void optionForToday();
    void optionForAllNote();
    void OnReload();
    // A row's title as last drawn (cut to its room when too long) and the
    // width of that room; empty and 0 before the row was drawn.
    QString shownTitle(int row) const { return shownTitles_->value(row).text; }
    int shownTitleRoom(int row) const { return shownTitles_->value(row).room; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void buildHeader();
    void reloadRows();
    void askConfirmation();
    void pushFolderSettings(const DBAccess::FolderRef& folder);
    void pushMirrorList();
    void onTapped(const TableIndex& index);
    void onMoved(const TableIndex& from, const TableIndex& to);

    FolderListEditor logic_;
    EditFolderListEnv env_;
    std::unique_ptr<PasscodeAsker> ownPasscode_;
    std::unique_ptr<FolderSettingsOpener> ownSettings_;
    std::unique_ptr<Reminders::MirrorFolderSource> ownMirrors_;
    GroupedTable* table_ = nullptr;
    QWidget* header_ = nullptr;
    QPushButton* todayButton_ = nullptr;
    QPushButton* allButton_ = nullptr;
    struct ShownTitle {
        QString text;
        int room = 0;
    };
    std::shared_ptr<QHash<int, ShownTitle>> shownTitles_ = std::make_shared<QHash<int, ShownTitle>>();
};
