#pragma once
// The settings screen of a sync service: default service, sync now, the
// account with its usage, automatic sync and Wi-Fi only, the one-way export
// and import, sign out. The rules are SyncSettingsTwin's (rows, states,
// texts, switches) and SyncSettingsSession's (the account); this class makes
// the table follow them. EvernoteSyncDlg and GoogleDocsSyncDlg are its two
// services.

#include "platform/popover/NavScreen.h"
#include "sync/settingsmodel/SyncSettingsSession.h"
#include "sync/settingsmodel/SyncSettingsTwin.h"
#include "sync/settingsmodel/SyncTransferScreens.h"

#include <memory>

class GroupedTable;
class ProgressView;
class SyncInfoCell;
struct TableIndex;

class SyncSettingsScreen : public NavScreen {
    Q_OBJECT
public:
    // Starts reading the account at once (callView).
    SyncSettingsScreen(const SyncSettingsVariant& variant, SyncSettingsHost& host, SyncTransferScreens transfers,
                       int isLogin, QWidget* parent = nullptr);
    ~SyncSettingsScreen() override;

    // A tap on a row, and a switch turned (section 0: default, 3: automatic
    // sync and Wi-Fi only), as the table sends them.
    void tapRow(int section, int row);
    void switchTurned(int section, int row, bool on);

    GroupedTable* table() const { return table_; }
    SyncInfoCell* infoCell() const { return infoCell_; }
    ProgressView* overlay() const { return overlay_; }
    const SyncSettingsTwin& twin() const { return *twin_; }
    const SyncSettingsSession& session() const { return *session_; }
    // Whether the export (row 0) or import (row 1) row leads anywhere.
    bool transferAvailable(int row) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload();
    void placeInfoCell();
    void answerSyncInProgress();
    void close(const QString& message);
    void pushTransfer(int row);

    const SyncSettingsVariant& v_;
    SyncSettingsHost& host_;
    SyncTransferScreens transfers_;
    std::unique_ptr<SyncSettingsTwin> twin_;
    SyncSettingsSession* session_ = nullptr;
    GroupedTable* table_ = nullptr;
    SyncInfoCell* infoCell_ = nullptr;
    ProgressView* overlay_ = nullptr;
};

class EvernoteSyncDlg : public SyncSettingsScreen {
    Q_OBJECT
public:
    EvernoteSyncDlg(SyncSettingsHost& host, SyncTransferScreens transfers, int isLogin, QWidget* parent = nullptr);
};

class GoogleDocsSyncDlg : public SyncSettingsScreen {
    Q_OBJECT
public:
    GoogleDocsSyncDlg(SyncSettingsHost& host, SyncTransferScreens transfers, int isLogin, QWidget* parent = nullptr);
};
