// Fired alarms reach the desktop's notification service over D-Bus; without
// a service the in-app alert alone rings. Runs on a private bus with the
// service stand-in (fakeserver/), so no desktop is needed.

#include "TestBus.h"
#include "TestTime.h"
#include "TempHome.h"

#include "platform/core/Clock.h"
#include "platform/notifications/DesktopNotifier.h"
#include "platform/notifications/NotificationScheduler.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Gives each test its own bus, connection, notifier and scheduler, with no notification service on
// the bus; a test that wants one starts a FakeServer. Fired alarms are collected in inApp_, which
// stands for the in-app alert.
class DesktopNotificationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(bus_.start(&error)) << error.toStdString();
        // Qt keeps connections by name for the whole process, and reusing a name would return the
        // earlier connection. The counter gives vq-notify-test-1, vq-notify-test-2 and so on.
        static int n = 0;
        connName_ = QStringLiteral("vq-notify-test-%1").arg(++n);
        conn_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus_.address(), connName_));
        ASSERT_TRUE(conn_->isConnected()) << conn_->lastError().message().toStdString();
        notifier_ = std::make_unique<DesktopNotifier>(*conn_);
        scheduler_ = std::make_unique<NotificationScheduler>(home_.file(QStringLiteral("notifications.json")));
        // The scheduler gets a plain pointer; the fixture keeps ownership.
        scheduler_->setDesktopNotifier(notifier_.get());
        scheduler_->setFiredHandler([this](const LocalNotification& n) { inApp_.append(n); });
    }

    void TearDown() override
    {
        // Users go before what they use: the scheduler points at the notifier, and the notifier
        // works over the connection. The name is released last, and the bus itself stops later,
        // with the fixture's members.
        scheduler_.reset();
        notifier_.reset();
        conn_.reset();
        QDBusConnection::disconnectFromBus(connName_);
        // Undoes the pinned time, which would otherwise carry over into later tests.
        Clock::reset();
    }

    // Schedules one alarm and lets the pinned clock reach it.
    void fireOneAlarm(const QString& title, int idx)
    {
        // One minute early, the check must fire nothing; at exactly 09:00 the alarm is due. The
        // clock is pinned, so no real time has to pass.
        Clock::setFixed(localAt("2026-03-10 08:59"));
        scheduler_->scheduleLocalNotification(alarmAt("2026-03-10 09:00", title, idx));
        scheduler_->checkDue();
        ASSERT_TRUE(inApp_.isEmpty());
        Clock::setFixed(localAt("2026-03-10 09:00"));
        scheduler_->checkDue();
    }

    // Fixes the time zone so that local times do not depend on the machine. As the first member it
    // is set before the others are built and undone after they are gone.
    ZoneGuard zone_{"UTC0"};
    TempHome home_;
    PrivateBus bus_;
    QString connName_;
    std::unique_ptr<QDBusConnection> conn_;
    std::unique_ptr<DesktopNotifier> notifier_;
    std::unique_ptr<NotificationScheduler> scheduler_;
    QList<LocalNotification> inApp_;
};

TEST_F(DesktopNotificationTest, FiredAlarmMakesOneNotifyCallWithTheNoteTitle)
{
    FakeServer server;
    QString error;
    ASSERT_TRUE(server.start(bus_.address(), &error)) << error.toStdString();
    // Set up before the alarm fires, since a spy misses signals sent earlier.
    QSignalSpy shown(notifier_.get(), &DesktopNotifier::shown);

    fireOneAlarm(QStringLiteral("Buy birthday cake"), 17);

    ASSERT_TRUE(server.waitForCalls(1)) << "no Notify call arrived";
    // Keeps listening after the first call, so that an unwanted second one has time to arrive and
    // be counted.
    server.settle(300);
    scheduler_->checkDue();   // already fired: nothing more
    server.settle(200);
    ASSERT_EQ(server.calls().size(), 1);
    const QJsonObject call = server.calls().first();
    EXPECT_EQ(call.value("summary").toString(), QStringLiteral("Buy birthday cake"));
    EXPECT_EQ(call.value("body").toString(), QStringLiteral("2026-03-10 09:00"));
    EXPECT_EQ(call.value("appName").toString(), QStringLiteral("Velvet Quilo"));
    // Actions are sent as pairs of key and label; "default" is the key for a click on the
    // notification itself.
    EXPECT_EQ(call.value("actions").toArray().first().toString(), QStringLiteral("default"));
    const QJsonObject hints = call.value("hints").toObject();
    EXPECT_TRUE(hints.contains("sound-file") || hints.contains("sound-name"));
    EXPECT_EQ(hints.value("desktop-entry").toString(), QStringLiteral("velvet-quilo"));
    // The in-app alert rings too.
    ASSERT_EQ(inApp_.size(), 1);
    // The idx given to fireOneAlarm() comes back as text, which shows that it is the same alarm.
    EXPECT_EQ(inApp_.first().todoEvent(), QStringLiteral("17"));
    EXPECT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
}

