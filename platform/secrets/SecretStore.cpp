#include "platform/secrets/SecretStore.h"

#include "platform/core/LoadedModule.h"
#include "platform/core/MainThread.h"

#include <QDebug>
#include <QList>
#include <QObject>
#include <QPointer>

#include <utility>

namespace {

QMutex g_sharedMutex;
std::shared_ptr<SecretStore> g_shared;

const QString kServiceName = QStringLiteral("velvet-quilo");

// Null when the module cannot be loaded (ProgramModule logs why): every
// keychain job then fails, as it does when no keychain answers.
constinit LoadedModule<KeychainBackend> gKeychain{VQ_KEYCHAIN_FILE, VQ_KEYCHAIN_BUILD_PATH,
                                                  kKeychainBackendEntry};

// The module's backend, held as the store holds an injected one.
std::shared_ptr<KeychainBackend> moduleBackend()
{
    KeychainBackend* k = gKeychain.get();
    return k ? std::shared_ptr<KeychainBackend>(k, [](KeychainBackend*) {}) : nullptr;
}

} // namespace

void SecretStore::whenLoaded(QObject* context, std::function<void()> fn)
{
    (void)context;
    if (fn)
        fn();
}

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

// ---------------------------------------------------------------- keychain

// What the store knows, shared with the jobs' answers so that an answer
// arriving after the store was replaced finds its state and changes nothing
// anyone reads. The mutex is held only to read or change these fields, never
// across a job.
struct KeychainSecretStore::State {
    struct Item {
        bool read = false;      // the keychain's answer arrived (or memory was written first)
        bool present = false;
        QByteArray data;
        int generation = 0;     // bumped by each write and removal
    };
    struct Waiter {
        QPointer<QObject> context;
        std::function<void()> fn;
    };

    std::shared_ptr<KeychainBackend> backend;
    mutable QMutex mutex;
    QHash<QString, Item> items;
    int reading = 0;            // reads asked and not answered
    int jobs = 0;               // jobs of any kind not answered
    bool available = true;      // no job has found the keychain missing
    QList<Waiter> waiters;      // main thread only

    // Starts a read of item unless it was read or asked for; mutex held.
    void askLocked(const std::shared_ptr<State>& self, const QString& item)
    {
        auto it = items.find(item);
        if (it != items.end())
            return;
        items.insert(item, Item{});
        ++reading;
        ++jobs;
        std::weak_ptr<State> weak = self;
        MainThread::post([weak, item] {
            const std::shared_ptr<State> s = weak.lock();
            if (!s)
                return;
            if (!s->backend) {
                s->readAnswered(item, KeychainBackend::Answer::Unavailable, {}, 0);
                return;
            }
            // Generation 0: what memory held when the read was asked (nothing).
            s->backend->read(kServiceName, item, [weak, item](KeychainBackend::Answer answer, const QByteArray& data) {
                if (const std::shared_ptr<State> s = weak.lock())
                    s->readAnswered(item, answer, data, 0);
            });
        });
    }

    // Main thread.
    void readAnswered(const QString& item, KeychainBackend::Answer answer, const QByteArray& data, int generation)
    {
        {
            QMutexLocker lock(&mutex);
            Item& it = items[item];
            // A write or removal made meanwhile is newer than what was read.
            if (it.generation == generation) {
                it.read = true;
                it.present = answer == KeychainBackend::Answer::Found;
                it.data = it.present ? data : QByteArray();
            }
            if (answer == KeychainBackend::Answer::Unavailable) {
                if (available)
                    qInfo().noquote() << "No keychain answered: sign-ins are kept until the program ends.";
                available = false;
            }
            --reading;
            --jobs;
        }
        runWaitersIfLoaded();
    }

    void runWaitersIfLoaded()
    {
        {
            QMutexLocker lock(&mutex);
            if (reading > 0)
                return;
        }
        const QList<Waiter> ready = std::exchange(waiters, {});
        for (const Waiter& w : ready) {
            if (w.context && w.fn)
                w.fn();
        }
    }

    // Changes memory now, the keychain after; any thread.
    bool change(const std::shared_ptr<State>& self, const QString& item, const QByteArray* data)
    {
        {
            QMutexLocker lock(&mutex);
            Item& it = items[item];
            it.read = true;
            it.present = data != nullptr;
            it.data = data ? *data : QByteArray();
            ++it.generation;
            ++jobs;
        }
        std::weak_ptr<State> weak = self;
        const bool write = data != nullptr;
        const QByteArray bytes = data ? *data : QByteArray();
        MainThread::post([weak, item, write, bytes] {
            const std::shared_ptr<State> s = weak.lock();
            if (!s)
                return;
            auto done = [weak](bool ok) {
                const std::shared_ptr<State> s = weak.lock();
                if (!s)
                    return;
                QMutexLocker lock(&s->mutex);
                --s->jobs;
                if (!ok && s->available) {
                    qInfo().noquote() << "The keychain did not take a sign-in: it is kept until the program ends.";
                    s->available = false;
                }
            };
            if (!s->backend)
                done(false);
            else if (write)
                s->backend->write(kServiceName, item, bytes, done);
            else
                s->backend->remove(kServiceName, item, done);
        });
        return true;
    }
};

KeychainSecretStore::KeychainSecretStore(std::shared_ptr<KeychainBackend> backend) : state_(std::make_shared<State>())
{
    state_->backend = backend ? std::move(backend) : moduleBackend();
}

KeychainSecretStore::~KeychainSecretStore() = default;

bool KeychainSecretStore::read(const QString& item, QByteArray* data)
{
    QMutexLocker lock(&state_->mutex);
    state_->askLocked(state_, item);
    const State::Item& it = state_->items[item];
    if (!it.present)
        return false;
    if (data)
        *data = it.data;
    return true;
}

bool KeychainSecretStore::write(const QString& item, const QByteArray& data)
{
    return state_->change(state_, item, &data);
}

bool KeychainSecretStore::remove(const QString& item)
{
    return state_->change(state_, item, nullptr);
}

void KeychainSecretStore::load(const QStringList& items)
{
    QMutexLocker lock(&state_->mutex);
    for (const QString& item : items)
        state_->askLocked(state_, item);
}

bool KeychainSecretStore::loaded() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->reading == 0;
}

void KeychainSecretStore::whenLoaded(QObject* context, std::function<void()> fn)
{
    if (loaded()) {
        if (fn)
            fn();
        return;
    }
    state_->waiters.append(State::Waiter{context, std::move(fn)});
}

bool KeychainSecretStore::keepsAcrossRestarts() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->available;
}

bool KeychainSecretStore::idle() const
{
    QMutexLocker lock(&state_->mutex);
    return state_->jobs == 0;
}
