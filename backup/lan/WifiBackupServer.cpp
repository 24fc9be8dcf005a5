#include "backup/lan/WifiBackupServer.h"

#include "backup/BackupJob.h"
#include "backup/BackupPaths.h"
#include "backup/lan/BackupHttp.h"
#include "platform/core/Clock.h"
#include "platform/core/DataHome.h"
#include "platform/core/MainThread.h"
#include "platform/core/NotificationCenter.h"
#include "platform/httpserver/HttpServer.h"
#include "platform/mdns/Mdns.h"
#include "platform/secrets/ServiceConfig.h"
#include "toolkit/Function.h"
#include "toolkit/dates/FunctionDates.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>

namespace {

QString nowText()
{
    return functionDates().getDateStrFromDate(Clock::now(), false);
}

// The name an upload is kept under in the backup folder: the browser's name
// for it when that is a plain file name, else a name of ours, made free
// there ("notes 2.qlb"). Empty when none is free.
QString keptName(const QString& browserName)
{
    const QString wanted =
        BackupPaths::isPlainFileName(browserName) ? browserName : QStringLiteral("Uploaded Backup.qlb");
    const QDir folder(BackupPaths::documents());
    if (!folder.exists(wanted))
        return wanted;
    const QFileInfo info(wanted);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2; n < 1000; ++n) {
        const QString candidate = QStringLiteral("%1 %2%3").arg(base).arg(n).arg(suffix);
        if (!folder.exists(candidate))
            return candidate;
    }
    return {};
}

// Moves the upload into the backup folder, from which it is restored: should
// the app quit part-way, it stays there for the restore that adds the rest.
// Its name there, or empty when it could not go (it is restored from where it is).
QString keepInBackupFolder(const QString& upload, const QString& browserName)
{
    if (!DataHome::ensureDir(BackupPaths::documents()))
        return {};
    const QString name = keptName(browserName);
    if (name.isEmpty() || !QFile::rename(upload, QDir(BackupPaths::documents()).filePath(name)))
        return {};
    return name;
}

} // namespace

// Shared with the server's threads: everything behind one lock.
struct WifiBackupServer::Site : HttpSite {
    mutable QMutex mutex;
    WifiBackupServer::Mode mode;
    QString token;
    QString backupFileName;
    int status = RestoreHttp::Idle;
    QString waitingFile;   // full path of the waiting upload
    QString waitingName;   // what the browser called it
    bool restoring = false;
    // Runs on the main thread for each new waiting upload; cleared when the
    // server object goes.
    std::function<void(const QString&, qint64)> notify;

    explicit Site(WifiBackupServer::Mode m) : mode(m) {}

    HttpPage page(const QString&) override
    {
        QMutexLocker lock(&mutex);
        HttpPage p;
        if (mode == WifiBackupServer::Mode::Restore) {
            p.body = RestoreHttp::page(status, token);
            return p;
        }
        std::optional<BackupOffer> offer;
        if (!backupFileName.isEmpty()) {
            const QFileInfo file(QDir(BackupPaths::scratchFolder()).filePath(backupFileName));
            if (file.isFile())
                offer = BackupOffer{backupFileName, file.size()};
        }
        p.body = BackupHttp::page(offer, token, nowText());
        return p;
    }

    HttpPage forbidden() override
    {
        HttpPage p;
        p.body = RestoreHttp::forbiddenPage(mode == WifiBackupServer::Mode::Restore);
        return p;
    }

    bool acceptsUploads() override { return mode == WifiBackupServer::Mode::Restore; }

    // One upload at a time; a stopped server takes none. Caller holds the lock.
    bool busy() const { return status == RestoreHttp::Waiting || restoring || !notify; }
    HttpPage refused() const
    {
        HttpPage p;
        p.status = 409;
        p.body = RestoreHttp::refusedPage(token);
        return p;
    }

    std::optional<HttpPage> uploadRefusal() override
    {
        QMutexLocker lock(&mutex);
        if (busy())
            return refused();
        return std::nullopt;
    }

    HttpPage uploaded(const QString& file, const QString& browserName) override
    {
        QMutexLocker lock(&mutex);
        if (busy()) {   // another upload got in first while this one arrived
            QFile::remove(file);
            return refused();
        }
        HttpPage p;
        waitingFile = file;
        waitingName = browserName;
        status = RestoreHttp::Waiting;
        const qint64 bytes = QFileInfo(file).size();
        MainThread::post([n = notify, browserName, bytes] { n(browserName, bytes); });
        p.body = RestoreHttp::page(status, token);
        return p;
    }
};

WifiBackupServer::WifiBackupServer(const BackupStore& store, Mode mode, QObject* parent)
    : QObject(parent), store_(store), mode_(mode), site_(std::make_shared<Site>(mode))
{
}

WifiBackupServer::~WifiBackupServer()
{
    stop();
    job_.reset();   // a restore stops, and leaves a record of how far it came
}

void WifiBackupServer::setListenAddress(const QString& address, int port)
{
    listenAddress_ = address;
    port_ = port;
}

void WifiBackupServer::setUploadLimit(qint64 bytes)
{
    uploadLimit_ = bytes;
}

