#pragma once
// What the application object needs of a crash reporter: whether the last run
// crashed and how soon after its start, and the sending of what it left. The
// answer of sending is always one of cancelled, failed or finished.

#include <functional>

class QWidget;

enum class CrashSendResult { Cancelled, Failed, Finished };

class CrashReporting {
public:
    virtual ~CrashReporting() = default;

    // Reads what the last run left and watches this run for fatal signals.
    virtual void start() = 0;
    virtual bool didCrashInLastSession() const = 0;
    // Seconds from the last run's start to its crash (0 without a crash).
    virtual double timeIntervalCrashAfterStart() const = 0;
    // Asks the user about each waiting report (never sends without asking);
    // done runs once with the outcome. Without waiting reports: Finished at once.
    virtual void processPendingReports(QWidget* over, std::function<void(CrashSendResult)> done) = 0;
};
