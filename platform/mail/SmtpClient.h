#pragma once
// Sends one MailMessage over SMTP on a worker thread and reports the result
// on the main thread. TLS is required and certificates are checked: STARTTLS
// on every port but 465 (refused when the server does not offer it), SMTPS on
// 465. The ports are tried in turn, each with its own connect time-out; a
// refused login ends the attempt at once.
//
// cancel() (or destroying the client) drops the send: no result arrives.

#include "platform/mail/MailMessage.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

// The keychain item of the mail account's password (set from the Mail Server
// page); a password in the services settings is the fallback.
inline const QString kSmtpKeychainItemName = QStringLiteral("velvet-quilo:Mail server");

struct SmtpAccount {
    QString host;
    QString user;
    QString password;
    QString sender;
    QString caFile;                   // extra certificates to trust; empty for none
    QList<int> ports{25, 465, 587};
    QList<int> implicitTlsPorts{465}; // SMTPS; the others use STARTTLS
    int connectTimeoutSeconds = 8;    // per port, until the server has greeted
    int responseTimeoutSeconds = 30;  // per reply once connected

    // The account of the services settings (ServiceConfig), its password from
    // the keychain when kept there (the secret store answers from memory: ask
    // SecretStore::whenLoaded first). Without a sender the user name is the
    // sender when it is an address. Reads the settings file.
    static SmtpAccount fromSettings();
    // The ports sent over TLS from the start for a security setting.
    static QList<int> implicitTlsPortsFor(const QString& security, const QList<int>& ports);
    bool isComplete() const;
};

class SmtpClient : public QObject {
    Q_OBJECT
public:
    explicit SmtpClient(QObject* parent = nullptr);
    ~SmtpClient() override;

    // Starts sending; a send still running is dropped first. With an
    // incomplete account, finished(false, …"not set up"…) follows at once.
    void send(const MailMessage& message, const SmtpAccount& account);
    void cancel();
    bool isSending() const { return job_ != nullptr; }

    // The text of the failure without an account.
    static QString notSetUpText();

signals:
    void finished(bool ok, const QString& error);

private:
    struct Job;
    std::shared_ptr<Job> job_;
};
