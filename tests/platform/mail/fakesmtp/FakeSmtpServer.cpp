/*
 * Plays the server side of an SMTP conversation. start() makes a certificate and begins to listen;
 * incomingConnection() then wraps a client in a TLS-capable socket and, unless the mode is Silent,
 * hands it to a Session. The Session cuts the incoming bytes into lines, answers them according to
 * the mode, the TLS state and the login, and files finished messages in the server's received list
 * for the test to read.
 */
#include "FakeSmtpServer.h"

#include <QFile>
#include <QProcess>
#include <QSslSocket>

namespace {

// Owned by its socket, which deletes itself once disconnected and takes the session along.
class Session : public QObject {
public:
    Session(FakeSmtpServer* server, QSslSocket* socket, FakeSmtpServer::Mode mode)
        : QObject(socket), server_(server), socket_(socket), mode_(mode)
    {
        connect(socket_, &QSslSocket::readyRead, this, [this] { onRead(); });
        connect(socket_, &QSslSocket::disconnected, socket_, &QObject::deleteLater);
        // Fires for both ways into TLS. After STARTTLS the client already had its greeting, so
        // just an implicit TLS client is greeted here.
        connect(socket_, &QSslSocket::encrypted, this, [this] {
            tls_ = true;
            if (mode_ == FakeSmtpServer::Mode::ImplicitTls)
                write("220 fake.test ESMTP ready");
        });
        if (mode_ == FakeSmtpServer::Mode::ImplicitTls)
            socket_->startServerEncryption();
        else
            write("220 fake.test ESMTP ready");
    }

private:
    void write(const QByteArray& line) { socket_->write(line + "\r\n"); }

    void onRead()
    {
        // TCP may split or join lines, so bytes are gathered and the loop works through what is
        // complete; the rest waits for the next read.
        buffer_ += socket_->readAll();
        for (;;) {
            if (inData_) {
                const qsizetype end = buffer_.indexOf("\r\n.\r\n");
                // An empty message is a lone dot at the start: the CRLF that would come before it
                // went with the DATA line.
                const qsizetype atStart = buffer_.startsWith(".\r\n") ? 0 : -1;
                if (end < 0 && atStart < 0)
                    return;
                FakeSmtpServer::Received r = current_;
                if (atStart == 0) {
                    buffer_.remove(0, 3);
                } else {
                    // Keeps the CRLF that ends the last line and drops the dot line: for
                    // Hi\r\n.\r\n end is 2, data gets 4 bytes and all 7 leave the buffer.
                    r.data = buffer_.left(end + 2);
                    buffer_.remove(0, end + 5);
                }
                server_->received.append(r);
                current_ = {};
                inData_ = false;
                write("250 2.0.0 queued");
                continue;
            }
            const qsizetype eol = buffer_.indexOf("\r\n");
            if (eol < 0)
                return;
            const QByteArray line = buffer_.left(eol);
            buffer_.remove(0, eol + 2);
            handle(line);
        }
    }