bool WifiBackupServer::start(QString* error)
{
    stop();
    const QString scratch = BackupPaths::scratchFolder();
    if (!DataHome::ensureDir(scratch)) {
        if (error)
            *error = QStringLiteral("The folder %1 cannot be made.").arg(scratch);
        return false;
    }
    HttpServerConfig config;
    config.bindAddress = listenAddress_;
    config.port = quint16(port_ >= 0 ? port_ : ServiceConfig::lanBackupPort());
    config.documentRoot = scratch;
    config.uploadFolder = scratch;
    config.maxUploadBytes = uploadLimit_ > 0 ? uploadLimit_ : ServiceConfig::lanUploadLimit();
    config.uploadSuffix = QStringLiteral(".qlb");
    server_ = std::make_unique<HttpServer>(site_);
    if (!server_->start(config, error)) {
        server_.reset();
        return false;
    }
    {
        QMutexLocker lock(&site_->mutex);
        site_->token = server_->accessToken();
        // Bound to this object: nothing arrives once it is gone.
        QPointer<WifiBackupServer> self(this);
        site_->notify = [self](const QString& browserName, qint64 bytes) {
            if (self && self->waitingAsk_)
                self->waitingAsk_(browserName, bytes);
        };
    }
    publish();
    return true;
}

void WifiBackupServer::publish()
{
    mdns_ = MdnsBackend::current().makePublisher();
    mdns_->onStateChanged(this, [this](MdnsState s) {
        if (s == MdnsState::Failed)
            qInfo("Wi-Fi backup: not announced on the network (%s); the address still works",
                  qPrintable(mdns_->error()));
    });
    MdnsService service;
    service.type = QStringLiteral("_http._tcp");
    service.domain = QStringLiteral("local");
    service.port = server_->port();
    service.txt = {{"path", "/"}};   // never the token: announcements are public
    mdns_->publish(service);
}

void WifiBackupServer::stop()
{
    mdns_.reset();
    if (server_) {
        server_->stop();
        server_.reset();
    }
    QMutexLocker lock(&site_->mutex);
    site_->notify = nullptr;
    if (!site_->waitingFile.isEmpty() && !site_->restoring) {
        QFile::remove(site_->waitingFile);
        site_->waitingFile.clear();
    }
}

bool WifiBackupServer::isRunning() const
{
    return server_ && server_->isRunning();
}

quint16 WifiBackupServer::port() const
{
    return server_ ? server_->port() : 0;
}

QString WifiBackupServer::accessToken() const
{
    return server_ ? server_->accessToken() : QString();
}

QString WifiBackupServer::addressFor(const QString& host) const
{
    return server_ ? server_->addressFor(host) : QString();
}

void WifiBackupServer::setBackupFileName(const QString& name)
{
    QMutexLocker lock(&site_->mutex);
    site_->backupFileName = name;
}

QString WifiBackupServer::backupFileName() const
{
    QMutexLocker lock(&site_->mutex);
    return site_->backupFileName;
}

int WifiBackupServer::serverStatus() const
{
    QMutexLocker lock(&site_->mutex);
    return site_->status;
}

void WifiBackupServer::setServerStatus(int status)
{
    QMutexLocker lock(&site_->mutex);
    site_->status = status;
}

void WifiBackupServer::onUploadWaiting(QObject* context, std::function<void(const QString&, qint64)> ask)
{
    QPointer<QObject> guard(context);
    waitingAsk_ = [guard, ask = std::move(ask)](const QString& name, qint64 bytes) {
        if (guard)
            ask(name, bytes);
    };
}

bool WifiBackupServer::restoring() const
{
    QMutexLocker lock(&site_->mutex);
    return site_->restoring;
}

void WifiBackupServer::answerUpload(bool restore)
{
    QString file;
    QString browserName;
    {
        QMutexLocker lock(&site_->mutex);
        if (site_->status != RestoreHttp::Waiting || site_->restoring || site_->waitingFile.isEmpty())
            return;
        file = site_->waitingFile;
        browserName = site_->waitingName;
        if (!restore) {
            // Nobody can name the file again: it goes.
            QFile::remove(file);
            site_->waitingFile.clear();
            site_->status = RestoreHttp::Idle;
            return;
        }
        site_->restoring = true;
    }
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("beginRestoreBackup"));
    job_ = std::make_unique<BackupJob>(store_);
    const QString kept = keepInBackupFolder(file, browserName);
    // Not kept: the loader reads the upload from the scratch folder and deletes it afterwards.
    const bool started = job_->loadBackupFile(
        kept.isEmpty() ? 1 : 0, kept.isEmpty() ? QFileInfo(file).fileName() : kept, this, {},
        [this, kept](int result, const BackupReport& report) {
            lastRestored_ = result == 0;
            lastReport_ = report;
            // Ended while the app runs: the copy goes as an upload does, but
            // after a stop part-way, when restoring it again adds the rest.
            if (!kept.isEmpty() && report.failure != BackupReport::Failure::Stopped)
                QFile::remove(QDir(BackupPaths::documents()).filePath(kept));
            {
                QMutexLocker lock(&site_->mutex);
                site_->status = result == 0 ? RestoreHttp::Restored : RestoreHttp::Failed;
                site_->restoring = false;
                site_->waitingFile.clear();
            }
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("endRestoreBackup"));
        });
    if (!started) {
        QMutexLocker lock(&site_->mutex);
        site_->status = RestoreHttp::Failed;
        site_->restoring = false;
    }
}
