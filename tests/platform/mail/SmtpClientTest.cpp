/*
 * Checks how mail is composed and how SmtpClient delivers it. The format tests look at the
 * composed bytes directly; the account tests write settings and read them back through
 * SmtpAccount::fromSettings(); the delivery tests start a FakeSmtpServer, build a matching account
 * with accountFor() and wait in waitForResult(). The server lives on the test's thread, so it
 * answers while the event loop is turned, not during a plain blocking wait. Its own records, such
 * as received and loginFailures, then tell whether a mail arrived, apart from what the client
 * reports.
 */
#include "FakeSmtpServer.h"
#include "TempHome.h"

#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpClient.h"
#include "platform/secrets/SecretStore.h"
#include "platform/secrets/ServiceConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>
#include <gtest/gtest.h>

#include <optional>

namespace {

struct Result {
    bool ok = false;
    QString error;
};

// Runs the event loop until the client answers or ms pass.
std::optional<Result> waitForResult(SmtpClient& client, int ms)
{
    std::optional<Result> result;
    auto c = QObject::connect(&client, &SmtpClient::finished,
                              [&](bool ok, const QString& error) { result = Result{ok, error}; });
    QElapsedTimer timer;
    timer.start();
    // Events are handled in short rounds because the fake server needs this same thread to answer;
    // the small sleep keeps the loop from using a whole processor.
    while (!result && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    // The lambda refers to the local result, and the client outlives this call, so the connection
    // must go before returning.
    QObject::disconnect(c);
    return result;
}

// The ports list holds just the server's own port, and the short time-outs keep failing cases
// quick. caFile is the server's certificate itself, which is self-signed and so is its own trust
// anchor. Call this after start(), as port and certificate do not exist before.
SmtpAccount accountFor(const FakeSmtpServer& server)
{
    SmtpAccount a;
    a.host = QStringLiteral("127.0.0.1");
    a.user = server.user;
    a.password = server.password;
    a.sender = QStringLiteral("mailer@example.org");
    a.caFile = server.caFile();
    a.ports = {server.port()};
    a.connectTimeoutSeconds = 2;
    a.responseTimeoutSeconds = 3;
    return a;
}

MailMessage passcodeMail()
{
    // The sender is left empty, so From and the envelope have to take the account's sender.
    return {QString(), QStringLiteral("owner@example.com"), QStringLiteral("Your passcode"),
            QStringLiteral("Your passcode is 0420.\n\nline three")};
}

} // namespace

TEST(MailFormat, WritesHeadersAndCrlfBody)
{
    const QDateTime date(QDate(2026, 3, 5), QTime(9, 7, 2), Qt::OffsetFromUTC, 9 * 3600);
    const QByteArray text = MailFormat::compose(
        {QStringLiteral("a@example.org"), QStringLiteral("b@example.com"), QStringLiteral("Hi\r\nBcc: x@y.z"),
         QStringLiteral("one\ntwo")},
        date);
    EXPECT_TRUE(text.startsWith("Date: Thu, 05 Mar 2026 09:07:02 +0900\r\nMessage-ID: <")) << text.constData();
    EXPECT_TRUE(text.contains("\r\nFrom: <a@example.org>\r\nTo: <b@example.com>\r\n"));
    // A line break in a value never makes a header of its own.
    EXPECT_TRUE(text.contains("\r\nSubject: Hi Bcc: x@y.z\r\n"));
    // The text comes in as one\ntwo: its bare line feed has to become CRLF, and the last line gets
    // an ending it did not have.
    EXPECT_TRUE(text.contains("Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                              "one\r\ntwo\r\n"));
    EXPECT_TRUE(text.contains("@example.org>\r\n"));
}

TEST(MailFormat, EnvelopeAddresses)
{
    EXPECT_TRUE(MailFormat::isEnvelopeAddress(QStringLiteral("a.b@c.de")));
    // Refused are an empty value, a space, a second @, angle brackets, a line break and a missing
    // @. The brackets and the break matter because the address is put between brackets in a
    // command line, where a break would start another command.
    for (const char* bad : {"", "a b@c.de", "a@b@c", "<a@b.c>", "a@b.c\r\nRCPT TO:<x@y.z>", "plain"})
        EXPECT_FALSE(MailFormat::isEnvelopeAddress(QString::fromUtf8(bad))) << bad;
}

TEST(SmtpClient, WithoutAnAccountTheMailIsNotSetUp)
{
    TempHome home;
    SmtpClient client;
    client.send(passcodeMail(), SmtpAccount::fromSettings());
    const auto result = waitForResult(client, 2000);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->error, SmtpClient::notSetUpText());
    EXPECT_TRUE(result->error.contains(QStringLiteral("not set up")));
}

TEST(SmtpClient, AccountComesFromTheOwnerOnlyServicesSettings)
{
    TempHome home;
    ASSERT_TRUE(ServiceConfig::setValue(QStringLiteral("smtp/host"), QStringLiteral("mail.example.org")));
    ServiceConfig::setValue(QStringLiteral("smtp/user"), QStringLiteral("u"));
    ServiceConfig::setValue(QStringLiteral("smtp/password"), QStringLiteral("p"));
    ServiceConfig::setValue(QStringLiteral("smtp/sender"), QStringLiteral("s@example.org"));
    // The space after the comma has to be ignored and the order kept, since ports are tried in
    // turn.
    ServiceConfig::setValue(QStringLiteral("smtp/ports"), QStringLiteral("587, 465"));
    const SmtpAccount a = SmtpAccount::fromSettings();
    EXPECT_EQ(a.host, QStringLiteral("mail.example.org"));
    EXPECT_EQ(a.ports, (QList<int>{587, 465}));
    EXPECT_TRUE(a.isComplete());
    // Qt reports the User bits for whoever runs the test, which here is also the owner, so mode
    // 0600 shows up as both pairs.
    EXPECT_EQ(QFileInfo(ServiceConfig::configFilePath()).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    const QFile::Permissions folder = QFileInfo(QFileInfo(ServiceConfig::configFilePath()).absolutePath()).permissions();
    EXPECT_FALSE(folder & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther));
    EXPECT_EQ(SmtpAccount().ports, (QList<int>{25, 465, 587}));
    EXPECT_EQ(SmtpAccount().connectTimeoutSeconds, 8);
}

// What the Mail Server page sets: the password kept in the keychain wins over
// one in the settings file, the security choice decides where TLS starts, and
// without a sender an address as user name sends.
TEST(SmtpClient, TheKeychainPasswordAndTheSecurityChoiceShapeTheAccount)
{
    TempHome home;
    auto secrets = std::make_shared<MemorySecretStore>();
    SecretStore::setShared(secrets);
    ServiceConfig::setValue(QStringLiteral("smtp/host"), QStringLiteral("mail.example.org"));
    ServiceConfig::setValue(QStringLiteral("smtp/user"), QStringLiteral("me@example.org"));
    ServiceConfig::setValue(QStringLiteral("smtp/password"), QStringLiteral("from-the-file"));
    ServiceConfig::setValue(QStringLiteral("smtp/ports"), QStringLiteral("587,465"));
    // Read before the keychain holds the item, to show that the file's password is used when there
    // is none.
    EXPECT_EQ(SmtpAccount::fromSettings().password, QStringLiteral("from-the-file"));
    ASSERT_TRUE(secrets->write(kSmtpKeychainItemName, QByteArrayLiteral("from-the-keychain")));
    const SmtpAccount kept = SmtpAccount::fromSettings();
    EXPECT_EQ(kept.password, QStringLiteral("from-the-keychain"));
    EXPECT_EQ(kept.sender, QStringLiteral("me@example.org"));
    EXPECT_TRUE(kept.isComplete());
    // Names the ports, out of 587 and 465, that start with TLS at once. With no choice or auto
    // just 465 does; starttls gives none, tls gives both.
    struct Case {
        const char* security;
        QList<int> implicitTls;
    };
    for (const Case& c : {Case{"", {465}}, Case{"auto", {465}}, Case{"starttls", {}}, Case{"tls", {587, 465}}}) {
        ServiceConfig::setValue(QStringLiteral("smtp/security"), QString::fromLatin1(c.security));
        EXPECT_EQ(SmtpAccount::fromSettings().implicitTlsPorts, c.implicitTls) << c.security;
    }
    // The shared store outlives this test, so the in-memory one is taken out again.
    SecretStore::setShared(nullptr);
}

TEST(SmtpClient, SendsOverStartTlsWithTheCertificateTrustedThroughTheCaSetting)
{
    FakeSmtpServer server(FakeSmtpServer::Mode::StartTls);
    ASSERT_TRUE(server.start());
    SmtpClient client;
    client.send(passcodeMail(), accountFor(server));
    const auto result = waitForResult(client, 15000);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok) << result->error.toStdString();
    EXPECT_TRUE(server.sawStartTls);
    ASSERT_EQ(server.received.size(), 1);
    const auto& got = server.received.first();
    EXPECT_EQ(got.from, QStringLiteral("<mailer@example.org>"));
    EXPECT_EQ(got.to, QStringList{QStringLiteral("<owner@example.com>")});
    for (const char* header : {"Date: ", "Message-ID: <", "From: <mailer@example.org>", "To: <owner@example.com>",
                               "Subject: Your passcode", "Content-Transfer-Encoding: 8bit"})
        EXPECT_TRUE(got.data.contains(header)) << header;
    EXPECT_TRUE(got.data.contains("\r\n\r\nYour passcode is 0420.\r\n\r\nline three\r\n"));
}

TEST(SmtpClient, SendsOverImplicitTlsOnItsPort)
{
    FakeSmtpServer server(FakeSmtpServer::Mode::ImplicitTls);
    ASSERT_TRUE(server.start());
    SmtpAccount account = accountFor(server);
    // The server listens on a port picked at run time, so the account has to name it as one that
    // begins with TLS.
    account.implicitTlsPorts = {server.port()};
    SmtpClient client;
    client.send(passcodeMail(), account);
    const auto result = waitForResult(client, 15000);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok) << result->error.toStdString();
    EXPECT_EQ(server.received.size(), 1);