    void handle(const QByteArray& line)
    {
        const QByteArray upper = line.toUpper();
        if (qEnvironmentVariableIsSet("FAKESMTP_TRACE")) qWarning("C: %s", line.constData());
        // While a login is under way the line is an answer, not a command, so these steps are
        // checked before command names: 1 awaits the user, 2 the password, 3 both in one line.
        if (authStep_ == 1) {   // AUTH LOGIN: user
            loginUser_ = QString::fromUtf8(QByteArray::fromBase64(line));
            authStep_ = 2;
            write("334 UGFzc3dvcmQ6");
            return;
        }
        if (authStep_ == 3) {   // AUTH PLAIN without an initial response
            authStep_ = 0;
            // A PLAIN answer is identity, user and password parted by zero bytes, so the login
            // sits at 1 and 2. value() gives an empty string for a missing part instead of reading
            // past the end.
            const QList<QByteArray> parts = QByteArray::fromBase64(line).split('\0');
            checkLogin(QString::fromUtf8(parts.value(1)), QString::fromUtf8(parts.value(2)));
            return;
        }
        if (authStep_ == 2) {
            authStep_ = 0;
            checkLogin(loginUser_, QString::fromUtf8(QByteArray::fromBase64(line)));
            return;
        }
        if (upper.startsWith("EHLO") || upper.startsWith("HELO")) {
            socket_->write("250-fake.test\r\n");
            if (!tls_ && mode_ == FakeSmtpServer::Mode::StartTls)
                socket_->write("250-STARTTLS\r\n");
            // AUTH is offered just under TLS, so a client has to send EHLO again after the
            // handshake to see it.
            if (tls_)
                socket_->write("250-AUTH PLAIN LOGIN\r\n");
            write("250 8BITMIME");
        } else if (upper.startsWith("STARTTLS") && !tls_ && mode_ == FakeSmtpServer::Mode::StartTls) {
            server_->sawStartTls = true;
            write("220 2.0.0 go ahead");
            // The go-ahead must leave in plain text before the handshake starts.
            socket_->flush();
            socket_->startServerEncryption();
        } else if (upper.startsWith("AUTH PLAIN")) {
            if (!tls_)
                return write("530 5.7.0 TLS first");
            // Taken from line, not upper, because base64 is case-sensitive.
            QByteArray arg = line.mid(10).trimmed();
            if (arg.isEmpty()) {
                authStep_ = 3;
                return write("334 ");
            }
            const QList<QByteArray> parts = QByteArray::fromBase64(arg).split('\0');
            checkLogin(QString::fromUtf8(parts.value(1)), QString::fromUtf8(parts.value(2)));
        } else if (upper.startsWith("AUTH LOGIN")) {
            if (!tls_)
                return write("530 5.7.0 TLS first");
            authStep_ = 1;
            write("334 VXNlcm5hbWU6");
        } else if (upper.startsWith("MAIL FROM:")) {
            if (!authed_)
                return write("530 5.7.0 authentication required");
            current_.from = QString::fromUtf8(line.mid(10).trimmed());
            write("250 2.1.0 ok");
        } else if (upper.startsWith("RCPT TO:")) {
            current_.to.append(QString::fromUtf8(line.mid(8).trimmed()));
            write("250 2.1.5 ok");
        } else if (upper.startsWith("DATA")) {
            inData_ = true;
            write("354 go on");
        } else if (upper.startsWith("QUIT")) {
            write("221 bye");
            socket_->disconnectFromHost();
        } else if (upper.startsWith("RSET") || upper.startsWith("NOOP")) {
            write("250 ok");
        } else {
            write("502 5.5.2 not implemented");
        }
    }

    void checkLogin(const QString& user, const QString& password)
    {
        authed_ = user == server_->user && password == server_->password;
        if (authed_) {
            write("235 2.7.0 accepted");
        } else {
            ++server_->loginFailures;
            write("535 5.7.8 credentials invalid");
        }
    }

    FakeSmtpServer* server_;
    QSslSocket* socket_;
    FakeSmtpServer::Mode mode_;
    QByteArray buffer_;
    bool tls_ = false;
    bool authed_ = false;
    bool inData_ = false;
    int authStep_ = 0;
    QString loginUser_;
    FakeSmtpServer::Received current_;
};

} // namespace

FakeSmtpServer::FakeSmtpServer(Mode mode, QObject* parent) : QTcpServer(parent), mode_(mode) {}

bool FakeSmtpServer::start()
{
    certPath_ = dir_.filePath(QStringLiteral("cert.pem"));
    const QString keyPath = dir_.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"), QStringLiteral("-keyout"), keyPath,
                   QStringLiteral("-out"), certPath_});
    // Also false when the tool cannot be started at all.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        return false;
    QFile certFile(certPath_), keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    cert_ = QSslCertificate(certFile.readAll(), QSsl::Pem);
    key_ = QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    if (cert_.isNull() || key_.isNull())
        return false;
    return listen(QHostAddress::LocalHost, 0);
}

void FakeSmtpServer::incomingConnection(qintptr handle)
{
    ++connections;
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    // The socket stays open as a child of the server, so the client sees a connection that never
    // greets.
    if (mode_ == Mode::Silent)
        return;   // accepted, never a word
    socket->setLocalCertificate(cert_);
    socket->setPrivateKey(key_);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    new Session(this, socket, mode_);
}
