#include "platform/secrets/SecretStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

namespace {

QMutex g_sharedMutex;
std::shared_ptr<SecretStore> g_shared;

const QString kServiceName = QStringLiteral("velvet-quilo");

// Runs a started job until it finishes or the time limit passes; true when it
// finished without error.
bool runJob(QKeychain::Job& job, int timeoutMs)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job.start();
    if (!finished)
        loop.exec();
    return finished && job.error() == QKeychain::NoError;
}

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
    QKeychain::ReadPasswordJob job(kServiceName);
    job.setKey(item);
    if (!runJob(job, timeoutMs_))
        return false;
    if (data)
        *data = job.binaryData();
    return true;
}

bool KeychainSecretStore::write(const QString& item, const QByteArray& data)
{
    QKeychain::WritePasswordJob job(kServiceName);
    job.setKey(item);
    job.setBinaryData(data);
    return runJob(job, timeoutMs_);
}

bool KeychainSecretStore::remove(const QString& item)
{
    QKeychain::DeletePasswordJob job(kServiceName);
    job.setKey(item);
    if (runJob(job, timeoutMs_))
        return true;
    return job.error() == QKeychain::EntryNotFound;
}
