#pragma once
// The system font library behind the toolkit's text (fontconfig on Linux).
// Its first use reads every rule file of its configuration and the font list,
// several milliseconds; the toolkit does that on the first font it resolves,
// on whichever thread asks, while holding its font lock.

namespace FontLibrary {

// Reads the configuration and the font list into the library's process-wide
// state, where the toolkit then finds them. Needs no application object; any
// thread. Calls after the first return at once.
void loadConfiguration();

} // namespace FontLibrary
