#pragma once
// An in-process stand-in for the local network's DNS-SD, for tests: what
// publishers of this process announce, browsers of this process find
// (resolved to 127.0.0.1), as if every one of them ran on another host.
// Services of other hosts are added by hand. Results arrive queued on the
// main thread, as the real daemon's do. Installs itself as the current
// backend while it lives; it must outlive the objects it made.

#include "platform/mdns/Mdns.h"

#include <QObject>

#include <vector>

class FakeMdns : public MdnsBackend {
public:
    FakeMdns();             // installs itself
    ~FakeMdns() override;   // restores Avahi

    std::unique_ptr<MdnsPublisher> makePublisher() override;
    std::unique_ptr<MdnsBrowser> makeBrowser() override;

    // Without a daemon, publishing and browsing fail ("Daemon not running").
    void setDaemonRunning(bool running) { daemonRunning_ = running; }

    // Everything announced now, under the names it was announced with.
    std::vector<MdnsService> announced() const;
    // Every publish() call ever made, as asked (for checking what was sent).
    const std::vector<MdnsService>& publishRequests() const { return requests_; }

    // A service of another host appears or goes away.
    void addRemote(const MdnsFound& service);
    void removeRemote(const QString& name);

    struct Entry {
        const void* owner = nullptr;   // the publisher; null for a remote one
        MdnsFound found;
    };
    // For the fake's own objects.
    void announce(const void* owner, const MdnsService& service, QString* name);
    void retract(const void* owner);
    bool daemonRunning() const { return daemonRunning_; }
    void attach(class FakeMdnsBrowserBase* b);
    void detach(class FakeMdnsBrowserBase* b);
    const std::vector<Entry>& entries() const { return entries_; }

private:
    void appeared(const MdnsFound& f);
    void vanished(const MdnsFound& f);

    bool daemonRunning_ = true;
    std::vector<Entry> entries_;
    std::vector<MdnsService> requests_;
    std::vector<FakeMdnsBrowserBase*> browsers_;
};

// Internal to the fake: what a browser hears from the fake network.
class FakeMdnsBrowserBase {
public:
    virtual ~FakeMdnsBrowserBase() = default;
    virtual void heardFound(const MdnsFound& f) = 0;
    virtual void heardLost(const MdnsFound& f) = 0;
};
