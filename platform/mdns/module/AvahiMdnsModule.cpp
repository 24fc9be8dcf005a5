// The mDNS module: publishers and browsers on the Avahi client library, each
// object running its own Avahi event loop on a thread (avahi's threaded poll)
// and handing results to the main thread. Without a reachable avahi-daemon
// (none on the system bus) publishing and browsing fail at once with the
// daemon's error text. Links Qt and Avahi only, so that nothing of the
// program's own state is duplicated in it.

#include "platform/mdns/Mdns.h"
#include "platform/mdns/BoundCallback.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>
#include <avahi-common/thread-watch.h>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <atomic>

namespace {

QString avahiError(int code)
{
    return QString::fromUtf8(avahi_strerror(code));
}

// One Avahi client with its event thread. Everything the thread touches is
// guarded by the poll's lock; results reach the main thread through `relay`,
// which is destroyed after the thread stopped, so no queued result outlives
// its owner.
class AvahiLoop {
public:
    // Harmless after an explicit shutdown(), which leaves poll null and so returns at once.
    ~AvahiLoop() { shutdown(); }

    // Starts the client; callback runs on the event thread (and once inside
    // this call). False with error set when the daemon cannot be reached.
    bool start(AvahiClientCallback callback, void* userdata, QString* error)
    {
        // Already started: the client is kept and the callback is not run again by this call, so
        // callers must use the existing client themselves.
        if (poll)
            return true;
        poll = avahi_threaded_poll_new();
        if (!poll) {
            *error = QStringLiteral("mDNS: out of memory");
            return false;
        }
        int err = 0;
        // Without the NO_FAIL flag, a missing daemon makes this return null at once instead of
        // waiting for one. The callback may have stored the client pointer during the call; the
        // assignment overwrites that with null on failure.
        client = avahi_client_new(avahi_threaded_poll_get(poll), AvahiClientFlags(0), callback, userdata, &err);
        if (!client) {
            avahi_threaded_poll_free(poll);
            poll = nullptr;
            *error = QStringLiteral("mDNS daemon not reachable: %1").arg(avahiError(err));
            return false;
        }
        // The event thread begins only here, so the callback run inside avahi_client_new was on
        // the caller's thread and needed no lock.
        if (avahi_threaded_poll_start(poll) < 0) {
            shutdown();
            *error = QStringLiteral("mDNS: cannot start the event thread");
            return false;
        }
        started = true;
        return true;
    }

    // The order matters: the thread stops first so that no callback runs during the frees, and the
    // poll goes last because the client is still attached to it. Call it with the lock released
    // and never from a callback, since stopping waits for the event thread to end.
    void shutdown()
    {
        if (!poll)
            return;
        if (started)
            avahi_threaded_poll_stop(poll);
        if (client)
            avahi_client_free(client);   // frees its groups, browsers and resolvers
        avahi_threaded_poll_free(poll);
        poll = nullptr;
        client = nullptr;
        started = false;
    }

    // Does nothing before the thread runs, when there is nobody to lock out. Avahi calls the
    // callbacks with this lock already held, so code reached from them must not take it again.
    void lock() { if (poll && started) avahi_threaded_poll_lock(poll); }
    void unlock() { if (poll && started) avahi_threaded_poll_unlock(poll); }

    AvahiThreadedPoll* poll = nullptr;
    AvahiClient* client = nullptr;
    bool started = false;
};

// ---------------------------------------------------------------------------

class AvahiPublisher final : public MdnsPublisher {
public:
    AvahiPublisher() : relay_(std::make_unique<QObject>()) {}
    ~AvahiPublisher() override
    {
        // The thread must be gone before the relay is. Left to member destruction, relay_ would go
        // first, being declared after loop_, and a callback could still post to it.
        loop_.shutdown();
        relay_.reset();
    }

    // Stores the request under the lock, then has it registered in one of two ways: right here
    // when the client is already running, or from clientCallback when it reaches RUNNING. The
    // first publish has no client yet, so it ends by starting the loop.
    void publish(const MdnsService& service) override
    {
        loop_.lock();
        service_ = service;
        // The name in use is kept apart from service_, because a clash or an empty name replaces
        // it later.
        avahiName_ = service.name.toUtf8();
        active_ = true;
        const int gen = ++generation_;
        if (loop_.client && avahi_client_get_state(loop_.client) == AVAHI_CLIENT_S_RUNNING)
            registerService();
        loop_.unlock();
        error_.clear();
        // Results are queued, so even a failure that registerService reported just above arrives
        // after this change to Registering.
        setState(MdnsState::Registering);
        if (!loop_.poll) {
            QString error;
            // The callback for Registering may itself have published or withdrawn. Then
            // generation_ has moved past gen, and this failure belongs to a request that no longer
            // counts.
            if (!loop_.start(&AvahiPublisher::clientCallback, this, &error) && gen == generation_) {
                error_ = error;
                setState(MdnsState::Failed);
            }
        }
    }

