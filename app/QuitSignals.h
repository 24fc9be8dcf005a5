#pragma once
// SIGTERM, SIGINT and SIGHUP (logout, shutdown, Ctrl+C, the terminal it was
// started from closed) become a call on the main thread, so the app ends
// through the same save path as closing its window.

#include <QObject>
#include <functional>

class QSocketNotifier;

class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    std::function<void(int)> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};
