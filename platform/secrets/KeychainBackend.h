#pragma once
// The desktop keychain's jobs, in a module loaded at the first keychain call
// (ProgramModule.h), so that QtKeychain stays out of the program's start.

#include <QByteArray>
#include <QString>

#include <functional>

class KeychainBackend {
public:
    // How a read ended: the item was there, was not there, or the keychain
    // could not be asked (no keychain service, refused, broken).
    enum class Answer { Found, NotFound, Unavailable };

    virtual ~KeychainBackend() = default;
    // Each starts one job of `service` on the calling thread and returns at
    // once; done runs later on that thread's event loop (never inside the
    // call, never in a loop of its own). An unlock prompt may keep a job
    // waiting for as long as the user takes.
    virtual void read(const QString& service, const QString& item,
                      std::function<void(Answer, const QByteArray&)> done) = 0;
    virtual void write(const QString& service, const QString& item, const QByteArray& data,
                       std::function<void(bool ok)> done) = 0;
    // ok also when there was no such item.
    virtual void remove(const QString& service, const QString& item, std::function<void(bool ok)> done) = 0;
};

// The module's one entry point.
using KeychainBackendEntry = KeychainBackend* (*)();
inline constexpr const char* kKeychainBackendEntry = "vq_keychain_backend";
