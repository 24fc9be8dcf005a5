/*
 * Passes the shared scheduler's fired and clicked records to one receiver and writes its badge
 * number into the window title. start() lends the scheduler a raw notifier pointer and lambdas
 * that capture this object; the destructor takes them back.
 */
#include "app/AlarmAlerts.h"

#include "platform/core/Strings.h"
#include "platform/notifications/DesktopNotifier.h"
#include "platform/notifications/NotificationScheduler.h"

#include <QDBusConnection>
#include <QWidget>

AlarmAlerts::AlarmAlerts(QWidget* window, QObject* parent)
    : QObject(parent), window_(window)
{
}

AlarmAlerts::~AlarmAlerts()
{
    // This body runs before desktop_ is destroyed, so the scheduler is not left with a dangling
    // notifier.
    NotificationScheduler& ns = NotificationScheduler::shared();
    ns.setDesktopNotifier(nullptr);
    ns.setFiredHandler({});
    ns.setActivatedHandler({});
}

void AlarmAlerts::start()
{
    NotificationScheduler& ns = NotificationScheduler::shared();
    desktop_ = std::make_unique<DesktopNotifier>(QDBusConnection::sessionBus());
    ns.setDesktopNotifier(desktop_.get());
    // receiver_ is looked up at each call; a record that comes while none is set is dropped.
    ns.setFiredHandler([this](const LocalNotification& n) {
        if (receiver_)
            receiver_(n, true);
    });
    ns.setActivatedHandler([this](const LocalNotification& n) {
        if (receiver_)
            receiver_(n, false);
    });
    connect(&ns, &NotificationScheduler::badgeNumberChanged, this, &AlarmAlerts::showBadge);
    // The connection only brings later numbers; the current one is shown here.
    showBadge(ns.applicationIconBadgeNumber());
    ns.start();
}

void AlarmAlerts::showBadge(int badge)
{
    if (window_)
        window_->setWindowTitle(
            NotificationScheduler::titleWithBadge(LocalizedString(QStringLiteral("0_01")), badge));
}