    void withdraw() override
    {
        loop_.lock();
        // Keeps a later RUNNING state of the client from announcing the service again.
        active_ = false;
        // Drops results still in the queue, so a late Established cannot undo the Idle set below.
        ++generation_;
        // Takes the entries back but keeps the group, which the next publish fills again.
        if (group_)
            avahi_entry_group_reset(group_);
        loop_.unlock();
        publishedName_.clear();
        setState(MdnsState::Idle);
    }

    MdnsState state() const override { return state_; }
    QString publishedName() const override { return publishedName_; }
    QString error() const override { return error_; }
    void onStateChanged(QObject* context, std::function<void(MdnsState)> fn) override
    {
        changed_.set(context, std::move(fn));
    }

private:
    void setState(MdnsState s)
    {
        // A second publish while still Registering therefore causes no callback of its own.
        if (s == state_)
            return;
        // Stored before the callback runs, so that state() already gives the new value inside it.
        state_ = s;
        changed_(s);
    }

    // Event thread (or inside start): hands a result to the main thread.
    void report(MdnsState s, const QString& name, const QString& error)
    {
        // Ties the result to the request current now. With publish called twice, a result tagged 1
        // that reaches the main thread after generation_ became 2 is dropped.
        const int gen = generation_;
        QMetaObject::invokeMethod(relay_.get(), [this, gen, s, name, error] {
            if (gen != generation_)
                return;   // a later publish or withdraw decides
            // Name and error are set before setState, so a state callback can read both.
            publishedName_ = s == MdnsState::Established ? name : QString();
            error_ = error;
            setState(s);
        }, Qt::QueuedConnection);
    }

    // Event thread, lock held.
    void registerService()
    {
        // Also reached from client and group callbacks, which can come after a withdraw; active_
        // then stops them.
        if (!active_ || !loop_.client)
            return;
        // One group serves every announcement of this object. It is made on first need, since it
        // requires a client.
        if (!group_) {
            group_ = avahi_entry_group_new(loop_.client, &AvahiPublisher::groupCallback, this);
            if (!group_) {
                report(MdnsState::Failed, {}, avahiError(avahi_client_errno(loop_.client)));
                return;
            }
        }
        // Clears what an earlier registration put in; otherwise the old entries would be announced
        // beside the new one.
        avahi_entry_group_reset(group_);
        // Stored rather than passed on directly, so that a clash derives its alternative from the
        // host name, and Established reports it.
        if (avahiName_.isEmpty())
            avahiName_ = QByteArray(avahi_client_get_host_name(loop_.client));

        // A null pointer is Avahi's empty list. Values go in with their length, so they may
        // contain zero bytes.
        AvahiStringList* txt = nullptr;
        for (auto it = service_.txt.crbegin(); it != service_.txt.crend(); ++it)   // prepends: keep order
            txt = avahi_string_list_add_pair_arbitrary(txt, it->first.constData(),
                                                       reinterpret_cast<const uint8_t*>(it->second.constData()),
                                                       size_t(it->second.size()));
        const QByteArray type = service_.type.toUtf8();
        const QByteArray domain = service_.domain.toUtf8();
        int r = 0;
        // Handles clashes the daemon sees at once, with a service it already holds; a clash with
        // another host comes later, through groupCallback. With "web" taken, the next try is "web
        // #2", then "web #3". After 20 clashes r still holds the collision error and is reported
        // below as Failed.
        for (int attempt = 0; attempt < 20; ++attempt) {
            // Announces on all interfaces and protocols. A null domain means the daemon's default,
            // and the null host after it means this machine's own name.
            r = avahi_entry_group_add_service_strlst(group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                                     avahiName_.constData(), type.constData(),
                                                     domain.isEmpty() ? nullptr : domain.constData(), nullptr,
                                                     service_.port, txt);
            if (r != AVAHI_ERR_COLLISION)
                break;
            takeAlternativeName();
            avahi_entry_group_reset(group_);
        }
        // The list stays ours after the call, so it is freed whether or not the service was added.
        avahi_string_list_free(txt);
        // Nothing is announced until the commit. Its outcome arrives in groupCallback; only an
        // immediate error is reported from here.
        if (r >= 0)
            r = avahi_entry_group_commit(group_);
        if (r < 0)
            report(MdnsState::Failed, {}, avahiError(r));
    }

