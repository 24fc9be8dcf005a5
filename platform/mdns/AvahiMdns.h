#pragma once
// The Avahi backend. It lives in the mDNS module, loaded at the first call
// (ProgramModule.h), so that the Avahi client libraries stay out of the
// program's start. When the module cannot be loaded, the backend given
// instead fails every publish and browse at once, with the reason as error().

#include "platform/mdns/Mdns.h"

MdnsBackend& avahiMdns();

// The module's one entry point.
using MdnsBackendEntry = MdnsBackend* (*)();
inline constexpr const char* kMdnsBackendEntry = "vq_mdns_backend";

// What avahiMdns() gives when the module is missing (for tests).
MdnsBackend& unavailableMdns();
