#pragma once
// The account side of a sync settings screen, without widgets: reading the
// account when the screen opens (not while this service syncs: the end of
// that sync reads it), storing it after a fresh sign-in, reading it again at
// the end of each sync, and signing out. The screen gives the calls that
// change it (View); everything here runs on the main thread, the host's reads
// answer there.

#include "sync/settingsmodel/SyncSettingsTwin.h"

#include <QObject>
#include <QString>

#include <functional>

class SyncSettingsSession : public QObject {
public:
    struct View {
        std::function<void(bool on)> showOverlay;
        std::function<void(bool on)> showBackButton;
        std::function<void()> reload;
        // Closes the screen; message, when not empty, is said first.
        std::function<void(const QString& message)> close;
    };

    SyncSettingsSession(const SyncSettingsVariant& variant, SyncSettingsHost& host, View view,
                        QObject* parent = nullptr);

    // The screen opened: isLogin 1 right after a sign-in, 2 already signed in.
    void open(int isLogin);
    // "NOTI_STOPSYNC_EVENT": a sync of either service ended.
    void syncStopped();
    // Stops this service's running sync, signs its session out and closes
    // the screen. The account row and the settings stay.
    void signOut();

    int isLogin() const { return isLogin_; }
    const SyncSettingsAccount& account() const { return account_; }
    bool chinaHost() const { return china_; }
    bool overlayShown() const { return overlay_; }
    bool closed() const { return closed_; }

    // The seconds before closing after a failed read: after a sign-in or a
    // sync's end, and when the screen opened for a signed-in account.
    static constexpr double kCloseAfterCheck = 0.1;
    static constexpr double kCloseAfterOpen = 0.5;

private:
    void readAccount();
    void opened(const SyncAccountRead& read);
    void take(const SyncAccountRead& read);
    void setOverlay(bool on);
    void closeAfter(double seconds, const QString& message);
    // What a failed read says: what happened, as a sync run says it.
    QString failureText(const SyncAccountRead& read) const;

    const SyncSettingsVariant& v_;
    SyncSettingsHost& host_;
    View view_;
    int isLogin_ = 0;
    SyncSettingsAccount account_;
    bool china_ = false;
    bool overlay_ = false;
    bool closed_ = false;
};
