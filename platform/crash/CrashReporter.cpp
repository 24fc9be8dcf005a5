/*
 * Writes a small protobuf report from within the fatal signal handler and handles it on a later
 * run. start() first turns the report a crashed run left behind into a report file of its own,
 * then fills the global buffers and installs the handler that reads them. processPendingReports()
 * asks the user about the newest report, and send() posts it and deletes it after a 2xx answer.
 * File names carry the state: "pending.crash" is fresh from the handler, "report-*.crash" waits
 * for the user, and a ".kept" ending takes a report out of the queue.
 */
#include "platform/crash/CrashReporter.h"

#include "platform/core/Clock.h"
#include "platform/core/Strings.h"
#include "platform/net/NetAddress.h"
#include "platform/net/NetHttp.h"
#include "platform/secrets/ServiceConfig.h"
#include "platform/ui/Alerts.h"

extern "C" {
#include "platform/crash/CrashReport.pb-c.h"
}

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUrl>

#include <csignal>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {

// Everything the handler needs, prepared before any crash: it must not allocate.
char gPendingPath[4096];
// Larger than the 60 bytes the version is cut to, so the text always ends in a zero byte.
char gVersion[64];
double gStartTime = 0;
bool gInstalled = false;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
alignas(16) char gAltStack[64 * 1024];

// clock_gettime() is among the calls POSIX allows in a signal handler, so onFatalSignal() may use
// this.
double wallSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Packs straight into the caller's buffer and returns the bytes used, or 0 when the report does
// not fit. The message only borrows version, which must stay valid during the call; packing does
// not write to it, hence the const_cast.
size_t packReport(uint8_t* out, size_t room, int sig, double start, double crash, int pid, const char* version)
{
    CrashReport msg = CRASH_REPORT__INIT;
    msg.format = 1;
    msg.signal = sig;
    msg.start_time = start;
    msg.crash_time = crash;
    msg.pid = pid;
    msg.app_version = const_cast<char*>(version);
    if (crash_report__get_packed_size(&msg) > room)
        return 0;
    return crash_report__pack(&msg, out);
}

// Uses only the stack, the prepared globals and system calls, because the crash may have happened
// while the heap or a Qt lock was in use. Anything added here must keep to that.
extern "C" void onFatalSignal(int sig)
{
    uint8_t buf[256];
    const size_t n = packReport(buf, sizeof buf, sig, gStartTime, wallSeconds(), int(getpid()), gVersion);
    const int fd = open(gPendingPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (n > 0) {
            ssize_t w = write(fd, buf, n);
            (void)w;
        }
        close(fd);
    }
    // The handler was installed to run once: the default action ends the process.
    signal(sig, SIG_DFL);
    // The signal is blocked while its own handler runs, so this one is delivered when the handler
    // returns and then ends the process with the original signal.
    raise(sig);
}

QString pendingName() { return QStringLiteral("pending.crash"); }

} // namespace

// An empty endpoint argument means the configured one.
CrashReporter::CrashReporter(const QString& folder, const QString& endpoint)
    : folder_(folder), endpoint_(endpoint.isEmpty() ? endpointSetting() : endpoint)
{
}

CrashReporter::~CrashReporter() = default;

QString CrashReporter::endpointSetting()
{
    return ServiceConfig::crashEndpoint();
}

// Accepts https to any host, and http only to "localhost" or a loopback address; other schemes, a
// missing host and text that strict parsing rejects are refused.
bool CrashReporter::isAcceptableEndpoint(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    // Reports carry no secrets, but plain http is only for a collector on this machine.
    const QString host = url.host();
    return host == QLatin1String("localhost") || NetAddress::isLoopback(host);
}

// Produces the same format as the signal handler but through Qt, so it is for normal code only.
// False when the report does not fit or the file cannot be opened or fully written.
bool CrashReporter::writeCrashReport(const QString& path, int sig, double startTime, double crashTime)
{
    uint8_t buf[256];
    const QByteArray version = QCoreApplication::applicationVersion().toUtf8().left(60);
    const size_t n = packReport(buf, sizeof buf, sig, startTime, crashTime, int(QCoreApplication::applicationPid()),
                                version.constData());
    QFile f(path);
    if (n == 0 || !f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(reinterpret_cast<const char*>(buf), qint64(n)) == qint64(n);
}

// Check ok before using the other fields: they are filled in for an unknown format number too, and
// keep their defaults when the file cannot be read, exceeds 4096 bytes or does not unpack.
CrashReporter::Decoded CrashReporter::readCrashReport(const QString& path)
{
    Decoded d;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > 4096)
        return d;
    const QByteArray bytes = f.readAll();
    CrashReport* msg = crash_report__unpack(nullptr, size_t(bytes.size()),
                                            reinterpret_cast<const uint8_t*>(bytes.constData()));
    if (!msg)
        return d;
    d.ok = msg->format == 1;
    d.signal = msg->signal;
    d.startTime = msg->start_time;
    d.crashTime = msg->crash_time;
    d.pid = msg->pid;
    d.version = msg->app_version ? QString::fromUtf8(msg->app_version) : QString();
    crash_report__free_unpacked(msg, nullptr);
    return d;
}

