/*
 * Turns SQLite's memory statistics off through call_once, because sqlite3_config is not
 * thread-safe.
 */
#include "store/SqliteLibrary.h"

#include <sqlite3.h>

#include <mutex>

namespace SqliteLibrary {

void configure()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

} // namespace SqliteLibrary