    void takeAlternativeName()
    {
        // The returned string is Avahi's allocation: it is copied, then released with avahi_free.
        char* alt = avahi_alternative_service_name(avahiName_.constData());
        avahiName_ = QByteArray(alt);
        avahi_free(alt);
    }

    static void clientCallback(AvahiClient* c, AvahiClientState state, void* userdata)
    {
        auto* self = static_cast<AvahiPublisher*>(userdata);
        // The first call can come before start() has assigned the client, and registerService
        // needs it.
        if (!self->loop_.client)
            self->loop_.client = c;   // called from inside avahi_client_new
        switch (state) {
        // Comes at the first connection and again after the daemon has settled its host name, so
        // the service is registered anew each time.
        case AVAHI_CLIENT_S_RUNNING:
            self->registerService();
            break;
        // The host name is unsettled, and the service's record points to it. The entries are taken
        // back until RUNNING registers them again.
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            if (self->group_)
                avahi_entry_group_reset(self->group_);
            break;
        case AVAHI_CLIENT_FAILURE:
            self->report(MdnsState::Failed, {}, QStringLiteral("mDNS daemon: %1").arg(avahiError(avahi_client_errno(c))));
            break;
        // Occurs only with the NO_FAIL flag, which start() does not pass.
        case AVAHI_CLIENT_CONNECTING:
            break;
        }
    }

    static void groupCallback(AvahiEntryGroup* g, AvahiEntryGroupState state, void* userdata)
    {
        auto* self = static_cast<AvahiPublisher*>(userdata);
        // Avahi can call this from inside avahi_entry_group_new, before its result is assigned.
        if (!self->group_)
            self->group_ = g;
        switch (state) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED:
            // Reports the name actually registered, which may be an alternative to the one asked
            // for.
            self->report(MdnsState::Established, QString::fromUtf8(self->avahiName_), {});
            break;
        // Another host holds the name. Nothing is reported yet: the service is registered again
        // under the next name, and that attempt brings its own result.
        case AVAHI_ENTRY_GROUP_COLLISION:
            self->takeAlternativeName();
            self->registerService();
            break;
        case AVAHI_ENTRY_GROUP_FAILURE:
            self->report(MdnsState::Failed, {}, avahiError(avahi_client_errno(avahi_entry_group_get_client(g))));
            break;
        case AVAHI_ENTRY_GROUP_UNCOMMITED:
        case AVAHI_ENTRY_GROUP_REGISTERING:
            break;
        }
    }

    AvahiLoop loop_;
    std::unique_ptr<QObject> relay_;
    // Event thread's side (lock held).
    AvahiEntryGroup* group_ = nullptr;
    MdnsService service_;
    QByteArray avahiName_;
    bool active_ = false;
    // Changed only on the main thread, but read on both, the main thread reading it without the
    // lock; hence atomic.
    std::atomic<int> generation_{0};
    // Main thread's side.
    MdnsState state_ = MdnsState::Idle;
    QString publishedName_;
    QString error_;
    BoundCallback<MdnsState> changed_;
};

// ---------------------------------------------------------------------------

class AvahiBrowser final : public MdnsBrowser {
public:
    AvahiBrowser() : relay_(std::make_unique<QObject>()) {}
    ~AvahiBrowser() override
    {
        // Thread first, then relay, for the same reason as in AvahiPublisher.
        loop_.shutdown();
        relay_.reset();
    }

