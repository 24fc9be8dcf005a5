#pragma once
// How nearby computers find each other: each announces its name and port
// under our service type while its transfer screen is open, and browses for
// the others. MdnsPeerDirectory does it over DNS-SD (Avahi in the app,
// FakeMdns in tests).

#include "platform/peer/PeerPicker.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class MdnsBrowser;
class MdnsPublisher;

class PeerDirectory : public QObject {
    Q_OBJECT
public:
    // The service type our computers announce and look for.
    static QString serviceType() { return QStringLiteral("_vqtransfer._tcp"); }

    using QObject::QObject;
    ~PeerDirectory() override = default;

    // Announces this computer; a later call replaces the announcement.
    virtual void publish(const QString& name, quint16 port) = 0;
    virtual void unpublish() = 0;
    // Starts or stops looking for the others; peersChanged() as they come and go.
    virtual void browse() = 0;
    virtual void stopBrowsing() = 0;
    // The others found (never this computer's own announcement).
    virtual QList<PeerEntry> peers() const = 0;
    // Why announcing or browsing failed (no daemon): empty otherwise.
    virtual QString error() const { return {}; }

signals:
    void peersChanged();
    // Announcing or browsing failed: error() says why.
    void failed();
};

class MdnsPeerDirectory : public PeerDirectory {
    Q_OBJECT
public:
    explicit MdnsPeerDirectory(QObject* parent = nullptr);
    ~MdnsPeerDirectory() override;

    void publish(const QString& name, quint16 port) override;
    void unpublish() override;
    void browse() override;
    void stopBrowsing() override;
    QList<PeerEntry> peers() const override;

    QString error() const override;
    // The name announced (the daemon's alternative after a clash), or empty.
    QString publishedName() const;

private:
    std::unique_ptr<MdnsPublisher> publisher_;
    std::unique_ptr<MdnsBrowser> browser_;
    QHash<QString, PeerEntry> found_;
    QString ownName_;
};
