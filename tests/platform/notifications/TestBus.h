#pragma once
// A private session bus and the notification service stand-in, as child
// processes of one test. Every wait is bounded; both die with the test.

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariantMap>

class PrivateBus {
public:
    ~PrivateBus();
    // Starts dbus-daemon with a minimal configuration (no activatable services,
    // so no real notification daemon can be started behind the test's back).
    // With VQ_TEST_SESSION_BUS set, uses $DBUS_SESSION_BUS_ADDRESS instead
    // (the run under dbus-run-session). False with *error on failure.
    bool start(QString* error);
    QString address() const { return address_; }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

class FakeServer {
public:
    ~FakeServer();
    // Starts the stand-in on the bus and waits (5 s at most) until it owns the name.
    bool start(const QString& address, QString* error);
    // Waits up to timeoutMs (running the event loop) until at least n calls came.
    bool waitForCalls(int n, int timeoutMs = 5000);
    // Runs the event loop for ms and collects what arrived.
    void settle(int ms);
    QList<QJsonObject> calls() const { return calls_; }
    void invoke(uint id, const QString& key);

private:
    void drain();
    QProcess process_;
    QByteArray buffer_;
    QList<QJsonObject> calls_;
};

// Records com.canonical.Unity.LauncherEntry Update signals.
class LauncherListener : public QObject {
    Q_OBJECT
public:
    QList<QVariantMap> updates;
    QString lastUri;
public slots:
    void onUpdate(const QString& uri, const QVariantMap& props)
    {
        lastUri = uri;
        updates.append(props);
    }
};
