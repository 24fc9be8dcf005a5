/*
 * Runs the two helper processes of the D-Bus tests, a private message bus and a fake notification
 * server, and talks to them through their standard streams. The bus must be up first, as its
 * printed address is what the server is started with. Both starts wait for a telling line of
 * output. After that the server's output gathers in a buffer, from which complete lines become
 * recorded calls, while commands go the other way through its standard input.
 */
#include "TestBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

namespace {
// Applied to the launch and again to the first awaited line, so one start can take up to twice
// this.
constexpr int kStartMs = 5000;

// Reads whole lines from p until one satisfies `done` or the deadline passes.
bool readUntil(QProcess& p, QByteArray& buffer, int ms, const std::function<bool(const QByteArray&)>& done)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        // An ended process fails the wait only once its output is used up, so a last line printed
        // before exiting is still seen.
        if (p.state() == QProcess::NotRunning && p.bytesAvailable() == 0)
            return false;
        // Waits in short slices so that the deadline and the process state are looked at again
        // even when nothing arrives.
        p.waitForReadyRead(50);
        buffer.append(p.readAllStandardOutput());
        int nl;
        while ((nl = buffer.indexOf('\n')) >= 0) {
            const QByteArray line = buffer.left(nl).trimmed();
            // Only whole lines leave the buffer; a half-received one stays for the next read, and
            // lines after the match stay for the caller.
            buffer.remove(0, nl + 1);
            if (done(line))
                return true;
        }
    }
    return false;
}
} // namespace

PrivateBus::~PrivateBus()
{
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.kill();
        daemon_.waitForFinished(2000);
    }
}

bool PrivateBus::start(QString* error)
{
    // With this variable set the tests use the session bus already running. No daemon is started
    // then, and the destructor has nothing to kill.
    if (qEnvironmentVariableIsSet("VQ_TEST_SESSION_BUS")) {
        address_ = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        if (address_.isEmpty())
            *error = QStringLiteral("VQ_TEST_SESSION_BUS set but no DBUS_SESSION_BUS_ADDRESS");
        return !address_.isEmpty();
    }
    const QString config = dir_.filePath(QStringLiteral("bus.conf"));
    QFile f(config);
    if (!dir_.isValid() || !f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write the bus configuration");
        return false;
    }
    f.write(QStringLiteral(
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                .arg(dir_.path())
                .toUtf8());
    // Closed before the launch so that the daemon finds the whole text on disk.
    f.close();
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    // Without forking, the daemon stays the process that daemon_ holds, so killing it in the
    // destructor really ends the bus.
    daemon_.setArguments({QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                          QStringLiteral("--print-address")});
    daemon_.start();
    if (!daemon_.waitForStarted(kStartMs)) {
        *error = QStringLiteral("dbus-daemon did not start: ") + daemon_.errorString();
        return false;
    }
    QByteArray buffer;
    // The result is not needed: address_ stays empty on a timeout or an early exit, and that is
    // what is tested below.
    readUntil(daemon_, buffer, kStartMs, [&](const QByteArray& line) {
        if (line.startsWith("unix:"))
            address_ = QString::fromUtf8(line);
        return !address_.isEmpty();
    });
    if (address_.isEmpty())
        *error = QStringLiteral("dbus-daemon printed no address");
    return !address_.isEmpty();
}

FakeServer::~FakeServer()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(2000);
    }
}

bool FakeServer::start(const QString& address, QString* error)
{
    process_.setProgram(QStringLiteral(VQ_FAKE_NOTIFICATION_SERVER));
    process_.setArguments({QStringLiteral("--address"), address, QStringLiteral("--exit-after"),
                           QStringLiteral("120"), QStringLiteral("--stdin")});
    // Keeps error output out of the lines that are parsed.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start();
    if (!process_.waitForStarted(kStartMs)) {
        *error = QStringLiteral("fake server did not start: ") + process_.errorString();
        return false;
    }
    QString failure;
    // An error line ends the wait as well, so a failed server is reported at once with its own
    // words instead of after the timeout.
    const bool ready = readUntil(process_, buffer_, kStartMs, [&](const QByteArray& line) {
        if (line.startsWith("ERROR"))
            failure = QString::fromUtf8(line);
        return line == "READY" || !failure.isEmpty();
    });
    if (!ready || !failure.isEmpty()) {
        *error = failure.isEmpty() ? QStringLiteral("fake server never became ready") : failure;
        return false;
    }
    return true;
}

void FakeServer::drain()
{
    buffer_.append(process_.readAllStandardOutput());
    int nl;
    while ((nl = buffer_.indexOf('\n')) >= 0) {
        const QByteArray line = buffer_.left(nl).trimmed();
        buffer_.remove(0, nl + 1);
        // Lines of other kinds are dropped. The prefix is 7 characters long, and the rest is the
        // call as JSON.
        if (line.startsWith("NOTIFY "))
            calls_.append(QJsonDocument::fromJson(line.mid(7)).object());
    }
}

// Counts the calls gathered so far, not just new ones: with 2 already recorded, waiting for one
// more means passing 3.
bool FakeServer::waitForCalls(int n, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        drain();
        if (calls_.size() >= n)
            return true;
        QTest::qWait(20);   // keeps the event loop turning for D-Bus replies
    }
    // A last look for output that came during the final wait; it also makes a timeout of 0 a plain
    // check.
    drain();
    return calls_.size() >= n;
}

// Waits the full time whatever arrives, for tests that need to see that no further call comes.
void FakeServer::settle(int ms)
{
    QTest::qWait(ms);
    drain();
}

void FakeServer::invoke(uint id, const QString& key)
{
    process_.write(QStringLiteral("invoke %1 %2\n").arg(id).arg(key).toUtf8());
    // Pushes the command out now, without relying on the event loop to send it later.
    process_.waitForBytesWritten(1000);
}
