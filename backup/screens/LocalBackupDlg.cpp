/*
 * Runs one backup or restore over the local network and shows its progress. Every step follows the
 * same path: a button, job or server event changes model_, then apply copies the model's look onto
 * the widgets, the back button and the sleep lock. A backup first writes its archive through job_
 * and starts the server when that is done; a restore starts the server at once. An upload then
 * goes through a question to the server, whose begin and end notifications drive the rest.
 */
#include "backup/screens/LocalBackupDlg.h"

#include "backup/BackupJob.h"
#include "backup/BackupPaths.h"
#include "backup/lan/LanAddress.h"
#include "backup/lan/WifiBackupServer.h"
#include "backup/screens/BackupScreenParts.h"
#include "backup/screens/RestoreMessages.h"
#include "platform/core/DataHome.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SleepInhibit.h"
#include "platform/ui/Alerts.h"
#include "store/ports/BackupStore.h"
#include "toolkit/appearance/FunctionAppearance.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/controls/ProgressView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPointer>

using namespace BackupScreenParts;

LocalBackupDlg::LocalBackupDlg(const BackupStore& store, QWidget* parent) : NavScreen(parent), store_(store)
{
    setTitle(text("12_12"));
    setContentSize(QSize(540, 580));
    // The widgets have to exist before apply, which writes to them without null checks.
    build();
    DataHome::ensureDir(BackupPaths::scratchFolder());
    apply();
}

LocalBackupDlg::~LocalBackupDlg()
{
    // The server goes first, since it offers the archive that is deleted below; the job goes next,
    // so that nothing is still writing when the folder is removed.
    server_.reset();   // stops serving; a waiting upload is removed
    job_.reset();      // a running backup stops
    const QString made = model_.backupFileName();
    // The scratch folder is removed only when the model names a finished archive.
    if (!made.isEmpty()) {
        QFile::remove(QDir(BackupPaths::scratchFolder()).filePath(made));
        QDir(BackupPaths::scratchFolder()).removeRecursively();
    }
    // Gives back the one sleep lock this screen may still hold, for example when it is left while
    // the server runs.
    if (awake_)
        SleepInhibit::enableSleep();
}

void LocalBackupDlg::build()
{
    picture(this, LocalBackupModel::pictureFrame(), QStringLiteral("setting_wifi.png"));
    titleLabel_ = label(this, QRect(0, 84, 540, 80), FunctionAppearance::defaultBoldFontWithSize(22), Qt::AlignCenter);
    label1_ = label(this, LocalBackupModel::textFrame(), FunctionAppearance::defaultFontWithSize(16),
                    Qt::AlignLeft | Qt::AlignTop);
    backupBtn_ = longButton(this, LocalBackupModel::backupButtonFrame(), text("27_13"));
    restoreBtn_ = longButton(this, LocalBackupModel::restoreButtonFrame(), text("34_06"));
    connect(backupBtn_, &QAbstractButton::clicked, this, &LocalBackupDlg::OnBackup);
    connect(restoreBtn_, &QAbstractButton::clicked, this, &LocalBackupDlg::OnRestore);
    browseImg_ = picture(this, LocalBackupModel::browserFrame(), QStringLiteral("web_backup.png"));
    ipAddressLabel_ = label(this, LocalBackupModel::addressFrame(), FunctionAppearance::defaultBoldFontWithSize(12),
                            Qt::AlignCenter, Qt::red);
    ipAddressLabel_->setWordWrap(false);
    ipAddressLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);   // to copy it into a browser
    fileLabel_ = label(this, LocalBackupModel::fileFrame(), FunctionAppearance::defaultFontWithSize(13),
                       Qt::AlignLeft | Qt::AlignTop);
    progressView_ = new ProgressView(LocalBackupModel::overlayFrame(), 0.86, this);
    progressView_->showProgressInd(true);
    progressView_->show(false);
}

void LocalBackupDlg::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), background());
}

