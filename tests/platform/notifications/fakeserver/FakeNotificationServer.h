#pragma once
// A stand-in for the desktop's notification service: it answers
// org.freedesktop.Notifications and records every Notify call as one line
// "NOTIFY {json}" on stdout (and in a file when asked), for tests and for
// manual runs of the app on a private session bus.

#include <QDBusContext>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit FakeNotificationServer(const QString& recordFile, QObject* parent = nullptr);

    // Emits ActionInvoked(id, key) as the service does when a notification is clicked.
    void invoke(uint id, const QString& key) { emit ActionInvoked(id, key); }

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    QStringList GetCapabilities();
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    uint nextId_ = 1;
    QFile record_;
};
