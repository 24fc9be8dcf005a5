#pragma once
// Where sign-ins (OAuth tokens) are kept: the desktop keychain (Secret Service,
// through QtKeychain) or, where none is reachable, memory only.
//
// shared() picks the keychain when a session bus is there and VQ_KEYCHAIN is
// not "memory"; otherwise a MemorySecretStore, so nothing ever waits on D-Bus
// without one. Tests install their own store with setShared().

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <memory>

class SecretStore {
public:
    virtual ~SecretStore() = default;

    // Reads the item; false when there is none (or the keychain failed).
    virtual bool read(const QString& item, QByteArray* data) = 0;
    // Stores the item, replacing any earlier value; false on failure.
    virtual bool write(const QString& item, const QByteArray& data) = 0;
    // Forgets the item; true when it is gone afterwards (also when there was none).
    virtual bool remove(const QString& item) = 0;

    static std::shared_ptr<SecretStore> shared();
    // Replaces the process-wide store (nullptr: back to the automatic choice).
    static void setShared(std::shared_ptr<SecretStore> store);
};

// Keeps items in memory for the life of the process. Thread-safe.
class MemorySecretStore : public SecretStore {
public:
    bool read(const QString& item, QByteArray* data) override;
    bool write(const QString& item, const QByteArray& data) override;
    bool remove(const QString& item) override;
    int count() const;

private:
    mutable QMutex mutex_;
    QHash<QString, QByteArray> items_;
};

// The desktop keychain, service name "velvet-quilo". Each call runs one
// QtKeychain job to its end (with a time limit) in a local event loop.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(int timeoutMs = 5000) : timeoutMs_(timeoutMs) {}
    bool read(const QString& item, QByteArray* data) override;
    bool write(const QString& item, const QByteArray& data) override;
    bool remove(const QString& item) override;

private:
    int timeoutMs_;
};
