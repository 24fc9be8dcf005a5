#pragma once
// Where sign-ins (OAuth tokens) are kept: the desktop keychain (Secret Service,
// through QtKeychain) or, where none is reachable, memory only.
//
// Reads never wait: they answer from memory. The keychain is read once per
// item, asynchronously (load(), or the first read of the item), and kept in
// memory; a write or removal changes memory at once and the keychain behind
// it. Whoever must know a stored sign-in before acting (a tap on Sync, the
// launch's automatic sync) asks whenLoaded().
//
// shared() picks the keychain when a session bus is there and VQ_KEYCHAIN is
// not "memory"; otherwise a MemorySecretStore, so nothing ever waits on D-Bus
// without one. Tests install their own store with setShared().

#include "platform/secrets/KeychainBackend.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;

class SecretStore {
public:
    virtual ~SecretStore() = default;

    // Reads the item from memory; false when there is none, or it has not
    // been read from the keychain yet (the read then starts). Any thread.
    virtual bool read(const QString& item, QByteArray* data) = 0;
    // Keeps the item, replacing any earlier value; false when it cannot be kept.
    virtual bool write(const QString& item, const QByteArray& data) = 0;
    // Forgets the item; true when it is gone afterwards (also when there was none).
    virtual bool remove(const QString& item) = 0;

    // Starts reading the items not read yet. Any thread.
    virtual void load(const QStringList& items) { (void)items; }
    // True when no read of the keychain is outstanding.
    virtual bool loaded() const { return true; }
    // Runs fn on the main thread, while context lives, once no read is
    // outstanding; at once (inside the call) when none is. Main thread.
    virtual void whenLoaded(QObject* context, std::function<void()> fn);
    // False when what is kept lasts only as long as this run of the program
    // (no keychain service answered).
    virtual bool keepsAcrossRestarts() const { return false; }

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

// The desktop keychain, service name "velvet-quilo", kept in memory as above.
// The keychain's jobs run on the main thread's event loop (a call from
// another thread hands its job over); their answers come back there.
class KeychainSecretStore : public SecretStore {
public:
    // backend: null for the keychain module's.
    explicit KeychainSecretStore(std::shared_ptr<KeychainBackend> backend = nullptr);
    ~KeychainSecretStore() override;

    bool read(const QString& item, QByteArray* data) override;
    bool write(const QString& item, const QByteArray& data) override;
    bool remove(const QString& item) override;
    void load(const QStringList& items) override;
    bool loaded() const override;
    void whenLoaded(QObject* context, std::function<void()> fn) override;
    bool keepsAcrossRestarts() const override;
    // True when no job of the keychain (read, write or removal) is outstanding.
    bool idle() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};
