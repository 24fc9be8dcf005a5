#pragma once
// The backup folder screen: backups into the folder the desktop shares with
// the user (DataHome::documents()), the folder's files listed newest backup
// first (BackupFolderList), a tap restores one by merging it (a file that
// neither the set password nor the standard one opens asks for its own, for
// that restore only), editing mode deletes files. The password row asks for
// the password twice. Backups and restores run on a worker (BackupJob) under the
// progress overlay. A restore cannot be left (back and Escape do nothing while
// it runs), since leaving would stop its merge part-way; a restore that ends
// early all the same says how many notes came in. Leaving during a backup, or
// the screen's destruction (quit), stops a running job without an alert; a
// restore so stopped is told at the next start. The machine is kept awake
// while a job runs.

#include "backup/screens/BackupFolderList.h"
#include "platform/popover/NavScreen.h"
#include "store/ports/BackupStore.h"

#include <QList>

#include <memory>

class BackupJob;
class DrawnButton;
class GroupedTable;
class ProgressView;
class QLabel;
class QScrollArea;
struct BackupReport;

class iTunesBackupDlg : public NavScreen {
    Q_OBJECT
public:
    // Keeps its own copy of the port (its jobs get theirs).
    explicit iTunesBackupDlg(const BackupStore& store, QWidget* parent = nullptr);
    ~iTunesBackupDlg() override;

    // Rebuilds the list and the header from the folder.
    void refreshFileList();
    // The backup button: asks, then backs up.
    void OnBackup();
    // A row's file: asks, then restores it.
    void startRestoreBackup(const QString& fileName);
    // Editing mode on or off.
    void setEditing(bool editing);
    // A row's confirmed delete control: asks, then deletes the file.
    void deleteRow(int row);
    // The password row: asks for the password new backups are locked with.
    void askPassword();

    const QList<BackupFolderEntry>& entries() const { return entries_; }
    GroupedTable* table() const { return table_; }
    GroupedTable* passwordTable() const { return passwordTable_; }
    DrawnButton* backupButton() const { return backupBtn_; }
    QLabel* noticeLabel() const { return notice_; }
    QWidget* header() const { return header_; }
    ProgressView* progressView() const { return progressView_; }
    bool isRunning() const { return job_ != nullptr; }
    // The password row shows the setting as read (the read runs off the UI thread).
    bool passwordKnown() const { return passwordKnown_; }

signals:
    // A new backup password was stored.
    void passwordSaved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void layoutContent();
    void makeBackup();
    // filePassword: the one the user gave for this file (tried besides the set ones, kept nowhere).
    void restoreBackup(const QString& fileName, const QByteArray& filePassword = {});
    // A file neither the set password nor the standard one opens: asks for its own.
    void askFilePassword(const QString& fileName);
    void jobStarted();
    void jobEnded();
    void errorMessage(const QString& text);
    void alertClosed();
    void updateEditItem();
    void showPasswordRow(bool ownPassword);

    BackupStore store_;
    QList<BackupFolderEntry> entries_;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* header_ = nullptr;
    DrawnButton* backupBtn_ = nullptr;
    QLabel* notice_ = nullptr;
    GroupedTable* table_ = nullptr;
    GroupedTable* passwordTable_ = nullptr;
    int passwordHeight_ = 0;
    int headerWithFiles_ = 0;
    int headerEmpty_ = 0;
    ProgressView* progressView_ = nullptr;
    std::unique_ptr<BackupJob> job_;
    bool editing_ = false;
    bool passwordKnown_ = false;
    bool passwordSavedOnce_ = false;
    bool awake_ = false;
};
