/*
 * Shows sync errors as an HTML list and, on request, packs the reportable ones into a zip for
 * support. The constructor builds the list and lays out the buttons; retry and done both leave
 * through close, which passes 1 or 0 to the answer callback. A report runs from OnErrorSend to
 * send, makes the zip on a pool thread and returns to the main thread, where it is mailed or
 * handed to finishWithoutMail. The callbacks in ErrorReportSender supply the settings, the mailing
 * and the URL opening.
 */
#include "sync/screens/SyncErrorDlg.h"

#include "sync/screens/FormSheet.h"
#include "sync/screens/SyncArt.h"
#include "sync/screens/SyncErrorReport.h"

#include "platform/core/DataHome.h"
#include "platform/core/Strings.h"
#include "platform/mail/SmtpClient.h"
#include "platform/secrets/ServiceConfig.h"
#include "platform/ui/Alerts.h"
#include "toolkit/controls/DrawnButton.h"
#include "toolkit/mail/MailComposition.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBrowser>
#include <QThreadPool>

namespace {

QString text(const char* key) { return LocalizedString(QLatin1String(key)); }

// A free name in dir for base.ext: base.ext, base-2.ext, ...
QString freePath(const QString& dir, const QString& base, const QString& ext)
{
    QString path = dir + QLatin1Char('/') + base + QLatin1Char('.') + ext;
    // Counting starts at 2 because the plain name is the first: with errorNote.zip and
    // errorNote-2.zip present, the result is errorNote-3.zip.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir + QStringLiteral("/%1-%2.%3").arg(base).arg(n).arg(ext);
    return path;
}

} // namespace

ErrorReportSender ErrorReportSender::fromSettings()
{
    ErrorReportSender s;
    s.supportAddress = [] { return ServiceConfig::supportAddress(); };
    s.canMail = [] { return SmtpAccount::fromSettings().isComplete(); };
    s.mail = [](const QString& to, const QString& subject, const QString& body, const QByteArray& zip, QObject* context,
                std::function<void(bool, QString)> done) {
        auto* client = new SmtpClient(context);
        // Using context as the receiver drops the connection when context is destroyed, so done is
        // not called for a screen that is gone. The client is in the middle of its own signal
        // here, hence deleteLater instead of delete.
        QObject::connect(client, &SmtpClient::finished, context, [client, done](bool ok, const QString& error) {
            client->deleteLater();
            done(ok, error);
        });
        MailMessage m;
        m.from = SmtpAccount::fromSettings().sender;
        m.to = to;
        m.subject = subject;
        m.body = body;
        m.attachment = zip;
        m.attachmentName = QStringLiteral("note.zip");
        m.attachmentType = QStringLiteral("application/zip");
        client->send(m, SmtpAccount::fromSettings());
    };
    s.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return s;
}

SyncErrorDlg::SyncErrorDlg(const QList<std::shared_ptr<SyncErrorList>>& lists, int site, ErrorReportSender sender,
                           std::function<void(int)> answer)
    : sender_(std::move(sender)), answer_(std::move(answer))
{
    setObjectName(QStringLiteral("SyncErrorDlg"));
    setTitle(text("18_01"));
    setContentSize(QSize(540, 620 - 44));
    setFocusPolicy(Qt::StrongFocus);
    setRightItem(BarItem::closingDone([this] { onDone(); }));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(204, 204, 204));
    setPalette(pal);

    // The list shows each error that applies to the site, while the report takes a subset of them.
    // That subset must be known before the layout below, which depends on whether it is empty.
    const QList<SyncError> shown = SyncErrorReport::shownErrors(lists, site);
    for (const SyncError& e : shown)
        html_ += SyncErrorReport::entryHtml(e);
    sendErrorArray_ = SyncErrorReport::reportErrors(shown);

    webView_ = new QTextBrowser(this);
    // With both link settings off, a click on a link inside an error text neither navigates the
    // list nor opens a browser.
    webView_->setOpenLinks(false);
    webView_->setOpenExternalLinks(false);
    webView_->setFrameShape(QFrame::NoFrame);
    webView_->setStyleSheet(QStringLiteral("QTextBrowser { background: rgb(204,204,204); }"));
    webView_->setHtml(html_);

    // Positions below the bar (their y taken 44 up).
    retry_ = SyncArt::makeLongButton(text("104_18"), 15, this);
    connect(retry_, &QAbstractButton::clicked, this, [this] { onRetry(); });
    if (!sendErrorArray_.isEmpty()) {
        // With a report the list is 470 high, and the buttons stand at 478 and 528, each 42 high,
        // so the last ends at 570 of the 576. Without one the list grows to 522 and retry takes
        // the lower place.
        webView_->setGeometry(0, 0, 540, 514 - 44);
        send_ = SyncArt::makeLongButton(text("151_02"), 15, this);
        send_->setTitleColor(QColor::fromRgbF(0.6, 0, 0), DrawnButton::Normal);
        send_->setGeometry(6, 572 - 44, 528, 42);
        retry_->setGeometry(6, 522 - 44, 528, 42);
        connect(send_, &QAbstractButton::clicked, this, [this] { OnErrorSend(); });
    } else {
        webView_->setGeometry(0, 0, 540, 566 - 44);
        retry_->setGeometry(6, 572 - 44, 528, 42);
    }
    for (DrawnButton* b : {retry_, send_}) {
        if (b) {
            // The background is drawn for the button's exact size, so this has to come after
            // setGeometry. send_ is still null when there is nothing to report.
            b->setBackgroundImage(SyncArt::longButton(b->size()), DrawnButton::Normal);
            b->setTitleInsets(QMarginsF(0, 3, 0, 0));
        }
    }
}

