#pragma once
// Publishers and browsers on the Avahi client library: each object runs its
// own Avahi event loop on a thread (avahi's threaded poll) and hands results
// to the main thread. Without a reachable avahi-daemon (none on the system
// bus) publishing and browsing fail at once with the daemon's error text.

#include "platform/mdns/Mdns.h"

class AvahiMdnsBackend : public MdnsBackend {
public:
    std::unique_ptr<MdnsPublisher> makePublisher() override;
    std::unique_ptr<MdnsBrowser> makeBrowser() override;
};
