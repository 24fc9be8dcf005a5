/*
 * Supplies the backend from the loaded module, or one whose publishers and browsers fail at once
 * if the module is not to be had. Callers thus meet a missing module as an ordinary failure,
 * through the usual callbacks and error(). That failure is reported inside publish or browse
 * itself, so callbacks have to be set beforehand to hear it.
 */
#include "platform/mdns/AvahiMdns.h"
#include "platform/mdns/BoundCallback.h"

#include "platform/core/LoadedModule.h"

#include <QObject>
#include <QPointer>

namespace {

QString unavailableText()
{
    return QStringLiteral("mDNS is not available: the file %1 is missing or damaged.")
        .arg(QStringLiteral(VQ_MDNS_FILE));
}

class UnavailablePublisher final : public MdnsPublisher {
public:
    void publish(const MdnsService&) override
    {
        error_ = unavailableText();
        // setState ignores a repeated state. Passing through Registering makes a second publish
        // after a failure report Failed again.
        setState(MdnsState::Registering);
        setState(MdnsState::Failed);
    }
    void withdraw() override
    {
        error_.clear();
        setState(MdnsState::Idle);
    }
    MdnsState state() const override { return state_; }
    QString publishedName() const override { return {}; }
    QString error() const override { return error_; }
    void onStateChanged(QObject* context, std::function<void(MdnsState)> fn) override
    {
        changed_.set(context, std::move(fn));
    }

private:
    void setState(MdnsState s)
    {
        if (s == state_)
            return;
        state_ = s;
        changed_(s);
    }

    MdnsState state_ = MdnsState::Idle;
    QString error_;
    BoundCallback<MdnsState> changed_;
};

class UnavailableBrowser final : public MdnsBrowser {
public:
    void browse(const QString&) override
    {
        // Set before the callback runs, so the receiver can read error() from inside it.
        error_ = unavailableText();
        failed_();
    }
    void stop() override {}
    QString error() const override { return error_; }
    // Nothing is ever found or lost here, so these two callbacks are not kept.
    void onFound(QObject*, std::function<void(const MdnsFound&)>) override {}
    void onLost(QObject*, std::function<void(const QString&)>) override {}
    void onFailed(QObject* context, std::function<void()> fn) override { failed_.set(context, std::move(fn)); }

private:
    QString error_;
    BoundCallback<> failed_;
};

class UnavailableMdns final : public MdnsBackend {
public:
    std::unique_ptr<MdnsPublisher> makePublisher() override { return std::make_unique<UnavailablePublisher>(); }
    std::unique_ptr<MdnsBrowser> makeBrowser() override { return std::make_unique<UnavailableBrowser>(); }
};

} // namespace

MdnsBackend& unavailableMdns()
{
    static UnavailableMdns unavailable;
    return unavailable;
}

MdnsBackend& avahiMdns()
{
    // constinit rules out run-time initialisation, so the holder does no work until get() is
    // called.
    static constinit LoadedModule<MdnsBackend> module{VQ_MDNS_FILE, VQ_MDNS_BUILD_PATH, kMdnsBackendEntry};
    MdnsBackend* avahi = module.get();
    return avahi ? *avahi : unavailableMdns();
}
