// The program, started as a user starts it but with no session bus, ignores
// SIGPIPE from its start: a write on a connection a server broke never ends it,
// whatever the desktop around it brings.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace {

// What one read of a process's status file gave. The read flag turns true only when the SigIgn
// line parsed as hex, so a process that is gone or a file that would not open leaves the defaults,
// and the caller skips that look.
struct ProcessStatus {
    bool read = false;
    QByteArray name;
    int threads = 0;
    bool ignoresPipeSignal = false;
};

ProcessStatus statusOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    ProcessStatus s;
    if (!f.open(QIODevice::ReadOnly))
        return s;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // The piece after the last newline is empty and has no colon: its key comes out empty and
        // matches none of the names below.
        const qsizetype colon = line.indexOf(':');
        const QByteArray key = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (key == "Name") {
            s.name = value;
        } else if (key == "Threads") {
            s.threads = value.toInt();
        } else if (key == "SigIgn") {
            bool ok = false;
            const quint64 mask = value.toULongLong(&ok, 16);
            s.read = ok;
            // Signal n sits at bit n - 1 of the mask. SIGPIPE is 13 on Linux, so the bit tested is
            // 12: a mask of 0x1000 counts as ignored.
            s.ignoresPipeSignal = ok && (mask & (quint64(1) << (SIGPIPE - 1))) != 0;
        }
    }
    return s;
}

} // namespace

TEST(PipeSignal, TheProgramIgnoresItFromItsStartWithoutASessionBus)
{
    QTemporaryDir home;
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* gone : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(gone));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // An empty runtime folder also hides the bus socket that D-Bus clients look for there when no
    // address is set.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QStringLiteral(VQ_APP_PROGRAM), {QStringLiteral("--home"), home.path()});
    ASSERT_TRUE(program.waitForStarted(10000));
    const qint64 pid = program.processId();

    // Every look at the program once its threads begin finds SIGPIPE ignored;
    // then SIGPIPE itself, early and once it runs, leaves it running.
    int looks = 0;
    int notIgnored = 0;
    bool signalled = false;
    QElapsedTimer since;
    since.start();
    while (since.elapsed() < 3000 && program.state() == QProcess::Running) {
        const ProcessStatus s = statusOf(pid);
        // Until the new program is executed, the child still carries the test's own name, and a
        // single thread means it is still starting. Signalling before this point could end it by
        // SIGPIPE's default action.
        if (s.read && s.name == "velvet-quilo" && s.threads > 1) {
            ++looks;
            if (!s.ignoresPipeSignal)
                ++notIgnored;
            if (!signalled) {
                ::kill(pid_t(pid), SIGPIPE);
                signalled = true;
            }
        }
        QThread::msleep(2);
    }
    ::kill(pid_t(pid), SIGPIPE);
    // Running out of the second gives false, which is the result wanted here: the program outlived
    // the last signal.
    const bool ended = program.waitForFinished(1000);
    EXPECT_FALSE(ended) << "SIGPIPE ended the program: status " << program.exitCode() << ", "
                        << (program.exitStatus() == QProcess::CrashExit ? "by a signal" : "on its own") << "\n"
                        << program.readAllStandardError().toStdString();
    // Without one look the count of bad looks would be 0 too, and the next check would pass having
    // seen nothing.
    EXPECT_GT(looks, 0);
    EXPECT_EQ(notIgnored, 0) << "of " << looks << " looks at the running program";

    if (!ended) {
        program.terminate();
        // SIGTERM leaves time for an orderly end; the kill is for a program that does not finish,
        // so that it is gone before its temporary folders are removed.
        if (!program.waitForFinished(30000)) {
            program.kill();
            program.waitForFinished();
        }
    }
}