    // The same server asked for STARTTLS: no TLS, no mail.
    account.implicitTlsPorts.clear();
    // The server now waits for a TLS handshake while the client waits for a plain greeting, so the
    // send has to end in failure.
    client.send(passcodeMail(), account);
    const auto plain = waitForResult(client, 15000);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->ok);
    EXPECT_EQ(server.received.size(), 1);
}

TEST(SmtpClient, FailuresEndWithinTheTimeOutsAndNothingIsSent)
{
    struct Case {
        const char* name;
        FakeSmtpServer::Mode mode;
        bool wrongPassword;
        bool wrongCa;
    };
    // Each row breaks one step: no way to TLS, a refused login, no greeting, and, with caFile
    // cleared, a self-signed certificate that nothing vouches for.
    const Case cases[] = {
        {"no STARTTLS offered", FakeSmtpServer::Mode::NoStartTls, false, false},
        {"wrong password", FakeSmtpServer::Mode::StartTls, true, false},
        {"silent port", FakeSmtpServer::Mode::Silent, false, false},
        {"untrusted certificate", FakeSmtpServer::Mode::StartTls, false, true},
    };
    for (const Case& c : cases) {
        FakeSmtpServer server(c.mode);
        ASSERT_TRUE(server.start()) << c.name;
        SmtpAccount account = accountFor(server);
        if (c.wrongPassword)
            account.password = QStringLiteral("wrong");
        if (c.wrongCa)
            account.caFile.clear();
        SmtpClient client;
        QElapsedTimer timer;
        timer.start();
        client.send(passcodeMail(), account);
        // Waits longer than the 12 seconds allowed below, so a client that is merely slow still
        // gives a result and fails on the time check.
        const auto result = waitForResult(client, 20000);
        ASSERT_TRUE(result) << c.name;
        EXPECT_FALSE(result->ok) << c.name;
        EXPECT_FALSE(result->error.isEmpty()) << c.name;
        EXPECT_TRUE(server.received.isEmpty()) << c.name;
        EXPECT_LT(timer.elapsed(), 12000) << c.name;
        if (c.wrongPassword) {
            // One failure exactly: the client must not try the refused password again, by LOGIN
            // after PLAIN for example.
            EXPECT_EQ(server.loginFailures, 1) << c.name;
        }
    }
}

