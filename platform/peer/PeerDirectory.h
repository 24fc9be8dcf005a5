#pragma once
// How nearby computers find each other: each publishes its name and port
// under our service type while its transfer screen is open, and browses for
// the others. The app uses mDNS; InProcessPeerDirectory serves tests (and
// keeps real state: whatever one instance publishes, the others see).

#include "platform/peer/PeerPicker.h"

#include <QList>
#include <QObject>
#include <QString>

class PeerDirectory : public QObject {
    Q_OBJECT
public:
    // The service type our computers publish and look for.
    static QString serviceType() { return QStringLiteral("_vqtransfer._tcp"); }

    using QObject::QObject;
    ~PeerDirectory() override = default;

    // Announces this computer; a later call replaces the announcement.
    virtual void publish(const QString& name, quint16 port) = 0;
    virtual void unpublish() = 0;
    // Starts or stops looking for the others; peersChanged() as they come and go.
    virtual void browse() = 0;
    virtual void stopBrowsing() = 0;
    virtual QList<PeerEntry> peers() const = 0;

signals:
    void peersChanged();
};

// Every instance in this process sees what the others publish, on 127.0.0.1.
class InProcessPeerDirectory : public PeerDirectory {
    Q_OBJECT
public:
    explicit InProcessPeerDirectory(QObject* parent = nullptr);
    ~InProcessPeerDirectory() override;

    void publish(const QString& name, quint16 port) override;
    void unpublish() override;
    void browse() override;
    void stopBrowsing() override;
    QList<PeerEntry> peers() const override;

private:
    static void announceAll();
    bool browsing_ = false;
};
