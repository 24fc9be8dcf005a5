#pragma once
// The desktop keychain's jobs, in a module loaded at the first keychain call
// (ProgramModule.h), so that QtKeychain stays out of the program's start.

#include <QByteArray>
#include <QString>

class KeychainBackend {
public:
    virtual ~KeychainBackend() = default;
    // Each runs one job of `service` to its end, or until timeoutMs pass, in a
    // local event loop; see KeychainSecretStore for what they answer.
    virtual bool read(const QString& service, const QString& item, QByteArray* data, int timeoutMs) = 0;
    virtual bool write(const QString& service, const QString& item, const QByteArray& data, int timeoutMs) = 0;
    virtual bool remove(const QString& service, const QString& item, int timeoutMs) = 0;
};

// The module's one entry point.
using KeychainBackendEntry = KeychainBackend* (*)();
inline constexpr const char* kKeychainBackendEntry = "vq_keychain_backend";