void CrashReporter::start()
{
    // A second call on the same object does nothing, so the crash found by the first call stays as
    // reported.
    if (std::exchange(started_, true))
        return;
    QDir().mkpath(folder_);
    const QString pending = QDir(folder_).filePath(pendingName());
    crashed_ = false;
    interval_ = 0;
    if (QFile::exists(pending)) {
        const Decoded d = readCrashReport(pending);
        if (d.ok) {
            crashed_ = true;
            // Both times come from the wall clock, which may have been set back during the run;
            // the interval is then 0 instead of negative.
            interval_ = std::max(0.0, d.crashTime - d.startTime);
            // Named by the crash time in milliseconds: 1234567890.5 gives
            // report-1234567890500.crash. Equally long numbers sort by name as by time, which lets
            // processPendingReports() take the last as the newest.
            const QString kept = QDir(folder_).filePath(
                QStringLiteral("report-%1.crash").arg(qint64(d.crashTime * 1000)));
            // QFile::rename() does not replace an existing file, so one of the same name has to go
            // first.
            QFile::remove(kept);
            QFile::rename(pending, kept);
        } else {
            QFile::remove(pending);   // a torn write: nothing to tell
        }
    }

    gStartTime = wallSeconds();
    const QByteArray path = QFile::encodeName(pending);
    // Copying one byte less than the size leaves the last byte of the zeroed global as the
    // terminator. This and the version must be in place before the handler is installed below.
    std::strncpy(gPendingPath, path.constData(), sizeof gPendingPath - 1);
    const QByteArray version = QCoreApplication::applicationVersion().toUtf8().left(60);
    std::strncpy(gVersion, version.constData(), sizeof gVersion - 1);
    // The handlers belong to the process, not to this object: a second reporter only points the
    // buffers to its own folder.
    if (!gInstalled) {
        gInstalled = true;
        stack_t ss{};
        ss.ss_sp = gAltStack;
        ss.ss_size = sizeof gAltStack;
        sigaltstack(&ss, nullptr);   // a stack overflow still gets its report
        struct sigaction sa{};
        sa.sa_handler = onFatalSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_ONSTACK | SA_RESETHAND;
        for (int sig : kSignals)
            sigaction(sig, &sa, nullptr);
    }
}

// The pattern must match the whole name, so files ending in ".kept" are left out.
QStringList CrashReporter::pendingReports() const
{
    QStringList out;
    const QDir dir(folder_);
    for (const QString& name : dir.entryList({QStringLiteral("report-*.crash")}, QDir::Files, QDir::Name))
        out << dir.filePath(name);
    return out;
}

void CrashReporter::processPendingReports(QWidget* over, std::function<void(CrashSendResult)> done)
{
    const QStringList reports = pendingReports();
    if (reports.isEmpty()) {
        done(CrashSendResult::Finished);
        return;
    }
    const QString report = reports.last();
    AlertQuestion question;
    question.title = LocalizedString(QStringLiteral("sh_crash_01"));
    question.message = LocalizedString(QStringLiteral("sh_crash_02"));
    question.buttons = {LocalizedString(QStringLiteral("sh_crash_03")), LocalizedString(QStringLiteral("sh_crash_04"))};
    question.cancelIndex = 0;
    const QString folder = folder_;
    // Only the second button, index 1, sends. Declining sets all waiting reports aside, while
    // agreeing sends just the newest and leaves older ones for another time. The callback uses
    // this object, which must still exist when the user answers.
    showAlert(over, question, [this, over, report, folder, reports, done](int index, const QStringList&) {
        if (index != 1) {
            // Declined: kept for the user, never asked about again.
            for (const QString& r : reports)
                QFile::rename(r, r + QStringLiteral(".kept"));
            done(CrashSendResult::Cancelled);
            return;
        }
        send(over, report, done);
    });
}

void CrashReporter::send(QWidget* over, const QString& report, std::function<void(CrashSendResult)> done)
{
    if (!isAcceptableEndpoint(endpoint_)) {
        // Nowhere to send to: the report stays, and the user learns where.
        const QString kept = report + QStringLiteral(".kept");
        QFile::rename(report, kept);
        showMessage(over, LocalizedString(QStringLiteral("sh_crash_01")),
                    LocalizedString(QStringLiteral("sh_crash_05")).arg(QDir::toNativeSeparators(kept)),
                    LocalizedString(QStringLiteral("31_06")),
                    [done] { done(CrashSendResult::Failed); });
        return;
    }
    QFile f(report);
    if (!f.open(QIODevice::ReadOnly)) {
        done(CrashSendResult::Failed);
        return;
    }
    const QByteArray body = f.readAll();
    f.close();
    NetRequest req;
    req.url = QUrl(endpoint_);
    req.verb = "POST";
    req.body = body;
    req.headers = {{"Content-Type", "application/x-protobuf"}};
    req.timeoutMs = 15000;
    // The upload keeps its access and transfer alive until its answer.
    auto access = std::shared_ptr<NetAccess>(Net::newAccess());
    // The callback has to hold the transfer before start() has returned it, so it captures a
    // shared box that is filled afterwards. That box and the callback keep each other alive until
    // the callback moves its captures out.
    auto transfer = std::make_shared<std::unique_ptr<NetTransfer>>();
    *transfer = access->start(req, [access, transfer, report, done](const NetResult& r) mutable {
        // Both are released when this returns, as the transfer allows.
        const auto keepAccess = std::move(access);
        const auto keepTransfer = std::move(transfer);
        const bool ok = r.ok && r.status >= 200 && r.status < 300;
        // Any other outcome, such as status 500 or a timeout, leaves the file under its name, so
        // the user is asked about it again.
        if (ok)
            QFile::remove(report);
        done(ok ? CrashSendResult::Finished : CrashSendResult::Failed);
    });
}