void LocalBackupDlg::apply()
{
    const LocalBackupLook l = model_.look();
    titleLabel_->setText(l.heading);
    titleLabel_->setGeometry(l.headingFrame);
    label1_->setGeometry(l.textFrame);
    label1_->setAlignment(l.textCentred ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
    label1_->setText(l.text);
    backupBtn_->setVisible(l.buttonsVisible);
    restoreBtn_->setVisible(l.buttonsVisible);
    browseImg_->setVisible(l.browserVisible);
    ipAddressLabel_->setText(l.address);
    ipAddressLabel_->setVisible(l.addressVisible);
    fileLabel_->setText(l.fileText);
    fileLabel_->setVisible(l.fileVisible);
    if (l.overlayVisible) {
        progressView_->raise();
        progressView_->setInfo(l.overlayText);
        progressView_->showProgressInd(true);
        // Each apply that shows the bar sets it back to 0; the fractions come from the job's
        // progress callback in makeBackup.
        if (l.overlayBar)
            progressView_->setProgressBar(true, 0, true);
    } else {
        progressView_->show(false);
    }
    setBackEnabled(model_.mayLeave());
    // Awake from a choice until the restore ends or the screen goes.
    if (model_.keepsAwake() && !awake_) {
        // awake_ remembers that the lock is held. apply runs many times per visit, and without the
        // flag the disable and enable calls would not pair up.
        SleepInhibit::disableSleep();
        awake_ = true;
    } else if (!model_.keepsAwake() && awake_) {
        SleepInhibit::enableSleep();
        awake_ = false;
    }
}

void LocalBackupDlg::OnBackup()
{
    // The model turns down a choice it does not allow, and then neither the widgets nor a job are
    // touched.
    if (!model_.chooseBackup())
        return;
    apply();
    makeBackup();
}

void LocalBackupDlg::makeBackup()
{
    job_ = std::make_unique<BackupJob>(store_);
    // The progress callback holds a guarded pointer, so a late call after the view is destroyed
    // does nothing.
    QPointer<ProgressView> view(progressView_);
    job_->startBackup(
        1, this,
        [view](double f) {
            if (view)
                view->setProgressBar(true, f, true);
        },
        [this](const QString& name, const BackupReport& report) {
            job_.reset();
            progressView_->setProgressBar(false, 0, true);
            // An empty name is the sign of failure. Lack of space is passed on separately so that
            // the model can tell it from other failures.
            if (name.isEmpty()) {
                qInfo("Wi-Fi backup: the archive was not written (%s)", qPrintable(report.detail));
                model_.backupFailed(report.failure == BackupReport::Failure::NoSpace);
                apply();
                return;
            }
            // The model must have the name before startServer, which reads both the server's mode
            // and the file name from it.
            model_.backupWritten(name);
            apply();
            startServer();
        });
}

void LocalBackupDlg::OnRestore()
{
    if (!model_.chooseRestore())
        return;
    apply();
    startServer();
}

void LocalBackupDlg::startServer()
{
    const auto mode = model_.isBackupServer() ? WifiBackupServer::Mode::Backup : WifiBackupServer::Mode::Restore;
    server_ = std::make_unique<WifiBackupServer>(store_, mode);
    // The upload handler and both observers are in place before start, because a browser can send
    // an upload as soon as the server listens.
    server_->onUploadWaiting(this, [this](const QString& name, qint64 bytes) { askAboutUpload(name, bytes); });
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("beginRestoreBackup"),
                                                    [this](const Notification&) { beginRestoreBackup(); });
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("endRestoreBackup"),
                                                    [this](const Notification&) { endRestoreBackup(); });
    QString error;
    if (!server_->start(&error)) {
        qInfo("Wi-Fi backup: the server did not start: %s", qPrintable(error));
        // server_ is non-null only while a server runs; the callbacks below test it for that
        // reason.
        server_.reset();
        model_.serverFailed(error);
        apply();
        return;
    }
    if (model_.isBackupServer())
        server_->setBackupFileName(model_.backupFileName());
    // The address arrives later through displayInfoUpdate, so the server is already serving before
    // the screen can show where.
    LanAddress::lookUp(this, [this](const QString& host) { displayInfoUpdate(host); });
}

void LocalBackupDlg::displayInfoUpdate(const QString& host)
{
    if (!server_)
        return;
    // An empty host means no address was found. The model gets an empty string then, not a URL
    // without a host.
    model_.addressArrived(host.isEmpty() ? QString() : server_->addressFor(host));
    apply();
}

void LocalBackupDlg::askAboutUpload(const QString& browserName, qint64 bytes)
{
    AlertQuestion q;
    q.title = text("34_25");
    q.message = LocalBackupModel::uploadQuestion(browserName, bytes);
    q.buttons = {text("31_06"), text("31_05")};
    q.cancelIndex = 0;
    // The question can outlast the screen or its server, so both are checked again before the
    // answer is passed on.
    QPointer<LocalBackupDlg> self(this);
    // A restore adds notes: like every question, never answered over the
    // passcode keypad (it waits behind it).
    showAlert(this, q, [self](int index, const QStringList&) {
        // Index 0 is the cancel button and refuses the upload; index 1 restores it.
        if (self && self->server_)
            self->server_->answerUpload(index != 0);
    });
}

void LocalBackupDlg::beginRestoreBackup()
{
    // Redraws only if the model accepted the change. Once it has, apply also updates whether the
    // screen may be left.
    if (model_.restoreBegan())
        apply();
}

void LocalBackupDlg::endRestoreBackup()
{
    if (!server_)
        return;
    // Posted after a failed restore as well, since one that stopped part-way may already have
    // added notes.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_RELOAD_EVENT"));
    const bool restored = server_->lastRestored();
    // Syncing is asked for only after a complete restore.
    if (restored)
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("NOTI_PERFORMAUTOSYNC_EVENT"));
    else
        qInfo("Wi-Fi backup: the restore failed (%s)", qPrintable(server_->lastReport().detail));
    // The outcome comes from the server's last result, not its status, which a following upload
    // may already have changed.
    model_.restoreEnded(restored, RestoreMessages::text(restored, server_->lastReport()));
    apply();
}
