#pragma once
// A small SMTP server on 127.0.0.1 for tests: greets, offers STARTTLS (or
// not), requires AUTH PLAIN or LOGIN after TLS, and keeps each message it
// receives. Its certificate is made at run time with the openssl tool and
// written as a PEM file that clients trust through their CA setting.
// Runs on the thread that made it (the test's main thread).

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>

class FakeSmtpServer : public QTcpServer {
    Q_OBJECT
public:
    enum class Mode { StartTls, NoStartTls, ImplicitTls, Silent };

    FakeSmtpServer(Mode mode, QObject* parent = nullptr);
    // Listens on a free loopback port; false when the certificate could not be made.
    bool start();
    quint16 port() const { return serverPort(); }
    QString caFile() const { return certPath_; }

    QString user = QStringLiteral("mailer@example.org");
    QString password = QStringLiteral("right-password");

    struct Received {
        QString from;
        QStringList to;
        QByteArray data;   // without the final "."
    };
    QList<Received> received;
    int connections = 0;
    int loginFailures = 0;
    bool sawStartTls = false;

protected:
    void incomingConnection(qintptr handle) override;

private:
    Mode mode_;
    QTemporaryDir dir_;
    QString certPath_;
    QSslCertificate cert_;
    QSslKey key_;
};
