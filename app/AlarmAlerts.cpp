#include "app/AlarmAlerts.h"
#include "app/RollForwardHooks.h"

#include "platform/core/Strings.h"
#include "platform/notifications/DesktopNotifier.h"
#include "platform/notifications/NotificationScheduler.h"
#include "toolkit/controls/services/SoundEffect.h"

#include <QDBusConnection>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

AlarmAlerts::AlarmAlerts(QWidget* window, QObject* parent)
    : QObject(parent), window_(window)
{
}

AlarmAlerts::~AlarmAlerts()
{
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
    ns.setFiredHandler([this](const LocalNotification& n) {
        RollForwardHooks::atLocalNotification();
        alarmFired(n);
    });
    ns.setActivatedHandler([this](const LocalNotification& n) {
        if (openNote_ && !n.todoEvent().isEmpty())
            openNote_(n.todoEvent().toInt());
    });
    connect(&ns, &NotificationScheduler::badgeNumberChanged, this, &AlarmAlerts::showBadge);
    showBadge(ns.applicationIconBadgeNumber());
    ns.start();
}

void AlarmAlerts::alarmFired(const LocalNotification& n)
{
    if (!n.soundName.isEmpty()) {
        sound_ = SoundEffect::create(SoundEffect::builtinSoundPath(n.soundName));
        if (sound_)
            sound_->play();
    }
    if (n.alertBody.isEmpty() || !window_)
        return;
    // Not modal: further alarms may fire while this one is on screen.
    auto* box = new QMessageBox(QMessageBox::Information, DesktopNotifier::summaryOf(n.alertBody),
                                DesktopNotifier::bodyOf(n.alertBody), QMessageBox::Close, window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    const QString idx = n.todoEvent();
    if (!idx.isEmpty() && openNote_) {
        QPushButton* open = box->addButton(LocalizedString(QStringLiteral("22_64")), QMessageBox::AcceptRole);
        connect(open, &QPushButton::clicked, this, [this, idx] { openNote_(idx.toInt()); });
    }
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void AlarmAlerts::showBadge(int badge)
{
    if (window_)
        window_->setWindowTitle(
            NotificationScheduler::titleWithBadge(LocalizedString(QStringLiteral("0_01")), badge));
}
