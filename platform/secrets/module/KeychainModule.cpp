// The keychain module: KeychainBackend on QtKeychain (the Secret Service).
// Links Qt and QtKeychain only, so that nothing of the program's own state is
// duplicated in it.

#include "platform/secrets/KeychainBackend.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

namespace {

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

class Keychain final : public KeychainBackend {
public:
    bool read(const QString& service, const QString& item, QByteArray* data, int timeoutMs) override
    {
        QKeychain::ReadPasswordJob job(service);
        job.setKey(item);
        if (!runJob(job, timeoutMs))
            return false;
        if (data)
            *data = job.binaryData();
        return true;
    }

    bool write(const QString& service, const QString& item, const QByteArray& data, int timeoutMs) override
    {
        QKeychain::WritePasswordJob job(service);
        job.setKey(item);
        job.setBinaryData(data);
        return runJob(job, timeoutMs);
    }

    bool remove(const QString& service, const QString& item, int timeoutMs) override
    {
        QKeychain::DeletePasswordJob job(service);
        job.setKey(item);
        if (runJob(job, timeoutMs))
            return true;
        return job.error() == QKeychain::EntryNotFound;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT KeychainBackend* vq_keychain_backend()
{
    static Keychain keychain;
    return &keychain;
}
