/*
 * Follows a crash report from the fatal signal to its end: sent, kept or left in place. start()
 * looks for reports from an earlier run, and processPendingReports() then asks the user and gives
 * its result through a callback. Each test has a temporary home, so the reports of one are not
 * found by another, and ScriptedAlerts answers in the user's place. Except for the fork test,
 * reports are written directly instead of by crashing.
 */
#include "Eventually.h"
#include "platform/crash/CrashReporter.h"
#include "platform/ui/Alerts.h"
#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
QString folderIn(const TempHome& home) { return home.file("Library/Caches/CrashReports"); }
}

TEST(CrashReporter, AReportRoundTripsThroughItsFormat)
{
    TempHome home;
    const QString path = home.file("r.crash");
    // The start time comes before the crash time: 1003.25 - 1000.5 gives the 2.75 expected below.
    ASSERT_TRUE(CrashReporter::writeCrashReport(path, SIGSEGV, 1000.5, 1003.25));
    const auto d = CrashReporter::readCrashReport(path);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.signal, SIGSEGV);
    EXPECT_DOUBLE_EQ(d.crashTime - d.startTime, 2.75);
    QFile f(home.file("junk.crash"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xff\xff\xff garbage");
    f.close();
    // Bytes that are no report must be refused through `ok`, not read as some signal and time.
    EXPECT_FALSE(CrashReporter::readCrashReport(home.file("junk.crash")).ok);
}

TEST(CrashReporter, AFatalSignalLeavesAReportTheNextStartReads)
{
    TempHome home;
    const QString folder = folderIn(home);
    // The signal has to kill a process, so a child takes it, and the parent plays the next start
    // on the same folder.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CrashReporter reporter(folder, QStringLiteral("https://crash.example.org/"));
        reporter.start();
        raise(SIGSEGV);
        // Reached only if the signal did not end the child; the normal exit then fails the
        // WIFSIGNALED check. _exit() skips the exit handlers inherited from the test process.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Writing the report must not swallow the signal: the process still dies of it, as its parent
    // would expect.
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    CrashReporter next(folder, QStringLiteral("https://crash.example.org/"));
    next.start();
    EXPECT_TRUE(next.didCrashInLastSession());
    EXPECT_LT(next.timeIntervalCrashAfterStart(), 5.0);
    EXPECT_GE(next.timeIntervalCrashAfterStart(), 0.0);
    EXPECT_EQ(next.pendingReports().size(), 1);
    // main() starts the reporter before the launch does: the answer stays.
    next.start();
    EXPECT_TRUE(next.didCrashInLastSession());

    // The crash was reported to the start right after it, so a later session no longer counts as
    // following a crash.
    CrashReporter third(folder, QStringLiteral("https://crash.example.org/"));
    third.start();
    EXPECT_FALSE(third.didCrashInLastSession());
}

TEST(CrashReporter, NeverSendsWithoutAskingAndKeepsDeclinedReports)
{
    TempHome home;
    const QString folder = folderIn(home);
    QDir().mkpath(folder);
    ASSERT_TRUE(CrashReporter::writeCrashReport(folder + "/pending.crash", SIGABRT, 10, 12));
    CrashReporter reporter(folder, QStringLiteral("https://crash.example.org/"));
    reporter.start();
    ScriptedAlerts alerts;
    QWidget screen;
    std::optional<CrashSendResult> result;
    reporter.processPendingReports(&screen, [&](CrashSendResult r) { result = r; });
    ASSERT_EQ(alerts.count(), 1);
    // While the question is open there is no result, so nothing has been decided on the user's
    // behalf.
    EXPECT_FALSE(result.has_value());
    alerts.answer(0);   // Don't Send
    EXPECT_EQ(result, CrashSendResult::Cancelled);
    // A declined report is no longer pending, so it is not asked about again, but it stays in the
    // folder under a name ending in .kept.
    EXPECT_TRUE(reporter.pendingReports().isEmpty());
    EXPECT_EQ(QDir(folder).entryList({"*.kept"}, QDir::Files).size(), 1);
}

TEST(CrashReporter, WithoutAnEndpointTheReportStaysAndTheUserLearnsWhere)
{
    TempHome home;
    const QString folder = folderIn(home);
    QDir().mkpath(folder);
    ASSERT_TRUE(CrashReporter::writeCrashReport(folder + "/pending.crash", SIGBUS, 10, 11));
    // A value left in the environment could give the reporter an endpoint and spoil the case.
    qunsetenv("VQ_CRASH_ENDPOINT");
    CrashReporter reporter(folder);
    EXPECT_TRUE(reporter.endpoint().isEmpty());
    reporter.start();
    ScriptedAlerts alerts;
    QWidget screen;
    std::optional<CrashSendResult> result;
    reporter.processPendingReports(&screen, [&](CrashSendResult r) { result = r; });
    alerts.answer(1);   // Send
    // The question is gone and one message has taken its place, naming the folder where the report
    // lies. The result comes after that message is answered.
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_TRUE(alerts.last().message.contains(folder));
    alerts.answer(0);
    EXPECT_EQ(result, CrashSendResult::Failed);
}

TEST(CrashReporter, AnAgreedReportIsPostedToTheEndpoint)
{
    TempHome home;
    const QString folder = folderIn(home);
    QDir().mkpath(folder);
    ASSERT_TRUE(CrashReporter::writeCrashReport(folder + "/pending.crash", SIGILL, 10, 11));
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray received;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = server.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, [&, s] {
            received += s->readAll();
            // A request can arrive in pieces, so the reply waits for the blank line that ends the
            // headers.
            if (received.contains("\r\n\r\n"))
                s->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            s->flush();
            s->disconnectFromHost();
        });
    });
    // The system picked the port, so it has to be read from the listening server.
    CrashReporter reporter(folder, QStringLiteral("http://127.0.0.1:%1/report").arg(server.serverPort()));
    reporter.start();
    ScriptedAlerts alerts;
    alerts.setAutoAnswer(1);
    QWidget screen;
    std::optional<CrashSendResult> result;
    reporter.processPendingReports(&screen, [&](CrashSendResult r) { result = r; });
    // Client and server share this thread, so neither gets anywhere unless events run while
    // waiting.
    ASSERT_EVENTUALLY_WITHIN(result.has_value(), 10000);
    EXPECT_EQ(result, CrashSendResult::Finished);
    EXPECT_TRUE(received.startsWith("POST /report"));
    EXPECT_TRUE(reporter.pendingReports().isEmpty());
}

// Plain http is accepted only when the host is this machine, which the posting test relies on;
// https may go to any host. Other schemes and an empty address are refused.
TEST(CrashReporter, EndpointsMustBeSecureOrLocal)
{
    struct Case { const char* url; bool ok; };
    const Case cases[] = {
        {"https://crash.example.org/r", true}, {"http://localhost:8080/r", true}, {"http://127.0.0.1/r", true},
        {"http://crash.example.org/r", false}, {"ftp://x/y", false}, {"", false}, {"file:///etc/passwd", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrashReporter::isAcceptableEndpoint(QString::fromLatin1(c.url)), c.ok) << c.url;
}
