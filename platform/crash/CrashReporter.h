#pragma once
// The crash reporter. start() records this run's start time and installs
// handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT; a crash writes
// <folder>/pending.crash (a CrashReport message, written without allocating)
// and ends the process with the signal's default action. The next start turns
// a pending report into report-<time>.crash and says that the last run crashed.
//
// Reports go out only after the user agrees, as an HTTP POST of the report
// bytes to the endpoint setting ([crash] endpoint in services.ini or
// VQ_CRASH_ENDPOINT; https, or http to this machine only). With no endpoint
// the report stays in the folder and the user is told where.

#include "platform/crash/CrashReporting.h"

#include <QString>
#include <QStringList>

class CrashReporter : public CrashReporting {
public:
    // folder: where reports are kept; endpoint empty: read the setting.
    explicit CrashReporter(const QString& folder, const QString& endpoint = {});
    ~CrashReporter() override;

    // Once per reporter: a second call keeps the first call's answer (the
    // pending report is moved aside by the first).
    void start() override;
    bool didCrashInLastSession() const override { return crashed_; }
    double timeIntervalCrashAfterStart() const override { return interval_; }
    void processPendingReports(QWidget* over, std::function<void(CrashSendResult)> done) override;

    // Reports waiting for the user's answer (full paths).
    QStringList pendingReports() const;
    QString folder() const { return folder_; }
    QString endpoint() const { return endpoint_; }

    // The endpoint setting, and whether a value is acceptable (https, or http to localhost).
    static QString endpointSetting();
    static bool isAcceptableEndpoint(const QString& url);

    // What the signal handler writes, for sig, as if now (tests; also used by the handler).
    static bool writeCrashReport(const QString& path, int sig, double startTime, double crashTime);
    struct Decoded { bool ok = false; int signal = 0; double startTime = 0; double crashTime = 0; int pid = 0; QString version; };
    static Decoded readCrashReport(const QString& path);

private:
    void send(QWidget* over, const QString& report, std::function<void(CrashSendResult)> done);

    QString folder_;
    QString endpoint_;
    bool started_ = false;
    bool crashed_ = false;
    double interval_ = 0;
};