    void browse(const QString& type) override
    {
        // Frees the previous browser and clears its records, so a second call starts afresh.
        stop();
        error_.clear();
        if (!loop_.poll) {
            QString error;
            if (!loop_.start(&AvahiBrowser::clientCallback, this, &error)) {
                ++generation_;   // drops the client's own failure report: reported here
                error_ = error;
                failed_();
                return;
            }
        }
        // The event thread runs by now. Holding the lock keeps the new browser's callbacks waiting
        // until instances_ is cleared and browser_ is set.
        loop_.lock();
        const int gen = ++generation_;
        instances_.clear();
        browser_ = avahi_service_browser_new(loop_.client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type.toUtf8().constData(),
                                             nullptr, AvahiLookupFlags(0), &AvahiBrowser::browseCallback, this);
        // Read before unlocking, while no other Avahi call can change the client's last error.
        const QString err = browser_ ? QString() : avahiError(avahi_client_errno(loop_.client));
        loop_.unlock();
        if (!err.isEmpty() && gen == generation_) {
            error_ = err;
            failed_();
        }
    }

    // Results already queued are dropped by the new generation. The services known so far are
    // forgotten without a lost callback.
    void stop() override
    {
        loop_.lock();
        ++generation_;
        if (browser_)
            avahi_service_browser_free(browser_);
        browser_ = nullptr;
        loop_.unlock();
        found_.clear();
    }

    QString error() const override { return error_; }
    void onFound(QObject* context, std::function<void(const MdnsFound&)> fn) override { foundCb_.set(context, std::move(fn)); }
    void onLost(QObject* context, std::function<void(const QString&)> fn) override { lostCb_.set(context, std::move(fn)); }
    void onFailed(QObject* context, std::function<void()> fn) override { failed_.set(context, std::move(fn)); }

private:
    template <class F>
    void toMain(F f)
    {
        // Taken when the event happens, not when f runs, so a browse or stop in between discards
        // f.
        const int gen = generation_;
        QMetaObject::invokeMethod(relay_.get(), [this, gen, f = std::move(f)] {
            if (gen == generation_)
                f();
        }, Qt::QueuedConnection);
    }

    static void clientCallback(AvahiClient* c, AvahiClientState state, void* userdata)
    {
        auto* self = static_cast<AvahiBrowser*>(userdata);
        if (!self->loop_.client)
            self->loop_.client = c;
        if (state == AVAHI_CLIENT_FAILURE) {
            const QString err = QStringLiteral("mDNS daemon: %1").arg(avahiError(avahi_client_errno(c)));
            self->toMain([self, err] {
                self->error_ = err;
                self->failed_();
            });
        }
    }

    // Events come per interface and protocol, not per service. One service seen over IPv4 and IPv6
    // on one interface gives two NEW events, two resolvers and two found results, which
    // deliverFound joins under one name.
    static void browseCallback(AvahiServiceBrowser*, AvahiIfIndex iface, AvahiProtocol proto, AvahiBrowserEvent event,
                               const char* name, const char* type, const char* domain, AvahiLookupResultFlags,
                               void* userdata)
    {
        auto* self = static_cast<AvahiBrowser*>(userdata);
        switch (event) {
        case AVAHI_BROWSER_NEW:
            // Freed in its callback, or with the client.
            avahi_service_resolver_new(self->loop_.client, iface, proto, name, type, domain, AVAHI_PROTO_UNSPEC,
                                       AvahiLookupFlags(0), &AvahiBrowser::resolveCallback, self);
            break;
        case AVAHI_BROWSER_REMOVE: {
            const QString n = QString::fromUtf8(name);
            // The service is lost only when its last interface and protocol are gone. One removed
            // before it was resolved has an empty set here, so lost can also name a service that
            // found never reported.
            QSet<qint64>& where = self->instances_[n];
            where.remove(instanceKey(iface, proto));
            if (where.isEmpty()) {
                // Ends the life of the set that where refers to; do not use where after this.
                self->instances_.remove(n);
                // found_ belongs to the main thread, so it is updated there, in queue order with
                // the found results.
                self->toMain([self, n] {
                    self->found_.remove(n);
                    self->lostCb_(n);
                });
            }
            break;
        }
        case AVAHI_BROWSER_FAILURE: {
            const QString err = avahiError(avahi_client_errno(self->loop_.client));
            self->toMain([self, err] {
                self->error_ = err;
                self->failed_();
            });
            break;
        }
        case AVAHI_BROWSER_CACHE_EXHAUSTED:
        case AVAHI_BROWSER_ALL_FOR_NOW:
            break;
        }
    }

