/*
 * Opens libcurl at run time and fills a table of function pointers that the callers use in place
 * of linked functions. The first call of get() does all the work, and later calls return the same
 * table or the same error. The table is handed out only when every function was found and curl's
 * global set-up succeeded.
 */
#include "platform/mail/CurlLibrary.h"

#include <dlfcn.h>

namespace {

struct Loaded {
    CurlLibrary lib;
    QString error;
    bool ok = false;
};

// F is deduced from the pointer being filled, whose type comes from curl's own header, so the cast
// follows that declaration.
template <typename F>
bool resolve(void* handle, const char* name, F& out)
{
    out = reinterpret_cast<F>(dlsym(handle, name));
    return out != nullptr;
}

Loaded load()
{
    Loaded l;
    // Kept loaded for the rest of the run: curl's global state must outlive every transfer.
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        l.error = QStringLiteral("The network library (libcurl) could not be loaded: %1").arg(QString::fromLocal8Bit(dlerror()));
        return l;
    }
    decltype(&::curl_global_init) globalInit = nullptr;
    CurlLibrary& c = l.lib;
    // The chain ends at the first missing name and leaves the later pointers null, so a partly
    // filled table must not leave load() with ok set.
    const bool all = resolve(handle, "curl_global_init", globalInit) && resolve(handle, "curl_easy_init", c.easy_init)
                  && resolve(handle, "curl_easy_setopt", c.easy_setopt)
                  && resolve(handle, "curl_easy_perform", c.easy_perform)
                  && resolve(handle, "curl_easy_cleanup", c.easy_cleanup)
                  && resolve(handle, "curl_easy_strerror", c.easy_strerror)
                  && resolve(handle, "curl_easy_getinfo", c.easy_getinfo)
                  && resolve(handle, "curl_slist_append", c.slist_append)
                  && resolve(handle, "curl_slist_free_all", c.slist_free_all);
    if (!all) {
        l.error = QStringLiteral("The network library (libcurl) lacks a function this program needs.");
        return l;
    }
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        l.error = QStringLiteral("The network library (libcurl) could not start.");
        return l;
    }
    l.ok = true;
    return l;
}

} // namespace

const CurlLibrary* CurlLibrary::get(QString* error)
{
    // Initialisation of a local static runs once even when threads race here; a failure is kept as
    // well, so there is no second attempt.
    static const Loaded loaded = load();
    if (!loaded.ok && error)
        *error = loaded.error;
    return loaded.ok ? &loaded.lib : nullptr;
}
