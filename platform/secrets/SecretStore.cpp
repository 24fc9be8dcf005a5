#include "platform/secrets/SecretStore.h"

#include "platform/secrets/KeychainBackend.h"
#include "platform/core/LoadedModule.h"

namespace {

QMutex g_sharedMutex;
std::shared_ptr<SecretStore> g_shared;

const QString kServiceName = QStringLiteral("velvet-quilo");

// Null when the module cannot be loaded (ProgramModule logs why): every
// keychain call then fails, as it does when no keychain answers.
constinit LoadedModule<KeychainBackend> gKeychain{VQ_KEYCHAIN_FILE, VQ_KEYCHAIN_BUILD_PATH,
                                                  kKeychainBackendEntry};

KeychainBackend* keychain() { return gKeychain.get(); }

} // namespace

std::shared_ptr<SecretStore> SecretStore::shared()
{
    QMutexLocker lock(&g_sharedMutex);
    if (!g_shared) {
        const bool memoryOnly = qEnvironmentVariable("VQ_KEYCHAIN") == QLatin1String("memory")
            || qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").isEmpty();
        if (memoryOnly)
            g_shared = std::make_shared<MemorySecretStore>();
        else
            g_shared = std::make_shared<KeychainSecretStore>();
    }
    return g_shared;
}

void SecretStore::setShared(std::shared_ptr<SecretStore> store)
{
    QMutexLocker lock(&g_sharedMutex);
    g_shared = std::move(store);
}

bool MemorySecretStore::read(const QString& item, QByteArray* data)
{
    QMutexLocker lock(&mutex_);
    auto it = items_.constFind(item);
    if (it == items_.constEnd())
        return false;
    if (data)
        *data = it.value();
    return true;
}

bool MemorySecretStore::write(const QString& item, const QByteArray& data)
{
    QMutexLocker lock(&mutex_);
    items_.insert(item, data);
    return true;
}

bool MemorySecretStore::remove(const QString& item)
{
    QMutexLocker lock(&mutex_);
    items_.remove(item);
    return true;
}

int MemorySecretStore::count() const
{
    QMutexLocker lock(&mutex_);
    return int(items_.size());
}

bool KeychainSecretStore::read(const QString& item, QByteArray* data)
{
    KeychainBackend* k = keychain();
    return k && k->read(kServiceName, item, data, timeoutMs_);
}

bool KeychainSecretStore::write(const QString& item, const QByteArray& data)
{
    KeychainBackend* k = keychain();
    return k && k->write(kServiceName, item, data, timeoutMs_);
}

bool KeychainSecretStore::remove(const QString& item)
{
    KeychainBackend* k = keychain();
    return k && k->remove(kServiceName, item, timeoutMs_);
}
