#pragma once
// The networking module's side (ProgramModule.h): Qt Network and the
// libraries it pulls load only when a feature first talks to the network.

#include "platform/net/NetHttp.h"
#include "platform/net/NetReachability.h"
#include "platform/net/NetSockets.h"

class NetBackend {
public:
    virtual ~NetBackend() = default;
    virtual std::unique_ptr<NetAccess> newAccess() = 0;
    virtual std::unique_ptr<NetSocket> newSocket() = 0;
    virtual std::unique_ptr<NetServer> newServer() = 0;
    virtual Net::Reachability reachability() = 0;
};

// The module's one entry point.
using NetBackendEntry = NetBackend* (*)();
inline constexpr const char* kNetBackendEntry = "vq_net_backend";

namespace NetModule {
// The module's backend, loaded at the first call; null when it cannot be.
NetBackend* backend();
// Tests: backend() gives b until restore() (null: as if the module were missing).
void replaceForTesting(NetBackend* b);
void restore();
// The message a feature shows when the module is missing.
QString unavailableText();
} // namespace NetModule
