/*
 * Plays an mDNS network in memory: publishers put entries into FakeMdns, and attached browsers
 * hear of entries that come and go. A publish's outcome and all browser reports are queued through
 * the event loop, so they arrive after the call that caused them. Each queued call carries the
 * generation number it was posted under and is dropped if a later publish, withdraw, browse or
 * stop has raised it. Publishers and browsers hold a reference to the FakeMdns and use it when
 * destroyed, so it must outlive them.
 */
#include "platform/mdns/FakeMdns.h"
#include "platform/mdns/BoundCallback.h"

#include <QPointer>

#include <algorithm>

namespace {

QString fullType(const QString& type)
{
    // With one trailing dot removed, "_http._tcp." and "_http._tcp" compare as the same type.
    QString t = type;
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t;
}

class FakePublisher final : public MdnsPublisher {
public:
    explicit FakePublisher(FakeMdns& net) : net_(net), relay_(std::make_unique<QObject>()) {}
    ~FakePublisher() override { net_.retract(this); }

    void publish(const MdnsService& service) override
    {
        // The old entry goes first; otherwise publishing the same name again would clash with
        // itself and come back as "name #2".
        net_.retract(this);
        const int gen = ++generation_;
        error_.clear();
        publishedName_.clear();
        setState(MdnsState::Registering);
        // Read once and carried into the queued call, so starting or stopping the daemon in
        // between does not alter this outcome.
        const bool running = net_.daemonRunning();
        QString name;
        if (running)
            net_.announce(this, service, &name);
        else
            net_.announce(nullptr, service, nullptr);   // recorded as asked only
        QMetaObject::invokeMethod(relay_.get(), [this, gen, running, name] {
            if (gen != generation_)
                return;
            if (running) {
                publishedName_ = name;
                setState(MdnsState::Established);
            } else {
                error_ = QStringLiteral("mDNS daemon not reachable: Daemon not running");
                setState(MdnsState::Failed);
            }
        }, Qt::QueuedConnection);
    }

    void withdraw() override
    {
        // Without this, a publish followed at once by withdraw would still turn Established when
        // its queued call ran.
        ++generation_;
        net_.retract(this);
        publishedName_.clear();
        setState(MdnsState::Idle);
    }

    MdnsState state() const override { return state_; }
    QString publishedName() const override { return publishedName_; }
    QString error() const override { return error_; }
    void onStateChanged(QObject* context, std::function<void(MdnsState)> fn) override { changed_.set(context, std::move(fn)); }

private:
    void setState(MdnsState s)
    {
        if (s == state_)
            return;
        state_ = s;
        changed_(s);
    }

    FakeMdns& net_;
    // Context of the queued calls. It is destroyed with the publisher, and Qt then discards calls
    // still waiting, so none runs on a dead object.
    std::unique_ptr<QObject> relay_;
    int generation_ = 0;
    MdnsState state_ = MdnsState::Idle;
    QString publishedName_;
    QString error_;
    BoundCallback<MdnsState> changed_;
};

class FakeBrowser final : public MdnsBrowser, public FakeMdnsBrowserBase {
public:
    explicit FakeBrowser(FakeMdns& net) : net_(net), relay_(std::make_unique<QObject>()) {}
    ~FakeBrowser() override { net_.detach(this); }

    void browse(const QString& type) override
    {
        // Ends an earlier browse and voids its queued reports, so results for the old type do not
        // mix with the new ones.
        stop();
        const int gen = ++generation_;
        if (!net_.daemonRunning()) {
            error_ = QStringLiteral("mDNS daemon not reachable: Daemon not running");
            // The browser is not attached in this case, so it hears nothing if the daemon starts
            // later, until browse is called again.
            later(gen, [this] { failed_(); });
            return;
        }
        error_.clear();
        // Has to be set before the replay below, because heardFound filters by it.
        type_ = fullType(type);
        net_.attach(this);
        // Replays what is already on the network, so a browser started after a publisher still
        // finds it.
        for (const FakeMdns::Entry& e : net_.entries())
            heardFound(e.found);
    }

    void stop() override
    {
        ++generation_;
        net_.detach(this);
        type_.clear();
    }

    QString error() const override { return error_; }
    void onFound(QObject* context, std::function<void(const MdnsFound&)> fn) override { found_.set(context, std::move(fn)); }
    void onLost(QObject* context, std::function<void(const QString&)> fn) override { lost_.set(context, std::move(fn)); }
    void onFailed(QObject* context, std::function<void()> fn) override { failed_.set(context, std::move(fn)); }

