/*
 * Sends a mail through libcurl on a pool thread and brings the result back to the client through
 * the main event loop. send() checks the account and recipient, composes the text, and hands a
 * shared Job to the worker, which tries the account's ports in order. Client and worker share only
 * that Job: its cancelled flag stops the transfer, and its identity tells a current result from an
 * outdated one. The worker never touches the client directly, so the client may be destroyed while
 * a transfer is running.
 */
#include "platform/mail/SmtpClient.h"

#include "platform/mail/CurlLibrary.h"

#include "platform/secrets/SecretStore.h"
#include "platform/secrets/ServiceConfig.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>


#include <cstring>

SmtpAccount SmtpAccount::fromSettings()
{
    SmtpAccount a;
    a.host = ServiceConfig::smtpHost();
    a.user = ServiceConfig::smtpUser();
    QByteArray kept;
    // The settings password is used when the read fails and also when the stored item is empty.
    if (SecretStore::shared()->read(kSmtpKeychainItemName, &kept) && !kept.isEmpty())
        a.password = QString::fromUtf8(kept);
    else
        a.password = ServiceConfig::smtpPassword();
    a.sender = ServiceConfig::smtpSender();
    // A user name that is not an address leaves the sender empty, and isComplete() then refuses
    // the account.
    if (a.sender.isEmpty() && MailFormat::isEnvelopeAddress(a.user))
        a.sender = a.user;
    a.caFile = ServiceConfig::smtpCaFile();
    const QList<int> ports = ServiceConfig::smtpPorts();
    if (!ports.isEmpty())
        a.ports = ports;
    // Must follow the choice of ports above, because "tls" marks every port in the final list.
    a.implicitTlsPorts = implicitTlsPortsFor(ServiceConfig::smtpSecurity(), a.ports);
    return a;
}

// "starttls" gives no implicit TLS port, not even 465; "tls" gives all of them; any other value
// gives 465 alone.
QList<int> SmtpAccount::implicitTlsPortsFor(const QString& security, const QList<int>& ports)
{
    if (security == QLatin1String("starttls"))
        return {};
    if (security == QLatin1String("tls"))
        return ports;
    return {465};
}

bool SmtpAccount::isComplete() const
{
    return !host.trimmed().isEmpty() && !user.isEmpty() && !password.isEmpty()
        && MailFormat::isEnvelopeAddress(sender) && !ports.isEmpty();
}

// Held by shared_ptr on both sides, so the payload lives until the worker is done even after the
// client lets go. The flag is atomic because it is set on one thread and read on another; the
// payload is written before the worker starts and only read after that.
struct SmtpClient::Job {
    std::atomic<bool> cancelled{false};
    QByteArray payload;
    qsizetype offset = 0;
};

namespace {

// Copies the next piece and moves the offset on. With 100000 bytes and room for 65536, the calls
// return 65536, then 34464, then 0, which curl takes as the end of the data.
size_t readPayload(char* buffer, size_t size, size_t count, void* user)
{
    auto* job = static_cast<std::pair<const QByteArray*, qsizetype*>*>(user);
    const QByteArray& data = *job->first;
    qsizetype& offset = *job->second;
    const size_t room = size * count;
    const size_t left = size_t(data.size() - offset);
    const size_t n = std::min(room, left);
    std::memcpy(buffer, data.constData() + offset, n);
    offset += qsizetype(n);
    return n;
}

// A non-zero result makes curl abort the transfer, which is how cancel() reaches an attempt that
// is already under way.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// Errors after which another port is worth a try.
bool tryNextPort(CURLcode code)
{
    // A refused login, a rejected recipient or a certificate that fails verification is not
    // listed, so such an error ends the loop in send().
    return code == CURLE_COULDNT_CONNECT || code == CURLE_OPERATION_TIMEDOUT
        || code == CURLE_USE_SSL_FAILED || code == CURLE_SSL_CONNECT_ERROR
        || code == CURLE_WEIRD_SERVER_REPLY || code == CURLE_GOT_NOTHING
        || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR;
}

QString describe(const CurlLibrary& c, CURLcode code, const char* detail, int port)
{
    QString text = QString::fromUtf8(c.easy_strerror(code));
    if (detail && *detail)
        text += QStringLiteral(": ") + QString::fromUtf8(detail).trimmed();
    return QStringLiteral("%1 (port %2)").arg(text).arg(port);
}

// One attempt on one port; returns the curl code and fills error.
CURLcode sendOnce(const CurlLibrary& c, const SmtpAccount& account, int port, const QByteArray& payload, const QString& to,
                  std::atomic<bool>& cancelled, QString& error)
{
    CURL* curl = c.easy_init();
    if (!curl) {
        error = QStringLiteral("The mail library could not start.");
        return CURLE_FAILED_INIT;
    }
    // curl writes into this buffer during the transfer and reads through source below, so both
    // must live until easy_perform() has returned.
    char detail[CURL_ERROR_SIZE] = {0};
    const bool implicitTls = account.implicitTlsPorts.contains(port);
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"),
                                    account.host.trimmed())
                               .arg(port)
                               .toUtf8();
    const QByteArray user = account.user.toUtf8();
    const QByteArray password = account.password.toUtf8();
    const QByteArray from = ("<" + account.sender + ">").toUtf8();
    const QByteArray rcpt = ("<" + to + ">").toUtf8();
    const QByteArray ca = account.caFile.toUtf8();
    // curl does not copy this list; it is freed only after the transfer.
    curl_slist* recipients = c.slist_append(nullptr, rcpt.constData());
    qsizetype offset = 0;
    std::pair<const QByteArray*, qsizetype*> source{&payload, &offset};

