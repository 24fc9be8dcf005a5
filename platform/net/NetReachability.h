#pragma once
// What the system's network manager says about the way out, through the
// networking module (loaded at the first call).

namespace Net {

struct Reachability {
    bool known = false;       // false: no manager answers (or the module is missing)
    bool reachable = false;   // online, or the local site at least
    bool cellular = false;    // reachable over a cellular link
};

Reachability reachability();

} // namespace Net
