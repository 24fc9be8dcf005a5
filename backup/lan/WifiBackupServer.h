#pragma once
// The Wi-Fi backup's server: one HTTP server (port and upload cap from
// ServiceConfig, document root the scratch folder) in backup mode, offering
// the archive just made, or in restore mode, taking one archive at a time.
// It announces itself on the local network as "_http._tcp" (no token in the
// announcement); without an mDNS daemon the page still works.
//
// Restore: an upload becomes the waiting upload (status 1) and the device's
// user is asked (onUploadWaiting, main thread). The answer (answerUpload)
// either forgets it (status 0, file removed) or restores it on a worker
// thread, posting "beginRestoreBackup" before and "endRestoreBackup" after;
// the server keeps answering meanwhile and then shows the outcome (2 or 3).
// The upload is restored from the backup folder under the browser's name for
// it and removed when the restore ends; a restore stopped part-way (the app
// quit) leaves it there, so that restoring it again adds the rest.
// A further upload while one waits or restores is refused (409, a page
// saying so) and not kept. The waiting upload belongs to the server, not to
// a connection. A request without the token gets a page that says where
// the address with it is shown.
//
// Main thread only, except that the server answers requests on its own threads.

#include "backup/BackupReport.h"
#include "store/ports/BackupStore.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class BackupJob;
class HttpServer;
class MdnsPublisher;

class WifiBackupServer : public QObject {
    Q_OBJECT
public:
    enum class Mode { Backup, Restore };

    WifiBackupServer(const BackupStore& store, Mode mode, QObject* parent = nullptr);
    ~WifiBackupServer() override;   // stops; a waiting upload is removed, a restore stopped (its file kept)

    // Tests: where to listen instead of all IPv4 interfaces and the set port.
    void setListenAddress(const QString& address, int port);
    // Tests: the upload cap instead of the setting.
    void setUploadLimit(qint64 bytes);

    // Binds and serves. False with a reason (port taken): nothing runs then.
    bool start(QString* error = nullptr);
    void stop();
    bool isRunning() const;
    quint16 port() const;
    QString accessToken() const;
    // "http://ADDRESS:PORT/?t=TOKEN"
    QString addressFor(const QString& host) const;

    // The archive the download page offers (a file in the scratch folder).
    void setBackupFileName(const QString& name);
    QString backupFileName() const;

    int serverStatus() const;   // RestoreHttp::Status
    void setServerStatus(int status);

    // An upload waits for the device's user: browserName is what the browser
    // called the file (shown in the question only), bytes its size.
    void onUploadWaiting(QObject* context, std::function<void(const QString& browserName, qint64 bytes)> ask);
    // The device user's answer to the waiting upload.
    void answerUpload(bool restore);
    bool restoring() const;
    // The last restore's outcome and report (after "endRestoreBackup"). The
    // status may have moved on by then (the next upload waits).
    bool lastRestored() const { return lastRestored_; }
    const BackupReport& lastReport() const { return lastReport_; }

    struct Site;   // the pages and the shared state (WifiBackupServer.cpp)

private:
    void publish();

    BackupStore store_;
    Mode mode_;
    std::shared_ptr<Site> site_;
    std::unique_ptr<HttpServer> server_;
    std::unique_ptr<MdnsPublisher> mdns_;
    std::unique_ptr<BackupJob> job_;
    QString listenAddress_ = QStringLiteral("0.0.0.0");
    int port_ = -1;   // -1: the setting
    qint64 uploadLimit_ = -1;
    bool lastRestored_ = false;
    BackupReport lastReport_;
    std::function<void(const QString&, qint64)> waitingAsk_;
};