TEST_F(DesktopNotificationTest, ClickOnTheNotificationReachesTheActivatedHandler)
{
    FakeServer server;
    QString error;
    ASSERT_TRUE(server.start(bus_.address(), &error)) << error.toStdString();
    QSignalSpy shown(notifier_.get(), &DesktopNotifier::shown);
    QList<LocalNotification> activated;
    scheduler_->setActivatedHandler([&](const LocalNotification& n) { activated.append(n); });

    fireOneAlarm(QStringLiteral("Renew passport"), 23);
    // The click needs the notification's id, which the service assigns and the shown signal
    // carries as its first argument, so the reply must be in first.
    ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    server.invoke(shown.first().first().toUInt(), QStringLiteral("default"));
    ASSERT_TRUE(waitUntil([&] { return !activated.isEmpty(); }));
    EXPECT_EQ(activated.first().todoEvent(), QStringLiteral("23"));
}

TEST_F(DesktopNotificationTest, WithoutANotificationServiceTheInAppAlertAloneRings)
{
    QSignalSpy failed(notifier_.get(), &DesktopNotifier::failed);
    fireOneAlarm(QStringLiteral("Nobody listens"), 5);
    ASSERT_EQ(inApp_.size(), 1);
    // Waits two seconds beyond the notifier's own call timeout, so a call that ends only by timing
    // out is still seen to fail.
    EXPECT_TRUE(waitUntil([&] { return !failed.isEmpty(); }, DesktopNotifier::kCallTimeoutMs + 2000));
}

TEST_F(DesktopNotificationTest, NoBusAtAllStillRingsInApp)
{
    // Qt returns a disconnected connection for a name it does not know, which gives the no-bus
    // case although the fixture's bus is running.
    DesktopNotifier offline(QDBusConnection(QStringLiteral("never-connected")));
    scheduler_->setDesktopNotifier(&offline);
    QSignalSpy failed(&offline, &DesktopNotifier::failed);
    fireOneAlarm(QStringLiteral("Offline"), 6);
    ASSERT_EQ(inApp_.size(), 1);
    EXPECT_TRUE(waitUntil([&] { return !failed.isEmpty(); }));
    // The offline notifier ends with this test, before TearDown() destroys the scheduler, so the
    // scheduler must let go of it here.
    scheduler_->setDesktopNotifier(nullptr);
}

TEST_F(DesktopNotificationTest, BadgeNumberGoesToTheLauncherEntry)
{
    // A second connection plays the launcher and listens from outside, under a name of its own.
    QDBusConnection listenerConn = QDBusConnection::connectToBus(bus_.address(), connName_ + QStringLiteral("-l"));
    ASSERT_TRUE(listenerConn.isConnected());
    LauncherListener listener;
    // Empty service and path match any sender and object, so only the interface and signal name
    // select the update.
    ASSERT_TRUE(listenerConn.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                     QStringLiteral("Update"), &listener, SLOT(onUpdate(QString,QVariantMap))));
    scheduler_->setApplicationIconBadgeNumber(3);
    EXPECT_TRUE(waitUntil([&] { return !listener.updates.isEmpty(); }));
    if (!listener.updates.isEmpty()) {
        EXPECT_EQ(listener.lastUri, QStringLiteral("application://velvet-quilo.desktop"));
        EXPECT_EQ(listener.updates.last().value("count").toLongLong(), 3);
        EXPECT_TRUE(listener.updates.last().value("count-visible").toBool());
    }
    // Detaches the listener before it goes out of scope. TearDown() closes only the fixture's own
    // connection, so this one is closed by name here.
    listenerConn.disconnect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                            QStringLiteral("Update"), &listener, SLOT(onUpdate(QString,QVariantMap)));
    QDBusConnection::disconnectFromBus(connName_ + QStringLiteral("-l"));
}

TEST(DesktopNotifierText, SummaryIsTheTitleAndBodyTheRest)
{
    // The blank line separates summary from body; a text without one is all summary and leaves the
    // body empty.
    EXPECT_EQ(DesktopNotifier::summaryOf(QStringLiteral("Title\n\n3/10/26 9:00")), QStringLiteral("Title"));
    EXPECT_EQ(DesktopNotifier::bodyOf(QStringLiteral("Title\n\n3/10/26 9:00")), QStringLiteral("3/10/26 9:00"));
    EXPECT_EQ(DesktopNotifier::bodyOf(QStringLiteral("Only a title")), QString());
    // A name with a path in it must not reach files elsewhere; like an unknown sound, it gives an
    // empty string.
    EXPECT_EQ(DesktopNotifier::builtinSoundFile(QStringLiteral("../../etc/passwd")), QString());
    EXPECT_EQ(DesktopNotifier::builtinSoundFile(QStringLiteral("no-such-sound.aif")), QString());
}

} // namespace