    c.easy_setopt(curl, CURLOPT_URL, url.constData());
    c.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    c.easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    c.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    c.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty())
        c.easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    c.easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    c.easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    c.easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    c.easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    c.easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    c.easy_setopt(curl, CURLOPT_READFUNCTION, readPayload);
    c.easy_setopt(curl, CURLOPT_READDATA, &source);
    c.easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(payload.size()));
    c.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(account.connectTimeoutSeconds));
    c.easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(account.responseTimeoutSeconds));
    // Keeps curl from using signals for time-outs, which does not suit a transfer on a worker
    // thread.
    c.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Progress calls are off by default; without this line progress() would not run and a cancel
    // could not interrupt the transfer.
    c.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    c.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    c.easy_setopt(curl, CURLOPT_XFERINFODATA, &cancelled);
    c.easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);

    const CURLcode code = c.easy_perform(curl);
    if (code != CURLE_OK)
        error = describe(c, code, detail, port);
    c.slist_free_all(recipients);
    c.easy_cleanup(curl);
    return code;
}

} // namespace

SmtpClient::SmtpClient(QObject* parent) : QObject(parent) {}

SmtpClient::~SmtpClient() { cancel(); }

QString SmtpClient::notSetUpText()
{
    return tr("The mail is not set up: its server, user name, password and sender "
              "are set in Settings › Passcode › Mail Server.");
}

// Does not wait for the worker. Dropping the job makes isSending() false at once, while the worker
// ends when it next sees the flag.
void SmtpClient::cancel()
{
    if (job_)
        job_->cancelled = true;
    job_.reset();
}

void SmtpClient::send(const MailMessage& message, const SmtpAccount& account)
{
    cancel();
    auto job = std::make_shared<Job>();
    job_ = job;
    QPointer<SmtpClient> self(this);
    // Called from either thread. Because it queues, even the early failures in send() reach
    // finished() only after send() has returned.
    auto report = [self, job](bool ok, const QString& error) {
        QMetaObject::invokeMethod(
            qApp ? static_cast<QObject*>(qApp) : nullptr,
            [self, job, ok, error] {
                // Tested on delivery, since the client may have been destroyed, cancelled or given
                // a newer send after the result was queued.
                if (!self || job->cancelled || self->job_ != job)
                    return;
                // Cleared before the signal so that a slot sees isSending() as false and can send
                // again.
                self->job_.reset();
                emit self->finished(ok, error);
            },
            Qt::QueuedConnection);
    };
    if (!account.isComplete()) {
        report(false, notSetUpText());
        return;
    }
    if (!MailFormat::isEnvelopeAddress(message.to)) {
        report(false, tr("The address \"%1\" cannot receive mail.").arg(message.to));
        return;
    }
    MailMessage m = message;
    // The account's sender replaces any from address in the message, so the From header and the
    // envelope agree.
    m.from = account.sender;
    job->payload = MailFormat::compose(m, QDateTime::currentDateTime());
    const QString to = message.to;
    // The captures are copies, so the worker does not depend on the caller's arguments or on the
    // client.
    QThreadPool::globalInstance()->start([job, account, to, report] {
        QString error;
        const CurlLibrary* c = CurlLibrary::get(&error);
        if (!c) {
            report(false, error);
            return;
        }
        // If 25 times out and 465 then refuses the login, 587 is not tried and the error from 465
        // is reported.
        for (int port : account.ports) {
            if (job->cancelled)
                return;
            error.clear();
            const CURLcode code = sendOnce(*c, account, port, job->payload, to, job->cancelled, error);
            // A cancelled attempt comes back as a curl error; leaving here keeps it from being
            // reported or tried on another port.
            if (job->cancelled)
                return;
            if (code == CURLE_OK) {
                report(true, QString());
                return;
            }
            if (!tryNextPort(code))
                break;
        }
        // Carries the error of the last port tried, because each attempt clears the one before.
        report(false, error);
    });
}
