#pragma once
// The HTTP errors an export's insert can be answered with and pass after a
// wait: after Drive made the document or before.

struct ExportError {
    const char* name;
    int status;
    const char* reason;
    bool acted;   // Drive made the document before it answered the error
};

inline constexpr ExportError kExportErrors[] = {
    {"500AfterActing", 500, "backendError", true},
    {"500BeforeActing", 500, "backendError", false},
    {"503AfterActing", 503, "backendError", true},
    {"503BeforeActing", 503, "backendError", false},
    {"429AfterActing", 429, "rateLimitExceeded", true},
    {"429BeforeActing", 429, "rateLimitExceeded", false},
    {"403rateLimitExceededAfterActing", 403, "rateLimitExceeded", true},
    {"403rateLimitExceededBeforeActing", 403, "rateLimitExceeded", false},
};
