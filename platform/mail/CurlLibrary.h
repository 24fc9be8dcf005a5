#pragma once
// libcurl, loaded the first time mail is sent or a cloud service is called
// rather than with the program: it brings some twenty TLS, LDAP and SSH
// libraries whose loading every start would otherwise pay for.

#ifndef CURL_DISABLE_TYPECHECK
#define CURL_DISABLE_TYPECHECK   // calls go through the pointers below, not the checking macros
#endif
#include <curl/curl.h>

#include <QString>

struct CurlLibrary {
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;

    // The library, loaded and globally set up once (thread-safe); null when it
    // cannot be loaded, with the reason in *error.
    static const CurlLibrary* get(QString* error = nullptr);
};
