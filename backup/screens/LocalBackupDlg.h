#pragma once
// The Wi-Fi backup screen: one choice per visit. Backup writes an archive
// into the scratch folder (on a worker) and serves it to a browser; restore
// serves the upload form, asks the device's user about an uploaded archive
// and merges it (WifiBackupServer). The rules live in LocalBackupModel; this
// class makes the widgets follow it.
//
// While a restore runs the screen cannot be left (back and Escape do nothing).
// Leaving the screen (its destruction) stops the server and a running job
// (a restore so stopped is told at the next start, its upload kept in the
// backup folder), deletes the archive it made with the scratch folder, and
// lets the machine sleep again.

#include "backup/screens/LocalBackupModel.h"
#include "platform/popover/NavScreen.h"
#include "store/ports/BackupStore.h"

#include <memory>

class BackupJob;
class DrawnButton;
class ProgressView;
class QLabel;
class WifiBackupServer;

class LocalBackupDlg : public NavScreen {
    Q_OBJECT
public:
    // Keeps its own copy of the port (its jobs get theirs).
    explicit LocalBackupDlg(const BackupStore& store, QWidget* parent = nullptr);
    ~LocalBackupDlg() override;

    // The two buttons' actions.
    void OnBackup();
    void OnRestore();

    const LocalBackupModel& model() const { return model_; }
    WifiBackupServer* server() const { return server_.get(); }
    DrawnButton* backupButton() const { return backupBtn_; }
    DrawnButton* restoreButton() const { return restoreBtn_; }
    QLabel* headingLabel() const { return titleLabel_; }
    QLabel* textLabel() const { return label1_; }
    QLabel* addressLabel() const { return ipAddressLabel_; }
    QLabel* fileLabel() const { return fileLabel_; }
    QLabel* browserPicture() const { return browseImg_; }
    ProgressView* progressView() const { return progressView_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void makeBackup();
    void startServer();
    void displayInfoUpdate(const QString& host);
    void askAboutUpload(const QString& browserName, qint64 bytes);
    void beginRestoreBackup();
    void endRestoreBackup();
    void apply();

    BackupStore store_;
    LocalBackupModel model_;
    QLabel* titleLabel_ = nullptr;
    QLabel* label1_ = nullptr;
    DrawnButton* backupBtn_ = nullptr;
    DrawnButton* restoreBtn_ = nullptr;
    QLabel* browseImg_ = nullptr;
    QLabel* ipAddressLabel_ = nullptr;
    QLabel* fileLabel_ = nullptr;
    ProgressView* progressView_ = nullptr;
    std::unique_ptr<WifiBackupServer> server_;
    std::unique_ptr<BackupJob> job_;
    bool awake_ = false;
};
