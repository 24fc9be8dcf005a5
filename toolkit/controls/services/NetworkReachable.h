#pragma once
// Is there a network, and is it a cellular one? Asked before a sync or the
// passcode e-mail goes online. Answers come from the system's network
// information backend; where none can tell, from the network interfaces.
// Never blocks for long, never raises; unknown answers false.

#include <functional>

namespace NetworkReachable {

struct LinkState {
    bool known = false;      // the state could be read at all
    bool reachable = false;  // a route beyond this machine exists
    bool cellular = false;   // that route goes over a cellular link
};

bool isNetworkReachable();
bool isCellNetwork();

// The state as read from the system (what the two questions answer from).
LinkState currentState();

// Replaces the system probe (tests); an empty function restores it.
void setProbeForTesting(std::function<LinkState()> probe);

} // namespace NetworkReachable