TEST(SmtpClient, TriesThePortsInTurn)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 deadPort = closed.serverPort();
    closed.close();   // nothing listens there any more: connection refused
    FakeSmtpServer server(FakeSmtpServer::Mode::StartTls);
    ASSERT_TRUE(server.start());
    SmtpAccount account = accountFor(server);
    // The dead port comes first, so the mail arrives only if the client goes on after a refusal.
    account.ports = {deadPort, server.port()};
    SmtpClient client;
    client.send(passcodeMail(), account);
    const auto result = waitForResult(client, 15000);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok) << result->error.toStdString();
    EXPECT_EQ(server.received.size(), 1);
}

TEST(SmtpClient, CancelDeliversNoResult)
{
    FakeSmtpServer server(FakeSmtpServer::Mode::Silent);
    ASSERT_TRUE(server.start());
    {
        SmtpClient client;
        client.send(passcodeMail(), accountFor(server));
        QCoreApplication::processEvents();
        client.cancel();
        EXPECT_FALSE(client.isSending());
        // The empty optional is what passes: finished must stay silent for the whole 3 seconds.
        EXPECT_FALSE(waitForResult(client, 3000));
    }
    {
        // Destroying the client drops the send as well.
        auto client = std::make_unique<SmtpClient>();
        client->send(passcodeMail(), accountFor(server));
        client.reset();
        QCoreApplication::processEvents();
    }
    // A cancelled send does not hold a later one back.
    FakeSmtpServer good(FakeSmtpServer::Mode::StartTls);
    ASSERT_TRUE(good.start());
    SmtpClient client;
    client.send(passcodeMail(), accountFor(server));
    client.send(passcodeMail(), accountFor(good));
    const auto result = waitForResult(client, 15000);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok);
    EXPECT_EQ(good.received.size(), 1);
}

