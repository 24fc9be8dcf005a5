#pragma once
// The backup screens on a temporary store: answered alerts, a fake mDNS, a
// fixed network address, a free port, the machine's sleep calls recorded,
// and pictures of the screens in a navigation stack.

#include "BackupFixture.h"

#include "platform/mdns/FakeMdns.h"
#include "platform/popover/NavController.h"
#include "platform/ui/Alerts.h"

#include <QStringList>


class BackupScreenTest : public BackupTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The screen in a navigation stack of the hub's size, shown.
    NavController* present(NavScreen* screen);
    void closeScreen();
    // A picture of the stack into $VQ_TEST_OUTPUT/backup-screens.
    void png(const QString& name);
    // A backup of the current store in Documents; its name.
    QString backupIntoDocuments();

    ScriptedAlerts alerts;
    FakeMdns mdns;
    QStringList sleepCalls;   // "disable" / "enable", in order
    QStringList notices;      // reload and auto-sync notices seen
    std::unique_ptr<NavController> nav;
    std::unique_ptr<QObject> noticeContext;
};
