#pragma once
// Where the Drive client and the sign-in send their requests: settings
// (ServiceConfig), never constants. Only https is accepted, and plain http
// for the loopback addresses (the test servers).

#include <QUrl>

struct DriveEndpoints {
    QUrl apiBase;    // "https://www.googleapis.com": "/drive/v2/..." and "/upload/drive/v2/..." below it
    QUrl authUrl;    // the OAuth 2 authorisation page
    QUrl tokenUrl;   // the OAuth 2 token endpoint (code exchange and refresh)

    // The three from ServiceConfig.
    static DriveEndpoints fromSettings();
    // apiBase with "/base" and path appended.
    QUrl api(const QString& path) const;
};

// https anywhere, http only to 127.0.0.1, ::1 or localhost.
bool isAllowedDriveUrl(const QUrl& url);