TEST(MailFormat, OneAttachmentMakesAMixedMailWithTheBytesInBase64)
{
    MailMessage m{QStringLiteral("a@example.org"), QStringLiteral("b@example.com"), QStringLiteral("Report"),
                  QStringLiteral("see attached")};
    // 202 bytes make 68 groups of three, the last one padded, so 272 base64 characters: too many
    // for one line, which puts the wrapping to the test.
    m.attachment = QByteArray(200, '\x7f') + "PK";
    m.attachmentName = QStringLiteral("note\".zip\r\nX: y");
    m.attachmentType = QStringLiteral("application/zip");
    const QByteArray text = MailFormat::compose(m, QDateTime::currentDateTimeUtc());
    // The boundary is made up by compose(), so it is read from the header before the parts can be
    // looked for.
    const QRegularExpressionMatch b =
        QRegularExpression(QStringLiteral("Content-Type: multipart/mixed; boundary=\"([^\"]+)\"\r\n"))
            .match(QString::fromLatin1(text));
    ASSERT_TRUE(b.hasMatch()) << text.constData();
    const QByteArray boundary = b.captured(1).toLatin1();
    EXPECT_TRUE(text.contains("--" + boundary + "\r\nContent-Type: text/plain; charset=UTF-8\r\n"));
    EXPECT_TRUE(text.contains("see attached\r\n--" + boundary + "\r\nContent-Type: application/zip; name="));
    // The name can neither close its quotes nor start a header.
    EXPECT_TRUE(text.contains("filename=\"note.zip X: y\"\r\n"));
    EXPECT_TRUE(text.endsWith("--" + boundary + "--\r\n"));
    // The blank line after Content-Disposition ends the part's headers; 4 skips its CRLF CRLF to
    // the first base64 byte.
    const qsizetype start = text.indexOf("\r\n\r\n", text.indexOf("Content-Disposition")) + 4;
    const qsizetype end = text.indexOf("\r\n--" + boundary + "--");
    QByteArray b64 = text.mid(start, end - start);
    // Splitting at the line feed leaves the carriage return on, so 77 allows 76 characters and
    // that one.
    for (const QByteArray& line : b64.split('\n'))
        EXPECT_LE(line.size(), 77);
    b64.replace("\r\n", "");
    EXPECT_EQ(QByteArray::fromBase64(b64), m.attachment);
}
