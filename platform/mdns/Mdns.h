#pragma once
// DNS-SD over multicast DNS: a server announces itself on the local network
// and peers find it by service type. Publishers and browsers come from the
// current MdnsBackend: Avahi in the app, FakeMdns in tests.
//
// Every callback runs on the main thread, bound to the context object given
// with it: none runs once that object is destroyed. Objects are made and used
// on the main thread.
//
// An announcement is public: anyone on the network reads it. Never put a
// secret (a token, a password) in a name or a TXT record.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;

struct MdnsService {
    QString name;     // instance name; empty: the machine's host name
    QString type;     // "_http._tcp"
    QString domain;   // empty: the default ("local")
    quint16 port = 0;
    QList<QPair<QByteArray, QByteArray>> txt;   // key=value records, in order
};

enum class MdnsState {
    Idle,          // nothing announced
    Registering,   // sent to the daemon, not yet confirmed
    Established,   // announced under publishedName()
    Failed,        // no daemon, or the daemon refused: see error()
};

class MdnsPublisher {
public:
    virtual ~MdnsPublisher() = default;   // withdraws the announcement

    // Announces service, replacing a previous announcement of this object.
    // The result arrives through the state callback; a failure leaves the
    // caller's server running unannounced (the address still works).
    virtual void publish(const MdnsService& service) = 0;
    virtual void withdraw() = 0;

    virtual MdnsState state() const = 0;
    // The name actually announced: on a clash another host's service keeps
    // the name and ours takes the daemon's alternative ("name #2").
    virtual QString publishedName() const = 0;
    virtual QString error() const = 0;   // empty unless Failed

    // Called on every state change, on the main thread, while context lives.
    virtual void onStateChanged(QObject* context, std::function<void(MdnsState)> fn) = 0;
};

// One service found on the network, resolved to host, addresses and port.
struct MdnsFound {
    QString name;
    QString type;
    QString domain;
    QString hostName;
    QStringList addresses;   // numeric IPv4 and IPv6 as resolved; link-local IPv6 with its zone
    quint16 port = 0;
    QList<QPair<QByteArray, QByteArray>> txt;
};

class MdnsBrowser {
public:
    virtual ~MdnsBrowser() = default;   // stops browsing

    // Starts looking for services of type (e.g. "_http._tcp"); a second call
    // restarts. Services announced by this process are reported too: callers
    // that must not list themselves compare names.
    virtual void browse(const QString& type) = 0;
    virtual void stop() = 0;
    virtual QString error() const = 0;   // empty unless browsing failed

    // found: a service appeared (or its record changed) and was resolved.
    // lost: a service of that name went away.
    virtual void onFound(QObject* context, std::function<void(const MdnsFound&)> fn) = 0;
    virtual void onLost(QObject* context, std::function<void(const QString& name)> fn) = 0;
    // Browsing failed (no daemon, daemon gone): error() says why.
    virtual void onFailed(QObject* context, std::function<void()> fn) = 0;
};

class MdnsBackend {
public:
    virtual ~MdnsBackend() = default;
    virtual std::unique_ptr<MdnsPublisher> makePublisher() = 0;
    virtual std::unique_ptr<MdnsBrowser> makeBrowser() = 0;

    // The backend in use: Avahi unless another was installed.
    static MdnsBackend& current();
    // Installs b (not owned); null restores Avahi.
    static void setCurrent(MdnsBackend* b);
};

// The TXT records as "key=value" strings (for logs and tests).
QStringList mdnsTxtStrings(const QList<QPair<QByteArray, QByteArray>>& txt);