    void heardFound(const MdnsFound& f) override
    {
        // An empty type_ means no browse is running.
        if (type_.isEmpty() || fullType(f.type) != type_)
            return;
        later(generation_, [this, f] { found_(f); });
    }
    void heardLost(const MdnsFound& f) override
    {
        if (type_.isEmpty() || fullType(f.type) != type_)
            return;
        // The name is captured by value, as the entry behind f may be gone when the queued call
        // runs.
        later(generation_, [this, name = f.name] { lost_(name); });
    }

private:
    template <class F>
    void later(int gen, F f)
    {
        QMetaObject::invokeMethod(relay_.get(), [this, gen, f = std::move(f)] {
            // Compared on delivery rather than on posting, so a stop made in between still
            // suppresses the report.
            if (gen == generation_)
                f();
        }, Qt::QueuedConnection);
    }

    FakeMdns& net_;
    std::unique_ptr<QObject> relay_;
    int generation_ = 0;
    QString type_;
    QString error_;
    BoundCallback<const MdnsFound&> found_;
    BoundCallback<const QString&> lost_;
    BoundCallback<> failed_;
};

} // namespace

FakeMdns::FakeMdns()
{
    MdnsBackend::setCurrent(this);
}

FakeMdns::~FakeMdns()
{
    // Clears the current backend only if it is still this one; another set in the meantime stays
    // in place.
    if (&MdnsBackend::current() == this)
        MdnsBackend::setCurrent(nullptr);
}

std::unique_ptr<MdnsPublisher> FakeMdns::makePublisher()
{
    return std::make_unique<FakePublisher>(*this);
}

std::unique_ptr<MdnsBrowser> FakeMdns::makeBrowser()
{
    return std::make_unique<FakeBrowser>(*this);
}

std::vector<MdnsService> FakeMdns::announced() const
{
    std::vector<MdnsService> out;
    for (const Entry& e : entries_) {
        // Entries without an owner came from addRemote, not from a publisher.
        if (!e.owner)
            continue;
        MdnsService s;
        s.name = e.found.name;
        s.type = e.found.type;
        s.domain = e.found.domain;
        s.port = e.found.port;
        s.txt = e.found.txt;
        out.push_back(s);
    }
    return out;
}

void FakeMdns::announce(const void* owner, const MdnsService& service, QString* name)
{
    // Recorded before the owner check, so a publish made while the daemon is down is listed too.
    requests_.push_back(service);
    if (!owner)
        return;
    MdnsFound f;
    // The loop below tries names in turn: with "A" and "A #2" taken for this type, the result is
    // "A #3". The same name under another type is no clash.
    const QString base = service.name.isEmpty() ? QStringLiteral("fakehost") : service.name;
    f.name = base;
    // A clash takes the next free "name #n", as the daemon does.
    for (int n = 2; std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
             return e.found.name == f.name && fullType(e.found.type) == fullType(service.type);
         });
         ++n)
        f.name = QStringLiteral("%1 #%2").arg(base).arg(n);
    f.type = fullType(service.type);
    f.domain = service.domain.isEmpty() ? QStringLiteral("local") : service.domain;
    f.hostName = QStringLiteral("fakehost.local");
    f.addresses = {QStringLiteral("127.0.0.1")};
    f.port = service.port;
    f.txt = service.txt;
    entries_.push_back({owner, f});
    if (name)
        *name = f.name;
    appeared(f);
}

void FakeMdns::retract(const void* owner)
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->owner == owner) {
            // Copied first, because erase destroys the entry and vanished still needs its data.
            const MdnsFound f = it->found;
            it = entries_.erase(it);
            vanished(f);
        } else {
            ++it;
        }
    }
}

void FakeMdns::addRemote(const MdnsFound& service)
{
    // The null owner marks the entry as remote. The name is taken as given, without the clash
    // check that announce makes.
    entries_.push_back({nullptr, service});
    appeared(service);
}

void FakeMdns::removeRemote(const QString& name)
{
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Removes every remote entry of that name, whatever its type; a local publisher's entry
        // with the same name stays.
        if (!it->owner && it->found.name == name) {
            const MdnsFound f = it->found;
            it = entries_.erase(it);
            vanished(f);
        } else {
            ++it;
        }
    }
}

void FakeMdns::attach(FakeMdnsBrowserBase* b)
{
    // A browser listed twice would report each service twice.
    if (std::find(browsers_.begin(), browsers_.end(), b) == browsers_.end())
        browsers_.push_back(b);
}

void FakeMdns::detach(FakeMdnsBrowserBase* b)
{
    // Does nothing for a browser that is not attached, which stop() relies on before the first
    // browse.
    browsers_.erase(std::remove(browsers_.begin(), browsers_.end(), b), browsers_.end());
}

void FakeMdns::appeared(const MdnsFound& f)
{
    // Walks a copy of the list, so attaching or detaching during the walk cannot invalidate the
    // iteration.
    for (FakeMdnsBrowserBase* b : std::vector<FakeMdnsBrowserBase*>(browsers_))
        b->heardFound(f);
}

void FakeMdns::vanished(const MdnsFound& f)
{
    for (FakeMdnsBrowserBase* b : std::vector<FakeMdnsBrowserBase*>(browsers_))
        b->heardLost(f);
}