    static void resolveCallback(AvahiServiceResolver* r, AvahiIfIndex iface, AvahiProtocol proto,
                                AvahiResolverEvent event, const char* name, const char* type, const char* domain,
                                const char* hostName, const AvahiAddress* address, uint16_t port,
                                AvahiStringList* txt, AvahiLookupResultFlags, void* userdata)
    {
        auto* self = static_cast<AvahiBrowser*>(userdata);
        // A failed resolution reports nothing; the resolver is just freed below.
        if (event == AVAHI_RESOLVER_FOUND) {
            // Copies everything, because Avahi's strings and list last only for this call.
            MdnsFound f;
            f.name = QString::fromUtf8(name);
            f.type = QString::fromUtf8(type);
            f.domain = QString::fromUtf8(domain);
            f.hostName = QString::fromUtf8(hostName);
            f.port = port;
            if (address) {
                char text[AVAHI_ADDRESS_STR_MAX];
                avahi_address_snprint(text, sizeof text, address);
                // Link-local is fe80::/10: first byte fe, top two bits of the second 10. So fe 9a
                // matches (9a & c0 = 80) and fe c0 does not. On interface 3, fe80::1 becomes
                // "fe80::1%3".
                QString a = QString::fromLatin1(text);
                // A link-local IPv6 address needs its interface to be dialed.
                if (address->proto == AVAHI_PROTO_INET6 && address->data.ipv6.address[0] == 0xfe
                    && (address->data.ipv6.address[1] & 0xc0) == 0x80)
                    a += QLatin1Char('%') + QString::number(iface);
                f.addresses << a;
            }
            for (AvahiStringList* l = txt; l; l = avahi_string_list_get_next(l)) {
                char* key = nullptr;
                char* value = nullptr;
                size_t size = 0;
                // A record without "=" gives a null value, stored as an empty one, so "flag" and
                // "flag=" look the same to the caller. The length keeps zero bytes inside values.
                if (avahi_string_list_get_pair(l, &key, &value, &size) == 0) {
                    f.txt.prepend({QByteArray(key), value ? QByteArray(value, qsizetype(size)) : QByteArray()});
                    avahi_free(key);
                    avahi_free(value);
                }
            }
            // Recorded once resolved, and under the same key that a later REMOVE event will take
            // out.
            self->instances_[f.name].insert(instanceKey(iface, proto));
            self->toMain([self, f] { self->deliverFound(f); });
        }
        // Each resolver gives one answer, found or failed, and is freed here in both cases.
        avahi_service_resolver_free(r);
    }

    // Main thread: one record per name, gathering the addresses of every
    // interface and protocol it was resolved on.
    void deliverFound(const MdnsFound& f)
    {
        // The newest result decides host, port and TXT records, while addresses add up without
        // duplicates. If IPv4 resolves first and IPv6 second, found runs twice: with one address,
        // then with both.
        MdnsFound& merged = found_[f.name];
        const QStringList before = merged.addresses;
        merged = f;
        merged.addresses = before;
        for (const QString& a : f.addresses)
            if (!merged.addresses.contains(a))
                merged.addresses << a;
        foundCb_(merged);
    }

    // Packs both into one number: interface 3 gives 768 with IPv4 (0) and 769 with IPv6 (1). The
    // mask keeps a negative protocol value from overwriting the interface bits.
    static qint64 instanceKey(AvahiIfIndex iface, AvahiProtocol proto) { return (qint64(iface) << 8) | (proto & 0xff); }

    AvahiLoop loop_;
    std::unique_ptr<QObject> relay_;
    std::atomic<int> generation_{0};
    // Event thread's side.
    AvahiServiceBrowser* browser_ = nullptr;
    QHash<QString, QSet<qint64>> instances_;
    // Main thread's side.
    QHash<QString, MdnsFound> found_;
    QString error_;
    BoundCallback<const MdnsFound&> foundCb_;
    BoundCallback<const QString&> lostCb_;
    BoundCallback<> failed_;
};

class AvahiMdnsBackend final : public MdnsBackend {
public:
    std::unique_ptr<MdnsPublisher> makePublisher() override { return std::make_unique<AvahiPublisher>(); }
    std::unique_ptr<MdnsBrowser> makeBrowser() override { return std::make_unique<AvahiBrowser>(); }
};

} // namespace

// C linkage keeps the symbol's name plain, so a loader can look it up as a string. The backend is
// made on the first call and stays owned by the module: callers must not delete it.
extern "C" Q_DECL_EXPORT MdnsBackend* vq_mdns_backend()
{
    static AvahiMdnsBackend avahi;
    return &avahi;
}
