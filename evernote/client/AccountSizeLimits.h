#pragma once
// The size limits of the signed-in account, read from the service (the
// user's accountLimits) the first time a note is checked, then kept: a
// premium account sends notes larger than the free accounts' limit. When the
// read fails the free accounts' limits stand for this run.

#include "evernote/client/ServiceLimits.h"

#include <functional>
#include <optional>

class NoteServiceClient;

class AccountSizeLimits {
public:
    // client outlives this; abortTest ends a rate-limit wait.
    AccountSizeLimits(NoteServiceClient& client, std::function<bool()> abortTest);

    // The account's limits; the first call asks the service (blocking).
    const ServiceLimits::SizeLimits& get();

private:
    NoteServiceClient& client_;
    std::function<bool()> abortTest_;
    std::optional<ServiceLimits::SizeLimits> limits_;
};