QString SyncErrorDlg::reportZipPath() { return DataHome::quiloFolder() + QStringLiteral("/errorNote.zip"); }

void SyncErrorDlg::close(int code)
{
    // The callback is copied first, so that after dismiss no member is read, even if dismissing
    // destroys this object.
    std::function<void(int)> answer = answer_;
    FormSheet::dismiss(this);
    if (answer)
        answer(code);
}

void SyncErrorDlg::onRetry() { close(1); }
void SyncErrorDlg::onDone() { close(0); }

void SyncErrorDlg::OnErrorSend()
{
    AlertQuestion q;
    q.title = text("151_02");
    q.message = text("151_03");
    q.buttons = {text("31_06"), text("35_06")};
    q.cancelIndex = 0;
    // The alert can outlive this screen, so its answer goes through a guarded pointer. Index 1 is
    // the second button; index 0 cancels.
    QPointer<SyncErrorDlg> self(this);
    showAlert(this, q, [self](int index, const QStringList&) {
        if (self && index == 1)
            self->send();
    });
}

void SyncErrorDlg::send()
{
    // The flag covers both stages, making the zip and, set again further down, the mailing; a call
    // during either one returns here.
    if (sending_)
        return;
    sending_ = true;
    if (send_)
        send_->setEnabled(false);
    const QString path = reportZipPath();
    const QList<SyncError> errors = sendErrorArray_;
    auto ok = std::make_shared<bool>(false);
    QPointer<SyncErrorDlg> self(this);
    // The worker gets copies of the path and the errors and only passes self along without
    // touching it, since a widget belongs to the main thread. The result travels in the shared
    // bool, which is written before the queued call is posted and read inside it.
    QThreadPool::globalInstance()->start([self, path, errors, ok] {
        QDir().mkpath(QFileInfo(path).absolutePath());
        *ok = SyncErrorReport::createErrorNoteZip(path, errors);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, path, ok] {
                // The screen was closed while the zip was being made; nobody is left to send it,
                // so the work file goes.
                if (!self) {
                    QFile::remove(path);
                    return;
                }
                self->sending_ = false;
                if (self->send_)
                    self->send_->setEnabled(true);
                if (!*ok) {
                    showMessage(self, {}, text("sc_err_03"), text("31_05"));
                    return;
                }
                // Callbacks may be unset, so each is tested before its call. A missing address,
                // account or mail function leads to the way without mail.
                const QString to = self->sender_.supportAddress ? self->sender_.supportAddress() : QString();
                const bool canMail = self->sender_.canMail && self->sender_.canMail() && self->sender_.mail;
                if (to.isEmpty() || !canMail) {
                    self->finishWithoutMail(path);
                    return;
                }
                QFile f(path);
                const QByteArray zip = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                f.close();
                // The bytes are in memory by now, so the file can go before the mailing starts and
                // does not depend on how that ends.
                QFile::remove(path);
                self->sending_ = true;
                self->sender_.mail(to, SyncErrorReport::mailSubject(), MailComposition::plainBody(SyncErrorReport::mailBody()),
                                   zip, self, [self](bool sent, const QString& error) {
                                       if (!self)
                                           return;
                                       self->sending_ = false;
                                       showMessage(self, {},
                                                   sent ? text("sc_err_04") : text("sc_err_05").arg(error),
                                                   text("31_05"));
                                   });
            },
            Qt::QueuedConnection);
    });
}

void SyncErrorDlg::finishWithoutMail(const QString& zipPath)
{
    const QString docs = DataHome::documents();
    QDir().mkpath(docs);
    const QString saved = freePath(docs, QStringLiteral("errorNote"), QStringLiteral("zip"));
    // Copying is the second try when the move fails. The work file is removed after either, also
    // when both failed, and the message then reports the failure instead of a path.
    const bool kept = QFile::rename(zipPath, saved) || QFile::copy(zipPath, saved);
    QFile::remove(zipPath);
    showMessage(this, {}, kept ? text("sc_err_02").arg(saved) : text("sc_err_03"), text("31_05"));
    // The mail program is opened only for a saved zip, because the user has to attach that file by
    // hand. Without a support address the recipient stays empty.
    if (!kept || !sender_.openUrl)
        return;
    MailComposition::Mail mail;
    mail.subject = SyncErrorReport::mailSubject();
    mail.htmlBody = SyncErrorReport::mailBody();
    mail.to = sender_.supportAddress ? sender_.supportAddress() : QString();
    sender_.openUrl(MailComposition::mailtoUrl(mail));
}

void SyncErrorDlg::keyPressEvent(QKeyEvent* event)
{
    // Qt tells the main Return key from the keypad's Enter, so both are tested; other keys go on
    // to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        onRetry();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        onDone();
        return;
    }
    NavScreen::keyPressEvent(event);
}

SyncErrorDlg* showSyncErrorDlg(QWidget* over, const QList<std::shared_ptr<SyncErrorList>>& lists, int site,
                               std::function<void(int)> answer)
{
    auto* dlg = new SyncErrorDlg(lists, site, ErrorReportSender::fromSettings(), std::move(answer));
    FormSheet::present(over, dlg);
    return dlg;
}
