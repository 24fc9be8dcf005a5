/*
 * Builds the surroundings a backup screen runs in and shows one screen at a time in a window.
 * SetUp puts test values into process-wide hooks and has sleep calls and notices written to the
 * fixture's lists. TearDown closes the screen first, while those hooks still answer, and then
 * clears them, as the sleep ones hold a pointer to the fixture.
 */
#include "ScreenFixture.h"

#include "TempHome.h"

#include "backup/lan/LanAddress.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SleepInhibit.h"
#include "platform/popover/NavController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

void BackupScreenTest::SetUp()
{
    BackupTest::SetUp();
    // Port 0 lets the system pick a free one, so tests read the real number from the server.
    qputenv("VQ_LAN_BACKUP_PORT", "0");
    LanAddress::setLookupForTests([] { return QStringLiteral("192.168.1.20"); });
    SleepInhibit::install([this] { sleepCalls << QStringLiteral("disable"); },
                          [this] { sleepCalls << QStringLiteral("enable"); });
    noticeContext = std::make_unique<QObject>();
    for (const char* name : {"NOTI_RELOAD_EVENT", "NOTI_PERFORMAUTOSYNC_EVENT"}) {
        const QString n = QString::fromLatin1(name);
        NotificationCenter::defaultCenter().addObserver(noticeContext.get(), n,
                                                        [this, n](const Notification&) { notices << n; });
    }
}

void BackupScreenTest::TearDown()
{
    closeScreen();
    noticeContext.reset();
    SleepInhibit::install({}, {});
    LanAddress::setLookupForTests({});
    qunsetenv("VQ_LAN_BACKUP_PORT");
    BackupTest::TearDown();
}

NavController* BackupScreenTest::present(NavScreen* screen)
{
    nav = std::make_unique<NavController>(screen);
    // The bar's height comes on top, so the screen keeps its whole content size.
    nav->resize(screen->contentSize() + QSize(0, NavController::kBarHeight));
    nav->show();
    QCoreApplication::processEvents();
    return nav.get();
}

void BackupScreenTest::closeScreen()
{
    nav.reset();
    QCoreApplication::processEvents();
}

void BackupScreenTest::png(const QString& name)
{
    QCoreApplication::processEvents();
    ASSERT_TRUE(nav->grab().save(testOutputDir(QStringLiteral("backup-screens")) + QLatin1Char('/') + name + ".png"));
}

QString BackupScreenTest::backupIntoDocuments()
{
    return backup(0);
}
