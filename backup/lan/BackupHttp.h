#pragma once
// The two pages of the Wi-Fi backup: the download page (backup mode) and the
// restore page with its upload form. Every text is HTML-escaped and every
// link and the form carry the access token. Pure functions: the server
// calls them on its own threads.

#include <QByteArray>
#include <QString>

#include <optional>

struct BackupOffer {
    QString fileName;   // the archive, a file in the document root
    qint64 size = 0;    // bytes
};

namespace BackupHttp {
// offer empty: heading and text only. nowText: the date and time written
// with the toolkit's long form (the page shows when it was made).
QByteArray page(const std::optional<BackupOffer>& offer, const QString& token, const QString& nowText);
} // namespace BackupHttp

namespace RestoreHttp {
// Restore status: 0 idle (the form), 1 an upload waits for the device's
// user, 2 restored, 3 restore failed.
enum Status { Idle = 0, Waiting = 1, Restored = 2, Failed = 3 };
QByteArray page(int status, const QString& token);
// The answer to an upload sent while another waits or is being restored: it
// was not kept.
QByteArray refusedPage(const QString& token);
// A request without the access token: where to find the full address.
// restore: the restore page was asked for, else the download page.
QByteArray forbiddenPage(bool restore);
} // namespace RestoreHttp
