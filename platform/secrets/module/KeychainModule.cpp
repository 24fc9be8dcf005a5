// The keychain module: KeychainBackend on QtKeychain (the Secret Service).
// Links Qt and QtKeychain only, so that nothing of the program's own state is
// duplicated in it.

#include "platform/secrets/KeychainBackend.h"

#include <qt6keychain/keychain.h>

#include <QObject>

namespace {

// Starts a job that deletes itself once it has finished and told `finished`.
template <class Job, class Finished>
void startJob(Job* job, Finished finished)
{
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, job, [job, finished = std::move(finished)] { finished(*job); });
    job->start();
}

class Keychain final : public KeychainBackend {
public:
    void read(const QString& service, const QString& item, std::function<void(Answer, const QByteArray&)> done) override
    {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(item);
        startJob(job, [done = std::move(done)](QKeychain::ReadPasswordJob& j) {
            switch (j.error()) {
            case QKeychain::NoError: done(Answer::Found, j.binaryData()); break;
            case QKeychain::EntryNotFound: done(Answer::NotFound, {}); break;
            default: done(Answer::Unavailable, {}); break;
            }
        });
    }

    void write(const QString& service, const QString& item, const QByteArray& data,
               std::function<void(bool)> done) override
    {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(item);
        job->setBinaryData(data);
        startJob(job, [done = std::move(done)](QKeychain::WritePasswordJob& j) { done(j.error() == QKeychain::NoError); });
    }

    void remove(const QString& service, const QString& item, std::function<void(bool)> done) override
    {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(item);
        startJob(job, [done = std::move(done)](QKeychain::DeletePasswordJob& j) {
            done(j.error() == QKeychain::NoError || j.error() == QKeychain::EntryNotFound);
        });
    }
};

} // namespace

extern "C" Q_DECL_EXPORT KeychainBackend* vq_keychain_backend()
{
    static Keychain keychain;
    return &keychain;
}
