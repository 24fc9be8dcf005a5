#pragma once
// Process-wide settings of the SQLite library, made before its first use.

namespace SqliteLibrary {

// Turns off the library's memory statistics, which take one process-wide
// lock around every allocation: the list's reader and the store's connection
// would otherwise queue on it while both run. Safe to call more than once and
// from any thread; after the library has started it changes nothing.
void configure();

} // namespace SqliteLibrary
